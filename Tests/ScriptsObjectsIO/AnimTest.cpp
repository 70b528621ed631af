// The animated trigger objects: the two stages and their save, the on/off
// states and their save, message patterns, the one-shot with its
// blocker, and the random pair that never repeats an action.
#include "AnimVars.h"
#include "IOBench.h"
#include "OwnerKeyState.h"

namespace
{
class Anim : public iobench::IOTest
{
protected:
    // Gives -1 for an object with no recorded action, so that case stays apart from action 0,
    // which the random pair may play.
    int32_t Action(OBJ_tdst_GameObject* o) const
    {
        const auto a = worldstub::Actions.find(o);
        return a == worldstub::Actions.end() ? -1 : a->second;
    }
    OBJ_tdst_GameObject* m_Sender = nullptr;
    void SetUp() override
    {
        IOTest::SetUp();
        m_Sender = m_Bench->Object(0x0d000800, iobench::NoVars);
    }
};
} // namespace

TEST_F(Anim, ATwoStageObjectSavedDuringItsFirstStageComesBackAfterIt)
{
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0d000801, TwoStage_Vars);
    auto& stage = Var<int32_t>(o, TwoStage_Vars, "mi_Stage");
    // A pattern keeps the type in its low 16 bits and the id in the high ones. 300 has a zero id
    // half, so both the 300/17 sent below and the later 300/0 trigger the object.
    Var<int32_t>(o, TwoStage_Vars, "mi_TriggerMessage") = 300; // id half 0: any id
    Var<int32_t>(o, TwoStage_Vars, "mk_owner") = 0x7b00;
    Run(o, Objects_C_Key_IO_TwoStageAnim_Init);
    Send(o, m_Sender, 300, 17);
    Step();
    Step();
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(Action(o), 1);
    // Message 7/1 asks for a save. It comes while stage 1 still plays, yet the word written is 2,
    // so a reload never lands in the middle of the first action.
    Send(o, m_Sender, 7, 1);
    Step();
    EXPECT_EQ(SavedWord(o, 0x7b00), 2);
    EXPECT_EQ(stage, 2) << "the variable follows the saved rest";
    Step();
    EXPECT_EQ(stage, 2) << "and the second stage waits for its trigger";
    EXPECT_EQ(Action(o), 2);

    // Clearing the variable stands for a reload: only the word saved under the owner key can bring
    // stage 2 back, and Init alone must do it, as no frame runs before the checks.
    stage = 0;
    Run(o, Objects_C_Key_IO_TwoStageAnim_Init);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(Action(o), 2);
    Send(o, m_Sender, 300, 0);
    Step();
    Step();
    EXPECT_EQ(stage, 3) << "the next trigger starts the second stage";
    // Stage 3 lasts until the player reports its action finished; action 4 is checked only after
    // that report and one more frame.
    worldstub::PlayerDone = true;
    Step();
    EXPECT_EQ(Action(o), 4);
}

TEST_F(Anim, PatternsMatchTypeAndIdAndOneOfType7HidesTheSave)
{
    struct Case
    {
        // Type and Id are the message, Pattern the word it is tested against. (352 << 16) | 2
        // takes type 2 with id 352 only, so 2/351 fails, while pattern 7 takes 7/1, the save
        // request itself.
        int32_t Type, Id, Pattern;
        bool Matches;
    } cases[] = {
        {300, 5, 300, true}, {301, 0, 300, false}, {2, 352, (352 << 16) | 2, true}, {2, 351, (352 << 16) | 2, false},
        {7, 1, 7, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Anim_b_Matches(c.Type, c.Id, c.Pattern), c.Matches) << c.Type << "/" << c.Id << " " << c.Pattern;

    OBJ_tdst_GameObject* o = m_Bench->Object(0x0d000802, TwoStage_Vars);
    // This trigger also covers the save request, and the trigger wins: the object enters stage 1
    // and no word is stored, which SavedWord shows as -1.
    Var<int32_t>(o, TwoStage_Vars, "mi_TriggerMessage") = 7;
    Var<int32_t>(o, TwoStage_Vars, "mk_owner") = 0x7b01;
    Run(o, Objects_C_Key_IO_TwoStageAnim_Init);
    Send(o, m_Sender, 7, 1);
    Step();
    EXPECT_EQ(SavedWord(o, 0x7b01), -1) << "a trigger, not a save";
    EXPECT_EQ(Var<int32_t>(o, TwoStage_Vars, "mi_Stage"), 1);
}

TEST_F(Anim, AnOnObjectSavedComesBackInState3AndOffPlaysAction2)
{
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0d000803, OnOff_Vars);
    auto& state = Var<int32_t>(o, OnOff_Vars, "mi_State");
    Var<int32_t>(o, OnOff_Vars, "mi_OnMessage") = 110;
    Var<int32_t>(o, OnOff_Vars, "mi_OffMessage") = 111;
    Var<int32_t>(o, OnOff_Vars, "mk_owner") = 0x7b02;
    Run(o, Objects_C_Key_IO_OnOffAnim_Init);
    Send(o, m_Sender, 111, 0);
    Step();
    EXPECT_EQ(state, 0) << "off while off does nothing";
    Send(o, m_Sender, 110, 0);
    Step();
    EXPECT_EQ(Action(o), 1);
    // The save comes while action 1 of switching on is the last one set, but the word is 3, the
    // settled on state. A reload therefore plays action 3 and skips the switching.
    Send(o, m_Sender, 7, 1);
    Step();
    EXPECT_EQ(SavedWord(o, 0x7b02), 3);
    state = 0;
    Run(o, Objects_C_Key_IO_OnOffAnim_Init);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(Action(o), 3);
    Send(o, m_Sender, 110, 0);
    Step();
    EXPECT_EQ(state, 3) << "on while on does nothing";
    Send(o, m_Sender, 111, 0);
    Step();
    EXPECT_EQ(state, 2);
    EXPECT_EQ(Action(o), 2);
}

