// Water surfaces: the block by version, the fade by display level, the
// subdivision points and their batches over four layers, shared edges and
// the river path height.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "DisplayWorld.h"
#include "EffectTestSupport.h"
#include "GEOstruct.h"
#include "MATerial/MATstruct.h"
#include "Math/MATHmatrix.h"
#include "MDFwater.h"
#include "ModifierEffectsWriter.h"
#include "OBJstruct.h"
#include "VISstruct.h"

namespace
{
// The tests load a water modifier on a host object, run it over a small mesh and check the sprite
// calls it sends to the recording driver. This struct holds a copy of one such call: its point
// count, its sprite size and its positions in draw order, so a test can compare them once the
// callback has returned.
struct SpriteDraw
{
    int32_t count;
    float size;
    std::vector<MATH_tdst_Vector> points;
};

class WaterTest : public DisplayModifierTest
{
protected:
    // The fixture owns the meshes, so one mesh can serve several draws within a test. GEO_FreeData
    // releases what the mesh holds, then nok::Free releases the mesh itself; the order can't be
    // swapped.
    void TearDown() override
    {
        for (GEO_tdst_Object* g : m_meshes)
        {
            GEO_FreeData(g);
            nok::Free(g);
        }
        DisplayModifierTest::TearDown();
    }
    // An object with a one-layer material and a water modifier.
    MDF_tdst_Modifier* MakeWater(const fix::WaterBlock& block, uint8_t displayLevel = 255)
    {
        OBJ_tdst_GameObject* o =
            Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_ExtendedObject);
        OBJ_pst_GetVisual(o)->pst_Material = &fix::DisplayWorld::Textured(-1)->st_Header;
        o->uc_DisplayLevel = displayLevel;
        return LoadOne(o, 11, fix::WaterBlockBytes(block));
    }
    // A mesh of the given triangles over points on a unit grid.
    GEO_tdst_Object* Mesh(int32_t points, const std::vector<std::array<uint16_t, 3>>& triangles)
    {
        GEO_tdst_Object* g = GEO_Create(points, 0, 1, 0);
        // The bits of the index give the place: bit 0 is x, bit 1 is y and the rest is z, so point
        // 5 sits at (1, 0, 1). The divisions are integer ones, done before the conversion to
        // float.
        for (int32_t i = 0; i < points; i++)
            g->dst_Point[i] = {float(i % 2), float(i / 2 % 2), float(i / 4)};
        // The count has to be set first: GEO_AllocTriangles gets nothing but the element to size
        // the array from.
        g->dst_Element[0].l_NbTriangles = int32_t(triangles.size());
        GEO_AllocTriangles(&g->dst_Element[0]);
        for (size_t t = 0; t < triangles.size(); t++)
            for (int j = 0; j < 3; j++)
                g->dst_Element[0].dst_Triangles[t].auw_Index[j] = triangles[t][size_t(j)];
        m_meshes.push_back(g);
        return g;
    }
    // Draws the water after its mesh and returns the sprite draws.
    std::vector<SpriteDraw> Draw(MDF_tdst_Modifier* m, GEO_tdst_Object* g)
    {
        std::vector<SpriteDraw> draws;
        fix::RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
        {
            if (c.slot != 13)
                return;
            const auto* e = reinterpret_cast<const GEO_tdst_SpriteElement*>(c.args[0]);
            const auto* p = reinterpret_cast<const MATH_tdst_Vector*>(c.args[1]);
            SpriteDraw s{e->l_NbPoints, 0.0f, {}};
            // The size travels as float bits in an integer field; a plain assignment would convert
            // the number instead of reading the bits.
            std::memcpy(&s.size, &e->ul_Value3, 4);
            // Positions are looked up through the element's indices, which keeps just the points
            // this call draws.
            for (int32_t i = 0; i < e->l_NbPoints; i++)
                s.points.push_back(p[e->dst_Points[i].uw_Index]);
            draws.push_back(s);
        };
        MDF_Water_Unapply(m, g);
        // The callback refers to the local draws, so it must be gone before this function returns.
        fix::RecordingDriver::Get().onCall = nullptr;
        return draws;
    }
    std::vector<GEO_tdst_Object*> m_meshes;
};
} // namespace

