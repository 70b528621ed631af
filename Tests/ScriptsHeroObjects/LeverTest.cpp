// The hero turning a rotating lever: the push factor of its type, a locked
// lever, letting go, the follow-through of a quarter-turn lever, a lever
// of another mode turned only while pushed, and the grab's notice.
#include "HeroObjectsBench.h"
#include "AIinterp.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "IOManagerVars.h"
#include "LeverVars.h"
#include "ObjectsProcs.h"

namespace
{
// Runs the lever procedures on a bench with one lever, one object linked to it and the hero. A
// test writes the lever's variables, most often calls Hold(), then sets the stick sector and
// button in heroObjects::g and lets frames pass. What happened is read from the lever's angle and
// flags, the hero's variables, the calls reported by name and the messages waiting at the linked
// object. Variables that steer the grab itself have to be set before Hold(), since the grab is its
// first step.
constexpr uint32_t LeverKey = 0x0e022001;
constexpr uint32_t LinkedKey = 0x0e022002;

class Lever : public HeroObjects
{
protected:
    void SetUp() override
    {
        HeroObjects::SetUp();
        m_Lever = m_Bench->Object(LeverKey, Lever_Vars);
        m_Linked = m_Bench->Object(LinkedKey, Lever_Vars);
        Place(m_Lever, {0, 2, 0});
        Face(m_Lever, {1, 0, 0});
        LInt("mi_LinkCount") = 1;
        LeverVarOf<Ptr32<OBJ_tdst_GameObject>>("mo_Linked") = m_Linked;
        // Hold() does not go through fn_bStartPushPull, so the hero's distance is given here; the
        // expected x of 1.2 in the locked lever's test rests on it.
        Float("mf_LeverDistance") = 1.2f;
    }
    template <class T> T& LeverVarOf(std::string_view name) { return VarOf<T>(m_Lever, Lever_Vars, name); }
    int32_t& LInt(std::string_view name) { return LeverVarOf<int32_t>(name); }
    float& Angle() { return LeverVarOf<float>("mf_Angle"); }

    // The hero holding the lever in the push routine on track 2.
    void Hold()
    {
        int32_t grabbed = 0;
        fn_bGrabLever(m_Lever, &grabbed);
        // An ASSERT leaves only this helper: after a refused grab the calling test goes on, with
        // neither mo_HangObject nor track 2 set.
        ASSERT_EQ(grabbed, 1);
        At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = m_Lever;
        fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_LeverPush);
    }
    std::vector<AI_tdst_Message> Notices() { return fix::ScriptBench::Messages(m_Linked); }

    OBJ_tdst_GameObject* m_Lever = nullptr;
    OBJ_tdst_GameObject* m_Linked = nullptr;
};

TEST_F(Lever, PushFactorIsOneAndAFifthForTheThreeLeverTypesOnly)
{
    const std::pair<int32_t, float> cases[] = {{0, 1.2f}, {1, 1.2f}, {2, 1.2f}, {3, 1.0f}, {-1, 1.0f}};
    for (const auto& [type, factor] : cases)
    {
        LInt("mi_LeverType") = type;
        // No case expects 0, so a procedure that writes nothing fails on each of them. Types 3 and
        // -1 lie just outside the range 0 to 2.
        float out = 0.0f;
        fn_fGetLeverPushFactor(m_Lever, &out);
        EXPECT_FLOAT_EQ(out, factor) << "type " << type;
    }
}

