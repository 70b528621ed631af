// The pulse-request object: its queue of timed pulses and the hold, the
// frame's proximity requests and the summed level, and the level effect
// messages it receives.
#include "LevelBench.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIhook.h"
#include "AIobject.h"
#include "HeroKeys.h"
#include "HeroVars.h"
#include "LevelKeys.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "Ptr32.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// Recording doubles of the built-ins whose effect lies outside the bench.
void AI_OBJReinit(OBJ_tdst_GameObject* object, int32_t code)
{
    // Recorded under its own name so that a test can fetch the call with CallsOf and read the code
    // back from Args as a double.
    AI_ReportBuiltin("AI_OBJReinit", object, {double(code)});
}
void AI_GFXResetEffect1023(OBJ_tdst_GameObject* object, int32_t value, float a, float b, float c)
{
    // The value goes first and a, b and c follow. The flash test compares the whole vector, so
    // this order is part of what it checks.
    AI_ReportBuiltin("AI_GFXResetEffect1023", object, {double(value), a, b, c});
}
void AI_OBJSetWorldByKey(OBJ_tdst_GameObject* object, uint32_t key)
{
    // A double holds every 32-bit key exactly, so a test may compare the recorded key with ==.
    AI_ReportBuiltin("AI_OBJSetWorldByKey", object, {double(key)});
}

namespace
{
// The offset must stay 496: the hero test reads this word by its raw byte offset, not by name.
constexpr SCR_tdst_Var CameraVars[] = {{"mi_Moved", 496, SCR_C_Int}};
constexpr SCR_tdst_Var StateVars[] = {{"mi_PulseObjectPresent", 12, SCR_C_Int}};

class PulseRequests : public LevelTest
{
protected:
    // The state object is made before the Init track runs, because Init leaves a 1 in its
    // mi_PulseObjectPresent, which the first test reads straight after this. The clock is set
    // first too: the 0.02 s frame is what each request and tick takes off a time, and the 10 s
    // total turns up later as the life upgrade's start.
    void SetUp() override
    {
        LevelTest::SetUp();
        g_PCClock.m_f_TotalSeconds = 10.0f;
        g_PCClock.m_f_FrameSeconds = 0.02f;
        m_State = m_Bench->Object(0xcc00008e, StateVars);
        m_Pulse = m_Bench->Object(LEV_C_PulseObjectKey, PulseRequest_Vars);
        m_Pulse->pst_Extended->f_TimeFactor = 1.0f;
        Run(m_Pulse, Level_C_Key_PulseRequest_Init);
    }
    template <class T> T& Var(const char* name, uint32_t i = 0) const
    {
        // Gives a reference into the object's own variable buffer, so it always shows what the
        // tracks last wrote; i picks the element of an array variable.
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Pulse), SCR_Var(PulseRequest_Vars, name), i);
    }
    int32_t Count() const { return Var<int32_t>("mi_PulseCount"); }
    int32_t Total(int32_t flag) const
    {
        // Starts at -1 so that a call which writes nothing is not taken for an empty sum of 0.
        // With flag 0 the first pulse counts whole, with flag 1 it counts by its difference like
        // the others.
        int32_t out = -1;
        fn_GetQueuedPulseTotal(m_Pulse, &out, flag);
        return out;
    }
    bool Logged(const std::string& line) const
    {
        return std::find(m_Bench->Log.begin(), m_Bench->Log.end(), line) != m_Bench->Log.end();
    }
    // Only puts the message in the pulse object's box; nothing happens until the Messages track is
    // run. Note the order: the two floats come before id and param in AI_MSGSendFull, but after
    // them here.
    void Effect(int32_t id, OBJ_tdst_GameObject* second, int32_t param = 0, float a = 0.0f, float b = 0.0f)
    {
        MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        AI_MSGSendFull(m_Pulse, LEV_C_MsgLevelEffect, m_State, second, &zero, &zero, a, b, id, param);
    }

    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Pulse = nullptr;
};
} // namespace

