// The surface scatter renderer through element drawing: the driver requests
// of a sprite batch, where the sprites go, their size and colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "DISdata.h"
#include "DISwork.h"
#include "GEOstruct.h"
#include "GobjTestSupport.h"
#include "MATdraw.h"
#include "MATscatter.h"
#include "MATstruct.h"
#include "Math/MATHvars.h"
#include "RecordingDriver.h"
#include "TEXdesc.h"
#include "TEXprivate.h"

namespace
{
using fix::RecordingDriver;

constexpr uint32_t ColourFromMaterial = 2u << 13;
constexpr uint32_t AllRows = 1, AllColumns = 2;

class ScatterTest : public GobjFixture
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
    void SetUp() override
    {
        GobjFixture::SetUp();
        d = DISP_CreateDisplay();
        RecordingDriver::Get().Clear();
        RecordingDriver::Install(d);
        RecordingDriver::Get().onCall = [this](const fix::DriverCall& c)
        {
            if (c.slot == 11 && c.args[0] == MTL_C_Request_Sprite)
                sprites.push_back(*reinterpret_cast<const MTL_tdst_ScatterSprite*>(c.args[1]));
        };
        DISP_gpst_Current = d;
        MSTK_Reset(&d->st_MatrixStack, nullptr); // object space is camera space
        d->st_Camera.f_FieldOfView = 1.5707964f; // k = 1
        d->ul_CurrentDrawMask |= DISP_C_Mask_Textures;
        g = GEO_Create(4, 4, 1, 0);
        g->dst_Element[0].l_NbTriangles = 1;
        GEO_AllocTriangles(&g->dst_Element[0]);
        g->dst_Element[0].dst_Triangles[0] = {{0, 1, 2}, {0, 1, 2}, 0};
        // Rows run along x, columns along y, an eighth a cell, facing the
        // camera at depth 10: grid points (r, c) with r + c < 16.
        SetTriangle({{0, 0, 10}, {2, 0, 10}, {0, 2, 10}}, {{0, 0}, {0.5f, 0}, {0, 0.5f}});
        d->pst_CurrentPoints = g->dst_Point;

        const int16_t texture = TEX_AddTexture(0x5C000001, 0, 0);
        base = TEX_AddTexture(0x5C000002, 0, 0);
        // Descriptors live for the run: each test starts from the defaults.
        desc = TEX_GetDescriptor(0x5C000001, nullptr, 0);
        *desc = *TEX_GetDescriptor(0x5C000000, nullptr, 0);
        desc->w_BaseIndex = base;
        TEX_tdst_TextureRecord* t = TEX_GetTexture(texture);
        t->uw_Flags |= TEX_C_Procedural;
        const uint32_t address = host::Addr32(desc);
        std::memcpy(&t->w_Width, &address, 4);

        m = MTL_Create();
        m->ul_Color = 0x808080;
        layer = static_cast<MTL_tdst_Layer*>(TEX_p_AllocZero(sizeof(MTL_tdst_Layer)));
        layer->w_Texture = texture;
        layer->ul_Flags = ColourFromMaterial;
        layer->ul_Anim = 0x5A000000;
        m->pst_FirstLayer = layer;
    }
    void TearDown() override
    {
        GOBJ_Release(&m->st_Header);
        GEO_FreeData(g);
        nok::Free(g);
        DISP_DestroyDisplay(d);
        RecordingDriver::Get().Clear();
        GobjFixture::TearDown();
    }
    void SetTriangle(const std::vector<MATH_tdst_Vector>& p, const std::vector<GEO_tdst_UV>& uv)
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            g->dst_Point.Get()[i] = p[i];
            g->dst_PointNormal.Get()[i] = {0, 0, -1};
            g->dst_UV.Get()[i] = uv[i];
        }
    }
    void Draw()
    {
        sprites.clear();
        RecordingDriver::Get().calls.clear();
        MTL_DrawElement(g, &m->st_Header, &g->dst_Element[0]);
    }
    // The requests of slot 11 with their first argument.
    std::vector<uint64_t> Requests() const
    {
        std::vector<uint64_t> r;
        for (const fix::DriverCall& c : RecordingDriver::Get().Of(11))
            r.push_back(c.args[0]);
        return r;
    }
    static MATH_tdst_Vector Centre(const MTL_tdst_ScatterSprite& s)
    {
        return {(s.ast_Corner[0].x + s.ast_Corner[2].x) / 2, (s.ast_Corner[0].y + s.ast_Corner[2].y) / 2,
                (s.ast_Corner[0].z + s.ast_Corner[2].z) / 2};
    }
    static float HalfSize(const MTL_tdst_ScatterSprite& s) { return (s.ast_Corner[2].x - s.ast_Corner[0].x) / 2; }

    DISP_tdst_DisplayData* d = nullptr;
    GEO_tdst_Object* g = nullptr;
    MTL_tdst_Material* m = nullptr;
    MTL_tdst_Layer* layer = nullptr;
    TEX_tdst_Descriptor* desc = nullptr;
    int16_t base = -1;
    std::vector<MTL_tdst_ScatterSprite> sprites;
};

