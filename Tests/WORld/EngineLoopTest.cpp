// The engine's frame step by step, the main loop's world requests, the
// deactivation pause and the deferred-release ring.
#include "WorldTestSupport.h"

#include "AIinterp.h"
#include "AImain.h"
#include "BIGfat.h"
#include "Win32.h"
#include "AIobject.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "UniverseWriter.h"
#include "VISstruct.h"
#include "WORreset.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "base/memory/Allocator.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The observer and the three callbacks append to this one log, so a frame's steps and the calls
// made inside them end up in a single sequence that a test can compare. It is a global because the
// engine takes plain function pointers, which carry no test object.
std::vector<std::string> g_Events;

void RecordStep(const char* step)
{
    g_Events.push_back(step);
}
void InputCallback()
{
    g_Events.push_back("input callback");
}
void GameCallback()
{
    g_Events.push_back("game callback");
}
void RenderCallback(void* window, DISP_tdst_DisplayData* display)
{
    // Wrong arguments are logged under another text instead of failing here, so the mismatch
    // surfaces where the test compares the whole sequence.
    g_Events.push_back(window == ENG_gh_Window && display == ENG_gpst_DisplayData ? "render callback"
                                                                                  : "render with wrong arguments");
}

DISP_tdst_DisplayData* NewDisplay()
{
    // TearDown gives the display back with nok::Free, so it has to come from the same main
    // allocator. Zeroing leaves the frame counter at 0 until a test sets it.
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(DISP_tdst_DisplayData));
    std::memset(p, 0, sizeof(DISP_tdst_DisplayData));
    return static_cast<DISP_tdst_DisplayData*>(p);
}

VIS_tdst_Visual* NewVisual()
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(VIS_tdst_Visual));
    std::memset(p, 0, sizeof(VIS_tdst_Visual));
    return static_cast<VIS_tdst_Visual*>(p);
}

// The engine's state is global, so both SetUp and TearDown put it back. The first test also calls
// the two by hand for each case, which means TearDown must tolerate running again on state it has
// already cleared.
class EngineFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        ENG_gpfn_FrameStepObserver = RecordStep;
        ENG_FrameCallbacks = {InputCallback, GameCallback, RenderCallback};
        ENG_gi_AppInactive = 0;
        ENG_guc_PausedByDeactivation = 0;
        PCClock_Reset();
    }
    void TearDown() override
    {
        ENG_gpfn_FrameStepObserver = nullptr;
        ENG_FrameCallbacks = {};
        ENG_gi_AppInactive = 0;
        ENG_guc_PausedByDeactivation = 0;
        // The argument 1 releases what is queued whatever its age. The last ring test ends with
        // 511 visuals still waiting and relies on this call to free them.
        ENG_FlushDeferredReleases(1);
        nok::Free(ENG_gpst_DisplayData);
        // Without the null, a second TearDown would free the same display twice.
        ENG_gpst_DisplayData = nullptr;
        WOR_gi_ResetAllPending = 0;
        // Tests may end with pause levels still taken: the deactivation test leaves one, and one
        // left standing would stop the clock for the next test.
        while (g_PCClock.m_i_PauseNesting > 0)
            PCClock_ResumeGameTime();
    }
};
} // namespace

