// The interaction answers: the SornMan's, the SornBird's and the
// SornKomodo's.
#include "EnemyModels.h"
#include "SornManBehaviours.h"
#include "SornManBench.h"
#include "SornManProcs.h"

namespace
{
// Adds nothing to the bench; it gives these tests a suite name of their own.
class SornManInteraction : public SornManBench
{
};

// The tests pick entries by position: 0 is the retrieve request and 1 the bird's state. A new
// entry must go at the end, or those indices shift.
constexpr SCR_tdst_Var BirdVars[] = {{"mi_RetrieveRequested", 56, SCR_C_Int},
                                     {"mi_BirdState", 176, SCR_C_Int},
                                     {"mv_RefPoint", 312, SCR_C_Vector},
                                     {"mo_Carried", 360, SCR_C_Object}};
constexpr SCR_tdst_Var KomodoVars[] = {{"mi_KomodoFlags", 80, SCR_C_Int}};
} // namespace

// Two separate reasons to refuse: no spawner, and being dead while having one.
TEST_F(SornManInteraction, NotReadyWithoutSpawner)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, false);
    EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_Counter), 0);
    EXPECT_TRUE(Logged("AI Error: The object is NOT yet ready to interact with"));
    OBJ_tdst_GameObject* dead = SornMan();
    Int(dead, "mi_Dead") = 1;
    EXPECT_EQ(fn_AcceptInteraction(dead, m_Hero, C_ActorInteraction_Counter), 0);
}

TEST_F(SornManInteraction, CounterAnswersEvenWithoutItsAction)
{
    // Made without a list of behaviours, so the counter has no action to start. It is accepted all
    // the same, and the forced step and the delay are cleared, so neither holds up what follows.
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_ForcedStep") = 1;
    Float(sm, "mf_ActionDelay") = 3.0f;
    EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_Counter), 1);
    EXPECT_EQ(Int(sm, "mi_ForcedStep"), 0);
    EXPECT_EQ(Float(sm, "mf_ActionDelay"), 0.0f);
    // The forced interaction mark does not outlive the answer.
    EXPECT_EQ(Int(sm, "mi_AIFlags") & 0x2000, 0);
}

TEST_F(SornManInteraction, WallAttackOnlyInTheFreeModes)
{
    for (const int32_t mode : {0, 1, 2, 3})
    {
        // A new SornMan for each mode, as an accepted attack may change the state the next mode
        // would start from. Modes 0 and 1 accept, 2 and 3 refuse.
        OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {46, 120, 125});
        Int(sm, "mi_FightMode") = mode;
        EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_WallingAttack), mode <= 1 ? 1 : 0) << mode;
    }
}

// The reaction to an attack it cannot answer: by fight mode, dissolve
// charge and whether it faces away from the target; an unregistered one
// is none.
TEST_F(SornManInteraction, ReactionByModeChargeAndFacing)
{
    struct Case
    {
        int32_t mode;
        float charge, facing;
        int32_t action;
    };
    for (const Case c : {Case{1, 0.5f, 1.0f, 121}, Case{1, 0.0f, -1.0f, 125}, Case{0, 0.5f, -1.0f, 25},
                         Case{0, 0.5f, 1.0f, 120}, Case{2, 0.0f, 0.0f, 120}})
    {
        // All four possible reactions are registered, so the choice depends on the row and not on
        // one being absent.
        OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {25, 120, 121, 125});
        Int(sm, "mi_FightMode") = c.mode;
        Float(sm, "mf_DissolveCharge") = c.charge;
        Vec(sm, "mv_Sight") = {0, -1, 0};
        // With the sight at (0, -1, 0) the dot product of the two vectors equals the row's facing:
        // 1 means it looks away from the target, -1 toward it. In mode 0 with charge 0.5 that
        // alone decides between 120 and 25.
        Vec(sm, "mv_FromTargetFlat") = {0, -c.facing, 0};
        EXPECT_EQ(fn_GetInteractionReaction(sm), Word(c.action)) << c.mode << " " << c.charge << " " << c.facing;
    }
    OBJ_tdst_GameObject* bare = SornMan();
    EXPECT_EQ(fn_GetInteractionReaction(bare), -1);
}

