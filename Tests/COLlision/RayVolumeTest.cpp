// Ray tests against bounding volumes, the volume ray cast and the stillness
// test.
#include <gtest/gtest.h>

#include "COLcontext.h"
#include "COLrayvolume.h"
#include "COLstruct.h"
#include "DYNstruct.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"

namespace
{
// Checks ray tests against sphere, box and cylinder volumes, first one at a time and then through
// a cast over a table of objects, and after that the stillness test. The shape helpers build an
// object at a position, write its volume and append it to the shared table, so a cast sees the
// objects made so far in creation order. The cast takes its maximum from the shared distance
// member and writes the hit distance back there, so a test reads that member straight after the
// cast.
class RayVolumeTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        TAB_PtrTable_Init(&m_table, 8, 0.1f);
    }
    void TearDown() override
    {
        // The table goes before the world, the reverse of the set-up order.
        TAB_Destroy(&m_table);
        WorldTest::TearDown();
    }

    OBJ_tdst_GameObject* At(MATH_tdst_Vector pos)
    {
        // The volume helpers write through pst_BV unchecked, so these flags must give the object a
        // bounding volume as well as a matrix.
        OBJ_tdst_GameObject* o = Make(0x1000 | 0x2000);
        OBJ_pst_GetGlobalMatrix(o)->st_T = pos;
        // The cast passes over objects without this bit, as the test that clears it shows.
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        TAB_PtrTable_Append(&m_table, Ptr32<OBJ_tdst_GameObject>(o).Raw());
        return o;
    }
    OBJ_tdst_GameObject* Box(MATH_tdst_Vector pos, MATH_tdst_Vector min, MATH_tdst_Vector max)
    {
        OBJ_tdst_GameObject* o = At(pos);
        // The corners are relative to pos: corners of -1 and 1 at x = 5 put the near face at 4.
        o->pst_BV->st_Min = min;
        o->pst_BV->st_Max = max;
        return o;
    }
    OBJ_tdst_GameObject* Sphere(MATH_tdst_Vector pos, float r)
    {
        OBJ_tdst_GameObject* o = At(pos);
        o->pst_BV->st_Min = {0, 0, 0};
        // A sphere keeps its radius in st_Max.x; the marker is what makes the volume read as a
        // sphere instead of a box.
        o->pst_BV->st_Max.x = r;
        OBJ_BV_SetMarker(o->pst_BV, OBJ_C_BV_SphereMarker);
        return o;
    }
    OBJ_tdst_GameObject* Cylinder(MATH_tdst_Vector pos, float r, float h)
    {
        OBJ_tdst_GameObject* o = At(pos);
        o->pst_BV->st_Min = {0, 0, 0};
        o->pst_BV->st_Max.x = r;
        // A cylinder adds its height in st_Max.y, next to the radius in st_Max.x.
        o->pst_BV->st_Max.y = h;
        OBJ_BV_SetMarker(o->pst_BV, OBJ_C_BV_CylinderMarker);
        return o;
    }
    OBJ_tdst_GameObject* Cast(MATH_tdst_Vector origin, MATH_tdst_Vector dir, float max, int32_t skip = 1)
    {
        // The limit goes in and the hit distance comes out through the same member, so it must be
        // set again before each cast. A skip of 1 leaves out objects flagged as copied on
        // duplicate; 0 lets them take part.
        m_distance = max;
        return COL_RayCastVolumes(&m_table, &origin, &dir, &m_distance, 10, 0, 0, skip);
    }

    TAB_tdst_Table m_table{};
    float m_distance = 0.0f;
};

const MATH_tdst_Vector kOrigin = {0, 0, 0};
const MATH_tdst_Vector kX = {1, 0, 0};