TEST(ScatterJitter, TablesMirrorTheirFirstHalf)
{
    for (int32_t t = 0; t < 3; ++t)
    {
        const float* j = MTL_pf_ScatterJitter(t);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j[128], j[127]);
        EXPECT_EQ(j[255], j[0]);
        const float limit = t == 0 ? 0.5f : 0.05f;
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_LE(std::fabs(j[i]), limit) << t << " " << i;
    }
    EXPECT_NE(MTL_pf_ScatterJitter(0)[0], MTL_pf_ScatterJitter(0)[1]);
    EXPECT_EQ(MTL_pf_ScatterJitter(3), nullptr);
}

// One batch: the base texture's render state, begin, a sprite for each grid
// point in the triangle, end; the sprites face the camera at their grid
// points with the pass colour.
TEST_F(ScatterTest, OneSpriteForEachGridPoint)
{
    Draw();
    const std::vector<fix::DriverCall> states = RecordingDriver::Get().Of(12);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[1].args, (std::vector<uint64_t>{uint64_t(base), ColourFromMaterial, 0x5A000000u}));
    std::vector<uint64_t> expected(1, MTL_C_Request_SpriteBegin);
    expected.insert(expected.end(), 136, MTL_C_Request_Sprite);
    expected.push_back(MTL_C_Request_SpriteEnd);
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(RecordingDriver::Get().Count(10), 0u) << "nothing drawn as a surface";

    // Row 0 first: column c at y = c / 8; size 1 x 0.01 x 200 x cell 1/8.
    ASSERT_EQ(sprites.size(), 136u);
    const MTL_tdst_ScatterSprite& s = sprites[3];
    EXPECT_NEAR(Centre(s).x, 0.0f, 1e-3);
    EXPECT_NEAR(Centre(s).y, 0.375f, 1e-3);
    EXPECT_NEAR(Centre(s).z, 10.0f, 1e-3);
    EXPECT_NEAR(s.ast_Corner[0].x, -0.25f, 1e-3);
    EXPECT_NEAR(s.ast_Corner[0].y, 0.375f - 0.25f, 1e-3);
    EXPECT_NEAR(s.ast_Corner[1].x, 0.25f, 1e-3);
    EXPECT_NEAR(s.ast_Corner[1].y, 0.375f - 0.25f, 1e-3);
    EXPECT_NEAR(s.ast_Corner[3].x, -0.25f, 1e-3);
    EXPECT_NEAR(s.ast_Corner[3].y, 0.375f + 0.25f, 1e-3);
    // 0x80 x 0.9 + 0.05 = 115.25, 255 x 0.9 + 0.05 = 229.55.
    EXPECT_EQ(s.ul_Color, 0xE5737373u);
    EXPECT_NEAR(Centre(sprites[16]).x, 0.125f, 1e-3) << "row 1 starts after the 16 of row 0";
}