TEST_F(PulseRequests, TheQueueHoldsTenAndAShortPulseLeavesAtTheNextTick)
{
    EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_State) + 12), 1);
    // The requests carry A = 100 to 110. Slot 9 still holds 109 afterwards, so the eleventh
    // request is dropped and overwrites nothing.
    for (int32_t i = 0; i < 11; i++)
        fn_AddVibrationRequest(m_Pulse, LEV_C_PulseTimed, 0.5f, 100.0f + i, 40.0f);
    EXPECT_EQ(Count(), 10);
    EXPECT_EQ(Var<float>("mf_PulseA", 9), 109.0f);
    // The current frame is taken off as the request is queued: 0.5 - 0.02 = 0.48, before any tick.
    EXPECT_FLOAT_EQ(Var<float>("mf_PulseTime", 0), 0.48f);
    EXPECT_EQ(Var<float>("mf_HoldTime"), 0.0f) << "a timed pulse alone holds nothing";

    fn_ResetPulseRequests(m_Pulse);
    fn_AddVibrationRequest(m_Pulse, LEV_C_PulseTimed, 0.01f, 100.0f, 40.0f);
    fn_AddVibrationRequest(m_Pulse, LEV_C_PulseTimed, 0.3f, 60.0f, 40.0f);
    // 0.01 - 0.02 would be negative, so the time is held at 0.0001. The pulse therefore stays in
    // the queue until the next tick instead of being over before it was counted.
    EXPECT_EQ(Var<float>("mf_PulseTime", 0), 0.0001f);
    fn_TickPulseRequests(m_Pulse);
    // The long pulse moved into the gap and was not aged a second time.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Var<float>("mf_PulseA", 0), 60.0f);
    // 0.28 is 0.3 less the one frame taken off on queueing. Ageing it in the tick that closes the
    // gap would have given 0.26.
    EXPECT_FLOAT_EQ(Var<float>("mf_PulseTime", 0), 0.28f);

    // Holds: a shorter request changes nothing; the hold runs down with the frames.
    fn_AddVibrationRequest(m_Pulse, LEV_C_PulseHold, 0.15f, 0, 0);
    fn_AddVibrationRequest(m_Pulse, LEV_C_PulseHold, 0.1f, 0, 0);
    // 0.15 - 0.02 = 0.13 stands; the second request would have brought only 0.08 and must not
    // shorten a running hold.
    EXPECT_FLOAT_EQ(Var<float>("mf_HoldTime"), 0.13f);
    EXPECT_EQ(Count(), 1) << "a hold queues no pulse";
    int32_t holding = 0;
    fn_bIsHoldActive(m_Pulse, &holding);
    EXPECT_EQ(holding, 1);
    // Seven frames take off 0.14, just more than the 0.13 left; after six, 0.01 would still be
    // running.
    for (int32_t i = 0; i < 7; i++)
        fn_AgePulses(m_Pulse);
    // The variable still holds the 1 from the query above, so the 0 expected next must have been
    // written by this call.
    fn_bIsPulseHoldRunning(m_Pulse, &holding);
    EXPECT_EQ(holding, 0);
    // Exactly 0 and not -0.01: the hold stops at zero when a frame overshoots it.
    EXPECT_EQ(Var<float>("mf_HoldTime"), 0.0f);
}

