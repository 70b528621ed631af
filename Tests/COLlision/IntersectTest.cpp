// The intersection primitives at their deciding edges: touching volumes,
// rays from inside or along the surface, ties and rejected ends.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "COLinter.h"

namespace
{
// Feeds small hand-computed shapes to the collision library's intersection functions and compares
// results at the limits where an answer flips. Most checks sit in one table of named lambdas, each
// of which builds its input, makes one call and reduces the outcome to an integer; a single test
// runs the table. The tests after it cover functions that also return contact points, normals and
// codes, which are read once a hit is confirmed. The box, the axes and the triangle are shared
// constants that the calls take by address.
MATH_tdst_Vector V(float x, float y, float z)
{
    return {x, y, z};
}

// The single integer has to cover calls with several outputs. Such cases either return 1 when all
// parts agree, or pack two values as first * 10 + second.
struct Case
{
    std::string name;
    std::function<int32_t()> run;
    int32_t expected;
};

// These stand at namespace scope, so the lambdas below can use them without capturing anything.
const MATH_tdst_Vector kMin = V(0, 0, 0), kMax = V(2, 2, 2);
const MATH_tdst_Vector kX = V(1, 0, 0), kY = V(0, 1, 0), kZ = V(0, 0, 1);
// A counter-clockwise triangle seen from above, in the plane z = 0.
const MATH_tdst_Vector kT0 = V(0, 0, 0), kT1 = V(4, 0, 0), kT2 = V(0, 4, 0);

std::vector<Case> Cases()
{
    return {
        {"point on the box boundary is inside",
         []
         {
             // x = 2 and z = 0 both lie on faces, so the upper and the lower bound count as
             // inside.
             auto p = V(2, 1, 0);
             return COL_IsPointInBox(&kMin, &kMax, &p);
         },
         1},
        {"point beyond the box",
         []
         {
             auto p = V(2.001f, 1, 1);
             return COL_IsPointInBox(&kMin, &kMax, &p);
         },
         0},
        {"point at the sphere radius is outside",
         []
         {
             // The distance equals the radius, and the sphere test is strict where the box test is
             // not.
             auto p = V(1, 0, 0), c = V(0, 0, 0);
             return COL_IsPointInSphere(&p, 1.0f, &c);
         },
         0},
        {"point in the box grown by the margin",
         []
         {
             // The grown box ends at 2.5, so the point is on its corner edge. It is about 0.71
             // from the real edge, more than the margin: the box grows square, not rounded.
             auto p = V(2.5f, 2.5f, 1);
             return COL_IsPointInBoxWithMargin(&p, 0.5f, &kMin, &kMax);
         },
         1},
        {"touching boxes overlap",
         []
         {
             // The boxes share just the plane x = 2. For axis-aligned boxes that is an overlap,
             // unlike for spheres or oriented boxes below.
             auto a = V(2, 0, 0), b = V(3, 2, 2);
             return COL_BoxesOverlap(&kMin, &kMax, &a, &b);
         },
         1},
        {"touching spheres do not",
         []
         {
             auto a = V(0, 0, 0), b = V(3, 0, 0);
             return COL_SpheresOverlap(&a, 1.0f, &b, 2.0f);
         },
         0},
        {"touching oriented box does not overlap",
         []
         {
             // Centre 3 and half size 1 start this box at x = 2, right on the other's face;
             // touching does not count here.
             auto c = V(3, 1, 1), e = V(1, 1, 1);
             return COL_BoxOverlapsOBB(&kMin, &kMax, &c, &kX, &kY, &kZ, &e);
         },
         0},
        {"oriented box just inside the touch overlaps",
         []
         {
             auto c = V(2.999f, 1, 1), e = V(1, 1, 1);
             return COL_BoxOverlapsOBB(&kMin, &kMax, &c, &kX, &kY, &kZ, &e);
         },
         1},
        {"turned oriented box beside the corner",
         []
         {
             // Turned by 45 degrees, the box reaches 1.414 each way along x and y. From centre 3.5
             // it starts at 2.086, past the face at 2.
             const float s = 0.70710678f;
             auto c = V(3.5f, 3.5f, 1), a0 = V(s, s, 0), a1 = V(-s, s, 0), e = V(1, 1, 1);
             return COL_BoxOverlapsOBB(&kMin, &kMax, &c, &a0, &a1, &kZ, &e);
         },
         0},
        {"sphere touching the box face does not overlap",
         []
         {
             auto c = V(3, 1, 1);
             return COL_SphereOverlapsBox(&c, 1.0f, &kMin, &kMax);
         },
         0},
        {"cylinder on the middle of a wide box's top",
         []
         {
             // The axis is 10 away from the side walls, so the overlap has to be found over the
             // inside of the top face. The cylinder reaches 1.5 down from z = 1, to -0.5, below
             // the top at 0.
             auto lo = V(-10, -10, -1), hi = V(10, 10, 0), c = V(0, 0, 1);
             return COL_CylinderOverlapsBox(&c, 0.5f, 1.5f, &lo, &hi);
         },
         1},
        {"cylinder beyond the box's corner by more than its radius",
         []
         {
             // The axis is 0.8 past the corner in x and in y, about 1.13 away and beyond the
             // radius 1. Taken singly, 0.8 would be within it, so the corner needs the true
             // distance.
             auto c = V(2.8f, 2.8f, 1);
             return COL_CylinderOverlapsBox(&c, 1.0f, 5.0f, &kMin, &kMax);
         },
         0},
        {"cylinder within its radius of the corner",
         []
         {
             // 0.5 in both directions is about 0.71, within the radius 1.
             auto c = V(2.5f, 2.5f, 1);
             return COL_CylinderOverlapsBox(&c, 1.0f, 5.0f, &kMin, &kMax);
         },
         1},
        {"cylinders touching side by side overlap",
         []
         {
             // Touches in both senses at once: 3 apart sideways with radii 1 + 2, and 2 apart in
             // height with half heights 1 + 1.
             auto a = V(0, 0, 0), b = V(3, 0, 2);
             return COL_CylindersOverlap(&a, 1, 1, &b, 2, 1);
         },
         1},
        {"ray from inside the box",
         []
         {
             COL_tdst_MinMax box = {kMin, kMax};
             auto o = V(1, 1, 1);
             MATH_tdst_Vector hit;
             float d = 0;
             const int32_t r = COL_RayIntersectBox(&o, &kX, &box, &hit, 10.0f, &d);
             // A start inside counts as a hit, marked by distance -1 with the start itself as the
             // hit point. Callers must expect this negative distance.
             return r == 1 && d == -1.0f && hit.x == 1.0f ? 1 : 0;
         },
         1},
        {"ray on an edge reports the earlier axis",
         []
         {
             COL_tdst_MinMax box = {kMin, kMax};
             auto o = V(-1, -1, 1), dir = V(1, 1, 0);
             float d = 0;
             // The ray enters the x and y slabs at the same moment. Return code 1 and a distance
             // of 1 pack to 11; the cast drops a fraction.
             return COL_RayIntersectBox(&o, &dir, &box, nullptr, 10.0f, &d) * 10 + static_cast<int32_t>(d);
         },
         11},
        {"ray parallel to a slab outside it misses",
         []
         {
             COL_tdst_MinMax box = {kMin, kMax};
             // With y fixed at 3 and no movement along y, the ray cannot enter the slab from 0 to
             // 2. Null is accepted for both the hit point and the distance.
             auto o = V(-1, 3, 1);
             return COL_RayIntersectBox(&o, &kX, &box, nullptr, 10.0f, nullptr);
         },
         0},
        {"box hit beyond the maximum distance misses",
         []
         {
             COL_tdst_MinMax box = {kMin, kMax};
             // The near face is 5 away, just past the limit of 4.9.
             auto o = V(-5, 1, 1);
             return COL_RayIntersectBox(&o, &kX, &box, nullptr, 4.9f, nullptr);
         },
         0},
        {"ray from inside the sphere",
         []
         {
             // Same convention as for the box: a hit at distance -1.
             auto o = V(0.5f, 0, 0), c = V(0, 0, 0);
             float d = 0;
             return COL_RayIntersectSphere(&o, &kX, &c, 1.0f, nullptr, 10.0f, &d) == 1 && d == -1.0f ? 1 : 0;
         },
         1},
        {"ray from the sphere's surface hits at 0",
         []
         {
             auto o = V(-1, 0, 0), c = V(0, 0, 0);
             // Starts at 5, so a distance that was not written would fail the check. A start on
             // the surface is a hit at 0, not the -1 of a start inside.
             float d = 5;
             return COL_RayIntersectSphere(&o, &kX, &c, 1.0f, nullptr, 10.0f, &d) == 1 && d == 0.0f ? 1 : 0;
         },
         1},
        {"sphere behind the ray",
         []
         {
             // The line would meet the sphere at -2 and -4, both behind the start.
             auto o = V(3, 0, 0), c = V(0, 0, 0);
             float d;
             return COL_RayIntersectSphere(&o, &kX, &c, 1.0f, nullptr, 10.0f, &d);
         },
         0},
        {"ray in the triangle's plane misses",
         []
         {
             // The line crosses the triangle, but runs parallel to its plane, so there is no
             // single point to report.
             auto o = V(-1, 1, 0);
             float d;
             return COL_RayIntersectTriangle(&o, &kX, &kT0, &kT1, &kT2, &d, nullptr, 0);
         },
         0},
        {"ray through the triangle's edge hits",
         []
         {
             // (2, 2) lies on the edge t1-t2, where x + y = 4; edges belong to the triangle here.
             auto o = V(2, 2, 5), dir = V(0, 0, -1);
             float d = 0;
             return COL_RayIntersectTriangle(&o, &dir, &kT0, &kT1, &kT2, &d, nullptr, 0) == 1 && d == 5.0f ? 1 : 0;
         },
         1},
        {"triangle behind the origin",
         []
         {
             auto o = V(1, 1, -5), dir = V(0, 0, -1);
             float d;
             return COL_RayIntersectTriangle(&o, &dir, &kT0, &kT1, &kT2, &d, nullptr, 0);
         },
         0},
        {"triangle behind the origin with no distance asked",
         []
         {
             auto o = V(1, 1, -5), dir = V(0, 0, -1);
             // The plane is met at -5, as in the case before, yet this call returns 1: with a null
             // distance and a last argument of 1, a triangle behind the start is not ruled out.
             return COL_RayIntersectTriangle(&o, &dir, &kT0, &kT1, &kT2, nullptr, nullptr, 1);
         },
         1},
        {"ray along the cylinder's axis is ignored",
         []
         {
             // The ray passes 0.5 from the axis, inside the radius 1, and goes through both ends.
             // It still returns 0, so the end caps are not hit by such a ray.
             auto o = V(0.5f, 0, -5), c = V(0, 0, 0);
             return COL_RayIntersectCylinder(&o, &kZ, &c, &kZ, 1, 2, 100, nullptr, nullptr, nullptr);
         },
         0},
        {"ray from inside the cylinder never hits",
         []
         {
             // Differs from the box and the sphere, which report a start inside as a hit at -1.
             auto o = V(0, 0, 0), c = V(0, 0, 0);
             return COL_RayIntersectCylinder(&o, &kX, &c, &kZ, 1, 2, 100, nullptr, nullptr, nullptr);
         },
         0},
        {"ray across the cylinder's side",
         []
         {
             // From x = -5 to the side at x = -1 is 4. The last output is the height of the hit
             // along the axis, 1 above the centre.
             auto o = V(-5, 0, 1), c = V(0, 0, 0);
             float d = 0, h = 0;
             const int32_t r = COL_RayIntersectCylinder(&o, &kX, &c, &kZ, 1, 2, 100, &d, nullptr, &h);
             return r == 1 && d == 4.0f && h == 1.0f ? 1 : 0;
         },
         1},
        {"short segment against a sphere",
         []
         {
             // Both ends are within 0.01 of the centre, so the surface at radius 1 is not crossed.
             auto a = V(0, 0, 0), b = V(0.01f, 0, 0), c = V(0, 0, 0);
             float t1, t2;
             return COL_SegmentIntersectSphere(&a, &b, &c, 1, &t1, &t2, nullptr, nullptr);
         },
         0},
        {"segment through a sphere: far crossing first",
         []
         {
             auto a = V(-2, 0, 0), b = V(2, 0, 0), c = V(0, 0, 0);
             float t1 = 0, t2 = 0;
             const int32_t r = COL_SegmentIntersectSphere(&a, &b, &c, 1, &t1, &t2, nullptr, nullptr);
             // The values are fractions of the segment, which is 4 long: x = 1 is at 0.75 and x =
             // -1 at 0.25. The far one comes first.
             return r == 2 && t1 == 0.75f && t2 == 0.25f ? 1 : 0;
         },
         1},
        {"tangent segment",
         []
         {
             auto a = V(-2, 1, 0), b = V(2, 1, 0), c = V(0, 0, 0);
             float t1 = 0, t2 = 0;
             // The segment touches at (0, 1, 0), halfway along, and one crossing is counted, not
             // two equal ones.
             return COL_SegmentIntersectSphere(&a, &b, &c, 1, &t1, &t2, nullptr, nullptr) == 1 && t1 == 0.5f;
         },
         1},
        {"segment leaving the sphere: the one crossing",
         []
         {
             auto a = V(0, 0, 0), b = V(2, 0, 0), c = V(0, 0, 0);
             float t1 = 0, t2 = 0;
             // The other solution lies at x = -1, before the segment starts. The crossing that
             // remains, x = 1 or half of the length, goes into the first output.
             return COL_SegmentIntersectSphere(&a, &b, &c, 1, &t1, &t2, nullptr, nullptr) == 1 && t1 == 0.5f;
         },
         1},
        {"segment ending on the triangle is rejected",
         []
         {
             // The end lies exactly on the triangle's plane. This test leaves both ends out, so
             // the segment has to pass through.
             auto a = V(1, 1, 1), b = V(1, 1, 0), p = V(0, 0, 0);
             uint8_t e = 9;
             return COL_SegmentIntersectTriangle(&a, &b, &kT0, &kT1, &kT2, &kZ, &p, &e);
         },
         0},
        {"segment starting on the triangle is rejected",
         []
         {
             auto a = V(1, 1, 0), b = V(1, 1, -1), p = V(0, 0, 0);
             uint8_t e = 9;
             return COL_SegmentIntersectTriangle(&a, &b, &kT0, &kT1, &kT2, &kZ, &p, &e);
         },
         0},
        {"segment ending on a plane is accepted",
         []
         {
             // d is the step from start to end, not the end point. It reaches the plane after its
             // full length, which is still accepted, unlike in the triangle test.
             auto a = V(1, 1, 1), d = V(0, 0, -1), p = V(0, 0, 0);
             return COL_SegmentIntersectPlane(&a, &d, &p, &kZ, nullptr);
         },
         1},
        {"segment ending on a rectangle is accepted",
         []
         {
             COL_tdst_Rectangle r = {V(0, 0, 0), kZ, V(2, 0, 0), V(0, 2, 0)};
             // The full step ends at (1, 1, 0), in the middle of the 2 by 2 rectangle.
             auto a = V(1, 1, 1), d = V(0, 0, -1);
             return COL_SegmentIntersectRectangle(&a, &d, &r);
         },
         1},
        {"point inside a triangle whose winding disagrees with the normal: edge 0",
         []
         {
             auto p = V(1, 1, 0), n = V(0, 0, -1);
             uint8_t e = 9;
             // Against a normal pointing the other way an inside point seems to be outside every
             // edge, and edge 0 is the one reported. The edge starts at 9, so a result of 0 also
             // shows that it was written.
             return COL_IsPointInTriangle(&p, &kT0, &kT1, &kT2, &n, &e) * 10 + e;
         },
         0},
        {"point beyond edge t1-t2 reports edge 1",
         []
         {
             // x + y is 6, past the edge where it is 4, while the point is on the inner side of
             // the other two edges: 0 * 10 + 1.
             auto p = V(3, 3, 0);
             uint8_t e = 9;
             return COL_IsPointInTriangle(&p, &kT0, &kT1, &kT2, &kZ, &e) * 10 + e;
         },
         1},
        {"point beyond edge t2-t0 reports edge 2",
         []
         {
             auto p = V(-1, 1, 0);
             uint8_t e = 9;
             return COL_IsPointInTriangle(&p, &kT0, &kT1, &kT2, &kZ, &e) * 10 + e;
         },
         2},
        {"point inside the triangle",
         []
         {
             auto p = V(1, 1, 0);
             return COL_IsPointInTriangle(&p, &kT0, &kT1, &kT2, &kZ, nullptr);
         },
         1},
        {"triangle with a vertex inside the box touches it",
         []
         {
             auto a = V(1, 1, 1), b = V(5, 1, 1), c = V(5, 5, 1);
             return COL_TriangleTouchesBox(&a, &b, &c, &kMin, &kMax);
         },
         1},
        {"triangle crossing the box with no vertex inside",
         []
         {
             // The edge from (-1, 1, 1) to (3, 1, 1) runs straight through the box, although its
             // ends lie outside.
             auto a = V(-1, 1, 1), b = V(3, 1, 1), c = V(1, 5, 1);
             return COL_TriangleTouchesBox(&a, &b, &c, &kMin, &kMax);
         },
         1},
        {"large triangle cutting the box found by a diagonal",
         []
         {
             // Between y = 0 and y = 2 the sloping edges are at least 6 away from x = 0, so no
             // edge meets the box. Just the inside of the triangle does, where a diagonal of the
             // box crosses z = 1.
             auto a = V(-10, -10, 1), b = V(10, -10, 1), c = V(0, 20, 1);
             return COL_TriangleTouchesBox(&a, &b, &c, &kMin, &kMax);
         },
         1},
        {"triangle whose plane meets a diagonal only beyond the box",
         []
         {
             // The plane is x + y + z = 3. The box's far corner sums to 2.7, so the main diagonal
             // would reach the plane at (1, 1, 1), beyond 0.9.
             auto a = V(3, 0, 0), b = V(0, 3, 0), c = V(0, 0, 3);
             auto lo = V(0, 0, 0), hi = V(0.9f, 0.9f, 0.9f);
             return COL_TriangleTouchesBox(&a, &b, &c, &lo, &hi);
         },
         0},
        {"triangle overlapping a box, separating axes",
         []
         {
             auto a = V(-1, 1, 1), b = V(3, 1, 1), c = V(1, 5, 1);
             return COL_TriangleOverlapsBox(&kMin, &kMax, &a, &b, &c);
         },
         1},
        {"triangle beside a box",
         []
         {
             // The triangle starts at x = 3 and the box ends at 2, so the x axis alone separates
             // them.
             auto a = V(3, 0, 0), b = V(5, 0, 0), c = V(3, 2, 0);
             return COL_TriangleOverlapsBox(&kMin, &kMax, &a, &b, &c);
         },
         0},
        {"sphere over the middle of a triangle overlaps",
         []
         {
             // The face is 0.5 away, but the nearest edge is about 1.12, beyond the radius. The
             // overlap depends on testing the face itself.
             auto c = V(1, 1, 0.5f);
             return COL_SphereOverlapsTriangle(&c, 1.0f, &kT0, &kT1, &kT2);
         },
         1},
        {"sphere near the hypotenuse but apart",
         []
         {
             // The centre is within the triangle's bounds of 0 to 4, but about 1.41 from the edge
             // t1-t2, more than the radius 1.
             auto c = V(3, 3, 0);
             return COL_SphereOverlapsTriangle(&c, 1.0f, &kT0, &kT1, &kT2);
         },
         0},
        {"sphere inside the cone",
         []
         {
             auto c = V(0, 0, 5), apex = V(0, 0, 0);
             return COL_SphereOverlapsCone(&c, 0.5f, &apex, &kZ, 0, 0.5f);
         },
         1},
        {"sphere behind the apex and apart",
         []
         {
             // The apex is the nearest part of the cone, 2 away, with a radius of just 0.5.
             auto c = V(0, 0, -2), apex = V(0, 0, 0);
             return COL_SphereOverlapsCone(&c, 0.5f, &apex, &kZ, 0, 0.5f);
         },
         0},
        {"segment through an oriented box",
         []
         {
             COL_tdst_OBB b = {V(0, 0, 0), {kX, kY, kZ}, {1, 1, 1}};
             // d is again a step: the segment runs from x = -3 to x = 3, inside the box's range of
             // -1 to 1 on the other two axes.
             auto s = V(-3, 0.5f, 0.5f), d = V(6, 0, 0);
             return COL_SegmentIntersectOBB(&s, &d, &b);
         },
         1},
        {"segment passing an oriented box",
         []
         {
             COL_tdst_OBB b = {V(0, 0, 0), {kX, kY, kZ}, {1, 1, 1}};
             // z stays at 2 for the whole segment, above the box's top at 1, so the z axis
             // separates them.
             auto s = V(-3, 2, 2), d = V(3, 3, 0);
             return COL_SegmentIntersectOBB(&s, &d, &b);
         },
         0},
    };
}

TEST(IntersectTest, EdgeCases)
{
    // EXPECT_EQ lets the loop go on after a failure, and the name tells which entry failed.
    for (const Case& c : Cases())
        EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(IntersectTest, SegmentSphereContactCodes)
{
    const MATH_tdst_Vector c = V(0, 0, 0);
    struct Row
    {
        MATH_tdst_Vector a, b;
        int32_t code;
        MATH_tdst_Vector point;
    };
    // In the second row the start is inside and is also the closest approach; code 2 wins over 1.
    // In the third the closest approach would be the centre, but the segment stops at -0.5, so its
    // end is the contact. The last row passes 2 away from a sphere of radius 1.
    const Row rows[] = {
        {V(-3, 0.5f, 0), V(3, 0.5f, 0), 1, V(0, 0.5f, 0)}, // closest approach within
        {V(0, 0.5f, 0), V(3, 0.5f, 0), 2, V(0, 0.5f, 0)},  // a inside
        {V(-3, 0, 0), V(-0.5f, 0, 0), 3, V(-0.5f, 0, 0)},  // reaches the sphere, ends before the closest approach
        {V(-3, 2, 0), V(3, 2, 0), 0, V(0, 0, 0)},
    };
    for (const Row& r : rows)
    {
        // Zeroed for each row, so that the row without a contact has a defined point to compare.
        MATH_tdst_Vector p = V(0, 0, 0);
        EXPECT_EQ(COL_SegmentSphereContact(&r.a, &r.b, &c, 1.0f, &p), r.code);
        EXPECT_EQ(p.x, r.point.x);
        EXPECT_EQ(p.y, r.point.y);
    }
}

TEST(IntersectTest, SphereTriangleContactFaceAndEdgeCodes)
{
    MATH_tdst_Vector p;
    int32_t code = 0;
    auto centre = V(1, 1, 0.5f);
    ASSERT_EQ(COL_SphereTriangleContact(&centre, 1.0f, &kT0, &kT1, &kT2, &kZ, &p, &code), 1);
    EXPECT_EQ(code, COL_C_Tri_Face);
    EXPECT_EQ(p.z, 0.0f);
    // The centre lies in the triangle's plane, 0.5 outside the edge t0-t1, so the contact is
    // straight across from it at (2, 0, 0).
    centre = V(2, -0.5f, 0);
    ASSERT_EQ(COL_SphereTriangleContact(&centre, 1.0f, &kT0, &kT1, &kT2, &kZ, &p, &code), 1);
    EXPECT_EQ(code, COL_C_Tri_Edge01);
    EXPECT_EQ(p.x, 2.0f);
    centre = V(-0.5f, -0.5f, 0); // only the end t0 of edge t0-t1 is within reach
    ASSERT_EQ(COL_SphereTriangleContact(&centre, 1.0f, &kT0, &kT1, &kT2, &kZ, &p, &code), 1);
    // The centre is about 0.71 from t0, but its foot on the edge's line falls before t0. That end
    // is reported as the edge's code plus 1.
    EXPECT_EQ(code, COL_C_Tri_Edge01 + 1);
}

TEST(IntersectTest, MovingSphereAgainstBoxSweptStaticAndInside)
{
    MATH_tdst_Vector n = V(9, 9, 9), p;
    uint32_t code = 0;
    // The end position is inside the box, so the contact must come from the way there: the sphere
    // enters through the face x = 0, whose normal points back along -x.
    auto start = V(-3, 1, 1), end = V(1.5f, 1, 1), dir = V(1, 0, 0);
    ASSERT_EQ(COL_MovingSphereBoxContact(&end, 0.5f, &kMin, &kMax, &start, &dir, &n, &p, &code), 1);
    EXPECT_EQ(code, COL_C_Contact_BoxSwept);
    EXPECT_EQ(n.x, -1.0f);
    EXPECT_EQ(p.x, 0.0f);
    // A zero direction tests the end position only.
    auto zero = V(0, 0, 0);
    // The centre is 0.25 from the face x = 2, within the radius 0.5, and the normal points from
    // the box to the sphere.
    end = V(2.25f, 1, 1);
    ASSERT_EQ(COL_MovingSphereBoxContact(&end, 0.5f, &kMin, &kMax, &end, &zero, &n, &p, &code), 1);
    EXPECT_EQ(code, COL_C_Contact_BoxStatic);
    EXPECT_EQ(n.x, 1.0f);
    // With the centre inside the box and no movement, the function reports no contact, so callers
    // cannot use it to find such a sphere.
    end = V(1, 1, 1);
    EXPECT_EQ(COL_MovingSphereBoxContact(&end, 0.5f, &kMin, &kMax, &end, &zero, &n, &p, &code), 0);
}

TEST(IntersectTest, MovingSphereAgainstCylinderSideAndCap)
{
    MATH_tdst_Vector n, p;
    uint32_t code = 0;
    const auto k = V(0, 0, 0);
    // The side is at x = 1, 0.25 from the centre and within the radius 0.5. The contact lies on
    // the side, not at the sphere's centre.
    auto end = V(1.25f, 0, 0), dir = V(1, 0, 0);
    ASSERT_EQ(COL_MovingSphereCylinderContact(&end, 0.5f, &k, 1.0f, 1.0f, &end, &dir, &n, &p, &code), 1);
    EXPECT_EQ(code, COL_C_Contact_Cylinder);
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_EQ(p.x, 1.0f);
    // Now 0.25 above the cap at z = 1 and inside the radius. The contact is not straight below the
    // centre at x = 0.5, but out at x = 1.
    end = V(0.5f, 0, 1.25f);
    ASSERT_EQ(COL_MovingSphereCylinderContact(&end, 0.5f, &k, 1.0f, 1.0f, &end, &dir, &n, &p, &code), 1);
    EXPECT_EQ(p.z, 1.0f);
    EXPECT_EQ(p.x, 1.0f); // the cap's rim
    // The gap to the side is 2, four times the sphere's radius.
    end = V(3, 0, 0);
    EXPECT_EQ(COL_MovingSphereCylinderContact(&end, 0.5f, &k, 1.0f, 1.0f, &end, &dir, &n, &p, &code), 0);
}

TEST(IntersectTest, OrientedBoxCornersAndBounds)
{
    // Centre and half sizes are the same numbers, so the box runs from 0 to 2, 4 and 6, and its
    // lowest corner is the origin.
    const COL_tdst_OBB b = {V(1, 2, 3), {kX, kY, kZ}, {1, 2, 3}};
    MATH_tdst_Vector corners[8];
    COL_OBB_GetCorners(corners, &b);
    EXPECT_EQ(corners[0].x, 0.0f);
    EXPECT_EQ(corners[0].y, 0.0f);
    EXPECT_EQ(corners[0].z, 0.0f);
    // Corner 2 lies diagonally across the lower face from corner 0: x and y are at their maximum,
    // z still at its minimum.
    EXPECT_EQ(corners[2].x, 2.0f);
    EXPECT_EQ(corners[2].y, 4.0f);
    EXPECT_EQ(corners[2].z, 0.0f);
    MATH_tdst_Vector bounds[2];
    // The order is the reverse of COL_tdst_MinMax, which the ray cases above fill with the minimum
    // first, so the two must not be mixed up.
    COL_OBB_GetBounds(bounds, &b);
    EXPECT_EQ(bounds[0].z, 6.0f); // maximum first
    EXPECT_EQ(bounds[1].z, 0.0f);
}
} // namespace