TEST_F(EngineFrame, StepsRunInTheirOrderAndCallTheCallbacksWhereTheyBelong)
{
    // Capitalised entries come from the step observer, the "callback" ones from the functions
    // above. A step is reported before its work runs, hence "Input" ahead of "input callback".
    const std::vector<std::string> allSteps = {"Pause",           "Messages",      "Clock",
                                               "ResetAll",        "Input",         "input callback",
                                               "Update",          "game callback", "Render",
                                               "render callback", "Record",        "SoundAndTextures",
                                               "LoadZones",       "SoundBanks",    "DeferredReleases",
                                               "Compaction",      "Resume"};
    struct Case
    {
        const char* what;
        bool display;
        bool inactive;
        // Only callbacks go missing. The step itself is still reported when it has nothing to do,
        // so "Render" stays in the headless sequence.
        std::vector<std::string> missing;
    } cases[] = {
        {"active, with a display", true, false, {}},
        {"headless: nothing to render", false, false, {"render callback"}},
        {"inactive: the game update waits", true, true, {"game callback"}},
    };
    for (const Case& c : cases)
    {
        SetUp();
        ENG_gpst_DisplayData = c.display ? NewDisplay() : nullptr;
        ENG_gi_AppInactive = c.inactive;
        ENG_Frame();
        std::vector<std::string> expected;
        // Filtering keeps the order: from the 17 entries, the headless and inactive cases each
        // expect 16.
        for (const std::string& s : allSteps)
            if (std::find(c.missing.begin(), c.missing.end(), s) == c.missing.end())
                expected.push_back(s);
        EXPECT_EQ(g_Events, expected) << c.what;
        TearDown();
    }
}

TEST_F(EngineFrame, TheClockStepAdvancesTheScriptClockAndTheResetStepConsumesItsRequest)
{
    const uint64_t before = AI_gull_ScriptTime;
    // Gives the clock a measurable interval, since the frame time is expected to be above zero.
    Sleep(3);
    WOR_gi_ResetAllPending = 1;
    const uint32_t counter = AI_gul_WorldLoadCounter;
    ENG_Frame();
    EXPECT_GT(g_PCClock.m_ll_FrameMicroseconds, 0);
    EXPECT_EQ(AI_gf_FrameTime, g_PCClock.m_f_FrameSeconds);
    // Script time counts in microseconds and grows by exactly the frame's length.
    EXPECT_EQ(AI_gull_ScriptTime - before, static_cast<uint64_t>(g_PCClock.m_ll_FrameMicroseconds));
    EXPECT_EQ(WOR_gi_ResetAllPending, 0);
    EXPECT_EQ(AI_gul_WorldLoadCounter, counter + 2); // raised around the reset of all worlds

    // While the clock is paused the script time stands.
    ENG_gi_AppInactive = 1;
    // The first inactive frame takes the pause, so the reference is read after it. The next frame,
    // 2 ms later, is the one that must add nothing.
    ENG_Frame();
    const uint64_t paused = AI_gull_ScriptTime;
    Sleep(2);
    ENG_Frame();
    EXPECT_EQ(AI_gull_ScriptTime, paused);
}

TEST_F(EngineFrame, DeactivationPausesOnceAndTheFirstActiveFrameResumesOnce)
{
    ENG_gi_AppInactive = 1;
    // Three frames show that the flag guards the pause: without it the nesting would climb to 3.
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        ENG_Frame();
        EXPECT_EQ(ENG_guc_PausedByDeactivation, 1);
        EXPECT_EQ(g_PCClock.m_i_PauseNesting, 1) << "one pause level, taken once";
    }
    ENG_gi_AppInactive = 0;
    // Empties the log so that a game callback found below can only come from the first active
    // frame, which must already run the update.
    g_Events.clear();
    ENG_Frame();
    EXPECT_EQ(ENG_guc_PausedByDeactivation, 0);
    EXPECT_EQ(g_PCClock.m_i_PauseNesting, 0);
    EXPECT_NE(std::find(g_Events.begin(), g_Events.end(), "game callback"), g_Events.end());
    // With the flag cleared, another active frame must not resume again and upset the balance.
    ENG_Frame();
    EXPECT_EQ(g_PCClock.m_i_PauseNesting, 0);

    // A pause taken by someone else stays: the resume leaves one level.
    PCClock_PauseGameTime();
    ENG_gi_AppInactive = 1;
    ENG_Frame();
    // One level belongs to the caller above and one to the deactivation. Activation gives back
    // only its own, 2 to 1.
    EXPECT_EQ(g_PCClock.m_i_PauseNesting, 2);
    ENG_gi_AppInactive = 0;
    ENG_Frame();
    EXPECT_EQ(g_PCClock.m_i_PauseNesting, 1);
    EXPECT_EQ(ENG_guc_PausedByDeactivation, 0);
}