TEST_F(PulseRequests, TheSumCountsAFirstPulseWholeAndTheOthersByTheirDifference)
{
    fn_AddVibrationRequest(m_Pulse, LEV_C_PulseTimed, 0.5f, 140.0f, 140.0f);
    fn_AddVibrationRequest(m_Pulse, LEV_C_PulseTimed, 0.5f, 140.0f, 140.0f);
    // The first pulse gives its full 140 and the second 140 - 140 = 0.
    EXPECT_EQ(Total(0), 140) << "A = B adds nothing on top";
    fn_AddVibrationRequest(m_Pulse, LEV_C_PulseBoth, 0.2f, 60.4f, 40.0f);
    // The third pulse adds 60.4 - 40 = 20.4 to the 140, and the integer result is 160.
    EXPECT_EQ(Total(0), 160);
    EXPECT_EQ(Total(1), 20) << "started already: every pulse counts a - b";

    // Level = proximity intensity + sum, at most 255, into the trace only.
    fn_AddProximityPulse(m_Pulse, 1, 2, 120.0f, 0.0f);
    fn_AddProximityPulse(m_Pulse, 1, 2, 130.0f, 100.0f);
    // Proximity requests add up within a frame, each by its difference: (120 - 0) + (130 - 100) =
    // 150.
    EXPECT_EQ(Var<int32_t>("mi_ProximityLevel"), 150);
    fn_UpdatePulseRequests(m_Pulse);
    // 150 + 20, so the update takes the sum with every pulse counted by its difference. Counting
    // the first one whole would give 150 + 160 = 310, cut to 255.
    EXPECT_TRUE(Logged("PulseRequest : level 170"));
    EXPECT_EQ(Var<int32_t>("mi_ProximityLevel"), 0) << "the frame's fields are cleared";
    fn_AddProximityPulse(m_Pulse, 1, 0, 250.0f, 0.0f);
    fn_UpdatePulseRequests(m_Pulse);
    // 250 + 20 = 270 is cut to 255.
    EXPECT_TRUE(Logged("PulseRequest : level 255"));

    // Mode 1 takes only mode-1 intensities; another mode is kept once and marks a request.
    fn_AddProximityPulse(m_Pulse, 1, 1, 10.0f, 0.0f);
    // The order matters. Here mode 1 came first, so these 50 are left out of the level; in the
    // block above, where mode 2 came first, its intensities were added.
    fn_AddProximityPulse(m_Pulse, 1, 2, 50.0f, 0.0f);
    fn_AddProximityPulse(m_Pulse, 1, 1, 30.0f, 5.0f);
    // (10 - 0) + (30 - 5) = 35, without the 50 of mode 2.
    EXPECT_EQ(Var<int32_t>("mi_ProximityLevel"), 35);
    EXPECT_EQ(Var<int32_t>("mi_ProximityMode2"), 2);
    EXPECT_EQ(Var<int32_t>("mi_ProximityRequest"), 1);
}

TEST_F(PulseRequests, EffectMessagesQueuePulsesPulseTheCameraAndMakeCopies)
{
    // With a frame of zero length nothing is taken off on queueing, so the 0.6 sent below can be
    // compared as it is.
    g_PCClock.m_f_FrameSeconds = 0.0f;
    OBJ_tdst_GameObject* spot = m_Bench->Plain(0x0d000001);
    m_Bench->Plain(0x33000d47); // the effect prototype
    Effect(50, spot, 0, 0.6f, 100.0f);
    Run(m_Pulse, Level_C_Key_PulseRequest_Messages);
    EXPECT_EQ(Var<float>("mf_PulseA", 0), 100.0f);
    EXPECT_EQ(Var<float>("mf_PulseB", 0), 50.0f);
    EXPECT_FLOAT_EQ(Var<float>("mf_PulseTime", 0), 0.6f);
    // Effect 50 sets the hold as well as queueing a pulse, unlike a timed request, which leaves
    // the hold at 0.
    EXPECT_FLOAT_EQ(Var<float>("mf_HoldTime"), 0.6f);

    Effect(20, spot);
    // Both messages wait in the box for the same run of the track, yet only one object is created
    // and reinitialised.
    Effect(20, spot);
    Run(m_Pulse, Level_C_Key_PulseRequest_Messages);
    EXPECT_EQ(m_Bench->ObjectsCreated().size(), 1u);
    const auto reinits = m_Bench->CallsOf("AI_OBJReinit");
    ASSERT_EQ(reinits.size(), 1u);
    EXPECT_EQ(reinits[0].Args.back(), 13.0);

    // A rewind's state 5 empties the queue; other frames leave it.
    Run(m_Pulse, Level_C_Key_PulseRequest_RewindReset);
    // The one pulse is still that of effect 50: this run did not empty the queue, and the effect
    // 20 messages added nothing to it.
    EXPECT_EQ(Count(), 1);
    Run(m_Pulse, Level_C_Key_PulseRequest_Absent);
    // The Absent track takes back the 1 that Init wrote, so the state object no longer reports a
    // pulse object.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_State) + 12), 0);
}

