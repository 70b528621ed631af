// The bat swarm: its start, its bats' list, its wake-up runs of variants,
// the sword's kills, its hurts and its killed count under the owner key.
#include "BatSwarmPrivate.h"
#include "BirdsBench.h"

namespace
{
// The key under which one swarm object saves its killed count and a second one reads it back.
constexpr uint32_t OwnerKey = 0x0E026F00;

// Swarm gives a bare scripted object, SwarmOf fills it with bats, and Start sends the start
// message and runs a frame. Most tests then set a few variables by name, run a frame or one
// procedure, and read the variables, tracks and doubles.
class BatSwarmTest : public BirdsBench
{
protected:
    OBJ_tdst_GameObject* Swarm()
    {
        OBJ_tdst_GameObject* s = Scripted(BatSwarm_Vars);
        // The tests that save or load the count write OwnerKey over this value.
        Bs<int32_t>(s, "mk_OwnerKey") = -1;
        Bs<float>(s, "mf_Damping") = 1.0f;
        return s;
    }
    // A swarm holding n bats at the positions x = 0, 1, 2 ... (speeds 10 x).
    OBJ_tdst_GameObject* SwarmOf(int n)
    {
        OBJ_tdst_GameObject* s = Swarm();
        for (int i = 0; i < n; i++)
        {
            const MATH_tdst_Vector p = {float(i), 0, 5};
            Bs<MATH_tdst_Vector>(s, "mv_BatPos", uint32_t(i)) = p;
            Bs<MATH_tdst_Vector>(s, "mv_BatSpeed", uint32_t(i)) = {float(10 * i), 0, 0};
            // Gives neighbouring bats different variants, so a test can see whether a variant
            // moves along with its bat.
            BirdsDoubles::SubObject[i] = i % 5;
            // The bat count is not written in this helper. It comes from fn_PlaceBat, called once
            // for each bat in index order.
            fn_PlaceBat(s, i, &p);
        }
        Bs<int32_t>(s, "mi_Generated") = n;
        return s;
    }
    void Start(OBJ_tdst_GameObject* s)
    {
        // The message is handled by the procedure on track 0, so the track has to be filled before
        // the frame runs.
        fix::ScriptBench::SetTrack(s, 0, Birds_C_Key_BatSwarm_ProcessMessages);
        Send(s, Msg(110, 0));
        m_Bench->Frame();
    }
};
} // namespace

TEST_F(BatSwarmTest, StartsOnlyWithMoreThanThreeBatsLeft)
{
    // Out of a pool of 10, 7 killed leave 3 bats and no start, while 6 killed leave 4 and a start.
    const std::pair<int32_t, bool> cases[] = {{7, false}, {6, true}};
    std::vector<OBJ_tdst_GameObject*> swarms;
    for (const auto& [killed, starts] : cases)
    {
        OBJ_tdst_GameObject* s = Swarm();
        AI_OBJSetIdentityFlags(s, 0x10000, 0);
        Bs<int32_t>(s, "mi_SwarmMode") = Swarm_C_Gone;
        Bs<int32_t>(s, "mi_PoolSize") = 10;
        Bs<int32_t>(s, "mi_Killed") = killed;
        Bs<int32_t>(s, "mi_SwarmMax") = 15;
        swarms.push_back(s);
    }
    for (size_t i = 0; i < 2; i++)
    {
        const auto& [killed, starts] = cases[i];
        OBJ_tdst_GameObject* s = swarms[i];
        // -1 is no possible count, so finding it afterwards shows that the instancer was not asked
        // for any bats. The swarm that starts must ask for 10 - 6 = 4, as the pool and not the
        // maximum of 15 limits it.
        BirdsDoubles::InstancerCount = -1;
        Start(s);
        EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmMode") == Swarm_C_Present, starts) << killed;
        EXPECT_EQ(Track(s, 1) != nullptr, starts) << killed;
        EXPECT_EQ(BirdsDoubles::InstancerCount, starts ? 10 - killed : -1) << killed;
        // Both swarms live on the same bench, so the first one's tracks are emptied before the
        // second one's frame runs.
        fix::ScriptBench::SetTrack(s, 0, 0);
        fix::ScriptBench::SetTrack(s, 1, 0);
    }
}

