// The Combat_Manager on the script bench: registration, the engagement
// count, the free attack turn, slot expiry, time stamps and watched actors.
#include "AIfunctions_msg.h"
#include "CombatBench.h"
#include "EnemyModels.h"
#include "ScriptVarsWriter.h"

#include <vector>

namespace
{
// The tests set the manager's variables, run one of its functions or a whole frame through Update,
// and compare the variables afterwards. Much depends on the engaged count: above 0 a frame counts
// as a fight, in which claims expire and the ring turns, and at 0 it is calm and clears the attack
// counts and the wave. Times are compared with the bench clock, which starts at 100 and moves when
// a test calls SetClock. Actors may be named by object or by code, and several tests check that
// both lead to the same entry.
constexpr int32_t Attacker = Combat_C_KindAttacker;
constexpr int32_t Target = Combat_C_KindTarget;
// Actor code 1 stands for main actor 0, the hero.
OBJ_tdst_GameObject* const HeroCode = C_ActorCode_Hero;

class CombatManager : public CombatBench
{
protected:
    // Goes over the declared size of the list and counts the entries in use, so gaps left by
    // removed actors do not matter.
    int32_t Listed(std::string_view list)
    {
        int32_t n = 0;
        for (uint32_t i = 0; i < Combat_Var(list).ul_Elements; i++)
            n += Obj(list, i) ? 1 : 0;
        return n;
    }
};
} // namespace

TEST(CombatVarsFile, TheManagerWritesItsVariablesFile)
{
    EXPECT_NO_THROW(fix::WriteVars(fix::VarsFileOf(Combat_Vars)));
    // Pins the end of the manager's variables: a variable added at the end or resized moves it and
    // fails here.
    EXPECT_EQ(SCR_ul_VarsEnd(Combat_Vars), 1808u);
}

TEST(CombatKeys, TheCombatListInstallsBesideTheOthers)
{
    const SCR_tdst_KeyList lists[] = {Combat_KeyList()};
    uint32_t refused = 0;
    EXPECT_TRUE(SCR_b_InstallKeyLists(lists, 1, &refused)) << std::hex << refused;
    EXPECT_NE(AI_pfni_FindCompiledScript(Combat_C_Key_Combat_Manager_Update), nullptr);
    // Leaves an empty script list installed, because the lookup above is not tied to any bench and
    // would go on finding this test's scripts.
    AI_b_InstallCompiledScripts(nullptr, 0);
}

TEST_F(CombatManager, ListsHoldEachActorOnceAndRefuseWhenFull)
{
    OBJ_tdst_GameObject* a = Actor();
    EXPECT_EQ(fn_RegisterCombatActor(m_Manager, a, Attacker), 1);
    // The answer 1 means that the actor is listed, not that it was added just now: the list still
    // has one entry.
    EXPECT_EQ(fn_RegisterCombatActor(m_Manager, a, Attacker), 1);
    EXPECT_EQ(Listed("mo_AttackerList"), 1);
    // Starts at 1 because the first actor already fills one place.
    for (int32_t i = 1; i < Combat_C_MaxAttackers; i++)
        ASSERT_EQ(fn_RegisterCombatActor(m_Manager, Actor(), Attacker), 1);
    EXPECT_EQ(fn_RegisterCombatActor(m_Manager, Actor(), Attacker), 0);
    EXPECT_EQ(Listed("mo_AttackerList"), Combat_C_MaxAttackers);

    for (int32_t i = 0; i < Combat_C_MaxTargets; i++)
        ASSERT_EQ(fn_RegisterCombatActor(m_Manager, Actor(), Target), 1);
    EXPECT_EQ(fn_RegisterCombatActor(m_Manager, Actor(), Target), 0);
    EXPECT_EQ(Listed("mo_TargetList"), Combat_C_MaxTargets);

    m_Bench->Log.clear();
    // An unknown kind also answers 1 although neither list changes, so only the log shows that
    // nothing was registered.
    EXPECT_EQ(fn_RegisterCombatActor(m_Manager, Actor(), 3), 1);
    EXPECT_TRUE(Logged("Unknown type of actor"));
    EXPECT_EQ(Listed("mo_TargetList") + Listed("mo_AttackerList"), Combat_C_MaxTargets + Combat_C_MaxAttackers);
}