TEST_F(PulseRequests, CameraPulsesGoOnlyToATargetWithIdentityFlag32)
{
    OBJ_tdst_GameObject* camera = m_Bench->Object(0x0d000002, CameraVars);
    // Cleared explicitly, so that the test does not depend on the flags the bench gives a new
    // object. The same call is made before and after setting the bit, which leaves the flag as the
    // only difference.
    camera->ul_IdentityFlags &= ~32u;
    fn_SendCameraPulse(m_Pulse, camera, 0.7f, 1.1f, 1.3f, 0, 0, 0);
    EXPECT_TRUE(fix::ScriptBench::Messages(camera).empty());
    camera->ul_IdentityFlags |= 32;
    fn_SendCameraPulse(m_Pulse, camera, 0.7f, 1.1f, 1.3f, 0, 0, 0);
    const auto box = fix::ScriptBench::Messages(camera);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, 115);
    // The second and third floats of the call travel as y and z of the message's first vector.
    EXPECT_EQ(box[0].st_VectorA.y, 1.1f);
    EXPECT_EQ(box[0].st_VectorA.z, 1.3f);
    EXPECT_EQ(box[0].pst_Sender.Get(), m_Pulse);
}

TEST_F(PulseRequests, MovingTheHeroFlashesPlaysTeleportsAndStartsTheLifeUpgrade)
{
    OBJ_tdst_GameObject* hero = m_Bench->Object(Hero_C_Object, Hero_Vars);
    // Made with CameraVars so that the write to mi_Moved lands in a real variable and can be read
    // back below.
    OBJ_tdst_GameObject* cameraManager = m_Bench->Object(0xcc000403, CameraVars);
    OBJ_tdst_GameObject* spot = m_Bench->Plain(0x0d000003);
    Effect(110, spot, 0x0d00beef);
    Run(m_Pulse, Level_C_Key_PulseRequest_Messages);
    const auto flash = m_Bench->CallsOf("AI_GFXResetEffect1023");
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0].Args, (std::vector<double>{double(0x00ffffff), 0.0, 0.0, 1.0}));
    const auto sounds = m_Bench->SoundsStarted();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].Event, 0xf006009cu);
    EXPECT_EQ(sounds[0].Group, 2);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(cameraManager) + 496), 1);
    const auto worlds = m_Bench->CallsOf("AI_OBJSetWorldByKey");
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0].Object, hero);
    // The message's parameter is used as the world's key. No object with that key is on the bench;
    // the double above only records it.
    EXPECT_EQ(worlds[0].Args.at(0), double(0x0d00beef));
    char* h = fix::ScriptBench::Vars(hero);
    EXPECT_EQ(*SCR_pVar<int32_t>(h, SCR_Var(Hero_Vars, "mi_State")), 2401);
    EXPECT_EQ(*SCR_pVar<int32_t>(h, SCR_Var(Hero_Vars, "mi_BehaviourClass")), 24);
    EXPECT_EQ(*SCR_pVar<int32_t>(h, SCR_Var(Hero_Vars, "mi_PlayerControl")), 0);
    // The start is the clock's total seconds as SetUp left them.
    EXPECT_EQ(*SCR_pVar<float>(h, SCR_Var(Hero_Vars, "mf_LifeUpgradeStart")), 10.0f);

    // Parameter -1 keeps the hero's world.
    Effect(110, spot, -1);
    Run(m_Pulse, Level_C_Key_PulseRequest_Messages);
    // The log keeps the call of the first move, so a count still at 1 means the second move made
    // none.
    EXPECT_EQ(m_Bench->CallsOf("AI_OBJSetWorldByKey").size(), 1u);
}
