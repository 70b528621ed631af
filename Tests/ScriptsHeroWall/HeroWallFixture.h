// The hero on the script bench at the origin, looking along -Y, with the
// lines, rays, reports, pad and action answers of WallDoubles.h.
#pragma once

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "HeroClimb.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "WallDoubles.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace wallTest
{
constexpr MATH_tdst_Vector Sight = {0, -1, 0};

// The camera manager's words the hero's requests write.
inline constexpr SCR_tdst_Var Manager_Words[] = {{"mi_Words", 0, SCR_C_Int, 400}};

// Each test gets its own bench, hero and clock start. A test writes the hero's script variables
// and g_World, calls Run to play one frame of a behaviour, then reads back the variables, the
// started actions and the built-in calls the bench kept.
class HeroWallTest : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Hero_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        // The doubles' state is global to the program, so the last test's segments, rays and
        // reports must go before this one starts.
        g_World = {};
        // The clock is global too; TearDown puts this copy back.
        m_SavedClock = g_PCClock;
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        OBJ_tdst_GameObject* global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        // Press times 100 s below zero keep the pad's past presses from counting as recent ones at
        // a small clock time.
        for (uint32_t i = 0; i < 16; i++)
            *SCR_pVar<float>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, "mf_PressTimes"), i) = -100.0f;
        m_Hero = m_Bench->Object(Hero_C_Object, Hero_Vars);
        m_Manager = m_Bench->Object(Hero_C_CameraManager, Manager_Words);
        m_Bench->Plain(Hero_C_RayTestObject);
        Place({0, 0, 0});
        AI_OBJSetSight(m_Hero, &Sight);
        Float("mt_OnSpecialMaterial") = -100.0f;
        Float("mt_LastRelease") = -100.0f;
        Advance(1.0f);
    }
    void TearDown() override
    {
        g_PCClock = m_SavedClock;
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        LoaderTest::TearDown();
    }
    void Place(MATH_tdst_Vector at) { AI_OBJSetPos(m_Hero, &at); }
    MATH_tdst_Vector Position() const
    {
        MATH_tdst_Vector p;
        AI_OBJGetPos(m_Hero, &p);
        return p;
    }
    // The script clock moves on by the seconds.
    void Advance(float seconds)
    {
        g_PCClock.m_f_FrameSeconds = seconds;
        g_PCClock.m_f_TotalSeconds += seconds;
        // The microsecond count is rounded, not cut: a frame of 1/60 s adds 16667.
        g_PCClock.m_ll_TotalMicroseconds += static_cast<int64_t>(std::lround(seconds * 1e6f));
    }
    // One frame of the routine of the key on the behaviour track.
    void Run(uint32_t key)
    {
        // The track is set before the frame, and the clock moves first so that the routine already
        // sees the new time.
        fix::ScriptBench::SetTrack(m_Hero, 2, key);
        Advance(1.0f / 60.0f);
        m_Bench->Frame(1.0f / 60.0f);
    }
    template <class T> T& Var(std::string_view name, uint32_t i = 0)
    {
        // The reference points into the hero's own variable block, so a write is what the script
        // reads next. T has to match the variable's type; i picks an array element.
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, name), i);
    }
    int32_t& Int(std::string_view name, uint32_t i = 0) { return Var<int32_t>(name, i); }
    float& Float(std::string_view name) { return Var<float>(name); }
    MATH_tdst_Vector& Vec(std::string_view name) { return Var<MATH_tdst_Vector>(name); }
    std::vector<fix::BuiltinCall> Calls(const std::string& name) const { return m_Bench->CallsOf(name); }
    bool Started(int32_t action) const
    {
        return std::find(g_World.Started.begin(), g_World.Started.end(), action) != g_World.Started.end();
    }
    // The args of the one fall started (empty when none or several).
    std::vector<double> Fall() const
    {
        // The double reports one fall as two calls. The result joins them in the order action,
        // jump, jumpToHang, transition action, transition flags, blend, flags.
        const auto calls = Calls("fn_TransitionToFall");
        if (calls.size() != 1)
            return {};
        std::vector<double> args = calls[0].Args;
        args.push_back(Calls("FallFlags").at(0).Args.at(0));
        return args;
    }

    std::optional<fix::ScriptBench> m_Bench;
    PCClock m_SavedClock;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_Manager = nullptr;
};
} // namespace wallTest
