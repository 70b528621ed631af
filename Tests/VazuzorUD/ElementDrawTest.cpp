// Element drawing: the layer loop, the UV sources, colour preparation, one
// game object through its visual, and a geometry's draw callback.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "DISdata.h"
#include "DISobject.h"
#include "DISwork.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "GobjTestSupport.h"
#include "MATdraw.h"
#include "MATstruct.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCLog.h"
#include "RecordingDriver.h"
#include "TEXprivate.h"
#include "VISstruct.h"

namespace
{
using fix::RecordingDriver;

// Comparing bit patterns demands the exact float, which shows that a limit was stored as the
// constant itself and not merely approached.
uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Each test starts with a recorded display, a geometry of four points, four UVs and one element of
// two triangles, and a material without layers. Tests add layers, call a draw or generator
// function, and then check the driver calls and the display's work buffer. Several work buffer
// fields hold their value only during a draw, so these are sampled from the recorder's onCall
// hook.
class ElementDrawTest : public GobjFixture
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so it spans the whole life of the
        // objects made here.
        GobjFixture::SetUp();
        d = DISP_CreateDisplay();
        RecordingDriver::Get().Clear();
        RecordingDriver::Install(d);
        // The element functions take no display argument; they work on the current one, so it has
        // to be this display.
        DISP_gpst_Current = d;
        MSTK_Reset(&d->st_MatrixStack, nullptr);
        g = GEO_Create(4, 4, 1, 0);
        const MATH_tdst_Vector pts[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 4; i++)
        {
            g->dst_Point[i] = pts[i];
            // U rises 0, 0.25, 0.5, 0.75 while V falls 1, 0.75, 0.5, 0.25, so a mixed-up axis or
            // index changes the result.
            g->dst_UV[i] = {0.25f * static_cast<float>(i), 1.0f - 0.25f * static_cast<float>(i)};
        }
        // The count has to be in place first, because GEO_AllocTriangles is given nothing but the
        // element to size its array from.
        g->dst_Element[0].l_NbTriangles = 2;
        GEO_AllocTriangles(&g->dst_Element[0]);
        // Tests that call the element functions directly bypass the object draw, so the current
        // points are supplied by hand.
        d->pst_CurrentPoints = g->dst_Point;
        m = MTL_Create();
    }
    void TearDown() override
    {
        GOBJ_Release(&m->st_Header);
        // This frees the geometry's arrays only; the record itself follows on the next line.
        GEO_FreeData(g);
        nok::Free(g);
        DISP_DestroyDisplay(d);
        RecordingDriver::Get().Clear();
        GobjFixture::TearDown();
    }

    MTL_tdst_Layer* AddLayer(int16_t texture, uint32_t flags, uint16_t gen = 0)
    {
        auto* l = static_cast<MTL_tdst_Layer*>(TEX_p_AllocZero(sizeof(MTL_tdst_Layer)));
        l->w_Texture = texture;
        l->ul_Flags = flags;
        l->uw_GenParams = gen;
        // The cursor holds the address of a link rather than a layer, so the same write appends to
        // an empty chain and to a filled one, and layers keep the order in which they were added.
        Ptr32<MTL_tdst_Layer>* at = &m->pst_FirstLayer;
        while (*at)
            at = &(*at)->pst_Next;
        *at = l;
        // The summary is derived from the layers, so it is renewed after each addition. A test
        // that wants its own summary must set it after the last AddLayer.
        MTL_ComputeSummaryFlags(m);
        return l;
    }
    // (slot, texture or element, flags) of the render-state and draw calls.
    std::vector<std::vector<uint64_t>> DrawCalls() const
    {
        std::vector<std::vector<uint64_t>> r;
        // Other slots are dropped, so the expected lists show only states and draws in order. The
        // texture is cut to 32 bits, which makes -1 compare as 0xFFFFFFFF even if it was widened
        // with its sign.
        for (const fix::DriverCall& c : RecordingDriver::Get().calls)
            if (c.slot == 12)
                r.push_back({12, c.args[0] & 0xFFFFFFFFu, c.args[1]});
            else if (c.slot == 10)
                r.push_back({10});
        return r;
    }
    DISP_tdst_WorkBuffer* Work() const { return DISP_pst_Work(d); }

    DISP_tdst_DisplayData* d = nullptr;
    GEO_tdst_Object* g = nullptr;
    MTL_tdst_Material* m = nullptr;
};

