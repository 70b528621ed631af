// The flock manager: its member list, its generation in batches, its wake,
// its swarm with the hurts and scatters, and its dissolution.
#include "BirdsBench.h"

#include <set>

namespace
{
// Each test builds a flock and its bats, sets their script variables by hand, then calls a
// procedure directly or puts a state on track 2 and lets the bench run frames. Fm reaches the
// flock's variables and Fb a bat's.
class FlockTest : public BirdsBench
{
protected:
    // A flock with n bats as members (the first the leader).
    OBJ_tdst_GameObject* FlockOf(int n, std::vector<OBJ_tdst_GameObject*>* bats = nullptr)
    {
        OBJ_tdst_GameObject* f = Flock();
        for (int i = 0; i < n; i++)
        {
            OBJ_tdst_GameObject* b = Bat({float(i), 0, 3});
            // The third argument is 0 for the leader here, while fn_AddFlockMember takes 1 for it,
            // so the two adds cannot be swapped without changing the flag.
            EXPECT_EQ(fn_FlockAddMember(f, b, i == 0 ? 0 : 1), 1);
            if (bats)
                bats->push_back(b);
        }
        // Set by hand so that the flock counts as generated; a removal lowers this count together
        // with the member count.
        Fm<int32_t>(f, "mi_Generated") = n;
        return f;
    }
    static std::vector<OBJ_tdst_GameObject*> Members(OBJ_tdst_GameObject* f)
    {
        std::vector<OBJ_tdst_GameObject*> out;
        // Slots past mi_MemberCount are not read, and the slot order is kept, so comparing the
        // result with a list checks the order too.
        for (int32_t i = 0; i < Fm<int32_t>(f, "mi_MemberCount"); i++)
            out.push_back(Fm<Ptr32<OBJ_tdst_GameObject>>(f, "mo_Members", uint32_t(i)).Get());
        return out;
    }
    // Every member within reach of the hero (at his chest).
    void Crowd(OBJ_tdst_GameObject* f)
    {
        for (OBJ_tdst_GameObject* b : Members(f))
            Place(b, {0, 0, 1.2f});
    }
    // Messages stay in the hero's box from frame to frame, so this list grows until a test empties
    // the box with AI_MSGClearBox.
    std::vector<AI_tdst_Message> Hurts() { return Held(m_Hero, 1, Flock_C_Msg_HurtHero.i_Id); }
    // Puts the flock in its swarm with the last hurt at clock 100 and an interval of 2, which
    // makes the next one due around 102. Nothing runs until the next frame, so members can still
    // be placed after the call.
    void Swarming(OBJ_tdst_GameObject* f)
    {
        Fm<int32_t>(f, "mi_SwarmFlags") = Flock_C_Swarming;
        Fm<float>(f, "mf_HurtTime") = 100.0f;
        Fm<float>(f, "mf_HurtInterval") = 2.0f;
        fix::ScriptBench::SetTrack(f, 2, Birds_C_Key_st_FlockManager_Swarm);
    }
};
} // namespace

TEST_F(FlockTest, TwentySixthMemberIsRefused)
{
    std::vector<OBJ_tdst_GameObject*> bats;
    OBJ_tdst_GameObject* f = FlockOf(25, &bats);
    OBJ_tdst_GameObject* extra = Bat();
    EXPECT_EQ(fn_FlockAddMember(f, extra, 1), 0);
    EXPECT_EQ(Members(f), bats);
    EXPECT_EQ(fn_FlockAddMember(f, bats[3], 1), 0) << "already a member";
    EXPECT_EQ(Fm<int32_t>(f, "mi_MemberCount"), 25);
}

