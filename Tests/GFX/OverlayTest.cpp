// The overlay effect: its 64 component slots, the flash, the pass colours,
// and what the bar, step, pie, image and object components draw.
#include "GFX/GFXoverlay.h"
#include "GfxTestSupport.h"
#include "MATerial/MATstruct.h"
#include "WORstruct.h"
#include "base/Clock.h"

namespace
{
int g_destroyed;
int g_drawn;

// A component that counts its draws and its destruction.
class CountingComp : public GFX_OverlayComp
{
public:
    CountingComp() : GFX_OverlayComp(GFX_C_Comp_Drawn) {}
    ~CountingComp() override { g_destroyed++; }
    void Draw(GFX_tdst_Overlay*) override { g_drawn++; }
};

class OverlayTest : public GfxTest
{
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        world = Block<WOR_tdst_World>();
        WOR_gpst_CurrentWorld = world;
        g_destroyed = 0;
        g_drawn = 0;
        ASSERT_EQ(GFX_Create(Fixed(), GFX_C_Overlay, kId, nullptr), kId);
        GFX_SetFlagBit(Fixed(), kId, 0, 1);
        GFX_SetFloatParam(Fixed(), kId, 24001, 1.0f);
    }
    void TearDown() override
    {
        GFX_ClearList(Fixed(), 0);
        WOR_gpst_CurrentWorld = nullptr;
        GfxTest::TearDown();
    }
    GFX_tdst_List* Fixed() { return &world->pst_GfxFixedList; }
    // One screen pass of the world's fixed list.
    std::vector<GfxDraw> ScreenFrame()
    {
        BeginFrame();
        Draws().clear();
        GFX_RenderList(Fixed(), 1);
        return Draws();
    }
    // The world point a pixel of the overlay's shapes becomes.
    MATH_tdst_Vector Pixel(float x, float y)
    {
        VIEW_tdst_Camera c = d->st_Camera;
        c.ul_Flags &= ~VIEW_C_Perspective;
        const MATH_tdst_Vector s = {x, y, 1.0f};
        MATH_tdst_Vector w;
        VIEW_ScreenToWorld(&c, &w, &s);
        return w;
    }
    static void ExpectNear(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
    // The viewport in pixels, as the shapes place themselves in it.
    void Viewport(float* x, float* y, float* w, float* h) const
    {
        *w = d->st_Camera.f_ScreenWidth;
        *h = d->st_Camera.f_ScreenHeight;
        *x = d->st_Camera.f_CenterX - *w * 0.5f;
        *y = d->st_Camera.f_CenterY - *h * 0.5f;
    }
    // The pixel rectangle of a component at (x, y, w, h) in viewport fractions.
    void Rect(float x, float y, float w, float h, float* x0, float* y0, float* pw, float* ph)
    {
        BeginFrame();
        float vx, vy, vw, vh;
        Viewport(&vx, &vy, &vw, &vh);
        *x0 = vx + vw * x;
        *y0 = vy + vh * y;
        *pw = vw * w;
        *ph = vh * h;
    }

    static constexpr int32_t kId = 7;
    WOR_tdst_World* world = nullptr;
};

TEST_F(OverlayTest, SlotsOwnTheirComponents)
{
    EXPECT_EQ(GFX_FindById(Fixed(), kId)->uw_Flags, GFX_C_Drawn);
    // Only a chosen identifier makes an overlay.
    EXPECT_EQ(GFX_CreateDynamic(Fixed(), GFX_C_Overlay, nullptr), -1);

    // A missing overlay, another effect type or a slot outside 0-63 destroys the component.
    ASSERT_EQ(GFX_Create(Fixed(), GFX_C_Panel, 3, nullptr), 3);
    GFX_OverlayInstallComp(nullptr, 5, 0, new CountingComp);
    GFX_OverlayInstallComp(nullptr, 3, 0, new CountingComp);
    GFX_OverlayInstallComp(nullptr, kId, 64, new CountingComp);
    GFX_OverlayInstallComp(nullptr, kId, -1, new CountingComp);
    EXPECT_EQ(g_destroyed, 4);
    EXPECT_EQ(GFX_OverlayCreateBarComp(nullptr, 5, 0, 1, 0, 0, 1, 1, 0, 255), nullptr);

    // All 64 slots are drawn; installing into a taken slot destroys its component.
    for (int32_t n = 0; n < GFX_C_OverlaySlots; n++)
        GFX_OverlayInstallComp(nullptr, kId, n, new CountingComp);
    GFX_OverlayInstallComp(nullptr, kId, 63, new CountingComp);
    EXPECT_EQ(g_destroyed, 5);
    // Installing a component again in its own slot keeps it.
    auto* own = new CountingComp;
    GFX_OverlayInstallComp(nullptr, kId, 62, own);
    GFX_OverlayInstallComp(nullptr, kId, 62, own);
    EXPECT_EQ(g_destroyed, 6);
    ScreenFrame();
    EXPECT_EQ(g_drawn, 64);
    // A component without flag 0x1 is not drawn.
    GFX_OverlaySetCompFlags(nullptr, kId, 10, 0x40, GFX_C_Comp_Drawn);
    EXPECT_EQ(GFX_OverlayGetCompFlags(nullptr, kId, 10), 0x40u);
    ScreenFrame();
    EXPECT_EQ(g_drawn, 64 + 63);
    EXPECT_EQ(GFX_FindById(Fixed(), kId)->uw_Flags & GFX_C_Finished, 0);

    // Removing the overlay destroys every component.
    GFX_RemoveById(Fixed(), kId);
    EXPECT_EQ(g_destroyed, 6 + 64);
    GFX_OverlaySetCompValue(nullptr, kId, 0, 1.0f);
    EXPECT_EQ(GFX_OverlayGetCompValue(nullptr, kId, 0), 0.0f);
}

TEST_F(OverlayTest, ComponentValuesBytesAndParameters)
{
    GFX_OverlayComp* c = GFX_OverlayCreateImageComp(nullptr, kId, 2, 1, 0, 0, 1, 1, 0, 255);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->uc_Colour, 255);
    EXPECT_EQ(c->uc_FlashMaterial, 255);
    GFX_OverlaySetCompValue(nullptr, kId, 2, 0.25f);
    GFX_OverlaySetCompValue2(nullptr, kId, 2, 0.5f);
    EXPECT_EQ(GFX_OverlayGetCompValue(nullptr, kId, 2), 0.25f);
    EXPECT_EQ(GFX_OverlayGetCompValue2(nullptr, kId, 2), 0.5f);
    GFX_OverlaySetCompBytes(nullptr, kId, 2, 3, 300, 4);
    EXPECT_EQ(c->uc_FlashMaterial, 3);
    EXPECT_EQ(c->uc_Colour, 255);
    EXPECT_EQ(c->uc_HighlightMaterial, 4);
    GFX_OverlaySetCompBytes(nullptr, kId, 2, 3, -5, 4);
    EXPECT_EQ(c->uc_Colour, 0);
    // An object component has no parameter; a shape's is kept, a bar's starts at 1.
    ASSERT_NE(GFX_OverlayCreateObjectComp(nullptr, kId, 4, 1, nullptr), nullptr);
    GFX_OverlaySetCompParam(nullptr, kId, 4, 5.0f);
    EXPECT_EQ(GFX_OverlayGetCompParam(nullptr, kId, 4), 0.0f);
    EXPECT_EQ(GFX_OverlayGetCompParam(nullptr, kId, 2), 0.0f);
    GFX_OverlaySetCompParam(nullptr, kId, 2, 5.0f);
    EXPECT_EQ(GFX_OverlayGetCompParam(nullptr, kId, 2), 5.0f);
    auto* bar = static_cast<GFX_OverlayShapeComp*>(GFX_OverlayCreateBarComp(nullptr, kId, 3, 1, 0, 0, 1, 1, 0, 255));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GFX_OverlayGetCompParam(nullptr, kId, 3), 1.0f);
    GFX_OverlaySetCompParams6(nullptr, kId, 3, 0.1f, 0.2f, 0.3f, 0.4f, 5, 6);
    EXPECT_EQ(bar->f_Height, 0.4f);
    EXPECT_EQ(bar->uc_SecondMaterial, 6);
}

