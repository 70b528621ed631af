// The script clock built-ins (pause and resume with nesting, the wait, frame
// times) and the pad input built-ins (held, just pressed and released, the
// sticks and the disable mask).
#include "AIfunctions_ino.h"
#include "AImain.h"
#include "AItime.h"
#include "BuiltinTestSupport.h"
#include "INOjoy.h"
#include "OBJstruct.h"
#include "PCClock.h"

// The input devices' sticks as the input layer gives them: zero for a pad
// other than 0 or a stick whose enable bit is clear.
namespace
{
MATH_tdst_Vector g_Sticks[2] = {{0.5f, -1.0f, 0.0f}, {3.0f, 2.0f, 0.0f}};
}
void INO_JoyGetStick(int32_t pad, int32_t stick, MATH_tdst_Vector* out)
{
    const bool on = pad == 0 && (JoyEnableMask >> (24 + (stick & 1))) & 1;
    *out = on ? g_Sticks[stick & 1] : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

namespace
{
using namespace bt;

void SetEngineTime(double seconds)
{
    g_PCClock.m_ll_TotalMicroseconds = static_cast<int64_t>(seconds * 1e6);
    g_PCClock.m_f_TotalSeconds = static_cast<float>(seconds);
}

class BuiltinClock : public BuiltinTest
{
protected:
    void TearDown() override
    {
        g_PCClock = PCClock();
        BuiltinTest::TearDown();
    }
};

TEST_F(BuiltinClock, AResumeTakesThePauseOutOfTheClock)
{
    SetEngineTime(10.0);
    const float before = AI_TIMEGetTime();
    const int64_t beforeUs = AI_TIMEGetTimeUs();
    const int64_t gameBase = g_PCClock.m_ll_GameTimeBase;
    RunNodes({{Builtin(7105)}});
    EXPECT_EQ(Pop().Int(), 1);
    SetEngineTime(14.0);
    // The clock runs on during the pause ...
    EXPECT_FLOAT_EQ(AI_TIMEGetTime(), before + 4.0f);
    RunNodes({{Builtin(7099), Builtin(7106), Builtin(7099)}});
    EXPECT_EQ(Pop().Int(), 0);
    EXPECT_EQ(Pop().Int(), 0);
    EXPECT_EQ(Pop().Int(), 1);
    // ... and falls back by the whole pause when it ends.
    EXPECT_FLOAT_EQ(AI_TIMEGetTime(), before);
    EXPECT_EQ(AI_TIMEGetTimeUs(), beforeUs);
    EXPECT_EQ(g_PCClock.m_ll_GameTimeBase, gameBase + 4000000);
    EXPECT_EQ(g_PCClock.m_ll_PauseStart, -1);
    // Elapsed tests count from the clock.
    RunNodes({{Float(before - 2.0f), Int(2), Builtin(7102), Float(before - 2.0f), Float(2.5f), Builtin(7102)}});
    EXPECT_EQ(Pop().Int(), 0);
    EXPECT_EQ(Pop().Int(), 1);
}

TEST_F(BuiltinClock, OnlyTheOuterPauseAndResumeMoveTheClock)
{
    SetEngineTime(1.0);
    const float start = AI_TIMEGetTime();
    EXPECT_EQ(AI_TIMEPause(), 1);
    SetEngineTime(2.0);
    EXPECT_EQ(AI_TIMEPause(), 2);
    SetEngineTime(3.0);
    EXPECT_EQ(AI_TIMEResume(), 1);
    EXPECT_FLOAT_EQ(AI_TIMEGetTime(), start + 2.0f);
    EXPECT_EQ(g_PCClock.m_ll_PauseStart, 1000000);
    SetEngineTime(5.0);
    EXPECT_EQ(AI_TIMEResume(), 0);
    EXPECT_FLOAT_EQ(AI_TIMEGetTime(), start);

    // A resume without a pause goes below 0; the next pause only returns
    // to 0 and records no pause.
    EXPECT_EQ(AI_TIMEResume(), -1);
    EXPECT_EQ(AI_TIMEPause(), 0);
    EXPECT_EQ(g_PCClock.m_ll_PauseStart, -1);
    RunNodes({{Builtin(7099)}});
    EXPECT_EQ(Pop().Int(), 0);
}

TEST_F(BuiltinClock, ResettingGameTimeEndsEveryPause)
{
    SetEngineTime(3.0);
    const float start = AI_TIMEGetTime();
    AI_TIMEPause();
    AI_TIMEPause();
    SetEngineTime(7.0);
    RunNodes({{Builtin(7110)}});
    EXPECT_EQ(g_PCClock.m_i_PauseNesting, 0);
    EXPECT_FLOAT_EQ(AI_TIMEGetTime(), start);
    EXPECT_EQ(PCClock_GetGameSeconds(), 0);
}

AI_tdst_Model g_Model;
AI_tdst_Instance g_Instance;
AI_tdst_Function g_Function;
AI_tdst_Node g_TrackNodes[8];
OBJ_tdst_Extended g_Extended;
OBJ_tdst_GameObject g_Object;

TEST_F(BuiltinClock, AWaitingTrackResumesOnceItsTimeIsCountedOff)
{
    // wait(0.5); local(0) := 1
    const AI_tdst_Node nodes[] = {Float(0.5f), Builtin(7100), LocalRef(0, AI_C_TypeIdx_Int), Int(1),
                                  {0, AI_w_IdToIndex(2201), 0, 1}, {0, 0, 0, AI_C_Category_End}};
    std::memcpy(g_TrackNodes, nodes, sizeof nodes);
    g_Function = {};
    g_Function.pst_Nodes = g_TrackNodes;
    g_Instance = {};
    g_Instance.pst_Model = &g_Model;
    g_Instance.apst_Tracks[0] = &g_Function;
    g_Instance.apst_CurrentNode[0] = g_TrackNodes;
    AI_gf_FrameTime = 0.2f;
    int32_t ranIn = 0;
    for (int frame = 1; frame <= 5 && !ranIn; frame++)
    {
        AI_ExecuteInstance(&g_Instance);
        int32_t v;
        std::memcpy(&v, AI_pc_LocalStack(), 4);
        if (v == 1)
            ranIn = frame;
        if (frame == 1)
        {
            EXPECT_FLOAT_EQ(g_Instance.af_Wait[0], 0.5f);
            EXPECT_EQ(g_Instance.apst_CurrentNode[0].Get(), g_TrackNodes + 2);
        }
    }
    // Frames 2 and 3 count off 0.4 s; frame 4 reaches 0.5 s.
    EXPECT_EQ(ranIn, 4);
    AI_gf_FrameTime = 0.0f;
    // The direct form sets the timer of the running track and answers 0.
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = &g_Instance;
    AI_gi_CurrentTrack = 3;
    EXPECT_EQ(AI_TIMEWait(2.0f), 0);
    EXPECT_EQ(g_Instance.af_Wait[3], 2.0f);
}

TEST_F(BuiltinClock, FrameTimesAndTheGlobalFactor)
{
    g_Extended = {};
    g_Extended.f_TimeFactor = 0.25f;
    g_Object = {};
    g_Object.pst_Extended = &g_Extended;
    AI_gpst_CurrentGameObject = &g_Object;
    g_PCClock.m_f_FrameSeconds = 0.04f;
    RunNodes({{Builtin(7103)}});
    EXPECT_FLOAT_EQ(Pop().Float(), 0.01f);
    g_Object.pst_Extended = nullptr;
    EXPECT_FLOAT_EQ(AI_TIMEGetObjectFrameTime(), 0.04f);

    RunNodes({{Int(2), Builtin(7104), Builtin(7109)}});
    EXPECT_EQ(Pop().Float(), 2.0f);
    EXPECT_EQ(g_PCClock.m_f_TimeScale, 2.0f);
    EXPECT_EQ(AI_TIMESetGlobalFactor(0.5f), 0.5f);

    // The low word of the microseconds, as type position 5.
    SetEngineTime(5000.0);
    RunNodes({{Builtin(7107)}});
    const Value us = Pop();
    EXPECT_EQ(us.Type, 5);
    EXPECT_EQ(static_cast<uint32_t>(us.Int()), static_cast<uint32_t>(AI_TIMEGetTimeUs()));
    // 7108 compares the clock less its first value with that value; the
    // second is not read.
    SetEngineTime(1e6);
    ASSERT_GT(AI_TIMEGetTime(), 100.0f);
    const int32_t half = static_cast<int32_t>(AI_TIMEGetTime() / 2.0f);
    RunNodes({{Int(half - 1), Int(999999), Builtin(7108), Int(half + 1), Int(0), Builtin(7108)}});
    EXPECT_EQ(Pop().Int(), 0);
    EXPECT_EQ(Pop().Int(), 1);
}

class BuiltinPad : public BuiltinTest
{
protected:
    void TearDown() override
    {
        JoyActionMask = JoyLastActionMask = 0;
        JoyEnableMask = 0xFFFFFFFF;
        BuiltinTest::TearDown();
    }
    // Each answer through the interpreter and directly, which must agree.
    int32_t Ask(uint32_t id, int32_t pad, int32_t action, int32_t (*direct)(int32_t, int32_t))
    {
        RunNodes({{Int(pad), Int(action), Builtin(id)}});
        const int32_t v = Pop().Int();
        EXPECT_EQ(v, direct(pad, action)) << id;
        return v;
    }
};

TEST_F(BuiltinPad, AHoldIsJustPressedOnceHeldThroughoutAndJustReleasedAfter)
{
    const uint32_t jump = 1u << 3;
    const uint32_t masks[] = {jump, jump, jump, 0};
    const int32_t held[] = {255, 255, 255, 0};
    const int32_t pressed[] = {1, 0, 0, 0};
    const int32_t released[] = {0, 0, 0, 1};
    JoyActionMask = 0;
    for (int frame = 0; frame < 4; frame++)
    {
        JoyLastActionMask = JoyActionMask;
        JoyActionMask = masks[frame];
        EXPECT_EQ(Ask(7004, 0, 3, AI_INOIsPressed), held[frame]) << frame;
        EXPECT_EQ(Ask(7006, 0, 3, AI_INOIsJustPressed), pressed[frame]) << frame;
        EXPECT_EQ(Ask(7007, 0, 3, AI_INOIsJustReleased), released[frame]) << frame;
        // Bit 35 is bit 3; pad 1 never answers.
        EXPECT_EQ(Ask(7004, 0, 35, AI_INOIsPressed), held[frame]) << frame;
        EXPECT_EQ(Ask(7004, 1, 3, AI_INOIsPressed), 0);
        EXPECT_EQ(Ask(7006, 1, 3, AI_INOIsJustPressed), 0);
        EXPECT_EQ(Ask(7007, 1, 3, AI_INOIsJustReleased), 0);
    }
    // A flush clears both masks.
    JoyActionMask = JoyLastActionMask = jump;
    RunNodes({{Int(0), Builtin(7012)}});
    EXPECT_EQ(JoyActionMask | JoyLastActionMask, 0u);
}

TEST_F(BuiltinPad, TheDisableMaskBlocksTheSticksAndComesBack)
{
    RunNodes({{Int(0), Builtin(7005)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 0.5f, -1.0f, 0.0f, 0.0f);
    // Block the move stick: the answer is the previous disable mask.
    JoyEnableMask = ~0x8u;
    RunNodes({{Int(0), Int(1 << 24), Builtin(7009)}});
    EXPECT_EQ(Pop().Int(), 0x8);
    EXPECT_EQ(JoyEnableMask, ~(1u << 24));
    RunNodes({{Int(0), Builtin(7005), Int(0), Builtin(7008)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 3.0f, 2.0f, 0.0f, 0.0f);
    EXPECT_VEC_NEAR(Pop().Vector(), 0.0f, 0.0f, 0.0f, 0.0f);
    MATH_tdst_Vector v;
    EXPECT_VEC_NEAR(*AI_INOGetMoveStick(0, &v), 0.0f, 0.0f, 0.0f, 0.0f);
    // Passing the answer back restores the mask; 0 enables everything.
    RunNodes({{Int(0), Int(0x8), Builtin(7009)}});
    EXPECT_EQ(Pop().Int(), 1 << 24);
    EXPECT_EQ(JoyEnableMask, ~0x8u);
    RunNodes({{Int(0), Int(0), Builtin(7009)}});
    EXPECT_EQ(Pop().Int(), 0x8);
    EXPECT_EQ(JoyEnableMask, 0xFFFFFFFFu);
    EXPECT_VEC_NEAR(*AI_INOGetLookStick(1, &v), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(BuiltinPad, ActivePadOptionAndTheNoOps)
{
    const struct
    {
        int32_t Pad, Active;
    } cases[] = {{0, 1}, {256, 1}, {1, 0}, {-256, 1}, {255, 0}};
    for (const auto& c : cases)
    {
        RunNodes({{Int(c.Pad), Builtin(7000), Int(c.Pad), Builtin(7001)}});
        EXPECT_EQ(Pop().Int(), c.Active) << c.Pad;
        EXPECT_EQ(Pop().Int(), c.Active) << c.Pad;
        EXPECT_EQ(AI_INOIsActivePad(c.Pad), c.Active);
    }
    RunNodes({{Int(7), Builtin(7015), Builtin(7016)}});
    EXPECT_EQ(Pop().Int(), 7);
    AI_INOSetOption(1);
    EXPECT_EQ(AI_INOGetOption(), 1);
    // The no-ops take their values and leave the marker under them.
    RunNodes({{Int(77), Int(1), Int(2), Builtin(7010), Int(1), Int(2), Int(3), Builtin(7011), Int(5), Builtin(7002),
               Builtin(7017)}});
    EXPECT_EQ(Pop().Int(), 0);
    EXPECT_EQ(Pop().Int(), 0);
    EXPECT_EQ(Pop().Int(), 77);
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
}
} // namespace
