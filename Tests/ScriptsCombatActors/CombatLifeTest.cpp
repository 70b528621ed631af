// The combat manager's life and priority answers by model, its notices to
// the attackers, the hero-power range and the hero's slow motion, and the
// rewind's block.
#include "AIfunctions_msg.h"
#include "ActorsBench.h"
#include "EnemiesShared.h"
#include "GameFlowManagers.h"

TEST_F(ActorsBench, LifeByModelRoundsHalvesToEven)
{
    const struct
    {
        uint32_t Model;
        float Value;
        int32_t Life;
    } cases[] = {
        {Enemy_C_ModelSornKomodo, 2.5f, 2}, {Enemy_C_ModelSornKomodo, 3.5f, 4}, {Enemy_C_ModelSornBird, 2.6f, 3},
        {Enemy_C_Model011b, 0.0f, 1},       {Enemy_C_ModelOrvane, 0.0f, 1},     {Enemy_C_Model116d, 0.0f, 100},
    };
    for (const auto& c : cases)
    {
        OBJ_tdst_GameObject* a = At(0.0f, 0.0f, 0.0f, c.Model);
        *SCR_pVar<float>(fix::ScriptBench::Vars(a), StubVars[c.Model == Enemy_C_ModelSornBird ? 0 : 1]) = c.Value;
        EXPECT_EQ(fn_iGetActorLifePoints(m_Manager, a), c.Life) << std::hex << c.Model << " " << c.Value;
    }
    m_Bench->Log.clear();
    EXPECT_EQ(fn_iGetActorLifePoints(m_Manager, nullptr), 0);
    EXPECT_TRUE(m_Bench->Log.empty());
    EXPECT_EQ(fn_iGetActorLifePoints(m_Manager, At(0.0f, 0.0f, 0.0f, 0)), 0);
    EXPECT_TRUE(Logged("AI Error: Unknown actor model to use"));
    m_Bench->Log.clear();
    EXPECT_EQ(GetActorPriority(m_Manager, At(0.0f, 0.0f, 0.0f, Enemy_C_ModelSornMan)), 0);
    EXPECT_TRUE(Logged("GetActorPriority: Unknown actor model to use"));
    EXPECT_EQ(GetActorPriority(m_Manager, At(0.0f, 0.0f, 0.0f, Enemy_C_ModelCompanion)), 128);
}

TEST_F(ActorsBench, NoticesGoToEveryAttackerOnlyForRecipientsOne)
{
    OBJ_tdst_GameObject* a = At(0.0f, 0.0f);
    OBJ_tdst_GameObject* b = At(1.0f, 0.0f);
    fn_RegisterCombatActor(m_Manager, a, Combat_C_KindAttacker);
    fn_RegisterCombatActor(m_Manager, b, Combat_C_KindAttacker);
    fn_NotifyAttackers(m_Manager, 0x0E01F100, 2, 527);
    EXPECT_TRUE(Logged("AI Error: Notification NOT supported"));
    EXPECT_TRUE(fix::ScriptBench::Messages(a).empty());
    fn_NotifyAttackers(m_Manager, 0x0E01F100, 1, 527);
    for (OBJ_tdst_GameObject* o : {a, b})
    {
        ASSERT_EQ(fix::ScriptBench::Messages(o).size(), 1u);
        EXPECT_EQ(fix::ScriptBench::Messages(o)[0].i_Id, 527);
        EXPECT_EQ(fix::ScriptBench::Messages(o)[0].i_Param, 0x0E01F100);
        EXPECT_EQ(fix::ScriptBench::Messages(o)[0].pst_Sender.Get(), m_Manager);
    }
}

TEST_F(ActorsBench, HeroPowerRangeIsStrictAndSlowMotionMustBeTheHeros)
{
    Place(m_Hero, 0.0f, 0.0f);
    const MATH_tdst_Vector at15{15.0f, 0.0f, 0.0f}, at14{14.9f, 0.0f, 0.0f};
    EXPECT_EQ(fn_bIsInHeroPowerRange(m_Manager, &at14), 0);
    Int("mi_HeroPowerActive") = 1;
    EXPECT_EQ(fn_bIsInHeroPowerRange(m_Manager, &at14), 1);
    EXPECT_EQ(fn_bIsInHeroPowerRange(m_Manager, &at15), 0);

    OBJ_tdst_GameObject* companion = Actor();
    AI_AISetMainActor(companion, 1);
    fn_SetSlowMotionActor(m_Manager, C_ActorCode_Companion, 1);
    EXPECT_EQ(fn_bIsHeroSlowMotion(m_Manager), 0);
    fn_SetSlowMotionActor(m_Manager, C_ActorCode_Hero, 1);
    EXPECT_EQ(fn_bIsHeroSlowMotion(m_Manager), 1);
    fn_SetSlowMotionActor(m_Manager, C_ActorCode_Hero, 0);
    EXPECT_EQ(fn_bIsHeroSlowMotion(m_Manager), 0);
}

TEST_F(ActorsBench, TheRewindIsBlockedAboveTheHoldOrUnderTheHeroPower)
{
    OBJ_tdst_GameObject* vcr = m_Bench->Object(GameFlow_C_VcrManagerKey, VcrManager_Vars);
    float& hold = *SCR_pVar<float>(fix::ScriptBench::Vars(vcr), SCR_Var(VcrManager_Vars, "mf_BlockTime"));
    hold = 0.2f;
    EXPECT_EQ(fn_bIsRewindBlocked(vcr), 0);
    hold = 0.21f;
    EXPECT_EQ(fn_bIsRewindBlocked(vcr), 1);
    hold = 0.0f;
    Int("mi_HeroPowerActive") = 1;
    EXPECT_EQ(fn_bIsRewindBlocked(vcr), 1);
}

TEST_F(ActorsBench, DiscardingEmptiesAFullBoxInOneRun)
{
    const SCR_tdst_KeyList lists[] = {EnemiesShared_KeyList()};
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
    OBJ_tdst_GameObject* o = m_Bench->Object(m_NextKey++, StubVars);
    for (int32_t i = 0; i < 5; i++)
        AI_MSGSendTypeId(o, 2, i);
    ASSERT_EQ(fix::ScriptBench::Messages(o).size(), 5u);
    fix::ScriptBench::SetTrack(o, 0, 0x70000478);
    m_Bench->Frame();
    EXPECT_TRUE(fix::ScriptBench::Messages(o).empty());
    EXPECT_EQ(fix::ScriptBench::Instance(o)->apst_Tracks[0].Get(), AI_pst_FunctionOfKey(0x70000478));
}
