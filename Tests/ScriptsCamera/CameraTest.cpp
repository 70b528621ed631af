// The camera on the script bench: initialisation, the shared rules, the
// message state, the zone entry and the model-data states.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "AIfunctions_wor.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CameraBench.h"
#include "CameraMessages.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "PCClock.h"

#include <cmath>

namespace
{
// These tests drive the camera's script functions and states and check what they leave in the
// script variables, the tracks, the bench log and the recorded calls. A test plants values through
// the accessors of the base fixture, then runs one state directly with Run or lets the bench run
// the tracks for a frame. Message tests go through two steps, because Send only queues: nothing is
// handled until RunMessages runs the message state. The global time factor and the PC clock's
// frame length are shared by the whole process, so the factor is put back in TearDown and the
// frame length by the test that changes it.
class CameraTest : public CameraBench
{
protected:
    // Several tests leave the global factor at 0, 0.25 or 0.5. It is set back to 1 here, so a test
    // need not restore it itself and the next one starts at normal speed.
    void TearDown() override
    {
        AI_TIMESetGlobalFactor(1.0f);
        CameraBench::TearDown();
    }
    // Fills a zeroed message, so whatever a caller leaves out arrives as 0 or null. The tests use
    // valueA and valueB for a slow motion's duration and factor, and second for the zone of a zone
    // message.
    void Send(int32_t type, int32_t id, int32_t param = 0, MATH_tdst_Vector a = {}, MATH_tdst_Vector b = {},
              float valueA = 0.0f, float valueB = 0.0f, OBJ_tdst_GameObject* second = nullptr)
    {
        AI_tdst_Message m{};
        m.i_Type = type;
        m.i_Id = id;
        m.i_Param = param;
        m.st_VectorA = a;
        m.st_VectorB = b;
        m.f_ValueA = valueA;
        m.f_ValueB = valueB;
        m.pst_Object = second;
        AI_MSGSend(m_Camera, &m);
    }
    // One run of the state handles everything queued so far, so a test may send several messages
    // before calling this.
    void RunMessages() { EXPECT_EQ(Run(m_Camera, Camera_C_Key_Camera_Messages), 1000); }
    // Compares each component with gtest's float tolerance. The expectations don't stop the test,
    // so one call can report up to three failures.
    static void ExpectVec(const MATH_tdst_Vector& v, MATH_tdst_Vector want)
    {
        EXPECT_FLOAT_EQ(v.x, want.x);
        EXPECT_FLOAT_EQ(v.y, want.y);
        EXPECT_FLOAT_EQ(v.z, want.z);
    }
};
} // namespace

TEST(CameraRules, StickResponseAndDistance)
{
    struct Case
    {
        float value;
        bool centred;
        float response;
    };
    // The cases fit a dead zone of 0.3 with the rest stretched over the full range: 0.65 gives
    // (0.65 - 0.3) / 0.7 = 0.5, and 1 gives 1. The limit itself is no longer centred but still
    // answers 0, so the response does not jump there. The sign of the stick is kept.
    for (const Case& c :
         {Case{0.0f, true, 0.0f}, Case{0.29f, true, 0.0f}, Case{-0.29f, true, 0.0f}, Case{0.3f, false, 0.0f},
          Case{0.65f, false, 0.5f}, Case{1.0f, false, 1.0f}, Case{-1.0f, false, -1.0f}})
    {
        EXPECT_EQ(Camera_b_StickCentred(c.value), c.centred) << c.value;
        EXPECT_NEAR(Camera_f_StickResponse(c.value), c.response, 1e-6f) << c.value;
    }
    // Both values fit 8 plus the argument: 0 gives 8, and -7.5 gives 0.5.
    EXPECT_FLOAT_EQ(Camera_f_HorizontalDistance(0.0f), 8.0f);
    EXPECT_FLOAT_EQ(Camera_f_HorizontalDistance(-7.5f), 0.5f);
}

