// Skinned points: bone matrices from the object's additional matrices, weights
// blending them, the mirror bit, and the rebuilt point normals.
#include <cmath>
#include <tuple>

#include "DISdata.h"
#include "DISwork.h"
#include "GEOskin.h"
#include "OBJstruct.h"
#include "SkinTestSupport.h"
#include "TEXprivate.h"

namespace
{
void ExpectNear(const MATH_tdst_Vector& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
    EXPECT_NEAR(v.z, z, 1e-3f);
}

// Bone 0 moves point 0 alone, bone 7 (past the object's matrices) point 1,
// and point 2 is shared half and half.
fix::GeoSkin Sample()
{
    fix::GeoSkin s;
    s.bones.resize(2);
    s.bones[0].bone = 0;
    s.bones[0].weights = {{0, 1.0f}, {2, 0.5f}};
    s.bones[1].bone = 7;
    s.bones[1].weights = {{1, 1.0f}, {2, 0.5f}};
    return s;
}

fix::Geometry Points(const fix::GeoSkin& s)
{
    fix::Geometry g;
    g.points = {{1, 0, 0}, {0, 2, 0}, {0, 0, 4}};
    g.skin = &s;
    return g;
}

TEST_F(SkinTest, WeightsBlendBonesAndABoneBeyondTheMatricesIsTheIdentity)
{
    const fix::GeoSkin s = Sample();
    GEO_tdst_Object* g = Load(Points(s));
    ASSERT_NE(g, nullptr);
    MATH_tdst_Vector out[3] = {};
    GEOM_SkinArrays(Boned({Translation(10, 0, 0)}), g, false, g->dst_Point, out);
    ExpectNear(out[0], 11, 0, 0);
    ExpectNear(out[1], 0, 2, 0);
    ExpectNear(out[2], 5, 0, 4);

    // Without additional matrices every bone is the identity.
    MATH_tdst_Vector plain[3] = {};
    GEOM_SkinArrays(Plain(), g, false, g->dst_Point, plain);
    ExpectNear(plain[2], 0, 0, 4);
    Free(g);
}

TEST_F(SkinTest, OffsetMatrixComesBeforeTheBoneAndMirrorFlipsX)
{
    fix::GeoSkin s;
    s.bones.resize(1);
    s.bones[0].offset = fix::Matrix::Translated(1, 0, 0);
    s.bones[0].weights = {{0, 1.0f}, {1, 1.0f}};
    GEO_tdst_Object* g = Load(Points(s));
    ASSERT_NE(g, nullptr);
    OBJ_tdst_GameObject* o = Boned({QuarterTurnZ()});
    MATH_tdst_Vector out[3] = {};
    GEOM_SkinArrays(o, g, false, g->dst_Point, out);
    ExpectNear(out[0], 0, 2, 0);  // (1,0,0) moved to (2,0,0), then turned
    ExpectNear(out[1], -2, 1, 0); // (0,2,0) moved to (1,2,0), then turned
    MATH_tdst_Vector mirrored[3] = {};
    GEOM_SkinArrays(o, g, true, g->dst_Point, mirrored);
    ExpectNear(mirrored[0], 0, -2, 0); // (1,0,0) to (-2,0,0) in the bone's space
    ExpectNear(mirrored[1], -2, -1, 0);

    MATH_tdst_Matrix bones[3];
    GEOM_ComputeBoneMatrices(o, g, bones, 3);
    MATH_tdst_Vector p;
    MATH_TransformPoint(&p, &bones[0], &g->dst_Point[0]);
    ExpectNear(p, 0, 2, 0);
    EXPECT_EQ(bones[1].ul_Type, 0u) << "a slot without an entry is the identity";
    ExpectNear(bones[2].st_X, 1, 0, 0);
    Free(g);
}

TEST_F(SkinTest, LinkedBonesFollowTheirObjectRelativeToThisOne)
{
    fix::GeoSkin s;
    s.bones.resize(3);
    for (uint16_t i = 0; i < 3; i++)
    {
        s.bones[i].bone = i;
        s.bones[i].weights = {{i, 1.0f}};
    }
    GEO_tdst_Object* g = Load(Points(s));
    ASSERT_NE(g, nullptr);
    OBJ_tdst_GameObject* self = Plain();
    *OBJ_pst_GetGlobalMatrix(self) = Translation(1, 0, 0);
    OBJ_tdst_GameObject* target = Plain();
    *OBJ_pst_GetGlobalMatrix(target) = Translation(5, 0, 0);
    OBJ_SetAdditionalMatrices(self, 3, 1);
    auto* links = reinterpret_cast<OBJ_tdst_AddPosition*>(self->pst_Base->pst_AddMatrices->p_Array.Get());
    auto* stored = static_cast<MATH_tdst_Matrix*>(TEX_p_AllocZero(sizeof(MATH_tdst_Matrix)));
    *stored = Translation(0, 0, 7);
    // The object's matrix relative to this one; a bone of the object (its
    // stored matrix); no object named (the identity).
    const std::tuple<MATH_tdst_Matrix*, OBJ_tdst_GameObject*, uint32_t> entries[3] = {
        {nullptr, target, 0xFFFFFFFFu}, {stored, target, 0}, {stored, nullptr, 0xFFFFFFFFu}};
    for (int i = 0; i < 3; i++)
    {
        links[i].pst_Matrix = std::get<0>(entries[i]);
        links[i].pst_Object = std::get<1>(entries[i]);
        links[i].ul_Value = std::get<2>(entries[i]);
    }
    MATH_tdst_Vector out[3] = {};
    GEOM_SkinArrays(self, g, false, g->dst_Point, out);
    ExpectNear(out[0], 5, 0, 0);
    ExpectNear(out[1], 0, 2, 7);
    ExpectNear(out[2], 0, 0, 4);
    nok::Free(stored);
    Free(g);
}

TEST_F(SkinTest, PointNormalsWeighTrianglesByAreaAndFlipWithTheMirror)
{
    DISP_tdst_DisplayData display{};
    DISP_tdst_DisplayData* previous = DISP_gpst_Current;
    DISP_gpst_Current = &display;
    fix::Geometry f;
    f.normals = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    f.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {5, 5, 5}, {3, 1, 2}};
    f.elements.resize(2);
    f.elements[0].triangles = {{{0, 1, 2}, {}, 0}, {{0, 3, 1}, {}, 0}};
    f.elements[1].triangles = {{{5, 5, 4}, {}, 0}}; // no area
    GEO_tdst_Object* g = Load(f);
    ASSERT_NE(g, nullptr);
    GEOM_ComputePointNormals(g, g->dst_Point);
    ExpectNear(g->dst_PointNormal[2], 0, 0, 1);
    ExpectNear(g->dst_PointNormal[3], 0, 1, 0);
    // Point 0 and 1: (0,0,1) plus the twice larger (0,2,0), normalised.
    const float k = 1.0f / std::sqrt(5.0f);
    ExpectNear(g->dst_PointNormal[0], 0, 2 * k, k);
    ExpectNear(g->dst_PointNormal[4], 0, 0, 0);

