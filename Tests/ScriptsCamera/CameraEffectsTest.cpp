// The camera's effects on the script bench: the shake's start rules, the
// global time factor, the camera's slow motion and the scripted shots.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "CameraBench.h"
#include "CameraMessages.h"
#include "CameraProcs.h"
#include "PCClock.h"

namespace
{
// Calls the camera's effect procedures directly and checks the variables they leave, the global
// time factor and the calls the bench reports. The shake, the slow motion and the shots each keep
// their state in the camera's variables, so a test can place an effect at a chosen moment by
// writing its clock before the call. Time limits count real time: the fixed frame of 0.02 s
// divided by the global factor. That factor is shared by the whole process, so it is set to 1
// before and after each test. CameraRequests builds on this fixture for the requests that read the
// hero's variables.
class CameraEffects : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        g_PCClock.m_f_FrameSeconds = 0.02f;
        AI_TIMESetGlobalFactor(1.0f);
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        AI_TIMESetGlobalFactor(1.0f);
        CameraBench::TearDown();
    }
    float m_SavedFrame = 0.0f;
};
} // namespace

TEST_F(CameraEffects, AShakeStartsOnlyInZoneModeAndReplacesARunningOneOnlyWhenForced)
{
    struct Case
    {
        const char* name;
        int32_t mode, running, force;
        bool started;
    };
    // Force only overrides a running shake, not the mode: the path mode case is forced and still
    // starts nothing.
    for (const Case& c :
         {Case{"zone mode", 1, 0, 0, true}, Case{"path mode", 4, 0, 1, false}, Case{"no mode", 0, 0, 0, false},
          Case{"running, not forced", 1, 1, 0, false}, Case{"running, forced", 1, 1, 1, true}})
    {
        SCOPED_TRACE(c.name);
        Mgr<int32_t>("mi_RequestedMode") = c.mode;
        Cam<int32_t>("mb_ShakeActive") = c.running;
        // Neither 9.0 nor 0.3 is a value that a start would write, so a refused start shows as
        // both left alone.
        Cam<float>("mf_ShakeDuration") = 9.0f;
        Cam<float>("mf_ShakeTime") = 0.3f;
        fn_StartCameraShake(m_Camera, 0.5f, 0.2f, 0.4f, c.force, 0.1f, 0.2f);
        EXPECT_EQ(Cam<float>("mf_ShakeDuration"), c.started ? 0.5f : 9.0f);
        EXPECT_EQ(Cam<float>("mf_ShakeTime"), c.started ? 0.0f : 0.3f);
        // A refused start leaves the running shake active, so the flag alone does not tell the two
        // apart; the duration and the time do.
        EXPECT_EQ(Cam<int32_t>("mb_ShakeActive"), c.started || c.running ? 1 : 0);
        if (c.started)
        {
            EXPECT_EQ(Cam<float>("mf_ShakePosAmplitude"), 0.4f);
            EXPECT_EQ(Cam<float>("mf_ShakeFadeIn"), 0.1f);
        }
    }
}

// A scripted path's shake permission, the one word of it the shake reads.
constexpr SCR_tdst_Var ShakePath_Vars[] = {{"mb_AllowShake", 284, SCR_C_Int}};

