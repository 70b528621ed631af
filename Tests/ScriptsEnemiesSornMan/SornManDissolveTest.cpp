// The dissolved form: the hero's power dissolves SornMen in its range and
// lets them go out of it, a dissolved SornMan is cut in two by the hero's
// finisher, a freeze blow stuns for its own time before the hero's blow
// cuts him in two, and a cancelled retrieve ends the dissolve charge.
#include "SornManBench.h"

#include "EnemyModels.h"
#include "SornManBehaviours.h"
#include "SornManNeighbours.h"

namespace
{
class SornManDissolve : public SornManBench
{
protected:
    static AI_tdst_Message Blow(OBJ_tdst_GameObject* from, SornMan_tdst_Blow b, float damage)
    {
        AI_tdst_Message m{};
        m.pst_Sender = from;
        m.i_Id = SornMan_i_HurtId(b);
        m.f_ValueA = damage;
        m.i_Type = SornMan_C_HurtType;
        return m;
    }
    // Hurt kind 4 from the front, attack kind 7: the hero's finisher.
    static constexpr SornMan_tdst_Blow Finisher{4, 1, 7, 3, 0, 0, 0};
    static int32_t Behaviour(OBJ_tdst_GameObject* o) { return Int(o, "mi_BehaviorWord") & 0xffff; }
    // Hurt kind 6, attack kind 6: a freeze blow.
    static constexpr SornMan_tdst_Blow Freeze{6, 0, 6, 3, 0, 0, 0};
};
} // namespace

TEST_F(SornManDissolve, HeroPowerDissolvesInRangeAndTheFinisherCutsInTwo)
{
    OBJ_tdst_GameObject* near = SornMan({0, -2, 0}, true, {76});
    OBJ_tdst_GameObject* far = SornMan({20, 0, 0}, true, {76});
    for (OBJ_tdst_GameObject* o : {near, far})
    {
        Int(o, "mi_PowerDissolve") = 1;
        Int(o, "mi_HeroFinishers") = 1;
    }
    // Without the power nothing dissolves.
    fn_UpdatePowerDissolve(near);
    EXPECT_EQ(Int(near, "mi_Dissolved"), 0);

    fn_SetHeroPowerActive(m_Manager, 1);
    for (OBJ_tdst_GameObject* o : {near, far})
        fn_UpdatePowerDissolve(o);
    EXPECT_EQ(Int(near, "mi_Dissolved"), 1);
    EXPECT_EQ(Int(far, "mi_Dissolved"), 0);
    // The glide back under the endless slow-down and its glide down.
    EXPECT_EQ(Int(near, "mi_TimeFactorCount"), 3);
    EXPECT_EQ(Float(near, "mf_TimeFactorDurations", 1), SornMan_C_Endless);
    EXPECT_FLOAT_EQ(Float(near, "mf_TimeFactorTargets", 2), 0.1f);
    // Dissolved once while the power lasts.
    SetClock(101.0f, 1.0f / 60.0f);
    fn_UpdatePowerDissolve(near);
    EXPECT_EQ(Float(near, "mf_TimeFactorStarts", 2), 100.0f);

    for (OBJ_tdst_GameObject* o : {near, far})
    {
        Aim(o, m_Hero, {0, 0, 0});
        const AI_tdst_Message m = Blow(m_Hero, Finisher, 20.0f);
        EXPECT_EQ(fn_ProcessHurtMessage(o, &m), SornMan_C_HurtLanded);
        EXPECT_EQ(Int(o, "mi_Dead"), 0);
    }
    EXPECT_EQ(Behaviour(near), 76);
    EXPECT_NE(Behaviour(far), 76);

    // Out of the power's range the form is left.
    Vec(near, "mv_Pos") = {16, 0, 0};
    fn_UpdatePowerDissolve(near);
    EXPECT_EQ(Int(near, "mi_Dissolved"), 0);
    EXPECT_EQ(Int(near, "mi_TimeFactorCount"), 1);
}

TEST_F(SornManDissolve, WithoutTheDissolveLookThePowerStillSlowsOnce)
{
    OBJ_tdst_GameObject* sm = SornMan({0, -2, 0});
    fn_SetHeroPowerActive(m_Manager, 1);
    fn_UpdatePowerDissolve(sm);
    SetClock(100.5f, 1.0f / 60.0f);
    fn_UpdatePowerDissolve(sm);
    // Entered again each frame, the actor would jump back to full speed.
    EXPECT_EQ(Float(sm, "mf_TimeFactorStarts", 2), 100.0f);
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 3);
}

TEST_F(SornManDissolve, FreezeBlowStunsAChargedSornManForTheHerosFinisher)
{
    OBJ_tdst_GameObject* charged = SornMan({0, -2, 0}, true, {95, 74});
    OBJ_tdst_GameObject* plain = SornMan({0, -2, 0}, true, {95, 74});
    for (OBJ_tdst_GameObject* o : {charged, plain})
    {
        Int(o, "mi_FreezeReaction") = 1;
        Float(o, "mf_DissolveTime") = 3.0f;
        Aim(o, m_Hero, {0, 0, 0});
    }
    Float(charged, "mf_DissolveCharge") = 1.0f;
    const AI_tdst_Message m = Blow(m_Hero, Freeze, 5.0f);
    EXPECT_EQ(fn_ProcessHurtMessage(plain, &m), SornMan_C_HurtIgnored);
    EXPECT_EQ(Int(plain, "mi_Dissolved"), 0);

    EXPECT_EQ(fn_ProcessHurtMessage(charged, &m), SornMan_C_HurtLanded);
    EXPECT_EQ(Int(charged, "mi_Dissolved"), 1);
    // The frozen SornMan takes the stun reaction, which takes 0.2 s off the
    // held 2.8 s (3 s less the two glides) and adds its own two steps.
    EXPECT_EQ(Behaviour(charged), 95);
    EXPECT_EQ(Int(charged, "mi_TimeFactorCount"), 5);
    EXPECT_FLOAT_EQ(Float(charged, "mf_TimeFactorDurations", 1), 2.6f);
    EXPECT_EQ(Int(charged, "mi_FightMode"), 9);

    // Stunned, a second freeze blow is ignored; the hero's blow cuts him in two.
    SetClock(101.0f, 1.0f / 60.0f);
    EXPECT_EQ(fn_ProcessHurtMessage(charged, &m), SornMan_C_HurtIgnored);
    EXPECT_EQ(Int(charged, "mi_TimeFactorCount"), 5);
    Int(charged, "mi_HeroFinishers") = 1;
    const AI_tdst_Message blow = Blow(m_Hero, {4, 1, 0, 3, 0, 0, 0}, 20.0f);
    EXPECT_EQ(fn_ProcessHurtMessage(charged, &blow), SornMan_C_HurtLanded);
    EXPECT_EQ(Behaviour(charged), 74);
}

TEST_F(SornManDissolve, CancelledRetrieveEndsTheCharge)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Float(sm, "mf_DissolveCharge") = 1.0f;
    Int(sm, "mi_ArmourCount") = 3;
    Int(sm, "mi_StaggerHits") = 2;
    EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_Retrieve), 1);
    EXPECT_EQ(fn_AcceptInteraction(sm, m_Hero, C_ActorInteraction_Retrieve_Cancel), 1);
    EXPECT_EQ(Int(sm, "mi_ArmourCount"), 0);
    EXPECT_EQ(Int(sm, "mi_StaggerHits"), 0);
}
