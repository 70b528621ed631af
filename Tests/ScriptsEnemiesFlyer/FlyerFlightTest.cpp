// The flyer's per-frame time factor, its set-up, its steering, wing beat,
// flat distance and network flight.
#include "FlyerBench.h"

namespace
{
// Each test writes script variables by name on a fresh flyer, then either runs a state through
// Step or calls one of the flyer's functions directly. The results are read back from the same
// variables, from the animation data and from the FlyerRig records. The clock is set by hand where
// a result depends on frame time, so expected values can be worked out exactly. Records in
// FlyerRig are shared by the whole bench, so a loop that counts entries has to empty them first.
class FlyerFlight : public FlyerBench
{
};
} // namespace

TEST_F(FlyerFlight, TimeFactorSlowsToAFloorAndRecoversWithoutHandingOverOne)
{
    struct Case
    {
        bool slowed;
        float factor, expected;
        bool handed;
    };
    SetClock(100.0f, 0.1f);
    // A frame of 0.1 s moves the factor by 0.1. Slowed, 0.5 goes to 0.4, and 0.06 would pass below
    // zero but stops at the floor of 0.05. Recovering, 0.5 goes to 0.6, and 0.95 would reach 1.05
    // but stops at 1, the one case where no factor is handed over.
    for (const Case c : {Case{true, 0.06f, 0.05f, true}, Case{true, 0.5f, 0.4f, true},
                         Case{false, 0.95f, 1.0f, false}, Case{false, 0.5f, 0.6f, true}})
    {
        FlyerRig::TimeFactors.clear();
        OBJ_tdst_GameObject* f = Flyer();
        // Five seconds before the clock's 100, so the slowing is still inside its 10 s and the
        // flag survives the frame.
        Float(f, "mf_SlowStart") = 95.0f;
        Int(f, "mi_Flags") = c.slowed ? SornFlyer_C_FlagSlowed : 0;
        Float(f, "mf_TimeFactor") = c.factor;
        Step(f, Creature_C_Key_st_SornFlyer_Update);
        EXPECT_NEAR(Float(f, "mf_TimeFactor"), c.expected, 1e-6f) << c.factor;
        size_t handed = 0;
        // The record pairs each factor with its object; only this flyer's entries count, and
        // exactly one per frame is allowed.
        for (const auto& [o, factor] : FlyerRig::TimeFactors)
            if (o == f)
            {
                handed++;
                EXPECT_NEAR(factor, c.expected, 1e-6f);
            }
        EXPECT_EQ(handed, c.handed ? 1u : 0u) << c.factor;
    }
    // The slowing ends 10 s after it began, whatever keeps the flag set.
    OBJ_tdst_GameObject* f = Flyer();
    Int(f, "mi_Flags") = SornFlyer_C_FlagSlowed;
    // Exactly 10 s before the clock's 100, so the limit itself already ends the slowing.
    Float(f, "mf_SlowStart") = 90.0f;
    Step(f, Creature_C_Key_st_SornFlyer_Update);
    EXPECT_EQ(Int(f, "mi_Flags") & SornFlyer_C_FlagSlowed, 0);
}

TEST_F(FlyerFlight, FirstSetUpWritesDefaultsASecondOnlyShows)
{
    OBJ_tdst_GameObject* f = Flyer();
    Step(f, Creature_C_Key_st_SornFlyer_Init);
    // The record keeps the last value written to zone 2, so 1 here proves that the full set-up
    // ran, while the 2 further down proves that it was skipped.
    EXPECT_EQ((FlyerRig::ZoneValues[{f, 2}]), 1) << "the set-up writes 1 after the init's 2";
    EXPECT_TRUE(Logged("No Ambient Found")) << "no ground below in the bench";
    EXPECT_NE(Int(f, "mi_Flags") & SornFlyer_C_FlagSetUp, 0);
    EXPECT_EQ(Float(f, "mf_Life"), 70.0f);

    OBJ_tdst_GameObject* g = Flyer();
    // With the mode and a wait of 9 already in place, the init must not put its defaults over
    // them, nor raise the set-up flag.
    Int(g, "mi_Mode") = SornFlyer_C_ModePerched;
    Float(g, "mf_WaitMax") = 9.0f;
    // Hidden beforehand, so that the check below can only pass if the init shows the flyer.
    FlyerRig::Hidden[g] = true;
    Step(g, Creature_C_Key_st_SornFlyer_Init);
    EXPECT_FALSE(FlyerRig::Hidden[g]);
    EXPECT_EQ((FlyerRig::ZoneValues[{g, 2}]), 2);
    EXPECT_EQ(Float(g, "mf_WaitMax"), 9.0f);
    EXPECT_EQ(Int(g, "mi_Flags") & SornFlyer_C_FlagSetUp, 0);
}

