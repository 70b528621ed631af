// The script bench with the game-flow key lists installed and the script
// clock driven by the frames.
#pragma once

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIobject.h"
#include "InterfaceKeys.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "VisibilityKeys.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

class GameFlowBench : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Interface_KeyList(), Visibility_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 2));
        m_SavedClock = g_PCClock;
        g_PCClock.m_f_TotalSeconds = 100.0f;
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
    }
    void TearDown() override
    {
        AI_AIClearMainActor(0);
        AI_AIClearMainActor(1);
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        g_PCClock = m_SavedClock;
        LoaderTest::TearDown();
    }

    // One frame of the given length on the bench and on the script clock.
    void Frame(float seconds = 0.05f)
    {
        g_PCClock.m_f_TotalSeconds += seconds;
        g_PCClock.m_f_FrameSeconds = seconds;
        m_Bench->Frame(seconds);
    }
    void Run(float seconds, float step = 0.05f)
    {
        for (float t = 0.0f; t < seconds - step / 2; t += step)
            Frame(step);
    }
    static AI_tdst_Function* TrackOf(OBJ_tdst_GameObject* o, int32_t track)
    {
        return fix::ScriptBench::Instance(o)->apst_Tracks[track];
    }

    std::optional<fix::ScriptBench> m_Bench;
    PCClock m_SavedClock;
};
