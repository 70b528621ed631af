// The cut state on the script bench: the path mode that freezes it, the
// sounds of the reasons, the slow-motion speed of reason 6, the letterbox
// of reason 10 and the held look of reason 9.
#include "AIfunctions_obj.h"
#include "AIfunctions_wor.h"
#include "AItime.h"
#include "CameraBench.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"
#include "CollisionDouble.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "PCClock.h"

namespace
{
// Drives the camera's cut routine one frame at a time and reads the result from the camera's
// variables, the sounds started and the letterbox. A test fills in the goal and the zone, arms a
// reason with Request and then calls Step, which runs the routine once and expects 1000 from it.
// The frame time and the global time factor are shared by the whole process, so SetUp fixes a
// frame of 0.02 s and TearDown puts both back.
class CameraCut : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        Collision::Clear();
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        g_PCClock.m_f_FrameSeconds = 0.02f;
        m_Zone = m_Bench->Object(0x72000031, CameraZone_Vars);
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = m_Zone;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = m_Hero;
        // Mode 1 lets a cut run; mode 4 would hold it, as the first test shows.
        Mgr<int32_t>("mi_RequestedMode") = 1;
        const MATH_tdst_Vector at{0, -10, 2};
        AI_OBJSetPos(m_Camera, &at);
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        AI_TIMESetGlobalFactor(1.0f);
        Collision::Clear();
        CameraBench::TearDown();
    }
    void Request(int32_t reason)
    {
        Cam<int32_t>("mi_CutReason") = reason;
        Cam<int32_t>("mb_CutStart") = 1;
        fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_Cut);
    }
    void Step() { EXPECT_EQ(Run(m_Camera, Camera_C_Key_Camera_Cut), 1000); }
    int32_t& ZoneI(OBJ_tdst_GameObject* zone, std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(zone), CameraZone_Var(name));
    }
    OBJ_tdst_GameObject* m_Zone = nullptr;
    float m_SavedFrame = 0.0f;
};
} // namespace

TEST_F(CameraCut, ThePathModeFreezesTheCutUnlessTheFocalWasRestored)
{
    Request(8);
    Mgr<int32_t>("mi_RequestedMode") = 4;
    Cam<int32_t>("mi_ZoneSwitchKind") = 2;
    Step();
    // The start flag is still set, so the request outlives the freeze and the second Step takes it
    // up without a new Request. The pending zone switch is dropped all the same.
    EXPECT_EQ(Cam<int32_t>("mb_CutStart"), 1);
    EXPECT_EQ(Cam<int32_t>("mi_ZoneSwitchKind"), 0);
    Mgr<int32_t>("mb_FocalRestored") = 1;
    Step();
    EXPECT_EQ(Cam<int32_t>("mb_CutStart"), 0);
    EXPECT_GT(Cam<float>("mf_BlendWeight"), 0.0f);
}

TEST_F(CameraCut, EachReasonPlaysItsSound)
{
    OBJ_tdst_GameObject* linked = m_Bench->Object(0x72000032, CameraZone_Vars);
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m_Zone), CameraZone_Var("mo_LinkedZone")) = linked;
    struct Case
    {
        int32_t reason, cutSound;
        uint32_t sound; // 0: none
    };
    // Reason 7 is silent unless mb_CutSound is set, while reason 8 plays the same event with the
    // flag at 0.
    for (const Case& c : {Case{3, 0, 0xf0060030}, Case{1, 0, 0xf006002d}, Case{5, 0, 0xf006002d},
                          Case{0, 0, 0xf006002f}, Case{7, 0, 0}, Case{7, 1, 0xf006002e}, Case{8, 0, 0xf006002e}})
    {
        SCOPED_TRACE(testing::Message() << c.reason << " " << c.cutSound);
        m_Bench->Calls.clear();
        Cam<int32_t>("mb_CutSound") = c.cutSound;
        Request(c.reason);
        Step();
        const std::vector<fix::SoundEvent> sounds = m_Bench->SoundsStarted();
        // Stops the test on a wrong count, since sounds[0] is read below.
        ASSERT_EQ(sounds.size(), c.sound ? 1u : 0u);
        if (c.sound)
        {
            EXPECT_EQ(sounds[0].Event, c.sound);
            EXPECT_EQ(sounds[0].Group, 2);
        }
    }
}

