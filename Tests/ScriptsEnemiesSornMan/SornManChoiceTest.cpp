// The SornMan's action choice: the kept running action, the forced step,
// the attack table's three best fits, the step rules, the idle answer and
// the answer to a target in a special move.
#include "GameFlowManagers.h"
#include "SornManBench.h"

#include <set>

namespace
{
class SornManChoice : public SornManBench
{
protected:
    // A SornMan with attacks of the ids at the preferred distances, all of
    // the standard set, the hero as target at the distance along its sight.
    OBJ_tdst_GameObject* Fighter(std::initializer_list<std::pair<int32_t, float>> attacks, float targetDistance)
    {
        OBJ_tdst_GameObject* sm = SornMan();
        uint32_t i = 0;
        for (const auto& [id, range] : attacks)
        {
            Int(sm, "mi_AttackActions", i) = id;
            Int(sm, "mi_AttackFlags", i) = 2;
            Float(sm, "mf_AttackRange", i) = range;
            Register(sm, {id});
            i++;
        }
        Int(sm, "mi_AttackCount") = static_cast<int32_t>(i);
        Aim(sm, m_Hero, {0, -targetDistance, 0});
        return sm;
    }
    // The ids the attack choice answers over many draws.
    static std::set<int32_t> Chosen(OBJ_tdst_GameObject* sm)
    {
        std::set<int32_t> ids;
        for (int32_t n = 0; n < 300; n++)
            ids.insert(fn_GetAttackAction(sm, 0, 0, 2) & 0xffff);
        return ids;
    }
};
} // namespace

TEST_F(SornManChoice, AttackKeepsTheThreeBestFits)
{
    OBJ_tdst_GameObject* three = Fighter({{101, 2.0f}, {102, 3.0f}, {103, 6.0f}}, 2.4f);
    EXPECT_EQ(Chosen(three), (std::set<int32_t>{101, 102, 103}));

    // A fourth of fit 1.0 replaces the one of fit 3.6.
    OBJ_tdst_GameObject* four = Fighter({{101, 2.0f}, {102, 3.0f}, {103, 6.0f}, {104, 3.4f}}, 2.4f);
    EXPECT_EQ(Chosen(four), (std::set<int32_t>{101, 102, 104}));
}

TEST_F(SornManChoice, ANearTargetCountsAsOneAndAHalf)
{
    // At 0.5 the best three would be 0.5, 0.6 and 1.4; at 1.5 they are 0.6,
    // 1.4 and 1.5.
    OBJ_tdst_GameObject* sm = Fighter({{101, 0.5f}, {102, 0.6f}, {103, 1.4f}, {104, 1.5f}}, 0.5f);
    EXPECT_EQ(Chosen(sm), (std::set<int32_t>{102, 103, 104}));
}

TEST_F(SornManChoice, TheLastAttackIsNeverRepeatedWhileAnotherFits)
{
    OBJ_tdst_GameObject* sm = Fighter({{101, 2.0f}, {102, 3.0f}}, 2.0f);
    Int(sm, "mi_LastAttack") = 101;
    EXPECT_EQ(Chosen(sm), (std::set<int32_t>{102}));
}

TEST_F(SornManChoice, NoFittingAttackIsReported)
{
    OBJ_tdst_GameObject* sm = Fighter({{101, 2.0f}, {102, 3.0f}}, 2.0f);
    EXPECT_EQ(fn_GetAttackAction(sm, 0, 0, 512), -1);
    EXPECT_TRUE(Logged("Action was not registered as a valid action"));
}

TEST_F(SornManChoice, HurtActionIsKeptWhileItsAnimationRuns)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {0, 19});
    Int(sm, "mi_CurrentAction") = Word(27);
    Int(sm, "mi_ForcedStep") = 1;
    // The bench object plays no animation: it has not run out.
    EXPECT_EQ(fn_GetBestAction(sm), Word(27));
    Int(sm, "mi_CurrentAction") = Word(177); // 27 of the alternate set
    Int(sm, "mi_AlternateActionSet") = 1;
    EXPECT_EQ(fn_GetBestAction(sm), Word(177));
}

