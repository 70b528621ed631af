// The hit history's blow sequences and expiry, the damage step, the zone by
// the side of the target and the block rate's floor.
#include "SornManIIBench.h"

#include <cmath>

namespace
{
class SornManHitHistory : public SornManIIBench
{
};

// The expected words have bit 31 set, past what int32_t holds, while the field reads back signed,
// so the table keeps them unsigned and converts here.
constexpr int32_t W(uint32_t w)
{
    return static_cast<int32_t>(w);
}
} // namespace

// Each blow works on the word the one before left, so the word is checked after every blow. A
// first blow of 0x10000000 gives 0x90000000, the blow with bit 31 added; then 1 adds 0x2000, a
// second 1 adds 0x400 and 2 adds 0x200, ending at 0x90002600. The same blow thus adds another bit
// by its place in the sequence. A word of 0 means that the blow emptied the history, while a
// second 0x40000000 after a 1 starts over at 0xc0000000.
TEST_F(SornManHitHistory, BlowSequences)
{
    struct Case
    {
        std::vector<int32_t> blows;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {{0x40000000, 1, 1}, {0xc0000000, 0xc8000000, 0xc9000000}},
        {{0x40000000, 1, 0x40000000}, {0xc0000000, 0xc8000000, 0xc0000000}},
        {{0x10000000, 0x10000000}, {0x90000000, 0}},
        {{0x10000000, 1, 1, 2}, {0x90000000, 0x90002000, 0x90002400, 0x90002600}},
        {{0x20000000, 1, 2, 1}, {0xa0000000, 0xa0080000, 0xa00c0000, 0xa00d0000}},
        {{32, 32}, {0x80000020, 0}},
        {{0x40000000, 5}, {0xc0000000, 0}},
    };
    for (const Case& c : cases)
    {
        // A new actor for each case, since the word would carry over from the case before.
        OBJ_tdst_GameObject* sm = SornMan();
        for (size_t i = 0; i < c.blows.size(); i++)
        {
            fn_UpdateHitHistory(sm, c.blows[i]);
            EXPECT_EQ(Int(sm, "mi_HitHistory"), W(c.words[i])) << c.blows[0] << " blow " << i;
        }
    }
}

// The limit itself counts as expired: the word stands at 102.9 and is gone at 103.0. Expiry also
// drops the series count and moves mf_LastHitTime to the current clock.
TEST_F(SornManHitHistory, HistoryClearsAfterThreeSeconds)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Aim(sm, m_Hero, {0, -2, 0});
    fn_UpdateHitHistory(sm, 0x40000000);
    Int(sm, "mi_HitSeriesCount") = 3;
    SetClock(102.9f, 1.0f / 60.0f);
    fn_ExpireHitHistory(sm);
    EXPECT_EQ(Int(sm, "mi_HitHistory"), W(0xc0000000));
    SetClock(103.0f, 1.0f / 60.0f);
    fn_ExpireHitHistory(sm);
    EXPECT_EQ(Int(sm, "mi_HitHistory"), 0);
    EXPECT_EQ(Int(sm, "mi_HitSeriesCount"), 0);
    EXPECT_EQ(Float(sm, "mf_LastHitTime"), 103.0f);
}

TEST_F(SornManHitHistory, DamageStep)
{
    struct Case
    {
        int32_t mode, takes, life, kind;
        float damage;
        int32_t lifeAfter, guardAfter;
    };
    // Every case starts with 6 guard points. An ordinary hit takes 3 from 10 life and leaves the
    // guard alone; a killing one clears both. Mode 1 kills even with a damage of 0, and mode 2
    // changes nothing.
    const Case cases[] = {
        {4, 1, 50, 0, 1000.0f, 0, 0},                            // 1000 kills whatever the life
        {4, 1, 10, 0, 3.0f, 7, 6},    {4, 1, 10, 3, 1.0f, 0, 0}, // kind 3 kills
        {4, 1, 0, 0, 2.0f, 0, 0},                                // already down: the guard goes
        {4, 0, 1, 0, 5.0f, 9, 4},                                // takes no damage: restored
        {1, 1, 10, 0, 0.0f, 0, 0},    {2, 1, 10, 0, 5.0f, 10, 6},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* sm = SornMan();
        Int(sm, "mi_DamageMode") = c.mode;
        Int(sm, "mb_TakesDamage") = c.takes;
        Int(sm, "mi_LifePoints") = c.life;
        Int(sm, "mi_GuardPoints") = 6;
        // The maxima differ from the starting values, so a restore shows: the guard goes down from
        // 6 to 4, which tells that it is set to its maximum and not topped up.
        Int(sm, "mi_MaxLifePoints") = 9;
        Int(sm, "mi_MaxGuardPoints") = 4;
        Int(sm, "mi_HitKind") = c.kind;
        Float(sm, "mf_HitDamage") = c.damage;
        fn_ApplyHitDamage(sm);
        EXPECT_EQ(Int(sm, "mi_LifePoints"), c.lifeAfter) << c.mode << " " << c.damage;
        EXPECT_EQ(Int(sm, "mi_GuardPoints"), c.guardAfter) << c.mode << " " << c.damage;
    }
}

