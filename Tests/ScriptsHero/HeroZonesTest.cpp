// Collision-zone modes and blends, and the feet placed over the animation.
#include "AIfunctions_col.h"
#include "AIfunctions_vecops.h"
#include "HeroPrivate.h"
#include "HeroProcTestSupport.h"
#include "HeroProcs.h"

#include <cmath>

namespace
{
// Drives the routines that move the hero's collision zones and that shift body, feet and hands
// over the animation, then reads the results back from the hero's variables, the objects or the
// zones. Each test sets variables by name, fixes the clock with SetClock and calls one update per
// simulated frame. The blends share a pattern: a start call stores the origin and resets the blend
// to 0, and later updates carry it to 1. GiveFeet supplies the objects the placement needs and has
// to run before fn_UpdateFootPlacement. The fixture's clock stands at 10 seconds with a frame of
// 1/60, which the expected times rely on.
class HeroZones : public HeroProcTest
{
protected:
    // Two feet and a pelvis for the placement, feet at the given places.
    void GiveFeet(const MATH_tdst_Vector& first, const MATH_tdst_Vector& second)
    {
        // Elements of a braced list are evaluated from left to right, so the first foot gets the
        // lower key in a defined order.
        OBJ_tdst_GameObject* feet[2] = {m_Bench->Plain(m_NextKey++), m_Bench->Plain(m_NextKey++)};
        AI_OBJSetPos(feet[0], &first);
        AI_OBJSetPos(feet[1], &second);
        m_Pelvis = m_Bench->Plain(m_NextKey++);
        // The pelvis stands at height 1, so after a placement its height reads directly as 1 minus
        // the lowering.
        const MATH_tdst_Vector pelvisAt = {0, 0, 1};
        AI_OBJSetPos(m_Pelvis, &pelvisAt);
        // The placement finds feet and pelvis through these hero variables, so a second GiveFeet
        // call replaces the earlier objects for it.
        At<Ptr32<OBJ_tdst_GameObject>>("mo_FootObjects", 0) = feet[0];
        At<Ptr32<OBJ_tdst_GameObject>>("mo_FootObjects", 1) = feet[1];
        At<Ptr32<OBJ_tdst_GameObject>>("mo_PelvisObject") = m_Pelvis;
    }
    // Kept so that a test can read where the placement moved the pelvis; null until GiveFeet has
    // run.
    OBJ_tdst_GameObject* m_Pelvis = nullptr;
    // Rises by three with each GiveFeet call, so a test that calls it in a loop gets new objects
    // each time and not those already moved.
    uint32_t m_NextKey = 0x33002100;
};
} // namespace

// The expected values equal half the sine of the slope between the feet. Half a unit along and
// half a unit up is 0.5 / 0.707107 = 0.707107, halved 0.353553; straight up gives the largest
// value, 0.5. Which foot is higher makes no difference, and two feet on one spot, where the slope
// has no length to divide by, give 0.
TEST(HeroBodyLowering, TheBodySinksWithTheStepBetweenTheFeet)
{
    struct Case
    {
        MATH_tdst_Vector First, Second;
        float Expected;
    };
    for (const Case& c : {Case{{0, 0, 0}, {0.5f, 0, 0}, 0.0f}, Case{{0, 0, 0.5f}, {0.5f, 0, 0}, 0.353553f},
                          Case{{0, 0, 0}, {0.5f, 0, 0.5f}, 0.353553f}, Case{{0, 0, 0}, {0, 0, 2}, 0.5f},
                          Case{{0, 0, 0}, {0, 0, 0}, 0.0f}})
        EXPECT_NEAR(Hero_f_BodyLowering(c.First, c.Second), c.Expected, 1e-5f) << c.Second.z;
}

// Mode 4 is set first so that a refused call has something to spoil: 6 and -1 must both leave the
// 4 in place.
TEST_F(HeroZones, AZoneModeSelectsItsRowAndABadOneIsRefused)
{
    SetupZde(m_Hero, 4);
    EXPECT_EQ(Int("mi_ZoneMode"), 4);
    for (int32_t bad : {6, -1})
    {
        SetupZde(m_Hero, bad);
        EXPECT_EQ(Int("mi_ZoneMode"), 4) << bad;
    }
    EXPECT_TRUE(Logged("invalid mode index."));
}