TEST_F(FlockTest, RemovalShiftsTheMembersAndKeepsTheLeadersBat)
{
    std::vector<OBJ_tdst_GameObject*> bats;
    OBJ_tdst_GameObject* f = FlockOf(3, &bats);
    // The leader is kept as a slot number, not as an object. Taking out slot 0 moves bats[2] from
    // slot 2 to slot 1, so the index has to go down with it or it would point past the two
    // remaining members.
    Fm<int32_t>(f, "mi_LeaderIndex") = 2;
    EXPECT_EQ(fn_FlockRemoveMember(f, bats[0]), 0.0f);
    EXPECT_EQ(Members(f), (std::vector<OBJ_tdst_GameObject*>{bats[1], bats[2]}));
    EXPECT_EQ(Fm<int32_t>(f, "mi_Generated"), 2);
    EXPECT_EQ(fn_GetFlockLeader(f), bats[2]);
    // Losing the leader leaves the flock without one; the remaining bat is not promoted.
    fn_FlockRemoveMember(f, bats[2]);
    EXPECT_EQ(fn_GetFlockLeader(f), nullptr);
    fn_FlockRemoveMember(f, bats[2]);
    EXPECT_EQ(Fm<int32_t>(f, "mi_MemberCount"), 1) << "no longer a member";
}

TEST_F(FlockTest, TheLeaderFlagOfTheOtherAddMakesTheLeader)
{
    OBJ_tdst_GameObject* f = Flock();
    OBJ_tdst_GameObject* a = Bat();
    OBJ_tdst_GameObject* b = Bat();
    OBJ_tdst_GameObject* c = Bat();
    EXPECT_EQ(fn_AddFlockMember(f, a, 0), 1);
    EXPECT_EQ(fn_GetFlockLeader(f), nullptr);
    EXPECT_EQ(fn_AddFlockMember(f, b, 1), 1);
    EXPECT_EQ(fn_GetFlockLeader(f), b);
    // A later add with flag 0 leaves the present leader in place.
    EXPECT_EQ(fn_AddFlockMember(f, c, 0), 1);
    EXPECT_EQ(fn_GetFlockLeader(f), b);
    EXPECT_EQ(fn_AddFlockMember(f, b, 1), 0) << "already a member";
    EXPECT_EQ(Members(f), (std::vector<OBJ_tdst_GameObject*>{a, b, c}));
}

TEST_F(FlockTest, SeparationSumsTheCloseMembersOnly)
{
    std::vector<OBJ_tdst_GameObject*> bats;
    OBJ_tdst_GameObject* f = FlockOf(3, &bats);
    // Seen from bats[0] at x 0, this bat is 0.5 away and inside the radius of 1, the next one 5
    // away and outside it. The sum is thus 0 - 0.5 = -0.5, the plain offset pointing away from the
    // close neighbour.
    Place(bats[1], {0.5f, 0, 3});
    Place(bats[2], {5, 0, 3});
    const MATH_tdst_Vector s = fn_GetFlockSeparation(f, bats[0], 1.0f);
    EXPECT_EQ(s.x, -0.5f);
    EXPECT_EQ(s.y, 0.0f);
    // This bat was not added to the flock, and gets no push even with a radius of 100.
    const MATH_tdst_Vector none = fn_GetFlockSeparation(f, Bat(), 100.0f);
    EXPECT_EQ(none.x, 0.0f);
}

TEST_F(FlockTest, GenerationInBatchesOfThree)
{
    OBJ_tdst_GameObject* f = Flock();
    // Seven is no multiple of the batch of three, so the last batch has to be cut to one: 3, 6, 7.
    Fm<int32_t>(f, "mi_FlockSize") = 7;
    Fm<int32_t>(f, "mi_GenMode") = 1;
    Fm<Ptr32<OBJ_tdst_GameObject>>(f, "mo_GenZone") = f;
    Fm<int32_t>(f, "mb_FirstIsLeader") = 1;
    fix::ScriptBench::SetTrack(f, 2, Birds_C_Key_st_FlockManager_Generate);
    std::vector<size_t> made;
    for (int frame = 0; frame < 3; frame++)
    {
        m_Bench->Frame();
        made.push_back(BirdsDoubles::Copies.size());
    }
    EXPECT_EQ(made, (std::vector<size_t>{3, 6, 7}));
    EXPECT_EQ(Fm<int32_t>(f, "mi_LeaderIndex"), 0);
    // One more frame must make no eighth bat and must find the flock watching for the hero.
    m_Bench->Frame();
    EXPECT_EQ(Track(f, 2), Fn(Birds_C_Key_FlockManager_Watch));
    EXPECT_EQ(BirdsDoubles::Copies.size(), 7u);
    // Free members are sent along the network (550 with 3).
    EXPECT_EQ(Held(BirdsDoubles::Copies[0], 2, 550).at(0).i_Param, FlockBat_C_OrderTakeOff);
}