// The size flags and sprites laid along the surface: corners from the row
// step r = (1/8, 0, 0) and the column step g = (0, 1/8, 0).
TEST_F(ScatterTest, SizeFlagsAndSpritesAlongTheSurface)
{
    struct Case
    {
        uint16_t flags;
        MATH_tdst_Vector corner0; // from the sprite's place (0, 3/8, 10)
        MATH_tdst_Vector corner1;
    };
    const float alpha = 229.55f / 255; // alpha' of the opaque pass colour
    const Case cases[] = {
        {0, {-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}},
        {MTL_C_Scatter_AbsoluteSize, {-0.01f, -0.01f, 0}, {0.01f, -0.01f, 0}},
        {MTL_C_Scatter_SizeByAlpha, {-0.25f * alpha, -0.25f * alpha, 0}, {0.25f * alpha, -0.25f * alpha, 0}},
        {MTL_C_Scatter_AlongSurface, {0.25f / 8, 0.25f / 8, 0}, {-0.25f / 8, 0.25f / 8, 0}},
    };
    for (const Case& c : cases)
    {
        desc->uw_Flags = c.flags;
        Draw();
        ASSERT_EQ(sprites.size(), 136u) << c.flags;
        const MTL_tdst_ScatterSprite& s = sprites[3];
        const MATH_tdst_Vector at = {0, 0.375f, 10};
        for (const auto& [corner, expected] : {std::pair{0, c.corner0}, std::pair{1, c.corner1}})
        {
            EXPECT_NEAR(s.ast_Corner[corner].x - at.x, expected.x, 1e-3) << c.flags;
            EXPECT_NEAR(s.ast_Corner[corner].y - at.y, expected.y, 1e-3) << c.flags;
            EXPECT_NEAR(s.ast_Corner[corner].z - at.z, expected.z, 1e-3) << c.flags;
        }
    }
}

// Row 5, column 3 takes jitter entry (32 + 2 + 1 + 3) ^ 5 = 35, the next
// column entry 39 ^ 5 = 34; the height factor lifts along the normal.
TEST_F(ScatterTest, JitterFollowsTheGridPoint)
{
    desc->f_Jitter = 1.0f;
    desc->f_HeightFactor = 2.0f;
    desc->f_SizeVariation = 1.0f;
    Draw();
    ASSERT_EQ(sprites.size(), 136u);
    const float* j1 = MTL_pf_ScatterJitter(0);
    const float* j2 = MTL_pf_ScatterJitter(1);
    const float* j3 = MTL_pf_ScatterJitter(2);
    const int32_t at = 16 + 15 + 14 + 13 + 12 + 3;
    for (const auto& [sprite, col, j] : {std::tuple{at, 3, 35}, std::tuple{at + 1, 4, 34}})
    {
        const MATH_tdst_Vector p = Centre(sprites[sprite]);
        EXPECT_NEAR(p.x, (5 + j3[j]) / 8, 1e-4);
        EXPECT_NEAR(p.y, (col + j2[j]) / 8, 1e-4);
        EXPECT_NEAR(p.z, 10 - 2 * std::fabs(j2[j]), 1e-4);
        EXPECT_NEAR(HalfSize(sprites[sprite]), 0.25f * (1 + j1[j]), 1e-3);
    }
}

// Strips give n - 2 triangles: a square of two covers every grid point of
// its 16 x 16 once.
TEST_F(ScatterTest, StripsCoverEachGridPointOnce)
{
    SetTriangle({{0, 0, 10}, {2, 0, 10}, {0, 2, 10}}, {{0, 0}, {0.5f, 0}, {0, 0.5f}});
    g->dst_Point.Get()[3] = {2, 2, 10};
    g->dst_PointNormal.Get()[3] = {0, 0, -1};
    g->dst_UV.Get()[3] = {0.5f, 0.5f};
    auto* strips = static_cast<GEO_tdst_StripRecord*>(TEX_p_AllocZero(sizeof(GEO_tdst_StripRecord)));
    auto* points = static_cast<GEO_tdst_StripPoint*>(TEX_p_AllocZero(4 * sizeof(GEO_tdst_StripPoint)));
    auto* strip = static_cast<GEO_tdst_Strip*>(TEX_p_AllocZero(sizeof(GEO_tdst_Strip)));
    for (uint16_t i = 0; i < 4; ++i)
        points[i] = {i, i};
    *strip = {4, points};
    strips->l_NbStrips = 1;
    strips->dst_Strips = strip;
    strips->dst_AllPoints = points;
    g->dst_Element[0].pst_Strips = strips;
    g->ul_ElementFlags = GEO_C_Strips;
    Draw();
    ASSERT_EQ(sprites.size(), 256u);
    std::set<std::pair<int, int>> cells;
    for (const MTL_tdst_ScatterSprite& sp : sprites)
        cells.insert(
            {static_cast<int>(std::lround(Centre(sp).x * 8)), static_cast<int>(std::lround(Centre(sp).y * 8))});
    EXPECT_EQ(cells.size(), 256u);
    EXPECT_EQ(*cells.begin(), std::make_pair(0, 0));
    EXPECT_EQ(*cells.rbegin(), std::make_pair(15, 15));
}

