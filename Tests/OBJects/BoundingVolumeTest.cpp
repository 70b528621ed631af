// Bounding volumes: conversions, merges and what OBJ_ComputeBV computes.
#include <cmath>
#include <cstring>

#include "Math/MATHmatrix.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"

namespace
{
using BoundingVolumeTest = WorldTest;

// The three kinds share one struct. A sphere keeps its centre in st_Min and its radius in
// st_Max.x, and the marker tells it from a box, so those fields can't be read as corners before
// the type is checked.
OBJ_tdst_BV Sphere(MATH_tdst_Vector c, float r)
{
    OBJ_tdst_BV bv{};
    bv.st_Min = c;
    bv.st_Max.x = r;
    OBJ_BV_SetMarker(&bv, OBJ_C_BV_SphereMarker);
    return bv;
}

OBJ_tdst_BV Cylinder(MATH_tdst_Vector c, float r, float h)
{
    // A cylinder is laid out as a sphere with its height in st_Max.y; the second marker replaces
    // the sphere's.
    OBJ_tdst_BV bv = Sphere(c, r);
    bv.st_Max.y = h;
    OBJ_BV_SetMarker(&bv, OBJ_C_BV_CylinderMarker);
    return bv;
}

// A box carries no marker. Its reference corners are filled as well, since conversions and
// computations keep both pairs.
OBJ_tdst_BV Box(MATH_tdst_Vector min, MATH_tdst_Vector max)
{
    OBJ_tdst_BV bv{};
    bv.st_Min = bv.st_RefMin = min;
    bv.st_Max = bv.st_RefMax = max;
    return bv;
}

// Writes what the object's form holds of the volume.
void SetBV(OBJ_tdst_GameObject* o, const OBJ_tdst_BV& bv)
{
    // The size must follow the identity flag: copying the long form into an object with the short
    // one would write past its block.
    std::memcpy(o->pst_BV.Get(), &bv, (o->ul_IdentityFlags & 0x80000) ? OBJ_C_BV_LongSize : OBJ_C_BV_ShortSize);
}

void ExpectVec(const MATH_tdst_Vector& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(BoundingVolumeConvert, Conversions)
{
    OBJ_tdst_BV bv = Cylinder({1, 2, 3}, 3, 4);
    OBJ_BV_Convert(&bv, OBJ_C_BV_Sphere);
    EXPECT_EQ(OBJ_BV_GetType(&bv), OBJ_C_BV_Sphere);
    // Radius 3 and height 4 give sqrt(9 + 16) = 5, so the height runs from the centre to one end
    // and is not the whole length.
    EXPECT_FLOAT_EQ(OBJ_BV_Radius(&bv), 5.0f);

    bv = Cylinder({1, 2, 3}, 3, 4);
    OBJ_BV_Convert(&bv, OBJ_C_BV_Box);
    EXPECT_EQ(OBJ_BV_GetType(&bv), OBJ_C_BV_Box);
    // x and y spread by the radius, 1 - 3 and 2 - 3, and z by the height, 3 - 4.
    ExpectVec(bv.st_Min, -2, -1, -1);
    ExpectVec(bv.st_Max, 4, 5, 7);
    ExpectVec(bv.st_RefMax, 4, 5, 7);

    bv = Sphere({1, 1, 1}, 2);
    OBJ_BV_Convert(&bv, OBJ_C_BV_Box);
    ExpectVec(bv.st_Min, -1, -1, -1);
    ExpectVec(bv.st_RefMax, 3, 3, 3);

    bv = Sphere({1, 1, 1}, 2);
    OBJ_BV_Convert(&bv, OBJ_C_BV_Cylinder);
    EXPECT_EQ(OBJ_BV_GetType(&bv), OBJ_C_BV_Cylinder);
    // The cylinder's height becomes the sphere's radius, enough to hold it along the axis.
    EXPECT_FLOAT_EQ(bv.st_Max.y, 2.0f);

    bv = Box({0, 0, 0}, {2, 4, 4});
    OBJ_BV_Convert(&bv, OBJ_C_BV_Sphere);
    EXPECT_EQ(OBJ_BV_GetType(&bv), OBJ_C_BV_Sphere);
    ExpectVec(bv.st_Min, 1, 2, 2);
    // Half the diagonal: sqrt(4 + 16 + 16) / 2 = 3, about the centre (1, 2, 2).
    EXPECT_FLOAT_EQ(OBJ_BV_Radius(&bv), 3.0f);

    bv = Box({0, 0, 0}, {2, 4, 4});
    // "Current" asks for no particular type and leaves the box as it is, while naming the box's
    // own type is fatal, as the next test shows.
    OBJ_BV_Convert(&bv, OBJ_C_BV_Current);
    EXPECT_EQ(OBJ_BV_GetType(&bv), OBJ_C_BV_Box);
}

TEST(BoundingVolumeConvert, ConvertingToItsOwnTypeOrAnUnknownOneIsFatal)
{
    struct Case
    {
        OBJ_tdst_BV bv;
        uint32_t type;
        const char* message;
    };
    // The first three rows name the volume's own type, 0 for a box, 1 for a sphere and 2 for a
    // cylinder. 7 is no type at all and has its own message.
    const Case cases[] = {
        {Box({0, 0, 0}, {1, 1, 1}), 0, "Cannot convert AABBox BV to that type."},
        {Sphere({0, 0, 0}, 1), 1, "Cannot convert spherical BV to that type."},
        {Cylinder({0, 0, 0}, 1, 1), 2, "Cannot convert cylinder BV to that type."},
        {Box({0, 0, 0}, {1, 1, 1}), 7, "Unknown BV type"},
    };
    for (Case c : cases)
    {
        try
        {
            OBJ_BV_Convert(&c.bv, c.type);
            // This is reached only if the conversion returns; a fatal error arrives here as an
            // exception.
            ADD_FAILURE() << "no fatal error for " << c.message;
        }
        catch (const FatalError& e)
        {
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

TEST_F(BoundingVolumeTest, MergeGrowsBoxesAndRefusesWhatItCannotMerge)
{
    OBJ_tdst_GameObject* a = Make(0);
    OBJ_tdst_GameObject* b = Make(0);
    OBJ_pst_GetGlobalMatrix(b)->st_T = {10, 0, 0};
    SetBV(a, Box({-1, -1, -1}, {1, 1, 1}));
    SetBV(b, Box({-1, -2, -1}, {1, 1, 3}));
    OBJ_MergeBVs(a, b);
    // The second box is moved by its object's position before the merge: its x range of -1 to 1
    // becomes 9 to 11. The result takes the lower y from it and keeps the lower x of the first.
    ExpectVec(a->pst_BV->st_Min, -1, -2, -1);
    ExpectVec(a->pst_BV->st_Max, 11, 1, 3);

    SetBV(b, Sphere({0, 0, 0}, 50));
    // A sphere merged into a box is passed over without an error, even one of radius 50. The pairs
    // below are fatal instead.
    OBJ_MergeBVs(a, b);
    ExpectVec(a->pst_BV->st_Max, 11, 1, 3);

    struct Pair
    {
        OBJ_tdst_BV a, b;
    };
    const Pair refused[] = {
        {Box({0, 0, 0}, {1, 1, 1}), Cylinder({0, 0, 0}, 1, 1)},
        {Sphere({0, 0, 0}, 1), Box({0, 0, 0}, {1, 1, 1})},
    };
    for (const Pair& p : refused)
    {
        SetBV(a, p.a);
        SetBV(b, p.b);
        try
        {
            OBJ_MergeBVs(a, b);
            ADD_FAILURE() << "merge accepted";
        }
        catch (const FatalError& e)
        {
            EXPECT_EQ(e.Message, "Operation not supported");
            EXPECT_EQ(e.Detail, "Modify OBJ_MergeBVs");
        }
    }
}

TEST_F(BoundingVolumeTest, ComputeConvertsANonEmptyVolumeOfAnotherTypeOnly)
{
    OBJ_tdst_GameObject* o = Make(0x80);
    SetBV(o, Box({0, 0, 0}, {2, 4, 4}));
    OBJ_ComputeBV(o, 0, OBJ_C_BV_Sphere);
    EXPECT_EQ(OBJ_BV_GetType(o->pst_BV), OBJ_C_BV_Sphere);
    EXPECT_FLOAT_EQ(OBJ_BV_Radius(o->pst_BV), 3.0f) << "not the unit volume: only converted";
}

TEST_F(BoundingVolumeTest, FrozenVolumeIsFilledOnlyWhenEmpty)
{
    OBJ_tdst_GameObject* o = Make(0x80);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_FrozenBV;
    SetBV(o, Box({0, 0, 0}, {5, 5, 5}));
    // A frozen volume that isn't empty is left alone, and the null result tells the caller that
    // nothing was computed.
    EXPECT_EQ(OBJ_ComputeBV(o, 0, OBJ_C_BV_Current), nullptr);
    ExpectVec(o->pst_BV->st_Max, 5, 5, 5);

    // An all-zero volume counts as empty, which overrides the freeze: the computation fills it
    // with the unit box.
    SetBV(o, OBJ_tdst_BV{});
    ASSERT_TRUE(OBJ_BV_IsEmpty(o));
    OBJ_ComputeBV(o, 1, OBJ_C_BV_Current);
    ExpectVec(o->pst_BV->st_Min, -1, -1, -1);
    ExpectVec(o->pst_BV->st_RefMax, 1, 1, 1);

    // The volume is no longer empty, so the freeze holds again and this call leaves it as it was.
    OBJ_ComputeBV(o, 1, OBJ_C_BV_Current);
    ExpectVec(o->pst_BV->st_Max, 1, 1, 1);
}

TEST_F(BoundingVolumeTest, ScaleValueScalesTheThreeAxesAndRecomputesTheVolume)
{
    OBJ_tdst_GameObject* o = Make(0x80);
    // Starting from an empty volume makes the later check meaningful: only a recomputation can
    // have filled it.
    SetBV(o, OBJ_tdst_BV{});
    ASSERT_TRUE(OBJ_BV_IsEmpty(o));
    OBJ_SetScaleValue(o, 2.0f);
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    EXPECT_TRUE(MATH_b_HasScale(m));
    EXPECT_FLOAT_EQ(m->f_ScaleX, 2.0f);
    EXPECT_FLOAT_EQ(m->f_ScaleZ, 2.0f);
    EXPECT_FALSE(OBJ_BV_IsEmpty(o)) << "the volume was computed";

    // A scale this close to 1 clears the scale that the call with 2 had set, sparing later code
    // the scaled path.
    OBJ_SetScaleValue(o, 1.00005f);
    EXPECT_FALSE(MATH_b_HasScale(OBJ_pst_GetGlobalMatrix(o))) << "near 1: no scale";
}

TEST_F(BoundingVolumeTest, UnitSphereAndEmptiness)
{
    OBJ_tdst_GameObject* o = Make(0x80);
    // A sphere of radius 0 is empty even though its marker is set. The computation keeps its type
    // and gives it the unit radius.
    SetBV(o, Sphere({0, 0, 0}, 0));
    EXPECT_TRUE(OBJ_BV_IsEmpty(o));
    OBJ_ComputeBV(o, 0, OBJ_C_BV_Current);
    EXPECT_EQ(OBJ_BV_GetType(o->pst_BV), OBJ_C_BV_Sphere);
    EXPECT_FLOAT_EQ(OBJ_BV_Radius(o->pst_BV), 1.0f);
    EXPECT_FALSE(OBJ_BV_IsEmpty(o));
}

TEST_F(BoundingVolumeTest, GlobalCentre)
{
    OBJ_tdst_GameObject* o = Make(0);
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    MATH_MakeRotationZ(m, 3.14159265f / 2, true);
    m->st_T = {10, 0, 0};
    // The position is written straight into the matrix, so the type bit that declares it is set
    // along with it.
    m->ul_Type |= MATH_Cul_Translation;
    SetBV(o, Sphere({1, 0, 0}, 1));
    MATH_tdst_Vector c;
    OBJ_BV_GetGlobalCenter(o, &c);
    // The quarter turn takes (1, 0, 0) to (0, 1, 0), and the position then adds 10 to x.
    EXPECT_NEAR(c.x, 10.0f, 1e-5f);
    EXPECT_NEAR(c.y, 1.0f, 1e-5f);
    SetBV(o, Box({0, 0, 0}, {2, 2, 2}));
    OBJ_BV_GetGlobalCenter(o, &c);
    // A box's centre is moved but not turned: (1, 1, 1) becomes (11, 1, 1), where a rotation would
    // have given x = 9.
    ExpectVec(c, 11, 1, 1);
}

TEST(BoundingVolumePoints, SphereGrowsToHoldAPoint)
{
    OBJ_tdst_BV bv = Sphere({0, 0, 0}, 1);
    const MATH_tdst_Vector inside = {0.5f, 0, 0}, outside = {3, 0, 0};
    OBJ_BV_SphereAddPoint(&bv, &inside, nullptr);
    EXPECT_FLOAT_EQ(OBJ_BV_Radius(&bv), 1.0f);
    OBJ_BV_SphereAddPoint(&bv, &outside, nullptr);
    // The sphere must span its old far side at -1 and the new point at 3, so the radius is 2 and
    // the centre moves to 1. Growing about the old centre would have needed 3.
    EXPECT_FLOAT_EQ(OBJ_BV_Radius(&bv), 2.0f);
    ExpectVec(bv.st_Min, 1, 0, 0);
}

TEST(BoundingVolumePoints, BoxAroundTheTurnedOrientedBox)
{
    OBJ_tdst_BV bv{};
    bv.st_OBBMin = {-1, -2, -3};
    bv.st_OBBMax = {1, 2, 3};
    MATH_tdst_Matrix m{};
    MATH_MakeRotationZ(&m, 3.14159265f / 2, true);
    OBJ_BV_BoxFromOBB(&bv, &m);
    // The quarter turn swaps the half sizes of x and y: x now reaches 2 and y only 1, while z
    // keeps its 3.
    EXPECT_NEAR(bv.st_Min.x, -2.0f, 1e-5f);
    EXPECT_NEAR(bv.st_Max.y, 1.0f, 1e-5f);
    EXPECT_NEAR(bv.st_RefMax.z, 3.0f, 1e-5f);
    OBJ_BV_SphereFromOBB(&bv);
    // The radius is the distance to a corner, sqrt(1 + 4 + 9), which no rotation changes.
    EXPECT_FLOAT_EQ(OBJ_BV_Radius(&bv), std::sqrt(14.0f));
}
} // namespace
