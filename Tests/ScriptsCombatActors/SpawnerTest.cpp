// The spawner: batches and replacements, the choice of spots, entry delays,
// the saved state, progress and end notices, resets and actors that leave
// alive.
#include "AIfunctions_msg.h"
#include "ActorsBench.h"
#include "GameFlowManagers.h"
#include "SornManVars.h"
#include "Spawner.h"

namespace
{
constexpr uint32_t SpawnerKey = 0x0E01F100;
constexpr uint32_t CameraKey = 0xcc000403;

// Each test starts with the hero at the origin and the camera at (0, -10) looking along +y, so the
// hero is in its sight and places with y below -10 lie behind it. Tests write the spawner's
// variables by name, run its script functions or frames, then read back variables, message boxes
// and recorded calls.
class SpawnerBench : public ActorsBench
{
protected:
    void SetUp() override
    {
        ActorsBench::SetUp();
        m_Spawner = m_Bench->Object(SpawnerKey, Spawner_Vars);
        m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        m_Camera = m_Bench->Plain(CameraKey);
        Place(m_Camera, 0.0f, -10.0f);
        const MATH_tdst_Vector north{0.0f, 1.0f, 0.0f};
        AI_OBJSetSight(m_Camera, &north);
        Place(m_Hero, 0.0f, 0.0f);
        m_Template = At(0.0f, 50.0f);
        AI_gul_WorldLoadCounter++;
    }
    // Gives a reference straight into the spawner's variable buffer, so it serves to read and to
    // write. T has to match the declared type of the variable, as nothing here converts it.
    template <class T> T& Spw(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Spawner), SCR_Var(Spawner_Vars, name), i);
    }
    Ptr32<OBJ_tdst_GameObject>& SpwObj(std::string_view name, uint32_t i = 0)
    {
        return Spw<Ptr32<OBJ_tdst_GameObject>>(name, i);
    }
    // Entries with the template and spots in a row far east of the hero.
    void Entries(int32_t n, int32_t maxAlive)
    {
        for (int32_t i = 0; i < n; i++)
        {
            SpwObj("mo_EntryTemplate", static_cast<uint32_t>(i)) = m_Template;
            OBJ_tdst_GameObject* spot = m_Bench->Plain(m_NextKey++);
            Place(spot, 20.0f + static_cast<float>(i), 0.0f);
            SpwObj("mo_EntrySpot", static_cast<uint32_t>(i)) = spot;
        }
        Spw<int32_t>("mi_MaxAlive") = maxAlive;
        // Init runs last because it derives mi_EntryCount from the entries filled in above. A test
        // that removes a spot or adds alternates afterwards runs it again.
        Run(Spawner_C_Key_Spawner_Init);
    }
    // Puts the function on track 1 for one frame, then empties the track so that later frames do
    // not run it again.
    void Run(uint32_t key)
    {
        fix::ScriptBench::SetTrack(m_Spawner, 1, key);
        m_Bench->Frame();
        fix::ScriptBench::SetTrack(m_Spawner, 1, 0);
    }
    // A running total: deaths do not lower it, so a replacement shows as a rise by one.
    size_t Created() const { return m_Bench->ObjectsCreated().size(); }
    // The actor held for entry i, or null. This hides the Actor() of the base bench, so a test
    // that wants that one has to write ActorsBench::Actor().
    OBJ_tdst_GameObject* Actor(int32_t i) { return SpwObj("mo_EntryActor", static_cast<uint32_t>(i)); }
    OBJ_tdst_GameObject* Listener()
    {
        return m_Bench->Object(m_NextKey++, StubVars);
    }

    OBJ_tdst_GameObject* m_Spawner = nullptr;
    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_Camera = nullptr;
    OBJ_tdst_GameObject* m_Template = nullptr;
};

// The first argument of each call, in call order. Arguments are logged as doubles, so the flag
// masks are compared as doubles too.
std::vector<double> RulesGiven(const fix::ScriptBench& bench)
{
    std::vector<double> out;
    for (const fix::BuiltinCall& c : bench.CallsOf("fn_SornManSetRules"))
        out.push_back(c.Args[0]);
    return out;
}
} // namespace