TEST_F(FlockTest, CeilingGenerationReportsAMissedCeiling)
{
    OBJ_tdst_GameObject* f = Flock();
    Fm<int32_t>(f, "mi_FlockSize") = 2;
    Fm<Ptr32<OBJ_tdst_GameObject>>(f, "mo_GenZone") = f;
    // Three are asked for but the size allows two. Both tries miss and are still returned as 2, so
    // a zone without a ceiling uses up its tries instead of being tried for ever.
    EXPECT_EQ(fn_GenerateOnCeiling(f, 3), 2) << "misses count";
    EXPECT_TRUE(BirdsDoubles::Copies.empty());
    EXPECT_TRUE(Logged("FlockManager : No ceiling found when generating bats. Check if Sphere BV is within walls."));

    BirdsDoubles::Ceiling = true;
    BirdsDoubles::CeilingZ = 8.0f;
    // The misses of the first call did not use up the flock's size: the same call now makes both
    // bats.
    EXPECT_EQ(fn_GenerateOnCeiling(f, 3), 2);
    ASSERT_EQ(BirdsDoubles::Copies.size(), 2u);
    EXPECT_EQ(Pos(BirdsDoubles::Copies[0]).z, 8.0f);
    EXPECT_EQ(Held(BirdsDoubles::Copies[0], 2, 550).at(0).i_Param, FlockBat_C_OrderHang);
}

TEST_F(FlockTest, SizeAboveTwentyFiveIsBounded)
{
    OBJ_tdst_GameObject* f = Flock();
    Fm<int32_t>(f, "mi_FlockSize") = 40;
    Fm<float>(f, "mf_WakeDistance") = 3.0f;
    Run(f, Birds_C_Key_st_FlockManager_Init);
    EXPECT_EQ(Fm<int32_t>(f, "mi_FlockSize"), 25);
    // Init replaces the distance by its square, 3 * 3 = 9, so it must run only once on a value.
    // Tests that skip Init have to write the square themselves.
    EXPECT_EQ(Fm<float>(f, "mf_WakeDistance"), 9.0f);
    EXPECT_EQ(Fm<int32_t>(f, "mb_Off"), 1);
    // With 24 of 25 made, a batch of three has room for one.
    Fm<int32_t>(f, "mi_Generated") = 24;
    Fm<int32_t>(f, "mi_GenMode") = 1;
    Fm<Ptr32<OBJ_tdst_GameObject>>(f, "mo_GenZone") = f;
    EXPECT_EQ(fn_GenerateFree(f, 3), 1);
}

TEST_F(FlockTest, WakeAlertsTheMembersAndScatters)
{
    std::vector<OBJ_tdst_GameObject*> bats;
    OBJ_tdst_GameObject* f = FlockOf(2, &bats);
    // Already squared, as Init would leave it: the hero wakes the flock within 2. At 3 his squared
    // distance is 9, above 4; at 1 it is 1, below it.
    Fm<float>(f, "mf_WakeDistance") = 4.0f;
    Place(m_Hero, {3, 0, 0});
    Run(f, Birds_C_Key_FlockManager_Watch);
    EXPECT_EQ(Fb<int32_t>(bats[0], "mb_Woken"), 0) << "too far";
    Place(m_Hero, {1, 0, 0});
    Run(f, Birds_C_Key_FlockManager_Watch);
    EXPECT_EQ(Fb<int32_t>(bats[0], "mb_Woken"), 1);
    EXPECT_EQ(Fb<int32_t>(bats[1], "mb_Woken"), 1);
    // The swarm starts scattered, not with hurts.
    EXPECT_EQ(Fm<int32_t>(f, "mi_SwarmFlags"), Flock_C_Scattering);
    EXPECT_EQ(Track(f, 2), Fn(Birds_C_Key_st_FlockManager_Swarm));
}