TEST_F(CameraTest, InitPreparesTheCameraAndItsInsertValues)
{
    // The frequency is read by the initialisation, not reset by it: it is still 1 afterwards, and
    // the insert weight checked below is the one for 1.
    State("mi_InsertFrequency") = 1;
    // Stale values go in first, since a variable that was already zero would pass without any
    // reset. All eight pending slots are filled; the zone history and the ray cache are each
    // sampled at one slot.
    for (uint32_t i = 0; i < 8; i++)
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_PendingZones", i) = m_Hero;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mo_ZoneHistory", 9) = m_Hero;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = m_Hero;
    Cam<int32_t>("mi_Mode") = 3;
    Cam<float>("mf_RayCacheInterval", 4) = 0.5f;
    Cam<int32_t>("mi_RayCacheMaterialFlags", 4) = 0x400;
    EXPECT_EQ(Run(m_Camera, Camera_C_Key_Camera_Init), 1000);

    EXPECT_EQ(m_Camera->pst_Extended->uc_AiPrio, 35);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mg_PendingZones", i).Get(), nullptr);
    EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mo_ZoneHistory", 9).Get(), nullptr);
    EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone").Get(), nullptr);
    EXPECT_EQ(Cam<int32_t>("mi_Mode"), 0);
    EXPECT_EQ(Cam<int32_t>("mb_FirstZoneFrame"), 1);
    // A reset slot casts on the next request and keeps its material flags.
    EXPECT_FLOAT_EQ(Cam<float>("mf_RayCacheTime", 4), AI_TIMEGetTime() - 0.5f);
    EXPECT_EQ(Cam<float>("mf_RayCacheFrames", 4), 9999.0f);
    EXPECT_EQ(Cam<int32_t>("mi_RayCacheMaterialFlags", 4), 0x400);
    // The initialisation sets a chance of 0.7 times the weight, 0.7 * 0.25 = 0.175, whereas
    // fn_SetInsertFrequency below makes the two equal.
    EXPECT_FLOAT_EQ(Cam<float>("mf_InsertWeight"), 0.25f);
    EXPECT_FLOAT_EQ(Cam<float>("mf_InsertChance"), 0.175f);
    EXPECT_EQ(State("mi_InsertFrequency"), 1);
    // The initialisation also puts the message state on track 0.
    EXPECT_EQ(Track(m_Camera, 0), AI_pst_FunctionOfKey(Camera_C_Key_Camera_Messages));

    // The table is indexed by the frequency itself. Ending on 0 checks that the values also go
    // back down to nothing after the highest setting.
    for (int32_t frequency : {2, 3, 0})
    {
        fn_SetInsertFrequency(m_Camera, frequency);
        const float weight[] = {0.0f, 0.25f, 0.5f, 0.85f};
        EXPECT_FLOAT_EQ(Cam<float>("mf_InsertWeight"), weight[frequency]);
        EXPECT_FLOAT_EQ(Cam<float>("mf_InsertChance"), weight[frequency]);
        EXPECT_EQ(State("mi_InsertFrequency"), frequency);
    }
}

TEST_F(CameraTest, CameraTimeRunsOnTheRealClock)
{
    // The frame length is a global that TearDown does not restore, so it is saved here and put
    // back on the last line. The expectations in between don't end the test, so that line is
    // reached even when one fails.
    const float saved = g_PCClock.m_f_FrameSeconds;
    g_PCClock.m_f_FrameSeconds = 0.01f;
    AI_TIMESetGlobalFactor(0.25f);
    float dt = 0.0f;
    fn_fGetCameraFrameTime(m_Camera, &dt);
    // The frame length is divided by the global factor: 0.01 / 0.25 = 0.04.
    EXPECT_FLOAT_EQ(dt, 0.04f);
    AI_TIMESetGlobalFactor(0.0f);
    fn_fGetCameraFrameTime(m_Camera, &dt);
    // A factor of 0 must not be divided by; the frame time is then exactly 0.
    EXPECT_EQ(dt, 0.0f);
    g_PCClock.m_f_FrameSeconds = saved;
}