TEST_F(Lever, ALockedLeverKeepsTheHeroInThePushPoseEitherWay)
{
    // Written before the grab because this replaces the whole flag word; afterwards it would wipe
    // the Lever_C_Held bit the grab sets.
    LInt("mi_LeverFlags") = Lever_C_Locked;
    Hold();
    for (int32_t sector : {1, 2})
    {
        heroObjects::g.Sector = sector;
        Frames(0.1f);
        EXPECT_EQ(Last("AI_ACTSetAction"), 277) << "sector " << sector;
        EXPECT_EQ(Int("mi_LeverPushKind"), 6);
        EXPECT_EQ(Angle(), 0.0f);
    }
    // The hero stands at his grip: the lever's axis point 1.2 along its
    // sight, 0.6 to his side, facing the axis.
    EXPECT_VEC_NEAR(Pos(m_Hero), (MATH_tdst_Vector{1.2f, 1.4f, 0.0f}), 1e-4f);
    // The axis point is {0, 2, 0} plus 1.2 along {1, 0, 0}, that is {1.2, 2, 0}. From the grip at
    // y 1.4 it lies straight along +y, 0.6 away.
    EXPECT_VEC_NEAR(Sight(m_Hero), (MATH_tdst_Vector{0, 1, 0}), 1e-4f);
}

TEST_F(Lever, AnotherLeverTurnsOnlyInFramesTheStickPushesIt)
{
    Hold();
    heroObjects::g.Sector = 1;
    Frames(0.5f);
    const float pushed = Angle();
    EXPECT_NE(pushed, 0.0f);
    EXPECT_EQ(Last("AI_ACTSetAction"), 278);
    heroObjects::g.Sector = 0;
    Frames(0.5f);
    // Compared exactly: half a second without a push must not add even a rounding step to the
    // angle.
    EXPECT_EQ(Angle(), pushed);
    EXPECT_EQ(Last("AI_ACTSetAction"), 277);
    heroObjects::g.Sector = 2;
    Frames(0.5f);
    // Half a second each way cancels out; the tolerance takes up the rounding of the summed frame
    // steps.
    EXPECT_NEAR(Angle(), 0.0f, 1e-4f);
    EXPECT_EQ(Last("AI_ACTSetAction"), 279);
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Hero_C_Key_Varek_LeverPush));
}

TEST_F(Lever, AQuarterTurnLeverGoesOnToItsStopWhateverTheStickAndTheButtonDo)
{
    LInt("mi_LeverType") = 1;
    Hold();
    heroObjects::g.Sector = 1;
    Frames(1.0f / 60.0f);
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Hero_C_Key_Varek_LeverFollowThrough));
    EXPECT_EQ(Int("mi_LeverPushKind"), 4);
    // Which sign sector 1 gives is left open; the side the first frame turned to is kept, and the
    // stop is expected on that side.
    const float direction = Angle() > 0.0f ? 1.0f : -1.0f;
    heroObjects::g.Sector = 2;
    heroObjects::g.Held = false;
    Frames(2.0f);
    // Two seconds at 0.5 rad a second make about 1 rad, short of the 1.5708 stop, so the lever is
    // still on its way with the button up and the stick reversed.
    EXPECT_TRUE(Calls("fn_TransitionToMovement").empty());
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Hero_C_Key_Varek_LeverFollowThrough));
    // 0.5 rad a second: a quarter turn takes a little over three seconds.
    Frames(1.5f);
    // About 3.52 seconds have run by now, enough for 1.76 rad, so the angle must have been held at
    // the quarter turn.
    EXPECT_NEAR(Angle(), direction * 1.570796f, 1e-4f);
    EXPECT_TRUE(LInt("mi_LeverFlags") & Lever_C_QuarterReached);
    EXPECT_EQ(Int("mi_LeverPushKind"), -1);
    // Back in the push routine the released button lets go.
    Frames(2.0f / 60.0f);
    EXPECT_EQ(Calls("fn_TransitionToMovement").size(), 1u);
}

TEST_F(Lever, LettingGoWalksOnAndTellsTheLinkedObjects)
{
    LInt("mi_NotifyOnGrab") = 1;
    Hold();
    // The ASSERT guards the index on the next line. With no mf_GrabDelay set, the notice is there
    // as soon as the grab returns.
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].i_Id, Lever_C_IdGrab);
    heroObjects::g.Sector = 1;
    Frames(0.2f);
    heroObjects::g.Held = false;
    Frames(1.0f / 60.0f);
    ASSERT_EQ(Calls("fn_TransitionToMovement").size(), 1u);
    EXPECT_EQ(Calls("fn_TransitionToMovement")[0].Args, (std::vector<double>{0, -2, 0, 0}));
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(), nullptr);
    EXPECT_EQ(LInt("mi_LeverFlags") & (Lever_C_Held | Lever_C_Turning), 0);
    const std::vector<AI_tdst_Message> notices = Notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().i_Id, Lever_C_IdRelease);
}