TEST_F(WaterTest, BlockLengthsByVersionAndLayerDefaultsBeforeFive)
{
    struct Case
    {
        uint32_t version;
        size_t size;
        float layer3;
    } cases[] = {{0, 16, 1.0f}, {4, 68, 1.0f}, {5, 132, 4.0f}, {10, 184, 4.0f}};
    for (const Case& c : cases)
    {
        fix::WaterBlock b;
        b.Version = c.version;
        const auto bytes = fix::WaterBlockBytes(b);
        EXPECT_EQ(bytes.size(), c.size);
        MDF_tdst_Modifier* m = LoadOne(MakeHost(), 11, bytes);
        ASSERT_NE(m, nullptr);
        const auto* w = static_cast<const MDF_tdst_Water*>(m->p_Data);
        EXPECT_EQ(w->ast_Layers[3].f_Size, c.layer3) << c.version;
        EXPECT_EQ(w->l_PathCount, -1);
        EXPECT_EQ(w->pst_MaterialOverride, nullptr);
        EXPECT_EQ(m->ul_Flags, 0u);
    }
}

TEST_F(WaterTest, DisplayLevelFadesAndTheLevelIsClampedToEight)
{
    GEO_tdst_Object* g = Mesh(3, {{0, 1, 2}});
    fix::WaterBlock b;
    b.MaxLevel = 2;
    EXPECT_TRUE(Draw(MakeWater(b, 32), g).empty()); // 0.5 squared: not drawn
    const auto draws = Draw(MakeWater(b, 46), g);
    ASSERT_EQ(draws.size(), 4u); // 6 points over the four layers
    // Level 46 gives 0.71875, squared about 0.517, so layer 0 draws at about 0.258 and layer 3 at
    // about 1.033. Level 32 above gives only 0.25.
    const float fade = (46.0f * 4 / 256) * (46.0f * 4 / 256);
    EXPECT_FLOAT_EQ(draws[0].size, 1.0f * 0.5f * fade);
    EXPECT_FLOAT_EQ(draws[3].size, 4.0f * 0.5f * fade);

    b.MaxLevel = 12;
    MDF_tdst_Modifier* m = MakeWater(b);
    Draw(m, g);
    // The clamp is written back to the modifier's data, not just applied to the draw.
    EXPECT_EQ(static_cast<const MDF_tdst_Water*>(m->p_Data)->l_MaxLevel, 8);
    EXPECT_EQ(MDF_Water_ul_LastPoints(), 255u * 254 / 2 + 255); // interior and one edge at 2^8
}

TEST_F(WaterTest, ThreeHundredPointsDrawAFullBatchAndTheRestPerLayer)
{
    std::vector<std::array<uint16_t, 3>> triangles;
    // Each triangle has three indices of its own, so no edge is shared and each gives its full 6
    // points.
    for (uint16_t t = 0; t < 50; t++)
        triangles.push_back({uint16_t(3 * t), uint16_t(3 * t + 1), uint16_t(3 * t + 2)});
    fix::WaterBlock b;
    b.MaxLevel = 2; // 3 inside and 3 on one edge: 6 a triangle
    const auto draws = Draw(MakeWater(b), Mesh(150, triangles));
    EXPECT_EQ(MDF_Water_ul_LastPoints(), 300u);
    std::vector<int32_t> counts;
    for (const SpriteDraw& d : draws)
        counts.push_back(d.count);
    // Points are divided among the layers, not repeated in each: 4 x 64 = 256 fill the first
    // batch, and the 44 left make 4 x 11.
    EXPECT_EQ(counts, (std::vector<int32_t>{64, 64, 64, 64, 11, 11, 11, 11}));
}

TEST_F(WaterTest, AnEdgeSharedInOppositeDirectionsIsEmittedOnce)
{
    // (0, 1, 2) and (1, 0, 3) share the edge 0-1 from (0, 0) to (1, 0).
    GEO_tdst_Object* g = Mesh(4, {{0, 1, 2}, {1, 0, 3}});
    // Moved from its grid place (1, 1, 0) to the other side of the edge, so that no interior point
    // of either triangle has y = 0 and the count below sees the shared edge alone.
    g->dst_Point[3] = {0.5f, -1.0f, 0.0f};
    fix::WaterBlock b;
    b.MaxLevel = 2;
    const auto draws = Draw(MakeWater(b), g);
    int32_t onEdge = 0, total = 0;
    for (const SpriteDraw& d : draws)
        for (const MATH_tdst_Vector& p : d.points)
        {
            total++;
            onEdge += p.y == 0.0f && p.x > 0.0f && p.x < 1.0f;
        }
    EXPECT_EQ(onEdge, 3);
    // 3 points inside each triangle make 6; the other 9 lie on edges, 3 of them on the shared one.
    // Emitting that edge twice would give 6 on it.
    EXPECT_EQ(total, 15);
}