// A new mode stores the present body and foot offsets as the starting point, sets the blend to 0
// and stamps the clock. Doing that again for the mode already running would restart the blend in
// each frame that asks for it, so a repeated mode is ignored, rate and delay included.
TEST_F(HeroZones, TheReferenceBlendSwitchesOnlyOnANewMode)
{
    Vec("mv_BodyCurrentOffset") = {0, 0, 0.9f};
    Vec("mv_FootOffsets", 1) = {0.2f, 0, 0.1f};
    fn_SetReferenceBlendMode(m_Hero, 1, 4.0f, 0.5f);
    EXPECT_EQ(Int("mi_RefBlendMode"), 1);
    EXPECT_EQ(Float("mf_RefBlend"), 0.0f);
    EXPECT_EQ(Float("mf_RefBlendRate"), 4.0f);
    EXPECT_EQ(Float("mf_RefBlendDelay"), 0.5f);
    EXPECT_EQ(Float("mt_RefBlendStart"), 10.0f);
    EXPECT_EQ(Vec("mv_StoredBodyOffset").z, 0.9f);
    EXPECT_EQ(Vec("mv_StoredFootOffsets", 1).x, 0.2f);

    // The same mode again, even at another rate: nothing.
    Float("mf_RefBlend") = 0.3f;
    // The clock moves on so that a wrongly renewed start time would read 11 and not 10.
    SetClock(11.0f, 1.0f / 60.0f);
    fn_SetReferenceBlendMode(m_Hero, 1, -1.0f, 0.0f);
    EXPECT_EQ(Float("mf_RefBlend"), 0.3f);
    EXPECT_EQ(Float("mf_RefBlendRate"), 4.0f);
    EXPECT_EQ(Float("mt_RefBlendStart"), 10.0f);

    // A rate of zero or less could never bring the blend to its end, so it counts as arrived at
    // once: blend 1, and a stored rate of 1.
    for (float rate : {0.0f, -2.0f})
    {
        // Flips between modes 0 and 1 because only a change of mode is acted on: the first pass
        // goes from 1 to 0, the second back to 1.
        fn_SetReferenceBlendMode(m_Hero, Int("mi_RefBlendMode") == 0 ? 1 : 0, rate, 0.0f);
        EXPECT_EQ(Float("mf_RefBlend"), 1.0f) << rate;
        EXPECT_EQ(Float("mf_RefBlendRate"), 1.0f) << rate;
    }

    // With the blend disabled even a new mode is turned away, and the old one stays.
    Int("mi_RefBlendEnabled") = 0;
    const int32_t mode = Int("mi_RefBlendMode");
    fn_SetReferenceBlendMode(m_Hero, mode + 1, 2.0f, 0.0f);
    EXPECT_EQ(Int("mi_RefBlendMode"), mode);
}

TEST_F(HeroZones, OnFlatGroundTheBodyStaysAndAStepLowersIt)
{
    struct Case
    {
        MATH_tdst_Vector Second;
        float Lowering;
    };
    for (const Case& c : {Case{{0.5f, 0, 0}, 0.0f}, Case{{0.5f, 0, 0.5f}, 0.353553f}})
    {
        GiveFeet({0, 0, 0}, c.Second);
        // Cleared for each case, since the offset carries over from frame to frame and the second
        // case would otherwise start from the first one's result.
        Vec("mv_BodyOffset") = {0, 0, 0};
        // Ten times the frame time reaches the target in one frame.
        SetClock(10.0f, 0.1f);
        fn_UpdateFootPlacement(m_Hero);
        EXPECT_NEAR(Vec("mv_BodyOffset").z, c.Lowering, 1e-5f) << c.Second.z;
        EXPECT_NEAR(Pos(m_Pelvis).z, 1.0f - c.Lowering, 1e-5f) << c.Second.z;
        EXPECT_NEAR(Vec("mv_BodyCurrentOffset").z, 1.0f - c.Lowering, 1e-5f) << c.Second.z;
    }
    // A slower frame moves a share of the way.
    GiveFeet({0, 0, 0}, {0.5f, 0, 0.5f});
    // The share moved is ten times the frame time: 10 * 0.05 = 0.5, so half of 0.353553 is covered
    // in this frame.
    Vec("mv_BodyOffset") = {0, 0, 0};
    SetClock(10.0f, 0.05f);
    fn_UpdateFootPlacement(m_Hero);
    EXPECT_NEAR(Vec("mv_BodyOffset").z, 0.5f * 0.353553f, 1e-5f);
}