TEST_F(RayVolumeTest, SphereVolumes)
{
    float d = 0.0f;
    // Ahead: hit at the near surface.
    EXPECT_EQ(COL_RayHitsSphereVolume(&kOrigin, &kX, Sphere({5, 0, 0}, 1), &d, 10.0f), 1);
    EXPECT_FLOAT_EQ(d, 4.0f);
    // Wholly behind the origin: out before the exact test.
    EXPECT_EQ(COL_RayHitsSphereVolume(&kOrigin, &kX, Sphere({-5, 0, 0}, 1), &d, 10.0f), 0);
    // Beyond the maximum.
    EXPECT_EQ(COL_RayHitsSphereVolume(&kOrigin, &kX, Sphere({12, 0, 0}, 1), &d, 10.0f), 0);
    // From inside: a hit at -1.
    EXPECT_EQ(COL_RayHitsSphereVolume(&kOrigin, &kX, Sphere({0.5f, 0, 0}, 1), &d, 10.0f), 1);
    // The value is exactly -1, which no surface ahead of the origin can give, so a caller can tell
    // an inside hit from a real distance.
    EXPECT_EQ(d, -1.0f);
}

TEST_F(RayVolumeTest, BoxVolumesMoveButDoNotTurn)
{
    float d = 0.0f;
    OBJ_tdst_GameObject* o = Box({5, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    // A quarter turn about Z leaves the volume where the translation puts it.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    m->st_X = {0, 1, 0};
    m->st_Y = {-1, 0, 0};
    m->ul_Type |= MATH_Cul_Rotation;
    EXPECT_EQ(COL_RayHitsBoxVolume(&kOrigin, &kX, o, &d, 10.0f), 1);
    EXPECT_FLOAT_EQ(d, 4.0f);
    // Reachable only at 12 with a maximum of 10: the axis test rejects it.
    const MATH_tdst_Vector min = {12, -1, -1}, max = {14, 1, 1};
    // A value no hit here could give shows that a miss leaves the caller's distance untouched.
    d = 99.0f;
    EXPECT_EQ(COL_RayHitsBox(&kOrigin, &kX, &min, &max, &d, 10.0f), 0);
    EXPECT_EQ(d, 99.0f);
    // Off to the side on Y.
    const MATH_tdst_Vector side0 = {2, 3, -1}, side1 = {4, 5, 1};
    // The ray stays at y = 0 while the box spans y 3 to 5.
    EXPECT_EQ(COL_RayHitsBox(&kOrigin, &kX, &side0, &side1, &d, 10.0f), 0);
    // A ray going down X from the far side.
    const MATH_tdst_Vector from = {20, 0, 0}, back = {-1, 0, 0};
    EXPECT_EQ(COL_RayHitsBox(&from, &back, &min, &max, &d, 10.0f), 1);
    // Coming from x = 20 the ray enters through the max face at 14, so 20 - 14 = 6.
    EXPECT_FLOAT_EQ(d, 6.0f);
}

TEST_F(RayVolumeTest, CylinderVolumes)
{
    OBJ_tdst_GameObject* c = Cylinder({0, 0, 0}, 1, 1);
    // Horizontally inside: a hit, however high the origin.
    const MATH_tdst_Vector high = {0.5f, 0, 50}, up = {0, 0, 1};
    EXPECT_EQ(COL_RayHitsCylinderVolume(&high, &up, c, 1.0f), 1);
    const MATH_tdst_Vector side = {-5, 0, 0}, above = {-5, 0, 3};
    // The near side is at x = -1, 4 away from the origin at -5: inside a maximum of 10, outside
    // one of 3. The last ray runs at z = 3, over a cylinder of height 1.
    EXPECT_EQ(COL_RayHitsCylinderVolume(&side, &kX, c, 10.0f), 1);
    EXPECT_EQ(COL_RayHitsCylinderVolume(&side, &kX, c, 3.0f), 0);
    EXPECT_EQ(COL_RayHitsCylinderVolume(&above, &kX, c, 10.0f), 0);
}

TEST_F(RayVolumeTest, CastReturnsTheNearestInEitherOrder)
{
    // The sphere is hit at 4.5 and the box at 3. With the sphere first in the table, a later and
    // nearer hit must replace the one already found; the second round swaps the order, so a later
    // and farther hit must not.
    OBJ_tdst_GameObject* far = Sphere({5, 0, 0}, 0.5f);
    OBJ_tdst_GameObject* near = Box({3, 0, 0}, {0, -1, -1}, {1, 1, 1});
    EXPECT_EQ(Cast(kOrigin, kX, 20.0f), near);
    EXPECT_FLOAT_EQ(m_distance, 3.0f);
    TAB_Clear(&m_table);
    TAB_PtrTable_Append(&m_table, Ptr32<OBJ_tdst_GameObject>(near).Raw());
    TAB_PtrTable_Append(&m_table, Ptr32<OBJ_tdst_GameObject>(far).Raw());
    EXPECT_EQ(Cast(kOrigin, kX, 20.0f), near);
    // Both surfaces lie beyond 2, so there is no winner.
    EXPECT_EQ(Cast(kOrigin, kX, 2.0f), nullptr);
}

TEST_F(RayVolumeTest, CastSkipsInactiveSkippedAndInsideHits)
{
    OBJ_tdst_GameObject* inactive = Sphere({2, 0, 0}, 0.5f);
    // Its surface at 1.5 is the nearest ahead, so it would win if the missing bit were not
    // respected.
    inactive->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    OBJ_tdst_GameObject* copied = Sphere({3, 0, 0}, 0.5f);
    copied->ul_StatusFlags |= OBJ_C_StatusFlag_CopiedOnDuplicate;
    Sphere({0, 0, 0}, 1); // holds the origin: no distance, no winner
    OBJ_tdst_GameObject* cylinder = Cylinder({6, 0, 0}, 0.5f, 1);
    OBJ_tdst_GameObject* box = Box({8, 0, 0}, {0, -1, -1}, {1, 1, 1});
    // The cylinder is tested as one: its distance lets it win over the box.
    EXPECT_EQ(Cast(kOrigin, kX, 20.0f), cylinder);
    EXPECT_FLOAT_EQ(m_distance, 5.5f);
    // With skipping off, the copied sphere wins at 3 - 0.5 = 2.5, ahead of the cylinder at 5.5.
    EXPECT_EQ(Cast(kOrigin, kX, 20.0f, 0), copied);
    cylinder->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    EXPECT_EQ(Cast(kOrigin, kX, 20.0f), box);
}

TEST_F(RayVolumeTest, Stillness)
{
    EXPECT_EQ(COL_IsObjectStill(nullptr), 1);
    EXPECT_EQ(COL_IsObjectStill(At({0, 0, 0})), 1); // no zone set
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x200);
    COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
    ASSERT_TRUE(set->pst_PreviousMatrix);
    *set->pst_PreviousMatrix.Get() = *OBJ_pst_GetGlobalMatrix(o);
    const struct
    {
        float moved;
        int32_t still;
    } cases[] = {{0.0f, 1}, {0.00005f, 1}, {-0.00005f, 1}, {0.0002f, 0}, {-0.0002f, 0}};
    for (const auto& c : cases)
    {
        // Starting from the stored position each time keeps the offsets from adding up. The cases
        // place the limit between 0.00005 and 0.0002, in both directions.
        OBJ_pst_GetGlobalMatrix(o)->st_T = set->pst_PreviousMatrix->st_T;
        OBJ_pst_GetGlobalMatrix(o)->st_T.x += c.moved;
        EXPECT_EQ(COL_IsObjectStill(o), c.still) << c.moved;
    }
}

TEST_F(RayVolumeTest, StillnessOfATurningBody)
{
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x200 | 0x4);
    COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
    *set->pst_PreviousMatrix.Get() = *OBJ_pst_GetGlobalMatrix(o);
    DYN_tdst_Dyna* dyna = COL_pst_GetDyna(o);
    ASSERT_TRUE(dyna);
    // The matrix equals the stored one from here on, so only the rotation can change the answer.
    EXPECT_EQ(COL_IsObjectStill(o), 1); // no rotation record
    // The rotation record exists only once the flag has gone through DYN_SetFlags, which takes the
    // new flags and then the old ones.
    DYN_SetFlags(dyna, dyna->ul_Flags | DYN_C_Rotation, dyna->ul_Flags);
    ASSERT_TRUE(dyna->pst_Rotation);
    dyna->pst_Rotation->st_AngularMomentum = {0, 0, 0};
    EXPECT_EQ(COL_IsObjectStill(o), 1);
    // Angular momentum alone makes a body count as moving, even though its matrix has not changed.
    dyna->pst_Rotation->st_AngularMomentum = {0, 0.001f, 0};
    EXPECT_EQ(COL_IsObjectStill(o), 0);
}
} // namespace