TEST_F(CombatManager, ATargetBecomesAMainActorAndLeavesThroughItsCode)
{
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Target), 1);
    // Registering the hero as a target does two things: it lists him and gives him the first main
    // actor place.
    EXPECT_EQ(Obj("mo_MainActor", 0).Get(), m_Hero);
    EXPECT_EQ(fn_iGetMainActorIndex(m_Manager, HeroCode), 0);
    EXPECT_EQ(fn_iGetMainActorIndex(m_Manager, Actor()), -1);
    EXPECT_EQ(fn_iGetMainActorIndex(m_Manager, nullptr), -1);

    // A slot holder hears that its main actor left.
    OBJ_tdst_GameObject* holder = m_Bench->Object(m_NextKey++, Combat_Vars);
    // Filled by hand, since only holders of the leaving main actor's slots are to be told.
    Obj("mo_Attacker", Combat_ul_Slot(2, 0)) = holder;
    Int("mi_WaveState") = 2;
    // The kind comes before the actor here, the other way round from registering. The code finds
    // the entry although it was stored as an object.
    fn_UnregisterCombatActor(m_Manager, Target, HeroCode);
    EXPECT_EQ(Listed("mo_TargetList"), 0);
    EXPECT_FALSE(Obj("mo_MainActor", 0));
    EXPECT_EQ(Int("mi_WaveState"), 0);
    EXPECT_EQ(Int("mi_WaveIndex"), -1);
    const auto box = fix::ScriptBench::Messages(holder);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, Combat_C_Msg_MainActorGone.i_Type);
    EXPECT_EQ(box[0].i_Id, Combat_C_Msg_MainActorGone.i_Id);
    // The message carries the hero's object even though the caller passed his code.
    EXPECT_EQ(box[0].pst_Object.Get(), m_Hero);
}

// An actor listed through its code is found again through its code or its
// object: registering twice keeps one entry, and it leaves the list.
TEST_F(CombatManager, AnEntryStoredAsACodeIsFoundAgain)
{
    EXPECT_EQ(fn_RegisterCombatActor(m_Manager, HeroCode, Attacker), 1);
    EXPECT_EQ(fn_RegisterCombatActor(m_Manager, HeroCode, Attacker), 1);
    // The entry holds the code, so a match needs the code resolved to its object before comparing.
    EXPECT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Attacker), 1);
    EXPECT_EQ(Listed("mo_AttackerList"), 1);
    EXPECT_EQ(Obj("mo_AttackerList", 0).Raw(), 1u) << "the entry keeps the code as passed";
    m_Bench->Log.clear();
    fn_UnregisterCombatActor(m_Manager, Attacker, m_Hero);
    EXPECT_FALSE(Logged("The actor was not found inside the available actor"));
    EXPECT_EQ(Listed("mo_AttackerList"), 0);
    // The second removal finds nothing and logs it, which also proves that the first one took the
    // entry out.
    fn_UnregisterCombatActor(m_Manager, Attacker, m_Hero);
    EXPECT_TRUE(Logged("The actor was not found inside the available actor"));
}

TEST_F(CombatManager, TheEngagedCountReportsAMismatchAndRecountsAtZero)
{
    struct Case
    {
        int32_t from, minus, left, recount;
        bool reported;
    };
    // 2 - 3 leaves -1, which is logged and not raised to 0. 2 - 2 reaches 0 and asks for a
    // recount. 3 - 1 leaves 2 and does neither.
    for (const Case c : {Case{2, 3, -1, 0, true}, Case{2, 2, 0, 1, false}, Case{3, 1, 2, 0, false}})
    {
        Int("mi_EngagedCount") = c.from;
        // Cleared for each case so that a request seen afterwards comes from this call.
        Int("mi_RecountNow") = 0;
        m_Bench->Log.clear();
        fn_DecreaseEngagedCount(m_Manager, c.minus);
        EXPECT_EQ(fn_iGetEngagedCount(m_Manager), c.left);
        EXPECT_EQ(Int("mi_RecountNow"), c.recount) << c.from << " - " << c.minus;
        EXPECT_EQ(Logged("AI Error: Too many to remove. Count mismatch"), c.reported);
    }
}

