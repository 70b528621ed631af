// Screen effects: flashes and fades through the driver's rectangle entry,
// grids, frames, wipes and panels.
#include <bit>

#include "GfxTestSupport.h"
#include "MATerial/MATstruct.h"

namespace
{
// Steps each screen effect one pass at a time and checks what that pass emits. Flashes and fades
// reach the driver as rectangle calls, which the recorder keeps and Rects decodes; grids, frames,
// wipes and panels come back from Frame(1) as captured draws. Tests set parameters by number, then
// set the clock's frame time, so phase lengths in seconds turn into a known count of passes. The
// expected values depend on the order of those passes, because each one moves the effects' time
// on.
class ScreenTest : public GfxTest
{
protected:
    struct Rect
    {
        float x, y, w, h;
        uint32_t colour, mode;
    };
    std::vector<Rect> Rects() const
    {
        std::vector<Rect> r;
        // The first four arguments hold the bit patterns of floats, so they are narrowed to 32
        // bits and reinterpreted. A plain conversion would turn 1.0, stored as 0x3F800000, into
        // 1065353216.
        for (const fix::DriverCall& c : rec().Of(6))
            r.push_back({std::bit_cast<float>(static_cast<uint32_t>(c.args[0])),
                         std::bit_cast<float>(static_cast<uint32_t>(c.args[1])),
                         std::bit_cast<float>(static_cast<uint32_t>(c.args[2])),
                         std::bit_cast<float>(static_cast<uint32_t>(c.args[3])), static_cast<uint32_t>(c.args[4]),
                         static_cast<uint32_t>(c.args[5])});
        return r;
    }
    // The rectangles of one pass of the screen list.
    std::vector<Rect> RectFrame()
    {
        // The recorder accumulates calls, so without this the rectangles of earlier passes would
        // be counted again.
        rec().Clear();
        Frame(1);
        return Rects();
    }
};

TEST_F(ScreenTest, FlashWithAllPhasesZeroFinishesInItsFirstPass)
{
    ASSERT_EQ(Shown(GFX_C_Flash, 1), 1);
    EXPECT_TRUE(RectFrame().empty());
    EXPECT_EQ(Find(1)->uw_Flags & GFX_C_Finished, GFX_C_Finished);
    // Finishing and removal are separate passes: the effect is still in the list when it finishes,
    // and the next pass takes it out.
    Frame(1);
    EXPECT_EQ(Find(1), nullptr);
}

TEST_F(ScreenTest, FlashFollowsItsFivePhases)
{
    ASSERT_EQ(Shown(GFX_C_Flash, 1), 1);
    g_PCClock.m_f_FrameSeconds = 0.1f;
    // Delay, in, hold, out and tail add up to 0.7 s. A pass draws the time reached before it,
    // starting at 0, so the third pass is at 0.2 s, (0.2 - 0.1) / 0.2 = half way in, alpha 0x80.
    const float phases[5] = {0.1f, 0.2f, 0.1f, 0.2f, 0.1f};
    for (int32_t i = 0; i < 5; i++)
        GFX_SetFloatParam(&list, 1, 11000 + i, phases[i]);
    GFX_SetIntParam(&list, 1, 11101, -1);
    // Times 0 (delay), 0.1 and 0.2 (in), 0.3 (hold), 0.4 and 0.5 (out), 0.6 (tail).
    const uint32_t alpha[7] = {0, 0, 0x80, 0xFF, 0xFF, 0x80, 0};
    for (uint32_t a : alpha)
    {
        std::vector<Rect> r = RectFrame();
        // The delay and the tail still send a rectangle, with alpha 0; only a finished flash sends
        // none.
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(static_cast<double>(r[0].colour >> 24), a, 1.0);
        EXPECT_EQ(r[0].mode, 0u);
        EXPECT_EQ(r[0].x, 0.0f);
        EXPECT_EQ(r[0].y, 0.0f);
        EXPECT_EQ(r[0].w, 1.0f);
        EXPECT_EQ(r[0].h, 1.0f);
    }
    // The eighth pass is at 0.7 s, the full length.
    EXPECT_TRUE(RectFrame().empty());
}

TEST_F(ScreenTest, FadeAlphaOverItsPhases)
{
    // Fade in 0 starts at full alpha; all phases 0 finish at once.
    ASSERT_EQ(Shown(GFX_C_Fade, 1), 1);
    EXPECT_EQ(Find(1)->uw_Flags, 9);
    // The top byte is zero here but 0xFF in the drawn colour, since the phase supplies the alpha.
    GFX_SetIntParam(&list, 1, 25100, 0x123456);
    GFX_SetFloatParam(&list, 1, 25001, 0.1f);
    std::vector<Rect> r = RectFrame();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].colour, 0xFF123456u);
    EXPECT_EQ(r[0].mode, 1u);
    ASSERT_EQ(Shown(GFX_C_Fade, 2), 2);
    rec().Clear();
    Frame(1);
    EXPECT_EQ(Find(2)->uw_Flags & GFX_C_Finished, GFX_C_Finished);
    // In 0.2, hold 0.1, out 0.2 in steps of 0.1.
    GFX_ClearList(&list, 0);
    // The list was emptied first because a rectangle from the earlier fades would break the count
    // of one per pass.
    ASSERT_EQ(Shown(GFX_C_Fade, 3), 3);
    g_PCClock.m_f_FrameSeconds = 0.1f;
    GFX_SetFloatParam(&list, 3, 25000, 0.2f);
    GFX_SetFloatParam(&list, 3, 25001, 0.1f);
    GFX_SetFloatParam(&list, 3, 25002, 0.2f);
    // The passes are at 0, 0.1, 0.2, 0.3 and 0.4 s. At 0.1 s the fade is half in, 255 * 0.5 = 127;
    // at 0.4 s it is half out. The sixth pass is at 0.5 s, the sum of the phases, and draws
    // nothing.
    const uint32_t alpha[5] = {0, 127, 255, 255, 127};
    for (uint32_t a : alpha)
    {
        r = RectFrame();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(static_cast<double>(r[0].colour >> 24), a, 1.0);
    }
    EXPECT_TRUE(RectFrame().empty());
}

