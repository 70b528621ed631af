// Rectangles, the menus' quads, sprites and elements: the vertices the driver
// builds, and the pixels they give.
#include <array>
#include <cstring>
#include <memory>

#include "DISwork.h"
#include "DRVbuffers.h"
#include "DRVservices.h"
#include "GEOpacked.h"
#include "DriverFixture.h"
#include "GEOstruct.h"
#include "PCDynVertexBufferMgr.h"
#include "PCGraphicsDraw.h"
#include "PCRenderStateCache.h"
#include "PCTextureMgr.h"
#include "PCVertexShaderState.h"
#include "PixelShaderSet.h"
#include "TEXfile.h"
#include "TEXlist.h"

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
    // A current geometry of that many points seen through the identity.
    void SpriteContext(int32_t points)
    {
        GEO_tdst_Object* geo = New(GEO_tdst_Object{});
        geo->l_NbPoints = points;
        g_st_Display.pst_CurrentGeometry = geo;
        MATH_tdst_Matrix* m = New(MATH_tdst_Matrix{});
        m->st_X = {1, 0, 0};
        m->st_Y = {0, 1, 0};
        m->st_Z = {0, 0, 1};
        g_st_Display.pst_CurrentMatrix = m;
    }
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
    SpriteContext(8);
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

// A packed geometry: every element's index buffer over the geometry's vertex
// buffer, here with a palette reference's texture, which takes the index
// image it names and is rebuilt from its palette at the bind after a change.
TEST_F(DrawTest, PackedGeometryDrawsItsElementsWithAPalettedTexture)
{
    // 2 x 2 indexes in slot 7: 0 1 / 1 0; palette 2: red, green (red in the low byte).
    auto* indexes = New(std::array<uint8_t, 4>{0, 1, 1, 0});
    TEX_tdst_Image* im = New(TEX_tdst_Image{});
    im->uw_Width = im->uw_Height = 2;
    im->uc_Bpp = 8;
    im->st_Header.uc_Format = TEX_C_Fmt8;
    im->puc_Pixels = indexes->data();
    im->ul_PixelBytes = 4;
    Xbox_l_LoadTexture(nullptr, nullptr, im, 7);
    auto* colours = New(std::array<uint32_t, 256>{0xFF0000FFu, 0xFF00FF00u});
    TEX_tdst_Palette* palette = New(TEX_tdst_Palette{});
    palette->pul_Colours = colours->data();
    Xbox_l_LoadPalette(nullptr, palette, 2);
    Xbox_l_SetTexturePalette(nullptr, 9, 7, 2, -1);

    // Four lit-geometry vertices (position, normal, uv) over the target.
    struct LitVertex
    {
        float x, y, z, nx, ny, nz, u, v;
    };
    const LitVertex corners[4] = {{-1, 1, 0.5f, 0, 0, 1, 0, 0},
                                  {1, 1, 0.5f, 0, 0, 1, 1, 0},
                                  {-1, -1, 0.5f, 0, 0, 1, 0, 1},
                                  {1, -1, 0.5f, 0, 0, 1, 1, 1}};
    PCVertexBuffer* vb = PCDynVertexBufferMgr::CreateBuffer(4, sizeof(LitVertex), 0);
    ASSERT_NE(vb, nullptr);
    std::memcpy(PCDynVertexBufferMgr::Lock(vb), corners, sizeof corners);
    PCDynVertexBufferMgr::Unlock(vb);
    // One triangle an element; the third names a vertex the buffer lacks.
    const uint16_t tris[3][3] = {{0, 1, 2}, {2, 1, 3}, {0, 1, 9}};
    auto* ibs = New(std::array<Ptr32<PCIndexBuffer>, 3>{});
    auto* elements = New(std::array<GEO_tdst_Element, 3>{});
    for (int i = 0; i < 3; i++)
    {
        (*ibs)[i] = PCIndexBuffer_Create(1, tris[i]);
        (*elements)[i].l_NbTriangles = 1;
    }
    GEO_tdst_PackedBuffers* pb = New(GEO_tdst_PackedBuffers{});
    pb->ul_Format = 0;
    pb->pst_VertexBuffer = vb;
    pb->l_NbIndexBuffers = 3;
    pb->dpst_IndexBuffers = ibs->data();
    GEO_tdst_Object* g = New(GEO_tdst_Object{});
    g->l_NbElements = 3;
    g->dst_Element = elements->data();
    g->p_PackedBuffers = pb;

    g_st_Display.ul_CurrentDrawMask = 0x800; // no Z, no culling
    IdentityTransforms();
    PixelShaderSet::Init(m_device);
    auto draw = [&](uint32_t caps)
    {
        GameSettingsMgr::Get().SetHardwareCaps(caps);
        Xbox_l_Clear(3, 0xFF000000u);
        PCRenderStateCache::Set(0x8, 0, 9);
        PixelShaderSet::Select(5); // the texture alone
        PCGraphics_DrawPackedGeometry(nullptr, g);
        PixelShaderSet::Select(0);
        return ReadBack();
    };
    const uint32_t caps = c_ul_CapPixelShader | 1u << 14;
    std::vector<D3DCOLOR> px = draw(caps);
    EXPECT_EQ(px[2 * 32 + 2], 0xFFFF0000u);
    EXPECT_EQ(px[2 * 32 + 29], 0xFF00FF00u);
    EXPECT_EQ(px[21 * 32 + 2], 0xFF00FF00u);
    EXPECT_EQ(px[21 * 32 + 29], 0xFFFF0000u);

    // A new first colour reaches the screen at the next bind.
    (*colours)[0] = 0xFFFF0000u;
    Xbox_l_LoadPalette(nullptr, palette, 2);
    px = draw(caps);
    EXPECT_EQ(px[2 * 32 + 2], 0xFF0000FFu);
    EXPECT_EQ(px[2 * 32 + 29], 0xFF00FF00u);

    // Without several streams, or drawn by the software path: nothing.
    px = draw(c_ul_CapPixelShader);
    EXPECT_EQ(px[2 * 32 + 2], 0xFF000000u);
    pb->ul_Software = 1;
    px = draw(caps);
    EXPECT_EQ(px[21 * 32 + 29], 0xFF000000u);
}

