// Target vectors, the instant and blended sight, the turn rate's decay,
// the move point and the Combat_Manager's target search.
#include "SCRguard.h"
#include "SornManBench.h"

#include <cmath>

namespace
{
class SornManTarget : public SornManBench
{
};
} // namespace

TEST_F(SornManTarget, TargetVectorsAndClearing)
{
    OBJ_tdst_GameObject* sm = SornMan({1, 1, 0});
    Int(sm, "mi_SlotLayout") = 2;
    Aim(sm, m_Hero, {4, 5, 0});
    EXPECT_NEAR(Vec(sm, "mv_ToTargetDir").x, 0.6f, 1e-6f);
    EXPECT_NEAR(Vec(sm, "mv_FromTargetFlat").y, -0.8f, 1e-6f);
    EXPECT_EQ(Vec(sm, "mv_FromTarget").x, -3.0f);
    EXPECT_EQ(Int(sm, "mi_SlotLayout"), -1); // a new target drops the slot
    fn_ClearTarget(sm);
    EXPECT_FALSE(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Target"));
    EXPECT_EQ(Vec(sm, "mv_ToTarget").x, 0.0f);
}

TEST_F(SornManTarget, SightTowardTarget)
{
    // Straight above: the sight stays.
    OBJ_tdst_GameObject* sm = SornMan();
    Aim(sm, m_Hero, {0, 0, 3});
    fn_SetSight(sm, m_Hero, 1.0f, 0);
    EXPECT_NEAR(Sight(sm).y, -1.0f, 1e-5f);

    // Instant toward +x.
    Aim(sm, m_Hero, {5, 0, 0});
    fn_SetSight(sm, m_Hero, 1.0f, 0);
    EXPECT_NEAR(Sight(sm).x, 1.0f, 1e-5f);
    EXPECT_EQ(Float(sm, "mf_TurnRate"), 0.0f);

    // Front only: a target behind turns it to face straight away from it.
    Aim(sm, m_Hero, {-5, 1, 0});
    fn_SetSight(sm, m_Hero, 1.0f, 1);
    EXPECT_NEAR(Sight(sm).x, 0.98058f, 1e-4f);
    EXPECT_NEAR(Sight(sm).y, -0.19612f, 1e-4f);
    Aim(sm, m_Hero, {5, 0, 0});
    fn_SetSight(sm, m_Hero, 1.0f, 0);

    // A quarter of the way back toward the old sight (+x) from the target
    // direction (+y): 22.5 degrees off +y.
    Aim(sm, m_Hero, {0, 5, 0});
    fn_SetSight(sm, m_Hero, 0.25f, 0);
    const MATH_tdst_Vector s = Sight(sm);
    EXPECT_NEAR(std::atan2(s.x, s.y), 0.25f * 1.5707963f, 1e-3f);
}

TEST_F(SornManTarget, TurnRateDecaysWithoutGrowth)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Float(sm, "mf_TurnRate") = 3.0f;
    Vec(sm, "mv_DesiredSight") = {1, 0, 0};
    SetClock(100.0f, 0.01f);
    fn_UpdateTurning(sm);
    EXPECT_NEAR(Float(sm, "mf_TurnRate"), 2.1f, 1e-4f);
    fn_UpdateTurning(sm);
    fn_UpdateTurning(sm);
    fn_UpdateTurning(sm);
    EXPECT_EQ(Float(sm, "mf_TurnRate"), 0.0f);

    // With growth the rate climbs to the largest rate.
    Int(sm, "mi_TurnAccelerates") = 1;
    Float(sm, "mf_TurnRateMax") = 2.0f;
    Float(sm, "mf_TurnAccel") = 50.0f;
    fn_UpdateTurning(sm);
    EXPECT_NEAR(Float(sm, "mf_TurnRate"), 0.5f, 1e-5f);
    for (int32_t i = 0; i < 10; i++)
        fn_UpdateTurning(sm);
    EXPECT_EQ(Float(sm, "mf_TurnRate"), 2.0f);
}

TEST_F(SornManTarget, MovePointReachedWithinToleranceAtAnyHeight)
{
    struct Case
    {
        MATH_tdst_Vector point;
        bool reached;
    };
    const Case cases[] = {{{0.1f, 0.1f, 7.0f}, true}, {{0.2f, 0, 0}, false}, {{0, 0.14f, -3.0f}, true}};
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* sm = SornMan();
        AI_tdst_Message m{};
        m.i_Type = SornMan_C_Msg_MovePoint.i_Type;
        m.i_Id = SornMan_C_Msg_MovePoint.i_Id;
        m.st_VectorA = c.point;
        Int(sm, "mi_ForcedStep") = 1;
        fn_SetMovePoint(sm, &m);
        // Reached at once: the forced moves are cleared.
        EXPECT_EQ(Int(sm, "mi_MovePointActive"), c.reached ? 0 : 1) << c.point.x;
        EXPECT_EQ(Int(sm, "mi_ForcedStep"), c.reached ? 0 : 1);
    }
    // Only in fight mode 0.
    OBJ_tdst_GameObject* busy = SornMan();
    Int(busy, "mi_FightMode") = 2;
    AI_tdst_Message m{};
    m.i_Type = 9345;
    m.i_Id = 6235;
    fn_SetMovePoint(busy, &m);
    EXPECT_EQ(Int(busy, "mi_MovePointActive"), 0);
}

TEST_F(SornManTarget, FindTargetNearestFarthestAndFullRing)
{
    OBJ_tdst_GameObject* companion = m_Bench->Plain(m_NextKey++);
    AI_AISetMainActor(companion, 1);
    const MATH_tdst_Vector heroAt = {2, 0, 0}, companionAt = {6, 0, 0};
    AI_OBJSetPos(m_Hero, &heroAt);
    AI_OBJSetPos(companion, &companionAt);
    ASSERT_GE(fn_AddMainActor(m_Manager, m_Hero), 0);
    ASSERT_GE(fn_AddMainActor(m_Manager, companion), 0);
    const MATH_tdst_Vector from = {0, 0, 0}, dir = {1, 0, 0};
    OBJ_tdst_GameObject* me = SornMan();
    const auto find = [&](int32_t flags) {
        return AI_ActorCodeToObject(fn_FindTarget(m_Manager, 1, me, &from, &dir, 1.0f, -10, 10, flags));
    };
    EXPECT_EQ(find(0x20), m_Hero);
    EXPECT_EQ(find(0x40), companion);
    EXPECT_EQ(find(0), companion); // the last one found
    EXPECT_EQ(find(0x200), companion); // not main actor 0
    EXPECT_EQ(find(0x1000 | 0x20), m_Hero);
    EXPECT_EQ(fn_FindTarget(m_Manager, 7, me, &from, &dir, 1.0f, 0, 0, 0), nullptr);
}
