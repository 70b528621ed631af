// Beams, lightning arcs, motion streaks, ribbon trails, ring waves and light
// shafts, frame by frame.
#include <algorithm>
#include <cmath>

#include "GfxTestSupport.h"

namespace
{
using BeamTest = GfxTest;

// Where a point lies along AB, 0 at A and 1 at B.
float Along(const MATH_tdst_Vector& p, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const MATH_tdst_Vector ab = {b.x - a.x, b.y - a.y, b.z - a.z};
    const MATH_tdst_Vector ap = {p.x - a.x, p.y - a.y, p.z - a.z};
    return (ab.x * ap.x + ab.y * ap.y + ab.z * ap.z) / (ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
}

// The range along AB of the vertices that the drawn triangles use.
std::pair<float, float> DrawnRange(const GfxDraw& w, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    float lo = 2.0f, hi = -1.0f;
    for (const GEO_tdst_Triangle& t : w.firstElement)
        for (uint16_t i : t.auw_Index)
        {
            const float f = Along(w.points[i], a, b);
            lo = f < lo ? f : lo;
            hi = f > hi ? f : hi;
        }
    return {lo, hi};
}

TEST_F(BeamTest, LightningPointCountsBecomePowersOfTwoMinusOne)
{
    const std::pair<int32_t, int32_t> cases[] = {{6, 7}, {5, 7}, {4, 3}, {15, 15}, {1, 1}, {0, 0}, {-3, 0}, {40, 31}};
    for (auto [asked, got] : cases)
    {
        GFX_ClearList(&list, 0);
        ASSERT_EQ(Shown(GFX_C_Lightning, 1, Owner()), 1);
        GFX_SetIntParam(&list, 1, 2100, asked);
        std::vector<GfxDraw> w = Frame();
        ASSERT_EQ(w.size(), 1u) << asked;
        EXPECT_EQ(GFX_GetIntParam(&list, 1, 2100), got) << asked;
        EXPECT_EQ(w[0].points.size(), static_cast<size_t>(2 * (got + 2))) << asked;
        EXPECT_EQ(w[0].triangles[0], 2 * (got + 1)) << asked;
        // The ends are transparent, the rest in the colour.
        EXPECT_EQ(w[0].colours.front(), 0u);
        EXPECT_EQ(w[0].colours.back(), 0u);
        if (got)
        {
            EXPECT_EQ(w[0].colours[2], 0xFFFFFFFFu);
        }
    }
}

TEST_F(BeamTest, LightningGrowsFadesAndFinishes)
{
    const MATH_tdst_Vector a = {-10, -10, 3}, b = {10, 10, 3};
    ASSERT_EQ(Shown(GFX_C_Lightning, 1, Owner()), 1);
    GFX_SetFloatParam(&list, 1, 2003, 1.0f);
    g_PCClock.m_f_FrameSeconds = 0.1f;
    for (int32_t i = 1; i <= 4; i++) // times 0.1 to 0.4
    {
        std::vector<GfxDraw> w = Frame();
        ASSERT_EQ(w.size(), 1u);
        const auto [lo, hi] = DrawnRange(w[0], a, b);
        EXPECT_NEAR(lo, 0.0f, 1e-4f);
        EXPECT_NEAR(hi, 0.1f * static_cast<float>(i), 1e-3f) << i;
    }
    // Fading from 0.5 to 1.5: at 0.9 the first 40 % are gone.
    GFX_SetFloatParam(&list, 1, 2002, 0.8f);
    GFX_SetFloatParam(&list, 1, 2003, 0.0f);
    GFX_SetFloatParam(&list, 1, 2004, 0.5f);
    GFX_SetFloatParam(&list, 1, 2005, 1.5f);
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    const auto [lo, hi] = DrawnRange(w[0], a, b);
    EXPECT_NEAR(lo, 0.4f, 1e-3f);
    EXPECT_NEAR(hi, 1.0f, 1e-4f);
    // Past its end it finishes; without flag 8 it stays, undrawn.
    GFX_SetFloatParam(&list, 1, 2002, 1.45f);
    EXPECT_TRUE(Frame().empty());
    ASSERT_NE(Find(1), nullptr);
    EXPECT_EQ(Find(1)->uw_Flags & GFX_C_Finished, GFX_C_Finished);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(BeamTest, LightningIsSkippedBehindTheCameraOrWithAHiddenOwner)
{
    OBJ_tdst_GameObject* owner = Owner({0, 0, 0}, 0);
    ASSERT_EQ(Shown(GFX_C_Lightning, 1, owner), 1);
    EXPECT_TRUE(Frame().empty());
    owner->uc_DisplayLevel = 1;
    const MATH_tdst_Vector behindA = {-10, -30, 3}, behindB = {10, -40, 3};
    GFX_SetVectorParam(&list, 1, 2200, &behindA);
    GFX_SetVectorParam(&list, 1, 2201, &behindB);
    EXPECT_TRUE(Frame().empty());
    const MATH_tdst_Vector leftA = {-100, 0, 3}, leftB = {-90, 5, 3};
    GFX_SetVectorParam(&list, 1, 2200, &leftA);
    GFX_SetVectorParam(&list, 1, 2201, &leftB);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(BeamTest, BeamBandWidthAndCaps)
{
    ASSERT_EQ(Shown(GFX_C_Beam, 1), 1);
    // Both ends at the eye: the fallback direction gives the width.
    const MATH_tdst_Vector eye = d->st_Camera.st_Matrix.st_T;
    GFX_SetVectorParam(&list, 1, 1200, &eye);
    GFX_SetVectorParam(&list, 1, 1201, &eye);
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(w[0].points[0].z - eye.z, 0.1f, 1e-6f);
    EXPECT_NEAR(w[0].points[1].z - eye.z, -0.1f, 1e-6f);
    // A band seen from the side, with caps of 1 along its 20 units.
    const MATH_tdst_Vector a = {-10, 0, 2}, b = {10, 0, 2};
    GFX_SetVectorParam(&list, 1, 1200, &a);
    GFX_SetVectorParam(&list, 1, 1201, &b);
    GFX_SetFloatParam(&list, 1, 1001, 1.0f);
    w = Frame();
    ASSERT_EQ(w.size(), 1u);
    ASSERT_EQ(w[0].points.size(), 8u);
    EXPECT_EQ(w[0].triangles[0], 6);
    const float xs[4] = {-10, -9, 9, 10};
    for (int32_t i = 0; i < 4; i++)
    {
        EXPECT_NEAR(w[0].points[2 * i].x, xs[i], 1e-4f);
        EXPECT_NEAR(std::fabs(w[0].points[2 * i].z - w[0].points[2 * i + 1].z), 0.2f, 1e-5f);
        EXPECT_EQ(w[0].colours[2 * i] >> 24, (i == 0 || i == 3) ? 0u : 0xFFu);
    }
    // Caps longer than half the band meet in its middle.
    GFX_SetFloatParam(&list, 1, 1001, 50.0f);
    w = Frame();
    EXPECT_NEAR(w[0].points[2].x, 0.0f, 1e-4f);
}

TEST_F(BeamTest, MotionStreakDrawsNothingInItsFirstFrame)
{
    ASSERT_EQ(Shown(GFX_C_MotionStreak, 1), 1);
    GFX_SetFloatParam(&list, 1, 8003, 0.06f);
    EXPECT_TRUE(Frame().empty());
    GFX_SetFloatParam(&list, 1, 8000, 1.0f);
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    // From where it is back to where it was: one unit along x.
    EXPECT_NEAR(Centre(w[0], 0).x, 0.5f, 1e-4f);
    EXPECT_EQ(Frame().size(), 1u);
    EXPECT_TRUE(Frame().empty()); // its life of 0.06 s is over
    Frame();
    EXPECT_EQ(Find(1), nullptr);
    // A point that was behind the camera ends the streak.
    ASSERT_EQ(Shown(GFX_C_MotionStreak, 2), 2);
    GFX_SetFloatParam(&list, 2, 8001, -30.0f);
    Frame();
    GFX_SetFloatParam(&list, 2, 8001, 0.0f);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Find(2)->uw_Flags & GFX_C_Finished, GFX_C_Finished);
    Frame();
    EXPECT_EQ(Find(2), nullptr);
}

class RibbonTest : public GfxTest
{
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        Make(8);
    }
    // Two points a section (heights 0 and 1), one edge between them.
    void Make(int32_t sections)
    {
        GFX_ClearList(&list, 0);
        ASSERT_EQ(Shown(GFX_C_Ribbon, 1, Owner()), 1);
        GFX_SetIntParam(&list, 1, 12100, 2);
        GFX_SetIntParam(&list, 1, 12101, 1);
        GFX_SetIntParam(&list, 1, 12102, sections);
        GFX_SetIntParam(&list, 1, 12103, 1);
        GFX_SetFloatParam(&list, 1, 12004, 0.5f);
        GFX_SetIntParam(&list, 1, 12105, 0);
        GFX_SetIntParam(&list, 1, 12106, 0);
        GFX_SetIntParam(&list, 1, 12107, 1);
        for (int32_t k = 0; k < 2; k++)
        {
            GFX_SetIntParam(&list, 1, 12104, k);
            const MATH_tdst_Vector p = {0, 0, static_cast<float>(k)};
            GFX_SetVectorParam(&list, 1, 12200, &p);
            GFX_SetIntParam(&list, 1, 12109, static_cast<int32_t>(0xFF00FF00u));
        }
    }
    GfxDraw At(float x)
    {
        const MATH_tdst_Vector origin = {x, 0, 0};
        GFX_SetVectorParam(&list, 1, 12206, &origin);
        std::vector<GfxDraw> w = Frame();
        EXPECT_EQ(w.size(), 1u);
        return w.empty() ? GfxDraw{} : w[0];
    }
};

TEST_F(RibbonTest, SectionsWithinTheMinimumDistanceAreOverwritten)
{
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 12111), 4);
    // Counts no longer change once the arrays exist.
    GFX_SetIntParam(&list, 1, 12100, 5);
    At(1.0f);
    EXPECT_EQ(At(2.0f).points.size(), 6u);
    EXPECT_EQ(At(2.1f).points.size(), 8u); // close to the last: kept for one frame
    GfxDraw w = At(3.0f);
    EXPECT_EQ(w.points.size(), 8u); // written over it
    EXPECT_EQ(At(4.0f).points.size(), 10u);
    // The ring keeps one section free between the newest and the oldest.
    for (float x = 5.0f; x < 12.0f; x += 1.0f)
        w = At(x);
    EXPECT_EQ(w.points.size(), 14u);
    EXPECT_EQ(w.triangles[0], 12);
    EXPECT_EQ(w.colours.size(), 14u);
}