TEST_F(WaterTest, RiverLayersTakeTheTransparencyOfTheViewAngle)
{
    // Seen from above the steep value holds, edge-on the grazing one; the
    // level is t x 31 in the top five bits of each layer's second word.
    fix::WaterBlock b;
    b.RiverMode = 1;
    b.MaxLevel = 0;
    b.Grazing = 0.9f;
    b.Steep = 0.25f;
    // The display keeps a 4-byte address: the matrices live in static storage.
    static MATH_tdst_Matrix above, edgeOn;
    MTX_SetIdentity(&above);
    MTX_SetIdentity(&edgeOn);
    MATH_tdst_Matrix* const kept = d->pst_CurrentMatrix.Get();
    // A quarter turn about X. The axes are written by hand after MTX_SetIdentity, so the type
    // needs its rotation flag set as well.
    edgeOn.st_Y = {0.0f, 0.0f, 1.0f};
    edgeOn.st_Z = {0.0f, -1.0f, 0.0f};
    edgeOn.ul_Type |= MATH_Cul_Rotation;
    struct Case
    {
        MATH_tdst_Matrix* view;
        float grazing;
        uint32_t level;
    };
    // The level is cut, not rounded: 0.25 x 31 = 7.75 gives 7 and 0.9 x 31 = 27.9 gives 27. A
    // value above 1 stops at 31, and NaN ends as 0.
    for (const Case& c :
         {Case{&above, 0.9f, 7}, Case{&edgeOn, 0.9f, 27}, Case{&edgeOn, 2.0f, 31}, Case{&edgeOn, std::nanf(""), 0}})
    {
        b.Grazing = c.grazing;
        MDF_tdst_Modifier* m = MakeWater(b);
        auto* material = reinterpret_cast<MTL_tdst_Material*>(OBJ_pst_GetVisual(m->pst_Owner)->pst_Material.Get());
        MTL_tdst_Layer* second = fix::DisplayWorld::Textured(-1)->pst_FirstLayer.Get();
        // The low eleven bits start set to show that they survive: level 27 turns 0x07FF into
        // 0xDFFF.
        second->uw_GenParams = 0x07FF;
        material->pst_FirstLayer->pst_Next = second;
        d->pst_CurrentMatrix = c.view;
        Draw(m, Mesh(3, {{0, 1, 2}}));
        EXPECT_EQ(material->pst_FirstLayer->uw_GenParams, c.level << 11) << c.grazing;
        EXPECT_EQ(second->uw_GenParams, 0x07FFu | c.level << 11) << c.grazing;
    }

    // A multi-material has the layers of each of its sub-materials set.
    b.Grazing = 0.9f;
    MDF_tdst_Modifier* m = MakeWater(b);
    MTL_tdst_MultiMaterial* mm = MTL_MultiCreate();
    MTL_MultiSetCount(mm, 2);
    for (int i = 0; i < 2; i++)
        mm->dpst_Material[i] = fix::DisplayWorld::Textured(-1);
    // Set after MakeWater, which puts its own single material on the visual.
    OBJ_pst_GetVisual(m->pst_Owner)->pst_Material = &mm->st_Header;
    d->pst_CurrentMatrix = &edgeOn;
    Draw(m, Mesh(3, {{0, 1, 2}}));
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(mm->dpst_Material[i]->pst_FirstLayer->uw_GenParams, 27u << 11) << i;
    // The views belong to this test, so the display gets its own matrix back before teardown.
    d->pst_CurrentMatrix = kept;
}

TEST_F(WaterTest, PathHeightFromTheSegmentsOrTheNearestPoint)
{
    MDF_tdst_Water w;
    MDF_Water_InitData(&w);
    MDF_Water_BuildPath(&w); // no network: no path
    EXPECT_EQ(w.l_PathCount, 0);
    const MATH_tdst_Vector own{5.0f, 3.0f, 6.5f};
    // With an empty path the point's own z comes back.
    EXPECT_EQ(MDF_Water_PathHeight(&w, &own), 6.5f);
    w.l_PathCount = 2;
    w.ast_PathPoints[0] = {0.0f, 0.0f, 5.0f};
    w.ast_PathPoints[1] = {10.0f, 0.0f, 7.0f};
    // The direction is the segment (10, 0, 2) divided by its length, the square root of 104. From
    // the first point, the next query goes 52 / 10.198 = 5.099 along it, half the segment; its y
    // of 3 is across the path and changes nothing.
    w.ast_PathDirections[0] = {10.0f / std::sqrt(104.0f), 0.0f, 2.0f / std::sqrt(104.0f)};
    const MATH_tdst_Vector above{5.0f, 3.0f, 6.0f}; // projects onto (5, 0, 6)
    EXPECT_NEAR(MDF_Water_PathHeight(&w, &above), 6.0f, 1e-5f);
    // This one projects about 18.6 along a segment 10.2 long, so it is off the end. The second
    // point is nearer, at a squared distance of 149 against 425, and gives its height.
    const MATH_tdst_Vector beyond{20.0f, 0.0f, 0.0f};
    EXPECT_EQ(MDF_Water_PathHeight(&w, &beyond), 7.0f);
}