TEST_F(ElementDrawTest, LayerLoopSkipsDrawsTwiceAndPairsSecondStages)
{
    AddLayer(1, 0);
    AddLayer(2, MTL_C_Layer_Disabled);
    AddLayer(3, MTL_C_Layer_DrawTwice | 0x10);
    AddLayer(4, 0);
    AddLayer(5, MTL_C_Layer_SecondStage);
    AddLayer(6, MTL_C_Layer_Transparency, 0x4000);
    std::vector<uint32_t> extra;
    // The extra colour has to be read while the draw call runs, since it is back at 0 once
    // MTL_DrawElement returns.
    RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 10)
            extra.push_back(Work()->ul_ExtraColor);
    };
    d->ul_CurrentDrawMask |= DISP_C_Mask_Textures;
    MTL_DrawElement(g, &m->st_Header, &g->dst_Element[0]);

    // Layer 2 is disabled and sends nothing, layer 3 draws twice with different flags, and layer 5
    // rides along as the second stage of layer 4 without a draw of its own. That leaves five draws
    // from six layers.
    const std::vector<std::vector<uint64_t>> expected = {{12, 1, 0}, {10}, {12, 3, 0x150}, {10}, {12, 3, 0x300}, {10},
                                                         {12, 4, 0}, {10}, {12, 6, 0x400}, {10}};
    EXPECT_EQ(DrawCalls(), expected);
    // 255 minus the high byte 0x40 of the generation parameters.
    ASSERT_EQ(extra.size(), 5u);
    // Index 4 is the draw of layer 6, the only one given generation parameters: 0xFF - 0x40 =
    // 0xBF, placed in the top byte.
    EXPECT_EQ(extra[4], 0xBF000000u);
    EXPECT_EQ(Work()->ul_ExtraColor, 0u);
    // Each draw hands the element, the points, the stored UVs and the count.
    const fix::DriverCall c = RecordingDriver::Get().Of(10)[0];
    EXPECT_EQ(c.args[0], reinterpret_cast<uintptr_t>(&g->dst_Element[0]));
    EXPECT_EQ(c.args[1], reinterpret_cast<uintptr_t>(g->dst_Point.Get()));
    EXPECT_EQ(c.args[2], reinterpret_cast<uintptr_t>(g->dst_UV.Get()));
    EXPECT_EQ(c.args[3], 4u);
}

TEST_F(ElementDrawTest, PlainDecalAndColourSources)
{
    // No layers: one untextured draw with the colour area.
    MTL_DrawElement(g, &m->st_Header, &g->dst_Element[0]);
    const std::vector<std::vector<uint64_t>> plain = {{12, 0xFFFFFFFFu, 7}, {10}};
    EXPECT_EQ(DrawCalls(), plain);
    EXPECT_EQ(Work()->pul_DriverColors.Get(), Work()->aul_Colors);

    // A decal material sends 0x200; colour source 2 is the material colour, opaque.
    RecordingDriver::Get().calls.clear();
    m->ul_Flags |= MTL_C_Decal;
    m->ul_Color = 0x11223344;
    // The colour source sits in the layer flags from bit 13 up, so source 2 is 0x4000 and the
    // state sent below is 0x4000 | 0x200 = 0x4200.
    AddLayer(0, 2u << 13);
    uint32_t constant = 0;
    RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 10)
            constant = Work()->ul_ConstantColor;
    };
    MTL_DrawElement(g, &m->st_Header, &g->dst_Element[0]);
    EXPECT_EQ(RecordingDriver::Get().Of(12)[0].args[1], static_cast<uint64_t>((2u << 13) | 0x200));
    // The material's alpha 0x11 is replaced by 0xFF while the other three bytes pass through
    // unchanged.
    EXPECT_EQ(constant, 0xFF223344u);

    // With textures switched off in the draw mask the layers are not walked.
    RecordingDriver::Get().calls.clear();
    d->ul_CurrentDrawMask &= ~DISP_C_Mask_Textures;
    MTL_DrawElement(g, &m->st_Header, &g->dst_Element[0]);
    // The material still has its layer and its decal flag, yet the calls equal those of a material
    // without either.
    EXPECT_EQ(DrawCalls(), plain);
}

TEST_F(ElementDrawTest, ElementMaterialOfMultiMaterials)
{
    MTL_tdst_MultiMaterial* mm = MTL_MultiCreate();
    // With three entries the index is held to 0..2, so 7 reads entry 2 and -3 reads entry 0. The
    // default material steps in for an empty entry, an empty list and a null material.
    MTL_MultiSetCount(mm, 3);
    MTL_tdst_Material* subs[3] = {MTL_Create(), MTL_Create(), nullptr};
    mm->dpst_Material[0] = subs[0];
    mm->dpst_Material[1] = subs[1];
    EXPECT_EQ(MTL_pst_ElementMaterial(&mm->st_Header, 1), subs[1]);
    // Past the end: the last entry, here empty, gives the default material.
    EXPECT_EQ(MTL_pst_ElementMaterial(&mm->st_Header, 7), &MTL_gst_DefaultMaterial);
    mm->dpst_Material[2] = subs[2] = MTL_Create();
    EXPECT_EQ(MTL_pst_ElementMaterial(&mm->st_Header, 7), subs[2]);
    EXPECT_EQ(MTL_pst_ElementMaterial(&mm->st_Header, -3), subs[0]);
    EXPECT_EQ(MTL_pst_ElementMaterial(nullptr, 0), &MTL_gst_DefaultMaterial);
    // A single material is its own answer, whatever index is asked for.
    EXPECT_EQ(MTL_pst_ElementMaterial(&m->st_Header, 5), m);
    GOBJ_Release(&mm->st_Header); // with its sub-materials
    MTL_tdst_MultiMaterial* empty = MTL_MultiCreate();
    EXPECT_EQ(MTL_pst_ElementMaterial(&empty->st_Header, 0), &MTL_gst_DefaultMaterial);
    GOBJ_Release(&empty->st_Header);
}