TEST_F(CameraEffects, ARunningShakePlaysInZoneModeOrOnAPathThatAllowsIt)
{
    struct Case
    {
        const char* name;
        int32_t mode, allow, look, scripted, hold;
        bool clock, played;
    };
    // Clock and played are separate because a shake can run out unseen. On a path that does not
    // allow it, or with no mode, the time still goes from 0.5 to 0.52 but the amplitude stays 0.
    // Look mode 2, a scripted shot and the hold stop the clock too, so the shake resumes where it
    // was.
    for (const Case& c :
         {Case{"zone mode", 1, 0, 0, 0, 0, true, true}, Case{"path allowing shakes", 4, 1, 0, 0, 0, true, true},
          Case{"path not allowing them", 4, 0, 0, 0, 0, true, false}, Case{"no mode", 0, 1, 0, 0, 0, true, false},
          Case{"look mode 2", 1, 0, 2, 0, 0, false, false}, Case{"scripted shot", 1, 0, 0, 1, 0, false, false},
          Case{"held", 1, 0, 0, 0, 1, false, false}})
    {
        SCOPED_TRACE(c.name);
        // Each case gets a path of its own; the key comes from the counter the zones use, so no
        // two objects share one.
        OBJ_tdst_GameObject* path = m_Bench->Object(m_NextZoneKey++, ShakePath_Vars);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(path), ShakePath_Vars[0]) = c.allow;
        MgrObj("mk_ScriptedPath") = path;
        Mgr<int32_t>("mi_RequestedMode") = c.mode;
        Cam<int32_t>("mi_LookMode") = c.look;
        Cam<int32_t>("mb_ScriptedShot") = c.scripted;
        Cam<int32_t>("mb_ShakeHold") = c.hold;
        Cam<int32_t>("mb_ShakeActive") = 1;
        Cam<float>("mf_ShakeDuration") = 1.0f;
        Cam<float>("mf_ShakeTime") = 0.5f;
        Cam<float>("mf_ShakePosAmplitude") = 0.4f;
        // Cleared in each case, or the 0.4 of an earlier one would pass for a shake played now.
        Cam<float>("mf_ShakePosCurrent") = 0.0f;
        fn_PlayCameraShake(m_Camera);
        EXPECT_FLOAT_EQ(Cam<float>("mf_ShakeTime"), c.clock ? 0.52f : 0.5f);
        EXPECT_FLOAT_EQ(Cam<float>("mf_ShakePosCurrent"), c.played ? 0.4f : 0.0f);
    }
}

// Fading in and out over its fades; ended once its clock, on real time (the
// frame time over the global factor), reaches the duration.
TEST_F(CameraEffects, TheShakeFadesOnTheRealClockAndEndsAtItsDuration)
{
    Mgr<int32_t>("mi_RequestedMode") = 1;
    Cam<float>("mf_ShakeDuration") = 1.0f;
    Cam<float>("mf_ShakeFadeIn") = 0.1f;
    Cam<float>("mf_ShakeFadeOut") = 0.2f;
    Cam<float>("mf_ShakePosAmplitude") = 0.4f;
    Cam<float>("mf_ShakeRollAmplitude") = 0.2f;
    Cam<MATH_tdst_Vector>("mv_ShakeUp") = {0.0f, 1.0f, 0.0f};
    struct Case
    {
        float factor, before, after, k;
        bool active;
    };
    // Clock and fade by case: 0.03 + 0.02 = 0.05 is half of the 0.1 fade-in; 0.52 lies between the
    // fades, so the strength is full; at factor 0.5 the frame counts 0.04, and 0.86 + 0.04 = 0.9
    // leaves 0.1 of the 0.2 fade-out, again half. The last case passes the duration at 1.01 and
    // ends, so its k is not used.
    for (const Case& c : {Case{1.0f, 0.03f, 0.05f, 0.5f, true}, Case{1.0f, 0.5f, 0.52f, 1.0f, true},
                          Case{0.5f, 0.86f, 0.9f, 0.5f, true}, Case{1.0f, 0.99f, 1.01f, 0.5f, false}})
    {
        SCOPED_TRACE(c.before);
        AI_TIMESetGlobalFactor(c.factor);
        Cam<int32_t>("mb_ShakeActive") = 1;
        Cam<float>("mf_ShakeTime") = c.before;
        // No strength gives -1, so finding it afterwards means the ending frame wrote no
        // amplitude.
        Cam<float>("mf_ShakePosCurrent") = Cam<float>("mf_ShakeRollCurrent") = -1.0f;
        fn_PlayCameraShake(m_Camera);
        EXPECT_FLOAT_EQ(Cam<float>("mf_ShakeTime"), c.after);
        EXPECT_EQ(Cam<int32_t>("mb_ShakeActive"), c.active ? 1 : 0);
        EXPECT_NEAR(Cam<float>("mf_ShakePosCurrent"), c.active ? c.k * 0.4f : -1.0f, 1e-5f);
        EXPECT_NEAR(Cam<float>("mf_ShakeRollCurrent"), c.active ? c.k * 0.2f : -1.0f, 1e-5f);
    }
    // Set once before the loop and checked after it, because only the last case ends the shake.
    EXPECT_EQ(Cam<MATH_tdst_Vector>("mv_ShakeUp").y, 0.0f) << "the end clears the shake's up";
}