// Frozen is a time-factor request in force: the word the stack counts on.
TEST_F(SornManInteraction, FrozenWhileATimeFactorRequestIsInForce)
{
    // Being frozen doesn't depend on being dissolved, but the answer to the status question does:
    // it is 1 when both hold, and a frozen SornMan that is not dissolved answers 0.
    for (const int32_t dissolved : {0, 1})
    {
        OBJ_tdst_GameObject* sm = SornMan();
        Int(sm, "mi_Dissolved") = dissolved;
        EXPECT_EQ(fn_bIsFrozen(sm), 0);
        EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_Frozen_Status), 0);
        fn_PushTimeFactor(sm, 5.0f, 0.0f);
        EXPECT_EQ(fn_bIsFrozen(sm), 1);
        EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_Frozen_Status), dissolved);
        fn_ClearTimeFactors(sm);
        EXPECT_EQ(fn_bIsFrozen(sm), 0);
    }
}

// An accepted retrieve sets bit 0x40000 and the cancel takes it back. Without charge the retrieve
// is refused, and so is kind 13 even with it.
TEST_F(SornManInteraction, RetrieveNeedsTheDissolveCharge)
{
    OBJ_tdst_GameObject* sm = SornMan();
    EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_Retrieve), 0);
    Float(sm, "mf_DissolveCharge") = 1.0f;
    EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_Retrieve), 1);
    EXPECT_NE(Int(sm, "mi_AIFlags") & 0x40000, 0);
    EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_Retrieve_Cancel), 1);
    EXPECT_EQ(Int(sm, "mi_AIFlags") & 0x40000, 0);
    EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, 13), 0);
}

TEST_F(SornManInteraction, BirdAnswers)
{
    struct Case
    {
        int32_t kind, state, answer;
    };
    // Kind 6 is the one whose answer is shown to hang on the state: accepted in 8, refused in 3.
    // Kind 3 is tested apart below because it changes the state.
    const Case cases[] = {{1, 0, 1}, {4, 0, 1}, {5, 0, 1}, {6, 8, 1}, {6, 3, 0}, {8, 0, 1}, {9, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases)
    {
        // A new bird for each row, since the request left by kind 4 would otherwise still be set
        // in the rows after it.
        OBJ_tdst_GameObject* bird = m_Bench->Object(m_NextKey++, BirdVars);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(bird), BirdVars[1]) = c.state;
        EXPECT_EQ(fn_SornBirdAcceptInteraction(bird, c.kind), c.answer) << c.kind;
        const int32_t requested = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(bird), BirdVars[0]);
        EXPECT_EQ(requested, c.kind == 4 ? 1 : 0);
    }
    // A retrieve marks the bird retrieved.
    OBJ_tdst_GameObject* bird = m_Bench->Object(m_NextKey++, BirdVars);
    EXPECT_EQ(fn_SornBirdAcceptInteraction(bird, 3), 1);
    EXPECT_EQ(*SCR_pVar<int32_t>(fix::ScriptBench::Vars(bird), BirdVars[1]), 4);
}

TEST_F(SornManInteraction, KomodoAnswers)
{
    OBJ_tdst_GameObject* komodo = m_Bench->Object(m_NextKey++, KomodoVars);
    int32_t& flags = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(komodo), KomodoVars[0]);
    // Indexed by kind; entry 0 is a filler, as the loop starts at 1. Kinds 3 to 6 are accepted.
    const int32_t answers[] = {0, 0, 0, 1, 1, 1, 1, 0, 0};
    for (int32_t kind = 1; kind <= 8; kind++)
        EXPECT_EQ(fn_SornKomodoAcceptInteraction(komodo, kind), answers[kind]) << kind;
    flags = 0xff;
    fn_SornKomodoAcceptInteraction(komodo, 5);
    // Kind 5 clears bit 0x04 and leaves the others: 0xff becomes 0xfb.
    EXPECT_EQ(flags, 0xfb);
    fn_SornKomodoAcceptInteraction(komodo, 4);
    // Sent twice to show that kind 4 sets the bit; a toggle would have cleared it again.
    fn_SornKomodoAcceptInteraction(komodo, 4);
    EXPECT_NE(flags & 0x04, 0);
    // Must stand before kind 9 is sent. Kinds 1, 2, 7 and 8 are refused silently, as known kinds;
    // 9 is refused with a log entry.
    EXPECT_FALSE(Logged("Interaction not supported"));
    EXPECT_EQ(fn_SornKomodoAcceptInteraction(komodo, 9), 0);
    EXPECT_TRUE(Logged("Interaction not supported"));
}