TEST_F(ElementDrawTest, SpriteCornersFacingAndPlanarSources)
{
    // The UV source sits in the layer flags from bit 20 up. With texture -1 the generated UVs land
    // in the work buffer's own area.
    MTL_tdst_Layer* l = AddLayer(-1, MTL_C_SpriteCornersSource << 20);
    MTL_GenerateLayerUVs(g, &g->dst_Element[0], l);
    // This pointer is fetched once and reused through the test, which holds because the later
    // generator calls write to the same area.
    const DISP_tdst_UV* uv = Work()->pst_DriverUVs.Get();
    ASSERT_EQ(uv, Work()->ast_UV);
    // Pairs of U and V, running (0,0), (0,1), (1,0), (1,1).
    const float corners[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(uv[i].fU, corners[2 * i]);
        EXPECT_EQ(uv[i].fV, corners[2 * i + 1]);
    }
    // Corner UVs are indexed by corner and not by point, so the per-point flag must be off along
    // with the corner flag being on.
    EXPECT_EQ(d->ul_PassFlags & (DISP_C_Pass_SpriteCorners | DISP_C_Pass_UVPerPoint), DISP_C_Pass_SpriteCorners);

    // Facing: camera at the origin of the stack; normals toward it, away from
    // it, and a point at the eye itself all stay within [0.1, 0.9].
    l->ul_Flags = 3u << 20;
    // Point 1 at (1,0,0) has a normal pointing back at the eye, and point 2 at (0,1,0) has one
    // pointing away. Point 0 lies at the eye, where there is no direction to take, and point 3 has
    // a zero normal.
    const MATH_tdst_Vector normals[4] = {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; i++)
    {
        g->dst_PointNormal[i] = normals[i];
        Work()->aul_Colors[i] = 0xFFFFFFFFu;
    }
    MTL_GenerateLayerUVs(g, &g->dst_Element[0], l);
    EXPECT_EQ(d->ul_PassFlags & DISP_C_Pass_UVPerPoint, DISP_C_Pass_UVPerPoint);
    for (int i = 0; i < 4; i++)
    {
        // U is the sum of the colour channels over 768; the white set above gives 3 * 255 = 765.
        EXPECT_NEAR(uv[i].fU, 765.0f / 768.0f, 1e-6f);
        EXPECT_GE(uv[i].fV, 0.1f);
        EXPECT_LE(uv[i].fV, 0.9f);
    }
    EXPECT_EQ(Bits(uv[1].fV), Bits(0.1f));  // facing the camera: 1 - 1, raised to 0.1
    EXPECT_EQ(Bits(uv[2].fV), 0x3F666666u); // facing away: 2, cut to 0.9

    // Planar, the point itself: axes 2 gives (x, y), axes 3 the isometric pair.
    l->ul_Flags = 6u << 20;
    // The axis choice sits in the generation parameters from bit 4 up, so axes 2 is 0x20 and axes
    // 3 is 0x30.
    l->uw_GenParams = 2u << 4;
    MTL_GenerateLayerUVs(g, &g->dst_Element[0], l);
    // Point 1 is (1,0,0), so its x becomes U; point 2 is (0,1,0), so its y becomes V; point 3 is
    // (0,0,1), whose z plays no part.
    EXPECT_EQ(uv[1].fU, 1.0f);
    EXPECT_EQ(uv[2].fV, 1.0f);
    EXPECT_EQ(uv[3].fU, 0.0f);
    l->uw_GenParams = 3u << 4;
    MTL_GenerateLayerUVs(g, &g->dst_Element[0], l);
    // In the isometric pair a unit step along x moves U by 1/sqrt(2), and a unit step along z
    // moves V by 1/sqrt(3).
    EXPECT_NEAR(uv[1].fU, 0.70710677f, 1e-6f);
    EXPECT_NEAR(uv[3].fV, 0.57735026f, 1e-6f);
}