// The sight jitters around the camera's own sight by at most a hundredth of
// the position amplitude a component.
TEST_F(CameraEffects, TheShakeJittersTheCameraSightAroundItsOwn)
{
    Mgr<int32_t>("mi_RequestedMode") = 1;
    const MATH_tdst_Vector away{0.0f, 1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    // The object looks along +y while mv_Sight points along +x. A result near +x shows that the
    // jitter starts from mv_Sight each time and not from the object's last sight, which would let
    // it drift.
    AI_OBJSetSightAndUp(m_Camera, &away, &up);
    Cam<MATH_tdst_Vector>("mv_Sight") = {1.0f, 0.0f, 0.0f};
    Cam<int32_t>("mb_ShakeActive") = 1;
    Cam<float>("mf_ShakeDuration") = 1.0f;
    Cam<float>("mf_ShakeTime") = 0.5f;
    Cam<float>("mf_ShakePosAmplitude") = 0.4f;
    Cam<float>("mf_ShakeRollAmplitude") = 0.2f;
    fn_PlayCameraShake(m_Camera);
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(m_Camera, &sight);
    // An amplitude of 0.4 allows 0.004 a component, well inside the 0.01 accepted here.
    EXPECT_NEAR(sight.x, 1.0f, 0.01f);
    EXPECT_NEAR(sight.y, 0.0f, 0.01f);
    EXPECT_NEAR(sight.z, 0.0f, 0.01f);
}

// A spawner with no camera to tell changes nothing.
TEST_F(CameraEffects, TheLastEnemyFlagIsSetOnTheCamera)
{
    fn_SetLastEnemyCameraFlag(nullptr);
    EXPECT_EQ(Cam<int32_t>("mb_LastEnemy"), 0);
    fn_SetLastEnemyCameraFlag(m_Camera);
    EXPECT_EQ(Cam<int32_t>("mb_LastEnemy"), 1);
}

TEST_F(CameraEffects, TheTimeFactorRecordsItsActorOnceAndHandsTheReturnToTheHero)
{
    fn_SetTimeFactor(m_Camera, 0.5f, 0);
    // The same factor again must not record the actor a second time; the count below stays at one.
    fn_SetTimeFactor(m_Camera, 0.5f, 0);
    EXPECT_EQ(AI_TIMEGetGlobalFactor(), 0.5f);
    ASSERT_EQ(Calls("fn_SetSlowMotionActor").size(), 1u);
    EXPECT_EQ(Calls("fn_SetSlowMotionActor")[0].Args, (std::vector<double>{1}));

    // Back to 1.0: the record goes and the hero's slow motion ends (which
    // restores the factor itself).
    fn_SetTimeFactor(m_Camera, 1.0f, 1);
    EXPECT_EQ(Calls("fn_SetSlowMotionActor").back().Args, (std::vector<double>{0}));
    ASSERT_EQ(Calls("fn_StopSlowMotion").size(), 1u);
    EXPECT_EQ(Calls("fn_StopSlowMotion")[0].Args, (std::vector<double>{1}));

    // Set by hand so that the second half starts from normal speed whatever the calls above left.
    AI_TIMESetGlobalFactor(1.0f);
    m_Bench->Calls.clear();
    fn_SetTimeFactor(m_Camera, 1.0f, 0);
    // A factor above 1 is applied but is no slow motion, so no actor is recorded for it.
    fn_SetTimeFactor(m_Camera, 2.0f, 0);
    EXPECT_EQ(AI_TIMEGetGlobalFactor(), 2.0f);
    EXPECT_TRUE(Calls("fn_SetSlowMotionActor").empty());
    EXPECT_TRUE(Calls("fn_StopSlowMotion").empty());
}

TEST_F(CameraEffects, TheCameraSlowMotionRunsItsDurationOnTheRealClock)
{
    // A start is taken only while the slow motion is idle, so the flag has to be set first.
    Cam<int32_t>("mb_SlowMotionIdle") = 1;
    fn_StartCameraSlowMotion(m_Camera, 0.5f, 0);
    EXPECT_EQ(Cam<int32_t>("mb_SlowMotionIdle"), 0);
    // A second start while it runs changes nothing.
    Cam<float>("mf_SlowMotionElapsed") = 0.03f;
    fn_StartCameraSlowMotion(m_Camera, 0.25f, 0);
    // The factor is still the first start's 0.5, not the 0.25 asked for second.
    EXPECT_EQ(AI_TIMEGetGlobalFactor(), 0.5f);
    EXPECT_EQ(Cam<float>("mf_SlowMotionElapsed"), 0.03f);

    // Frames of 0.02 s at factor 0.5 count 0.04 s each.
    Cam<float>("mf_SlowMotionElapsed") = 0.0f;
    Cam<float>("mf_SlowMotionDuration") = 0.1f;
    std::vector<int32_t> over;
    for (int i = 0; i < 4; i++)
    {
        int32_t o = -1;
        // The question itself advances the clock, so it belongs once in a frame. The four calls
        // reach 0.04, 0.08, 0.12 and 0.16 against a duration of 0.1, which gives 0, 0, 1, 1.
        fn_bCameraSlowMotionOver(m_Camera, &o);
        over.push_back(o);
    }
    EXPECT_EQ(over, (std::vector<int32_t>{0, 0, 1, 1}));
    // Without a duration it never runs out; idle it is over.
    Cam<float>("mf_SlowMotionDuration") = 0.0f;
    // The -1 is no valid answer, so the 0 below must have been written by the call.
    int32_t o = -1;
    fn_bCameraSlowMotionOver(m_Camera, &o);
    EXPECT_EQ(o, 0);
    fn_StopCameraSlowMotion(m_Camera);
    fn_bCameraSlowMotionOver(m_Camera, &o);
    EXPECT_EQ(o, 1);
}

TEST_F(CameraEffects, ShotsStartTheShotStateAndEndByTheirKind)
{
    fn_StartFixedShot(m_Camera, 2.5f, 3, 11, 1);
    // The fixed shot has no state of its own on track 2: it runs in the cut routine, which finds
    // the mode and the duration in the camera's variables.
    EXPECT_EQ(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut));
    EXPECT_EQ(Cam<int32_t>("mi_ShotMode"), 11);
    EXPECT_EQ(Cam<int32_t>("mb_ShotRequest"), 1);
    EXPECT_EQ(Cam<float>("mf_ShotDuration"), 2.5f);

    Cam<MATH_tdst_Vector>("mv_SequenceReturnPos") = {1, 2, 3};
    // All three kinds report done and clear the restore flag, but only kind 1 puts the camera back
    // at the stored return position, x = 1. Kinds 0 and 10 leave it at x = 9.
    for (int32_t kind : {0, 10, 1})
    {
        SCOPED_TRACE(kind);
        const MATH_tdst_Vector away{9, 9, 9};
        AI_OBJSetPos(m_Camera, &away);
        Cam<int32_t>("mi_ScriptedShotKind") = kind;
        // Set again for each kind, since ending a shot clears it.
        Cam<int32_t>("mb_ShotRestore") = 1;
        int32_t done = 0;
        fn_EndScriptedShot(m_Camera, &done);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(Cam<int32_t>("mb_ShotRestore"), 0);
        MATH_tdst_Vector at{};
        AI_OBJGetPos(m_Camera, &at);
        EXPECT_EQ(at.x, kind == 1 ? 1.0f : 9.0f);
    }
}