TEST_F(CameraCut, ASequenceCutIsSlowOnlyInSlowMotion)
{
    for (float factor : {1.0f, 0.5f})
    {
        SCOPED_TRACE(factor);
        AI_TIMESetGlobalFactor(factor);
        Cam<MATH_tdst_Vector>("mv_GoalPosNoShift") = {10, -10, 2};
        Cam<MATH_tdst_Vector>("mv_GoalSight") = {1, 0, 0};
        Request(6);
        Step();
        // One frame of 0.02 / factor s at twice the speed.
        const float speed = factor == 1.0f ? 1.0f : 0.25f;
        // At factor 1 this is 0.02 * 2 * 1 = 0.04, at factor 0.5 it is 0.04 * 2 * 0.25 = 0.02. The
        // second pass also shows that a new cut starts its weight from zero: carried over, it
        // would read 0.06.
        EXPECT_FLOAT_EQ(Cam<float>("mf_BlendWeight"), 0.02f / factor * 2.0f * speed);
    }
}

TEST_F(CameraCut, TheLetterboxCutEndsWithTheZonesLetterbox)
{
    DISP_tdst_DisplayData* display = DISP_CreateDisplay();
    DISP_tdst_DisplayData* savedDisplay = ENG_gpst_DisplayData;
    ENG_gpst_DisplayData = display;
    // The bands come first, so the second pass has to remove the 0.13964 left by the first.
    for (int32_t bands : {1, 0})
    {
        SCOPED_TRACE(bands);
        ZoneI(m_Zone, "mb_ZoneLetterbox") = bands;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_LetterboxZone") = m_Zone;
        Cam<float>("mf_BlendTime") = 0.0f;
        Cam<MATH_tdst_Vector>("mv_CutGoalPos") = {0, -10, 2};
        Request(10);
        // The limit of 30 frames turns a cut that never ends into a failed check instead of a
        // hang.
        for (int i = 0; i < 30 && Cam<int32_t>("mi_CutReason") == 10; i++)
            Step();
        EXPECT_EQ(Cam<int32_t>("mi_CutReason"), -1);
        EXPECT_FLOAT_EQ(AI_WORGetLetterbox(), bands ? 0.13964f : 0.0f);
    }
    // The global goes back before the display is destroyed, so it never points at a freed one.
    ENG_gpst_DisplayData = savedDisplay;
    DISP_DestroyDisplay(display);
}

TEST_F(CameraCut, AHeldLookWaitsForItsReleaseThenCutsBack)
{
    for (int32_t type : {2, 0})
    {
        SCOPED_TRACE(type);
        ZoneI(m_Zone, "mi_ZoneType") = type;
        // The pass before left the release set and the camera moved, so both are reset.
        Cam<int32_t>("mb_LookReleased") = 0;
        const MATH_tdst_Vector at{0, -10, 2};
        AI_OBJSetPos(m_Camera, &at);
        Cam<MATH_tdst_Vector>("mv_CutGoalPos") = {0, -5, 2};
        Request(9);
        for (int i = 0; i < 40; i++)
            Step();
        // Arrived and still held there.
        EXPECT_EQ(Cam<int32_t>("mi_CutReason"), 9);
        EXPECT_EQ(Cam<float>("mf_BlendWeight"), 1.0f);
        Cam<int32_t>("mb_LookReleased") = 1;
        Step();
        EXPECT_EQ(Cam<int32_t>("mi_CutReason"), type == 2 ? 12 : 14);
        EXPECT_EQ(Cam<int32_t>("mb_CutStart"), 1);
        // The goal is again y = -10, where the camera stood before the look took it to -5. The new
        // reason is only armed here; its cut would begin with the next step.
        EXPECT_EQ(Cam<MATH_tdst_Vector>("mv_CutGoalPos").y, -10.0f);
    }
}
