// Bounding volumes against each other, points and positions.
#include <gtest/gtest.h>

#include "COLbvtest.h"
#include "COLstruct.h"
#include "WORstruct.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"

namespace
{
enum Kind
{
    kBox,
    kSphere,
    kCylinder
};

class BVTest : public WorldTest
{
protected:
    // Box: min/max from size around the position; sphere and cylinder: radius
    // size.x, half height size.y, centre at the position.
    OBJ_tdst_GameObject* Volume(Kind kind, MATH_tdst_Vector pos, MATH_tdst_Vector size)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000);
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
        OBJ_pst_GetGlobalMatrix(o)->st_T = pos;
        OBJ_tdst_BV* bv = o->pst_BV;
        if (kind == kBox)
        {
            bv->st_Min = {-size.x, -size.y, -size.z};
            bv->st_Max = size;
            return o;
        }
        bv->st_Min = {0, 0, 0};
        bv->st_Max = {size.x, size.y, 0};
        OBJ_BV_SetMarker(bv, kind == kSphere ? OBJ_C_BV_SphereMarker : OBJ_C_BV_CylinderMarker);
        return o;
    }
};

TEST_F(BVTest, IntersectByKinds)
{
    const struct
    {
        Kind a;
        MATH_tdst_Vector posA, sizeA;
        Kind b;
        MATH_tdst_Vector posB, sizeB;
        int32_t expected;
    } cases[] = {
        {kBox, {0, 0, 0}, {1, 1, 1}, kBox, {2, 0, 0}, {1, 1, 1}, 1}, // faces touch
        {kBox, {0, 0, 0}, {1, 1, 1}, kBox, {2.01f, 0, 0}, {1, 1, 1}, 0},
        {kBox, {0, 0, 0}, {1, 1, 1}, kSphere, {1.5f, 0, 0}, {0.6f, 0, 0}, 1},
        {kSphere, {1.7f, 0, 0}, {0.6f, 0, 0}, kBox, {0, 0, 0}, {1, 1, 1}, 0},
        {kSphere, {0, 0, 0}, {1, 0, 0}, kSphere, {1.9f, 0, 0}, {1, 0, 0}, 1},
        {kSphere, {0, 0, 0}, {1, 0, 0}, kSphere, {2.1f, 0, 0}, {1, 0, 0}, 0},
        {kCylinder, {0, 0, 0}, {1, 2, 0}, kCylinder, {1.5f, 0, 3.5f}, {1, 2, 0}, 1},
        {kCylinder, {0, 0, 0}, {1, 2, 0}, kCylinder, {1.5f, 0, 4.5f}, {1, 2, 0}, 0},
        {kCylinder, {0, 0, 0}, {1, 2, 0}, kBox, {0, 1.8f, 0}, {1, 1, 1}, 1},
        {kBox, {0, 2.2f, 0}, {1, 1, 1}, kCylinder, {0, 0, 0}, {1, 2, 0}, 0},
        {kSphere, {0, 0, 2.5f}, {1, 0, 0}, kCylinder, {0, 0, 0}, {1, 2, 0}, 1},
        {kCylinder, {0, 0, 0}, {1, 2, 0}, kSphere, {2.5f, 0, 0}, {1, 0, 0}, 0},
        // A cylinder is no box: the corner of its box misses the sphere.
        {kCylinder, {0, 0, 0}, {1, 2, 0}, kSphere, {1.25f, 1.25f, 0}, {0.3f, 0, 0}, 0},
    };
    int i = 0;
    for (const auto& c : cases)
    {
        OBJ_tdst_GameObject* a = Volume(c.a, c.posA, c.sizeA);
        OBJ_tdst_GameObject* b = Volume(c.b, c.posB, c.sizeB);
        EXPECT_EQ(COL_IntersectBVs(a, b), c.expected) << "case " << i;
        i++;
    }
}