TEST_F(ElementDrawTest, StoredUVsWithATransformAreMovedInSoftware)
{
    // Scale 2 on U only, through the generator path (no texture).
    MTL_tdst_Layer* l = AddLayer(-1, 0);
    // 0x40000000 is the bit pattern of 2.0f, so the stored pair (0.25, 0.75) of point 1 comes out
    // as (0.5, 0.75).
    l->ul_UWord = 0x40000000u;
    l->ul_VWord = MTL_C_UVWord_One;
    MTL_GenerateLayerUVs(g, &g->dst_Element[0], l);
    const DISP_tdst_UV* uv = Work()->pst_DriverUVs.Get();
    ASSERT_EQ(uv, Work()->ast_UV);
    for (int i = 0; i < 4; i++)
    {
        EXPECT_FLOAT_EQ(uv[i].fU, 2.0f * g->dst_UV[i].fU);
        EXPECT_FLOAT_EQ(uv[i].fV, g->dst_UV[i].fV);
    }
    // With a texture the driver applies it: the stored UVs go as they are.
    l->w_Texture = 0;
    MTL_GenerateLayerUVs(g, &g->dst_Element[0], l);
    EXPECT_EQ(Work()->pst_DriverUVs.Get(), reinterpret_cast<DISP_tdst_UV*>(g->dst_UV.Get()));
    // Source 1: per point when there are as many UVs as points.
    l->w_Texture = -1;
    l->ul_UWord = l->ul_VWord = 0;
    l->ul_Flags = 1u << 20;
    MTL_GenerateLayerUVs(g, &g->dst_Element[0], l);
    EXPECT_TRUE(d->ul_PassFlags & DISP_C_Pass_UVPerPoint);
}

TEST_F(ElementDrawTest, ColourPreparationAddsThenModulates)
{
    uint32_t* c = Work()->aul_Colors;
    // The 0xF0 channel overflows when 0x20 is added: 0x110 is held at 0xFF and does not carry into
    // the byte above.
    c[0] = 0x00F01020;
    c[1] = 0x00000000;
    auto* object = static_cast<uint32_t*>(TEX_p_AllocZero(2 * sizeof(uint32_t)));
    // The product is divided by 256, not 255, so even a white object colour takes a little off:
    // 0xFE becomes 254 * 255 / 256 = 253, or 0xFD. The 0x80 of the second colour halves exactly,
    // turning 0x20 into 0x10.
    object[0] = 0xFFFFFFFFu;
    object[1] = 0x80808080u;
    d->pul_CurrentColours = object;
    d->ul_AddedColour = 0x00202020;
    d->ul_CurrentDrawMask = DISP_C_Mask_AddColour;
    d->ul_GlobalDrawMask = 0;
    CLR_PrepareVertexColors(2);
    EXPECT_EQ(Work()->pul_DriverColors.Get(), c);
    // Saturated add of halves with alpha forced full (0xFEFF3040, 0xFE202020),
    // then the product with the object colours, per channel over 256.
    EXPECT_EQ(c[0], 0xFDFE2F3Fu);
    EXPECT_EQ(c[1], 0x7F101010u);
    // No count, no change.
    c[2] = 0x12345678u;
    // Null is planted here so that a call which still set the pointer for a count of 0 would be
    // noticed.
    Work()->pul_DriverColors = nullptr;
    CLR_PrepareVertexColors(0);
    EXPECT_EQ(Work()->pul_DriverColors.Get(), nullptr);
    nok::Free(object);
}

TEST_F(ElementDrawTest, GeneratorsAndColoursStayInsideTheWorkAreas)
{
    // More points than the areas hold: only 15000 are written, the words
    // after the areas keep their values.
    GEO_tdst_Object* big = GEO_Create(DISP_C_WorkVertices + 500, 0, 1, 0);
    d->pst_CurrentPoints = big->dst_Point;
    MTL_tdst_Layer* l = AddLayer(-1, 6u << 20, 2u << 4);
    // A recognisable pattern is placed in a word behind the areas; a write running past their end
    // would overwrite it.
    Work()->ul_ExtraColor = 0x5A5A5A5Au;
    MTL_GenerateLayerUVs(big, &big->dst_Element[0], l);
    EXPECT_EQ(Work()->pst_DriverUVs.Get(), Work()->ast_UV);
    EXPECT_EQ(Work()->ul_ExtraColor, 0x5A5A5A5Au);

    uint32_t* colours = Work()->aul_Colors;
    // Without object colours there is no product to take, so the sum alone is checked.
    d->pul_CurrentColours = nullptr;
    d->ul_CurrentDrawMask = DISP_C_Mask_AddColour;
    d->ul_AddedColour = 0x00020202;
    CLR_PrepareVertexColors(DISP_C_WorkVertices + 500);
    EXPECT_EQ(Work()->pul_SourceColors.Get(), colours);
    // The last entry that fits must be written too. It started at 0 and received 0x020202; the
    // mask leaves the alpha byte out of the comparison.
    EXPECT_EQ(colours[DISP_C_WorkVertices - 1] & 0xFFFFFF, 0x020202u);
    GEO_FreeData(big);
    nok::Free(big);
}

