// Rectangles, the menus' quads, sprites and elements: the vertices the driver
// builds, and the pixels they give.
#include <array>
#include <memory>

#include "DISwork.h"
#include "DriverFixture.h"
#include "GEOstruct.h"
#include "PCDynVertexBufferMgr.h"
#include "PCGraphicsDraw.h"
#include "PCRenderStateCache.h"
#include "PCTextureMgr.h"
#include "PCVertexShaderState.h"
#include "PixelShaderSet.h"
#include "TEXfile.h"

namespace
{
struct ScreenVertex28
{
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

struct SpriteVertex24
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The vertices of the last lock of a format's shared buffer.
template <typename V>
std::vector<V> LastVertices(uint32_t fvf)
{
    PCDynVertexBuffer* b = PCDynVertexBufferMgr::PeekDynamicBuffer(fvf);
    if (!b)
        return {};
    const V* v = reinterpret_cast<const V*>(b->GetCopy()) + b->GetStart();
    return std::vector<V>(v, v + b->GetCount());
}

// A display record with its work buffer, current for the driver.
class DrawTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        m_work.reset(new uint8_t[DISP_C_WorkBufferSize]());
        g_st_Display.puc_WorkBuffer = m_work.get();
        DISP_gpst_Current = &g_st_Display;
    }
    DISP_tdst_WorkBuffer* Work() { return DISP_pst_Work(&g_st_Display); }
    // Records the driver reads through 4-byte fields live on the heap.
    template <typename T>
    T* New(const T& value)
    {
        auto p = std::make_shared<T>(value);
        m_keep.push_back(p);
        return p.get();
    }
    std::unique_ptr<uint8_t[]> m_work;
    std::vector<std::shared_ptr<void>> m_keep;
};
} // namespace

TEST_F(DrawTest, RectangleSpansItsFractionOfTheScreenFromHalfAPixelBefore)
{
    GameSettingsMgr::Get().SetScreenSize(800, 600);
    PCRender::Get().ApplyDisplayMode();
    ASSERT_EQ(PCRender::Get().GetScreenWidth(), 800u);
    Xbox_l_DrawRectangle(10, 20, 0.5f, 0.25f, 0x80302010u, 1);
    const std::vector<ScreenVertex28> v = LastVertices<ScreenVertex28>(0x144);
    ASSERT_EQ(v.size(), 4u);
    const float want[4][4] = {{9.5f, 19.5f, 0, 0}, {409.5f, 19.5f, 1, 0}, {409.5f, 169.5f, 1, 1}, {9.5f, 169.5f, 0, 1}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_FLOAT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, want[i][1]) << i;
        EXPECT_EQ(v[i].u, want[i][2]);
        EXPECT_EQ(v[i].v, want[i][3]);
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].colour, 0x80102030u); // red and blue exchanged
    }
}

TEST_F(DrawTest, RotatedQuadTurnsAboutItsCentreWithHalvedColours)
{
    // A quarter turn of (0, 0)-(8, 4): half sizes 4 and -2 about (4, 2).
    Xbox_v_DrawRotatedQuad(0, 0, 8, 4, 0, 0, 1, 1, 0xFF0000FFu, 0x80FF0000u, 0x00FFFFFFu, 0xFE020406u,
                           1.5707964f, 0, nullptr);
    const std::vector<ScreenVertex28> v = LastVertices<ScreenVertex28>(0x144);
    ASSERT_EQ(v.size(), 4u);
    // Corner 0 = (cx - c hw + s hh, cy + s hw + c hh) with c = 0, s = 1.
    const float want[4][2] = {{2, 6}, {2, -2}, {6, -2}, {6, 6}};
    const uint32_t colours[4] = {0xFF7F0000u, 0x8000007Fu, 0x007F7F7Fu, 0xFE030201u};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_NEAR(v[i].x, want[i][0], 1e-5f) << i;
        EXPECT_NEAR(v[i].y, want[i][1], 1e-5f) << i;
        EXPECT_EQ(v[i].colour, colours[i]) << i;
        EXPECT_EQ(v[i].u, uv[i][0]);
        EXPECT_EQ(v[i].v, uv[i][1]);
    }
}

