// The close-combat decision: how far the target may be before the actor
// turns to an approach order, the walk along a node link and the hand-back
// of an actor with nothing to fight.
#include "SornManIIBench.h"

namespace
{
class SornManFight : public SornManIIBench
{
protected:
    // A present SornMan on a node, the hero d ahead, not engaged yet.
    OBJ_tdst_GameObject* Fighter(float d, int32_t slot)
    {
        OBJ_tdst_GameObject* sm = SornMan();
        Aim(sm, m_Hero, {0, -d, 0});
        V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_CurrentNode") = m_Bench->Plain(m_NextKey++);
        Float(sm, "mf_ApproachNear") = -1.0f;
        Float(sm, "mf_ApproachFar") = 1.0f;
        Float(sm, "mf_ApproachRange") = 100.0f;
        Float(sm, "mf_SmoothedTargetDistance") = 50.0f;
        Float(sm, "mf_TargetDistance") = d;
        Int(sm, "mi_LayoutIndex") = slot;
        Int(sm, "mi_Presence") = 2;
        Int(sm, "mi_LifePoints") = 5;
        Int(sm, "mi_BehaviorWord") = -1;
        return sm;
    }
    // Its default order is the attack on the nearest actor (order 3).
    static void HandBackByAttack(OBJ_tdst_GameObject* sm) { Int(sm, "mi_AllowOrder3") = 1; }
};
} // namespace

TEST_F(SornManFight, TargetIsKeptUpToTenUnitsWithoutASlotSixWithOne)
{
    struct Case
    {
        float d;
        int32_t slot;
        bool approach;
    };
    for (const Case& c :
         {Case{9.9f, -1, false}, Case{10.1f, -1, true}, Case{5.9f, 0, false}, Case{6.1f, 0, true}, Case{2.0f, 3, true}})
    {
        OBJ_tdst_GameObject* sm = Fighter(c.d, c.slot);
        Run(sm, st_SornMan_Fight);
        EXPECT_EQ(Int(sm, "mb_EngageFailed"), 1) << c.d;
        EXPECT_EQ((Int(sm, "mi_StatusFlags") & 0x40) != 0, c.approach) << c.d << " " << c.slot;
        EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_CurrentOrder").i_Id, c.approach ? 2 : 0) << c.d << " " << c.slot;
    }
}

TEST_F(SornManFight, DirectPathDecidesNothingAndIsNotHandedBack)
{
    OBJ_tdst_GameObject* sm = Fighter(20.0f, -1);
    HandBackByAttack(sm);
    Int(sm, "mb_DirectPath") = 1;
    V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Target") = nullptr;
    Run(sm, st_SornMan_Fight);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_CurrentOrder").i_Type, 0);
    EXPECT_EQ(Int(sm, "mi_StatusFlags") & 0x40, 0);
}

// Handed back, the actor takes its default order: here the attack on the
// nearest actor.
TEST_F(SornManFight, NoTargetOrAFreezeHandsTheActorBack)
{
    OBJ_tdst_GameObject* lost = Fighter(3.0f, -1);
    HandBackByAttack(lost);
    V<Ptr32<OBJ_tdst_GameObject>>(lost, "mo_Target") = nullptr;
    Run(lost, st_SornMan_Fight);
    OBJ_tdst_GameObject* frozen = Fighter(3.0f, -1);
    HandBackByAttack(frozen);
    Int(frozen, "mb_PowerFreeze") = 1;
    Run(frozen, st_SornMan_Fight);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(frozen, "mo_Target").Get(), nullptr);
    for (OBJ_tdst_GameObject* sm : {lost, frozen})
    {
        const AI_tdst_Message& current = V<AI_tdst_Message>(sm, "mst_CurrentOrder");
        EXPECT_EQ(current.i_Type, SornMan_C_OrderType);
        EXPECT_EQ(current.i_Id, 3);
    }
}

TEST_F(SornManFight, DeadOrAbsentActorDecidesNothing)
{
    OBJ_tdst_GameObject* sm = Fighter(20.0f, -1);
    Int(sm, "mi_LifePoints") = 0;
    Run(sm, st_SornMan_Fight);
    Int(sm, "mi_LifePoints") = 5;
    Int(sm, "mi_Presence") = 1;
    Run(sm, st_SornMan_Fight);
    EXPECT_EQ(Int(sm, "mb_EngageFailed"), 0);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_CurrentOrder").i_Type, 0);
}

TEST_F(SornManFight, PendingOrderIsTakenFirst)
{
    OBJ_tdst_GameObject* sm = Fighter(3.0f, -1);
    AI_tdst_Message order{};
    order.i_Type = SornMan_C_OrderType;
    order.i_Id = 1;
    V<AI_tdst_Message>(sm, "mst_PendingOrder") = order;
    Run(sm, st_SornMan_Fight);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_CurrentOrder").i_Id, 1);
    EXPECT_EQ(Int(sm, "mb_EngageFailed"), 0);
}

// The approach decision: it turns to the attack order on its target when it
// is time, and gives the actor back when it may neither approach nor hold
// its place.
TEST_F(SornManFight, ApproachTurnsToTheAttackOrderWhenItIsTime)
{
    OBJ_tdst_GameObject* sm = Fighter(3.0f, 0);
    Int(sm, "mb_AttackTiming") = 1;
    Float(sm, "mf_SmoothedTargetDistance") = 2.0f;
    Float(sm, "mf_KeepDistance") = 2.5f;
    Run(sm, st_SornMan_Approach);
    const AI_tdst_Message& current = V<AI_tdst_Message>(sm, "mst_CurrentOrder");
    EXPECT_EQ(current.i_Type, SornMan_C_OrderType);
    EXPECT_EQ(current.i_Id, 3);
    EXPECT_EQ(current.pst_Object.Get(), m_Hero);
    EXPECT_EQ(Int(sm, "mb_OrderChanged"), 1);
}

// Given back, it takes its default order, here the order on its target; one
// that holds its place takes none.
TEST_F(SornManFight, ApproachGivesBackAnActorThatMayNeitherApproachNorHold)
{
    OBJ_tdst_GameObject* sm = Fighter(3.0f, 2);
    Int(sm, "mi_AllowOrder2") = 1;
    Run(sm, st_SornMan_Approach);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_CurrentOrder").i_Id, 2);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_CurrentOrder").pst_Object.Get(), m_Hero);
    OBJ_tdst_GameObject* holding = Fighter(3.0f, 0);
    Int(holding, "mi_AllowOrder2") = 1;
    Int(holding, "mb_AttackTiming") = 0;
    Run(holding, st_SornMan_Approach);
    EXPECT_EQ(V<AI_tdst_Message>(holding, "mst_CurrentOrder").i_Type, 0);
}
