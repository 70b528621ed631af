// The third-degree solver and the closest points on segments and parabolas.
#include <algorithm>
#include <cmath>

#include "MathTestUtil.h"
#include "Math/MATHcurve.h"

namespace
{
using CurveTest = MathTest;

// Squared distances are enough to compare which point is nearer, and doubles keep the rounding
// well below the tolerance used.
double Dist2(double ax, double ay, double bx, double by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}
} // namespace

TEST_F(CurveTest, CubeRoot)
{
    EXPECT_NEAR(MATH_Cbrt(-8.0f), -2.0f, 1e-6);
    EXPECT_NEAR(MATH_Cbrt(27.0f), 3.0f, 1e-5);
    EXPECT_EQ(MATH_Cbrt(0.0f), 0.0f);
    // The two zeros compare equal, so the sign of the result is left open.
    EXPECT_EQ(MATH_Cbrt(-0.0f), 0.0f);
}

TEST_F(CurveTest, SolveThirdDegree)
{
    struct Case
    {
        const char* name;
        // The coefficients of x³ + ax² + bx + c, whose leading factor is always 1.
        float a, b, c;
        int32_t count;
        MATH_tdst_Vector roots;
    };
    // The roots of -6, 11, -6 are those of (x - 1)(x - 2)(x - 3), expected from the largest down.
    // With fewer distinct roots the count drops but all three fields are still filled: 0, -3, 2 is
    // (x + 2)(x - 1)², so the count is 2 and the double root 1 appears twice.
    const Case cases[] = {
        {"three roots, in order", -6, 11, -6, 3, {3, 2, 1}},
        {"all zero", 0, 0, 0, 1, {0, 0, 0}},
        {"triple root", -3, 3, -1, 1, {1, 1, 1}},
        {"double root", 0, -3, 2, 2, {-2, 1, 1}},
        {"one real root", 0, 1, -2, 1, {1, 1, 1}},
        {"one real root, shifted", -1, 1, -1, 1, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        MATH_tdst_Vector out;
        EXPECT_EQ(MATH_SolveThirdDegree(c.a, c.b, c.c, &out), c.count) << c.name;
        ExpectVecNear(out, c.roots.x, c.roots.y, c.roots.z, 2e-5, c.name);
    }

    // Three well separated roots come back as a set.
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> u(-4.0f, 4.0f);
    for (int i = 0; i < 200; i++)
    {
        float r[3] = {u(rng), u(rng), u(rng)};
        std::sort(r, r + 3);
        // Roots close together come near the double-root case, where float rounding can change the
        // count or blur the values, so such draws are left out.
        if (r[1] - r[0] < 0.5f || r[2] - r[1] < 0.5f)
            continue;
        // Multiplying out (x - r0)(x - r1)(x - r2) gives these coefficients: minus the sum, the
        // sum of the products in pairs, and minus the product.
        const float a = -(r[0] + r[1] + r[2]), b = r[0] * r[1] + r[1] * r[2] + r[0] * r[2], c = -r[0] * r[1] * r[2];
        MATH_tdst_Vector out;
        ASSERT_EQ(MATH_SolveThirdDegree(a, b, c, &out), 3);
        float got[3] = {out.x, out.y, out.z};
        std::sort(got, got + 3);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(got[k], r[k], 2e-3) << r[0] << " " << r[1] << " " << r[2];
    }
}

TEST_F(CurveTest, ClosestPointOnParabolaXYBeatsEverySample)
{
    struct Case
    {
        MATH_tdst_Vector point;
        float k, c;
    };
    const Case cases[] = {
        {{0, 5, 0}, 1.0f, 0.0f},   {{-0.3f, 5, 0}, 1.0f, 0.0f}, {{3, 1, 0}, 0.5f, -1.0f},    {{-2, -4, 0}, 1.0f, 0.0f},
        {{1, 3, 0}, -0.25f, 2.0f}, {{0.1f, 4, 0}, 2.0f, 1.0f},  {{-5, 0.5f, 0}, 0.1f, 0.0f},
    };
    for (const Case& c : cases)
    {
        MATH_tdst_Vector out;
        MATH_ClosestPointOnParabolaXY(&out, &c.point, c.k, c.c);
        EXPECT_NEAR(out.y, c.c + c.k * out.x * out.x, 1e-4) << "on the curve";
        EXPECT_EQ(out.z, 0.0f);
        // Distances are compared, not points, because the nearest point need not be unique. From
        // (0, 5) with k 1 and c 0, x² = 4.5 gives one on either side, equally far.
        const double got = Dist2(out.x, out.y, c.point.x, c.point.y);
        double best = 1e30;
        // Tries x from -20 to 20 in steps of 0.001. The result may be no farther than the best
        // sample, apart from a small allowance for float rounding.
        for (int i = -20000; i <= 20000; i++)
        {
            const double x = i * 0.001;
            best = std::min(best, Dist2(x, c.c + c.k * x * x, c.point.x, c.point.y));
        }
        EXPECT_LE(got, best + 1e-4) << c.point.x << "," << c.point.y << " k " << c.k;
    }

    MATH_tdst_Vector out;
    const MATH_tdst_Vector p = {2, 7, 3};
    // With k this close to 0 the curve counts as the line y = 1.5, so x is taken over from the
    // point and z becomes 0, with no tolerance at all.
    MATH_ClosestPointOnParabolaXY(&out, &p, 1e-10f, 1.5f);
    ExpectVecNear(out, 2, 1.5, 0, 0, "flat curve");
}

TEST_F(CurveTest, ClosestPointOnParabolaRoundingACorner)
{
    // The legs leave the corner along +x and +y in the plane z = 2. At distance 2 the curve meets
    // them at (3, 1) and (1, 3).
    const MATH_tdst_Vector corner = {1, 1, 2}, A = {11, 1, 2}, B = {1, 11, 2};
    MATH_tdst_Vector point, tangent;

    // The points at the given distance on both legs lie on the curve.
    const MATH_tdst_Vector onLeg = {3, 1, 2};
    MATH_ClosestPointOnParabola(&point, &tangent, &onLeg, &A, &B, &corner, 2.0f);
    ExpectVecNear(point, 3, 1, 2, 1e-4);

    // On the bisector near the corner the closest point is the vertex, with the tangent across
    // the bisector.
    const MATH_tdst_Vector diag = {2, 2, 2};
    MATH_ClosestPointOnParabola(&point, &tangent, &diag, &A, &B, &corner, 2.0f);
    EXPECT_NEAR(point.x, point.y, 1e-5);
    // The chord from (3, 1) to (1, 3) has its middle at (2, 2). Halfway from there to the corner
    // (1, 1) lies (1.5, 1.5).
    EXPECT_NEAR(point.x, 1.5, 1e-5) << "vertex halfway between the corner and the chord";
    EXPECT_NEAR(tangent.x + tangent.y, 0.0, 1e-5);
    EXPECT_NEAR(point.z, 2.0, 1e-6);

    // Anywhere: the offset to the query is perpendicular to the tangent.
    std::mt19937 rng(43);
    for (int i = 0; i < 50; i++)
    {
        MATH_tdst_Vector q = RandomVector(rng);
        // Keeps the query in the plane of the curve, since the product below leaves z out.
        q.z = 2;
        MATH_ClosestPointOnParabola(&point, &tangent, &q, &A, &B, &corner, 3.0f);
        // At a nearest point on a smooth curve the offset has no part along the tangent, so the
        // result can be checked without knowing the right point in advance.
        const double dot = (q.x - point.x) * tangent.x + (q.y - point.y) * tangent.y;
        EXPECT_NEAR(dot, 0.0, 2e-3) << q.x << "," << q.y;
    }
}

TEST_F(CurveTest, ClosestPointOnSegment)
{
    struct Case
    {
        const char* name;
        MATH_tdst_Vector p, a, b, expected;
    };
    // The slanted case projects (0, 2) on the direction (2, 2): 4 / 8 = 0.5, the middle of the
    // segment. In the last one the length is 0, so a plain division by its square would fail; the
    // common end is expected.
    const Case cases[] = {
        {"between the ends", {2, 3, 0}, {0, 0, 0}, {4, 0, 0}, {2, 0, 0}},
        {"before A", {-3, 1, 1}, {0, 0, 0}, {4, 0, 0}, {0, 0, 0}},
        {"beyond B", {9, -1, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}},
        {"slanted", {0, 2, 0}, {0, 0, 0}, {2, 2, 0}, {1, 1, 0}},
        {"a point for a segment", {5, 5, 5}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        MATH_tdst_Vector out;
        MATH_ClosestPointOnSegment(&out, &c.p, &c.a, &c.b);
        ExpectVecNear(out, c.expected.x, c.expected.y, c.expected.z, 1e-6, c.name);
    }
}

TEST_F(CurveTest, ClosestPointOnSegmentInset)
{
    struct Case
    {
        const char* name;
        MATH_tdst_Vector p;
        float r;
        MATH_tdst_Vector expected;
    };
    // With r 1 on this segment of length 10 the result stays between 1 and 9: x 0.5 is moved to 1,
    // 9.8 to 9, and 4 is kept.
    const MATH_tdst_Vector a = {0, 0, 0}, b = {10, 0, 0};
    const Case cases[] = {
        {"segment too short", {1, 1, 0}, 3.0f, {5, 0, 0}}, {"near A", {0.5f, 2, 0}, 1.0f, {1, 0, 0}},
        {"before A", {-4, 0, 0}, 1.0f, {1, 0, 0}},         {"near B", {9.8f, -1, 0}, 1.0f, {9, 0, 0}},
        {"in the middle", {4, 7, 0}, 1.0f, {4, 0, 0}},
    };
    for (const Case& c : cases)
    {
        MATH_tdst_Vector out, alias;
        MATH_ClosestPointOnSegmentInset(&out, &c.p, &a, &b, c.r);
        ExpectVecNear(out, c.expected.x, c.expected.y, c.expected.z, 1e-6, c.name);
        MATH_ClosestPointOnSegmentMargin(&alias, &c.p, &a, &b, c.r);
        // Zero tolerance: both functions must give the very same point, not just a close one.
        ExpectVecNear(alias, out.x, out.y, out.z, 0, c.name);
    }
}