TEST_F(DrawTest, SpriteEntryFloatCentresOnThePointItsLowBitsName)
{
    auto* points = New(std::array<MATH_tdst_Vector, 8>{});
    (*points)[7] = {1, 2, 3};
    GEO_tdst_Object* geo = New(GEO_tdst_Object{});
    geo->l_NbPoints = 8;
    g_st_Display.pst_CurrentGeometry = geo;
    MATH_tdst_Matrix* m = New(MATH_tdst_Matrix{});
    m->st_X = {1, 0, 0};
    m->st_Y = {0, 1, 0};
    m->st_Z = {0, 0, 1};
    g_st_Display.pst_CurrentMatrix = m;
    Work()->ul_ConstantColor = 0xFF112233u;

    // 1.5 with its low 16 bits replaced by 7; size 2, ratio 0.5.
    GEO_tdst_StripPoint* entry = New(GEO_tdst_StripPoint{7, 0x3FC0});
    const float size = 2.0f, ratio = 0.5f;
    GEO_tdst_SpriteElement* s = New(GEO_tdst_SpriteElement{});
    s->l_NbPoints = 1;
    s->dst_Points = entry;
    std::memcpy(&s->ul_Value3, &size, 4);
    std::memcpy(&s->ul_Value4, &ratio, 4);
    EXPECT_EQ(Xbox_l_DrawSprites(s, points->data()), 0);
    const std::vector<SpriteVertex24> v = LastVertices<SpriteVertex24>(0x142);
    ASSERT_EQ(v.size(), 4u);
    // right = (1, 0, 0), up = (0, 2, 0), each times 1.5.
    const float want[4][2] = {{2.5f, -1}, {-0.5f, -1}, {-0.5f, 5}, {2.5f, 5}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_NEAR(v[i].x, want[i][0], 1e-5f) << i;
        EXPECT_NEAR(v[i].y, want[i][1], 1e-5f) << i;
        EXPECT_EQ(v[i].z, 3.0f);
        EXPECT_EQ(v[i].colour, 0xFF332211u);
    }
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[2].v, 1.0f);
}

TEST_F(DrawTest, ElementVerticesTakeTheirColourAndUVsFromTheContext)
{
    auto* points = New(std::array<MATH_tdst_Vector, 3>{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    auto* uvs = New(std::array<DISP_tdst_UV, 3>{{{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}}});
    auto* colours = New(std::array<uint32_t, 3>{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u});
    GEO_tdst_Triangle* tri = New(GEO_tdst_Triangle{{0, 1, 2}, {2, 1, 0}, 0});
    GEO_tdst_Element* e = New(GEO_tdst_Element{});
    e->l_NbTriangles = 1;
    e->dst_Triangles = tri;
    Work()->pul_DriverColors = colours->data();
    Work()->ul_ExtraColor = 0x80000000u;

    struct Case
    {
        uint32_t passFlags;
        float u0; // u of the first vertex
        uint32_t colour0;
    };
    const Case cases[] = {
        {0, 0.5f, 0x7FFF0000u},      // by the triangle's UV indices
        {0x2, 0.1f, 0x7FFF0000u},    // by vertex index
        {0x2000, 0.1f, 0xFF808080u}, // read in order, fixed grey
    };
    for (const Case& c : cases)
    {
        g_st_Display.ul_PassFlags = c.passFlags;
        PCElementVertex* v = DrawElementImmediate(e, points->data(), uvs->data(), 1, 3);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v[0].u, c.u0) << c.passFlags;
        EXPECT_EQ(v[0].colour, c.colour0) << c.passFlags;
        EXPECT_EQ(v[2].pos.y, 1.0f);
        delete[] v;
    }
    // A vertex index past the points: nothing.
    tri->auw_Index[1] = 3;
    EXPECT_EQ(DrawElementImmediate(e, points->data(), uvs->data(), 1, 3), nullptr);
    // No triangles, no strips: nothing drawn, 0 returned.
    GEO_tdst_Element* empty = New(GEO_tdst_Element{});
    EXPECT_EQ(Xbox_l_DrawElement(empty, points->data(), uvs->data(), 3), 0);
}

namespace
{
// Whether a pixel of the 32 x 24 target is the colour, one step a channel.
bool Near(D3DCOLOR got, D3DCOLOR want)
{
    for (int s = 0; s < 32; s += 8)
        if (std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)) > 1)
            return false;
    return true;
}