// Starts the flash and runs 1/60 s frames on the frame clock; the wall
// clock plays no part (a held run stands between its frames).
TEST_F(OverlayTest, FlashRampsUpForHalfASecondAndBack)
{
    // Not drawn (flag 0x1 clear): the flash still runs.
    GFX_OverlayComp* c =
        GFX_OverlayCreateBarComp(nullptr, kId, 0, GFX_C_Comp_Flash | GFX_C_Comp_Shine, 0, 0, 1, 1, 0, 255);
    ASSERT_NE(c, nullptr);
    const int64_t start = g_PCClock.m_ll_FrameClockMicroseconds;
    GFX_OverlayResetCompState(nullptr, kId, 0);
    int32_t frame = 0;
    auto step = [&]
    {
        g_PCClock.m_ll_FrameClockMicroseconds = start + frame * 1000000 / 60;
        frame++;
        EXPECT_TRUE(ScreenFrame().empty());
    };
    // A wall-clock second before the first frame changes nothing.
    c->st_Flash.m_ull_StartTick -= nok::Clock::GetInstance()->m_ull_TicksPerSecond;
    // 1/60 s raises the alpha by 9 (8.5 rounded).
    step();
    EXPECT_EQ(c->uc_FlashAlpha, 9);
    while (c->uc_FlashAlpha < 255 && frame < 60)
        step();
    EXPECT_EQ(c->uc_FlashAlpha, 255);
    EXPECT_LE(frame, 30); // within half a second
    while (frame < 30)
        step();
    EXPECT_EQ(c->uc_FlashAlpha, 255);
    EXPECT_EQ(c->ul_Flags, GFX_C_Comp_Flash | GFX_C_Comp_Shine);
    step(); // half a second has passed: down by 9
    EXPECT_EQ(c->uc_FlashAlpha, 246);
    while (c->st_Flash.m_b_Running && frame < 120)
        step();
    EXPECT_FALSE(c->st_Flash.m_b_Running);
    EXPECT_EQ(frame, 30 + 29);
    EXPECT_EQ(c->uc_FlashAlpha, 0);
    EXPECT_EQ(c->ul_Flags, 0u);
    // Without a flash the flash flags do not stay.
    GFX_OverlaySetCompFlags(nullptr, kId, 0, GFX_C_Comp_Flash, 0);
    step();
    EXPECT_EQ(c->ul_Flags, 0u);
}

