// The camera's scripted sequences: Camera_RestoreMode's phases, the timed
// steps of the types and the sub-mode they give back.
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "CameraProcs.h"
#include "CameraSequence.h"
#include "CinematicBench.h"
#include "HeroProcs.h"

namespace
{
class CameraSequence : public CinematicBench
{
protected:
    // The hero has his variables and a box for the close-up's message.
    CameraSequence() { m_HeroVars = true; }
    void SetUp() override
    {
        CinematicBench::SetUp();
        // A clock whose 1/64 s steps add up exactly.
        g_PCClock.m_f_TotalSeconds = 64.0f;
    }
    void Request(int32_t type, int32_t savedMode = 3)
    {
        Cam<int32_t>("mi_SavedModePending") = 1;
        Cam<int32_t>("mi_SequenceType") = type;
        Cam<int32_t>("mi_Mode") = savedMode;
    }
    void Pass() { Run(m_Camera, Camera_C_Key_Camera_RestoreMode); }
    static constexpr float Step = 1.0f / 64.0f;
    // Passes of a 64th of a second until the sequence ends or the seconds
    // run out; the script-clock seconds until the pass that ended it.
    float RunFor(float seconds)
    {
        const float start = AI_TIMEGetTime();
        while (AI_TIMEGetTime() - start <= seconds)
        {
            Pass();
            if (!Cam<int32_t>("mi_SavedModePending"))
                break;
            Advance(Step);
        }
        return AI_TIMEGetTime() - start;
    }
};

TEST_F(CameraSequence, ABlockedCloseShotFinishesInTheSamePass)
{
    Request(1);
    PathDoubles::RayHits = true;
    const MATH_tdst_Vector before{5.0f, 6.0f, 7.0f};
    AI_OBJSetPos(m_Camera, &before);
    Pass();
    EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), 0);
    EXPECT_EQ(Cam<int32_t>("mi_SequencePhase"), 0);
    EXPECT_EQ(Cam<int32_t>("mi_RequestedMode"), 3);
    MATH_tdst_Vector at{};
    AI_OBJGetPos(m_Camera, &at);
    EXPECT_FLOAT_EQ(at.x, 5.0f);
    EXPECT_FLOAT_EQ(at.z, 7.0f);
}

TEST_F(CameraSequence, TheHerosCloseUpTakesThreePointEightSeconds)
{
    Request(8);
    Cam<MATH_tdst_Vector>("mv_ZoneLookReference") = {0.0f, -1.0f, 0.0f};
    const float start = AI_TIMEGetTime();
    float messageAt = -1.0f, slowAt = -1.0f;
    while (Cam<int32_t>("mi_SavedModePending") && AI_TIMEGetTime() - start < 10.0f)
    {
        Pass();
        if (messageAt < 0.0f && !fix::ScriptBench::Messages(m_Hero).empty())
            messageAt = AI_TIMEGetTime() - start;
        if (slowAt < 0.0f && AI_TIMEGetGlobalFactor() == 0.75f)
            slowAt = AI_TIMEGetTime() - start;
        if (Cam<int32_t>("mi_SavedModePending"))
            Advance(Step);
    }
    // 1.5 + 0.5 + 1.8 s, each step taken in the first pass past it.
    EXPECT_NEAR(AI_TIMEGetTime() - start, 3.8f, 2 * Step);
    EXPECT_NEAR(messageAt, 2.0f, 2 * Step);
    EXPECT_NEAR(slowAt, 2.0f, 2 * Step);
    const auto told = fix::ScriptBench::Messages(m_Hero);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Type, 2);
    EXPECT_EQ(told[0].i_Id, 263);
    // The flash and its sound at the close-up, and again at the finish.
    EXPECT_EQ(m_Bench->SoundsStarted().size(), 2u);
    ASSERT_FALSE(PathDoubles::Flashes.empty());
    EXPECT_EQ(PathDoubles::Flashes[0].Colour, 0xffffff);
    EXPECT_FLOAT_EQ(PathDoubles::Flashes[0].B, 0.2f);
    EXPECT_FLOAT_EQ(PathDoubles::Flashes[0].C, 0.3f);
}

TEST_F(CameraSequence, ANearShotAlongTheDirectionZoomsFromOnePointOneToOnePointTwo)
{
    Request(7);
    Cam<int32_t>("mi_SequenceVariant") = 1;
    Cam<MATH_tdst_Vector>("mv_SequenceDirection") = {1.0f, 0.0f, 0.0f};
    Pass();
    EXPECT_NEAR(AI_VIEWGetFocal(0), 1.1f, 1e-4f);
    Advance(5.0f - 1e-3f);
    Pass();
    EXPECT_NEAR(AI_VIEWGetFocal(0), 1.2f, 1e-3f);
    Advance(0.01f);
    Pass();
    EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), 0);
}

TEST_F(CameraSequence, AHoldNeverEndsByItself)
{
    Request(10);
    RunFor(60.0f);
    EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), 1);
    EXPECT_EQ(Cam<int32_t>("mi_SequencePhase"), 2);
}

TEST_F(CameraSequence, ASavedSubModeZeroComesBackAsTheZoneSubMode)
{
    Request(9, 0);
    EXPECT_NEAR(RunFor(30.0f), 20.0f, 2 * Step);
    EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), 0);
    EXPECT_EQ(Cam<int32_t>("mi_RequestedMode"), 1);
    EXPECT_NE(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_Camera_RestoreMode));
}
} // namespace

// The hero's request (his death trap asks for mode 10) takes the hold; it
// holds the camera, refuses a second request, and only the path sub-mode
// drops it, after which the path state refuses requests in turn.
TEST_F(CameraSequence, TheHerosHoldRequestHoldsUntilThePathSubModeDropsIt)
{
    Cam<int32_t>("mi_Mode") = 1;
    fn_RequestCameraMode(m_Camera, 9);
    EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), 0);
    fn_RequestCameraMode10(m_Camera);
    ASSERT_EQ(Cam<int32_t>("mi_SavedModePending"), 1);
    ASSERT_EQ(Cam<int32_t>("mi_SequenceType"), 10);
    RunFor(30.0f);
    EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), 1);
    EXPECT_EQ(Cam<int32_t>("mi_SequencePhase"), 2);

    Cam<int32_t>("mi_RequestedMode") = 4;
    fn_ApplyBehaviourRequest(m_Camera, 2);
    EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), 0);
    EXPECT_EQ(Cam<int32_t>("mi_SequencePhase"), 0);
    EXPECT_EQ(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_Camera_Mode4));
    fn_RequestCameraMode10(m_Camera);
    EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), 0);
}