namespace
{
// The requests need the hero's own variables: his class and his sword.
class CameraRequests : public CameraEffects
{
protected:
    // SetUp reads this flag when it creates the hero, so it has to be set in the constructor. Any
    // later and the hero would be a plain object, without the variables HeroI looks up.
    CameraRequests() { m_HeroVars = true; }
    int32_t& HeroI(std::string_view name) { return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), Hero_Var(name)); }
    void SendCloseUp()
    {
        AI_tdst_Message m{};
        m.i_Type = Camera_C_MsgHeroCloseUp.i_Type;
        AI_MSGSend(m_Camera, &m);
        // The message routine is run by hand straight after the send, so the request has been
        // handled before the test reads the variables.
        EXPECT_EQ(Run(m_Camera, Camera_C_Key_Camera_Messages), 1000);
    }
};
} // namespace

TEST_F(CameraRequests, TheHeroCloseUpNeedsAHeroReadyForItAndAFreeCamera)
{
    struct Case
    {
        const char* name;
        int32_t heroClass, sword, pending;
        bool pathState, taken;
    };
    // Each refused case differs from the first in one condition only, so a failure names the
    // condition that broke.
    for (const Case& c :
         {Case{"fighting, sword in hand", 3, 1, 0, false, true}, Case{"class 10", 10, 1, 0, false, true},
          Case{"falling", 4, 1, 0, false, false}, Case{"sword away", 3, 0, 0, false, false},
          Case{"a sequence pending", 3, 1, 1, false, false}, Case{"the path state on track 2", 3, 1, 0, true, false}})
    {
        SCOPED_TRACE(c.name);
        m_Bench->Calls.clear();
        HeroI("mi_BehaviourClass") = c.heroClass;
        HeroI("mi_SwordInHand") = c.sword;
        Cam<int32_t>("mi_SavedModePending") = c.pending;
        Cam<int32_t>("mi_SequenceType") = 0;
        fix::ScriptBench::SetTrack(m_Camera, 2, c.pathState ? Camera_C_Key_Camera_Mode4 : Camera_C_Key_Camera_ZoneFollow);
        // Message 121 asks for it as the combat scripts do.
        SendCloseUp();
        // An already pending sequence keeps the flag at 1 although the request is refused. The
        // sequence type tells the two apart: 8 when taken, the 0 set above when not.
        EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), c.taken || c.pending ? 1 : 0);
        EXPECT_EQ(Cam<int32_t>("mi_SequenceType"), c.taken ? 8 : 0);
        const std::vector<fix::BuiltinCall> pad = Calls("fn_SetPlayerControl");
        // A taken close-up calls for the player's control once, with 0; a refused one must not
        // touch it, or the player could lose control with no sequence to give it back.
        ASSERT_EQ(pad.size(), c.taken ? 1u : 0u);
        if (c.taken)
        {
            EXPECT_EQ(pad[0].Args, (std::vector<double>{0}));
        }
    }
}