    // A slanted triangle: with the mirror bit y and z of its normal flip.
    g->dst_Point[0] = {0, 0, 0};
    g->dst_Point[1] = {1, 2, 0};
    g->dst_Point[2] = {0, 1, 3};
    g->dst_Element[0].l_NbTriangles = 1;
    GEOM_ComputePointNormals(g, g->dst_Point);
    const MATH_tdst_Vector plain = g->dst_PointNormal[2];
    display.ul_CurrentDrawMask = GEO_C_DrawMask_Mirror;
    GEOM_ComputePointNormals(g, g->dst_Point);
    ExpectNear(g->dst_PointNormal[2], plain.x, -plain.y, -plain.z);
    EXPECT_GT(std::fabs(plain.x), 0.1f);
    DISP_gpst_Current = previous;
    Free(g);
}
} // namespace

namespace
{
class SkinDrawTest : public SkinTest
{
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        d = DISP_CreateDisplay();
        DISP_gpst_Current = d;
    }
    void TearDown() override
    {
        DISP_DestroyDisplay(d);
        SkinTest::TearDown();
    }
    DISP_tdst_DisplayData* d = nullptr;
};

TEST_F(SkinDrawTest, SkinnedPointsGoToTheWorkAreaAndASecondSkinComposes)
{
    const fix::GeoSkin s = Sample();
    fix::Geometry mesh = Points(s);
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.elements.resize(1);
    mesh.elements[0].triangles = {{{0, 1, 2}, {}, 0}};
    GEO_tdst_Object* g = Load(mesh);
    ASSERT_NE(g, nullptr);
    OBJ_tdst_GameObject* o = Boned({Translation(10, 0, 0)});
    const DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);

    // Without draw-mask bit 0x20000 nothing moves.
    d->ul_CurrentDrawMask = 0;
    d->pst_CurrentPoints = g->dst_Point;
    EXPECT_FALSE(GEOM_SkinPoints(o, g));
    EXPECT_EQ(d->pst_CurrentPoints.Get(), g->dst_Point.Get());

    d->ul_CurrentDrawMask = GEO_C_DrawMask_Skin;
    GEOM_DeformForDraw(o, g);
    EXPECT_EQ(d->pst_CurrentPoints.Get(), w->ast_SkinPoints);
    EXPECT_TRUE(d->ul_PassFlags & GEO_C_Pass_Skinned);
    ExpectNear(w->ast_SkinPoints[0], 11, 0, 0);
    ExpectNear(g->dst_Point[0], 1, 0, 0); // the geometry keeps its points
    // The normals were rebuilt from the skinned points (11,0,0), (0,2,0), (5,0,4):
    // (11,-2,0) x (6,0,-4) = (8,44,12).
    const float k = 1.0f / std::sqrt(8.0f * 8 + 44 * 44 + 12 * 12);
    ExpectNear(g->dst_PointNormal[1], 8 * k, 44 * k, 12 * k);

    // A later skin in the same pass starts from the skinned points.
    EXPECT_TRUE(GEOM_SkinPoints(o, g));
    ExpectNear(w->ast_SkinPoints[0], 21, 0, 0);
    ExpectNear(w->ast_SkinPoints[2], 10, 0, 4);
    Free(g);
}
} // namespace
