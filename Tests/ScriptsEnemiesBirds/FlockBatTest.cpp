// The flock bat: its hurts and death, its flock's orders, its set-up, its
// slowing, its steering and flights, its hover and its weapon test.
#include "BirdsBench.h"

#include <cmath>

namespace
{
// Drives the flock bat's routines one frame at a time and checks the variables, tracks and
// messages they leave. A test either sends messages to a bat on its per-frame track, puts a flight
// routine on track 2 and runs frames, or calls a helper function directly. Bat places only the
// object, so tests that depend on exact distances also write the script's own mv_Pos.
class FlockBatTest : public BirdsBench
{
protected:
    // A bat on its per-frame track, with its flock.
    OBJ_tdst_GameObject* Ticking(OBJ_tdst_GameObject* flock = nullptr)
    {
        OBJ_tdst_GameObject* b = Bat();
        fix::ScriptBench::SetTrack(b, 0, Birds_C_Key_FlockBat_Tick);
        if (flock)
        {
            // Membership has two sides: the manager's list and the bat's mo_Flock. Both are filled
            // in, so that the bat can find the flock it has to leave.
            fn_FlockAddMember(flock, b, 1);
            Fb<Ptr32<OBJ_tdst_GameObject>>(b, "mo_Flock") = flock;
        }
        return b;
    }
};
} // namespace

TEST_F(FlockBatTest, TwoKillingHurtsInAFrameKillOnce)
{
    OBJ_tdst_GameObject* flock = Flock();
    OBJ_tdst_GameObject* other = Ticking(flock);
    OBJ_tdst_GameObject* bat = Ticking(flock);
    Fb<float>(bat, "mf_Life") = 1.0f;
    Send(bat, Msg(1, 0x0001, 1.0f));
    // Both hurts wait in the box before the frame runs, so the second is read when the first has
    // already used up the single point of life.
    Send(bat, Msg(1, 0x0001, 1.0f));
    m_Bench->Frame();
    EXPECT_EQ(Fb<int32_t>(bat, "mi_Phase"), FlockBat_C_PhaseDying);
    EXPECT_EQ(Fb<int32_t>(bat, "mi_PhaseTag"), FlockBat_C_TagDying);
    EXPECT_EQ(Fb<float>(bat, "mf_Life"), 0.0f);
    // Two members less one departure gives 1; handling the death twice must not take the count
    // lower.
    EXPECT_EQ(Fm<int32_t>(flock, "mi_MemberCount"), 1) << "left its flock once";
    EXPECT_EQ(fn_GetFlockSeparation(flock, other, 1e6f).x, 0.0f);
    EXPECT_EQ(BirdsDoubles::Force[bat].z, -20.0f);
    EXPECT_EQ(Track(bat, 2), Fn(Birds_C_Key_FlockBat_Fall));
    EXPECT_EQ(BirdsDoubles::Action[bat], 6);
}

TEST_F(FlockBatTest, DismissVanishesOrLeavesTowardTheCamera)
{
    OBJ_tdst_GameObject* owner = Ticking();
    OBJ_tdst_GameObject* told = Ticking();
    Fb<Ptr32<OBJ_tdst_GameObject>>(told, "mo_Owner") = owner;
    OBJ_tdst_GameObject* hanging = Ticking();
    fix::ScriptBench::SetTrack(hanging, 2, Birds_C_Key_FlockBat_Hang);
    OBJ_tdst_GameObject* flying = Ticking();
    Fb<MATH_tdst_Vector>(flying, "mv_Pos") = {10, 0, 3};
    fix::ScriptBench::SetTrack(flying, 2, Birds_C_Key_FlockBat_FlockFlight);
    // The three bats differ in what decides the outcome: this one gets the order with value 1, the
    // next gets value 0 while hanging, and the last gets value 0 in flight. Only the last flies
    // off instead of vanishing on the spot.
    Send(told, Msg(2, 550, 1.0f, FlockBat_C_OrderDismiss));
    Send(hanging, Msg(2, 550, 0.0f, FlockBat_C_OrderDismiss));
    Send(flying, Msg(2, 550, 0.0f, FlockBat_C_OrderDismiss));
    fix::ScriptBench::SetTrack(hanging, 2, Birds_C_Key_FlockBat_Hang);
    m_Bench->Frame();
    for (OBJ_tdst_GameObject* gone : {told, hanging})
    {
        EXPECT_EQ(Fb<int32_t>(gone, "mi_Phase"), FlockBat_C_PhaseGone);
        EXPECT_EQ(Fb<int32_t>(gone, "mi_PhaseTag"), FlockBat_C_TagGone);
        EXPECT_EQ(Track(gone, 2), Fn(Birds_C_Key_FlockBat_Vanish));
    }
    // Only this bat was given an owner, so it alone has someone to notify, and it does so once.
    EXPECT_EQ(Held(owner, 2, 525).size(), 1u);
    EXPECT_EQ(Fb<int32_t>(flying, "mi_Phase"), FlockBat_C_PhaseLeaving);
    EXPECT_EQ(Fb<int32_t>(flying, "mi_PhaseTag"), FlockBat_C_TagLeaving);
    EXPECT_EQ(Fb<int32_t>(flying, "mi_Flags") & FlockBat_C_FlagLeaveFlock, FlockBat_C_FlagLeaveFlock);
    EXPECT_EQ(Fb<MATH_tdst_Vector>(flying, "mv_Target").y, 3.0f);
}

