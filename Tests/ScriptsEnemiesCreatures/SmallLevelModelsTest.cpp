// The small level models by their own names: the first saves its state word
// under its owner key and waits, the second runs a chain of states whose
// next ones are the routines of the keys it is given.
#include "AIfunctions_act.h"
#include "AIfunctions_msg.h"
#include "CreaturesBench.h"
#include "SCRguard.h"
#include "SmallEnemyModels.h"

namespace
{
// Calls the routines of two small models one at a time and checks what they store, return or put
// on track 2. The first model saves a word under a key on request and waits out a time; the second
// moves through a chain in which a step variable tells a state's first run from its later ones. No
// frames are run here: RunOn makes a single pass, and the clock, the messages and the ends of
// actions are set by hand between passes.
class SmallLevelModels : public CreaturesBench
{
protected:
    // Runs the routine on the object as its script pass would.
    static int32_t RunOn(OBJ_tdst_GameObject* o, int32_t (*routine)())
    {
        // The routines take no argument; the guard makes this object the current one until the
        // routine has returned.
        SCR_tdst_ProcGuard g(o);
        return routine();
    }
    void Send(OBJ_tdst_GameObject* to, OBJ_tdst_GameObject* from, int32_t type, int32_t id)
    {
        MATH_tdst_Vector zero = {0, 0, 0};
        AI_MSGSendFull(to, type, from, nullptr, &zero, &zero, 0, 0, id, 0);
    }
    template <class T> static T& A(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return V<T>(o, SmallEnemyModels_A, name);
    }
    template <class T> static T& B(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return V<T>(o, SmallEnemyModels_B, name);
    }
};

// Three messages go through the same routine. The object's own 7/1 and the hero's 7/2 must leave
// no record, and the hero's 7/1 writes it.
TEST_F(SmallLevelModels, TheFirstSavesItsWordOnAnotherObjectsRequestOnly)
{
    constexpr uint32_t owner = 0x0E087F01;
    OBJ_tdst_GameObject* a = Make(SmallEnemyModels_A);
    AI_MSGAddMessageBox(a);
    A<int32_t>(a, "mk_StateOwner") = static_cast<int32_t>(owner);
    A<int32_t>(a, "mi_SavedState") = 0x15;

    Send(a, a, 7, 1);
    RunOn(a, SmallEnemyModels_A_Messages);
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(owner)) << "it saved on its own request";
    Send(a, m_Hero, 7, 2);
    RunOn(a, SmallEnemyModels_A_Messages);
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(owner)) << "only a save request saves";
    Send(a, m_Hero, 7, 1);
    RunOn(a, SmallEnemyModels_A_Messages);
    ASSERT_TRUE(fix::ScriptBench::FactoryHolds(owner));
    EXPECT_EQ(AI_MSGGetCount(a), 0) << "the box is drained";

    // The word is wiped first, so 0x15 can come back only from the saved record.
    A<int32_t>(a, "mi_SavedState") = 0;
    fn_LoadActorManagerFlags(a);
    EXPECT_EQ(A<int32_t>(a, "mi_SavedState"), 0x15);

    // No owner: nothing is written anywhere.
    OBJ_tdst_GameObject* none = Make(SmallEnemyModels_A);
    A<int32_t>(none, "mk_StateOwner") = -1;
    const uint32_t records = fix::ScriptBench::FactoryRecords();
    fn_SaveStateWord(none);
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), records);
}

// The end is start plus time, 100 + 1 = 101, and belongs to the end: at 100.5 the routine still
// waits, at exactly 101 it is done.
TEST_F(SmallLevelModels, TheFirstWaitsItsTimeFromItsStart)
{
    OBJ_tdst_GameObject* a = Make(SmallEnemyModels_A);
    A<float>(a, "mt_WaitStart") = 100.0f;
    A<float>(a, "mf_WaitTime") = 1.0f;
    SetClock(100.5f, 1.0f / 60.0f);
    EXPECT_EQ(RunOn(a, SmallEnemyModels_A_Wait), AI_C_Code_Wait);
    SetClock(101.0f, 1.0f / 60.0f);
    EXPECT_EQ(RunOn(a, SmallEnemyModels_A_Wait), AI_C_Code_CompiledEnd);
}

