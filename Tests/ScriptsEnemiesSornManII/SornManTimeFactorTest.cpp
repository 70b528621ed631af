// The time-factor stack: pushes and the full stack, entries below the top
// that wait their turn, the hero power's freeze and its glide back, the
// empty stack, bad entry indices and the delayed freeze.
#include "SornManIIBench.h"

#include "CombatManager.h"
#include "OBJstruct.h"

namespace
{
class SornManTimeFactors : public SornManIIBench
{
protected:
    static float Factor(OBJ_tdst_GameObject* o) { return o->pst_Extended->f_TimeFactor; }
    // Runs the per-frame step at 60 frames a second for the seconds.
    void Step(OBJ_tdst_GameObject* sm, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
        {
            m_Now += 1.0f / 60.0f;
            SetClock(m_Now, 1.0f / 60.0f);
            fn_UpdateTimeFactors(sm);
        }
    }
    float m_Now = 100.0f;
};
} // namespace

TEST_F(SornManTimeFactors, SeventhPushIsIgnored)
{
    OBJ_tdst_GameObject* sm = SornMan();
    for (int32_t i = 0; i < 6; i++)
        fn_PushTimeFactor(sm, 1.0f, 0.1f * static_cast<float>(i + 1));
    fn_PushTimeFactor(sm, 9.0f, 9.0f);
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 6);
    EXPECT_FLOAT_EQ(Float(sm, "mf_TimeFactorTargets", 5), 0.6f);
    // The slot after the stack is not written.
    EXPECT_EQ(Vec(sm, "mv_SlotSide").x, 0.0f);
}

TEST_F(SornManTimeFactors, EntryBelowTheTopWaitsItsTurn)
{
    OBJ_tdst_GameObject* sm = SornMan();
    fn_PushTimeFactor(sm, 1.0f, 0.5f);
    fn_PushTimeFactor(sm, 1.0f, 0.5f);
    Step(sm, 1.5f);
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 1);
    Step(sm, 0.45f);
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 1);
    int frames = 0;
    while (Int(sm, "mi_TimeFactorCount") > 0 && frames++ < 60)
        Step(sm, 1.0f / 120.0f);
    EXPECT_LT(m_Now, 102.05f);
    // In the frame it empties, the bottom entry's target; the next frame the
    // empty stack puts a factor below 1 back to 1.
    EXPECT_FLOAT_EQ(Factor(sm), 0.5f);
    Step(sm, 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(Factor(sm), 1.0f);
}

TEST_F(SornManTimeFactors, HeroPowerFreezesAllButVariantFourAndGlidesBack)
{
    OBJ_tdst_GameObject* sm = SornMan({1, 0, 0});
    OBJ_tdst_GameObject* immune = SornMan({2, 0, 0});
    Int(immune, "mi_Variant") = 4;
    fn_SetHeroPowerActive(m_Manager, 1);
    for (OBJ_tdst_GameObject* o : {sm, immune})
    {
        fn_CheckHeroPowerFreeze(o);
        Step(o, 0.2f);
    }
    EXPECT_EQ(Int(sm, "mb_Frozen"), 1);
    EXPECT_FLOAT_EQ(Factor(sm), 0.1f);
    EXPECT_EQ(Int(immune, "mb_Frozen"), 0);
    EXPECT_FLOAT_EQ(Factor(immune), 1.0f);
    // Frozen actors are not frozen again while the power lasts.
    // The endless entry over the glide back left by the reset.
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 2);
    fn_CheckHeroPowerFreeze(sm);
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 2);

    fn_SetHeroPowerActive(m_Manager, 0);
    Step(sm, 1.0f / 30.0f);
    EXPECT_GT(Factor(sm), 0.1f);
    EXPECT_LT(Factor(sm), 1.0f);
    Step(sm, 0.1f);
    EXPECT_FLOAT_EQ(Factor(sm), 1.0f);
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 0);
    EXPECT_EQ(Int(sm, "mb_Frozen"), 0);
}

TEST_F(SornManTimeFactors, EmptyStackResetsOnlyAFactorThatIsNotOne)
{
    OBJ_tdst_GameObject* sm = SornMan();
    AI_OBJSetTimeFactor(sm, 1.5f);
    fn_UpdateTimeFactors(sm);
    EXPECT_FLOAT_EQ(Factor(sm), 1.5f);
    AI_OBJSetTimeFactor(sm, 0.5f);
    fn_UpdateTimeFactors(sm);
    EXPECT_FLOAT_EQ(Factor(sm), 1.0f);
}

TEST_F(SornManTimeFactors, EntryIndexOutsideTheStackIsRefused)
{
    OBJ_tdst_GameObject* sm = SornMan();
    for (int32_t index : {6, -1})
        fn_SetTimeFactorEntry(sm, index, 2.0f, 0.3f);
    EXPECT_EQ(Reports("Array Out of bound"), 2u);
    EXPECT_EQ(Vec(sm, "mv_SlotSide").x, 0.0f);
    EXPECT_EQ(Float(sm, "mf_TimeFactorStarts", 5), 0.0f);
    fn_SetTimeFactorEntry(sm, 5, 2.0f, 0.3f);
    EXPECT_FLOAT_EQ(Float(sm, "mf_TimeFactorTargets", 5), 0.3f);
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 0);
}

TEST_F(SornManTimeFactors, EndlessEntryIsNeverShortenedOthersAre)
{
    OBJ_tdst_GameObject* sm = SornMan();
    fn_PushTimeFactor(sm, SornMan_C_Endless, 0.1f);
    fn_PushTimeFactor(sm, 1.0f, 0.5f);
    SetClock(100.4f, 1.0f / 60.0f);
    fn_ConsumeTimeFactorEntry(sm, 0, 0.5f);
    fn_ConsumeTimeFactorEntry(sm, 1, 0.5f);
    EXPECT_EQ(Float(sm, "mf_TimeFactorDurations", 0), SornMan_C_Endless);
    EXPECT_NEAR(Float(sm, "mf_TimeFactorDurations", 1), 0.1f, 1e-4f);
}

TEST_F(SornManTimeFactors, FreezeDelayByDistanceStartsAnEndlessFreeze)
{
    OBJ_tdst_GameObject* sm = SornMan();
    struct Case
    {
        float distance, delay;
    };
    for (const Case& c : {Case{0.0f, 0.35f}, Case{4.17f, 0.0022f}, Case{4.19f, 0.0f}})
    {
        const MATH_tdst_Vector point = {c.distance, 0, 0};
        fn_SetFreezeDelayFromPoint(sm, &point);
        EXPECT_NEAR(Float(sm, "mf_FreezeDelay"), c.delay, 1e-3f) << c.distance;
    }
    const MATH_tdst_Vector here = {0, 0, 0};
    fn_SetFreezeDelayFromPoint(sm, &here);
    SetClock(100.0f, 0.2f);
    fn_UpdateFreezeDelay(sm);
    EXPECT_EQ(Int(sm, "mb_Frozen"), 0);
    fn_UpdateFreezeDelay(sm);
    EXPECT_EQ(Float(sm, "mf_FreezeDelay"), 0.0f);
    EXPECT_EQ(Int(sm, "mb_Frozen"), 1);
    EXPECT_EQ(Int(sm, "mi_TimeFactorCount"), 3);
    EXPECT_EQ(Float(sm, "mf_TimeFactorDurations", 1), SornMan_C_Endless);
}