TEST_F(FlyerFlight, SteeringBrakesBelowTheMinimumNearThePlace)
{
    OBJ_tdst_GameObject* f = Flyer({0, 0, 0});
    Float(f, "mf_SeekBrakeDistance") = 4.0f;
    Float(f, "mf_SeekSpeedMax") = 10.0f;
    Float(f, "mf_SeekSpeedMin") = 3.0f;
    Float(f, "mf_TimeFactor") = 1.0f;
    MATH_tdst_Vector out{}, speed = {0, 5, 0};
    const MATH_tdst_Vector target = {0, 1, 0};
    // The place is 1 away with a brake distance of 4, so the speed is cut to 10 * 1 / 4 = 2.5,
    // although the minimum is 3. The speed argument is both input and output: it ends equal to the
    // result.
    fn_SornFlyerSteerTo(f, &out, &target, &speed);
    EXPECT_TRUE(Near(out, {0, 2.5f, 0}));
    EXPECT_TRUE(Near(speed, out));

    // At the target the result is zero and the caller's speed stays.
    MATH_tdst_Vector kept = {1, 2, 3};
    // Not quite the same point: a gap this small already counts as having arrived.
    const MATH_tdst_Vector here = {0.00005f, 0, 0};
    fn_SornFlyerSteerTo(f, &out, &here, &kept);
    EXPECT_TRUE(Near(out, {0, 0, 0}));
    EXPECT_TRUE(Near(kept, {1, 2, 3}));

    // A brake distance of 0 from data: the maximum caps, nothing divides by it.
    Float(f, "mf_SeekBrakeDistance") = 0.0f;
    // Starts above the maximum of 10, so the cap is what gets tested; the direction stays along y.
    speed = {0, 20, 0};
    fn_SornFlyerSteerTo(f, &out, &target, &speed);
    EXPECT_TRUE(Near(out, {0, 10, 0}));
}

TEST_F(FlyerFlight, WingBeatFollowsTheVerticalSpeed)
{
    SetClock(100.0f, 0.2f); // a blend weight of 1: the target at once
    struct Case
    {
        float vz, frequency;
    };
    // The frequency runs in a straight line from 10 at a vertical speed of -1 to 30 at 4, and is
    // held at 30 above that. Halfway, 1.5 gives 10 + 20 * 2.5 / 5 = 20.
    for (const Case c : {Case{4.0f, 30.0f}, Case{9.0f, 30.0f}, Case{-1.0f, 10.0f}, Case{1.5f, 20.0f}})
    {
        OBJ_tdst_GameObject* f = Flyer();
        Anim(f).Action = 2;
        Vec(f, "mv_Speed") = {0, 0, c.vz};
        fn_SornFlyerUpdateWingBeat(f);
        EXPECT_FLOAT_EQ(Float(f, "mf_WingBeatFrequency"), c.frequency) << c.vz;
        EXPECT_FLOAT_EQ(Anim(f).Frequency, c.frequency);
    }
    // A new action only when one runs out: by the sinking speed.
    for (const Case c : {Case{-4.0f, 4}, Case{-2.0f, 3}, Case{0.0f, 2}})
    {
        OBJ_tdst_GameObject* f = Flyer();
        // Action 9 is none of the expected answers, so a change that comes too early or not at all
        // shows up.
        Anim(f).Action = 9;
        Vec(f, "mv_Speed") = {0, 0, c.vz};
        fn_SornFlyerUpdateWingBeat(f);
        EXPECT_EQ(Action(f), 9);
        // Marks the running action as finished; the same call that kept 9 a moment ago now chooses
        // a new one.
        Done(f);
        fn_SornFlyerUpdateWingBeat(f);
        // In this loop the frequency field of the case carries the expected action number: 4 at a
        // speed of -4, 3 at -2 and 2 when level.
        EXPECT_EQ(Action(f), static_cast<int32_t>(c.frequency));
    }
}

TEST_F(FlyerFlight, FlatDistanceOnlyWhileTheHeroHangsOrBalances)
{
    OBJ_tdst_GameObject* f = Flyer({1, 2, 30});
    const MATH_tdst_Vector point = {4, 6, 0};
    for (const int32_t c : {7, 8, 9, 15, 3, 21})
    {
        HeroClass(c);
        float d = 0;
        fn_SornFlyerFlatDistance2(f, &d, &point);
        // The result is the squared distance in the ground plane: 3 * 3 + 4 * 4 = 25, with the
        // height difference of 30 left out. For the other classes 999 stands in for a distance.
        EXPECT_EQ(d, c == 3 || c == 21 ? 999.0f : 25.0f) << c;
    }
}

TEST_F(FlyerFlight, NetworkFlightKicksAStillFlyerAndKeepsAUnitSpeed)
{
    OBJ_tdst_GameObject* f = Flyer({0, 0, 0});
    Vec(f, "mv_FlyTarget") = {0, 20, 0};
    Float(f, "mf_NetSpeedMin") = 3.0f;
    Step(f, Creature_C_Key_st_SornFlyer_NetFlight);
    // A speed of zero has no direction from which a unit speed could be formed; the small upward
    // kick provides one, and steering starts with the next frame.
    EXPECT_TRUE(Near(Vec(f, "mv_Speed"), {0, 0, 0.1f})) << "no steering in that frame";
    m_Bench->Frame();
    // The length is 1 even though the minimum speed variable holds 3.
    EXPECT_NEAR(SM_f_Length(Vec(f, "mv_Speed")), 1.0f, 1e-5f);

    // Attacks allowed: it leaves for the places near the hero.
    Int(f, "mb_Attack") = 1;
    m_Bench->Frame();
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Circle));
    EXPECT_EQ(Float(f, "mf_StateDuration"), 4.0f);
}