TEST_F(FlockTest, HurtIntervalShortensWhileCrowdedAndResets)
{
    OBJ_tdst_GameObject* f = FlockOf(4);
    Crowd(f);
    Swarming(f);
    std::vector<float> intervals;
    float now = 100.0f;
    for (int i = 0; i < 5; i++)
    {
        // The small extra puts the clock just past the due time, so each of the five frames sends
        // one hurt.
        now += Fm<float>(f, "mf_HurtInterval") + 0.01f;
        SetClock(now, 1.0f / 60.0f);
        m_Bench->Frame();
        intervals.push_back(Fm<float>(f, "mf_HurtInterval"));
    }
    // Each hurt takes 0.25 off the interval down to a floor of 1.2: 1.25 - 0.25 would be 1.0 and
    // is raised to 1.2.
    EXPECT_EQ(intervals, (std::vector<float>{1.75f, 1.5f, 1.25f, 1.2f, 1.2f}));
    const auto hurts = Hurts();
    ASSERT_EQ(hurts.size(), 5u);
    EXPECT_EQ(hurts[0].f_ValueA, 2.0f) << "half the four near members";
    // A frame without the crowd resets the interval.
    for (OBJ_tdst_GameObject* b : Members(f))
        Place(b, {10, 0, 3});
    // The clock is not moved, so the reset does not wait for a hurt to be due.
    m_Bench->Frame();
    EXPECT_EQ(Fm<float>(f, "mf_HurtInterval"), 2.0f);
}