TEST_F(CameraTest, QueuedMessagesAreHandledMostRecentFirst)
{
    Send(114, 2);
    Send(114, 3);
    RunMessages();
    // Id 3 was sent last and is handled first, so id 2 is applied after it and its mode remains.
    // The two recorded requests show that neither message was dropped.
    EXPECT_EQ(Cam<int32_t>("mi_RequestedMode"), 2);
    EXPECT_EQ(Calls("fn_ApplyBehaviourRequest").size(), 2u);
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Camera).empty());
}

TEST_F(CameraTest, SlowMotionRequestsYieldToCombatAndDefaultTheirFactor)
{
    struct Case
    {
        int32_t combat, power;
        float factor;
        double used; // 0: no slow motion started
    };
    // Either combat slow motion or hero power refuses the request. Otherwise a positive factor is
    // used as given, and 0 or a negative one becomes 0.25.
    for (const Case& c : {Case{1, 0, 0.5f, 0}, Case{0, 1, 0.5f, 0}, Case{0, 0, 0.5f, 0.5}, Case{0, 0, 0.0f, 0.25},
                          Case{0, 0, -2.0f, 0.25}})
    {
        SCOPED_TRACE(testing::Message() << c.combat << c.power << " " << c.factor);
        CameraDoubles::CombatSlowMotion = c.combat;
        CameraDoubles::HeroPower = c.power;
        // A case that starts slow motion changes all three of these, so they are set again for
        // each one. The duration of 7 differs from the 3 that is sent, which shows whether the
        // request was taken.
        AI_TIMESetGlobalFactor(1.0f);
        Cam<int32_t>("mb_NormalSpeed") = 1;
        Cam<float>("mf_SlowMotionDuration") = 7.0f;
        Send(117, 0, 0, {}, {}, 3.0f, c.factor);
        RunMessages();
        // A started slow motion runs the camera's own and sets the factor.
        EXPECT_EQ(Cam<int32_t>("mb_NormalSpeed"), c.used ? 0 : 1);
        EXPECT_FLOAT_EQ(AI_TIMEGetGlobalFactor(), c.used ? float(c.used) : 1.0f);
        EXPECT_EQ(Cam<float>("mf_SlowMotionDuration"), c.used ? 3.0f : 7.0f);
    }
    // 118 stops only a running slow motion; the stop hands the factor back
    // to the hero's slow motion.
    m_Bench->Calls.clear();
    Cam<int32_t>("mb_NormalSpeed") = 1;
    Send(118, 0);
    RunMessages();
    // The 3 is left over from the last case above, which did start a slow motion. A stop that had
    // acted would have set it to 0, so this check depends on the order of the cases.
    EXPECT_EQ(Cam<float>("mf_SlowMotionDuration"), 3.0f);
    EXPECT_TRUE(Calls("fn_StopSlowMotion").empty());
    Cam<int32_t>("mb_NormalSpeed") = 0;
    Send(118, 0);
    RunMessages();
    EXPECT_EQ(Cam<int32_t>("mb_NormalSpeed"), 1);
    EXPECT_EQ(Cam<float>("mf_SlowMotionDuration"), 0.0f);
    EXPECT_EQ(Calls("fn_StopSlowMotion").size(), 1u);
}

