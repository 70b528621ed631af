// Bounding-volume, overlap and object-set built-ins in a small collision
// world, through the interpreter and directly.
#include "AIfunctions_col.h"
#include "BuiltinCollisionSupport.h"
#include "COLbroadphase.h"
#include "OBJBoundingvolume.h"
#include "Win32.h"

#include <set>

namespace
{
using namespace bt;

class BuiltinVolume : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        m_Target = MakeInWorld();
        Activate(m_Target, {-1, -2, -3}, {1, 2, 3});
        // A scripted object: the broad phase keeps its overlap list.
        m_Target->ul_StatusFlags |= OBJ_C_StatusFlag_AI;
        COL_AllocOverlapList(m_Target);
        AI_gpst_CurrentGameObject = m_Target;
    }
    // An object at the position with a unit box, in the broad phase.
    OBJ_tdst_GameObject* Neighbour(MATH_tdst_Vector position, uint8_t category)
    {
        OBJ_tdst_GameObject* o = MakeInWorld();
        OBJ_pst_GetGlobalMatrix(o)->st_T = position;
        Activate(o, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
        o->uc_Category = category;
        COL_AllocOverlapList(o);
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
        COL_BroadPhase_Add(m_World->pst_BroadPhase, o);
        return o;
    }
    static void MakeSphere(OBJ_tdst_GameObject* o, MATH_tdst_Vector centre, float radius)
    {
        OBJ_tdst_BV* bv = o->pst_BV;
        bv->st_Min = centre;
        bv->st_Max = {radius, 0, 0};
        OBJ_BV_SetMarker(bv, OBJ_C_BV_SphereMarker);
    }
    OBJ_tdst_GameObject* m_Target = nullptr;
};

TEST_F(BuiltinVolume, OverlapsComeFromTheBroadPhaseTheTargetEntersOnce)
{
    OBJ_tdst_GameObject* a = Neighbour({0.5f, 0, 0}, 1);
    Neighbour({0, 1, 0}, 2);
    OBJ_tdst_GameObject* c = Neighbour({0, 0, 2}, 1);
    Neighbour({9, 0, 0}, 1);
    ASSERT_FALSE(m_Target->ul_StatusFlags & OBJ_C_StatusFlag_Detection);
    EXPECT_EQ(Get(m_Target, 11000).Int(), 3);
    EXPECT_TRUE(m_Target->ul_StatusFlags & OBJ_C_StatusFlag_Detection);

    Local<uint32_t>(12) = 0xDEAD;
    EXPECT_EQ(Get(m_Target, 11002, {LocalRef(0, AI_C_TypeIdx_Int), Int(1), Int(0), Int(1)}).Int(), 2);
    // In the broad phase's order.
    const std::set<uint32_t> passing = {Local<uint32_t>(0), Local<uint32_t>(4)};
    EXPECT_EQ(passing, (std::set<uint32_t>{host::Addr32(a), host::Addr32(c)}));
    EXPECT_EQ(Local<uint32_t>(8), 0u);
    EXPECT_EQ(Local<uint32_t>(12), 0xDEADu);
    EXPECT_EQ(Get(m_Target, 11001, {Int(2), Int(0), Int(1)}).Int(), static_cast<int32_t>(host::Addr32(m_Objects[2])));
    EXPECT_EQ(Get(m_Target, 11001, {Int(4), Int(0), Int(1)}).Int(), 0);
}

TEST_F(BuiltinVolume, RadiiCornersAndChangesOfTheVolume)
{
    EXPECT_FLOAT_EQ(Get(m_Target, 11201).Float(), 3.0f);
    EXPECT_FLOAT_EQ(Get(m_Target, 11207).Float(), 1.0f);
    Call(m_Target, 11204, Vec(-4, -4, -4));
    Call(m_Target, 11206, Vec(5, 5, 5));
    EXPECT_VEC_NEAR(Get(m_Target, 11203).Vector(), -4, -4, -4, 0.0f);
    EXPECT_VEC_NEAR(Get(m_Target, 11205).Vector(), 5, 5, 5, 0.0f);
    EXPECT_VEC_NEAR(m_Target->pst_BV->st_Max, 5, 5, 5, 0.0f);

    // A sphere: its radius both ways, and no corner to set.
    MakeSphere(m_Target, {0, 0, 1}, 2.0f);
    // Only the short form is there: the box of an oriented volume is not.
    uint8_t before[OBJ_C_BV_ShortSize];
    std::memcpy(before, m_Target->pst_BV.Get(), sizeof before);
    Call(m_Target, 11204, Vec(-9, -9, -9));
    EXPECT_EQ(std::memcmp(before, m_Target->pst_BV.Get(), sizeof before), 0);
    EXPECT_FLOAT_EQ(AI_COLGetBVRadius(m_Target), 2.0f);
    EXPECT_FLOAT_EQ(Get(m_Target, 11207).Float(), 2.0f);
    MATH_tdst_Vector out;
    EXPECT_VEC_NEAR(*AI_COLGetBVMin(m_Target, &out), -2, -2, -2, 0.0f);
    EXPECT_VEC_NEAR(*AI_COLGetBVMax(m_Target, &out), 2, 2, 2, 0.0f);
}