TEST_F(SmallLevelModels, TheChainResetsOnlyOnSevenThreeAndTakesTheHero)
{
    OBJ_tdst_GameObject* b = Make(SmallEnemyModels_B);
    AI_MSGAddMessageBox(b);
    RunOn(b, SmallEnemyModels_B_SetHero);
    EXPECT_EQ(B<Ptr32<OBJ_tdst_GameObject>>(b, "mo_Hero").Get(), m_Hero);

    B<int32_t>(b, "mi_ChainState") = 1;
    B<int32_t>(b, "mi_ChainStep") = 1;
    // Both variables start at 1 so that a reset shows. Message 7/2 leaves the chain alone, while
    // 7/3 zeroes it and starts the routine that State4 also goes to for state 0.
    Send(b, m_Hero, 7, 2);
    RunOn(b, SmallEnemyModels_B_Messages);
    EXPECT_EQ(B<int32_t>(b, "mi_ChainState"), 1);
    Send(b, m_Hero, 7, 3);
    RunOn(b, SmallEnemyModels_B_Messages);
    EXPECT_EQ(B<int32_t>(b, "mi_ChainState"), 0);
    EXPECT_EQ(B<int32_t>(b, "mi_ChainStep"), 0);
    EXPECT_EQ(TrackOf(b, 2), Routine(0x70001af7));
}

// Each state plays its action, and when it has run out goes on by the
// branch word to the state of the key it names.
TEST_F(SmallLevelModels, TheChainStatesGoOnByTheirBranch)
{
    struct Case
    {
        int32_t (*state)();
        int32_t action, branch, nextState;
        uint32_t nextKey;
    };
    // The branch picks the successor: State3 goes on to state 4 with branch 1 and to state 1 with
    // 0, State4 to state 5 or back to state 0.
    const Case cases[] = {
        {SmallEnemyModels_B_State3, 4, 1, 4, 0x70001af0}, {SmallEnemyModels_B_State3, 4, 0, 1, 0x70001af8},
        {SmallEnemyModels_B_State4, 2, 1, 5, 0x70001af1}, {SmallEnemyModels_B_State4, 2, 0, 0, 0x70001af7},
    };
    for (const Case& k : cases)
    {
        OBJ_tdst_GameObject* b = Make(SmallEnemyModels_B);
        Animate(b, {0, 2, 4, 6});
        B<int32_t>(b, "mi_ChainBranch") = k.branch;
        // The first pass starts the action and raises the step to 1. The second, after the action
        // has ended, picks the next state and puts the step back to 0 for it.
        RunOn(b, k.state);
        EXPECT_EQ(AI_ACTGetCurrentAction(b), k.action);
        EXPECT_EQ(B<int32_t>(b, "mi_ChainStep"), 1);
        Finish(b);
        RunOn(b, k.state);
        EXPECT_EQ(B<int32_t>(b, "mi_ChainState"), k.nextState) << k.action << "/" << k.branch;
        EXPECT_EQ(B<int32_t>(b, "mi_ChainStep"), 0);
        EXPECT_EQ(TrackOf(b, 2), Routine(k.nextKey)) << k.action << "/" << k.branch;
    }

    OBJ_tdst_GameObject* b = Make(SmallEnemyModels_B);
    Animate(b, {0, 2, 4, 6});
    B<float>(b, "mf_ChainDuration") = 2.0f;
    RunOn(b, SmallEnemyModels_B_TimedState);
    EXPECT_EQ(AI_ACTGetCurrentAction(b), 6);
    EXPECT_FLOAT_EQ(B<float>(b, "mt_ChainStart"), 100.0f);
    // The start was taken from the clock, 100, on the first pass. After 1.9 of the 2 seconds the
    // state holds, and at exactly 102 it moves on, with no action ended.
    SetClock(101.9f, 1.0f / 60.0f);
    RunOn(b, SmallEnemyModels_B_TimedState);
    EXPECT_EQ(B<int32_t>(b, "mi_ChainStep"), 1);
    SetClock(102.0f, 1.0f / 60.0f);
    RunOn(b, SmallEnemyModels_B_TimedState);
    EXPECT_EQ(B<int32_t>(b, "mi_ChainState"), 6);
    EXPECT_EQ(TrackOf(b, 2), Routine(0x70001af2));
}
} // namespace