TEST_F(CameraTest, ScriptedShotsStoreTheirVectorsAndRefuseASecond)
{
    // Message 2 with id 217 is stored as kind 2, its vectors in the order they were sent.
    Send(2, 217, 1, {1, 2, 3}, {4, 5, 6});
    RunMessages();
    EXPECT_EQ(Cam<int32_t>("mb_ScriptedShot"), 1);
    EXPECT_EQ(Cam<int32_t>("mi_ScriptedShotKind"), 2);
    ExpectVec(Cam<MATH_tdst_Vector>("mv_ScriptedShotA"), {1, 2, 3});
    ExpectVec(Cam<MATH_tdst_Vector>("mv_ScriptedShotB"), {4, 5, 6});

    // One is pending: the next is refused.
    Send(120, 9, 0, {7, 8, 9}, {10, 11, 12});
    RunMessages();
    // Message 120 would have set kind 7, so a kind still at 2 shows that the pending shot was not
    // overwritten.
    EXPECT_EQ(Cam<int32_t>("mi_ScriptedShotKind"), 2);

    // Message 120 stores its vectors the other way round.
    Cam<int32_t>("mb_ScriptedShot") = 0;
    Send(120, 9, 0, {7, 8, 9}, {10, 11, 12});
    RunMessages();
    EXPECT_EQ(Cam<int32_t>("mi_ScriptedShotKind"), 7);
    EXPECT_EQ(Cam<int32_t>("mi_ScriptedShotId"), 9);
    ExpectVec(Cam<MATH_tdst_Vector>("mv_ScriptedShotB"), {7, 8, 9});
    ExpectVec(Cam<MATH_tdst_Vector>("mv_ScriptedShotA"), {10, 11, 12});

    // Nor while the scripted-path state runs on track 2.
    Cam<int32_t>("mb_ScriptedShot") = 0;
    // The pending flag was cleared just above, so only the state on track 2 is left to refuse the
    // request.
    fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_Mode4);
    Send(2, 217, 0, {1, 1, 1}, {2, 2, 2});
    RunMessages();
    EXPECT_EQ(Cam<int32_t>("mb_ScriptedShot"), 0);
}

TEST_F(CameraTest, EventViewShakeAndCompanionMessagesSetTheirVariables)
{
    // Id 206 opens the event view, with vector A as its direction and vector B as its point; id
    // 207 only asks for its end.
    Send(2, 206, 0, {1, 0, 0}, {0, 5, 0});
    RunMessages();
    EXPECT_EQ(Cam<int32_t>("mb_EventViewRequest"), 1);
    EXPECT_EQ(Cam<int32_t>("mb_EventViewEnd"), 0);
    ExpectVec(Cam<MATH_tdst_Vector>("mv_EventViewDir"), {1, 0, 0});
    ExpectVec(Cam<MATH_tdst_Vector>("mv_EventViewPoint"), {0, 5, 0});
    Send(2, 207);
    RunMessages();
    EXPECT_EQ(Cam<int32_t>("mb_EventViewEnd"), 1);

    // A running shake is replaced: the force flag 1.9 counts.
    Mgr<int32_t>("mi_RequestedMode") = 1;
    Cam<int32_t>("mb_ShakeActive") = 1;
    Cam<float>("mf_ShakeTime") = 0.4f;
    // Vector A carries the duration in x and the roll amplitude in y; vector B carries the force
    // flag in x and the fade-out in z. The shake time planted at 0.4 must go back to 0, so the new
    // shake runs from its beginning.
    Send(115, 0, 0, {2.0f, 0.5f, 0.25f}, {1.9f, 0.1f, 0.3f});
    RunMessages();
    EXPECT_FLOAT_EQ(Cam<float>("mf_ShakeDuration"), 2.0f);
    EXPECT_FLOAT_EQ(Cam<float>("mf_ShakeRollAmplitude"), 0.5f);
    EXPECT_FLOAT_EQ(Cam<float>("mf_ShakeFadeOut"), 0.3f);
    EXPECT_EQ(Cam<float>("mf_ShakeTime"), 0.0f);

    // The companion signal only in a free-camera zone.
    OBJ_tdst_GameObject* zone = Zone(3);
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = zone;
    Send(116, 0);
    RunMessages();
    EXPECT_EQ(Cam<int32_t>("mb_FreeZoneSignal"), 0);
    // Type 4 is the free-camera zone. The same message was ignored while the zone had type 3, so
    // the type alone makes the difference.
    ZoneVar<int32_t>(zone, "mi_ZoneType") = 4;
    Send(116, 0);
    RunMessages();
    EXPECT_EQ(Cam<int32_t>("mb_FreeZoneSignal"), 1);
}