TEST_F(BuiltinVolume, RandomPointsStayInTheVolumeAndDrawInStep)
{
    OBJ_pst_GetGlobalMatrix(m_Target)->st_T = {10, 0, 0};
    for (int i = 0; i < 20; i++)
    {
        const MATH_tdst_Vector p = Get(m_Target, 11202, {Int(i % 2)}).Vector();
        EXPECT_TRUE(p.x >= 9 && p.x <= 11 && p.y >= -2 && p.y <= 2 && p.z >= -3 && p.z <= 3);
        if (i % 2)
        {
            EXPECT_EQ(p.z, 0.0f);
        }
    }
    // A sphere draws three numbers unless the height is the middle.
    MakeSphere(m_Target, {0, 0, 0}, 1.0f);
    for (int32_t middle : {0, 1})
    {
        host::SRand(5);
        Get(m_Target, 11202, {Int(middle)});
        const int after = host::Rand();
        host::SRand(5);
        for (int k = 0; k < (middle ? 2 : 3); k++)
            host::Rand();
        EXPECT_EQ(after, host::Rand()) << middle;
    }
}

TEST_F(BuiltinVolume, VolumeTestsBetweenTwoObjects)
{
    OBJ_tdst_GameObject* near = Neighbour({0.25f, 0, 0}, 1);
    OBJ_tdst_GameObject* far = Neighbour({9, 0, 0}, 1);
    EXPECT_EQ(Get(m_Target, 11004, Obj(near)).Int(), 1);
    EXPECT_EQ(Get(m_Target, 11004, Obj(far)).Int(), 0);
    EXPECT_EQ(AI_COLObjectsIntersect(m_Target, nullptr), 0);
    EXPECT_EQ(Get(m_Target, 11110, Obj(near)).Int(), 1);
    EXPECT_EQ(Get(m_Target, 11110, Obj(far)).Int(), 0);
    // The target's position (0, 0, 0) lies in near's box, not in far's.
    EXPECT_EQ(AI_COLObjectInBV(m_Target, near), 1);
    EXPECT_EQ(AI_COLObjectInBV(m_Target, far), 0);
    EXPECT_EQ(Get(m_Target, 11117, Vec(0.5f, 1.5f, -2.5f)).Int(), 1);
    EXPECT_EQ(Get(m_Target, 11117, Vec(1.5f, 0, 0)).Int(), 0);
}

TEST_F(BuiltinVolume, FindObjectNearTakesTableOrder)
{
    OBJ_tdst_GameObject* first = Neighbour({3, 0, 0}, 1);
    Neighbour({1, 0, 0}, 1);
    EXPECT_EQ(Get(m_Target, 11116, Join({Vec(0.5f, 0, 0), {Float(3.0f), Int(1), Int(0), Int(1)}})).Int(),
              static_cast<int32_t>(host::Addr32(first)));
    EXPECT_EQ(Get(m_Target, 11116, Join({Vec(0.5f, 0, 0), {Float(3.0f), Int(2), Int(0), Int(1)}})).Int(), 0);
}