TEST_F(Anim, AOneShotPlaysItsTwoActionsOnceAndComesBackDone)
{
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0d000804, OneShot_Vars);
    Var<int32_t>(o, OneShot_Vars, "mk_owner") = 0x7b03;
    Run(o, Objects_C_Key_IO_OneShotAnim_Init);
    Run(o, Objects_C_Key_IO_OneShotAnim_Start);
    Send(o, m_Sender, 2, 206);
    Step();
    Step();
    EXPECT_EQ(Action(o), 1);
    // The second action waits for the end of the first, so the player must report done before the
    // frames run.
    worldstub::PlayerDone = true;
    Frames(0.2f);
    EXPECT_EQ(Action(o), 2);
    EXPECT_EQ(Var<int32_t>(o, OneShot_Vars, "mi_Done"), 1);
    Send(o, m_Sender, 7, 1);
    Step();
    EXPECT_EQ(SavedWord(o, 0x7b03), 1);

    // Both variables are cleared so that the saved 1 is the only sign that the object has played.
    // Init must then show action 2 directly, without action 1.
    Var<int32_t>(o, OneShot_Vars, "mi_Done") = 0;
    Var<int32_t>(o, OneShot_Vars, "mi_Running") = 0;
    Run(o, Objects_C_Key_IO_OneShotAnim_Init);
    EXPECT_EQ(Action(o), 2);
    Send(o, m_Sender, 110, 0);
    Step();
    EXPECT_EQ(Var<int32_t>(o, OneShot_Vars, "mi_Running"), 0) << "done: a new trigger does nothing";
}

TEST_F(Anim, TheRandomPairNeverRepeatsAnActionAndStopsAtTheNextItem)
{
    OBJ_tdst_GameObject* pair = m_Bench->Object(0x0d000805, Pair_Vars);
    OBJ_tdst_GameObject *leader = m_Bench->Plain(0x0d000806), *follower = m_Bench->Plain(0x0d000807);
    Var<Ptr32<OBJ_tdst_GameObject>>(pair, Pair_Vars, "mo_Leader") = leader;
    Var<Ptr32<OBJ_tdst_GameObject>>(pair, Pair_Vars, "mo_Follower") = follower;
    Var<int32_t>(pair, Pair_Vars, "mi_AutoStart") = 1;
    Run(pair, Objects_C_Key_IO_RandomAnimPair_Init);
    // With the player always done, each frame ends an action and forces a new choice.
    worldstub::PlayerDone = true;
    int32_t previous = Action(leader);
    // Forty frames make luck an unlikely pass: four actions drawn freely would avoid a repeat with
    // a chance of about 0.75^40, or 1 in 100,000.
    for (int32_t i = 0; i < 40; i++)
    {
        Step();
        ASSERT_NE(Action(leader), previous) << "frame " << i;
        EXPECT_EQ(Action(follower), Action(leader));
        EXPECT_GE(Action(leader), 0);
        EXPECT_LE(Action(leader), 3);
        previous = Action(leader);
    }
    Send(pair, m_Sender, 111, 0);
    // The player is no longer done, so only a change of the leader's item can end the pair. Action
    // 4 lies outside the random range 0 to 3 and marks that end.
    worldstub::PlayerDone = false;
    Step();
    EXPECT_EQ(Var<int32_t>(pair, Pair_Vars, "mi_Finished"), 0) << "the leader's item has not changed";
    worldstub::Item = 1;
    Step();
    EXPECT_EQ(Var<int32_t>(pair, Pair_Vars, "mi_Finished"), 1);
    EXPECT_EQ(Action(leader), 4);
    EXPECT_EQ(Action(follower), 4);
}