TEST_F(EngineFrame, TheRingHoldsVisualsForFourPresentedFramesAndAtMost511)
{
    // Headless nothing is queued: the caller frees at once.
    VIS_tdst_Visual* lone = NewVisual();
    // A result of 0 means the visual was not taken and still belongs to the caller, which frees
    // it. After a 1 the ring owns it.
    EXPECT_EQ(ENG_DeferVisualRelease(lone), 0);
    nok::Free(lone);

    ENG_gpst_DisplayData = NewDisplay();
    ENG_gpst_DisplayData->ul_FrameCounter = 100;
    // The ring accepts one entry less than its size: 511 for a size of 512.
    for (uint32_t i = 0; i < ENG_C_DeferredReleaseSize - 1; ++i)
        ASSERT_EQ(ENG_DeferVisualRelease(NewVisual()), 1) << i;
    VIS_tdst_Visual* extra = NewVisual();
    EXPECT_EQ(ENG_DeferVisualRelease(extra), 0) << "the ring is full";
    nok::Free(extra);
    EXPECT_EQ(ENG_ul_DeferredReleaseCount(), 511u);

    // Everything was queued at frame 100. At 103 three frames have passed and nothing may go; at
    // 104 the difference reaches 4 and the whole ring empties.
    ENG_gpst_DisplayData->ul_FrameCounter = 103;
    ENG_FlushDeferredReleases(0);
    EXPECT_EQ(ENG_ul_DeferredReleaseCount(), 511u);
    ENG_gpst_DisplayData->ul_FrameCounter = 104;
    ENG_FlushDeferredReleases(0);
    EXPECT_EQ(ENG_ul_DeferredReleaseCount(), 0u);
    ASSERT_EQ(ENG_DeferVisualRelease(NewVisual()), 1);
    ENG_FlushDeferredReleases(0);
    EXPECT_EQ(ENG_ul_DeferredReleaseCount(), 1u) << "the one removed at frame 104 waits";
    // The frame's own step frees it once its frame has come.
    ENG_gpst_DisplayData->ul_FrameCounter = 108;
    ENG_Frame();
    EXPECT_EQ(ENG_ul_DeferredReleaseCount(), 0u);

    // These are queued at the current frame counter, so an ordinary flush would keep them; the
    // forced one does not wait.
    for (int32_t i = 0; i < 3; ++i)
        ENG_DeferVisualRelease(NewVisual());
    ENG_FlushDeferredReleases(1);
    EXPECT_EQ(ENG_ul_DeferredReleaseCount(), 0u);
    // The indices start again from 0: the full capacity is there again.
    for (uint32_t i = 0; i < ENG_C_DeferredReleaseSize - 1; ++i)
        ASSERT_EQ(ENG_DeferVisualRelease(NewVisual()), 1) << i;
}

TEST(EngineMisc, OnlyPadZeroIsActive)
{
    EXPECT_EQ(ENG_IsActivePad(0), 1);
    // 0x100 is not zero as a whole, but its low byte is, and it counts as pad zero.
    EXPECT_EQ(ENG_IsActivePad(0x100), 1);
    EXPECT_EQ(ENG_IsActivePad(1), 0);
}

// The loop on the sample universe: the boot request before the first frame,
// then a world request that resets the displayed world.
class EngineLoop : public SampleUniverseTest
{
protected:
    void SetUp() override
    {
        SampleUniverseTest::SetUp();
        s_Frames = 0;
        // Game is a plain function pointer without an object, so it reaches the running test
        // through this static.
        s_Self = this;
    }
    void TearDown() override
    {
        // The main loop installs its own input and render callbacks, which would otherwise still
        // be in place for the next test.
        ENG_FrameCallbacks = {};
        WOR_guc_WorldRequest = 0;
        SampleUniverseTest::TearDown();
    }