TEST_F(BuiltinVolume, ZoneTestsAndTheSetsTheyCollect)
{
    // An owner whose zone 0 is a box of side 4 about it, zone 1 a sphere.
    OBJ_tdst_GameObject* owner =
        Zoned(ZoneSetOf({BoxZone({-2, -2, -2}, {2, 2, 2}), SphereZone({0, 0, 0}, 1.0f)}), {0, 0, 0});
    OBJ_tdst_GameObject* inside = Neighbour({1, 1, 0}, 1);
    // Its volume reaches into the box zone; its position does not.
    OBJ_tdst_GameObject* outside = Neighbour({2.25f, 0, 0}, 1);
    EXPECT_EQ(Get(owner, 11104, Join({Obj(inside), {Int(0)}})).Int(), 1);
    EXPECT_EQ(Get(owner, 11104, Join({Obj(outside), {Int(0)}})).Int(), 0);
    EXPECT_EQ(Get(owner, 11104, Join({Obj(inside), {Int(1)}})).Int(), 0);
    EXPECT_EQ(Get(owner, 11103, Join({Obj(outside), {Int(0)}})).Int(), 1);
    EXPECT_EQ(Get(owner, 11112, Join({Obj(inside), {Int(0)}})).Int(), 1);

    // Positions in zone 0 (test code 251): the target too, the owner not.
    EXPECT_EQ(Get(owner, 11105, {LocalRef(0, AI_C_TypeIdx_Int), Int(0), Int(1), Int(0), Int(1)}).Int(), 1);
    EXPECT_EQ(Local<uint32_t>(0), host::Addr32(inside));
    uint32_t objects[8] = {};
    EXPECT_EQ(AI_COLCollectObjects(owner, objects, 0, 0x100 | 251, -1, 0, 0), 2);
    EXPECT_EQ(objects[0], host::Addr32(m_Target));
    EXPECT_EQ(objects[1], host::Addr32(inside));
    // A zone-against-zone code needs a target with zones of that kind.
    EXPECT_EQ(AI_COLCollectObjects(m_Target, objects, 0, 5, -1, 0, 0), 0);
    EXPECT_EQ(Get(m_Target, 11108, {LocalRef(0, AI_C_TypeIdx_Int), Int(0), Int(-1), Int(0), Int(0)}).Int(), 1);
    EXPECT_EQ(Local<uint32_t>(0), host::Addr32(owner));

    // Zone against zone, and a segment swept over no movement: the segment.
    OBJ_tdst_GameObject* other = Zoned(ZoneSetOf({SphereZone({0, 0, 0}, 1.0f)}), {2.5f, 0, 0});
    EXPECT_EQ(AI_COLZonesIntersect(owner, other, 0, 0), 1);
    EXPECT_EQ(AI_COLZonesIntersect(owner, other, 1, 0), 0);
    MATH_tdst_Vector a = {0, 0, 0}, b = {5, 0, 0}, c = {0, 5, 0};
    EXPECT_EQ(Get(owner, 11043, Join({Vec(a), Vec(b), Obj(other), {Int(0)}})).Int(), 1);
    EXPECT_EQ(Get(owner, 11043, Join({Vec(a), Vec(c), Obj(other), {Int(0)}})).Int(), 0);
    EXPECT_EQ(AI_COLCollectZonesOnSegment(owner, objects, 4, &a, &b, 0, -1, 0, 0), 1);
    EXPECT_EQ(objects[0], host::Addr32(other));
}

TEST_F(BuiltinVolume, EveryTouchingTriangleWritesItsObject)
{
    // A fan of three triangles about the origin, all touching the sphere.
    fix::Cob fan;
    fan.Kind = 5;
    fan.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    fan.FaceNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    fan.Elements = {{0, 0, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}}};
    OBJ_tdst_GameObject* mesh = Solid({fan}, {5, 0, 0}, {-1, -1, -0.1f}, {1, 1, 0.1f});
    OBJ_tdst_GameObject* box = Solid({BoxCob({-1, -1, -1}, {1, 1, 1})}, {5, 3, 0}, {-1, -1, -1}, {1, 1, 1});
    const Nodes args = Join({{LocalRef(0, AI_C_TypeIdx_Int)}, Vec(5, 0, 0), {Float(0.5f), Int(-1), Int(0), Int(0)}});
    Local<uint32_t>(12) = 0xDEAD;
    EXPECT_EQ(Get(m_Target, 11039, Join({args, {Int(0), Int(10)}})).Int(), 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Local<uint32_t>(4 * i), host::Addr32(mesh));
    EXPECT_EQ(Local<uint32_t>(12), 0xDEADu);
    // Only two fit; all three count.
    EXPECT_EQ(Get(m_Target, 11039, Join({args, {Int(0), Int(2)}})).Int(), 3);
    MATH_tdst_Vector centre = {5, 3.5f, 0};
    uint32_t objects[4] = {};
    EXPECT_EQ(AI_COLCollectObjectsNearColMaps(m_Target, objects, &centre, 1.0f, -1, 0, 0, 0, 4), 1);
    EXPECT_EQ(objects[0], host::Addr32(box));
}
} // namespace