TEST_F(ScreenTest, GridRowsColumnsAndColourSlots)
{
    ASSERT_EQ(Shown(GFX_C_Grid, 1), 1);
    // The row count is a byte: it keeps the low 8 bits and reads back sign-extended.
    GFX_SetIntParam(&list, 1, 7101, 0x100);
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 7101), 0);
    EXPECT_TRUE(Frame(1).empty());
    GFX_SetIntParam(&list, 1, 7101, 0x1FF);
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 7101), -1);
    std::vector<GfxDraw> w = Frame(1);
    ASSERT_EQ(w.size(), 1u);
    // 64 quads of four points: eight rows of eight columns, although the stored row byte is 0xFF.
    EXPECT_EQ(w[0].points.size(), 4u * 64); // no more than eight rows
    GFX_SetIntParam(&list, 1, 7101, 2);
    GFX_SetIntParam(&list, 1, 7102, 3);
    GFX_SetIntParam(&list, 1, 7104, 0xFF0000FF);
    const MATH_tdst_Vector cell = {1, 2, 9}; // colour index 9 keeps its low 3 bits: 1
    GFX_SetVectorParam(&list, 1, 7203, &cell);
    // Rows run from 0 to 7, so row 8 is just outside; the first cell must stay white after it.
    const MATH_tdst_Vector outside = {8, 0, 1};
    GFX_SetVectorParam(&list, 1, 7203, &outside);
    w = Frame(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].points.size(), 24u);
    EXPECT_EQ(w[0].triangles[0], 12);
    // Quads are stored row by row with four vertices each: 1 * 3 + 2 = quad 5, whose first vertex
    // is 20.
    EXPECT_EQ(w[0].colours[4 * 5], 0xFF0000FFu); // row 1, column 2
    EXPECT_EQ(w[0].colours[0], 0xFFFFFFFFu);
    // Widths: a column twice as wide gives a quad twice as wide.
    const MATH_tdst_Vector widths = {-1, 0.2f, 0};
    GFX_SetVectorParam(&list, 1, 7202, &widths);
    const MATH_tdst_Vector first = {0, 0.4f, 0};
    // Column 0 gets its own width after the one given with index -1, so the two quads compared
    // below are 0.4 and 0.2 wide.
    GFX_SetVectorParam(&list, 1, 7202, &first);
    const MATH_tdst_Vector depth = {0, 0, 1};
    GFX_SetVectorParam(&list, 1, 7200, &depth);
    w = Frame(1);
    const float w0 = w[0].points[1].x - w[0].points[0].x, w1 = w[0].points[5].x - w[0].points[4].x;
    EXPECT_NEAR(w0, 2 * w1, 1e-4f);
}