// Identity world and projection: object co-ordinates are clip co-ordinates.
void IdentityTransforms()
{
    MATH_tdst_Matrix m{};
    m.st_X = {1, 0, 0};
    m.st_Y = {0, 1, 0};
    m.st_Z = {0, 0, 1};
    m.f_W = 1;
    Xbox_l_SetWorldMatrix(&m);
    PCVertexShaderState::SetProjection(&m);
}
} // namespace

TEST_F(DrawTest, RectangleFillsItsPixelsInTheDeviceColour)
{
    Xbox_l_Clear(3, 0xFF000000u);
    Xbox_l_DrawRectangle(8, 4, 0.5f, 0.5f, 0xFF2040C0u, 0);
    const std::vector<D3DCOLOR> px = ReadBack();
    ASSERT_EQ(px.size(), 32u * 24);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 32; x++)
        {
            const bool inside = x >= 8 && x < 24 && y >= 4 && y < 16;
            ASSERT_EQ(px[y * 32 + x], inside ? 0xFFC04020u : 0xFF000000u) << x << "," << y;
        }
}

TEST_F(DrawTest, RotatedQuadDrawsTurnedWithItsColoursAtFullStrength)
{
    // A white named texture; the halved colours come back doubled.
    const uint8_t bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
                           0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  4, 0, 0, 0, 0, 0,
                           0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  255, 255, 255, 0};
    PCNamedTexture* white = PCTextureMgr::Get().CreateTextureFromMemory("white.bmp", bmp, sizeof bmp, 1);
    ASSERT_NE(white, nullptr);
    Xbox_l_Clear(3, 0xFF000000u);
    // 24 x 8 about (16, 12), a quarter turn: 8 wide and 24 high.
    const uint32_t c = 0xFF3060A0u;
    Xbox_v_DrawRotatedQuad(4, 8, 28, 16, 0, 0, 1, 1, c, c, c, c, 1.5707964f, 0, white);
    const std::vector<D3DCOLOR> px = ReadBack();
    EXPECT_TRUE(Near(px[2 * 32 + 16], 0xFFA06030u)) << std::hex << px[2 * 32 + 16];
    EXPECT_TRUE(Near(px[21 * 32 + 13], 0xFFA06030u)) << std::hex << px[21 * 32 + 13];
    EXPECT_EQ(px[12 * 32 + 6], 0xFF000000u);
    EXPECT_EQ(px[12 * 32 + 25], 0xFF000000u);
    PCTextureMgr::Get().ReleaseTexture(white);
}