// The rate is the base plus the rate of the zone: 1 + 10, 1 + 20 or 1 + 30. The angles on either
// side of 45 and 135 degrees pin the borders between the zones.
TEST_F(SornManHitHistory, ZoneBySideOfTheTarget)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Float(sm, "mf_FrontAttackRate") = 10.0f;
    Float(sm, "mf_SideAttackRate") = 20.0f;
    Float(sm, "mf_BackAttackRate") = 30.0f;
    Float(sm, "mf_AttackRateBase") = 1.0f;
    const MATH_tdst_Vector a = {0, 1, 0};
    struct Case
    {
        float degrees;
        int32_t zone;
        float rate;
    };
    for (const Case& c :
         {Case{0, 1, 11}, Case{44, 1, 11}, Case{46, 2, 21}, Case{134, 2, 21}, Case{136, 3, 31}, Case{180, 3, 31}})
    {
        // Without this, a case in the same zone as the one before, such as 44 after 0, would
        // return 0 instead of the zone.
        Int(sm, "mi_RelativeZone") = 0;
        const float r = c.degrees * 3.14159265f / 180.0f;
        const MATH_tdst_Vector b = {std::sin(r), std::cos(r), 0};
        EXPECT_EQ(fn_iUpdateRelativeZone(sm, &a, &b), c.zone) << c.degrees;
        EXPECT_FLOAT_EQ(Float(sm, "mf_AttackRate"), c.rate) << c.degrees;
    }
    // The zone in force is not loaded again.
    Int(sm, "mi_RelativeZone") = 1;
    // A value no zone load would give, so a reload would show. The return of 0 means no change of
    // zone.
    Float(sm, "mf_ZoneAttackRate") = 5.0f;
    EXPECT_EQ(fn_iUpdateRelativeZone(sm, &a, &a), 0);
    EXPECT_EQ(Float(sm, "mf_ZoneAttackRate"), 5.0f);
}

// 10 - 25 would be -15 and is held at 0; 10 + 5 passes through as 15.
TEST_F(SornManHitHistory, RatesNeverGoNegative)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Float(sm, "mf_BlockBase") = 10.0f;
    Float(sm, "mf_ZoneBlockBonus") = -25.0f;
    fn_ComputeBlockRate(sm);
    EXPECT_EQ(Float(sm, "mf_BlockRate"), 0.0f);
    Float(sm, "mf_ZoneBlockBonus") = 5.0f;
    fn_ComputeBlockRate(sm);
    EXPECT_EQ(Float(sm, "mf_BlockRate"), 15.0f);
}

// The reset fills all five samples with the start and keeps its height, hence the root of 25 + 4.
// An added sample replaces one of them and loses its own height: z is 4 * 2 / 5 = 1.6, where a
// kept 9 would give 3.4.
TEST_F(SornManHitHistory, SamplesAverageTheLastFiveFlattened)
{
    OBJ_tdst_GameObject* sm = SornMan();
    const MATH_tdst_Vector start = {5, 0, 2};
    fn_ResetTargetDeltaSamples(sm, &start);
    EXPECT_FLOAT_EQ(Float(sm, "mf_SmoothedTargetDistance"), std::sqrt(29.0f));
    const MATH_tdst_Vector next = {0, 5, 9};
    fn_AddTargetDeltaSample(sm, &next);
    // Four of (5, 0, 2) and one of (0, 5, 0).
    EXPECT_FLOAT_EQ(Vec(sm, "mv_SmoothedTargetDelta").x, 4.0f);
    EXPECT_FLOAT_EQ(Vec(sm, "mv_SmoothedTargetDelta").y, 1.0f);
    EXPECT_FLOAT_EQ(Vec(sm, "mv_SmoothedTargetDelta").z, 1.6f);
}