TEST_F(SpawnerBench, TheFirstFrameFillsTheBatchAndEachDeathBringsOneMore)
{
    Entries(10, 3);
    EXPECT_EQ(Spw<int32_t>("mi_EntryCount"), 10);
    fn_StartGeneration(m_Spawner);
    // Starting engages all ten entries, not just the three that may be alive at once.
    EXPECT_EQ(Int("mi_EngagedCount"), 10);
    m_Bench->Frame();
    EXPECT_EQ(Created(), 3u);
    EXPECT_EQ(Spw<int32_t>("mi_AliveCount"), 3);
    // The first batch keeps its rules; later actors get 0xc000 too.
    EXPECT_EQ(RulesGiven(*m_Bench), (std::vector<double>(3, double(0x2000000))));
    ASSERT_NE(Actor(0), nullptr);
    std::vector<AI_tdst_Message> setup = fix::ScriptBench::Messages(Actor(0));
    ASSERT_FALSE(setup.empty());
    EXPECT_EQ(setup[0].i_Id, Spawner_C_Msg_Setup.i_Id);
    EXPECT_EQ(setup[0].pst_Sender.Get(), m_Spawner);
    // Three alive is the maximum, so this frame makes nobody.
    m_Bench->Frame();
    EXPECT_EQ(Created(), 3u);

    // The counts change at once with the death, while the replacement waits for the next frame.
    ChildActorKilled(m_Spawner, Actor(1));
    EXPECT_EQ(Spw<int32_t>("mi_KilledCount"), 1);
    EXPECT_EQ(Spw<int32_t>("mi_AliveCount"), 2);
    EXPECT_EQ(Int("mi_EngagedCount"), 9);
    m_Bench->Frame();
    EXPECT_EQ(Created(), 4u);
    EXPECT_EQ(RulesGiven(*m_Bench).back(), double(0x2000000 | 0xc000));
    // An actor it never made changes nothing.
    ChildActorKilled(m_Spawner, ActorsBench::Actor());
    // Still three: two survivors and the replacement made above.
    EXPECT_EQ(Spw<int32_t>("mi_AliveCount"), 3);
}

TEST_F(SpawnerBench, AnEntryWithoutAnyPlaceCountsAsKilledNotAlive)
{
    Entries(2, 2);
    // Entries() has already run Init with both spots in place, so Init runs again on the changed
    // data. There are no alternates either, which leaves entry 1 with nowhere to go.
    SpwObj("mo_EntrySpot", 1) = nullptr;
    Run(Spawner_C_Key_Spawner_Init);
    fn_StartGeneration(m_Spawner);
    m_Bench->Log.clear();
    m_Bench->Frame();
    EXPECT_TRUE(Logged("AI Error: {Spawner} No WP found where to put the actor"));
    EXPECT_EQ(Spw<int32_t>("mi_AliveCount"), 1);
    // The entry is written off as killed and leaves the engaged count, 2 - 1 = 1. Were it left
    // open, the remaining count could not come down to 0.
    EXPECT_EQ(Spw<int32_t>("mi_KilledCount"), 1);
    EXPECT_EQ(Int("mi_EngagedCount"), 1);
    ChildActorKilled(m_Spawner, Actor(0));
    EXPECT_EQ(fn_iGetRemainingCount(m_Spawner), 0);
}

