// The hero's answers to an enemy's blow: the hurt by the attacker's angle,
// the guard's block types, the parry, the damage and its landing fraction,
// the deaths.
#include "CombatBench.h"
#include "CombatManager.h"
#include "HeroCombat.h"
#include "HeroMessages.h"
#include "HeroProcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using combat::g;

namespace
{
// Delivers blows through fn_ProcessMeeleeWeaponHits, or calls the damage and death routines
// directly, and checks the life points, state, behaviour class and action they leave. Where a
// reaction starts with a transition, CurrentAction gives the transition and AfterTransition the
// action behind it. Life and state carry over from blow to blow, so independent cases call Stand
// again or rewrite them. The answers in g, such as NextFlags, stay set until a test changes them.
class HitReactions : public combat::CombatTest
{
protected:
    // The blow is processed inside the call, with no frame run, so its result can be checked on
    // the next line.
    void Hit(OBJ_tdst_GameObject* attacker, int32_t kind, int32_t direction, int32_t block, float damage)
    {
        AI_tdst_Message m = Blow(attacker, kind, direction, block, damage);
        fn_ProcessMeeleeWeaponHits(m_Hero, &m);
    }
    void Target(OBJ_tdst_GameObject* o) { HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_CombatTarget") = o; }
};

TEST_F(HitReactions, TheHurtActionFollowsTheAttackersSide)
{
    Stand();
    const struct
    {
        MATH_tdst_Vector at;
        int32_t kind, direction, hurt;
    } cases[] = {
        {{0, 2, 0}, 0, 1, 413},    {{0, 2, 0}, 0, 2, 411},  {{0, 2, 0}, 0, 5, 409},  {{-2, 0.2f, 0}, 0, 1, 411},
        {{2, 0.2f, 0}, 0, 1, 413}, {{0, -2, 0}, 0, 1, 415}, {{0, -2, 0}, 4, 1, 418},
    };
    uint32_t key = 0x0e011200;
    for (const auto& c : cases)
    {
        // The previous hurt left class 18 and 90 life points, so both are restored, along with the
        // facing the angles are measured from.
        Int("mi_BehaviourClass") = 3;
        Int("mi_LifePoints") = 100;
        Face(m_Hero, {0, 1, 0});
        Hit(AddEnemy(key++, c.at), c.kind, c.direction, 0, 10.0f);
        EXPECT_EQ(CurrentAction(), c.hurt) << c.at.x << " " << c.at.y << " kind " << c.kind;
        EXPECT_EQ(Int("mi_BehaviourClass"), 18);
        EXPECT_EQ(Int("mi_LifePoints"), 90);
    }
}

TEST_F(HitReactions, TheGuardAnswersByBlockType)
{
    Stand();
    OBJ_tdst_GameObject* enemy = AddEnemy(0x0e011210, {0, 2, 0});
    Int("mi_State") = 1107;
    Hit(enemy, 0, 2, 0, 30.0f);
    EXPECT_EQ(Int("mi_LifePoints"), 100);
    EXPECT_EQ(CurrentAction(), 447);
    EXPECT_EQ(Int("mi_State"), 1120);
    // No target was set before; the blocked attacker becomes it.
    EXPECT_EQ(HeroCombat_pst_Target(fix::ScriptBench::Vars(m_Hero)), enemy);

    // Sent in state 1120 without going back to 1107, so a hero still in his block reaction must
    // keep guarding.
    Hit(enemy, 0, 2, 1, 30.0f);
    EXPECT_EQ(Int("mi_LifePoints"), 100);
    EXPECT_EQ(CurrentAction(), 444);
    EXPECT_EQ(Int("mi_State"), 1121);

    Int("mi_State") = 1107;
    // Block type 2 goes through the guard: 100 - 30 leaves 70 and he is hurt.
    Hit(enemy, 0, 2, 2, 30.0f);
    EXPECT_EQ(Int("mi_LifePoints"), 70);
    EXPECT_EQ(Int("mi_BehaviourClass"), 18);
}

TEST_F(HitReactions, AParryNeedsTheFlagAndTheTargetAndNeverCategoryTwo)
{
    Stand();
    OBJ_tdst_GameObject* enemy = AddEnemy(0x0e011220, {0, 2, 0});
    combat::Enemy categoryTwo;
    categoryTwo.HitCategory = 2;
    OBJ_tdst_GameObject* special = AddEnemy(0x0e011221, {0, 2, 0}, categoryTwo);

    // Without the item flag: hurt.
    Target(enemy);
    Hit(enemy, 0, 1, 0, 10.0f);
    EXPECT_EQ(Int("mi_LifePoints"), 90);

    // Flag 1024 but another attacker than the target: hurt.
    Stand(100);
    g.NextFlags = 1024;
    Target(special);
    Hit(enemy, 0, 1, 0, 10.0f);
    EXPECT_EQ(Int("mi_LifePoints"), 90);

    // Category 2 is never parried.
    Stand(100);
    // Relies on the target and flag 1024 set above outlasting Stand, so that the category is what
    // prevents the parry.
    Hit(special, 0, 1, 0, 10.0f);
    EXPECT_EQ(Int("mi_LifePoints"), 90);

    // The target with the flag: parried, retrieve after 591.
    Stand(100);
    Target(enemy);
    Hit(enemy, 0, 1, 0, 10.0f);
    EXPECT_EQ(Int("mi_LifePoints"), 100);
    EXPECT_EQ(CurrentAction(), 590);
    EXPECT_EQ(AfterTransition(), 591);
    EXPECT_EQ(Int("mi_State"), 1143);
    EXPECT_EQ(g.AskedCount(enemy, C_ActorInteraction_Counter), 1);

    // During a counter attack the parry plays 587.
    Stand(100);
    // Action 580 is a counter already under way. The target and flag from the case before still
    // apply, so the blow is parried, but into 585 and state 1124 instead of 590 and 1143.
    AI_ACTSetAction(m_Hero, 580);
    Hit(enemy, 0, 2, 0, 10.0f);
    EXPECT_EQ(CurrentAction(), 585);
    EXPECT_EQ(AfterTransition(), 587);
    EXPECT_EQ(Int("mi_State"), 1124);
}

TEST_F(HitReactions, DamageSetsTheLandingFraction)
{
    Stand();
    fn_ApplyWeaponDamage(m_Hero, 25.0f, 409 | Hero_C_ForcedRestart, 402);
    // The fraction follows the damage: 25 points give 1.0, the 3 points below give 0.0.
    EXPECT_FLOAT_EQ(Float("mf_LandingFrameFraction"), 1.0f);
    EXPECT_EQ(Int("mi_State"), 1801);
    EXPECT_EQ(Int("mi_LifePoints"), 75);
    fn_ApplyWeaponDamage(m_Hero, 3.0f, 409 | Hero_C_ForcedRestart, 402);
    EXPECT_FLOAT_EQ(Float("mf_LandingFrameFraction"), 0.0f);
    EXPECT_EQ(Int("mi_LifePoints"), 72);
    // Invulnerable: no life lost, the reaction still plays.
    Int("mi_Invulnerable") = 1;
    fn_ApplyWeaponDamage(m_Hero, 50.0f, 425 | Hero_C_ForcedRestart, 402);
    EXPECT_EQ(Int("mi_LifePoints"), 72);
    EXPECT_EQ(Int("mi_State"), 1805);
}

TEST_F(HitReactions, AHeavyKillDiesWith426OnceUnlessForced)
{
    Stand(20);
    OBJ_tdst_GameObject* enemy = AddEnemy(0x0e011230, {0, 2, 0});
    Int("mi_BehaviourClass") = 3;
    // 50 damage against 20 life points stops at 0, not at -30.
    Hit(enemy, 3, 1, 0, 50.0f);
    EXPECT_EQ(Int("mi_LifePoints"), 0);
    EXPECT_EQ(Int("mi_BehaviourClass"), 21);
    // The heavy hurt leads into the death.
    EXPECT_EQ(CurrentAction(), 417);
    EXPECT_EQ(AfterTransition(), 426);
    EXPECT_EQ(Int("mi_HurtActionA"), 429);
    EXPECT_EQ(std::count(g.Companion.begin(), g.Companion.end(), 331), 1);

    // Dead already: a second death changes nothing unless forced.
    fn_TransitionToDeath(m_Hero, 399, -2, 0, 0, 1.0f, 0);
    EXPECT_EQ(AfterTransition(), 426);
    // The last argument forces the death: 399 replaces the one playing and the companion gets 331
    // a second time.
    fn_TransitionToDeath(m_Hero, 399, -2, 0, 0, 1.0f, 1);
    EXPECT_EQ(CurrentAction(), 399);
    EXPECT_EQ(std::count(g.Companion.begin(), g.Companion.end(), 331), 2);
}

TEST_F(HitReactions, ABeamKillRaisesAndTurnsTheHero)
{
    Stand(10);
    Int("mi_BehaviourClass") = 15;
    OBJ_tdst_GameObject* enemy = AddEnemy(0x0e011240, {0, 2, 0});
    Hit(enemy, 0, 1, 0, 30.0f);
    EXPECT_EQ(Int("mi_State"), 2101);
    // The kill lifts him by 0.1 and turns him a quarter to the left, from looking along +y to -x.
    EXPECT_NEAR(Pos(m_Hero).z, 0.1f, 1e-5f);
    const MATH_tdst_Vector sight = Sight(m_Hero);
    EXPECT_NEAR(sight.x, -1.0f, 1e-4f);
    EXPECT_NEAR(sight.y, 0.0f, 1e-4f);
    EXPECT_EQ(AfterTransition(), 399);
}
} // namespace