TEST_F(ElementDrawTest, DepthHeightSourceAndPlanarMatrix)
{
    // Camera at the origin looking down +z (identity stack): u is the depth
    // of each point, v its height in the world.
    MTL_tdst_Layer* l = AddLayer(-1, 8u << 20);
    MTL_GenerateLayerUVs(g, &g->dst_Element[0], l);
    const DISP_tdst_UV* uv = Work()->pst_DriverUVs.Get();
    ASSERT_EQ(uv, Work()->ast_UV);
    // Point 3 is (0,0,1): one unit ahead of the camera and one unit high, so both of its values
    // are 1. Point 1 is (1,0,0), off to the side at depth 0.
    EXPECT_NEAR(uv[3].fU, 1.0f, 1e-3f);
    EXPECT_NEAR(uv[1].fU, 0.0f, 1e-3f);
    EXPECT_EQ(uv[3].fV, 1.0f);

    // The planar matrix of the object's space: its matrix, 3x3 part transposed.
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
    // Within this test the name m now means the matrix and hides the fixture's material.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    m->st_X = {0, 1, 0};
    m->st_Y = {-1, 0, 0};
    m->st_T = {4, 5, 6};
    // The type flags name the parts filled in above, a rotation and a translation, and have to
    // agree with them.
    m->ul_Type = MATH_Cul_Rotation | MATH_Cul_Translation;
    MATH_tdst_Matrix planar;
    MTL_GetPlanarUVMatrix(d, o, 0, &planar);
    // Transposing swaps the off-diagonal pair: Y.x = -1 moves to X.y and X.y = 1 moves to Y.x,
    // while the translation stays (4, 5, 6).
    EXPECT_EQ(planar.st_X.y, -1.0f);
    EXPECT_EQ(planar.st_Y.x, 1.0f);
    EXPECT_EQ(planar.st_T.z, 6.0f);
    OBJ_GameObject_Remove(o, 0);
}

TEST_F(ElementDrawTest, SpriteLayersCallTheSpriteSlotOnce)
{
    GEO_tdst_SpriteElement sprite{};
    EXPECT_EQ(MTL_DrawSpriteElement(g, &m->st_Header, &sprite), nullptr) << "no sprites, nothing drawn";
    auto* points = static_cast<GEO_tdst_StripPoint*>(TEX_p_AllocZero(2 * sizeof(GEO_tdst_StripPoint)));
    sprite.l_NbPoints = 2;
    sprite.dst_Points = points;
    // Colour source 3 on the first layer and source 0 on the third let one draw show both choices
    // of colour array.
    AddLayer(1, 3u << 13);
    AddLayer(2, MTL_C_Layer_Disabled);
    AddLayer(3, MTL_C_Layer_DrawTwice);
    auto* spriteColours = static_cast<uint32_t*>(TEX_p_AllocZero(8));
    d->pul_SpriteColours = spriteColours;
    std::vector<uint32_t*> colours;
    // The driver colour pointer changes from layer to layer, so it is noted at each sprite call
    // and not after the draw.
    RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 13)
            colours.push_back(Work()->pul_DriverColors.Get());
    };
    EXPECT_EQ(MTL_DrawSpriteElement(g, &m->st_Header, &sprite), Work());
    // One sprite call a layer, no second pass, no UVs.
    EXPECT_EQ(RecordingDriver::Get().Count(13), 2u);
    EXPECT_EQ(RecordingDriver::Get().Count(10), 0u);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], spriteColours) << "source 3: the second object colour array";
    EXPECT_EQ(colours[1], Work()->aul_Colors) << "source 0: the colour area itself";
    nok::Free(points);
    nok::Free(spriteColours);
}

// Adds a game object whose visual refers to the fixture's geometry and material, so
// DISP_DrawObject can be followed from the object's matrix through to the element draws. The
// object stands at (1, 2, 3) and the view adds 10 along z.
class DrawObjectTest : public ElementDrawTest
{
protected:
    void SetUp() override
    {
        ElementDrawTest::SetUp();
        o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        v = OBJ_pst_GetVisual(o);
        v->pst_Object = &g->st_Header;
        v->pst_Material = &m->st_Header;
        v->ul_DrawMask = VIS_C_DefaultDrawMask;
        // The visual's pointers were assigned directly, so the references they stand for are
        // counted by hand here and given back in TearDown.
        g->st_Header.l_RefCount++;
        m->st_Header.l_RefCount++;
        OBJ_pst_GetGlobalMatrix(o)->st_T = {1, 2, 3};
        OBJ_pst_GetGlobalMatrix(o)->ul_Type = MATH_Cul_Translation;
        MATH_tdst_Matrix view;
        MTX_SetIdentity(&view);
        view.st_T = {0, 0, 10};
        MSTK_Reset(&d->st_MatrixStack, &view);
    }
    void TearDown() override
    {
        // The links are cut before the object is removed, so its removal cannot reach the geometry
        // and material that the base TearDown still has to release.
        v->pst_Object = nullptr;
        v->pst_Material = nullptr;
        g->st_Header.l_RefCount--;
        m->st_Header.l_RefCount--;
        OBJ_GameObject_Remove(o, 0);
        ElementDrawTest::TearDown();
    }
    // Slot 8 receives the address of a matrix, not a copy, so this must be called from the onCall
    // hook while the draw still has that matrix in place.
    MATH_tdst_Vector MatrixTranslation(const fix::DriverCall& c) const
    {
        return reinterpret_cast<const MATH_tdst_Matrix*>(c.args[0])->st_T;
    }