TEST_F(SpawnerBench, ASpotNearTheHeroMovesToARestedAlternateOutOfTheCamerasSight)
{
    Entries(1, 1);
    // Just inside the distance of 3 from the hero, so the entry's own spot is refused.
    Place(SpwObj("mo_EntrySpot", 0), 2.9f, 0.0f);
    OBJ_tdst_GameObject* alt[3];
    // The first lies ahead of the camera at (0, -10), the other two behind it, so the time of last
    // use decides between those two.
    const float where[3][2] = {{0.0f, 5.0f}, {0.0f, -20.0f}, {5.0f, -20.0f}};
    for (uint32_t i = 0; i < 3; i++)
    {
        alt[i] = m_Bench->Plain(m_NextKey++);
        Place(alt[i], where[i][0], where[i][1]);
        SpwObj("mo_AltSpots", i) = alt[i];
    }
    // Init counts the alternates, so it has to run after they are filled in.
    Run(Spawner_C_Key_Spawner_Init);
    EXPECT_EQ(Spw<int32_t>("mi_AltSpotCount"), 3);
    // Seen by the camera; used 5 s ago; used 6 s ago.
    Spw<float>("mf_AltSpotUsed", 1) = 95.0f;
    Spw<float>("mf_AltSpotUsed", 2) = 94.0f;
    // The clock stands at 100: 5 s of rest are not enough for spot 1, while 6 s are for spot 2.
    EXPECT_EQ(fn_ChooseSpawnSpot(m_Spawner, 0), alt[2]);
    // None free: alternate (entry modulo count).
    Spw<float>("mf_AltSpotUsed", 2) = 99.0f;
    // Spot 2 now has 1 s of rest, so the fallback takes 0 % 3 = 0, even though the camera sees
    // that spot. Entry 4 gives 4 % 3 = 1.
    EXPECT_EQ(fn_ChooseSpawnSpot(m_Spawner, 0), alt[0]);
    EXPECT_EQ(fn_ChooseSpawnSpot(m_Spawner, 4), alt[1]);
    // Far from both main actors the entry keeps its own spot.
    Place(SpwObj("mo_EntrySpot", 0), 3.0f, 0.0f);
    // At exactly 3 the spot already counts as far enough.
    EXPECT_EQ(fn_ChooseSpawnSpot(m_Spawner, 0), SpwObj("mo_EntrySpot", 0).Get());
    // Creating at an alternate stamps its use.
    EXPECT_NE(fn_CreateSpawnedActor(m_Spawner, m_Template, nullptr, alt[1], 1), nullptr);
    EXPECT_FLOAT_EQ(Spw<float>("mf_AltSpotUsed", 1), 100.0f);
}