// The switch is stamped at 10.0 with a delay of 0.5. At 10.4 neither the blend nor the body may
// move. At 10.5 the delay is just over, and the blend gains rate times frame time, 2 * 0.1 = 0.2.
TEST_F(HeroZones, AfterASwitchOnTheFeetWaitForTheDelay)
{
    GiveFeet({0, 0, 0}, {0.5f, 0, 0.5f});
    fn_SetReferenceBlendMode(m_Hero, 1, 2.0f, 0.5f);
    SetClock(10.4f, 0.1f);
    fn_UpdateFootPlacement(m_Hero);
    EXPECT_EQ(Float("mf_RefBlend"), 0.0f);
    EXPECT_EQ(Vec("mv_BodyOffset").z, 0.0f);

    SetClock(10.5f, 0.1f);
    fn_UpdateFootPlacement(m_Hero);
    EXPECT_NEAR(Float("mf_RefBlend"), 0.2f, 1e-6f);
    EXPECT_GT(Vec("mv_BodyOffset").z, 0.0f);
}

// The targets are the default centres moved by the hang offset: -0.1 + 0.3 = 0.2 ahead, with the
// heights unchanged. The blend is elapsed time over duration, 0.1 / 0.2 = 0.5 at 10.1, and is held
// at 1 after the end.
TEST_F(HeroZones, AZoneBlendReachesItsTargetsOnTimeAndThenStops)
{
    const MATH_tdst_Vector hang = {0, 0.3f, 0};
    fn_StartZoneBlend(m_Hero, &hang, 0.2f);
    EXPECT_EQ(Float("mf_ZoneBlend"), 0.0f);
    EXPECT_VEC_NEAR(Vec("mv_ZoneCentresB", 1), (MATH_tdst_Vector{0, 0.2f, 1.6f}), 1e-6f);
    EXPECT_VEC_NEAR(Vec("mv_ZoneCentresB", 2), (MATH_tdst_Vector{0, 0.2f, 1.2f}), 1e-6f);

    struct Case
    {
        float Now, Blend;
    };
    for (const Case c : {Case{10.1f, 0.5f}, Case{10.2f, 1.0f}, Case{10.4f, 1.0f}})
    {
        SetClock(c.Now, 1.0f / 60.0f);
        fn_UpdateZoneBlend(m_Hero);
        EXPECT_NEAR(Float("mf_ZoneBlend"), c.Blend, 1e-5f) << c.Now;
    }
    // Once there, a later start time changes nothing.
    Float("mt_ZoneBlendStart") = 10.35f;
    fn_UpdateZoneBlend(m_Hero);
    EXPECT_EQ(Float("mf_ZoneBlend"), 1.0f);
}

// Foot 1 takes the first foot object; 2 takes the second, and so does a number that names no foot,
// such as 7.
TEST_F(HeroZones, TheZoneObjectHangsUnderTheChosenFoot)
{
    GiveFeet({0, 0, 0}, {1, 0, 0});
    OBJ_tdst_GameObject* zde = m_Bench->Plain(Hero_C_Item5Object);
    struct Case
    {
        int32_t Foot;
        uint32_t Object;
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{7, 1}})
    {
        fn_SnapFootZDE(m_Hero, c.Foot);
        EXPECT_EQ(Father(zde), At<Ptr32<OBJ_tdst_GameObject>>("mo_FootObjects", c.Object).Get()) << c.Foot;
    }
}