TEST_F(ScreenTest, FrameFlagsAreConvertedOnce)
{
    ASSERT_EQ(Shown(GFX_C_Frame, 1), 1);
    GFX_SetFloatParam(&list, 1, 14000, 0.5f);
    GFX_SetFloatParam(&list, 1, 14001, 0.5f);
    GFX_SetIntParam(&list, 1, 14100, 3);
    std::vector<GfxDraw> w = Frame(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].points.size(), 12u);
    EXPECT_EQ(w[0].triangles[0], 8);
    // The conversion clears its flags, which is what keeps the next pass from scaling the pixels
    // again.
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 14100), 0);
    // Relative first (half the 640 x 480 viewport), then centred.
    const float want[4] = {160, 120, 480, 360};
    for (int32_t i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(GFX_GetFloatParam(&list, 1, 14000 + i), want[i]) << i;
    Frame(1);
    EXPECT_FLOAT_EQ(GFX_GetFloatParam(&list, 1, 14000), 160.0f);
    // Setting flag 2 again converts the pixels once more.
    GFX_SetIntParam(&list, 1, 14100, 2);
    Frame(1);
    // The stored 160 pixels are taken as a fraction of the width, so they are multiplied by 640.
    EXPECT_FLOAT_EQ(GFX_GetFloatParam(&list, 1, 14000), 640.0f * 160.0f);
}

TEST_F(ScreenTest, FrameOpensClosesAndDrawsItsBorder)
{
    ASSERT_EQ(Shown(GFX_C_Frame, 1), 1);
    g_PCClock.m_f_FrameSeconds = 0.1f;
    GFX_SetFloatParam(&list, 1, 14002, 640.0f);
    GFX_SetFloatParam(&list, 1, 14003, 480.0f);
    GFX_SetFloatParam(&list, 1, 14004, 0.15f);
    GFX_SetFloatParam(&list, 1, 14005, 0.2f);
    // 0x100 starts the opening and is cleared once the frame is open; 0x10 adds the border and
    // stays.
    GFX_SetIntParam(&list, 1, 14100, 0x110);
    EXPECT_TRUE(Frame(1).empty()); // before the delay
    // Here the time includes the current pass: 0.1 s drew nothing, 0.2 s draws. The fourth pass,
    // at 0.4 s, is past 0.15 + 0.2 = 0.35 s, so the frame is open.
    std::vector<GfxDraw> w = Frame(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].points.size(), 36u);
    EXPECT_EQ(w[0].triangles[0], 24);
    Frame(1);
    Frame(1);
    EXPECT_EQ(GFX_GetIntParam(&list, 1, 14100), 0x10); // open
    GFX_SetFloatParam(&list, 1, 14006, 0.25f);
    GFX_SetIntParam(&list, 1, 14100, 0x200);
    EXPECT_EQ(Frame(1).size(), 1u);
    EXPECT_EQ(Frame(1).size(), 1u);
    // Closing takes 0.25 s: the passes at 0.1 and 0.2 s draw, the one at 0.3 s finishes.
    EXPECT_TRUE(Frame(1).empty());
    EXPECT_EQ(Find(1)->uw_Flags & GFX_C_Finished, GFX_C_Finished);
}

TEST_F(ScreenTest, RadialWipeDrawsEightQuadsDuringItsPhases)
{
    ASSERT_EQ(Shown(GFX_C_Wipe, 1), 1);
    EXPECT_TRUE(Frame(1).empty());
    EXPECT_EQ(Find(1)->uw_Flags & GFX_C_Finished, GFX_C_Finished);
    ASSERT_EQ(Shown(GFX_C_Wipe, 2), 2);
    // Longer than one default step of 1/60 s, so the first pass still falls inside the phase.
    GFX_SetFloatParam(&list, 2, 15002, 0.05f);
    GFX_SetIntParam(&list, 2, 15100, 0x40FFFFFF);
    std::vector<GfxDraw> w = Frame(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].points.size(), 32u);
    EXPECT_EQ(w[0].colours[31], 0x40FFFFFFu);
}