TEST_F(BVTest, PointsInVolumes)
{
    OBJ_tdst_GameObject* box = Volume(kBox, {10, 0, 0}, {1, 1, 1});
    OBJ_tdst_GameObject* sphere = Volume(kSphere, {0, 10, 0}, {2, 0, 0});
    OBJ_tdst_GameObject* empty = Volume(kSphere, {0, 10, 0}, {0, 0, 0});
    OBJ_tdst_GameObject* cylinder = Volume(kCylinder, {0, 0, 10}, {2, 1, 0});
    const struct
    {
        OBJ_tdst_GameObject* object;
        MATH_tdst_Vector point;
        int32_t inside;
    } cases[] = {
        {box, {10.5f, 0, 0}, 1},     {box, {11, 0, 0}, 0},         // on a face
        {sphere, {0, 11.9f, 0}, 1},  {sphere, {0, 12, 0}, 0},      // exactly at r
        {empty, {0, 10, 0}, 0},      {cylinder, {2, 0, 10.5f}, 1}, // exactly at the radius
        {cylinder, {0, 0, 11}, 0},                                 // exactly at the half height
        {cylinder, {0, 0, 9.1f}, 1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(COL_IsPointInBV(c.object, &c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
        // The same point as the position of another object.
        OBJ_tdst_GameObject* probe = Volume(kBox, c.point, {1, 1, 1});
        EXPECT_EQ(COL_IsObjectCenterInBV(c.object, probe, 0), c.inside);
        EXPECT_EQ(COL_IsObjectCenterInBV(probe, c.object, 1), c.inside);
        probe->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
        EXPECT_EQ(COL_IsObjectCenterInBV(c.object, probe, 0), 0);
    }
}

TEST_F(BVTest, OrientedBoxTurnsWithTheObject)
{
    OBJ_tdst_GameObject* o = Volume(kBox, {0, 0, 0}, {1, 1, 1});
    // The volume holds the long form only on objects made with an oriented box.
    OBJ_BV_Resize(o, true);
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_OBBox;
    o->pst_BV->st_OBBMin = {-3, -0.5f, -0.5f};
    o->pst_BV->st_OBBMax = {3, 0.5f, 0.5f};
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    m->st_X = {0, 1, 0};
    m->st_Y = {-1, 0, 0};
    m->ul_Type |= MATH_Cul_Rotation;
    const MATH_tdst_Vector along = {0, 2.5f, 0}, across = {2.5f, 0, 0};
    EXPECT_EQ(COL_IsPointInBV(o, &along), 1);
    EXPECT_EQ(COL_IsPointInBV(o, &across), 0);
}

TEST_F(BVTest, FindObjectNearPoint)
{
    const MATH_tdst_Vector p = {0, 0, 0};
    EXPECT_EQ(COL_FindObjectNearPoint(nullptr, &p, 10.0f, 10, 0, 0), nullptr);
    OBJ_tdst_GameObject* far = Volume(kBox, {5, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(TAB_PairTable_Find(&m_world->st_ActivObjects, Ptr32<OBJ_tdst_GameObject>(far).Raw()));
    EXPECT_EQ(COL_FindObjectNearPoint(m_world, &p, 5.0f, 10, 0, 0), nullptr); // exactly at the distance
    EXPECT_EQ(COL_FindObjectNearPoint(m_world, &p, 5.5f, 10, 0, 0), far);
    Volume(kBox, {1, 0, 0}, {1, 1, 1});
    // The first of the table that is close enough, not the nearest.
    EXPECT_EQ(COL_FindObjectNearPoint(m_world, &p, 5.5f, 10, 0, 0), far);
}
} // namespace

namespace
{
TEST_F(BVTest, ObjectsIntersectByBroadPhaseBits)
{
    OBJ_tdst_GameObject* a = Volume(kBox, {0, 0, 0}, {1, 1, 1});
    OBJ_tdst_GameObject* b = Volume(kBox, {5, 0, 0}, {1, 1, 1});
    for (OBJ_tdst_GameObject* o : {a, b})
    {
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Detection | OBJ_C_StatusFlag_AI | OBJ_C_StatusFlag_Present;
        COL_BroadPhase_Add(m_world->pst_BroadPhase, o);
    }
    COL_BroadPhase_SortAxes(m_world->pst_BroadPhase);
    // Moved together after the sort: the volumes meet, the bits do not.
    OBJ_pst_GetGlobalMatrix(b)->st_T = {1.5f, 0, 0};
    EXPECT_EQ(COL_ObjectsIntersect(a, b, 0, 0, 1), 0);
    EXPECT_EQ(COL_ObjectsIntersect(a, b, 0, 0, 0), 1);
    COL_BroadPhase_SortAxes(m_world->pst_BroadPhase);
    EXPECT_EQ(COL_ObjectsIntersect(a, b, 0, 0, 1), 1);
}

TEST_F(BVTest, ObjectsIntersectByOrientedBoxes)
{
    // A long thin box turned a quarter: it reaches along world Y.
    OBJ_tdst_GameObject* rod = Volume(kBox, {0, 0, 0}, {3, 3, 3});
    OBJ_BV_Resize(rod, true);
    rod->ul_IdentityFlags |= OBJ_C_IdentityFlag_OBBox;
    rod->ul_StatusFlags |= OBJ_C_StatusFlag_AI;
    rod->pst_BV->st_OBBMin = {-3, -0.2f, -0.2f};
    rod->pst_BV->st_OBBMax = {3, 0.2f, 0.2f};
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(rod);
    m->st_X = {0, 1, 0};
    m->st_Y = {-1, 0, 0};
    m->ul_Type |= MATH_Cul_Rotation;
    OBJ_tdst_GameObject* along = Volume(kBox, {0, 2.5f, 0}, {0.1f, 0.1f, 0.1f});
    OBJ_tdst_GameObject* across = Volume(kBox, {2.5f, 0, 0}, {0.1f, 0.1f, 0.1f});
    EXPECT_EQ(COL_ObjectsIntersect(rod, across, 0, 0, 0), 1); // the volumes alone
    EXPECT_EQ(COL_ObjectsIntersect(rod, across, 1, 0, 0), 0);
    EXPECT_EQ(COL_ObjectsIntersect(rod, along, 1, 0, 0), 1);
    EXPECT_EQ(COL_ObjectsIntersect(across, rod, 0, 1, 0), 0); // the same with the roles given the other way
    // Both oriented: a second rod crossing the first at its far end.
    OBJ_tdst_GameObject* cross = Volume(kBox, {0, 2.5f, 0}, {3, 3, 3});
    OBJ_BV_Resize(cross, true);
    cross->ul_IdentityFlags |= OBJ_C_IdentityFlag_OBBox;
    cross->pst_BV->st_OBBMin = {-3, -0.2f, -0.2f};
    cross->pst_BV->st_OBBMax = {3, 0.2f, 0.2f};
    EXPECT_EQ(COL_ObjectsIntersect(rod, cross, 1, 1, 0), 1);
    OBJ_pst_GetGlobalMatrix(cross)->st_T = {0, 3.5f, 0};
    EXPECT_EQ(COL_ObjectsIntersect(rod, cross, 1, 1, 0), 0);
}
} // namespace