// The zone drawing traces a line from the zone to each zone it links to,
// the empty link slots skipped.
TEST_F(CameraTest, TheZoneDrawingTracesEachLink)
{
    OBJ_tdst_GameObject* zone = m_Bench->Object(0x72000061, CameraZone_Vars);
    OBJ_tdst_GameObject* linked = m_Bench->Object(0x72000062, CameraZone_Vars);
    const MATH_tdst_Vector from{1.0f, 2.0f, 3.0f}, to{4.0f, 5.0f, 6.0f};
    AI_OBJSetPos(zone, &from);
    AI_OBJSetPos(linked, &to);
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(zone), CameraZone_Var("mg_ZoneLinks"), 2) = linked;
    // The whole log is compared below, so it must be empty before the call. Only link slot 2 is
    // filled: one line is expected, and a line for an empty slot would fail the test.
    m_Bench->Log.clear();
    fn_DebugDrawZone(zone);
    EXPECT_EQ(m_Bench->Log, (std::vector<std::string>{
                                "Camera zone: link from (1.000000, 2.000000, 3.000000) to (4.000000, 5.000000, 6.000000)"}));
}

TEST_F(CameraTest, ZoneMessagesEnterTheZoneAndTheResetForgetsThem)
{
    OBJ_tdst_GameObject* a = Zone();
    OBJ_tdst_GameObject* b = Zone();
    fn_AddZone(m_Manager, a);
    fn_AddZone(m_Manager, b);
    fix::ScriptBench::SetTrack(m_Camera, 3, Camera_C_Key_Camera_Watch);
    // Zone b was added second, so the manager must select index 1. The message also starts the
    // zone cut on track 2 and stops the state planted on track 3.
    Send(112, 0, 0, {}, {}, 0, 0, b);
    RunMessages();
    // This has to be an ASSERT: the next line indexes the first call, which would be out of range
    // if none was recorded.
    ASSERT_EQ(Calls("fn_SetCurrentZone").size(), 1u);
    EXPECT_EQ(Calls("fn_SetCurrentZone")[0].Args, (std::vector<double>{Addr(b)}));
    EXPECT_EQ(Mgr<int32_t>("mi_SelectedZone"), 1);
    EXPECT_EQ(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_Camera_ZoneCut));
    EXPECT_EQ(Track(m_Camera, 3), nullptr);

    // Without a zone it is reported and still passed on.
    Send(112, 0);
    RunMessages();
    EXPECT_TRUE(Logged("Camera: zone message without a zone"));
    EXPECT_TRUE(Logged("CAM_Manager: fn_SetSelectedZone(), Trying to set a NULL zone"));
    EXPECT_EQ(Calls("fn_SetCurrentZone").size(), 2u);

    // Unlike message 112, message 113 hands its zone to fn_QueueZone.
    Send(113, 0, 0, {}, {}, 0, 0, a);
    RunMessages();
    EXPECT_EQ(Calls("fn_QueueZone").back().Args, (std::vector<double>{Addr(a)}));

    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = a;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_PrevZone") = b;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_PendingZones", 7) = a;
    Cam<int32_t>("mi_RequestedMode") = 1;
    // The newest comes first, so id 3 is handled before id 5. The checks below hold for the pair
    // and do not show which id clears which variable.
    Send(7, 5);
    Send(7, 3);
    RunMessages();
    EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone").Get(), nullptr);
    EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mg_PrevZone").Get(), nullptr);
    EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mg_PendingZones", 7).Get(), nullptr);
    EXPECT_EQ(Cam<int32_t>("mi_RequestedMode"), 0);
    EXPECT_EQ(Calls("fn_ApplyBehaviourRequest").back().Args, (std::vector<double>{2}));
}