TEST_F(SpawnerBench, AnEntryDelayUnderTheHeroPowerWaitsThreeSecondsFromTheLastDeath)
{
    Entries(2, 1);
    // Long enough that this delay cannot explain the second actor, which comes at 108.05, less
    // than 10 s after the start at 100 and after the death at 105.
    Spw<float>("mf_EntryDelay", 1) = 10.0f;
    Int("mi_HeroPowerActive") = 1;
    fn_StartGeneration(m_Spawner);
    m_Bench->Frame();
    ASSERT_EQ(Created(), 1u);
    // The death falls 5 s after the start. Counted from the start, the three seconds would be over
    // already; counted from the death, they end at 108.
    SetClock(105.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    ChildActorKilled(m_Spawner, Actor(0));
    m_Bench->Frame();
    // 2.9 s after the death, still too early; the next frame, at 108.05, is past the wait.
    SetClock(107.9f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Created(), 1u);
    SetClock(108.05f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Created(), 2u);
}

TEST_F(SpawnerBench, TheSavedStateResumesAtTheKilledCount)
{
    Entries(10, 3);
    Spw<int32_t>("mk_SpawnerKey") = 0x0E01F0F2;
    Spw<int32_t>("mi_KilledCount") = 4;
    Spw<int32_t>("mb_Running") = 1;
    fn_SaveSpawnerState(m_Spawner);
    // Wiped, so that the values checked after the load have to come from the saved record.
    Spw<int32_t>("mi_KilledCount") = Spw<int32_t>("mi_NextEntry") = Spw<int32_t>("mb_Running") = 0;
    // A stale count that loading has to clear. Actors alive at the time of saving do not come
    // back; generation goes on from entry 4, the killed count.
    Spw<int32_t>("mi_AliveCount") = 2;
    fn_LoadSpawnerState(m_Spawner);
    EXPECT_EQ(Spw<int32_t>("mi_NextEntry"), 4);
    EXPECT_EQ(fn_iGetRemainingCount(m_Spawner), 6);
    EXPECT_EQ(Spw<int32_t>("mi_AliveCount"), 0);
    // A state saved as running is resumed by a start message in the spawner's own box.
    EXPECT_EQ(fix::ScriptBench::Messages(m_Spawner).back().i_Type, Spawner_C_MsgStart);

    // A record counting more deaths than entries ends at the last entry.
    Spw<int32_t>("mi_KilledCount") = 50;
    fn_SaveSpawnerState(m_Spawner);
    fn_LoadSpawnerState(m_Spawner);
    // 50 is cut to the 10 entries, which keeps the remaining count at 10 - 10 = 0 instead of
    // negative.
    EXPECT_EQ(Spw<int32_t>("mi_KilledCount"), 10);
    EXPECT_EQ(fn_iGetRemainingCount(m_Spawner), 0);
}

TEST_F(SpawnerBench, TheLastDeathReportsLateThenRunsTheEventsTheListenersAndTheStop)
{
    Entries(3, 3);
    OBJ_tdst_GameObject* progress = Listener();
    OBJ_tdst_GameObject* chained[2] = {Listener(), Listener()};
    SpwObj("mo_ProgressListener") = progress;
    for (uint32_t i = 0; i < 2; i++)
    {
        SpwObj("mo_Listener", i) = chained[i];
        // Kinds 1 and 2 select the message types 110 and 111 checked below.
        Spw<int32_t>("mi_ListenerKind", i) = static_cast<int32_t>(i) + 1;
    }
    Spw<int32_t>("mi_EventAllKilled") = 7;
    Spw<int32_t>("mi_EventMostKilled") = 9;
    fn_StartGeneration(m_Spawner);
    m_Bench->Frame();
    // Emptied of anything the start has sent, so that the two deaths alone account for the
    // messages counted.
    AI_MSGClearBox(progress);
    for (int32_t i = 0; i < 2; i++)
        ChildActorKilled(m_Spawner, Actor(i));
    std::vector<AI_tdst_Message> shares = fix::ScriptBench::Messages(progress);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_FLOAT_EQ(shares[0].f_ValueA, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(shares[1].f_ValueA, 2.0f / 3.0f);
    // Three entries: the most-killed event never comes before the last.
    EXPECT_TRUE(ActorsDoubles::Relayed.empty());

    AI_MSGClearBox(m_Spawner);
    ChildActorKilled(m_Spawner, Actor(2));
    // The earlier shares were in the box at once; the full share goes out as a delayed send of 2 s
    // instead.
    ASSERT_EQ(ActorsDoubles::DelayedSent.size(), 1u);
    EXPECT_EQ(ActorsDoubles::DelayedSent[0].Target, progress);
    EXPECT_FLOAT_EQ(ActorsDoubles::DelayedSent[0].Message.f_ValueA, 1.0f);
    EXPECT_FLOAT_EQ(ActorsDoubles::DelayedSent[0].Delay, 2.0f);
    // One event in all, the all-killed 7: the most-killed 9 is not relayed along with it.
    ASSERT_EQ(ActorsDoubles::Relayed.size(), 1u);
    EXPECT_EQ(ActorsDoubles::Relayed[0].i_Param, 7);
    EXPECT_EQ(fix::ScriptBench::Messages(chained[0]).back().i_Type, 110);
    EXPECT_EQ(fix::ScriptBench::Messages(chained[1]).back().i_Type, 111);
    EXPECT_EQ(fix::ScriptBench::Messages(chained[1]).back().pst_Object.Get(), m_Spawner);
    EXPECT_EQ(fix::ScriptBench::Messages(m_Spawner).back().i_Type, Spawner_C_MsgStop);
    EXPECT_EQ(Int("mi_FightOver"), 1);
    EXPECT_EQ(Int("mi_EngagedCount"), 0);
}

TEST_F(SpawnerBench, WithoutEntriesNoProgressIsTold)
{
    // With no entries the share would be a division by zero, so nothing may go out, neither at
    // once nor delayed.
    Entries(0, 0);
    OBJ_tdst_GameObject* progress = Listener();
    SpwObj("mo_ProgressListener") = progress;
    fn_SendSpawnProgress(m_Spawner);
    EXPECT_TRUE(fix::ScriptBench::Messages(progress).empty());
    EXPECT_TRUE(ActorsDoubles::DelayedSent.empty());
    // Two entries and none killed make a valid share, 0 / 2 = 0, which is sent.
    Spw<int32_t>("mi_EntryCount") = 2;
    fn_SendSpawnProgress(m_Spawner);
    ASSERT_EQ(fix::ScriptBench::Messages(progress).size(), 1u);
    EXPECT_FLOAT_EQ(fix::ScriptBench::Messages(progress)[0].f_ValueA, 0.0f);
}

TEST_F(SpawnerBench, WithSixEntriesTheMostKilledEventComesAtTheFifthDeath)
{
    Entries(6, 6);
    Spw<int32_t>("mi_EventMostKilled") = 9;
    fn_StartGeneration(m_Spawner);
    m_Bench->Frame();
    // Four of six are too few; the fifth death, with one entry left, brings the event.
    for (int32_t i = 0; i < 4; i++)
        ChildActorKilled(m_Spawner, Actor(i));
    EXPECT_TRUE(ActorsDoubles::Relayed.empty());
    ChildActorKilled(m_Spawner, Actor(4));
    ASSERT_EQ(ActorsDoubles::Relayed.size(), 1u);
    EXPECT_EQ(ActorsDoubles::Relayed[0].i_Param, 9);
}

TEST_F(SpawnerBench, AResetCountsAllKilledAndLeavesTheActorsAlive)
{
    Entries(4, 2);
    OBJ_tdst_GameObject* progress = Listener();
    SpwObj("mo_ProgressListener") = progress;
    // The function on track 0 reads the box; without it the reset message would have no effect.
    fix::ScriptBench::SetTrack(m_Spawner, 0, Spawner_C_Key_Spawner_ProcessMessages);
    fn_StartGeneration(m_Spawner);
    m_Bench->Frame();
    ASSERT_EQ(Int("mi_EngagedCount"), 4);
    AI_MSGSendTypeIdParam(m_Spawner, Spawner_C_Msg_Reset.i_Type, Spawner_C_Msg_Reset.i_Id, Spawner_C_ResetAll);
    m_Bench->Frame();
    EXPECT_EQ(Spw<int32_t>("mi_KilledCount"), 4);
    EXPECT_EQ(Spw<int32_t>("mb_Running"), 0);
    EXPECT_NE(Actor(0), nullptr);
    // The two entries not yet made leave the engaged count, while the two living actors stay in
    // it.
    EXPECT_EQ(Int("mi_EngagedCount"), 2);
    // A later death still counts, but the share stays whole.
    AI_MSGClearBox(progress);
    ChildActorKilled(m_Spawner, Actor(0));
    // Five killed of four entries would be a share of 1.25, so the share has to be capped at 1.
    EXPECT_EQ(Spw<int32_t>("mi_KilledCount"), 5);
    ASSERT_FALSE(fix::ScriptBench::Messages(progress).empty());
    EXPECT_FLOAT_EQ(fix::ScriptBench::Messages(progress).back().f_ValueA, 1.0f);
}

TEST_F(SpawnerBench, AnActorLeavingAliveQueuesItsEntryAgain)
{
    Entries(4, 2);
    fn_StartGeneration(m_Spawner);
    m_Bench->Frame();
    ASSERT_EQ(Spw<int32_t>("mi_NextEntry"), 2);
    OBJ_tdst_GameObject* first = Actor(0);
    OBJ_tdst_GameObject* last = Actor(1);
    // A departure is told by the same call as a death; the life value 2 set here is what makes it
    // a departure.
    ActorsDoubles::Life[first] = 2;
    // Not the last generated: the last one moves into its place.
    ChildActorKilled(m_Spawner, first);
    // Going back by one entry needs slot 1 free for the next actor, so the last actor moves from
    // slot 1 to slot 0 and keeps being tracked there.
    EXPECT_EQ(Spw<int32_t>("mi_NextEntry"), 1);
    EXPECT_EQ(Actor(0), last);
    EXPECT_EQ(Actor(1), nullptr);
    EXPECT_EQ(Spw<int32_t>("mi_KilledCount"), 0);
    EXPECT_EQ(Int("mi_EngagedCount"), 4);
    m_Bench->Frame();
    EXPECT_EQ(Created(), 3u);
    EXPECT_NE(Actor(1), nullptr);
}

TEST_F(SpawnerBench, TheMessageBoxStartsStopsAndSwitches)
{
    Entries(3, 1);
    fix::ScriptBench::SetTrack(m_Spawner, 0, Spawner_C_Key_Spawner_ProcessMessages);
    // The Global's mode bits 0 and 1 keep it from starting.
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mi_DebugToggles")) = 2;
    AI_MSGSendTypeId(m_Spawner, Spawner_C_MsgStart, 0);
    m_Bench->Frame();
    EXPECT_EQ(Spw<int32_t>("mb_Running"), 0);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mi_DebugToggles")) = 0;
    AI_MSGSendTypeId(m_Spawner, Spawner_C_Msg_On.i_Type, Spawner_C_Msg_On.i_Id);
    m_Bench->Frame();
    EXPECT_EQ(Spw<int32_t>("mb_Running"), 1);
    // Switching on while already running is noted as a restart request; the three entries are not
    // engaged a second time.
    AI_MSGSendTypeId(m_Spawner, Spawner_C_Msg_On.i_Type, Spawner_C_Msg_On.i_Id);
    m_Bench->Frame();
    EXPECT_EQ(Spw<int32_t>("mi_RestartRequested"), 1);
    EXPECT_EQ(Int("mi_EngagedCount"), 3);

    AI_MSGSendTypeId(m_Spawner, Spawner_C_MsgStop, 0);
    m_Bench->Frame();
    EXPECT_EQ(Spw<int32_t>("mb_Running"), 0);
    EXPECT_EQ(Spw<int32_t>("mb_ExtraRules"), 1);
    // One actor is alive, the most allowed here; the two entries still waiting are taken off the
    // three engaged.
    EXPECT_EQ(Int("mi_EngagedCount"), 1);
    AI_MSGSendTypeId(m_Spawner, Spawner_C_Msg_SwitchOff.i_Type, Spawner_C_Msg_SwitchOff.i_Id);
    m_Bench->Frame();
    EXPECT_EQ(fn_bIsSpawnerFinished(m_Spawner), 1);
    EXPECT_EQ(Spw<int32_t>("mi_SpawnerMode"), 2);
}

TEST_F(SpawnerBench, StartingAtInitRunsOnceUnlessAStartIsWaiting)
{
    Entries(2, 1);
    Spw<int32_t>("mi_StartAtInit") = 1;
    Run(Spawner_C_Key_Spawner_Start);
    EXPECT_EQ(Spw<int32_t>("mb_Running"), 1);
    EXPECT_EQ(Int("mi_EngagedCount"), 2);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Spawner)->apst_Tracks[0].Get(),
              AI_pst_FunctionOfKey(Spawner_C_Key_Spawner_ProcessMessages));

    // A start already in the box does it: no second count.
    Spw<int32_t>("mb_Running") = 0;
    Int("mi_EngagedCount") = 0;
    // Takes the message reader off again, so that the second run of the start function has to put
    // it back for the waiting message to be read.
    fix::ScriptBench::SetTrack(m_Spawner, 0, 0);
    AI_MSGSendTypeId(m_Spawner, Spawner_C_MsgStart, 0);
    Run(Spawner_C_Key_Spawner_Start);
    m_Bench->Frame();
    EXPECT_EQ(Spw<int32_t>("mb_Running"), 1);
    // 2 and not 4: had the start function begun the generation as well, the entries would be
    // engaged twice.
    EXPECT_EQ(Int("mi_EngagedCount"), 2);
}