    OBJ_tdst_GameObject* o = nullptr;
    VIS_tdst_Visual* v = nullptr;
};

TEST_F(DrawObjectTest, GeometryDrawnThroughItsVisual)
{
    AddLayer(2, 0);
    MATH_tdst_Vector seen{};
    RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 8)
            seen = MatrixTranslation(c);
    };
    DISP_DrawObject(o);
    // The object's matrix times the view, then the element with its layer.
    EXPECT_EQ(seen.x, 1.0f);
    EXPECT_EQ(seen.y, 2.0f);
    // The object's z of 3 plus the view's 10; x and y pass through because the view shifts only
    // along z.
    EXPECT_EQ(seen.z, 13.0f);
    EXPECT_EQ(RecordingDriver::Get().Count(8), 1u);
    EXPECT_EQ(RecordingDriver::Get().Count(10), 1u);
    // Depth 0 shows that the matrix pushed for the object was popped again. The next test asks the
    // same of the paths that stop early.
    EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0u);
    // Either side switches on the bits of 0xF2DDAA00; the others need both.
    EXPECT_EQ(d->ul_CurrentDrawMask,
              (DISP_C_DefaultDrawMask & (VIS_C_DefaultDrawMask | 0xF2DDAA00u)) | (VIS_C_DefaultDrawMask & 0xF2DDAA00u));
    EXPECT_EQ(d->pst_CurrentGameObject.Get(), o);
}

TEST_F(DrawObjectTest, MatricesOnlyAndFailedPreDrawStillSetTheMatrix)
{
    d->ul_DisplayFlags |= DISP_C_MatricesOnly;
    DISP_DrawObject(o);
    EXPECT_EQ(RecordingDriver::Get().Count(8), 1u);
    EXPECT_EQ(RecordingDriver::Get().Count(10), 0u);
    EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0u);

    d->ul_DisplayFlags = 0;
    RecordingDriver::Get().calls.clear();
    // The type row is shared by every geometry, so the replaced callback must be put back before
    // the test ends or later draws would fail as well.
    GOBJ_tdst_TypeRow* row = g->st_Header.pst_Type;
    auto* keep = row->pfn_PreDraw;
    // Returning 0 stops the draw after the matrix has been sent, before even a render state goes
    // out.
    row->pfn_PreDraw = [](VIS_tdst_Visual*, GOBJ_tdst_Object**) -> uint32_t { return 0; };
    DISP_DrawObject(o);
    row->pfn_PreDraw = keep;
    EXPECT_EQ(RecordingDriver::Get().Count(8), 1u);
    EXPECT_EQ(RecordingDriver::Get().Count(12), 0u);
    EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0u);
}

TEST_F(DrawObjectTest, BillboardAndCameraAttachedMatrices)
{
    // Camera at the origin looking down +z (its up is -y): the billboard's Z
    // is the unit sight from the camera to it, its Y the camera's up.
    MTX_SetIdentity(&d->st_Camera.st_Matrix);
    MSTK_Reset(&d->st_MatrixStack, nullptr);
    OBJ_pst_GetGlobalMatrix(o)->st_T = {0, 0, 2};
    // Called directly, without the object draw that would pop the matrix, which is why the test
    // drops it itself further down.
    DISP_PushBillboardMatrix(d, o);
    const MATH_tdst_Matrix* top = d->st_MatrixStack.pst_Top;
    EXPECT_NEAR(top->st_Z.x, 0.0f, 1e-5f);
    // The sight from the camera at the origin to (0, 0, 2) is (0, 0, 2), divided by its length 2.
    EXPECT_NEAR(top->st_Z.z, 1.0f, 1e-5f);
    EXPECT_NEAR(top->st_Y.y, -1.0f, 1e-5f); // the camera's up
    EXPECT_EQ(top->st_T.z, 2.0f);
    MSTK_Drop(&d->st_MatrixStack);

    // Attached to the camera: the view cancels, the object keeps its own matrix.
    MATH_tdst_Matrix cam;
    MTX_SetIdentity(&cam);
    cam.st_T = {5, 0, 0};
    cam.ul_Type = MATH_Cul_Translation;
    d->st_Camera.st_Matrix = cam;
    MATH_tdst_Matrix view;
    // The stack starts from the inverse of the camera's matrix, so it has to be built from the
    // same cam that was stored in the display.
    MATH_InvertMatrix(&view, &cam);
    MSTK_Reset(&d->st_MatrixStack, &view);
    v->ul_DrawMask |= DISP_C_Mask_CameraAttached;
    MATH_tdst_Vector seen{};
    RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 8)
            seen = MatrixTranslation(c);
    };
    DISP_DrawObject(o);
    // The view shifts by -5 along x, so an ordinary object at (0, 0, 2) would be seen at x = -5.
    // Attached to the camera it stays at x = 0.
    EXPECT_NEAR(seen.x, 0.0f, 1e-5f);
    EXPECT_NEAR(seen.z, 2.0f, 1e-5f);
}