TEST_F(BatSwarmTest, SwarmAndPoolFromDataStayWithinTheArrays)
{
    OBJ_tdst_GameObject* s = Swarm();
    AI_OBJSetIdentityFlags(s, 0x10000, 0);
    // Both sizes are far above the 15 bats a swarm can hold; the initialisation has to cut the
    // maximum down before any bat is made.
    Bs<int32_t>(s, "mi_SwarmMax") = 40;
    Bs<int32_t>(s, "mi_PoolSize") = 40;
    Bs<int32_t>(s, "mi_GenMode") = 1;
    Bs<Ptr32<OBJ_tdst_GameObject>>(s, "mo_GenZone") = s;
    Run(s, Birds_C_Key_st_BatSwarm_Init, 0);
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmMax"), 15);
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmMode"), Swarm_C_Gone);
    // Started, it makes the fifteen bats three a frame and stops there.
    Start(s);
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmSize"), 15);
    EXPECT_EQ(BirdsDoubles::InstancerCount, 15);
    // Fifteen bats at three a frame take five frames. Together with the frame inside Start there
    // is one to spare, in which the count must not grow.
    for (int frame = 0; frame < 5; frame++)
        m_Bench->Frame();
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 15);
    // The free generation's word also reads as a forced wake-up.
    EXPECT_EQ(Track(s, 2), Fn(Birds_C_Key_BatSwarm_Fly));
    EXPECT_EQ(fn_AddBat(s, 0), 0) << "full";
}

TEST_F(BatSwarmTest, CeilingGenerationReportsAMissedCeiling)
{
    OBJ_tdst_GameObject* s = Swarm();
    Bs<int32_t>(s, "mi_SwarmSize") = 3;
    Bs<Ptr32<OBJ_tdst_GameObject>>(s, "mo_GenZone") = s;
    // The return value is 3 with or without a ceiling, so it does not tell whether bats were made.
    // The bat count and the logged line do.
    EXPECT_EQ(fn_GenerateSwarmOnCeiling(s, 3), 3);
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 0);
    EXPECT_TRUE(Logged("FlockManager : No ceiling found when generating bats. Check if Sphere BV is within walls."));
    BirdsDoubles::Ceiling = true;
    BirdsDoubles::CeilingZ = 6.0f;
    EXPECT_EQ(fn_GenerateSwarmOnCeiling(s, 3), 3);
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 3);
    // Index 2 is the last of the three bats. It must sit at the ceiling's height of 6.
    EXPECT_EQ(Bs<MATH_tdst_Vector>(s, "mv_BatPos", 2).z, 6.0f);
    EXPECT_TRUE(BirdsDoubles::Enabled[2]);
}

TEST_F(BatSwarmTest, RemovingAMiddleBatKeepsTheOthers)
{
    OBJ_tdst_GameObject* s = SwarmOf(5);
    // The last argument 1 counts the removal as a kill. The bats after index 2 move down by one
    // place, and so the list stays without a gap.
    fn_RemoveBat(s, 2, 1);
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 4);
    EXPECT_EQ(Bs<int32_t>(s, "mi_Killed"), 1);
    EXPECT_EQ(Bs<int32_t>(s, "mi_Generated"), 4);
    // These are the starting x values without the removed 2. Speeds were 10 times x, so position,
    // speed and variant can each be checked against the same bat.
    const float xs[] = {0, 1, 3, 4};
    const int32_t subs[] = {0, 1, 3, 4};
    for (uint32_t i = 0; i < 4; i++)
    {
        EXPECT_EQ(Bs<MATH_tdst_Vector>(s, "mv_BatPos", i).x, xs[i]) << i;
        EXPECT_EQ(Bs<MATH_tdst_Vector>(s, "mv_BatSpeed", i).x, 10 * xs[i]) << i;
        EXPECT_EQ(BirdsDoubles::SubObject[int32_t(i)], subs[i]) << i;
    }
    // Five bats used the places 0 to 4. With four left, the last place must be switched off.
    EXPECT_FALSE(BirdsDoubles::Enabled[4]);
    fn_RemoveBat(s, 7, 1);
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 4) << "no such bat";
}

TEST_F(BatSwarmTest, WakeGivesThreeRunsOfVariants)
{
    OBJ_tdst_GameObject* s = SwarmOf(9);
    Bs<int32_t>(s, "mi_ForceWake") = 1;
    Run(s, Birds_C_Key_BatSwarm_Wake, 1);
    // With nine bats the variant is index / 4 + 1 in whole numbers: two runs of four and a last
    // run of one. These replace the variants given by SwarmOf.
    const int32_t expected[] = {1, 1, 1, 1, 2, 2, 2, 2, 3};
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(BirdsDoubles::SubObject[i], expected[i]) << i;
    EXPECT_EQ(Bs<int32_t>(s, "mb_Awake"), 1);
    EXPECT_EQ(Track(s, 2), Fn(Birds_C_Key_BatSwarm_Fly));
    EXPECT_EQ(Track(s, 3), Fn(Birds_C_Key_st_BatSwarm_Attack));
    EXPECT_EQ(Track(s, 1), nullptr);
    EXPECT_EQ(m_Bench->SoundsStarted().at(0).Event, uint32_t(Birds_C_SoundSwarmWake));
}