TEST_F(SornManChoice, ForcedStepWithoutSideIsNineteenEvenWhenBlocked)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {19, 20, 21});
    Int(sm, "mi_ForcedStep") = 1;
    Int(sm, "mi_CellAhead") = 0x20;
    EXPECT_EQ(fn_GetBestAction(sm), Word(19));
    Int(sm, "mi_StepRight") = 1;
    EXPECT_EQ(fn_GetBestAction(sm), Word(21));
    Int(sm, "mi_StepLeft") = 1;
    EXPECT_EQ(fn_GetBestAction(sm), Word(20));
}

TEST_F(SornManChoice, NoTargetBeforeTheBattleIsTheCalmIdle)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {0});
    EXPECT_EQ(fn_GetResponseCategory(sm, 0, 50.0f), SornMan_C_RespWait);
    EXPECT_EQ(fn_GetBestAction(sm), Word(0));

    // Without the calm idle registered there is no action: reported.
    OBJ_tdst_GameObject* bare = SornMan();
    EXPECT_EQ(fn_GetBestAction(bare), -1);
    EXPECT_TRUE(Logged("AI Error: Undefine Action needed"));
}

TEST_F(SornManChoice, OneOpenWayIsTakenBeforeAnySlotRule)
{
    struct Case
    {
        int32_t ahead, left, right;
        int32_t step;
    };
    const Case cases[] = {
        {0x20, 0x20, 0, 21},
        {0, 0x20, 0x20, 19},
        {0x20, 0, 0x20, 20},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {16, 19, 20, 21});
        Int(sm, "mi_CellAhead") = c.ahead;
        Int(sm, "mi_CellLeft") = c.left;
        Int(sm, "mi_CellRight") = c.right;
        EXPECT_EQ(fn_GetStepAction(sm, 0), Word(c.step)) << c.step;
    }
}

TEST_F(SornManChoice, ClassifyDirection)
{
    struct Case
    {
        MATH_tdst_Vector dir;
        int32_t cls;
    };
    // Sight along -y: x positive lies on the left of the cross product's
    // sign, x negative on the right.
    const Case cases[] = {{{0, -1, 0}, 3}, {{0.1f, -1, 5}, 3}, {{1, 0, 0}, 2}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 2}};
    OBJ_tdst_GameObject* sm = SornMan();
    for (const Case& c : cases)
    {
        MATH_tdst_Vector sight = {0, -2, 1};
        MATH_tdst_Vector dir = c.dir;
        EXPECT_EQ(fn_iClassifyDirection(sm, &sight, &dir, 1), c.cls) << c.dir.x << "," << c.dir.y;
        EXPECT_NEAR(sight.y, -1.0f, 1e-6f);
        EXPECT_EQ(sight.z, 0.0f);
    }
}

// A hero in a special move (category 220) is met with the special attack
// only when the Global allows it and an attack carries the special flag;
// otherwise the SornMan waits. The same SornMan attacks a hero in a plain
// attack (110).
TEST_F(SornManChoice, ASpecialMoveIsMetWithTheSpecialAttackOnlyWhenAllowed)
{
    OBJ_tdst_GameObject* global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    AI_gul_WorldLoadCounter++;
    int32_t& globalFlags = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, "mi_GlobalFlags"));
    int32_t& heroState = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, "mi_State"));
    OBJ_tdst_GameObject* sm = Fighter({{101, 3.0f}}, 2.0f);
    Vec(sm, "mv_TargetPos") = {0, -2, 0};
    Vec(sm, "mv_FromTargetDir") = {0, 1, 0};
    Int(sm, "mi_AttackEnabled") = 1;
    Float(sm, "mf_AttackHeightMin") = -1.0f;
    Float(sm, "mf_AttackHeightMax") = 1.0f;
    Float(sm, "mf_AttackChance") = 1.0f;
    Float(sm, "mf_AttackDistanceMax") = 5.0f;

    struct Case
    {
        int32_t state, globalFlags, attackFlags, answer;
    };
    for (const Case c : {Case{1803, 0, 3, SornMan_C_RespWait}, Case{1803, 1, 2, SornMan_C_RespWait},
                         Case{1803, 1, 3, SornMan_C_RespSpecial}, Case{1110, 0, 2, SornMan_C_RespAttack}})
    {
        heroState = c.state;
        globalFlags = c.globalFlags;
        Int(sm, "mi_AttackFlags", 0) = c.attackFlags;
        EXPECT_EQ(fn_GetResponseCategory(sm, 0, 0.5f), c.answer)
            << c.state << " " << c.globalFlags << " " << c.attackFlags;
    }
}
