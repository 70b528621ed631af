// Ray casts against the collision maps and drawn geometry of a world, and
// the sphere query over the collision maps.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "COLcontext.h"
#include "COLinter.h"
#include "COLraycast.h"
#include "ColSceneSupport.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "Math/MATHmatrix.h"
#include "VISstruct.h"

namespace
{
const MATH_tdst_Vector kOrigin = {0, 0, 0};
const MATH_tdst_Vector kX = {1, 0, 0};
const COL_tdst_RayFilter kAll = {10, 0, 0}; // kind 10, empty mask: every object
const COL_tdst_RayMaterialOptions kNoOptions = {0, 0, 0};

class RayCastTest : public ColSceneTest
{
protected:
    // A square wall of half size h in the plane x = 0 of its object, facing -x.
    static COL_tdst_Cob* WallMesh(float h = 2.0f)
    {
        return Mesh({{0, -h, -h}, {0, h, -h}, {0, h, h}, {0, -h, h}}, {0, 2, 1, 0, 3, 2});
    }
    OBJ_tdst_GameObject* Wall(float x, COL_tdst_Cob* cob = nullptr)
    {
        return Static(cob ? cob : WallMesh(), {x, 0, 0}, {-0.1f, -2, -2}, {0.1f, 2, 2});
    }
    OBJ_tdst_GameObject* Cast(int32_t* freePath = nullptr, float max = 20.0f,
                              COL_tdst_RayMaterialOptions options = kNoOptions, const MATH_tdst_Vector& from = kOrigin,
                              const MATH_tdst_Vector& dir = kX)
    {
        return COL_RayCastColMaps(m_world, nullptr, &from, &dir, max, kAll, freePath, 1, options);
    }
    WOR_tdst_CollisionState& Hit() { return m_world->st_Collision; }

    // A regular grid of n x n cells over [-s, s]^2, two triangles a cell, facing
    // up, with a random height at each point.
    static COL_tdst_Cob* Terrain(int n, float s, uint32_t seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> height(-1.0f, 1.0f);
        std::vector<MATH_tdst_Vector> points;
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++)
                points.push_back({-s + 2.0f * s * i / n, -s + 2.0f * s * j / n, height(rng)});
        std::vector<uint16_t> indices;
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++)
            {
                const uint16_t a = static_cast<uint16_t>(j * (n + 1) + i), b = static_cast<uint16_t>(a + 1),
                               c = static_cast<uint16_t>(a + n + 1), d = static_cast<uint16_t>(c + 1);
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
        return Mesh(points, indices);
    }
};

} // namespace

TEST_F(RayCastTest, TheNearerHitIsRecordedAndATieDoesNotReplaceIt)
{
    OBJ_tdst_GameObject* far = Wall(5);
    OBJ_tdst_GameObject* near = Wall(3);
    EXPECT_EQ(Cast(), near);
    EXPECT_EQ(Hit().pst_RayHitObject.Get(), near);
    EXPECT_FLOAT_EQ(Hit().st_RayHitPoint.x, 3.0f);
    EXPECT_FLOAT_EQ(Hit().st_RayHitNormal.x, -1.0f);
    EXPECT_EQ(Hit().l_RayHitElement, 0);
    EXPECT_GE(Hit().l_RayHitTriangle, 0);
    EXPECT_EQ(Hit().l_RayHitFace, Hit().l_RayHitTriangle);
    // Beyond the maximum nothing is hit and the last hit stays.
    EXPECT_EQ(Cast(nullptr, 2.0f), nullptr);
    EXPECT_EQ(Hit().pst_RayHitObject.Get(), near);
    // A second wall at exactly the same distance, later in the table.
    OBJ_tdst_GameObject* twin = Wall(3);
    EXPECT_EQ(Cast(), near);
    (void)far;
    (void)twin;
}