TEST_F(BatSwarmTest, SwordKillsOneBatAtMostEveryTwentiethOfASecond)
{
    OBJ_tdst_GameObject* s = SwarmOf(6);
    // Bats 1 and 4 are brought close to the origin, 0.3 above and below it, while the others stay
    // where SwarmOf put them. Two bats are in reach, yet one frame may kill just one.
    Bs<MATH_tdst_Vector>(s, "mv_BatPos", 1) = {0, 0, 0.3f};
    Bs<MATH_tdst_Vector>(s, "mv_BatPos", 4) = {0, 0, -0.3f};
    Bs<int32_t>(s, "mi_SwarmFlags") = Swarm_C_FlagAttack;
    Bs<float>(s, "mf_HurtInterval") = 2.0f;
    Bs<float>(s, "mf_KillTime") = 0.0f;
    BirdsDoubles::ActiveZones[m_Sword] = 8;
    // The hero stands far from all the bats, whose x goes no higher than 5, so none is close
    // enough to hurt him.
    Place(m_Hero, {30, 0, 0});
    fix::ScriptBench::SetTrack(s, 3, Birds_C_Key_st_BatSwarm_Attack);
    m_Bench->Frame();
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 5);
    // At 100.04 the interval since the first kill has not run out; at 100.05 it has, and the
    // second bat falls.
    SetClock(100.04f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 5) << "too soon";
    SetClock(100.05f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 4);
    EXPECT_EQ(Bs<int32_t>(s, "mi_Killed"), 2);
    size_t killSounds = 0;
    for (const fix::SoundEvent& e : m_Bench->SoundsStarted())
        killSounds += e.Event == uint32_t(Birds_C_SoundBatKilled);
    EXPECT_EQ(killSounds, 2u);
}

TEST_F(BatSwarmTest, KillingTheLastBatEndsTheSwarmOnce)
{
    OBJ_tdst_GameObject* s = SwarmOf(1);
    Bs<MATH_tdst_Vector>(s, "mv_BatPos", 0) = {0, 0, 0};
    Bs<int32_t>(s, "mi_SwarmFlags") = Swarm_C_FlagAttack;
    Bs<int32_t>(s, "mb_Awake") = 1;
    BirdsDoubles::ActiveZones[m_Sword] = 8;
    fix::ScriptBench::SetTrack(s, 3, Birds_C_Key_st_BatSwarm_Attack);
    m_Bench->Frame();
    // The second frame shows that the end is not repeated: the kill count stays 1 and the end
    // sound is heard once.
    m_Bench->Frame();
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 0);
    EXPECT_EQ(Bs<int32_t>(s, "mi_Killed"), 1);
    EXPECT_EQ(Bs<int32_t>(s, "mb_Awake"), 0);
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmMode"), Swarm_C_Gone);
    EXPECT_EQ(Track(s, 3), nullptr);
    size_t endSounds = 0;
    for (const fix::SoundEvent& e : m_Bench->SoundsStarted())
        endSounds += e.Event == uint32_t(Birds_C_SoundSwarmIdle);
    EXPECT_EQ(endSounds, 1u);
}

TEST_F(BatSwarmTest, FewerThanFourBatsLeave)
{
    // Three bats are too few to attack, so a single frame turns the swarm to leaving and empties
    // track 3 without any swing of the sword.
    OBJ_tdst_GameObject* s = SwarmOf(3);
    Bs<int32_t>(s, "mi_SwarmFlags") = Swarm_C_FlagAttack;
    fix::ScriptBench::SetTrack(s, 3, Birds_C_Key_st_BatSwarm_Attack);
    m_Bench->Frame();
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmMode"), Swarm_C_Leaving);
    EXPECT_EQ(Track(s, 3), nullptr);
}