TEST_F(ScreenTest, PanelShapes)
{
    ASSERT_EQ(GFX_Create(&list, GFX_C_Panel, 1, nullptr), 1);
    EXPECT_EQ(Find(1)->uw_Flags, 0);
    // A new panel has no flags, so bit 0 must be set before it can draw.
    GFX_SetFlagBit(&list, 1, 0, 1);
    GFX_SetFloatParam(&list, 1, 23002, 0.5f);
    GFX_SetFloatParam(&list, 1, 23003, 0.5f);
    GFX_SetFloatParam(&list, 1, 23004, 0.5f);
    EXPECT_TRUE(Frame(1).empty()); // no material index, shape -1
    struct Case
    {
        int32_t material, shape;
        size_t points;
        std::vector<int32_t> triangles;
    };
    // Each case gives material, shape, point count and triangles per element. Only material 2 with
    // shape 3 makes two elements.
    const Case cases[] = {{-1, 3, 4, {2}},   {2, -1, 4, {2}},   {2, 3, 10, {2, 4}}, {2, -2, 12, {10}},
                          {2, -3, 16, {18}}, {2, -4, 16, {18}}, {2, -5, 16, {18}}};
    for (const Case& c : cases)
    {
        // One panel runs through all the cases, so every pass has to follow the new parameters and
        // not keep the previous mesh.
        GFX_SetIntParam(&list, 1, 23100, c.material);
        GFX_SetIntParam(&list, 1, 23101, c.shape);
        std::vector<GfxDraw> w = Frame(1);
        ASSERT_EQ(w.size(), 1u) << c.material << " " << c.shape;
        EXPECT_EQ(w[0].points.size(), c.points) << c.shape;
        EXPECT_EQ(w[0].triangles, c.triangles) << c.shape;
        EXPECT_EQ(w[0].passFlags & 0xC, 0xCu);
        EXPECT_EQ(w[0].drawMask & 0x1004120, 0u);
        EXPECT_EQ(Find(1)->uw_Flags & GFX_C_Finished, 0);
    }
    // The bar with no material index fills half the width and uses the shape as its material.
    GFX_SetIntParam(&list, 1, 23100, -1);
    GFX_SetIntParam(&list, 1, 23101, 3);
    GFX_SetFloatParam(&list, 1, 23005, 0.5f);
    std::vector<GfxDraw> w = Frame(1);
    EXPECT_EQ(w[0].subMaterials[0], 3);
    // Alpha is 0.5 * 255 = 127.5, cut down to 0x7F.
    EXPECT_EQ(w[0].colours[0], 0x7F808080u);
}

// These are globals because the draw callback is a lambda without captures and can reach the layer
// no other way.
MTL_tdst_Layer* g_layer;
uint16_t g_layerAtDraw;

TEST_F(ScreenTest, PanelScalesItsOwnersLayerAlphaForTheDraw)
{
    OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(0x5000);
    m_objects.push_back(owner);
    MTL_tdst_Material* m = MTL_Create();
    g_layer = Block<MTL_tdst_Layer>();
    g_layer->ul_Flags = (2u << 13) | MTL_C_Layer_Transparency;
    // The top five bits hold the alpha, 30 here; the low eleven hold 0x123, which must come
    // through the scaling unchanged.
    g_layer->uw_GenParams = static_cast<uint16_t>((30u << 11) | 0x123);
    m->pst_FirstLayer = g_layer;
    OBJ_pst_GetVisual(owner)->pst_Material = GOBJ_AddRef(&m->st_Header);
    // The value has to be sampled inside the draw, because the panel puts the old one back before
    // Frame returns.
    GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw = [](OBJ_tdst_GameObject*) { g_layerAtDraw = g_layer->uw_GenParams; };
    ASSERT_EQ(GFX_Create(&list, GFX_C_Panel, 1, owner), 1);
    GFX_SetFlagBit(&list, 1, 0, 1);
    GFX_SetIntParam(&list, 1, 23100, 0);
    GFX_SetFloatParam(&list, 1, 23005, 0.5f);
    Frame(1);
    // 30 * 0.5 = 15 in the top five bits.
    EXPECT_EQ(g_layerAtDraw, (15u << 11) | 0x123);
    EXPECT_EQ(g_layer->uw_GenParams, (30u << 11) | 0x123);
    // The layer comes from Block, so it is unhooked before the material goes away.
    m->pst_FirstLayer = nullptr;
}
} // namespace