// An element override draws its geometry with its own elements, the geometry
// row saying 12 meanwhile; everything is put back afterwards.
TEST_F(DrawObjectTest, ElementOverrideDrawsItsGeometryWithItsOwnElements)
{
    auto* over = static_cast<GOBJ_tdst_Override*>(TEX_p_AllocZero(sizeof(GOBJ_tdst_Override)));
    GOBJ_Init(&over->st_Header, GOBJ_C_Type_Override);
    over->pst_Geometry = &g->st_Header;
    // The override has two elements and the geometry one, so the number of draws already tells
    // whose list was used.
    over->l_NbElements = 2;
    over->dst_Element = static_cast<GOBJ_tdst_OverrideElement*>(TEX_p_AllocZero(2 * sizeof(GOBJ_tdst_OverrideElement)));
    for (int i = 0; i < 2; i++)
    {
        over->dst_Element.Get()[i].l_NbTriangles = 1;
        over->dst_Element.Get()[i].dst_Triangles = static_cast<uint8_t*>(TEX_p_AllocZero(16));
    }
    GEO_tdst_Element* own = g->dst_Element;
    uint32_t rowTypeWhileDrawing = 0;
    // The type is read during the element draw because it differs only then; after the draw the
    // row says geometry again.
    RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 10)
            rowTypeWhileDrawing = GOBJ_ul_GetType(&g->st_Header);
    };
    v->pst_Object = &over->st_Header;
    DISP_DrawObject(o);

    const std::vector<fix::DriverCall> draws = RecordingDriver::Get().Of(10);
    ASSERT_EQ(draws.size(), 2u);
    for (size_t i = 0; i < 2; i++)
        EXPECT_EQ(draws[i].args[0], reinterpret_cast<uintptr_t>(&over->dst_Element.Get()[i])) << i;
    EXPECT_EQ(rowTypeWhileDrawing, GOBJ_C_Type_Override);
    EXPECT_EQ(GOBJ_ul_GetType(&g->st_Header), GOBJ_C_Type_Geometry);
    // The draw works on the geometry itself, so its element pointer and count must come back
    // unchanged for other users of it.
    EXPECT_EQ(g->dst_Element.Get(), own);
    EXPECT_EQ(g->l_NbElements, 1);
    EXPECT_EQ(v->pst_Object.Get(), &over->st_Header);

    // The visual is turned back to the geometry before the override is freed, so it never points
    // at freed memory.
    v->pst_Object = &g->st_Header;
    // The parts are freed from the inside out, since each is reached through the next: triangles,
    // element array, then the override.
    for (int i = 0; i < 2; i++)
        nok::Free(over->dst_Element.Get()[i].dst_Triangles.Get());
    nok::Free(over->dst_Element.Get());
    nok::Free(over);
}