TEST_F(FlockBatTest, VanishedBatIsDestroyedAfterSixteenSeconds)
{
    OBJ_tdst_GameObject* bat = Ticking();
    fn_FlockBatDisappear(bat);
    // The wait runs from clock 100: at 115.9 only 15.9 s have passed and the bat stays, while at
    // 116.0 the full 16 s are reached and that same frame destroys it.
    SetClock(115.9f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_TRUE(m_Bench->ObjectsDestroyed().empty());
    SetClock(116.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(m_Bench->ObjectsDestroyed().size(), 1u);
}

TEST_F(FlockBatTest, SetUpOnceKeepsTheLifeOfAReusedBat)
{
    OBJ_tdst_GameObject* bat = Bat();
    Fb<float>(bat, "mf_InitialLife") = 12.0f;
    Fb<float>(bat, "mf_Radius") = 3.0f;
    fn_FlockBatSetup(bat);
    EXPECT_EQ(Fb<float>(bat, "mf_Life"), 12.0f);
    // The set-up replaces the radius by its square, 3 * 3 = 9. This is why it may run only once
    // per bat: a second pass would make it 81.
    EXPECT_EQ(Fb<float>(bat, "mf_Radius"), 9.0f);
    // A life below the initial 12 shows whether the second set-up refills it.
    Fb<float>(bat, "mf_Life") = 4.0f;
    fn_FlockBatSetup(bat);
    EXPECT_EQ(Fb<float>(bat, "mf_Life"), 4.0f);
    EXPECT_EQ(Fb<float>(bat, "mf_Radius"), 9.0f);
}

TEST_F(FlockBatTest, SlowedByAHurtAndRecoveredTenSecondsLater)
{
    OBJ_tdst_GameObject* bat = Ticking();
    Fb<float>(bat, "mf_Life") = 10.0f;
    // A hurt with this id slows the bat instead of wounding it: the value 5 is not taken from the
    // life of 10.
    Send(bat, Msg(1, 0x0002, 5.0f));
    float now = 100.0f;
    // The hurt is read on the first frame; 19 more take 0.95 s off.
    for (int i = 0; i < 20; i++)
    {
        SetClock(now += 0.05f, 0.05f);
        m_Bench->Frame(0.05f);
    }
    EXPECT_EQ(Fb<float>(bat, "mf_Life"), 10.0f);
    EXPECT_NEAR(Fb<float>(bat, "mf_TimeScale"), 0.05f, 1e-4f);
    // The slowing began on the first frame, at clock 100.05. At 110.0 that is 9.95 s ago, and at
    // 110.1 it is 10.05 s, past the limit.
    SetClock(110.0f, 0.05f);
    m_Bench->Frame(0.05f);
    EXPECT_NE(Fb<int32_t>(bat, "mi_Flags") & FlockBat_C_FlagSlowed, 0) << "not yet 10 s";
    SetClock(110.1f, 0.05f);
    m_Bench->Frame(0.05f);
    EXPECT_EQ(Fb<int32_t>(bat, "mi_Flags") & FlockBat_C_FlagSlowed, 0);
    // Twenty frames of 0.05 s add up to a full 1.0, enough to climb back from any scale between 0
    // and 1. The exact comparison below holds because the scale stops at 1 instead of
    // overshooting.
    for (int i = 0; i < 20; i++)
        m_Bench->Frame(0.05f);
    EXPECT_EQ(Fb<float>(bat, "mf_TimeScale"), 1.0f);
}

TEST_F(FlockBatTest, ZeroSpeedIsKickedUpAndMovesFromTheNextFrame)
{
    OBJ_tdst_GameObject* bat = Bat();
    Fb<float>(bat, "mf_FollowSpeedMin") = 2.0f;
    Fb<float>(bat, "mf_FollowSpeedMax") = 5.0f;
    Fb<MATH_tdst_Vector>(bat, "mv_Target") = {50, 0, 3};
    // The bat's speed is still zero here, which gives the flight no direction to steer from. The
    // first frame only supplies an upward nudge of 0.1, and the movement waits for the next one.
    Run(bat, Birds_C_Key_FlockBat_NetFlight);
    const MATH_tdst_Vector kicked = Fb<MATH_tdst_Vector>(bat, "mv_Speed");
    EXPECT_EQ(kicked.z, 0.1f);
    EXPECT_EQ(BirdsDoubles::Speed.count(bat), 0u) << "nothing given to the dynamics yet";
    m_Bench->Frame();
    // The bat was given no flock. The routine logs that and still flies on, as the speed checked
    // next shows.
    EXPECT_TRUE(Logged("SornBird without its flock manager"));
    ASSERT_EQ(BirdsDoubles::Speed.count(bat), 1u);
    // Bat and target both lie at y 0, so the speed has no y part and x and z give its whole
    // length.
    const float given = std::sqrt(BirdsDoubles::Speed[bat].x * BirdsDoubles::Speed[bat].x +
                                  BirdsDoubles::Speed[bat].z * BirdsDoubles::Speed[bat].z);
    EXPECT_NEAR(given, 2.0f, 1e-5f) << "the lower limit";
    // The variable keeps only the direction.
    const MATH_tdst_Vector kept = Fb<MATH_tdst_Vector>(bat, "mv_Speed");
    EXPECT_NEAR(std::sqrt(kept.x * kept.x + kept.y * kept.y + kept.z * kept.z), 1.0f, 1e-5f);
}

TEST_F(FlockBatTest, SteeringStopsAtTheTargetAndBrakesNearIt)
{
    OBJ_tdst_GameObject* bat = Bat();
    Fb<float>(bat, "mf_SteerSpeedMax") = 8.0f;
    Fb<float>(bat, "mf_BrakeDistance") = 4.0f;
    Fb<float>(bat, "mf_LeadSpeedMin") = 0.5f;
    Fb<MATH_tdst_Vector>(bat, "mv_Pos") = {0, 0, 3};
    MATH_tdst_Vector speed = {5, 0, 0};
    const MATH_tdst_Vector here = {0.00005f, 0, 3};
    // Within a tiny distance of the target, both the returned vector and the caller's speed become
    // zero, so no leftover speed carries the bat past it.
    EXPECT_EQ(fn_SteerTo(bat, &here, &speed).x, 0.0f);
    EXPECT_EQ(speed.x, 0.0f);
    speed = {6, 0, 0};
    const MATH_tdst_Vector near = {1, 0, 3};
    // Inside the braking distance the limit shrinks in proportion: 8 * 1 / 4 = 2, which cuts the
    // incoming 6 down.
    EXPECT_NEAR(fn_SteerTo(bat, &near, &speed).x, 2.0f, 1e-5f) << "1 of 4 braking metres of 8";
    speed = {0.1f, 0, 0};
    const MATH_tdst_Vector far = {40, 0, 3};
    // At 40 away the brake of 4 plays no part, and the incoming 0.1 is raised to mf_LeadSpeedMin.
    EXPECT_NEAR(fn_SteerTo(bat, &far, &speed).x, 0.5f, 1e-5f) << "the floor";
}

TEST_F(FlockBatTest, ApproachArrivesOnlyNearerThanFour)
{
    HeroInt("mi_BehaviourClass") = 8;
    // Looking along +y puts the point behind the hero at y -4.
    const MATH_tdst_Vector sight = {0, 1, 0}, up = {0, 0, 1};
    AI_OBJSetSightAndUp(m_Hero, &sight, &up);
    // The point: 4 behind the hero, 3.5 up.
    OBJ_tdst_GameObject* away = Bat();
    OBJ_tdst_GameObject* close = Bat();
    // Both bats share the point's y and z, so their distance is just x: exactly 4 does not count
    // as arrived, 3.99 does.
    Fb<MATH_tdst_Vector>(away, "mv_Pos") = {4.0f, -4, 3.5f};
    Fb<MATH_tdst_Vector>(close, "mv_Pos") = {3.99f, -4, 3.5f};
    fix::ScriptBench::SetTrack(away, 2, Birds_C_Key_FlockBat_Approach);
    fix::ScriptBench::SetTrack(close, 2, Birds_C_Key_FlockBat_Approach);
    m_Bench->Frame();
    EXPECT_EQ(Fb<MATH_tdst_Vector>(away, "mv_Target").y, -4.0f);
    EXPECT_EQ(Track(away, 2), Fn(Birds_C_Key_FlockBat_Approach));
    EXPECT_EQ(Track(close, 2), Fn(Birds_C_Key_FlockBat_Hover));
    EXPECT_EQ(BirdsDoubles::Action[close], 11);
}

TEST_F(FlockBatTest, NoDiveWhileTheHeroIsInClassTwentyOne)
{
    OBJ_tdst_GameObject* bat = Bat();
    // Starting on the attack point itself leaves no distance to fly, so position cannot be what
    // holds the dive back.
    Fb<MATH_tdst_Vector>(bat, "mv_Pos") = fn_GetAttackPoint(bat);
    Fb<float>(bat, "mf_CircleDuration") = 30.0f;
    Fb<float>(bat, "mf_ArrivalTime") = 100.0f;
    fix::ScriptBench::SetTrack(bat, 2, Birds_C_Key_FlockBat_Hover);
    HeroInt("mi_BehaviourClass") = 21;
    m_Bench->Frame();
    EXPECT_EQ(Track(bat, 2), Fn(Birds_C_Key_FlockBat_Hover));
    // Nothing but the hero's class changes between the two frames, so the dive that follows shows
    // that the class alone was blocking it.
    HeroInt("mi_BehaviourClass") = 0;
    m_Bench->Frame();
    EXPECT_EQ(Track(bat, 2), Fn(Birds_C_Key_FlockBat_Dive));
    EXPECT_EQ(BirdsDoubles::Action[bat], 12);
}

TEST_F(FlockBatTest, DiveStrikesWhenLevelWithTheHeroOrPullsOutAtAWall)
{
    OBJ_tdst_GameObject* level = Bat();
    Fb<MATH_tdst_Vector>(level, "mv_Pos") = {2, 0, 0.6f};
    // Action 12 normally starts when the hover turns into a dive. Setting the track directly skips
    // that step, so the action is put in by hand.
    BirdsDoubles::Action[level] = 12;
    OBJ_tdst_GameObject* walled = Bat();
    Fb<MATH_tdst_Vector>(walled, "mv_Pos") = {2, 0, 4};
    BirdsDoubles::Action[walled] = 12;
    // The wall is a contact report under flag 0x80. This bat is at height 4, well above the hero,
    // so it is the contact and not the height that ends its dive.
    BirdsDoubles::Reports[walled][0x80] = BirdsDoubles::Geometry;
    fix::ScriptBench::SetTrack(level, 2, Birds_C_Key_FlockBat_Dive);
    fix::ScriptBench::SetTrack(walled, 2, Birds_C_Key_FlockBat_Dive);
    m_Bench->Frame();
    EXPECT_EQ(BirdsDoubles::Action[level], 9);
    EXPECT_EQ(BirdsDoubles::Action[walled], 13);
    // One frame of gaining 20 per second from rest: 20 / 60, about 0.33.
    EXPECT_NEAR(Fb<float>(level, "mf_DiveSpeed"), 20.0f / 60.0f, 1e-5f);
}

TEST_F(FlockBatTest, WeaponHitsThreeAtMost)
{
    OBJ_tdst_GameObject* bat = Bat();
    Fb<float>(bat, "mf_Damage") = 2.0f;
    BirdsDoubles::ActiveZones[bat] = 8;
    std::vector<OBJ_tdst_GameObject*> touched;
    for (int i = 0; i < 4; i++)
    {
        touched.push_back(Bat());
        BirdsDoubles::ZoneValue[touched.back()] = 0x40;
        BirdsDoubles::Collected.push_back(touched.back());
    }
    EXPECT_EQ(fn_CheckForWeaponCollision(bat), 3);
    // The hits can still be found in the boxes because no frame is run after the call, so nothing
    // has read them.
    EXPECT_EQ(Held(touched[2], 1, FlockBat_C_HitId).size(), 1u);
    EXPECT_TRUE(Held(touched[3], 1, FlockBat_C_HitId).empty());
    EXPECT_EQ(Fb<int32_t>(bat, "mi_HitCount"), 3);
    EXPECT_TRUE(Logged("SornBird->fn_CheckForWeaponCollision : Too many objects hit"));
    // The hit count outlasts the call that filled it and goes back to 0 only through this reset.
    fn_ResetHitList(bat);
    EXPECT_EQ(Fb<int32_t>(bat, "mi_HitCount"), 0);
}

TEST_F(FlockBatTest, HangingUntilWokenThenFlockFlight)
{
    OBJ_tdst_GameObject* bat = Ticking();
    Fb<int32_t>(bat, "mb_FlockBird") = 1;
    OBJ_tdst_GameObject* flock = Flock();
    // The flock travels as the message's sender, and the bat takes its mo_Flock from there.
    Send(bat, Msg(2, 550, 0.0f, FlockBat_C_OrderHang, flock));
    m_Bench->Frame();
    EXPECT_EQ(Fb<Ptr32<OBJ_tdst_GameObject>>(bat, "mo_Flock").Get(), flock);
    EXPECT_EQ(Track(bat, 2), Fn(Birds_C_Key_FlockBat_Hang));
    // A second frame without any change shows that hanging does not end by itself; mb_Woken is
    // what releases the bat.
    m_Bench->Frame();
    EXPECT_EQ(Track(bat, 2), Fn(Birds_C_Key_FlockBat_Hang));
    Fb<int32_t>(bat, "mb_Woken") = 1;
    m_Bench->Frame();
    EXPECT_EQ(Fb<int32_t>(bat, "mi_Phase"), FlockBat_C_PhaseFlock);
    EXPECT_EQ(Track(bat, 2), Fn(Birds_C_Key_FlockBat_FlockFlight));
}

TEST_F(FlockBatTest, FlockFlightEndsFarFromTheHeroAndRetreatAtThePathsEnd)
{
    OBJ_tdst_GameObject* flock = Flock();
    OBJ_tdst_GameObject* stray = Bat();
    OBJ_tdst_GameObject* home = Bat();
    for (OBJ_tdst_GameObject* b : {stray, home})
    {
        fn_FlockAddMember(flock, b, 1);
        Fb<Ptr32<OBJ_tdst_GameObject>>(b, "mo_Flock") = flock;
    }
    Fb<MATH_tdst_Vector>(stray, "mv_Pos") = {25, 0, 3};
    // With no points on its path the retreat is at its end from the start, so this bat needs no
    // flying to finish.
    Fb<int32_t>(home, "mi_PathCount") = 0;
    fix::ScriptBench::SetTrack(stray, 2, Birds_C_Key_FlockBat_FlockFlight);
    fix::ScriptBench::SetTrack(home, 2, Birds_C_Key_FlockBat_Retreat);
    // The distance test runs one frame in eleven.
    for (int i = 0; i < 11; i++)
        m_Bench->Frame();
    EXPECT_EQ(Fb<int32_t>(stray, "mi_Phase"), FlockBat_C_PhaseGone);
    EXPECT_EQ(Fb<int32_t>(home, "mi_Phase"), FlockBat_C_PhaseGone);
    // Both ways of going also take the bat off the manager's list: 2 members less 2.
    EXPECT_EQ(Fm<int32_t>(flock, "mi_MemberCount"), 0);
}
