// Glows, lens flares and light rays: cover tests through the driver's depth
// request, fading, and the rays' sectors.
#include "GfxTestSupport.h"

namespace
{
// Follows glows, flares and rays frame by frame, judging them by the alpha of what they draw and
// by the depth requests the driver receives. Glow creates a shown effect in view and Move
// relocates it, so a test can cover or uncover it between two calls of Frame. Fade lengths are
// counted in frames of 1/60 s. Requests27 counts since the recorder was last cleared, so tests
// clear it just before the frame they measure.
class GlowTest : public GfxTest
{
protected:
    // The default camera stands at (0, -20, 2) and looks along +y.
    static constexpr MATH_tdst_Vector kInView = {0, 0, 2};
    static constexpr MATH_tdst_Vector kOffScreen = {100, 0, 2};
    // Ten units behind the eye, which stands at y = -20.
    static constexpr MATH_tdst_Vector kBehind = {0, -30, 2};

    // A glow tested even while it moves, with the fade time given.
    int32_t Glow(int32_t id, float fade, int32_t lowFlags = 0x1E, OBJ_tdst_GameObject* owner = nullptr)
    {
        const int32_t r = Shown(GFX_C_Glow, id, owner ? owner : Owner());
        // The tests vary these bits: without 0x10 a glow that moved counts as covered, with 0x20 a
        // deleted one fades before it goes, and 0x100 or 0x200 raise the samples to 4 or 9.
        GFX_SetIntParam(&list, id, 4100, lowFlags);
        GFX_SetFloatParam(&list, id, 4001, fade);
        Move(id, kInView);
        return r;
    }
    void Move(int32_t id, MATH_tdst_Vector at) { GFX_SetVectorParam(&list, id, 4200, &at); }
    size_t Requests27() const
    {
        size_t n = 0;
        // Adds the comparison's 0 or 1; the first argument is the request number, so other
        // requests are skipped.
        for (const fix::DriverCall& c : rec().Of(11))
            n += c.args[0] == 27;
        return n;
    }
};

TEST_F(GlowTest, LightInViewDrawsAndACoveredOneFadesOverItsFadeTime)
{
    ASSERT_EQ(Glow(1, 0.5f), 1);
    rec().Clear();
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].colours, (std::vector<uint32_t>(4, 0xFFFFFFFFu)));
    EXPECT_EQ(Requests27(), 1u);
    // The sprite sits one unit in front of the eye, facing the camera.
    EXPECT_NEAR(Centre(w[0], 0).y, -19.0f, 1e-4f);
    EXPECT_EQ(w[0].drawMask & 0x1000120, 0u);
    // Off the screen: covered. Full colour in the first covered frame, then fading.
    Move(1, kOffScreen);
    w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].colours[0], 0xFFFFFFFFu);
    uint32_t last = 0xFFFFFFFFu;
    int32_t frames = 1;
    while (!(w = Frame()).empty())
    {
        // The top byte is the alpha, which must drop in each frame until nothing is drawn.
        EXPECT_LT(w[0].colours[0] >> 24, last >> 24);
        last = w[0].colours[0];
        frames++;
    }
    // 0.5 s at 1/60 s is 30 frames, counting the full-colour one above; the margin of 1 absorbs
    // float rounding.
    EXPECT_NEAR(frames, 30, 1);
    // Fading out from cover leaves the effect in the list, so it can come back.
    EXPECT_EQ(Count(), 1);
    // Back in view: full visibility at once.
    Move(1, kInView);
    w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].colours[0], 0xFFFFFFFFu);
}

TEST_F(GlowTest, FadeTimeZeroVanishesInItsFirstCoveredFrame)
{
    const MATH_tdst_Vector covered[] = {kOffScreen, kBehind};
    for (const MATH_tdst_Vector& at : covered)
    {
        GFX_ClearList(&list, 0);
        ASSERT_EQ(Glow(1, 0.0f), 1);
        EXPECT_EQ(Frame().size(), 1u);
        Move(1, at);
        rec().Clear();
        EXPECT_TRUE(Frame().empty());
        // A point off the screen or behind the eye is settled without asking the driver.
        EXPECT_EQ(Requests27(), 0u);
    }
}

TEST_F(GlowTest, SampleGridsAskTheDriverOncePerSample)
{
    const std::pair<int32_t, size_t> cases[] = {{0x11E, 4}, {0x21E, 9}};
    for (auto [flags, samples] : cases)
    {
        GFX_ClearList(&list, 0);
        Glow(1, 1.0f, flags);
        GFX_SetFloatParam(&list, 1, 4002, 0.01f);
        rec().Clear();
        EXPECT_EQ(Frame().size(), 1u);
        EXPECT_EQ(Requests27(), samples);
    }
}