TEST_F(DrawObjectTest, OpaqueElementsFirstAndOversizedGeometryRefused)
{
    // Two elements: sub-material 0 transparent, 1 opaque.
    GEO_FreeData(g);
    // The counts come before GEO_AllocArrays, which sizes the new arrays from them.
    g->l_NbPoints = 4;
    g->l_NbUVs = 4;
    g->l_NbElements = 2;
    GEO_AllocArrays(g, 0, true);
    for (int i = 0; i < 2; i++)
    {
        g->dst_Element[i].l_SubMaterial = i;
        g->dst_Element[i].l_NbTriangles = 1;
        GEO_AllocTriangles(&g->dst_Element[i]);
    }
    MTL_tdst_MultiMaterial* mm = MTL_MultiCreate();
    MTL_MultiSetCount(mm, 2);
    MTL_tdst_Material* sub[2] = {MTL_Create(), MTL_Create()};
    // The summaries are written by hand because these materials have no layers. The value 0xD0
    // given to the whole below is the union 0x80 | 0x40 | 0x10 of both parts.
    sub[0]->ul_Summary = 0x80 | 0x40;
    sub[1]->ul_Summary = 0x10;
    mm->dpst_Material[0] = sub[0];
    mm->dpst_Material[1] = sub[1];
    mm->ul_Summary = 0xD0;
    v->pst_Material = &mm->st_Header;
    v->ul_DrawMask |= DISP_C_Mask_DrawNow;
    DISP_DrawObject(o);
    const std::vector<fix::DriverCall> draws = RecordingDriver::Get().Of(10);
    ASSERT_EQ(draws.size(), 2u);
    // Element 1 comes first although it stands later in the array, because its sub-material is the
    // opaque one.
    EXPECT_EQ(draws[0].args[0], reinterpret_cast<uintptr_t>(&g->dst_Element[1]));
    EXPECT_EQ(draws[1].args[0], reinterpret_cast<uintptr_t>(&g->dst_Element[0]));

    // More points than the work areas hold: refused, nothing drawn, told in
    // the log once for frames in a row.
    RecordingDriver::Get().calls.clear();
    const int32_t keep = g->l_NbPoints;
    // Only the count is raised, while the arrays still hold four points, so the refusal has to
    // come before any point past them is read.
    g->l_NbPoints = DISP_C_WorkVertices + 1;
    // The log is written to the current directory, so the test moves into a temporary one; the
    // process id keeps parallel runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("elementdraw-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    PCLog_Open();
    DISP_DrawObject(o);
    DISP_DrawObject(o);
    // Closed before it is read, so that everything told is in the file.
    PCLog_Close();
    std::ifstream in("KVT.LOG");
    const std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
    // The true count returns before anything else uses the geometry or TearDown frees it.
    g->l_NbPoints = keep;
    EXPECT_EQ(RecordingDriver::Get().Count(10), 0u);
    // Each refused draw still sends the object's matrix, one for each of the two attempts.
    EXPECT_EQ(RecordingDriver::Get().Count(8), 2u);
    const std::string line = "Geometry of 15001 points and 4 UVs not drawn: the work buffer holds 15000";
    ASSERT_NE(told.find(line), std::string::npos) << told;
    // The second search starts one character after the first hit, so finding nothing means the
    // line was written exactly once.
    EXPECT_EQ(told.find(line, told.find(line) + 1), std::string::npos) << told;

    // The visual goes back to the fixture's material before the multi-material it was using is
    // released.
    v->pst_Material = &m->st_Header;
    GOBJ_Release(&mm->st_Header);
}
} // namespace

namespace
{
TEST_F(DrawObjectTest, InstanceColoursInPlaceAndTheSecondMaterial)
{
    AddLayer(2, 0);
    // Set after AddLayer, which would otherwise compute the summary anew and overwrite it.
    m->ul_Summary = 0x10; // coloured
    auto* instance = static_cast<uint32_t*>(TEX_p_AllocZero(5 * sizeof(uint32_t)));
    // The array carries its own length: the first word is the number of colours and the colours
    // follow, hence five words for four points.
    instance[0] = 4;
    for (int i = 1; i <= 4; i++)
        instance[i] = 0xFF102030u;
    v->pul_InstanceColours = instance;
    v->ul_DrawMask |= DISP_C_Mask_NoLights | DISP_C_Mask_DrawNow;
    std::vector<uint32_t*> driverColours;
    RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot == 10)
            driverColours.push_back(Work()->pul_DriverColors.Get());
    };
    MTL_tdst_Material* second = MTL_Create();
    d->pst_SecondMaterial = second;
    // Lit is requested by both the display and the visual, so its absence after the draw can only
    // come from the draw itself.
    d->ul_GlobalDrawMask |= DISP_C_Mask_Lit;
    v->ul_DrawMask |= DISP_C_Mask_Lit;
    DISP_DrawObject(o);
    // Colours used in place are not lit: the second material (a lit pass) is not drawn.
    ASSERT_EQ(driverColours.size(), 1u);
    // The driver gets the address just past the count word, so no copy into the work buffer takes
    // place.
    EXPECT_EQ(driverColours[0], instance + 1) << "the visual's colours drawn in place";
    EXPECT_EQ(instance[1], 0xFF102030u);
    EXPECT_FALSE(d->ul_CurrentDrawMask & DISP_C_Mask_Lit);
    EXPECT_EQ(Work()->pul_SourceColors.Get(), Work()->aul_Colors) << "back to the buffer's own area";
    EXPECT_EQ(d->ul_AddedColour, 0u);

    // Lit: the element with its layer, then again with the second material.
    v->ul_DrawMask &= ~DISP_C_Mask_NoLights;
    driverColours.clear();
    DISP_DrawObject(o);
    ASSERT_EQ(driverColours.size(), 2u);
    // When lit, the colours are prepared in the work buffer, so the visual's own array is no
    // longer what the driver sees.
    EXPECT_EQ(driverColours[0], Work()->aul_Colors);
    // The display drops its pointer before the material is released, so it is not left pointing at
    // a freed one.
    d->pst_SecondMaterial = nullptr;
    GOBJ_Release(&second->st_Header);
}
} // namespace