TEST_F(CameraTest, ZoneEntryWaitsWhileAPathOwnsTheCamera)
{
    OBJ_tdst_GameObject* zone = Zone();
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = zone;
    // With requested mode 4 the entry state stays on track 2 and does nothing to the camera:
    // neither its position nor the first-frame flag changes.
    Mgr<int32_t>("mi_RequestedMode") = 4;
    fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_ZoneCut);
    const MATH_tdst_Vector away{5, 6, 7};
    AI_OBJSetPos(m_Camera, &away);
    // A marker for the second half of the test: it becomes 9999 only once the ray cache has been
    // reset.
    Cam<float>("mf_RayCacheFrames", 3) = 0.0f;
    m_Bench->Frame();
    EXPECT_EQ(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_Camera_ZoneCut));
    MATH_tdst_Vector at{};
    ExpectVec(*AI_OBJGetPos(m_Camera, &at), away);
    EXPECT_EQ(Cam<int32_t>("mb_FirstZoneFrame"), 0);

    // In zone mode it places the camera, refreshes the letterbox and hands
    // the track on (no state for the zone yet: the track stops).
    Mgr<int32_t>("mi_RequestedMode") = 1;
    ZoneVar<int32_t>(zone, "mb_ZoneLetterbox") = 1;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_LetterboxZone") = zone;
    Cam<int32_t>("mb_LetterboxRefresh") = 1;
    Cam<MATH_tdst_Vector>("mv_TrackSpeed") = {1, 1, 1};
    // A display of the test's own stands in while the frame runs. The letterbox is read before the
    // saved display is put back, and the pointer is restored before the display is destroyed, so
    // the global is not left pointing at freed memory.
    DISP_tdst_DisplayData* display = DISP_CreateDisplay();
    DISP_tdst_DisplayData* savedDisplay = ENG_gpst_DisplayData;
    ENG_gpst_DisplayData = display;
    m_Bench->Frame();
    const float letterbox = AI_WORGetLetterbox();
    ENG_gpst_DisplayData = savedDisplay;
    DISP_DestroyDisplay(display);
    // Placed at the zone's start (the origin here) with a fresh ray cache.
    ExpectVec(*AI_OBJGetPos(m_Camera, &at), {0, 0, 0});
    ExpectVec(Cam<MATH_tdst_Vector>("mv_PlacedPos"), {0, 0, 0});
    EXPECT_EQ(Cam<float>("mf_RayCacheFrames", 3), 9999.0f);
    EXPECT_EQ(Calls("fn_ResetControlState").size(), 1u);
    EXPECT_FLOAT_EQ(letterbox, 0.13964f);
    EXPECT_EQ(Cam<int32_t>("mb_LetterboxRefresh"), 0);
    ExpectVec(Cam<MATH_tdst_Vector>("mv_TrackSpeed"), {0, 0, 0});
    // The flag was still 0 after the waiting frame, so it is the placement that sets it.
    EXPECT_EQ(Cam<int32_t>("mb_FirstZoneFrame"), 1);
    EXPECT_EQ(Track(m_Camera, 2), nullptr);
}