TEST_F(RibbonTest, ColoursKeepTheirTopAlphaBitsAndTheOldestSectionsFade)
{
    Make(16);
    GfxDraw w;
    for (float x = 1.0f; x <= 15.0f; x += 1.0f)
        w = At(x);
    // The newest section has the template's colour with alpha bits 24-28
    // cleared; each new section dims the nine that follow it in the ring
    // (the oldest) by 0x20 of alpha until none is left.
    uint32_t newest = 0, oldest = 0xFFFFFFFFu;
    for (size_t i = 0; i < w.points.size(); i++)
    {
        if (w.points[i].x == 15.0f)
            newest = w.colours[i];
        if (w.points[i].x == 1.0f)
            oldest = w.colours[i];
    }
    EXPECT_EQ(newest, 0xE000FF00u);
    EXPECT_EQ(oldest, 0x0000FF00u);
}

TEST_F(RibbonTest, FallAccelerationGoesThroughItsSetterAndStopsAtTheFloor)
{
    GFX_SetFloatParam(&list, 1, 12000, -30.0f);
    EXPECT_EQ(GFX_GetFloatParam(&list, 1, 12000), 0.0f); // a parameter with a setter reads 0
    At(1.0f);
    GfxDraw w;
    for (float x = 2.0f; x < 7.0f; x += 1.0f)
        w = At(x);
    float lowestTop = 1.0f;
    for (size_t i = 0; i < w.points.size(); i++)
    {
        EXPECT_GE(w.points[i].z, 0.0f); // the templates' floor is 0
        if (w.points[i].x == 2.0f)
            lowestTop = std::min(lowestTop, w.points[i].z);
    }
    EXPECT_LT(lowestTop, 0.9f);
}

