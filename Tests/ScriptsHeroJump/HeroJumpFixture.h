// The hero on the script bench at the origin, looking along -Y, with the
// edges, rays, reports and action answers of EdgeDoubles.h.
#pragma once

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "AIobject.h"
#include "AItime.h"
#include "EdgeDoubles.h"
#include "GameFlowManagers.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace jumpTest
{
constexpr MATH_tdst_Vector Sight = {0, -1, 0};

template <class T> T& At(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(Hero_Vars, name), i);
}

// A ledge across the hero's way, y ahead of him at height z, its direction
// pointing back at him (away from its wall).
inline Segment Across(float y, float z, int32_t flags, float halfLength = 2.0f)
{
    return {{-halfLength, y, z}, {halfLength, y, z}, {0, 1, 0}, flags};
}

class HeroJumpTest : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Hero_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        g_Edges = {};
        m_SavedClock = g_PCClock;
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        m_Hero = m_Bench->Object(Hero_C_Object, Hero_Vars);
        m_Bench->Plain(Hero_C_RayTestObject);
        Place({0, 0, 0});
        AI_OBJSetSight(m_Hero, &Sight);
    }
    void TearDown() override
    {
        g_PCClock = m_SavedClock;
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        LoaderTest::TearDown();
    }
    void Place(MATH_tdst_Vector at) { AI_OBJSetPos(m_Hero, &at); }
    // The script clock moves on by the seconds.
    void Advance(float seconds)
    {
        g_PCClock.m_f_FrameSeconds = seconds;
        g_PCClock.m_f_TotalSeconds += seconds;
        g_PCClock.m_ll_TotalMicroseconds += static_cast<int64_t>(std::lround(seconds * 1e6f));
    }
    // One frame of the routine of the key on the behaviour track.
    void Run(uint32_t key)
    {
        fix::ScriptBench::SetTrack(m_Hero, 2, key);
        Advance(1.0f / 60.0f);
        m_Bench->Frame(1.0f / 60.0f);
    }
    template <class T> T& Var(std::string_view name, uint32_t i = 0) { return At<T>(m_Hero, name, i); }
    int32_t& Int(std::string_view name, uint32_t i = 0) { return At<int32_t>(m_Hero, name, i); }
    float& Float(std::string_view name) { return At<float>(m_Hero, name); }
    std::vector<fix::BuiltinCall> Calls(const std::string& name) const { return m_Bench->CallsOf(name); }

    std::optional<fix::ScriptBench> m_Bench;
    PCClock m_SavedClock;
    OBJ_tdst_GameObject* m_Hero = nullptr;
};
} // namespace jumpTest