TEST_F(RayCastTest, TheFreePathFlag)
{
    int32_t free = -1;
    // Nothing in the way.
    EXPECT_EQ(Cast(&free), nullptr);
    EXPECT_EQ(free, 1);
    // A triangle in the way: no result, and the hit fields keep what they held.
    Wall(3);
    Hit().pst_RayHitObject = nullptr;
    Hit().st_RayHitPoint = {7, 7, 7};
    Hit().l_RayHitElement = 42;
    EXPECT_EQ(Cast(&free), nullptr);
    EXPECT_EQ(free, 0);
    EXPECT_EQ(Hit().pst_RayHitObject.Get(), nullptr);
    EXPECT_FLOAT_EQ(Hit().st_RayHitPoint.x, 7.0f);
    EXPECT_EQ(Hit().l_RayHitElement, 42);
    // A primitive cob in the way does not end the cast: it is recorded.
    m_objects.back()->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    OBJ_tdst_GameObject* box = Static(BoxCob({-1, -1, -1}, {1, 1, 1}), {4, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    EXPECT_EQ(Cast(&free), box);
    EXPECT_EQ(free, 1);
    EXPECT_EQ(Hit().pst_RayHitObject.Get(), box);
}

TEST_F(RayCastTest, PrimitiveCobs)
{
    struct Case
    {
        COL_tdst_Cob* cob;
        MATH_tdst_Vector point;
        MATH_tdst_Vector normal;
    };
    // Each object sits at x = 5; the ray comes along +x.
    auto* cylinder = HeapNew<COL_tdst_Cylinder>();
    cylinder->f_Radius = 1.0f;
    cylinder->f_HalfHeight = 1.0f;
    const std::vector<Case> cases = {
        {BoxCob({-1, -1, -1}, {1, 1, 1}), {4, 0, 0}, {-1, 0, 0}},
        {SphereCob({0, 0, 0}, 1), {4, 0, 0}, {0, 0, 1}},
        {Primitive(COL_C_Cylinder, reinterpret_cast<uint8_t*>(cylinder)), {4, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* o = Static(c.cob, {5, 0, 0}, {-1, -1, -1}, {1, 1, 1});
        EXPECT_EQ(Cast(), o);
        EXPECT_NEAR(Hit().st_RayHitPoint.x, c.point.x, 1e-5f);
        EXPECT_NEAR(Hit().st_RayHitNormal.x, c.normal.x, 1e-6f);
        EXPECT_NEAR(Hit().st_RayHitNormal.z, c.normal.z, 1e-6f);
        EXPECT_EQ(Hit().l_RayHitElement, -1);
        EXPECT_EQ(Hit().l_RayHitTriangle, -1);
        EXPECT_EQ(Hit().l_RayHitFace, -1);
        o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    }
    // Scaled by 2: met at x = 3, three units away, so that a wall at 2
    // later in the table is still nearer.
    for (COL_tdst_Cob* cob : {BoxCob({-1, -1, -1}, {1, 1, 1}),
                              Primitive(COL_C_Cylinder, reinterpret_cast<uint8_t*>(HeapNew<COL_tdst_Cylinder>()))})
    {
        if (cob->uc_Kind == COL_C_Cylinder)
        {
            auto* cyl = reinterpret_cast<COL_tdst_Cylinder*>(COL_pst_GetPrimitive(cob)->p_Shape.Get());
            cyl->f_Radius = cyl->f_HalfHeight = 1.0f;
        }
        OBJ_tdst_GameObject* big = Static(cob, {5, 0, 0}, {-2, -2, -2}, {2, 2, 2});
        MATH_SetUniformScale(OBJ_pst_GetGlobalMatrix(big), 2.0f);
        EXPECT_EQ(Cast(), big);
        EXPECT_NEAR(Hit().st_RayHitPoint.x, 3.0f, 1e-5f);
        OBJ_tdst_GameObject* wall = Wall(2);
        EXPECT_EQ(Cast(), wall);
        big->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
        wall->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    }
    // A box turned a quarter about Z: the face normal turns with it.
    OBJ_tdst_GameObject* turned = Static(BoxCob({-1, -2, -1}, {1, 2, 1}), {5, 0, 0}, {-2, -2, -1}, {2, 2, 1});
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(turned);
    m->st_X = {0, 1, 0};
    m->st_Y = {-1, 0, 0};
    m->ul_Type |= MATH_Cul_Rotation;
    EXPECT_EQ(Cast(), turned);
    EXPECT_NEAR(Hit().st_RayHitPoint.x, 3.0f, 1e-5f);
    EXPECT_NEAR(Hit().st_RayHitNormal.x, -1.0f, 1e-6f);
}

TEST_F(RayCastTest, AMeshFirstMakesTheMapThatMeshAlone)
{
    // The sphere cob stands in the ray's way, before the mesh.
    OBJ_tdst_GameObject* o = Static({WallMesh(), SphereCob({-3, 0, 0}, 1)}, {5, 0, 0}, {-4, -2, -2}, {0.1f, 2, 2});
    EXPECT_EQ(Cast(), o);
    EXPECT_FLOAT_EQ(Hit().st_RayHitPoint.x, 5.0f);
    EXPECT_EQ(Hit().l_RayHitElement, 0);
    // The mesh switched off in the cob mask: nothing at all.
    COL_pst_GetColMap(o)->uc_ActiveMask = 0xFE;
    EXPECT_EQ(Cast(), nullptr);
    // Primitives first: every enabled one counts, and the sphere is nearer.
    OBJ_tdst_GameObject* p =
        Static({SphereCob({3, 0, 0}, 1), SphereCob({-3, 0, 0}, 1)}, {10, 0, 0}, {-4, -1, -1}, {4, 1, 1});
    EXPECT_EQ(Cast(), p);
    EXPECT_NEAR(Hit().st_RayHitPoint.x, 6.0f, 1e-5f);
}

TEST_F(RayCastTest, MaterialsThroughThePartitionAndWithout)
{
    // A wall of 100 triangles in two elements, large enough to be
    // partitioned; element 1 (the half of positive y) has a material.
    std::vector<MATH_tdst_Vector> points;
    for (int j = 0; j <= 5; j++)
        for (int i = 0; i <= 10; i++)
            points.push_back({0, -5.0f + i, -2.5f + j});
    std::vector<std::vector<uint16_t>> elements(2);
    for (int j = 0; j < 5; j++)
        for (int i = 0; i < 10; i++)
        {
            const uint16_t a = static_cast<uint16_t>(j * 11 + i), b = static_cast<uint16_t>(a + 1),
                           c = static_cast<uint16_t>(a + 11), d = static_cast<uint16_t>(c + 1);
            elements[i < 5 ? 0 : 1].insert(elements[i < 5 ? 0 : 1].end(), {a, d, b, a, c, d});
        }
    COL_tdst_Cob* cob = MeshOfElements(points, elements);
    Materials(cob, {1}, {0x4});
    OBJ_tdst_GameObject* o = Wall(3, cob);
    SetBox(o, {-0.1f, -5, -2.5f}, {0.1f, 5, 2.5f});
    const MATH_tdst_Vector from = {0, 2.5f, 0.5f};
    const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);

    // Without the partition the element's material is recorded.
    EXPECT_EQ(Cast(nullptr, 20.0f, kNoOptions, from), o);
    EXPECT_EQ(Hit().l_RayHitElement, 1);
    ASSERT_NE(Hit().pst_RayHitMaterial.Get(), nullptr);
    EXPECT_EQ(Hit().pst_RayHitMaterial->ul_Flags, 0x4u);
    const int32_t face = Hit().l_RayHitFace;
    EXPECT_EQ(face, 50 + Hit().l_RayHitTriangle);

    COL_MeshPartition_BuildCob(cob, 1);
    ASSERT_NE(mesh->pst_Partition.Get(), nullptr);
    ASSERT_GT(mesh->pst_Partition->l_NbBoxes, 1);
    // Through the partition, without options: the same triangle, no material.
    EXPECT_EQ(Cast(nullptr, 20.0f, kNoOptions, from), o);
    EXPECT_EQ(Hit().l_RayHitFace, face);
    EXPECT_EQ(Hit().pst_RayHitMaterial.Get(), nullptr);
    // With an option that keeps it, the material was looked up.
    EXPECT_EQ(Cast(nullptr, 20.0f, {0, 1, 0}, from), o);
    EXPECT_NE(Hit().pst_RayHitMaterial.Get(), nullptr);
    // Option 1 with a mask sharing its bit leaves the element out.
    const COL_tdst_RayMaterialOptions mask = {1, 0, 0};
    EXPECT_EQ(Cast(nullptr, 20.0f, mask, from), o); // no caller: mask 0
    OBJ_tdst_GameObject* caster = Static(SphereCob({0, 0, 0}, 0.1f), {-50, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    caster->ul_IdentityFlags |= OBJ_C_IdentityFlag_ZDM;
    COL_AllocZoneSet(caster)->uw_MaterialMask = 0x4;
    EXPECT_EQ(COL_RayCastColMaps(m_world, caster, &from, &kX, 20.0f, kAll, nullptr, 1, mask), nullptr);
    // The other element has no material: it is still hit.
    const MATH_tdst_Vector other = {0, -2.5f, 0.5f};
    EXPECT_EQ(COL_RayCastColMaps(m_world, caster, &other, &kX, 20.0f, kAll, nullptr, 1, mask), o);
    // Flag options: 0x200000 is not on this material, 0x1000 neither.
    EXPECT_EQ(Cast(nullptr, 20.0f, {0, 1, 1}, from), o);
    cob->pst_MaterialTable->pst_Materials.Get()[0].ul_Flags = 0x200000;
    EXPECT_EQ(Cast(nullptr, 20.0f, {0, 0, 1}, from), nullptr);
    EXPECT_EQ(Cast(nullptr, 20.0f, {0, 1, 0}, from), o);
}

TEST_F(RayCastTest, PassThroughObjectsAreListedUpToSixteen)
{
    std::vector<OBJ_tdst_GameObject*> through;
    for (int i = 0; i < 18; i++)
    {
        through.push_back(Wall(2.0f + 0.5f * i));
        through.back()->ul_StatusFlags |= OBJ_C_StatusFlag_CopiedOnDuplicate;
    }
    OBJ_tdst_GameObject* last = Wall(15);
    EXPECT_EQ(Cast(), last);
    EXPECT_EQ(Hit().l_RayPassedCount, 16);
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(Hit().apst_RayPassed[i].Get(), through[i]);
    EXPECT_EQ(Hit().apst_RayPassed[15].Get(), through[17]);
    // Without the skip flag they are tested like any other; the count starts again.
    EXPECT_EQ(COL_RayCastColMaps(m_world, nullptr, &kOrigin, &kX, 20.0f, kAll, nullptr, 0, kNoOptions), through[0]);
    EXPECT_EQ(Hit().l_RayPassedCount, 0);
}

TEST_F(RayCastTest, TheNearCastSearchesTheOverlapListOnly)
{
    OBJ_tdst_GameObject* listed = Wall(5);
    Wall(3); // nearer, but not near the caller
    OBJ_tdst_GameObject* caller = Faller({0, 0, 0}, 0.5f, false);
    COL_tdst_OverlapList* list = caller->pst_Extended->pst_Col->pst_Overlap;
    list->ppst_Objects.Get()[0] = listed;
    list->ppst_Objects.Get()[1] = caller;
    list->ul_Count = 2;
    EXPECT_EQ(COL_RayCastColMapsNear(m_world, caller, &kOrigin, &kX, 20.0f, kAll, 0, nullptr, nullptr, 1, kNoOptions),
              listed);
    // The second excluded object.
    EXPECT_EQ(COL_RayCastColMapsNear(m_world, caller, &kOrigin, &kX, 20.0f, kAll, 0, listed, nullptr, 1, kNoOptions),
              nullptr);
}

TEST_F(RayCastTest, CollectNearCountsEveryTouchingTriangle)
{
    // Seven triangles of a fan around the origin touch a sphere there; an
    // eighth lies far off.
    std::vector<MATH_tdst_Vector> points = {{0, 0, 0}};
    std::vector<uint16_t> indices;
    for (int i = 0; i < 8; i++)
        points.push_back({std::cos(i * 0.785f), std::sin(i * 0.785f), 0});
    for (uint16_t i = 1; i < 8; i++)
        indices.insert(indices.end(), {0, i, static_cast<uint16_t>(i + 1)});
    points.push_back({50, 0, 0});
    points.push_back({51, 0, 0});
    points.push_back({50, 1, 0});
    indices.insert(indices.end(), {9, 10, 11});
    OBJ_tdst_GameObject* fan = Static(Mesh(points, indices), {0, 0, 0}, {-1, -1, -1}, {51, 1, 1});
    Static(BoxCob({-1, -1, -1}, {1, 1, 1}), {30, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject* out[4] = {};
    const MATH_tdst_Vector centre = {0, 0, 0.5f};
    EXPECT_EQ(COL_CollectObjectsNearColMaps(m_world, nullptr, &centre, 0.6f, kAll, 0, out, 4), 7u);
    for (OBJ_tdst_GameObject* o : out)
        EXPECT_EQ(o, fan);
    // The box alone, one entry for its one cob.
    const MATH_tdst_Vector atBox = {30, 0, 2};
    OBJ_tdst_GameObject* one[1] = {};
    EXPECT_EQ(COL_CollectObjectsNearColMaps(m_world, nullptr, &atBox, 1.5f, kAll, 0, one, 1), 1u);
    EXPECT_NE(one[0], nullptr);
    EXPECT_EQ(COL_CollectObjectsNearColMaps(m_world, nullptr, &atBox, 0.5f, kAll, 0, one, 1), 0u);
}

TEST_F(RayCastTest, SphereTouchesVolumeByKind)
{
    OBJ_tdst_GameObject* box = Static(BoxCob({-1, -1, -1}, {1, 1, 1}), {5, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    const MATH_tdst_Vector near = {6.4f, 0, 0}, far = {6.6f, 0, 0};
    EXPECT_EQ(COL_SphereTouchesVolume(&near, 0.5f, box), 1);
    EXPECT_EQ(COL_SphereTouchesVolume(&far, 0.5f, box), 0);
}

TEST_F(RayCastTest, TheVisualCastHitsDrawnTrianglesAndRecordsNoMaterial)
{
    GOBJ_InitTypeTable();
    GEO_RegisterType();
    GEO_tdst_Object* geo = GEO_Create(4, 0, 1, 0);
    const MATH_tdst_Vector corners[4] = {{0, -2, -2}, {0, 2, -2}, {0, 2, 2}, {0, -2, 2}};
    for (int i = 0; i < 4; i++)
        geo->dst_Point.Get()[i] = corners[i];
    GEO_tdst_Element* el = geo->dst_Element;
    el->l_NbTriangles = 2;
    GEO_AllocTriangles(el);
    const uint16_t idx[2][3] = {{0, 2, 1}, {0, 3, 2}};
    for (int t = 0; t < 2; t++)
        for (int k = 0; k < 3; k++)
            el->dst_Triangles.Get()[t].auw_Index[k] = idx[t][k];
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x4000);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Active;
    SetBox(o, {-0.1f, -2, -2}, {0.1f, 2, 2});
    OBJ_pst_GetGlobalMatrix(o)->st_T = {4, 0, 0};
    VIS_tdst_Visual* visual = OBJ_pst_GetVisual(o);
    ASSERT_NE(visual, nullptr);
    visual->pst_Object = &geo->st_Header;
    visual->ul_DrawMask = 0x8;
    // A stale material from an earlier cast does not survive a visual hit.
    Hit().pst_RayHitMaterial = reinterpret_cast<COL_tdst_GameMaterial*>(geo);
    EXPECT_EQ(COL_RayCastVisuals(m_world, nullptr, &kOrigin, &kX, 20.0f, kAll, nullptr, 1), o);
    EXPECT_FLOAT_EQ(Hit().st_RayHitPoint.x, 4.0f);
    EXPECT_NEAR(Hit().st_RayHitNormal.x, -1.0f, 1e-6f);
    EXPECT_EQ(Hit().pst_RayHitMaterial.Get(), nullptr);
    // Scaled by 2: distances are measured in world units.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    m->st_T = {8, 0, 0};
    MATH_SetUniformScale(m, 2.0f);
    SetBox(o, {-0.2f, -4, -4}, {0.2f, 4, 4});
    EXPECT_EQ(COL_RayCastVisuals(m_world, nullptr, &kOrigin, &kX, 9.0f, kAll, nullptr, 1), o);
    EXPECT_NEAR(Hit().st_RayHitPoint.x, 8.0f, 1e-5f);
    EXPECT_EQ(COL_RayCastVisuals(m_world, nullptr, &kOrigin, &kX, 7.9f, kAll, nullptr, 1), nullptr);
    // Without draw-mask bit 0x8 it is not hit.
    visual->ul_DrawMask = 0;
    EXPECT_EQ(COL_RayCastVisuals(m_world, nullptr, &kOrigin, &kX, 20.0f, kAll, nullptr, 1), nullptr);
    visual->pst_Object = nullptr;
    GEO_FreeData(geo);
    nok::Free(geo);
}

// One scene: rays into a partitioned terrain, each checked against every
// triangle tested on its own.
TEST_F(RayCastTest, PartitionedMeshAgreesWithEveryTriangle)
{
    COL_tdst_Cob* cob = Terrain(30, 15.0f, 7);
    COL_MeshPartition_BuildCob(cob, 1);
    const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
    ASSERT_GT(mesh->pst_Partition->l_NbBoxes, 4);
    OBJ_tdst_GameObject* o = Static(cob, {1, 2, 0}, {-15, -15, -1}, {15, 15, 1});
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int hits = 0;
    for (int r = 0; r < 400; r++)
    {
        const MATH_tdst_Vector from = {20 * u(rng), 20 * u(rng), 3 + 2 * u(rng)};
        MATH_tdst_Vector dir = {u(rng), u(rng), -1.0f - u(rng)};
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        dir = {dir.x / len, dir.y / len, dir.z / len};
        const float max = 10.0f + 10.0f * (u(rng) + 1.0f);
        // Every triangle, in the mesh's axes.
        const MATH_tdst_Vector local = {from.x - 1, from.y - 2, from.z};
        float best = max;
        int32_t bestFace = -1;
        for (uint32_t t = 0; t < mesh->pst_Elements->uw_NbTriangles; t++)
        {
            const uint16_t* i = mesh->pst_Elements->pst_Triangles.Get()[t].auw_Index;
            const MATH_tdst_Vector& n = mesh->pst_FaceNormals.Get()[t];
            if (n.x * dir.x + n.y * dir.y + n.z * dir.z > 0.0f)
                continue;
            float d = 0.0f;
            MATH_tdst_Vector hit;
            const MATH_tdst_Vector* p = mesh->pst_Points;
            if (COL_RayIntersectTriangle(&local, &dir, &p[i[0]], &p[i[1]], &p[i[2]], &d, &hit, 0) && d < best)
            {
                best = d;
                bestFace = static_cast<int32_t>(t);
            }
        }
        Hit().pst_RayHitObject = nullptr;
        OBJ_tdst_GameObject* got = COL_RayCastColMaps(m_world, nullptr, &from, &dir, max, kAll, nullptr, 1, kNoOptions);
        if (bestFace < 0)
        {
            EXPECT_EQ(got, nullptr) << "ray " << r;
            continue;
        }
        hits++;
        ASSERT_EQ(got, o) << "ray " << r;
        EXPECT_EQ(Hit().l_RayHitFace, bestFace) << "ray " << r;
        EXPECT_NEAR(Hit().st_RayHitPoint.x, from.x + best * dir.x, 1e-3f) << "ray " << r;
        EXPECT_NEAR(Hit().st_RayHitPoint.z, from.z + best * dir.z, 1e-3f) << "ray " << r;
    }
    // Most rays reach the terrain, and some miss it.
    EXPECT_GT(hits, 100);
    EXPECT_LT(hits, 400);
}

TEST_F(RayCastTest, TheBorderWalkStartsFromTheLastRayHit)
{
    OBJ_tdst_GameObject* wall = Wall(3);
    ASSERT_EQ(Cast(), wall);
    Hit().st_RayHitNormal = {0, 0, 0};
    MATH_tdst_Vector top = {9, 9, 9};
    COL_Mesh_FindBorderPoint(wall, &top, 0.1f, 0, 1);
    EXPECT_NEAR(top.x, 3.0f, 1e-5f);
    EXPECT_NEAR(top.z, 2.0f, 1e-5f);
    // The border triangle's normal went to the ray-hit fields.
    EXPECT_NEAR(Hit().st_RayHitNormal.x, -1.0f, 1e-5f);
    // A primitive hit has no triangle to walk from: the point stays at the hit.
    OBJ_tdst_GameObject* box = Static(BoxCob({-1, -1, -1}, {1, 1, 1}), {1.5f, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    ASSERT_EQ(Cast(), box);
    COL_Mesh_FindBorderPoint(box, &top, 0.1f, 0, 1);
    EXPECT_NEAR(top.x, 0.5f, 1e-5f);
}
