// The script bench with SornMen: the Combat_Manager, the hero as main actor
// 0, SornMan objects laid out by the model's table with a spawner, and the
// script clock under the test's control. The neighbours the SornMan calls
// are recorded (SornManNeighbours.cpp).
#pragma once

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "EnemyModels.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "SornManKeys.h"
#include "SornManProcs.h"
#include "SornManVars.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// What the recording neighbours saw.
struct SornManRecord
{
    static inline std::vector<OBJ_tdst_GameObject*> Killed;
    static void Clear()
    {
        Killed.clear();
    }
};

inline constexpr uint32_t SornManTest_C_HeroKey = 0xcc000431;

class SornManBench : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Combat_KeyList(), SornMan_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 2));
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_Manager = m_Bench->Object(Combat_C_ManagerKey, Combat_Vars);
        m_Hero = m_Bench->Object(SornManTest_C_HeroKey, Hero_Vars);
        // He runs the hero's model, by which the combat manager knows him.
        LOA_AddAddress(Enemy_C_ModelHero, host::Addr32(fix::ScriptBench::Instance(m_Hero)->pst_Model.Get()));
        AI_gul_WorldLoadCounter++;
        AI_AISetMainActor(m_Hero, 0);
        SetClock(100.0f, 1.0f / 60.0f);
        SornManRecord::Clear();
    }
    void TearDown() override
    {
        AI_AIClearMainActor(0);
        AI_AIClearMainActor(1);
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        g_PCClock.m_f_TotalSeconds = 0.0f;
        g_PCClock.m_f_FrameSeconds = 0.0f;
        LoaderTest::TearDown();
    }

    static void SetClock(float now, float frame)
    {
        g_PCClock.m_f_TotalSeconds = now;
        g_PCClock.m_f_FrameSeconds = frame;
    }

    // A SornMan at the position looking along the sight, handed a spawner
    // (none when spawned is false), with its registered action words for
    // the ids given (flags 0x1000000 above each id).
    OBJ_tdst_GameObject* SornMan(MATH_tdst_Vector pos = {0, 0, 0}, bool spawned = true,
                                 std::initializer_list<int32_t> actions = {})
    {
        OBJ_tdst_GameObject* o = m_Bench->Object(m_NextKey++, SornMan_Vars);
        AI_OBJSetPos(o, &pos);
        const MATH_tdst_Vector sight = {0, -1, 0}, up = {0, 0, 1};
        AI_OBJSetSightAndUp(o, &sight, &up);
        char* v = fix::ScriptBench::Vars(o);
        V<Ptr32<OBJ_tdst_GameObject>>(v, "mo_Self") = o;
        V<MATH_tdst_Vector>(v, "mv_Pos") = pos;
        V<MATH_tdst_Vector>(v, "mv_Sight") = sight;
        V<int32_t>(v, "mi_LastAttack") = -1;
        V<int32_t>(v, "mi_SlotLayout") = -1;
        V<int32_t>(v, "mi_MaxCounters") = -1;
        V<int32_t>(v, "mi_CanBeHurt") = 1;
        for (uint32_t i = 0; i < SornMan_C_IdleActions; i++)
            V<int32_t>(v, "mi_IdleActions", i) = -1;
        if (spawned)
            V<Ptr32<OBJ_tdst_GameObject>>(v, "mo_Spawner") = m_Bench->Plain(m_NextKey++);
        Register(o, actions);
        return o;
    }
    static void Register(OBJ_tdst_GameObject* o, std::initializer_list<int32_t> actions)
    {
        char* v = fix::ScriptBench::Vars(o);
        int32_t& n = V<int32_t>(v, "mi_RegisteredCount");
        for (int32_t id : actions)
            V<int32_t>(v, "mi_RegisteredActions", static_cast<uint32_t>(n++)) = Word(id);
    }
    static constexpr int32_t Word(int32_t id) { return 0x1000000 | id; }

    template <class T> static T& V(char* v, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(v, SCR_Var(SornMan_Vars, name), i);
    }
    template <class T> static T& V(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<T>(fix::ScriptBench::Vars(o), name, i);
    }
    static int32_t& Int(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<int32_t>(o, name, i);
    }
    static float& Float(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
    {
        return V<float>(o, name, i);
    }
    static MATH_tdst_Vector& Vec(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return V<MATH_tdst_Vector>(o, name);
    }
    static MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector s{};
        AI_OBJGetSight(o, &s);
        return s;
    }
    // Gives the SornMan the object as target, at that position.
    void Aim(OBJ_tdst_GameObject* sm, OBJ_tdst_GameObject* target, MATH_tdst_Vector at)
    {
        AI_OBJSetPos(target, &at);
        fn_SetTarget(sm, target);
    }
    bool Logged(const std::string& prefix) const
    {
        for (const std::string& line : m_Bench->Log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Manager = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
    uint32_t m_NextKey = 0x0a200000;
};