TEST_F(SpawnerBench, AChildSpawnerCountsItselfOnItsParentWhenItStarts)
{
    OBJ_tdst_GameObject* parent = m_Bench->Object(m_NextKey++, Spawner_Vars);
    int32_t& mark = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(parent), SCR_Var(Spawner_Vars, "mi_HeroAttackMark"));
    SpwObj("mo_ParentSpawner") = parent;
    Entries(1, 1);
    Run(Spawner_C_Key_Spawner_Start);
    EXPECT_EQ(mark, 1);
    // A parent whose data ends before the mark is left alone.
    fix::ScriptBench::Instance(parent)->pst_Model->pst_Vars->ul_BufferSize = 38;
    fn_AddProgressSource(parent, m_Spawner);
    EXPECT_EQ(mark, 1);
}

TEST_F(SpawnerBench, AReleasedSornManForgetsItsSpawner)
{
    OBJ_tdst_GameObject* sornMan = m_Bench->Object(m_NextKey++, SornMan_Vars);
    // The model identifies the object as a SornMan, whose variables include the mo_Spawner that
    // the release clears.
    GiveModel(sornMan, Enemy_C_ModelSornMan);
    auto& spawner = *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(sornMan),
                                                           SCR_Var(SornMan_Vars, "mo_Spawner"));
    spawner = m_Spawner;
    fn_ReleaseActor(m_Spawner, sornMan);
    EXPECT_EQ(spawner.Get(), nullptr);
}