TEST_F(DrawTest, TexturedElementDrawsThroughTheRenderStateAndTheSlot)
{
    // A 2 x 2 true-colour texture in slot 5: red, green / blue, white.
    auto* texels = New(std::array<uint8_t, 16>{0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF});
    TEX_tdst_Image* im = New(TEX_tdst_Image{});
    im->uw_Width = im->uw_Height = 2;
    im->uc_Bpp = 32;
    im->st_Header.uc_Format = 16;
    im->puc_Pixels = texels->data();
    im->ul_PixelBytes = 16;
    Xbox_l_LoadTexture(nullptr, nullptr, im, 5);

    // Two triangles covering the target, UVs by vertex index, grey 0x80 vertices.
    auto* points = New(std::array<MATH_tdst_Vector, 4>{{{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}}});
    auto* uvs = New(std::array<DISP_tdst_UV, 4>{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}});
    auto* tris = New(std::array<GEO_tdst_Triangle, 2>{{{{0, 1, 2}, {0, 1, 2}, 0}, {{2, 1, 3}, {2, 1, 3}, 0}}});
    GEO_tdst_Element* e = New(GEO_tdst_Element{});
    e->l_NbTriangles = 2;
    e->dst_Triangles = tris->data();
    Work()->ul_ConstantColor = 0xFF808080u;
    g_st_Display.ul_PassFlags = 0x2;
    g_st_Display.ul_CurrentDrawMask = 0x800; // no Z, no culling
    IdentityTransforms();

    struct Case
    {
        bool programmable;
        int32_t slot;
        D3DCOLOR topLeft, bottomRight; // texels red and white
    };
    // Slot 0 and 1 double the product (0x80 x 2 = full); 3 keeps the diffuse;
    // 4 the plain product; 5 the texture; 8 the constant c7.
    const Case cases[] = {
        {false, 0, 0xFFFF0000u, 0xFFFFFFFFu}, {true, 1, 0xFFFF0000u, 0xFFFFFFFFu},
        {true, 3, 0xFF808080u, 0xFF808080u},  {true, 4, 0xFF800000u, 0xFF808080u},
        {true, 5, 0xFFFF0000u, 0xFFFFFFFFu},  {true, 8, 0x66334D19u, 0x66334D19u},
    };
    const float c7[4] = {0.2f, 0.3f, 0.1f, 0.4f};
    for (const Case& c : cases)
    {
        GameSettingsMgr::Get().SetHardwareCaps(c.programmable ? c_ul_CapPixelShader : 0);
        PixelShaderSet::Init(m_device);
        Xbox_l_Clear(3, 0);
        // Colour and alpha written, texture slot 5, point sampled.
        PCRenderStateCache::Set(0x8, 0, 5);
        PixelShaderSet::Select(c.slot);
        m_device->SetPixelShaderConstantF(7, c7, 1);
        Xbox_l_DrawElement(e, points->data(), uvs->data(), 4);
        const std::vector<D3DCOLOR> px = ReadBack();
        EXPECT_TRUE(Near(px[2 * 32 + 2], c.topLeft)) << c.slot << " " << std::hex << px[2 * 32 + 2];
        EXPECT_TRUE(Near(px[20 * 32 + 28], c.bottomRight)) << c.slot << " " << std::hex << px[20 * 32 + 28];
        PixelShaderSet::Select(0);
    }
}

TEST_F(DrawTest, ClearByQuadWritesTheColourOrOnlyTheAlpha)
{
    for (bool programmable : {false, true})
    {
        GameSettingsMgr::Get().SetHardwareCaps(programmable ? c_ul_CapPixelShader : 0);
        PixelShaderSet::Init(m_device);
        Xbox_l_Clear(3, 0x80302010u);
        // Alpha only: the colour stays, the alpha becomes the colour's (0).
        PCRender::Get().ClearWithQuad(true, 0);
        std::vector<D3DCOLOR> px = ReadBack();
        EXPECT_EQ(px[5 * 32 + 7], 0x00102030u) << programmable;
        EXPECT_EQ(px[23 * 32 + 31], 0x00102030u) << programmable;
        // The whole colour, engine order in, device order out.
        PCRender::Get().ClearWithQuad(false, 0xFF4080C0u);
        px = ReadBack();
        EXPECT_TRUE(Near(px[0], 0xFFC08040u)) << programmable << std::hex << " " << px[0];
        EXPECT_TRUE(Near(px[23 * 32 + 31], 0xFFC08040u)) << programmable;
    }
}

TEST_F(DrawTest, EndFrameEffectsDrawTheLetterboxBars)
{
    // The bars alone: no screen effect runs before them.
    for (int32_t option = 0; option < 5; option++)
        GameSettingsMgr::Get().SetEffectSwitch(option, false);
    Xbox_l_Clear(3, 0xFFFFFFFFu);
    g_st_Display.f_CinemaBand = 0.25f; // 6 of 24 rows, top and bottom
    EndFrameEffects(&g_st_Display);
    const std::vector<D3DCOLOR> px = ReadBack();
    for (int y : {0, 5, 18, 23})
        EXPECT_EQ(px[y * 32 + 16] & 0xFFFFFFu, 0u) << y;
    for (int y : {6, 12, 17})
        EXPECT_EQ(px[y * 32 + 16], 0xFFFFFFFFu) << y;
    g_st_Display.f_CinemaBand = 0.0f;
    Xbox_l_Clear(3, 0xFFFFFFFFu);
    EndFrameEffects(&g_st_Display);
    EXPECT_EQ(ReadBack()[0], 0xFFFFFFFFu);
}