namespace
{
// Whether the pixels inside the box [x0, x1) x [y0, y1) of the 32 x 24 target
// are `inside` and the others `outside`.
::testing::AssertionResult Box(const std::vector<D3DCOLOR>& px, int x0, int y0, int x1, int y1, D3DCOLOR inside,
                               D3DCOLOR outside)
{
    if (px.size() != 32u * 24)
        return ::testing::AssertionFailure() << "no picture";
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 32; x++)
        {
            const D3DCOLOR want = x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside;
            if (!Near(px[static_cast<size_t>(y * 32 + x)], want))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << px[static_cast<size_t>(y * 32 + x)];
        }
    return ::testing::AssertionSuccess();
}
} // namespace

// A sprite of size 0.5 (ratio 1, factor 1) about the clip-space origin spans
// x and y from -0.5 to 0.5: pixels 8 to 23 across and 6 to 17 down. As a
// point sprite its size is 0.004 x 1 x 2000 = 8 over its distance from the
// eye (0.5): 16 pixels, 8 to 23 across and 4 to 19 down. Both in the
// context's colour, red and blue exchanged.
TEST_F(DrawTest, SpritesAndPointSpritesCoverTheirPixels)
{
    auto* points = New(std::array<MATH_tdst_Vector, 1>{{{0, 0, 0.5f}}});
    SpriteContext(1);
    g_st_Display.ul_CurrentDrawMask = 0;
    Work()->ul_ConstantColor = 0xFF2040C0u;
    IdentityTransforms();
    GameSettingsMgr::Get().SetHardwareCaps(c_ul_CapPixelShader);
    PixelShaderSet::Init(m_device);

    GEO_tdst_StripPoint* entry = New(GEO_tdst_StripPoint{0, 0x3F80}); // 1.0, point 0
    GEO_tdst_SpriteElement* s = New(GEO_tdst_SpriteElement{});
    s->l_NbPoints = 1;
    s->dst_Points = entry;
    const struct
    {
        bool points;
        float size;
        int x0, y0, x1, y1;
    } cases[] = {{false, 0.5f, 8, 6, 24, 18}, {true, 0.004f, 8, 4, 24, 20}};
    for (const auto& c : cases)
    {
        const float ratio = 1.0f;
        std::memcpy(&s->ul_Value3, &c.size, 4);
        std::memcpy(&s->ul_Value4, &ratio, 4);
        Xbox_l_Clear(3, 0xFF000000u);
        PCVertexShaderState::SetKeyBit27(c.points);
        PCRenderStateCache::Set(0x8, 0, -1);
        PixelShaderSet::Select(3); // the diffuse colour alone
        EXPECT_EQ(Xbox_l_DrawSprites(s, points->data()), 0);
        PixelShaderSet::Select(0);
        EXPECT_TRUE(Box(ReadBack(), c.x0, c.y0, c.x1, c.y1, 0xFFC04020u, 0xFF000000u)) << c.points;
    }
    PCVertexShaderState::SetKeyBit27(false);
}