// The points' colours, the extra colour, and the blend modes that
// premultiply by alpha or skip nearly black or clear triangles.
TEST_F(ScatterTest, SpriteColours)
{
    static uint32_t colours[4];
    d->pul_CurrentColours = colours;
    struct Case
    {
        const char* name;
        uint32_t colour, blend;
        uint16_t flags;
        uint32_t expected; // 0: no sprite
        uint32_t layerFlags = 0;
        uint16_t gen = 0;
    };
    const Case cases[] = {
        {"the point's colour", 0x40FF0010u, 0, 0, 0x39E5000Eu},
        // Extra colour 0x40000000: alpha 255 - 0xBF.
        {"the extra colour after opaque alpha", 0x00FF0010u, 0, 0, 0xABE5000Eu, MTL_C_Layer_Transparency, 0xBF00},
        {"premultiplied under a colour blend", 0x80FF0010u, 4, MTL_C_Scatter_PremultiplyAlpha, 0x73670006u},
        {"not premultiplied under a plain blend", 0x80FF0010u, 3, MTL_C_Scatter_PremultiplyAlpha, 0x73E5000Eu},
        {"nearly black under a colour blend", 0xFF030303u, 4, 0, 0},
        {"nearly black under a plain blend", 0xFF030303u, 3, 0, 0xE5020202u},
        {"nearly clear where alpha counts", 0x03FFFFFFu, 0, 0x20, 0},
        {"nearly clear where it does not", 0x03FFFFFFu, 0, 0, 0x02E5E5E5u},
    };
    for (const Case& c : cases)
    {
        std::fill_n(colours, 4, c.colour);
        desc->uw_Flags = c.flags;
        layer->ul_Flags = ColourFromMaterial | (c.blend << 16) | c.layerFlags;
        layer->uw_GenParams = c.gen;
        Draw();
        if (!c.expected)
        {
            EXPECT_TRUE(sprites.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(sprites.size(), 136u) << c.name;
        EXPECT_EQ(sprites[0].ul_Color, c.expected) << c.name;
    }
    d->pul_CurrentColours = nullptr;
}

// Triangles that yield nothing, and the grid's 0..31 limit.
TEST_F(ScatterTest, TrianglesWithoutSprites)
{
    struct Case
    {
        const char* name;
        std::vector<MATH_tdst_Vector> points;
        std::vector<GEO_tdst_UV> uv;
        uint32_t flags;
        size_t sprites;
    };
    const std::vector<MATH_tdst_Vector> front = {{0, 0, 10}, {2, 0, 10}, {0, 2, 10}};
    const std::vector<GEO_tdst_UV> ones = {{1, 1}, {1.5f, 1}, {1, 1.5f}};
    const Case cases[] = {
        {"between two whole rows", front, {{0.2f / 32, 0}, {0.3f / 32, 0}, {0.2f / 32, 0.5f}}, 0, 0},
        {"behind the camera", {{0, 0, -10}, {2, 0, -10}, {0, 2, -10}}, {{0, 0}, {0.5f, 0}, {0, 0.5f}}, 0, 0},
        {"beyond the view's side", {{30, 0, 10}, {32, 0, 10}, {30, 2, 10}}, {{0, 0}, {0.5f, 0}, {0, 0.5f}}, 0, 0},
        {"texture coordinates in [1, 2]", front, ones, 0, 0},
        {"rows beyond 31 allowed, columns not", front, ones, AllRows, 0},
        {"both allowed", front, ones, AllRows | AllColumns, 136},
        {"texture coordinates past the grid's reach", front, {{0, 0}, {1e30f, 0}, {0, 0.5f}}, AllRows | AllColumns, 0},
        {"texture coordinates not numbers", front, {{0, 0}, {NAN, 0}, {0, 0.5f}}, AllRows | AllColumns, 0},
        {"skewed cells", {{0, 0, 10}, {2, 0, 10}, {8, 2, 10}}, {{0, 0}, {0.5f, 0}, {0, 0.5f}}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SetTriangle(c.points, c.uv);
        layer->ul_Flags = ColourFromMaterial | c.flags;
        Draw();
        EXPECT_EQ(sprites.size(), c.sprites) << c.name;
        EXPECT_EQ(RecordingDriver::Get().Count(11), c.sprites + 2) << c.name;
    }
}

// Far sprites shrink with flag 0x02 from full size at the near distance to
// nothing at the far one; with flag 0x01 their colour fades too.
TEST_F(ScatterTest, SizeAndColourFadeWithDistance)
{
    // A floor going away: rows along the depth, an eighth a cell, so that
    // D = 200 x 1/8 x view distance: 5, near 0.625, far 4.
    desc->f_ViewDistance = 0.2f;
    desc->uw_Flags = MTL_C_Scatter_FadeSize;
    SetTriangle({{-1, -0.1f, 0}, {-1, -0.1f, 8}, {1, -0.1f, 0}}, {{0, 0}, {2, 0}, {0, 0.5f}});
    for (int32_t i = 0; i < 3; ++i)
        g->dst_PointNormal.Get()[i] = {0, 1, 0};
    layer->ul_Flags = ColourFromMaterial | AllRows;
    Draw();
    ASSERT_FALSE(sprites.empty());
    size_t full = 0, shrunk = 0;
    for (const MTL_tdst_ScatterSprite& s : sprites)
    {
        const float depth = Centre(s).z, size = HalfSize(s);
        ASSERT_LT(depth, 4.0f + 1e-3f);
        ASSERT_GT(size, 0.0f);
        const float factor = depth <= 0.625f ? 1.0f : 1.0f - (depth - 0.625f) / (4.0f - 0.625f);
        EXPECT_NEAR(size, 0.25f * factor, 2e-3) << depth;
        (depth <= 0.625f ? full : shrunk)++;
        EXPECT_EQ(s.ul_Color, 0xE5737373u);
    }
    EXPECT_GT(full, 0u);
    EXPECT_GT(shrunk, 0u);

    desc->uw_Flags = MTL_C_Scatter_FadeSize | MTL_C_Scatter_FadeColour;
    Draw();
    for (const MTL_tdst_ScatterSprite& s : sprites)
    {
        const float depth = Centre(s).z;
        const float factor = depth <= 0.625f ? 1.0f : 1.0f - (depth - 0.625f) / (4.0f - 0.625f);
        EXPECT_NEAR(static_cast<float>(s.ul_Color >> 24), (229.55f - 0.05f) * factor + 0.05f, 1.5f) << depth;
        EXPECT_EQ(s.ul_Color & 0xFFFFFF, 0x737373u);
    }
}

// A descriptor without a base texture, or geometry without normals, draws
// nothing and asks nothing of the driver beyond the layer's own state.
TEST_F(ScatterTest, NothingWithoutBaseTextureOrNormals)
{
    desc->w_BaseIndex = -1;
    Draw();
    EXPECT_TRUE(Requests().empty());
    desc->w_BaseIndex = base;
    MATH_tdst_Vector* normals = g->dst_PointNormal;
    g->dst_PointNormal = nullptr;
    Draw();
    g->dst_PointNormal = normals;
    EXPECT_TRUE(Requests().empty());
}
} // namespace
