// Orders to attackers: navigation orders by code and clearing space around
// a point for a main actor's move.
#include "AIfunctions_obj.h"
#include "CombatBench.h"

#include <cstring>

namespace
{
class CombatOrders : public CombatBench
{
protected:
    OBJ_tdst_GameObject* At(MATH_tdst_Vector p, bool scripted = false)
    {
        OBJ_tdst_GameObject* o = scripted ? m_Bench->Object(m_NextKey++, Combat_Vars) : Actor();
        AI_OBJSetPos(o, &p);
        return o;
    }
};
} // namespace

TEST_F(CombatOrders, OrdersByCode)
{
    OBJ_tdst_GameObject* me = At({0, 0, 0});
    m_Bench->Log.clear();
    const AI_tdst_Message invalid = fn_MakeNavigationOrder(m_Manager, me, nullptr, 1, 5, 10.0f);
    EXPECT_TRUE(Logged("AI Error: Invalid Order"));
    const AI_tdst_Message zero{};
    EXPECT_EQ(std::memcmp(&invalid, &zero, sizeof zero), 0);

    for (int32_t code : {Combat_C_Order2, Combat_C_Order7})
    {
        const AI_tdst_Message m = fn_MakeNavigationOrder(m_Manager, me, nullptr, 1, code, 10.0f);
        EXPECT_EQ(m.i_Type, Combat_C_OrderType);
        EXPECT_EQ(m.i_Id, code);
        EXPECT_EQ(m.f_ValueA, 100.0f);
        EXPECT_FALSE(m.pst_Object);
    }

    // An inactive actor gets no order at all.
    me->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    const AI_tdst_Message none = fn_MakeNavigationOrder(m_Manager, me, nullptr, 1, Combat_C_Order2, 10.0f);
    EXPECT_EQ(none.i_Type, 0);
}

TEST_F(CombatOrders, AttackTheNearestTargetStrictlyWithinReach)
{
    OBJ_tdst_GameObject* me = At({0, 0, 0});
    OBJ_tdst_GameObject *near = At({3, 0, 0}), *far = At({5, 0, 0});
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, far, Combat_C_KindTarget), 1);
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, near, Combat_C_KindTarget), 1);
    AI_tdst_Message m = fn_MakeNavigationOrder(m_Manager, me, nullptr, 1, Combat_C_OrderAttack, 10.0f);
    EXPECT_EQ(m.i_Id, Combat_C_OrderAttack);
    EXPECT_EQ(m.pst_Object.Get(), near);

    // None strictly nearer than 3: the order falls back to going to the
    // node, and with no node network to ask there is no order.
    m_Bench->Log.clear();
    m = fn_MakeNavigationOrder(m_Manager, me, nullptr, 1, Combat_C_OrderAttack, 3.0f);
    EXPECT_EQ(m.i_Type, 0);
    EXPECT_TRUE(Logged("AI Error: Navigation Node is NULL. What is the root node?"));
    EXPECT_TRUE(Logged("AI Error: Cannot find a good node to use"));
}

TEST_F(CombatOrders, ClearingSpaceMovesHoldersStrictlyInsideTheRadius)
{
    const MATH_tdst_Vector origin{0, 0, 0};
    AI_OBJSetPos(m_Hero, &origin);
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Combat_C_KindTarget), 1);
    const MATH_tdst_Vector p{2, 0, 0};
    // Right behind P seen from the hero; on the circle; the excluded one.
    OBJ_tdst_GameObject* behind = At({3, 0, 0}, true);
    OBJ_tdst_GameObject* onCircle = At({2, 2, 0}, true);
    OBJ_tdst_GameObject* mover = At({2.5f, 0.5f, 0}, true);
    Int("mi_NbAttackers", 0) = 3;
    Obj("mo_Attacker", Combat_ul_Slot(0, 0)) = behind;
    Obj("mo_Attacker", Combat_ul_Slot(1, 0)) = onCircle;
    Obj("mo_Attacker", Combat_ul_Slot(2, 0)) = mover;
    fn_ClearSpaceAroundPoint(m_Manager, m_Hero, &p, 2.0f, mover);

    EXPECT_TRUE(fix::ScriptBench::Messages(onCircle).empty());
    EXPECT_TRUE(fix::ScriptBench::Messages(mover).empty());
    const auto box = fix::ScriptBench::Messages(behind);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, Combat_C_Msg_MoveAway.i_Type);
    EXPECT_EQ(box[0].i_Id, Combat_C_Msg_MoveAway.i_Id);
    // The far side of P from the hero's approach, on the circle of radius 2.
    EXPECT_NEAR(box[0].st_VectorA.x, 4.0f, 1e-5f);
    EXPECT_NEAR(box[0].st_VectorA.y, 0.0f, 1e-5f);
    EXPECT_NEAR(box[0].st_VectorB.x, -1.0f, 1e-5f);
}
