// The fight's tables: the targeted attack by context, sector and distance,
// the hurt and block actions by angle, the landing fraction, and the
// fields of the hero's blow.
#include "HeroCombat.h"
#include "HeroMessages.h"

#include <gtest/gtest.h>

namespace
{
// Pins down the fight's pure lookup functions with fixed inputs and outputs; no hero, bench or
// clock is involved. Attack choice, angle sectors, hurt and block actions, landing fraction and
// blow fields are each tested by themselves, so a failure points at one table. F is the restart
// flag that is or-ed onto an action number, which is why rows with and without it are different
// results even for one action. Angles are in radians, zero in front and positive to the left.
constexpr int32_t F = Hero_C_ForcedRestart;

// One row of input and expected output. An enemy left as E{} takes the defaults of its type.
struct AttackCase
{
    int32_t context;
    int32_t sector;
    HeroCombat_tdst_Enemy enemy;
    // Compared whole, so F has to be part of the number where a restart is expected.
    int32_t action;
    // Holds -2 in the rows that expect an action without a transition.
    int32_t transition;
};

TEST(AttackTable, ActionsByContextSectorAndDistance)
{
    using E = HeroCombat_tdst_Enemy;
    const int32_t front = HeroCombat_C_Front, left = HeroCombat_C_Left, right = HeroCombat_C_Right,
                  back = HeroCombat_C_Back;
    // In context 1 a plain enemy in front gives 536 at distance 2, 597 at 3 and 540 at 5, so each
    // distance band has its own action. Flag 256 outranks the rest: the right-hand row sets it
    // together with flag 1 and the first bool and still expects 568. For the frozen enemy in
    // context 6 the side changes only the transition, 431 to 433, while the action stays 435;
    // behind, it is 434 without one.
    const AttackCase cases[] = {
        {1, front, E{0, false, false, 2.0f}, 536 | F, -2},
        {1, front, E{0, false, false, 3.0f}, 597 | F, -2},
        {1, front, E{0, false, false, 5.0f}, 540 | F, -2},
        {1, left, E{0, false, false, 3.0f}, 537 | F, -2},
        {1, right, E{0, false, false, 5.0f}, 543 | F, -2},
        {1, back, E{0, false, false, 2.0f}, 536 | F, -2},
        {1, back, E{0, false, false, 5.0f}, 541 | F, -2},
        // The heavy row starts plainly.
        {1, left, E{256, false, false, 1.0f}, 567, -2},
        {1, right, E{256 | 1, true, false, 1.0f}, 568, -2},
        {1, back, E{0, true, false, 2.0f}, 558 | F, -2},
        {1, front, E{0, true, false, 2.5f}, 561 | F, -2},
        {1, right, E{1, false, false, 2.0f}, 545 | F, -2},
        {1, back, E{1, false, false, 3.0f}, 548 | F, -2},
        {3, front, E{2, false, true, 1.0f}, 605 | F, -2},
        {3, left, E{2, false, true, 3.0f}, 613 | F, -2},
        {3, back, E{2, false, true, 4.0f}, 616 | F, -2},
        {3, right, E{0, false, false, 2.0f}, 572 | F, -2},
        {3, back, E{0, false, false, 3.0f}, 574 | F, -2},
        {5, left, E{}, 553 | F, -2},
        {5, back, E{}, 552 | F, -2},
        // Context 6 with a frozen enemy: 435 with its transition, plainly.
        {6, front, E{2, false, true, 1.0f}, 435, 431},
        {6, left, E{2, false, true, 1.0f}, 435, 432},
        {6, right, E{2, false, true, 1.0f}, 435, 433},
        {6, back, E{2, false, true, 1.0f}, 434, -2},
        {6, right, E{}, 555 | F, -2},
        {6, back, E{}, 556 | F, -2},
    };
    for (const AttackCase& c : cases)
    {
        // Action and transition come back together and are checked separately, so a right action
        // with a wrong transition is still reported.
        const HeroCombat_tdst_AttackChoice choice = HeroCombat_st_ChooseAttack(c.context, c.sector, c.enemy);
        EXPECT_EQ(choice.i_Action, c.action)
            << "context " << c.context << " sector " << c.sector << " d " << c.enemy.f_Distance;
        EXPECT_EQ(choice.i_Transition, c.transition) << "context " << c.context << " sector " << c.sector;
    }
}

// 0.7 is still in front, while 0.785398, about a quarter of pi, already counts as left. The back
// is reached from both sides, at 2.4 as well as at -3.0.
TEST(AttackTable, SectorsByAngle)
{
    EXPECT_EQ(HeroCombat_i_Sector(0.7f), HeroCombat_C_Front);
    EXPECT_EQ(HeroCombat_i_Sector(0.785398f), HeroCombat_C_Left);
    EXPECT_EQ(HeroCombat_i_Sector(-1.0f), HeroCombat_C_Right);
    EXPECT_EQ(HeroCombat_i_Sector(2.4f), HeroCombat_C_Back);
    EXPECT_EQ(HeroCombat_i_Sector(-3.0f), HeroCombat_C_Back);
}

// For kind 0 the blow's direction decides only near the front: at 0.0 direction 1 gives 413, but
// at 1.0 the same direction gives 411, because the side now decides. Kinds 3, 4 and 5 have actions
// of their own, 417 to 419.
TEST(HitReactionTable, HurtActionsByAngleKindAndDirection)
{
    struct Case
    {
        float angle;
        int32_t kind, direction, hurt;
    };
    const Case cases[] = {
        {0.0f, 0, 1, 413}, {0.3f, 0, 2, 411},  {-0.3f, 0, 4, 409}, {1.0f, 0, 1, 411}, {-1.0f, 0, 1, 413},
        {3.0f, 0, 1, 415}, {-2.5f, 1, 2, 415}, {0.0f, 3, 1, 417},  {2.0f, 4, 1, 418}, {3.0f, 5, 1, 419},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeroCombat_i_HurtAction(c.angle, c.kind, c.direction), c.hurt) << c.angle << " " << c.kind;
}

// In front the direction picks the action, and one without a block, such as 7, gives -1. From the
// side it no longer matters: the same 7 at 1.0 gives 447. At 2.356194, three quarters of pi, the
// back action 449 applies.
TEST(HitReactionTable, BlockActionsByAngleAndDirection)
{
    EXPECT_EQ(HeroCombat_i_BlockAction(0.0f, 1), 448);
    EXPECT_EQ(HeroCombat_i_BlockAction(0.0f, 2), 447);
    EXPECT_EQ(HeroCombat_i_BlockAction(0.0f, 3), 446);
    EXPECT_EQ(HeroCombat_i_BlockAction(0.0f, 6), 445);
    EXPECT_EQ(HeroCombat_i_BlockAction(0.0f, 7), -1);
    EXPECT_EQ(HeroCombat_i_BlockAction(1.0f, 7), 447);
    EXPECT_EQ(HeroCombat_i_BlockAction(-1.0f, 1), 448);
    EXPECT_EQ(HeroCombat_i_BlockAction(2.356194f, 1), 449);
}

// 12.5 / 25 = 0.5, but 3 gives 0 and not 0.12, so weak blows are cut off instead of scaled.
TEST(HitReactionTable, LandingFractionFromDamage)
{
    EXPECT_FLOAT_EQ(HeroCombat_f_LandingFraction(25.0f), 1.0f);
    EXPECT_FLOAT_EQ(HeroCombat_f_LandingFraction(3.0f), 0.0f);
    EXPECT_FLOAT_EQ(HeroCombat_f_LandingFraction(12.5f), 0.5f);
}

TEST(BlowFields, IdByteSlotKindDirectionAndLevel)
{
    // Item flags: attack kind 5 in bits 0-2, direction 3 in bits 5-7.
    const int32_t flags = 5 | 3 << 5 | 0x100;
    // Works out to 0x3514: 0x14 in the low byte, kind 5 from bit 8, direction 3 from bit 12.
    // CombatTest::Blow in CombatBench.cpp packs its ids the same way, so the two must change
    // together.
    EXPECT_EQ(HeroCombat_i_BlowId(0, flags, 0, 0), 0x14 | 5 << 8 | 3 << 12);
    EXPECT_EQ(HeroCombat_i_BlowId(0, flags, 2, 0), 0x14 | 5 << 8 | 3 << 12 | 1 << 20);
    // Level 2 changes the low byte to 0x16 and goes in from bit 20; level 1 leaves the plain 0x14.
    EXPECT_EQ(HeroCombat_i_BlowId(1, 0, 3, 2), 0x16 | 2 << 20);
    EXPECT_EQ(HeroCombat_i_BlowId(1, 0, 3, 1), 0x14);
    EXPECT_EQ(HeroCombat_i_BlowId(2, 0, 3, 4), 0x14);
    // A small number for the action plus a multiple of 16: 523 gives 1 + 3 * 16 = 49, 524 gives 2
    // + 4 * 16 = 66, and 500 adds nothing to 5 * 16 = 80.
    EXPECT_EQ(HeroCombat_i_BlowParam(0, 523, 3), 1 + 48);
    EXPECT_EQ(HeroCombat_i_BlowParam(1, 524, 0), 2 + 64);
    EXPECT_EQ(HeroCombat_i_BlowParam(2, 500, 1), 80);
    EXPECT_TRUE(HeroCombat_b_FrozenBonusAction(506));
    EXPECT_FALSE(HeroCombat_b_FrozenBonusAction(501));
}
} // namespace