TEST_F(CameraRequests, OnlyAHoldIsTakenAndOnlyWhileNoSequenceIsPending)
{
    struct Case
    {
        const char* name;
        int32_t kind, pending;
        bool pathState, taken;
    };
    for (const Case& c : {Case{"hold", 10, 0, false, true}, Case{"another kind", 9, 0, false, false},
                          Case{"the close-up's kind", 8, 0, false, false},
                          Case{"a sequence pending", 10, 1, false, false},
                          Case{"the path state on track 2", 10, 0, true, false}})
    {
        SCOPED_TRACE(c.name);
        Cam<int32_t>("mi_SavedModePending") = c.pending;
        // Type 3 is none of the kinds requested below, so a refused request shows as 3 unchanged.
        Cam<int32_t>("mi_SequenceType") = 3;
        fix::ScriptBench::SetTrack(m_Camera, 2, c.pathState ? Camera_C_Key_Camera_Mode4 : Camera_C_Key_Camera_ZoneFollow);
        // Kind 8 is refused here although the close-up uses that type: this entry takes holds
        // only.
        fn_RequestHoldSequence(m_Camera, c.kind);
        EXPECT_EQ(Cam<int32_t>("mi_SavedModePending"), c.taken || c.pending ? 1 : 0);
        EXPECT_EQ(Cam<int32_t>("mi_SequenceType"), c.taken ? 10 : 3);
    }
    // Neither asks anything of a missing camera.
    fn_RequestHoldSequence(nullptr, 10);
    fn_RequestHeroCloseUp(nullptr);
    // The calls are not cleared anywhere in this test, so this covers the cases above as well:
    // even a hold that is taken leaves the player's control alone, unlike the close-up.
    EXPECT_TRUE(Calls("fn_SetPlayerControl").empty());
}