// From another zone into a free-camera zone the entry hands over to the cut
// state's zone cut (reason 2, the one heard) without placing the camera at
// the zone's start; a first zone, or one of another type, is entered as
// before.
TEST_F(CameraTest, ZoneEntryFromAnotherZoneIntoAFreeCameraZoneIsACut)
{
    struct Case
    {
        int32_t Type;
        bool FromZone;
        bool Cut;
    } const cases[] = {{4, true, true}, {4, false, false}, {2, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.Type << (c.FromZone ? " from a zone" : " first zone"));
        OBJ_tdst_GameObject* zone = Zone(c.Type);
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = zone;
        // The previous zone alone decides between a cut and a first entry for type 4; for type 2
        // it makes no difference.
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_PrevZone") = c.FromZone ? Zone() : nullptr;
        // A reason of -1 is a value the cut does not set, so the checks can tell an untouched
        // variable from a cut.
        Cam<int32_t>("mi_CutReason") = -1;
        Cam<int32_t>("mb_CutStart") = 0;
        Cam<int32_t>("mb_FirstZoneFrame") = 0;
        Mgr<int32_t>("mi_RequestedMode") = 1;
        const MATH_tdst_Vector away{5, 6, 7};
        AI_OBJSetPos(m_Camera, &away);
        // The track is set again for each case, because entering a zone hands it on.
        fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_ZoneCut);
        m_Bench->Frame();
        MATH_tdst_Vector at{};
        AI_OBJGetPos(m_Camera, &at);
        if (c.Cut)
        {
            EXPECT_EQ(Cam<int32_t>("mi_CutReason"), 2);
            EXPECT_EQ(Cam<int32_t>("mb_FirstZoneFrame"), 0);
            // The camera began at x = 5 and the zone's start is at the origin, so an x of 0 would
            // mean it had been placed there. The check leaves open where the cut puts it.
            EXPECT_NE(at.x, 0.0f) << "placed at the zone's start";
        }
        else
        {
            EXPECT_EQ(Cam<int32_t>("mi_CutReason"), -1);
            EXPECT_EQ(Cam<int32_t>("mb_CutStart"), 0);
            EXPECT_EQ(Cam<int32_t>("mb_FirstZoneFrame"), 1);
            ExpectVec(at, {0, 0, 0});
        }
    }
}

TEST_F(CameraTest, TheFocalBlendReachesItsTargetWithinASecondOfRealTime)
{
    const float saved = g_PCClock.m_f_FrameSeconds;
    Cam<float>("mf_Focal") = 1.0f;
    Cam<float>("mf_FocalTarget") = 1.0f;
    // Focal and target are equal here, so there is nothing to blend: the leftover progress of 0.3
    // must be cleared, or the next blend would begin part of the way through.
    Cam<float>("mf_FocalBlend") = 0.3f;
    Run(m_Camera, Camera_C_Key_Camera_FocalBlend);
    EXPECT_EQ(Cam<float>("mf_FocalBlend"), 0.0f);
    EXPECT_FLOAT_EQ(AI_VIEWGetFocal(0), 1.0f);
    EXPECT_EQ(Cam<int32_t>("mb_Started"), 1);

    // Slow motion does not slow the blend.
    g_PCClock.m_f_FrameSeconds = 0.125f;
    AI_TIMESetGlobalFactor(0.5f);
    Cam<float>("mf_FocalTarget") = 2.0f;
    Run(m_Camera, Camera_C_Key_Camera_FocalBlend);
    // The step is 0.125 / 0.5 = 0.25 of a second, and the focal has gone a quarter of the way from
    // 1 to 2, which is 1.25.
    EXPECT_FLOAT_EQ(Cam<float>("mf_FocalBlend"), 0.25f);
    EXPECT_FLOAT_EQ(Cam<float>("mf_Focal"), 1.25f);
    // Three more steps of 0.25 bring the progress to exactly 1, and the view receives the target
    // focal.
    for (int32_t i = 0; i < 3; i++)
        Run(m_Camera, Camera_C_Key_Camera_FocalBlend);
    EXPECT_FLOAT_EQ(Cam<float>("mf_FocalBlend"), 1.0f);
    EXPECT_FLOAT_EQ(Cam<float>("mf_Focal"), 2.0f);
    EXPECT_FLOAT_EQ(AI_VIEWGetFocal(0), 2.0f);
    g_PCClock.m_f_FrameSeconds = saved;

    // The hero hidden when the camera is at his eyes.
    OBJ_pst_GetGlobalMatrix(m_Camera)->st_T = {0, 0, 1.5f};
    Run(m_Camera, Camera_C_Key_Camera_FocalBlend);
    EXPECT_NE(m_Hero->ul_StatusFlags & OBJ_C_StatusFlag_Hidden, 0u);
    EXPECT_EQ(Calls("fn_SetHeroVisibleFlag").back().Args, (std::vector<double>{0}));
    OBJ_pst_GetGlobalMatrix(m_Camera)->st_T = {0, 3, 1.5f};
    Run(m_Camera, Camera_C_Key_Camera_FocalBlend);
    EXPECT_EQ(m_Hero->ul_StatusFlags & OBJ_C_StatusFlag_Hidden, 0u);
    EXPECT_EQ(Calls("fn_SetHeroVisibleFlag").back().Args, (std::vector<double>{1}));
}