TEST_F(BatSwarmTest, HurtsTheHeroWhileABatIsClose)
{
    OBJ_tdst_GameObject* s = SwarmOf(5);
    Bs<MATH_tdst_Vector>(s, "mv_BatPos", 3) = {0, 0, 1.5f};
    Bs<int32_t>(s, "mi_SwarmFlags") = Swarm_C_FlagAttack;
    // With the last hurt at 100 and an interval of 2, the next one is due at 102, the time set for
    // the frame below.
    Bs<float>(s, "mf_HurtTime") = 100.0f;
    Bs<float>(s, "mf_HurtInterval") = 2.0f;
    fix::ScriptBench::SetTrack(s, 3, Birds_C_Key_st_BatSwarm_Attack);
    SetClock(102.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    const auto hurts = Held(m_Hero, 1, Flock_C_Msg_HurtHero.i_Id);
    ASSERT_EQ(hurts.size(), 1u);
    EXPECT_EQ(hurts[0].f_ValueA, 5.0f);
    EXPECT_EQ(hurts[0].pst_Sender.Get(), s);
    // The interval gets shorter after a hurt, from 2 to 1.75 s.
    EXPECT_EQ(Bs<float>(s, "mf_HurtInterval"), 1.75f);
    // Guarding, the interval is 3 s.
    HeroInt("mi_BehaviourClass") = 15;
    // 102 + 1.75 = 103.75, the moment the next hurt falls due.
    SetClock(103.75f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Bs<float>(s, "mf_HurtInterval"), 3.0f);
}

TEST_F(BatSwarmTest, KilledCountIsKeptUnderTheOwnerKey)
{
    OBJ_tdst_GameObject* s = Swarm();
    Bs<int32_t>(s, "mk_OwnerKey") = int32_t(OwnerKey);
    Bs<int32_t>(s, "mi_Killed") = 4;
    fix::ScriptBench::SetTrack(s, 0, Birds_C_Key_BatSwarm_ProcessMessages);
    Send(s, Msg(C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id));
    m_Bench->Frame();
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(OwnerKey));

    // A second object with the same key shows that the count travels through the stored state and
    // not through the first swarm's variables.
    OBJ_tdst_GameObject* reloaded = Swarm();
    Bs<int32_t>(reloaded, "mk_OwnerKey") = int32_t(OwnerKey);
    fn_LoadKilledCount(reloaded);
    EXPECT_EQ(Bs<int32_t>(reloaded, "mi_Killed"), 4);
}

TEST_F(BatSwarmTest, FlightMovesTheBatsAndPlacesThem)
{
    OBJ_tdst_GameObject* s = SwarmOf(4);
    Bs<float>(s, "mf_SpeedMin") = 3.0f;
    Bs<float>(s, "mf_SpeedMax") = 10.0f;
    Bs<float>(s, "mf_FlightGain") = 1.0f;
    Bs<float>(s, "mf_SteerSpeedMax") = 10.0f;
    Bs<float>(s, "mf_SteerGain") = 1.0f;
    // The bats start at y 0 and the hero stands at y 20, so any positive y after the flight means
    // they moved toward him.
    Place(m_Hero, {0, 20, 0});
    Run(s, Birds_C_Key_BatSwarm_Fly);
    for (uint32_t i = 0; i < 4; i++)
    {
        const MATH_tdst_Vector p = Bs<MATH_tdst_Vector>(s, "mv_BatPos", i);
        EXPECT_GT(p.y, 0.0f) << i << " toward the hero";
        EXPECT_EQ(BirdsDoubles::Placed[int32_t(i)].y, p.y) << i;
    }
    // The swarm's own object follows bat 0.
    EXPECT_EQ(Pos(s).x, Bs<MATH_tdst_Vector>(s, "mv_BatPos", 0).x);
    EXPECT_EQ(HeroInt("mi_NoObjectSearch"), 1);
}

TEST_F(BatSwarmTest, ResetKillsEveryBatAndLeaveOnlyWhilePresent)
{
    OBJ_tdst_GameObject* s = SwarmOf(4);
    OBJ_tdst_GameObject* other = SwarmOf(4);
    Bs<int32_t>(other, "mi_SwarmMode") = Swarm_C_Present;
    fix::ScriptBench::SetTrack(s, 0, Birds_C_Key_BatSwarm_ProcessMessages);
    fix::ScriptBench::SetTrack(other, 0, Birds_C_Key_BatSwarm_ProcessMessages);
    fix::ScriptBench::SetTrack(s, 3, Birds_C_Key_st_BatSwarm_Attack);
    // Both messages are handled in the same frame by two separate swarms. The reset removes all
    // four bats and counts them as killed; the leave changes the mode and sets the separation
    // radius to 1.
    Send(s, Msg(Swarm_C_Msg_Reset.i_Type, Swarm_C_Msg_Reset.i_Id, 0.0f, Swarm_C_ResetParam));
    Send(other, Msg(Swarm_C_Msg_Leave.i_Type, Swarm_C_Msg_Leave.i_Id));
    m_Bench->Frame();
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 0);
    EXPECT_EQ(Bs<int32_t>(s, "mi_Killed"), 4);
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmMode"), Swarm_C_Gone);
    EXPECT_EQ(Track(s, 3), nullptr);
    EXPECT_EQ(Bs<int32_t>(other, "mi_SwarmMode"), Swarm_C_Leaving);
    EXPECT_EQ(Bs<float>(other, "mf_SeparationRadius"), 1.0f);
    // A swarm already leaving ignores a second leave.
    Bs<float>(other, "mf_SeparationRadius") = 5.0f;
    Send(other, Msg(111, 0));
    m_Bench->Frame();
    // A leave that was carried out would have set the radius to 1 again, so the 5 written before
    // it shows the message was ignored.
    EXPECT_EQ(Bs<float>(other, "mf_SeparationRadius"), 5.0f);
}