TEST_F(CombatManager, OneFreeAttackTurnInEightFrames)
{
    std::vector<int32_t> free;
    for (int32_t f = 0; f < 16; f++)
    {
        // Read before the frame runs, so the first value belongs to frame 0. Frames 0 and 8 are
        // free, and after the loop frame 16 is free again.
        free.push_back(fn_bIsCombatFree(m_Manager));
        Update();
    }
    EXPECT_EQ(free, (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(fn_bIsCombatFree(m_Manager), 1);
    // Taking the turn closes it at once, within the same frame, so a second attacker asking now is
    // refused.
    fn_TakeAttackTurn(m_Manager);
    EXPECT_EQ(fn_bIsCombatFree(m_Manager), 0);
    // The turn is back after the next eight frames.
    for (int32_t f = 0; f < 8; f++)
        Update();
    EXPECT_EQ(fn_bIsCombatFree(m_Manager), 1);
}

TEST_F(CombatManager, SlotClaimsExpireAfterOneSecondForTheSkipActorAndFiveForOthers)
{
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Target), 1);
    OBJ_tdst_GameObject* skip = Actor();
    OBJ_tdst_GameObject* other = Actor();
    Obj("mo_SkipActor") = skip;
    Int("mi_WaveSize") = 2;
    // Makes each Update below a fight frame.
    Int("mi_EngagedCount") = 1;
    const uint32_t s0 = Combat_ul_Slot(0, 0), s1 = Combat_ul_Slot(1, 0);
    Obj("mo_Attacker", s0) = skip;
    Obj("mo_Attacker", s1) = other;
    Int("mi_SlotState", s1) = 7;
    Float("mf_SlotValue", s1) = 2.0f;
    Float("mt_SlotTime", s0) = Float("mt_SlotTime", s1) = 100.0f;

    struct Step
    {
        float now;
        bool skipHeld, otherHeld;
    };
    // Both claims date from 100. The skip actor holds at 0.9 s and is out at 1.0 s; the other
    // holds at 4.9 s and is out at 5.0 s. Reaching the limit is enough to expire.
    for (const Step s : {Step{100.9f, true, true}, Step{101.0f, false, true}, Step{104.9f, false, true},
                         Step{105.0f, false, false}})
    {
        SetClock(s.now, 1.0f / 60.0f);
        Int("mi_RecountNow") = 1;
        Update();
        EXPECT_EQ(Obj("mo_Attacker", s0).Get() == skip, s.skipHeld) << s.now;
        EXPECT_EQ(Obj("mo_Attacker", s1).Get() == other, s.otherHeld) << s.now;
        EXPECT_EQ(Int("mi_RecountNow"), 0) << "a fight frame clears the recount";
    }
    // Expiry resets the slot's state and value along with its holder, so the next claimant does
    // not inherit them.
    EXPECT_EQ(Int("mi_SlotState", s1), 0);
    EXPECT_EQ(Float("mf_SlotValue", s1), 0.0f);
}

TEST_F(CombatManager, TheRingTurnsByItsSpinEachFightFrame)
{
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Target), 1);
    Int("mi_EngagedCount") = 1;
    // The phase plus spin x 2 pi x frame time, taken modulo 2 pi into
    // [0, 2 pi): within the turn, past it, past two turns, backwards.
    struct Case
    {
        float phase, spin, dt, turned;
    };
    // The first turn is 0.5 x 6.283185 x 0.25 = 0.785398, so 6.0 becomes 6.785398 and wraps to
    // 0.502213. The third makes three whole turns and ends where it began. The last falls to
    // -0.285398 and wraps up to 5.997787.
    for (const Case c : {Case{6.0f, 0.5f, 0.25f, 6.0f + 0.785398f - 6.283185f}, Case{1.0f, 0.5f, 0.25f, 1.785398f},
                         Case{6.0f, 3.0f, 1.0f, 6.0f}, Case{0.5f, -0.5f, 0.25f, 0.5f - 0.785398f + 6.283185f}})
    {
        Float("mf_LayoutSpin", 0) = c.spin;
        Float("mf_LayoutPhase", 0) = c.phase;
        SetClock(100.0f, c.dt);
        Update();
        EXPECT_NEAR(Float("mf_LayoutPhase", 0), c.turned, 1e-4f) << c.phase << " " << c.spin;
    }
    // No fight: the ring stands.
    Int("mi_EngagedCount") = 0;
    const float before = Float("mf_LayoutPhase", 0);
    Update();
    EXPECT_EQ(Float("mf_LayoutPhase", 0), before);
}

TEST_F(CombatManager, ACalmFrameClearsCountsAndTheWaveButKeepsTheRecount)
{
    Int("mi_AttackCount", 0) = 3;
    Int("mi_AttackCount", 1) = 1;
    Float("mt_FirstAttack") = 50.0f;
    Int("mi_WaveState") = 2;
    Int("mi_WaveIndex") = 3;
    // A fight frame would clear this request. A calm one must leave it, so it is still there when
    // the next fight starts.
    Int("mi_RecountNow") = 1;
    Update();
    EXPECT_EQ(Int("mi_AttackCount", 0) + Int("mi_AttackCount", 1), 0);
    EXPECT_EQ(Float("mt_FirstAttack"), 0.0f);
    EXPECT_EQ(Int("mi_WaveState"), 0);
    EXPECT_EQ(Int("mi_WaveIndex"), -1);
    EXPECT_EQ(Int("mi_RecountNow"), 1);
    // The frame counter runs on in calm frames too.
    EXPECT_EQ(Int("mi_FrameCount16"), 1);
}