// The lightmap pass: positions from the geometry's buffer, colour and second
// co-ordinates from the lightmap's stream; the output is the texture's alpha
// times the colour's alpha, and the border (black) where the second
// co-ordinates leave 0..1. Here they run from -1 to 1 across: the left half
// is border, the right half 0x80 x 0xFF = 0x80 grey (pixels on the edge
// u = 0 and v = 0 may take either).
TEST_F(DrawTest, LightmapPassDrawsAlphaTimesAlphaWithABlackBorder)
{
    auto* texels = New(std::array<uint32_t, 4>{0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu});
    TEX_tdst_Image* im = New(TEX_tdst_Image{});
    im->uw_Width = im->uw_Height = 2;
    im->uc_Bpp = 32;
    im->st_Header.uc_Format = TEX_C_Fmt32;
    im->puc_Pixels = reinterpret_cast<uint8_t*>(texels->data());
    im->ul_PixelBytes = 16;
    Xbox_l_LoadTexture(nullptr, nullptr, im, 5);

    struct PositionUV
    {
        float x, y, z, u, v;
    };
    struct ColourUV
    {
        uint32_t colour;
        float u, v;
    };
    const PositionUV positions[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
    const ColourUV second[4] = {{0xFF0000FFu, -1, 0}, {0xFF0000FFu, 1, 0}, {0xFF0000FFu, -1, 1}, {0xFF0000FFu, 1, 1}};
    PCVertexBuffer* vb = PCDynVertexBufferMgr::CreateBuffer(4, sizeof(PositionUV), 0);
    PCVertexBuffer* lb = PCDynVertexBufferMgr::CreateBuffer(4, sizeof(ColourUV), 0);
    ASSERT_TRUE(vb && lb);
    std::memcpy(PCDynVertexBufferMgr::Lock(vb), positions, sizeof positions);
    PCDynVertexBufferMgr::Unlock(vb);
    std::memcpy(PCDynVertexBufferMgr::Lock(lb), second, sizeof second);
    PCDynVertexBufferMgr::Unlock(lb);
    const uint16_t tris[6] = {0, 1, 2, 2, 1, 3};
    auto* ibs = New(std::array<Ptr32<PCIndexBuffer>, 1>{});
    (*ibs)[0] = PCIndexBuffer_Create(2, tris);
    auto* elements = New(std::array<GEO_tdst_Element, 1>{});
    (*elements)[0].l_NbTriangles = 2;
    GEO_tdst_PackedBuffers* pb = New(GEO_tdst_PackedBuffers{});
    pb->pst_VertexBuffer = vb;
    pb->l_NbIndexBuffers = 1;
    pb->dpst_IndexBuffers = ibs->data();
    GEO_tdst_Object* g = New(GEO_tdst_Object{});
    g->l_NbElements = 1;
    g->dst_Element = elements->data();
    g->p_PackedBuffers = pb;
    PCLightmapData lightmap{lb};

    g_st_Display.ul_CurrentDrawMask = 0x800;
    IdentityTransforms();
    GameSettingsMgr& s = GameSettingsMgr::Get();
    s.SetHardwareCaps(1u << 14); // several streams, fixed-function stages
    PixelShaderSet::Init(m_device);
    PixelShaderSet::Select(0);
    auto draw = [&](bool lightmaps)
    {
        s.SetEffectSwitch(5, lightmaps);
        Xbox_l_Clear(3, 0xFFFFFFFFu);
        PCRenderStateCache::Set(0x8, 0, 5);
        DrawLightmapPass(&lightmap, g);
        return ReadBack();
    };
    const std::vector<D3DCOLOR> px = draw(true);
    ASSERT_EQ(px.size(), 32u * 24);
    for (const auto& [x, y] : {std::pair{1, 1}, {8, 12}, {14, 22}})
        EXPECT_EQ(px[static_cast<size_t>(y * 32 + x)], 0u) << x << "," << y;
    for (const auto& [x, y] : {std::pair{18, 2}, {24, 12}, {31, 23}})
        EXPECT_TRUE(Near(px[static_cast<size_t>(y * 32 + x)], 0x80808080u))
            << x << "," << y << " " << std::hex << px[static_cast<size_t>(y * 32 + x)];
    // Without the Lightmaps option nothing is drawn.
    EXPECT_TRUE(Box(draw(false), 0, 0, 0, 0, 0, 0xFFFFFFFFu));
}

// Wave rows: the strip's first and third index words start two rows (points
// 0-2 along the top, 3-5 along the bottom), which meet in a strip over the
// left half; their colour is 0, so the drawn pixels are transparent black.
TEST_F(DrawTest, StripRowsDrawTwoRowsOfPointsAsOneStrip)
{
    auto* points = New(std::array<MATH_tdst_Vector, 6>{
        {{-1, 1, 0.5f}, {-0.5f, 1, 0.5f}, {0, 1, 0.5f}, {-1, -1, 0.5f}, {-0.5f, -1, 0.5f}, {0, -1, 0.5f}}});
    auto* words = New(std::array<GEO_tdst_StripPoint, 6>{{{0, 0}, {3, 0}}});
    auto* strip = New(GEO_tdst_Strip{6, words->data()});
    GEO_tdst_StripRecord* record = New(GEO_tdst_StripRecord{});
    record->ul_Value = 1;
    record->l_NbStrips = 1;
    record->dst_Strips = strip;
    auto* elements = New(std::array<GEO_tdst_Element, 1>{});
    (*elements)[0].pst_Strips = record;
    GEO_tdst_Object* mesh = New(GEO_tdst_Object{});
    mesh->l_NbPoints = 6;
    mesh->l_NbElements = 1;
    mesh->dst_Element = elements->data();

    g_st_Display.ul_CurrentDrawMask = 0x800;
    IdentityTransforms();
    GameSettingsMgr::Get().SetHardwareCaps(c_ul_CapPixelShader);
    PixelShaderSet::Init(m_device);
    Xbox_l_Clear(3, 0xFFFFFFFFu);
    PCRenderStateCache::Set(0x8, 0, -1);
    PixelShaderSet::Select(3);
    DrawStripRows(mesh, points->data());
    PixelShaderSet::Select(0);
    EXPECT_TRUE(Box(ReadBack(), 0, 0, 16, 24, 0x00000000u, 0xFFFFFFFFu));
    // Without the strip flag nothing is drawn.
    record->ul_Value = 0;
    Xbox_l_Clear(3, 0xFFFFFFFFu);
    DrawStripRows(mesh, points->data());
    EXPECT_TRUE(Box(ReadBack(), 0, 0, 0, 0, 0, 0xFFFFFFFFu));
}