TEST_F(OverlayTest, PassColour)
{
    struct Case
    {
        float alpha;
        uint32_t pass, colour, want;
    };
    const Case cases[] = {
        {1.0f, 255, 255, 0xFF7F7F7Fu}, {2.0f, 255, 255, 0xFF7F7F7Fu}, {0.5f, 128, 255, 0x3F1F1F1Fu},
        {1.0f, 255, 128, 0x7F3F3F3Fu}, {1.0f, 100, 200, 0x4D262626u}, {-1.0f, 255, 255, 0u},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GFX_OverlayPassColour(k.alpha, k.pass, k.colour), k.want) << k.alpha << " " << k.pass;
}

TEST_F(OverlayTest, StepDrawsTheParameterPlusAThirdTruncated)
{
    GFX_OverlayComp* c = GFX_OverlayCreateStepComp(nullptr, kId, 0, GFX_C_Comp_Drawn, 0.1f, 0.1f, 0.2f, 0.2f, 10, 255);
    ASSERT_NE(c, nullptr);
    struct Case
    {
        float param;
        std::vector<int32_t> triangles, materials;
    };
    const Case cases[] = {
        {0.0f, {4}, {10}},        {3.8f, {2}, {14}},         {0.6f, {4}, {10}},  {7.75f, {2}, {18}},
        {8.7f, {2, 2}, {10, 19}}, {15.0f, {2, 2}, {10, 25}}, {15.7f, {4}, {10}}, {-2.0f, {4}, {10}},
    };
    for (const Case& k : cases)
    {
        GFX_OverlaySetCompParam(nullptr, kId, 0, k.param);
        std::vector<GfxDraw> w = ScreenFrame();
        ASSERT_EQ(w.size(), 1u) << k.param;
        EXPECT_EQ(w[0].points.size(), 6u);
        EXPECT_EQ(w[0].triangles, k.triangles) << k.param;
        EXPECT_EQ(w[0].subMaterials, k.materials) << k.param;
        EXPECT_EQ(w[0].passFlags & 0xC, 0xCu);
        EXPECT_EQ(w[0].drawMask & 0x1004120, 0u);
        EXPECT_EQ(w[0].drawMask & 0x800, 0x800u);
        EXPECT_EQ(w[0].colours[0], 0xFF808080u);
    }
    // With a second material: the top half in the main one, then the bottom
    // half in the second, faded by the value.
    GFX_OverlaySetCompParam(nullptr, kId, 0, 0.0f);
    GFX_OverlaySetCompParams6(nullptr, kId, 0, 0.1f, 0.1f, 0.2f, 0.2f, 10, 3);
    GFX_OverlaySetCompValue(nullptr, kId, 0, 0.5f);
    std::vector<GfxDraw> w = ScreenFrame();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].triangles, std::vector<int32_t>{2});
    EXPECT_EQ(w[0].firstElement[0].auw_Index[0], 0);
    EXPECT_EQ(w[1].subMaterials, std::vector<int32_t>{3});
    EXPECT_EQ(w[1].firstElement[0].auw_Index[0], 2);
    EXPECT_EQ(w[1].colours[0], 0x7E808080u); // pass alpha of 127
}