TEST_F(HeroZones, HandsWaitForAnEdgeAndSwitchLikeTheFeet)
{
    OBJ_tdst_GameObject* hand = m_Bench->Plain(0x33002004);
    At<Ptr32<OBJ_tdst_GameObject>>("mo_HandObjects", 0) = hand;
    At<Ptr32<OBJ_tdst_GameObject>>("mo_HandObjects", 1) = m_Bench->Plain(0x33002005);
    const MATH_tdst_Vector at = {0.4f, 0, 1.5f};
    AI_OBJSetPos(hand, &at);
    fn_UpdateHandPlacement(m_Hero);
    EXPECT_EQ(Vec("mv_HandOffsets", 0).x, 0.0f); // no edge yet: nothing

    Float("mf_HandHeight") = 1.0f;
    // Rate 0 finishes at once, as with the feet. The switch back to mode 0 is then a real change
    // and starts again from 0.
    fn_SetHandPlacementMode(m_Hero, 1, 0.0f);
    EXPECT_EQ(Int("mi_HandMode"), 1);
    EXPECT_EQ(Float("mf_HandBlend"), 1.0f);
    fn_SetHandPlacementMode(m_Hero, 0, 5.0f);
    EXPECT_EQ(Float("mf_HandBlend"), 0.0f);
    EXPECT_EQ(Float("mf_HandBlendRate"), 5.0f);
    // Takes the hand's offset from the hero and moves the blend on by one frame, 5 * 1/60.
    fn_UpdateHandPlacement(m_Hero);
    EXPECT_VEC_NEAR(Vec("mv_HandOffsets", 0), AI_VecOps::Sub(Pos(hand), Pos(m_Hero)), 1e-6f);
    EXPECT_NEAR(Float("mf_HandBlend"), 5.0f / 60.0f, 1e-6f);
}

// Checks the zones themselves, not only the variables. The hero stands at x = 10, so a centre left
// in the wrong frame would be off by 10.
TEST_F(HeroZones, ModesAndBlendsMoveTheHerosOwnZones)
{
    GiveZones();
    const MATH_tdst_Vector at = {10, 0, 0};
    AI_OBJSetPos(m_Hero, &at);
    // Dereferences the returned pointer inside the lambda, so the centre is copied out before the
    // local buffer is gone.
    auto World = [&](int32_t zone) {
        MATH_tdst_Vector c;
        return *AI_COLGetZoneWorldCenter(m_Hero, zone, &c);
    };

    Vec("mv_ZdeCentres", 4) = {0, 0, 0.4f};
    SetupZde(m_Hero, 4);
    EXPECT_VEC_NEAR(World(2), (MATH_tdst_Vector{10, 0, 0.4f}), 1e-5f);

    fn_SetDefaultZoneCentres(m_Hero);
    EXPECT_VEC_NEAR(World(0), (MATH_tdst_Vector{10, 0, 0.5f}), 1e-5f);
    EXPECT_VEC_NEAR(World(1), (MATH_tdst_Vector{10, -0.1f, 1.6f}), 1e-5f);
    EXPECT_VEC_NEAR(World(4), (MATH_tdst_Vector{10, -0.1f, 1.2f}), 1e-5f);

    // Toward a hang 0.3 ahead over 0.25 s (times exact in binary); the
    // blend starts where the zones stand, in the hero's frame.
    const MATH_tdst_Vector hang = {0, 0.3f, 0};
    // Start and target are kept in the hero's frame: zone 1 stands at x = 10 in the world but is
    // stored with x = 0. Halfway, at 10.125, it lies between -0.1 and 0.2, at 0.05.
    fn_StartZoneBlend(m_Hero, &hang, 0.25f);
    EXPECT_VEC_NEAR(Vec("mv_ZoneCentresA", 1), (MATH_tdst_Vector{0, -0.1f, 1.6f}), 1e-5f);
    SetClock(10.125f, 1.0f / 60.0f);
    fn_UpdateZoneBlend(m_Hero);
    EXPECT_VEC_NEAR(World(1), (MATH_tdst_Vector{10, 0.05f, 1.6f}), 1e-5f);
    SetClock(10.25f, 1.0f / 60.0f);
    fn_UpdateZoneBlend(m_Hero);
    EXPECT_VEC_NEAR(World(4), (MATH_tdst_Vector{10, 0.2f, 1.2f}), 1e-5f);

    // Arrived: later frames leave the zones alone; a rewind re-applies them.
    MATH_tdst_Vector elsewhere = {0, 0, 3};
    // Moved by hand so that a finished blend still writing to the zones would be noticed.
    // fn_ApplyZoneBlend, in contrast, writes the centres for the stored blend whatever its
    // progress.
    AI_COLSetZoneCenter(m_Hero, 4, &elsewhere);
    SetClock(10.4f, 1.0f / 60.0f);
    fn_UpdateZoneBlend(m_Hero);
    EXPECT_VEC_NEAR(World(4), (MATH_tdst_Vector{10, 0, 3}), 1e-5f);
    fn_ApplyZoneBlend(m_Hero);
    EXPECT_VEC_NEAR(World(4), (MATH_tdst_Vector{10, 0.2f, 1.2f}), 1e-5f);
}
