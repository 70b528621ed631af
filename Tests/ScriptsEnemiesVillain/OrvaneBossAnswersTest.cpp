// What the copy answers: interactions, its hit message, and the hits it
// takes.
#include "EnemyModels.h"
#include "VillainBench.h"

namespace
{
using OrvaneBossAnswers = VillainBench;

// Of the rows below, only type 3 expects this line. Type 6 is refused with the same field values
// but logs nothing.
constexpr const char* Unsupported =
    "Orvane_Boss : library_External_Call : fni_Action_ActionInterraction(...) : Unsupported interraction type";

TEST_F(OrvaneBossAnswers, InteractionsByType)
{
    struct Case
    {
        // type goes in and accepted is the return value. The other columns are what the copy's
        // fields must hold afterwards.
        int32_t type, accepted, interaction, reacted, force, reactive;
        bool logged;
    };
    // The copy starts with +556 = 9, +208 = 1, +564 = 0, +160 = 1.
    const Case cases[] = {
        {1, 1, 5, 0, 0, 1, false}, {2, 1, 2, 0, 0, 1, false}, {9, 1, 3, 0, 0, 1, false},
        {7, 0, 4, 0, 1, 0, false}, {6, 0, 9, 1, 0, 1, false}, {3, 0, 9, 1, 0, 1, true},
    };
    for (const Case& k : cases)
    {
        OBJ_tdst_GameObject* c = Copy();
        // The answers write 5, 2, 3 or 4 here, so a 9 found afterwards means the field was left
        // alone, as for types 6 and 3.
        Int(c, "mi_Interaction") = 9;
        Int(c, "mb_Reacted") = 1;
        Int(c, "mb_Reactive") = 1;
        // Emptied for each row, so that a line logged for one type cannot count for the next.
        m_Bench->Log.clear();
        EXPECT_EQ(fn_DroneAcceptInteraction(c, k.type), k.accepted) << k.type;
        EXPECT_EQ(Int(c, "mi_Interaction"), k.interaction) << k.type;
        EXPECT_EQ(Int(c, "mb_Reacted"), k.reacted) << k.type;
        EXPECT_EQ(Int(c, "mb_ForceHitReaction"), k.force) << k.type;
        EXPECT_EQ(Int(c, "mb_Reactive"), k.reactive) << k.type;
        EXPECT_EQ(Logged(Unsupported), k.logged) << k.type;
    }
}

TEST_F(OrvaneBossAnswers, HitMessageCarriesTheItemFlags)
{
    OBJ_tdst_GameObject* c = Copy();
    struct Case
    {
        int32_t next, current, id;
    };
    // Each group of flags moves as a block into the id, above the fixed 0x14. Of the next flags,
    // 0x70 lands at bit 8, 0x380 at bit 17 and 0xc00 at bit 20; of the current ones, 0x38 lands at
    // bit 12 and 0x06 at bit 15. The last row sets all the groups together, and its extra 0x100 in
    // the current flags must leave no trace in the id.
    const Case cases[] = {
        {0, 0, 0x14},
        {0x70, 0, 0x14 | 7 << 8},
        {0, 0x38, 0x14 | 7 << 12},
        {0, 0x06, 0x14 | 3 << 15},
        {0x380, 0, 0x14 | 7 << 17},
        {0xc00, 0, 0x14 | 3 << 20},
        {0x3f0 | 0xc00, 0x3e | 0x100, 0x14 | 7 << 8 | 7 << 12 | 3 << 15 | 7 << 17 | 3 << 20},
    };
    for (const Case& k : cases)
    {
        g_Villain.NextFlags = k.next;
        g_Villain.CurrentFlags = k.current;
        AI_tdst_Message m{};
        // Not the expected 0, which shows that the builder writes this field itself.
        m.i_Param = 9;
        fnv_Build_Hit_Message(c, &m);
        EXPECT_EQ(m.i_Id, k.id) << std::hex << k.next << " " << k.current;
        EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(m.pst_Sender), c);
        EXPECT_EQ(m.pst_Object.Get(), nullptr);
        EXPECT_EQ(m.f_ValueA, 10.0f);
        EXPECT_EQ(m.st_VectorA.y, 1.0f);
        EXPECT_EQ(m.i_Param, 0);
        EXPECT_EQ(m.i_Type, 1);
    }
}

class OrvaneBossHits : public VillainBench
{
protected:
    AI_tdst_Message Blow(float strength, int32_t side = 0, int32_t kind = 4, int32_t param = 0)
    {
        AI_tdst_Message m{};
        m.pst_Sender = m_Hero;
        // The shift binds before the or: the side sits from bit 12 up and the kind below it. Side
        // 2 with kind 4 gives 0x2004.
        m.i_Id = kind | side << 12;
        m.f_ValueA = strength;
        m.i_Param = param;
        m.i_Type = 1;
        return m;
    }
};

