// The script bench with the Combat_Manager: the manager object with its
// variables table and key list, the hero as main actor 0 and attackers as
// plain objects, with the script clock under the test's control.
#pragma once

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIobject.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "HeroVars.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

inline constexpr uint32_t CombatTest_C_HeroKey = 0xcc000431;

// Tests reach the manager's variables by name through Mgr, Int, Float and Obj. Each of these
// starts from m_Manager, so none may be used before SetUp has built the bench.
class CombatBench : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Combat_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_Manager = m_Bench->Object(Combat_C_ManagerKey, Combat_Vars);
        // The hero then gets three life points, because the battle music does not start for a hero
        // with none.
        m_Hero = m_Bench->Object(CombatTest_C_HeroKey, Hero_Vars);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, "mi_LifePoints")) = 3;
        AI_AISetMainActor(m_Hero, 0);
        // Starting at 100 s leaves room for tests to place earlier stamps, such as 50 or 85, while
        // 0 still reads as not yet happened.
        SetClock(100.0f, 1.0f / 60.0f);
    }
    void TearDown() override
    {
        // Both main actors are cleared before the bench goes, so no slot keeps a pointer to an
        // object it has freed.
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

    // Hands back a reference into the manager's own buffer, so a test can write as well as read:
    // Int("mi_EngagedCount") = 1 is what the manager's code sees next. The index i picks an
    // element of an array variable.
    template <class T> T& Mgr(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Manager), Combat_Var(name), i);
    }
    int32_t& Int(std::string_view name, uint32_t i = 0) { return Mgr<int32_t>(name, i); }
    float& Float(std::string_view name, uint32_t i = 0) { return Mgr<float>(name, i); }
    Ptr32<OBJ_tdst_GameObject>& Obj(std::string_view name, uint32_t i = 0)
    {
        return Mgr<Ptr32<OBJ_tdst_GameObject>>(name, i);
    }

    // A plain actor under a fresh key.
    OBJ_tdst_GameObject* Actor() { return m_Bench->Plain(m_NextKey++); }
    // Runs the per-frame routine once, as its track would.
    void Update()
    {
        fix::ScriptBench::SetTrack(m_Manager, 2, Combat_C_Key_Combat_Manager_Update);
        m_Bench->Frame(g_PCClock.m_f_FrameSeconds);
    }
    // Searches everything logged since the log was last cleared, so a test that cares which call
    // reported has to clear it first.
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
    uint32_t m_NextKey = 0x0a100000;
};