TEST_F(OverlayTest, PieAtAQuarterReachesTheRightEdgesCentre)
{
    float x0, y0, w, h;
    Rect(0.25f, 0.25f, 0.5f, 0.5f, &x0, &y0, &w, &h);
    ASSERT_NE(GFX_OverlayCreateShapeComp(nullptr, kId, 0, GFX_C_Comp_Drawn, 0.25f, 0.25f, 0.5f, 0.5f, 2, 255), nullptr);
    EXPECT_TRUE(ScreenFrame().empty()); // value 0
    GFX_OverlaySetCompValue(nullptr, kId, 0, 0.25f);
    std::vector<GfxDraw> d1 = ScreenFrame();
    ASSERT_EQ(d1.size(), 1u);
    // Centre, top centre, the top right corner, the right edge's centre.
    ASSERT_EQ(d1[0].points.size(), 4u);
    EXPECT_EQ(d1[0].triangles, std::vector<int32_t>{2});
    ExpectNear(d1[0].points[0], Pixel(x0 + w / 2, y0 + h / 2));
    ExpectNear(d1[0].points[1], Pixel(x0 + w / 2, y0));
    ExpectNear(d1[0].points[2], Pixel(x0 + w, y0));
    ExpectNear(d1[0].points[3], Pixel(x0 + w, y0 + h / 2));
    EXPECT_EQ(d1[0].subMaterials, std::vector<int32_t>{2});
    // An eighth past the half: the bottom corners, and a point on the left edge.
    GFX_OverlaySetCompValue(nullptr, kId, 0, 0.75f);
    d1 = ScreenFrame();
    ASSERT_EQ(d1[0].points.size(), 6u);
    ExpectNear(d1[0].points[5], Pixel(x0, y0 + h / 2));
    // A full turn closes at the top centre; beyond 1 is a full turn.
    GFX_OverlaySetCompValue(nullptr, kId, 0, 3.0f);
    d1 = ScreenFrame();
    ASSERT_EQ(d1[0].points.size(), 7u);
    ExpectNear(d1[0].points[6], Pixel(x0 + w / 2, y0));
    // The glow: its start and its leading edge fade out below 0.975.
    GFX_OverlayComp* c =
        GFX_OverlayCreateShapeComp(nullptr, kId, 0, GFX_C_Comp_Drawn, 0.25f, 0.25f, 0.5f, 0.5f, 2, 255);
    c->f_Value = 0.4f;
    c->uc_FlashAlpha = 255;
    c->uc_HighlightMaterial = 6;
    c->RestartFlash();
    d1 = ScreenFrame();
    ASSERT_EQ(d1.size(), 2u);
    EXPECT_EQ(d1[1].subMaterials, std::vector<int32_t>{6});
    EXPECT_EQ(d1[1].colours, (std::vector<uint32_t>{0xFF7F7F7Fu, 0, 0xFF7F7F7Fu, 0xFF7F7F7Fu, 0}));
    c->ul_Flags |= GFX_C_Comp_NoGlow;
    EXPECT_EQ(ScreenFrame().size(), 1u);
}