    static OBJ_tdst_GameObject* Object(uint32_t key) { return LoadedObject(key); }

    // What the universe script and a level script would do, frame by frame.
    static void Game()
    {
        // Frame 1 prepares the objects and files the reset request, frame 2 leaves the loop time
        // to act on it, and frame 3 asks it to quit.
        ++s_Frames;
        if (s_Frames == 1)
        {
            // Read before the level is loaded, so it can only be the world that the boot created.
            s_Self->m_SuperAtFirstFrame = WOR_GetSuperWorld();
            WOR_LoadWOL(0x0E000001, 0);
            OBJ_tdst_GameObject* moved = Object(0x0E000100);
            OBJ_tdst_GameObject* excluded = Object(0x0E000201);
            // Both objects get the same initial matrix and the same displacement. Only the
            // exclusion flag differs, so a different outcome can only come from it.
            for (OBJ_tdst_GameObject* o : {moved, excluded})
            {
                OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos, o->ul_IdentityFlags);
                *OBJ_pst_GetInitialMatrix(o) = *OBJ_pst_GetGlobalMatrix(o);
            }
            // Moved after the copy: the initial matrix keeps height 0 while the current one says
            // 5, which makes a reset visible.
            OBJ_pst_GetGlobalMatrix(moved)->st_T.z = 5.0f;
            OBJ_pst_GetGlobalMatrix(excluded)->st_T.z = 5.0f;
            excluded->ul_StatusFlags |= OBJ_C_StatusFlag_ExcludedUntilReset;
            WOR_guc_WorldRequest = WOR_C_Reset_ExcludedOnly;
        }
        if (s_Frames == 3)
            ENG_gi_QuitRequest = 1;
        // Sampled inside a frame, because the loop has cleared the flag again by the time
        // ENG_MainLoop returns.
        s_Self->m_LoopRunning = ENG_gi_LoopRunning;
    }

    static int32_t s_Frames;
    static EngineLoop* s_Self;
    WOR_tdst_World* m_SuperAtFirstFrame = nullptr;
    int32_t m_LoopRunning = 0;
};
int32_t EngineLoop::s_Frames = 0;
EngineLoop* EngineLoop::s_Self = nullptr;

TEST_F(EngineLoop, BootsBeforeTheFirstFrameAndResetsTheDisplayedWorldOnRequest)
{
    WOR_guc_WorldRequest = 254;
    ENG_FrameCallbacks.pfn_Game = Game;
    ENG_gi_QuitRequest = 1; // the loop clears it when it starts
    // Returns only once Game has asked to quit, so the checks below see the state after the third
    // frame.
    ENG_MainLoop();
    EXPECT_EQ(s_Frames, 3);
    EXPECT_EQ(m_LoopRunning, 1);
    EXPECT_EQ(ENG_gi_LoopRunning, 0);
    ASSERT_NE(m_SuperAtFirstFrame, nullptr) << "the universe was booted before the first frame";
    // The same pointer as in frame 1 shows that the reset request did not boot the universe anew.
    EXPECT_EQ(WOR_GetSuperWorld(), m_SuperAtFirstFrame);
    EXPECT_EQ(WOR_guc_WorldRequest, 255);
    EXPECT_EQ(ENG_FrameCallbacks.pfn_Render, ENG_Render);
    EXPECT_EQ(ENG_FrameCallbacks.pfn_Input, ENG_InputCallback);

    // Code 20 reset only the excluded object, which stays excluded.
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(Object(0x0E000100))->st_T.z, 5.0f);
    OBJ_tdst_GameObject* excluded = Object(0x0E000201);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(excluded)->st_T.z, 0.0f);
    EXPECT_TRUE(excluded->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset);
    EXPECT_FALSE(excluded->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    // Frame 3 left the request set, and it is global.
    ENG_gi_QuitRequest = 0;
}