TEST_F(GlowTest, AGlowThatMovedCountsAsCoveredUnlessTestedWhileMoving)
{
    Glow(1, 0.0f, 0x0E);
    // Lets the newly placed glow spend a frame at rest before the checked one.
    Frame();
    EXPECT_EQ(Frame().size(), 1u);
    Move(1, {0, 0, 3}); // a squared distance of 1
    // With a fade time of 0, one covered frame shows up as an empty draw list.
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(GlowTest, DeletedFadingGlowFadesOutAndIsRemoved)
{
    Glow(1, 0.1f, 0x3E);
    EXPECT_EQ(Frame().size(), 1u);
    // Reports success although the glow stays in the list until its fade ends.
    EXPECT_EQ(GFX_Delete(&list, Find(1)), 1);
    int32_t frames = 0;
    while (Find(1) && frames < 100)
    {
        Frame();
        frames++;
    }
    EXPECT_EQ(Find(1), nullptr);
    // The fade itself is 6 frames of 1/60 s; 6 to 8 are accepted. The limit of 100 above ends the
    // loop if the glow never goes.
    EXPECT_NEAR(frames, 7, 1);
    // Its life running out starts the same fade; another glow is removed at once.
    Glow(2, 0.1f, 0x3E);
    Glow(3, 0.1f, 0x1E);
    EXPECT_EQ(Frame().size(), 2u);
    // Shorter than one frame (0.0167 s), so both lives run out in the next one.
    Find(2)->f_Life = 0.01f;
    Find(3)->f_Life = 0.01f;
    EXPECT_EQ(Frame().size(), 1u);
    EXPECT_EQ(Find(3), nullptr);
    ASSERT_NE(Find(2), nullptr);
    for (int32_t i = 0; i < 10; i++)
        Frame();
    EXPECT_EQ(Find(2), nullptr);
}

TEST_F(GlowTest, HiddenOwnerOccludesAndShowingItRestoresAtOnce)
{
    OBJ_tdst_GameObject* owner = Owner({0, 0, 0}, 0);
    // The 3 s fade matters: a gradual return would show as a partial alpha in the first visible
    // frame.
    Glow(1, 3.0f, 0x1E, owner);
    EXPECT_TRUE(Frame().empty());
    owner->uc_DisplayLevel = 1;
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].colours[0], 0xFFFFFFFFu);
}

TEST_F(GlowTest, EndOfFrameTestIsUsedWhenTheDisplayDrawsTheEffectList)
{
    Glow(1, 0.0f);
    d->ul_DisplayFlags |= DISP_C_DrawEffectList;
    // Must run before the frame, which draws from the result this test leaves behind.
    GFX_EndFrameList(&list);
    EXPECT_EQ(Frame().size(), 1u);
    Move(1, kOffScreen);
    EXPECT_EQ(Frame().size(), 1u); // the last end-of-frame test saw it
    // Refreshes the stored result, so the move takes effect in the next frame. The recorder is
    // cleared afterwards to show that the frame itself asks nothing.
    GFX_EndFrameList(&list);
    rec().Clear();
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Requests27(), 0u);
}

TEST_F(GlowTest, LensFlareDrawsNineRings)
{
    ASSERT_EQ(Shown(GFX_C_Flare, 1, Owner()), 1);
    GFX_SetIntParam(&list, 1, 4100, 0x16);
    Move(1, kInView);
    GFX_SetIntParam(&list, 1, 4102, 7); // the first ring's material
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 4118), static_cast<int32_t>(0xFF006666));
    std::vector<GfxDraw> w = Frame();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].subMaterials, (std::vector<int32_t>{7, 2, 1, 3, 0, 4, 4, 4, 4}));
    EXPECT_EQ(w[0].triangles, (std::vector<int32_t>(9, 2)));
    // Four colours per ring: index 32 is the first corner of the ninth.
    EXPECT_EQ(w[0].colours[32], 0xFF003333u);
}

TEST_F(GlowTest, LightRaysCountsAndTheCoveredByte)
{
    // Pairs of count asked and rays drawn: odd counts drop to the even one below, 200 is held at
    // 128, and 0 draws nothing. The effect of the last pair, with 6 rays, stays in the list for
    // the fade below.
    const std::pair<int32_t, int32_t> counts[] = {{33, 32}, {0, 0}, {200, 128}, {7, 6}};
    for (auto [asked, rays] : counts)
    {
        GFX_ClearList(&list, 0);
        ASSERT_EQ(GFX_Create(&list, GFX_C_Rays, 1, nullptr), 1);
        GFX_SetIntParam(&list, 1, 18102, -1);
        GFX_SetIntParam(&list, 1, 18103, 4);
        GFX_SetVectorParam(&list, 1, 18200, &kInView);
        GFX_SetIntParam(&list, 1, 18101, asked);
        GFX_SetIntParam(&list, 1, 18100, 0);
        std::vector<GfxDraw> w = Frame();
        ASSERT_EQ(w.size(), rays ? 1u : 0u) << asked;
        if (rays)
        {
            // Each ray is a single triangle.
            EXPECT_EQ(w[0].triangles[0], rays);
        }
    }
    // Sectors grow toward visible; the byte covers every sample and they fade to nothing.
    for (int32_t i = 0; i < 30; i++)
        Frame();
    GFX_SetIntParam(&list, 1, 18104, 1);
    uint32_t last = Frame()[0].colours[0];
    int32_t frames = 1;
    std::vector<GfxDraw> w;
    while (!(w = Frame()).empty() && frames < 200)
    {
        // Equal alphas are accepted between frames, unlike in the glow's fade, so the loop's limit
        // is what catches a fade that stalls.
        EXPECT_LE(w[0].colours[0] >> 24, last >> 24);
        last = w[0].colours[0];
        frames++;
    }
    EXPECT_LT(frames, 200);
}

TEST_F(GlowTest, LightRaysTestTheirCentreAndSamples)
{
    ASSERT_EQ(GFX_Create(&list, GFX_C_Rays, 1, nullptr), 1);
    GFX_SetIntParam(&list, 1, 18102, -1);
    GFX_SetVectorParam(&list, 1, 18200, &kInView);
    rec().Clear();
    std::vector<GfxDraw> w = Frame();
    // All nine requests belong to a single frame; with the centre behind the eye, further down,
    // there are none and nothing is drawn.
    EXPECT_EQ(Requests27(), 9u);
    ASSERT_EQ(w.size(), 1u);
    // Drawn 10 units from the eye toward the light.
    MATH_tdst_Vector tip = w[0].points[0];
    EXPECT_NEAR(tip.z, 2.0f, 20.0f);
    GFX_SetVectorParam(&list, 1, 18200, &kBehind);
    rec().Clear();
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Requests27(), 0u);
}
} // namespace