TEST_F(CombatManager, AttackCountsLastFiveSecondsInAFight)
{
    Int("mi_EngagedCount") = 1;
    Int("mi_AttackCount", 0) = 2;
    // At clock 100 the last attack is 4 s old and the count stays at 2. Moved to 95.0 it is
    // exactly 5 s old and the count is cleared.
    Float("mt_LastAttack") = 96.0f;
    Int("mi_RecountNow") = 1;
    Update();
    EXPECT_EQ(Int("mi_AttackCount", 0), 2);
    Float("mt_LastAttack") = 95.0f;
    // Set anew because the fight frame before has cleared it; both frames thus start from the same
    // state.
    Int("mi_RecountNow") = 1;
    Update();
    EXPECT_EQ(Int("mi_AttackCount", 0), 0);
}

TEST_F(CombatManager, CooldownsFallToZeroAndNoFurther)
{
    Float("mf_MainActorCooldown", 0) = 0.3f;
    Float("mf_MainActorCooldown", 1) = 0.1f;
    // One frame takes off 0.25: 0.3 leaves 0.05, while 0.1 would reach -0.15 and is held at
    // exactly 0.
    SetClock(100.0f, 0.25f);
    fn_UpdateMainActorCooldowns(m_Manager);
    EXPECT_NEAR(Float("mf_MainActorCooldown", 0), 0.05f, 1e-6f);
    EXPECT_EQ(Float("mf_MainActorCooldown", 1), 0.0f);
}

TEST_F(CombatManager, MainActorQueriesIgnoreOtherActors)
{
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Target), 1);
    OBJ_tdst_GameObject* stranger = Actor();
    fn_MarkMainActor(m_Manager, HeroCode);
    // An actor that is no main actor must leave both marks alone, which the 0 in the second place
    // confirms.
    fn_MarkMainActor(m_Manager, stranger);
    EXPECT_EQ(Float("mt_MainActorMark", 0), 100.0f);
    EXPECT_EQ(Float("mt_MainActorMark", 1), 0.0f);
    // The mark dates from 100: at 1.9 s it is not yet old, at 2.0 s it is.
    SetClock(101.9f, 1.0f / 60.0f);
    EXPECT_EQ(fn_bIsMainActorMarkOld(m_Manager, m_Hero), 0);
    SetClock(102.0f, 1.0f / 60.0f);
    EXPECT_EQ(fn_bIsMainActorMarkOld(m_Manager, m_Hero), 1);
    // A stranger gets 0, the same answer as a main actor with a fresh mark.
    EXPECT_EQ(fn_bIsMainActorMarkOld(m_Manager, stranger), 0);

    // The villain sets the override under its other name.
    auto viaFlag = [](OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t value) {
        // This function gives its result through a pointer, so the wrapper brings it into the form
        // of the other setter. Starting at -1 shows up a result that was not written.
        int32_t out = -1;
        fn_SetMainActorFlag(manager, &out, actor, value);
        return out;
    };
    // The plus signs turn the function and the lambda into plain function pointers of one type,
    // which the list needs.
    for (auto set : {+fn_SetAttackedOverride, +viaFlag})
    {
        Int("mi_AttackedOverride") = 0;
        // Both the refused and the accepted call return 0, so only the variable shows whether the
        // override was set.
        EXPECT_EQ(set(m_Manager, stranger, 1), 0);
        EXPECT_EQ(Int("mi_AttackedOverride"), 0);
        EXPECT_EQ(set(m_Manager, m_Hero, 1), 0);
        EXPECT_EQ(Int("mi_AttackedOverride"), 1);
        EXPECT_EQ(set(m_Manager, C_ActorCode_Hero, 0), 0);
        EXPECT_EQ(Int("mi_AttackedOverride"), 0);
    }
}