TEST_F(OverlayTest, BarFillsToTheValueAndRedrawsTheFilledPart)
{
    float x0, y0, w, h;
    Rect(0.0f, 0.5f, 0.5f, 0.1f, &x0, &y0, &w, &h);
    GFX_OverlayComp* c = GFX_OverlayCreateBarComp(nullptr, kId, 1, GFX_C_Comp_Drawn, 0.0f, 0.5f, 0.5f, 0.1f, 0, 1);
    ASSERT_NE(c, nullptr);
    const float k = (0.09375f + 0.8125f + 0.03f - 1.0f) / 3.0f + 0.4f;
    struct Case
    {
        float value;
        float fillEnd; // fraction of the width
        int32_t fillPair, filledTriangles;
    };
    const Case cases[] = {
        {k / 2, 0.03f + 0.8125f / 2, 2, 4},
        {0.0f, 0.03f, 2, 4},
        {0.4f, 1.0f - 0.09375f, 3, 6},
        {1.0f, 1.0f, 3, 6},
    };
    for (const Case& t : cases)
    {
        c->f_Value = t.value;
        std::vector<GfxDraw> dr = ScreenFrame();
        ASSERT_EQ(dr.size(), 2u) << t.value;
        EXPECT_EQ(dr[0].triangles, std::vector<int32_t>{8});
        EXPECT_EQ(dr[0].subMaterials, std::vector<int32_t>{0});
        ExpectNear(dr[0].points[0], Pixel(x0, y0));
        ExpectNear(dr[0].points[9], Pixel(x0 + w, y0 + h));
        ExpectNear(dr[0].points[2 * t.fillPair], Pixel(x0 + w * t.fillEnd, y0));
        EXPECT_EQ(dr[1].triangles, std::vector<int32_t>{t.filledTriangles}) << t.value;
        EXPECT_EQ(dr[1].subMaterials, std::vector<int32_t>{1});
    }
    // The flash pass and the glow with the shine: the fill end's pair dark.
    c->ul_Flags |= GFX_C_Comp_Flash | GFX_C_Comp_Shine;
    c->f_Value = 0.375f;
    c->uc_FlashAlpha = 255;
    c->uc_FlashMaterial = 4;
    c->uc_HighlightMaterial = 5;
    c->RestartFlash();
    std::vector<GfxDraw> dr = ScreenFrame();
    ASSERT_EQ(dr.size(), 4u);
    EXPECT_EQ(dr[0].triangles, (std::vector<int32_t>{8, 2}));
    EXPECT_EQ(dr[1].subMaterials, std::vector<int32_t>{4});
    EXPECT_EQ(dr[1].triangles, std::vector<int32_t>{8});
    EXPECT_EQ(dr[1].colours[0], 0xFF7F7F7Fu);
    EXPECT_EQ(dr[3].subMaterials, (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(dr[3].colours[4], 0u);
    EXPECT_EQ(dr[3].colours[5], 0u);
    EXPECT_EQ(dr[3].colours[0], 0xFF7F7F7Fu);
    // Half way from 0.35 to 0.4 the shine is half its size and half the glow's alpha.
    EXPECT_EQ(dr[3].colours[10] >> 24, 0x7Fu);
    const float size = (dr[0].points[11].x - dr[0].points[10].x) / 2;
    EXPECT_NEAR(size, (Pixel(x0 + h * 0.5f, 0).x - Pixel(x0, 0).x), 1e-3f);
}

TEST_F(OverlayTest, ImageUVRectangleAndSecondMaterial)
{
    GFX_OverlayComp* c = GFX_OverlayCreateImageComp(nullptr, kId, 0, GFX_C_Comp_Drawn, 0, 0, 1, 1, 3, 4);
    ASSERT_NE(c, nullptr);
    GFX_OverlaySetCompParams4(nullptr, kId, 0, 0.1f, 0.2f, 0.3f, 0.4f);
    GFX_SetFloatParam(Fixed(), kId, 24001, 0.5f);
    std::vector<GfxDraw> w = ScreenFrame();
    ASSERT_EQ(w.size(), 1u); // value 0: no second pass
    EXPECT_EQ(w[0].colours[0], 0x7F808080u);
    GEO_tdst_UV* uv = reinterpret_cast<GEO_tdst_Object*>(GFX_gpst_SharedGeometry)->dst_UV.Get();
    EXPECT_EQ(uv[0].fU, 0.1f);
    EXPECT_EQ(uv[0].fV, 0.2f);
    EXPECT_EQ(uv[2].fU, 0.3f);
    // Rotated by one place, with the second pass at value * overlay alpha.
    GFX_OverlaySetCompFlags(nullptr, kId, 0, GFX_C_Comp_RotateUV, 0);
    GFX_OverlaySetCompValue(nullptr, kId, 0, 1.0f);
    w = ScreenFrame();
    ASSERT_EQ(w.size(), 2u);
    uv = reinterpret_cast<GEO_tdst_Object*>(GFX_gpst_SharedGeometry)->dst_UV.Get();
    EXPECT_EQ(uv[0].fU, 0.3f);
    EXPECT_EQ(uv[0].fV, 0.2f);
    EXPECT_EQ(w[1].subMaterials, std::vector<int32_t>{4});
    EXPECT_EQ(w[1].colours[0], 0x7F808080u);
    // Main material 255: only the other passes.
    GFX_OverlaySetCompParams6(nullptr, kId, 0, 0, 0, 1, 1, 255, 4);
    EXPECT_EQ(ScreenFrame().size(), 1u);
}

MATH_tdst_Vector g_drawnAt;
uint32_t g_statusAtDraw;

TEST_F(OverlayTest, ObjectComponentsMoveTheObjectAndSetLayerAlpha)
{
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0x5000);
    m_objects.push_back(o);
    OBJ_pst_GetGlobalMatrix(o)->st_T = {1, 2, 3};
    GEO_tdst_Object* g = GEO_Create(3, 0, 1, 0);
    OBJ_pst_GetVisual(o)->pst_Object = GOBJ_AddRef(&g->st_Header);
    MTL_tdst_Material* m = MTL_Create();
    OBJ_pst_GetVisual(o)->pst_Material = GOBJ_AddRef(&m->st_Header);
    MTL_tdst_Layer* first = Block<MTL_tdst_Layer>();
    MTL_tdst_Layer* last = Block<MTL_tdst_Layer>();
    first->pst_Next = last;
    first->uw_GenParams = last->uw_GenParams = 0x0123;
    last->ul_Flags = MTL_C_Layer_ScrollU;
    m->pst_FirstLayer = first;
    GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw = [](OBJ_tdst_GameObject* obj)
    {
        g_drawnAt = OBJ_pst_GetGlobalMatrix(obj)->st_T;
        g_statusAtDraw = obj->ul_StatusFlags;
    };
    const MATH_tdst_Vector at = {0.5f, -1.0f, 2.0f};
    GFX_SetVectorParam(Fixed(), kId, 24200, &at);
    GFX_SetFloatParam(Fixed(), kId, 24001, 0.5f);

    // Fading: every layer gets floor(31 * 0.5), the last floor(31 * 0.5 * 0.5).
    ASSERT_NE(GFX_OverlayCreateObjectFadeComp(nullptr, kId, 0, GFX_C_Comp_Drawn, o), nullptr);
    GFX_OverlaySetCompValue(nullptr, kId, 0, 0.5f);
    g_drawnAt = {};
    ScreenFrame();
    ExpectNear(g_drawnAt, {1.5f, 1.0f, 5.0f});
    EXPECT_EQ(g_statusAtDraw & OBJ_C_StatusFlag_Visible, OBJ_C_StatusFlag_Visible);
    ExpectNear(OBJ_pst_GetGlobalMatrix(o)->st_T, {1, 2, 3});
    EXPECT_EQ(o->ul_StatusFlags & OBJ_C_StatusFlag_Visible, 0u);
    EXPECT_EQ(first->uw_GenParams, (15u << 11) | 0x123);
    EXPECT_EQ(last->uw_GenParams, (7u << 11) | 0x123);

    // Scrolling, on every layer: the hook clears the scroll bit and sets the offset.
    ASSERT_NE(
        GFX_OverlayCreateObjectScrollComp(nullptr, kId, 0, GFX_C_Comp_Drawn | GFX_C_Comp_AllLayers, o, 0.0f, 0.5f),
        nullptr);
    GFX_OverlaySetCompValue(nullptr, kId, 0, 0.5f);
    ScreenFrame();
    EXPECT_EQ(first->uw_GenParams, (15u << 11) | 0x123);
    EXPECT_EQ(last->ul_Flags & MTL_C_Layer_ScrollU, 0u);
    EXPECT_EQ(MTL_GetLayerUVOffset(first->ul_UWord), 0.25f);

    // Screen placement: the overlay position as a viewport point at its depth,
    // the second value a horizontal offset in viewport widths.
    GFX_SetFlagBit(Fixed(), kId, 8, 1);
    ASSERT_NE(GFX_OverlayCreateObjectComp(nullptr, kId, 1, GFX_C_Comp_Drawn | 0x2000, o), nullptr);
    GFX_OverlaySetCompFlags(nullptr, kId, 0, 0, GFX_C_Comp_Drawn);
    GFX_OverlaySetCompValue2(nullptr, kId, 1, 0.25f);
    BeginFrame();
    float vx, vy, vw, vh;
    Viewport(&vx, &vy, &vw, &vh);
    MATH_tdst_Vector s = {vx + vw * (0.5f + 0.25f), vy - vh, 4.0f}, p;
    VIEW_ScreenToWorld(&d->st_Camera, &p, &s);
    ScreenFrame();
    ExpectNear(g_drawnAt, {1 + p.x, 2 + p.y, 3 + p.z});
    // Flag 0x10: the second value turns the object instead.
    GFX_OverlaySetCompFlags(nullptr, kId, 1, GFX_C_Comp_Rotate, 0);
    s.x = vx + vw * 0.5f;
    VIEW_ScreenToWorld(&d->st_Camera, &p, &s);
    ScreenFrame();
    ExpectNear(g_drawnAt, {1 + p.x, 2 + p.y, 3 + p.z});
    m->pst_FirstLayer = nullptr;
}
} // namespace