TEST_F(Lever, AHeldLeverRefusesASecondGrabAndADelayedNoticeWaitsOnTrackThree)
{
    LInt("mi_NotifyOnGrab") = 1;
    LeverVarOf<float>("mf_GrabDelay") = 0.5f;
    int32_t grabbed = 0;
    fn_bGrabLever(m_Lever, &grabbed);
    EXPECT_EQ(grabbed, 1);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(fix::ScriptBench::Instance(m_Lever)->apst_Tracks[3].Get(),
              AI_pst_FunctionOfKey(Objects_C_Key_IO_RotatingLever_GrabDelay));
    // The variable still holds 1 from the first grab, so the refusal has to write 0 into it.
    fn_bGrabLever(m_Lever, &grabbed);
    EXPECT_EQ(grabbed, 0);
    // Let go before the delay: the notice is dropped with the track.
    int32_t released = 0;
    fn_ReleaseLever(m_Lever, &released);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Lever)->apst_Tracks[3].Get(), nullptr);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(Lever, GrabbingAFreeLeverPutsTheHeroInItsPushRoutine)
{
    OBJ_tdst_GameObject* manager = m_Bench->Object(IO_C_ManagerKey, IOManager_Vars);
    fn_RegisterObject(manager, IO_C_KindLever, m_Lever);
    heroObjects::g.GrabLine = m_Lever;
    heroObjects::g.GrabDirection = {0, -1, 0};
    // The grab changes the behaviour track the ground routine runs on.
    const int32_t track = AI_gi_CurrentTrack;
    // A global of the script engine, so its old value is put back at the end. Only EXPECTs stand
    // between, and these do not leave the test when they fail.
    AI_gi_CurrentTrack = 2;
    EXPECT_EQ(fn_bStartPushPull(m_Hero), 1);
    EXPECT_EQ(Int("mi_BehaviourClass"), 25);
    EXPECT_EQ(Int("mi_State"), 2503);
    EXPECT_EQ(Float("mf_LeverDistance"), 1.2f);
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Hero_C_Key_Varek_LeverPush));
    EXPECT_TRUE(LInt("mi_LeverFlags") & Lever_C_Held);
    // Held already: a second grab is refused and holds nothing.
    Int("mi_State") = 1001;
    EXPECT_EQ(fn_bStartPushPull(m_Hero), 0);
    // The first grab had put the lever here, so null means the refusal cleared it, while mi_State
    // keeps the 1001 written just before.
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(), nullptr);
    EXPECT_EQ(Int("mi_State"), 1001);
    AI_gi_CurrentTrack = track;
}

TEST_F(Lever, ALeverAtALimitRefusesATurnFurtherThatWay)
{
    const MATH_tdst_Vector towardPositive = {0, -1, 0}, towardNegative = {0, 1, 0};
    struct Case
    {
        int32_t Flags;
        int32_t Positive, Negative;
    } cases[] = {{0, 1, 1}, {Lever_C_AtUpper, 0, 1}, {Lever_C_AtLower, 1, 0}, {Lever_C_Locked, 0, 0}};
    for (const Case& c : cases)
    {
        LInt("mi_LeverFlags") = c.Flags;
        // Started at -1, which no case expects, so an answer that was not written shows up.
        int32_t positive = -1, negative = -1;
        fn_bCanLeverTurn(m_Lever, &positive, &towardPositive);
        fn_bCanLeverTurn(m_Lever, &negative, &towardNegative);
        EXPECT_EQ(positive, c.Positive) << "flags " << c.Flags;
        EXPECT_EQ(negative, c.Negative) << "flags " << c.Flags;
    }
}
} // namespace