TEST_F(OrvaneBossHits, KillingBlowStunsFirstThenKills)
{
    Place(m_Hero, {0, 2, 0});
    OBJ_tdst_GameObject* c = Copy();
    // A strength of 10 is more than the 3 life points, yet the first blow leaves 1 and knocks the
    // copy down. The same message sent again finds that 1 and kills.
    Int(c, "mi_Life") = 3;
    AI_tdst_Message hit = Blow(10.0f);
    EXPECT_EQ(fn_DroneProcessHit(c, &hit), 1);
    EXPECT_EQ(Int(c, "mi_Life"), 1);
    EXPECT_EQ(Int(c, "mi_Behaviour"), 10);
    EXPECT_EQ(Track(c, 3), Fn(Villain_C_Key_st_OrvaneBoss_KnockedDown));
    EXPECT_EQ(fn_DroneProcessHit(c, &hit), 1);
    EXPECT_EQ(Int(c, "mi_Behaviour"), 7);
    EXPECT_EQ(Track(c, 3), Fn(Villain_C_Key_st_OrvaneBoss_Death));
    EXPECT_EQ(g_Villain.RewindCuts, std::vector<float>{2.0f});
}

TEST_F(OrvaneBossHits, LifeLeftGivesTheHeavyReactionByDirection)
{
    struct Case
    {
        MATH_tdst_Vector hero;
        int32_t side, action;
    };
    // The copy looks along +y.
    const Case cases[] = {{{0, 2, 0}, 1, 42}, {{0, 2, 0}, 2, 41}, {{0, 2, 0}, 0, 39},
                          {{-2, 0.5f, 0}, 0, 41}, {{2, 0.5f, 0}, 0, 42}, {{0, -2, 0}, 0, 40}};
    // A side in the message wins over the hero's place: from straight ahead, sides 1 and 2 give 42
    // and 41. With side 0 his place decides: ahead 39, behind 40, on the left (-x) 41, on the
    // right 42.
    for (const Case& k : cases)
    {
        Place(m_Hero, k.hero);
        OBJ_tdst_GameObject* c = Copy();
        Int(c, "mi_Life") = 30;
        Float(c, "mf_StaggerGain") = 1.5f;
        // Level 1.0 and gain 1.5 would add up to 2.5, which is over the cap of 2.0.
        Float(c, "mf_StaggerLevel") = 1.0f;
        AI_tdst_Message hit = Blow(9.6f, k.side);
        EXPECT_EQ(fn_DroneProcessHit(c, &hit), 1);
        EXPECT_EQ(Int(c, "mi_HitAction"), k.action) << k.hero.x << "," << k.hero.y << " side " << k.side;
        // 9.6 costs 10 points, so the strength is not simply cut down to 9.
        EXPECT_EQ(Int(c, "mi_Life"), 20);
        EXPECT_EQ(Int(c, "mi_Behaviour"), 9);
        EXPECT_EQ(Int(c, "mb_Staggered"), 1);
        EXPECT_EQ(Float(c, "mf_StaggerLevel"), 2.0f); // capped
    }
}

TEST_F(OrvaneBossHits, GuardingCopyAsksItselfInsteadOfLosingLife)
{
    OBJ_tdst_GameObject* c = Copy();
    Int(c, "mi_Life") = 5;
    Int(c, "mi_StateFlags") = 512;
    AI_tdst_Message hit = Blow(3.0f);
    // The result 2 comes with a message in the copy's own box instead of lost life. The dispatcher
    // answers that pair, 10005 and 100005, in behaviour 8.
    EXPECT_EQ(fn_DroneProcessHit(c, &hit), 2);
    EXPECT_EQ(Int(c, "mi_Life"), 5);
    const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(c);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, 10005);
    EXPECT_EQ(box[0].i_Id, 100005);

    // A refused reaction pending lets the blow through.
    Int(c, "mi_HitsInRow") = 1;
    EXPECT_EQ(fn_DroneProcessHit(c, &hit), 1);
    // The same blow now counts in full, 5 - 3 = 2, though the 512 flag was not reset by the test.
    EXPECT_EQ(Int(c, "mi_Life"), 2);
}

TEST_F(OrvaneBossHits, ForcedReactionOtherKindsAndTheDead)
{
    OBJ_tdst_GameObject* c = Copy();
    Int(c, "mi_Life") = 5;
    // Parameter 64 forces the reaction: behaviour 6 with no life lost, and mb_ForceHitReaction is
    // down again when the call returns.
    AI_tdst_Message finishing = Blow(3.0f, 0, 4, 64);
    EXPECT_EQ(fn_DroneProcessHit(c, &finishing), 4);
    EXPECT_EQ(Int(c, "mi_Behaviour"), 6);
    EXPECT_EQ(Int(c, "mb_ForceHitReaction"), 0);
    EXPECT_EQ(Int(c, "mi_Life"), 5);
    AI_tdst_Message light = Blow(3.0f, 0, 2);
    EXPECT_EQ(fn_DroneProcessHit(c, &light), 2);
    EXPECT_EQ(Int(c, "mi_Life"), 5);
    Int(c, "mi_StateFlags") = 64;
    AI_tdst_Message hit = Blow(3.0f);
    EXPECT_EQ(fn_DroneProcessHit(c, &hit), 0);
    // The dead copy's flags come back unchanged after the ignored blow.
    EXPECT_EQ(fn_DroneGetState(c), 64);
}
} // namespace