TEST_F(RibbonTest, EdgeAndTemplateIndicesAreChecked)
{
    GFX_SetIntParam(&list, 1, 12104, 7); // no such template
    const MATH_tdst_Vector far = {100, 100, 100};
    GFX_SetVectorParam(&list, 1, 12200, &far);
    GFX_SetIntParam(&list, 1, 12105, 3); // no such edge
    GFX_SetIntParam(&list, 1, 12106, 9);
    At(1.0f);
    GfxDraw w = At(2.0f);
    for (const MATH_tdst_Vector& p : w.points)
        EXPECT_LT(p.z, 50.0f);
    EXPECT_EQ(w.triangles[0], 4);
    // An edge naming a point the sections lack is left out.
    GFX_SetIntParam(&list, 1, 12105, 0);
    GFX_SetIntParam(&list, 1, 12107, 2);
    w = At(3.0f);
    EXPECT_EQ(w.points.size(), 8u);
    EXPECT_EQ(w.triangles[0], 0);
}

TEST_F(BeamTest, RingWavesWithIntervalZeroEmitOneRing)
{
    EXPECT_EQ(GFX_Create(&list, GFX_C_Rings, 1, nullptr), -1); // needs its owner
    OBJ_tdst_GameObject* owner = Owner({0, 0, 2});
    ASSERT_EQ(GFX_Create(&list, GFX_C_Rings, 1, owner), 1);
    EXPECT_EQ(Find(1)->uw_Flags, 13);
    GFX_SetIntParam(&list, 1, 20100, 4);
    GFX_SetFloatParam(&list, 1, 20002, 0.0f);
    GFX_SetFloatParam(&list, 1, 20000, 0.1f);
    GFX_SetFloatParam(&list, 1, 20001, 60.0f);
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].points.size(), 4u);
    // Grown one frame: a side of 1/60 s times 60.
    EXPECT_NEAR(w[0].points[1].z - w[0].points[0].z, 1.0f, 1e-4f);
    EXPECT_EQ(GFX_GetFloatParam(&list, 1, 20002), -1.0f);
    for (int32_t i = 0; i < 10; i++)
        Frame();
    EXPECT_NE(Find(1), nullptr); // waiting: not stopped
    GFX_SetIntParam(&list, 1, 20100, -1);
    Frame();
    EXPECT_EQ(Find(1)->uw_Flags & GFX_C_Finished, GFX_C_Finished);
    Frame();
    EXPECT_EQ(Find(1), nullptr);
}

TEST_F(BeamTest, LightShaftDrawsAQuadAtItsOwner)
{
    EXPECT_EQ(GFX_Create(&list, GFX_C_Shaft, 1, nullptr), -1);
    OBJ_tdst_GameObject* owner = Owner({0, 0, 2});
    ASSERT_EQ(GFX_Create(&list, GFX_C_Shaft, 1, owner), 1);
    EXPECT_EQ(Find(1)->uw_Flags, 13);
    const MATH_tdst_Vector down = {0, 0, -1};
    GFX_SetVectorParam(&list, 1, 21201, &down);
    GFX_SetFloatParam(&list, 1, 21002, 4.0f);
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].points.size(), 4u);
    EXPECT_EQ(w[0].colours, (std::vector<uint32_t>(4, 0xFFFFFFFFu)));
    // Seen from the side the stretch is 1 capped at 0.8: the base drops 3.2.
    EXPECT_NEAR((w[0].points[0].z + w[0].points[2].z) / 2, 2.0f - 3.2f, 1e-4f);
}
} // namespace