TEST_F(CombatManager, CounterRaisesOnlyForAnActorOfTheMainActorsRing)
{
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Target), 1);
    OBJ_tdst_GameObject* a = Actor();
    Obj("mo_Attacker", Combat_ul_Slot(3, 0)) = a;
    fn_IncrementMainActorCounter(m_Manager, a, HeroCode);
    fn_IncrementMainActorCounter(m_Manager, a, m_Hero);
    // Neither this call nor the next may count: first the actor holds no slot, then the target is
    // no main actor.
    fn_IncrementMainActorCounter(m_Manager, Actor(), m_Hero);
    fn_IncrementMainActorCounter(m_Manager, a, Actor());
    std::vector<int32_t> counters;
    for (uint32_t i = 0; i < Combat_Var("mi_SlotMode").ul_Elements; i++)
        counters.push_back(Int("mi_SlotMode", i));
    // The counter raised is mi_SlotMode of the actor's own slot. Slot 3 of main actor 0 is entry
    // 3, raised once through the code and once through the object.
    EXPECT_EQ(counters, (std::vector<int32_t>{0, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CombatManager, TimeStampsKillsAndFlags)
{
    fn_SetCombatTime(m_Manager, nullptr, 1, 5.0f);
    fn_SetCombatTime(m_Manager, nullptr, 2, 6.0f);
    fn_SetCombatTime(m_Manager, nullptr, 3, 7.0f);
    m_Bench->Log.clear();
    // Kind 4 is not known: it is logged, and the times stored for kinds 2 and 3 stay as they were.
    fn_SetCombatTime(m_Manager, nullptr, 4, 8.0f);
    EXPECT_EQ(Float("mt_CombatTimeB"), 7.0f);
    EXPECT_EQ(Float("mt_LastAttackStart"), 6.0f);
    EXPECT_TRUE(Logged("AI Error: NO DATA Type to Set. Not Supported"));

    fn_StampHeroEngage(m_Manager);
    EXPECT_EQ(Float("mt_LastEngage"), 100.0f);
    EXPECT_EQ(Float("mt_HeroLastAttacked"), 100.0f);
    fn_CountKill(m_Manager);
    fn_CountKill(m_Manager);
    EXPECT_EQ(Int("mi_KillCount"), 2);
    EXPECT_EQ(fn_iGetTotalKillCount(m_Manager), 2);
    fn_NotifyCombatManagerDeath(m_Manager);
    EXPECT_EQ(Int("mi_HeroDied"), 1);

    fn_SetSlowMotionActor(m_Manager, m_Hero, 1);
    EXPECT_EQ(fn_bIsSlowMotionActive(m_Manager), 1);
    EXPECT_EQ(Obj("mo_SlowMotionActor").Get(), m_Hero);
    Int("mi_HeroPowerActive") = 1;
    EXPECT_EQ(fn_bIsHeroPowerActive(m_Manager), 1);
    // A missing manager is allowed and reads as no power active.
    EXPECT_EQ(fn_bIsHeroPowerActive(nullptr), 0);
}

TEST_F(CombatManager, WatchedActorsAreKeptOnceAndRemovedEverywhere)
{
    OBJ_tdst_GameObject* a = Actor();
    fn_AddWatchedActor(m_Manager, a);
    fn_AddWatchedActor(m_Manager, a);
    EXPECT_EQ(Listed("mo_WatchedActors"), 1);
    // Puts in a second entry that adding would have refused, to show that removal does not stop at
    // its first match.
    Obj("mo_WatchedActors", 5) = a;
    fn_RemoveWatchedActor(m_Manager, a);
    EXPECT_EQ(Listed("mo_WatchedActors"), 0);
    // One more than the list can take: the last actor is dropped and the list stays full.
    for (int32_t i = 0; i < Combat_C_MaxWatched + 1; i++)
        fn_AddWatchedActor(m_Manager, Actor());
    EXPECT_EQ(Listed("mo_WatchedActors"), Combat_C_MaxWatched);
}

TEST_F(CombatManager, MessagesStartTheFrameRoutineOrAskToStop)
{
    AI_MSGSendTypeId(m_Manager, 111, 0);
    AI_MSGSendTypeId(m_Manager, 110, 0);
    // A message with no meaning for the manager. It must be taken out of the box like the other
    // two, or the box would not be empty at the end.
    AI_MSGSendTypeId(m_Manager, 5, 0);
    // Track 0 runs the message routine, so one frame is enough to handle all three messages.
    fix::ScriptBench::SetTrack(m_Manager, 0, Combat_C_Key_Combat_Manager_Messages);
    m_Bench->Frame();
    EXPECT_EQ(Int("mi_StopRequested"), 1);
    // The message routine does not run the update itself but starts it on track 2.
    EXPECT_EQ(fix::ScriptBench::Instance(m_Manager)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(Combat_C_Key_Combat_Manager_Update));
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Manager).empty());
}