TEST_F(CameraTest, SmallStatesAndQueries)
{
    // Starting at -1 shows that the query writes its answer even when it is 0. The 5 below checks
    // that any non-zero flag is reported as 1.
    int32_t shown = -1;
    fn_bIsWarningShown(m_Camera, &shown);
    EXPECT_EQ(shown, 0);
    Cam<int32_t>("mb_WarningShown") = 5;
    fn_bIsWarningShown(m_Camera, &shown);
    EXPECT_EQ(shown, 1);

    fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_Follow);
    fix::ScriptBench::SetTrack(m_Camera, 3, Camera_C_Key_Camera_Watch);
    Run(m_Camera, Camera_C_Key_Camera_StopStates);
    EXPECT_EQ(Track(m_Camera, 2), nullptr);
    EXPECT_EQ(Track(m_Camera, 3), nullptr);

    // Running this state clears the sight vector and the restart flag, then requests behaviour 2.
    Cam<MATH_tdst_Vector>("mv_Sight") = {1, 0, 0};
    Cam<int32_t>("mb_RestartBlend") = 1;
    Run(m_Camera, Camera_C_Key_Camera_Mode4);
    ExpectVec(Cam<MATH_tdst_Vector>("mv_Sight"), {0, 0, 0});
    EXPECT_EQ(Cam<int32_t>("mb_RestartBlend"), 0);
    EXPECT_EQ(Calls("fn_ApplyBehaviourRequest").back().Args, (std::vector<double>{2}));

    // The view volume is traced only when asked for.
    Run(m_Camera, Camera_C_Key_Camera_DebugAxes);
    // rfind with position 0 can only match at the start of a line, so this counts the log lines
    // that begin with the prefix.
    const auto edges = [&]
    {
        return std::count_if(m_Bench->Log.begin(), m_Bench->Log.end(),
                             [](const std::string& l) { return l.rfind("Camera: view edge", 0) == 0; });
    };
    EXPECT_EQ(edges(), 0);
    Cam<int32_t>("mb_DebugViewVolume") = 1;
    Run(m_Camera, Camera_C_Key_Camera_DebugAxes);
    // The log is not cleared between the runs, but the count before was 0, so all four edges come
    // from this one.
    EXPECT_EQ(edges(), 4);

    // The start-up makes the camera view 0's camera and sends it message 110.
    Cam<float>("mf_DefaultFocal") = 0.8f;
    Run(m_Camera, Camera_C_Key_Camera_StartUp);
    EXPECT_EQ(AI_VIEWGetCamera(0), m_Camera);
    EXPECT_FLOAT_EQ(AI_VIEWGetFocal(0), 0.8f);
    // The message state has not run here, so message 110 is still queued. The ASSERT guards the
    // index on the next line.
    ASSERT_EQ(fix::ScriptBench::Messages(m_Camera).size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Messages(m_Camera)[0].i_Type, 110);
}