TEST_F(BatSwarmTest, TwoSwingsScatterTheSwarm)
{
    OBJ_tdst_GameObject* s = SwarmOf(6);
    Bs<int32_t>(s, "mi_SwarmFlags") = Swarm_C_FlagAttack;
    // This lies ahead of all the clock times used here, so the interval between kills has not run
    // out and the swings kill no bat.
    Bs<float>(s, "mf_KillTime") = 200.0f;
    Place(m_Hero, {30, 0, 0});
    fix::ScriptBench::SetTrack(s, 3, Birds_C_Key_st_BatSwarm_Attack);
    // A swing counts when the sword becomes active, not in each frame it stays so: on at 100.0,
    // off, on again at 100.2 makes two, and 100.5 adds none.
    const std::pair<float, bool> frames[] = {{100.0f, true}, {100.1f, false}, {100.2f, true}, {100.5f, true}};
    for (const auto& [now, active] : frames)
    {
        SetClock(now, 1.0f / 60.0f);
        BirdsDoubles::ActiveZones[m_Sword] = active ? 8 : 0;
        m_Bench->Frame();
    }
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwingCount"), 2);
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmFlags"), Swarm_C_FlagAttack) << "0.7 s not yet over";
    // 100.9 is 0.7 s after the second swing began at 100.2, which is when the scatter is due.
    SetClock(100.9f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmFlags"), Swarm_C_FlagScatter);
    EXPECT_EQ(Bs<float>(s, "mf_SeparationRadius"), 9.0f);
    // Two seconds on the swarm attacks again.
    SetClock(102.9f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Bs<int32_t>(s, "mi_SwarmFlags"), Swarm_C_FlagAttack);
    EXPECT_EQ(Bs<float>(s, "mf_SeparationRadius"), 0.25f);
}

// The other description's procedures are the swarm's own: the steering is
// the separation push, the removal counts a kill in mode 1, the saved state
// is the killed count.
TEST_F(BatSwarmTest, TheOtherNamesSteerRemoveAndSaveAsTheSwarmDoes)
{
    OBJ_tdst_GameObject* s = SwarmOf(3);
    MATH_tdst_Vector push{};
    // The last argument is a squared distance. The bats are 1 and 2 away, and with 4 the one at
    // exactly 2 is left out. The push is this bat's x minus the other's, 0 - 1 = -1.
    fn_SwarmSteer(s, &push, 0, 4.0f);
    EXPECT_EQ(push.x, -1.0f) << "only the bat 1 away is within 2";
    // Within 3 both bats count: -1 - 2 = -3. The vector still held -1 from the first call, so -3
    // rather than -4 shows that it is written afresh.
    fn_SwarmSteer(s, &push, 0, 9.0f);
    EXPECT_EQ(push.x, -3.0f);

    // Starts at 5 so that the 0 expected below must have been written by the removal.
    int32_t out = 5;
    fn_SwarmRemoveBat(s, &out, 0, 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Bs<int32_t>(s, "mi_BatCount"), 2);
    EXPECT_EQ(Bs<MATH_tdst_Vector>(s, "mv_BatPos", 0).x, 1.0f);
    // Takes away another bat, but the killed count stays at the 1 from the call before, and that
    // is the number saved and loaded below.
    fn_SwarmRemoveBat(s, &out, 0, 0);
    EXPECT_EQ(Bs<int32_t>(s, "mi_Killed"), 1) << "mode 0 is no kill";

    Bs<int32_t>(s, "mk_OwnerKey") = int32_t(OwnerKey);
    fn_SwarmSaveState(s);
    OBJ_tdst_GameObject* reloaded = Swarm();
    Bs<int32_t>(reloaded, "mk_OwnerKey") = int32_t(OwnerKey);
    fn_LoadKilledCount(reloaded);
    EXPECT_EQ(Bs<int32_t>(reloaded, "mi_Killed"), 1);
}