TEST_F(FlockTest, SlowedMembersAreNotCounted)
{
    std::vector<OBJ_tdst_GameObject*> bats;
    OBJ_tdst_GameObject* f = FlockOf(3, &bats);
    Crowd(f);
    Place(bats[2], {10, 0, 3});
    Fb<int32_t>(bats[0], "mi_Flags") = FlockBat_C_FlagSlowed;
    Fb<int32_t>(bats[1], "mi_Flags") = FlockBat_C_FlagSlowed;
    Swarming(f);
    SetClock(102.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_TRUE(Hurts().empty()) << "only the far member counts";
    // One near member that is not slowed is enough for a hurt.
    Fb<int32_t>(bats[1], "mi_Flags") = 0;
    SetClock(104.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Hurts().size(), 1u);
}

TEST_F(FlockTest, AnyMemberMaySendTheHurt)
{
    std::vector<OBJ_tdst_GameObject*> bats;
    OBJ_tdst_GameObject* f = FlockOf(2, &bats);
    Crowd(f);
    Swarming(f);
    std::set<OBJ_tdst_GameObject*> senders;
    float now = 100.0f;
    for (int i = 0; i < 40; i++)
    {
        // The interval starts at 2 and only shortens while the crowd stays, so a step of 2 keeps
        // up with it.
        now += 2.0f;
        SetClock(now, 1.0f / 60.0f);
        m_Bench->Frame();
        for (const AI_tdst_Message& m : Hurts())
            senders.insert(m.pst_Sender.Get());
        // Emptied every round, so that the next one reads only its own hurt and the box does not
        // fill up over forty rounds.
        AI_MSGClearBox(m_Hero);
    }
    // One hurt could show only one sender; forty rounds give both bats ample turns.
    EXPECT_EQ(senders, (std::set<OBJ_tdst_GameObject*>{bats[0], bats[1]}));
}

TEST_F(FlockTest, SwordScattersAndTheSwarmReturns)
{
    std::vector<OBJ_tdst_GameObject*> bats;
    OBJ_tdst_GameObject* f = FlockOf(2, &bats);
    // A high flag bit set beforehand shows whether the scatter's tuning overwrites the flags.
    Fb<int32_t>(bats[0], "mi_Flags") = int32_t(0x80000000u);
    Swarming(f);
    BirdsDoubles::ActiveZones[m_Sword] = 8;
    m_Bench->Frame();
    EXPECT_EQ(Fm<int32_t>(f, "mi_SwarmFlags"), Flock_C_Scattering);
    EXPECT_EQ(Fb<float>(bats[0], "mf_FlockRadius"), 3.0f);
    EXPECT_EQ(Fb<float>(bats[0], "mf_FlockSpeedMin"), 3.0f);
    EXPECT_EQ(Fb<float>(bats[0], "mf_FlockSpeedMax"), 10.0f);
    // The tuning goes to the bat's own variables: its flags stay.
    EXPECT_EQ(Fb<int32_t>(bats[0], "mi_Flags"), int32_t(0x80000000u));
    // The sword's zone goes off before the clock moves on, so that the scatter can run out without
    // a new one starting.
    BirdsDoubles::ActiveZones[m_Sword] = 0;
    SetClock(105.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Fm<int32_t>(f, "mi_SwarmFlags"), Flock_C_Swarming);
    EXPECT_EQ(Fb<float>(bats[1], "mf_FlockRadius"), 0.5f);
    EXPECT_EQ(Fb<float>(bats[1], "mf_FlockSpeedMax"), 7.0f);
}

TEST_F(FlockTest, FlockDissolvesBelowAQuarter)
{
    std::vector<OBJ_tdst_GameObject*> bats;
    OBJ_tdst_GameObject* f = FlockOf(2, &bats);
    // A quarter of 8 is 2: two members are just enough, and one is too few.
    Fm<int32_t>(f, "mi_FlockSize") = 8;
    Swarming(f);
    m_Bench->Frame();
    EXPECT_EQ(Fm<int32_t>(f, "mb_Off"), 0) << "2 of 8 is a quarter";
    fn_FlockRemoveMember(f, bats[0]);
    m_Bench->Frame();
    EXPECT_EQ(Fm<int32_t>(f, "mb_Off"), 1);
    // Dissolving dismisses the remaining bat by message, empties the list, drops the leader index
    // to -1 and stops track 2.
    EXPECT_EQ(Fm<int32_t>(f, "mi_MemberCount"), 0);
    EXPECT_EQ(Fm<int32_t>(f, "mi_LeaderIndex"), -1);
    EXPECT_EQ(Held(bats[1], 2, 550).at(0).i_Param, FlockBat_C_OrderDismiss);
    EXPECT_EQ(Track(f, 2), nullptr);
}

TEST_F(FlockTest, MessagesSwitchTheFlockOnAndOff)
{
    OBJ_tdst_GameObject* f = FlockOf(1);
    Fm<int32_t>(f, "mb_Off") = 1;
    // Track 0 reads the messages, while the flock's behaviour runs on track 2, which message 110
    // starts and 111 stops.
    fix::ScriptBench::SetTrack(f, 0, Birds_C_Key_st_FlockManager_Messages);
    Send(f, Msg(110, 0));
    m_Bench->Frame();
    EXPECT_EQ(Fm<int32_t>(f, "mb_Off"), 0);
    EXPECT_NE(Track(f, 2), nullptr);
    Send(f, Msg(111, 0));
    m_Bench->Frame();
    EXPECT_EQ(Fm<int32_t>(f, "mb_Off"), 1);
    // Switching off also empties the member list, as the dissolution of a small flock does.
    EXPECT_EQ(Fm<int32_t>(f, "mi_MemberCount"), 0);
    EXPECT_EQ(Track(f, 2), nullptr);
}
