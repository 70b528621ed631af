// The level scripts' tests on the script bench: the level key lists
// installed (and any others a test needs), a clock reset around each test,
// and routines run by key as their tracks would run them.
#pragma once

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIobject.h"
#include "HeroKeys.h"
#include "LevelKeys.h"
#include "PCClock.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

class LevelTest : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        g_PCClock = PCClock();
        const SCR_tdst_KeyList lists[] = {Level_KeyList(), Hero_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 2));
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
    }
    void TearDown() override
    {
        AI_AIClearMainActor(0);
        AI_AIClearMainActor(1);
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        g_PCClock = PCClock();
        LoaderTest::TearDown();
    }
    static int32_t Run(OBJ_tdst_GameObject* o, uint32_t key)
    {
        SCR_tdst_ProcGuard guard(o);
        return AI_pfni_FindCompiledScript(key)();
    }
    template <class T = int32_t> static T& At(OBJ_tdst_GameObject* o, uint32_t offset)
    {
        return *reinterpret_cast<T*>(fix::ScriptBench::Vars(o) + offset);
    }

    std::optional<fix::ScriptBench> m_Bench;
};
