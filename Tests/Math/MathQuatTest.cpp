// Axis-angle rotations, quaternion conversions, slerp with its cache, and turning directions.
#include <cmath>

#include "MathTestUtil.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHquat.h"

namespace
{
using QuatTest = MathTest;

// Zeroed before the call, so a field that MTX_SetIdentity might leave alone still has a defined
// value.
MATH_tdst_Matrix Identity()
{
    MATH_tdst_Matrix m{};
    MTX_SetIdentity(&m);
    return m;
}

MATH_tdst_Matrix RotZ(float angle)
{
    MATH_tdst_Matrix m = Identity();
    MATH_MakeRotationZ(&m, angle, true);
    return m;
}

// One factor of each product is widened to double first, so the squares and their sum carry no
// float rounding into the 1e-5 comparisons.
double Len(const MATH_tdst_Vector& v)
{
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

// Compares the three axes only. Translation, scale slots and ul_Type are ignored, so a test that
// cares about them has to check them itself.
void ExpectSame3x3(const MATH_tdst_Matrix& a, const MATH_tdst_Matrix& b, double tol)
{
    ExpectVecNear(a.st_X, b.st_X.x, b.st_X.y, b.st_X.z, tol, "X");
    ExpectVecNear(a.st_Y, b.st_Y.x, b.st_Y.y, b.st_Y.z, tol, "Y");
    ExpectVecNear(a.st_Z, b.st_Z.x, b.st_Z.y, b.st_Z.z, tol, "Z");
}
} // namespace

TEST_F(QuatTest, AxisAngleRotations)
{
    MATH_tdst_Matrix m = Identity();
    // The matrix starts with a translation and its flag, so the checks below show that the call
    // replaces old contents instead of adding to them.
    m.st_T = {1, 2, 3};
    m.ul_Type = MATH_Cul_Translation;
    const MATH_tdst_Vector z = {0, 0, 1}, x = {1, 0, 0};
    MATH_tdst_Quaternion q;
    // The angle is pi/2. The quaternion holds the half angle pi/4, whose sine and cosine are both
    // sqrt(0.5), hence the same expected value for q.z and q.w.
    MATH_MakeRotationAxisAngle(&m, &z, 1.5707964f, &q, true);
    EXPECT_EQ(m.ul_Type, MATH_Cul_Rotation);
    // Tolerance 0: the old translation must be gone exactly.
    ExpectVecNear(m.st_T, 0, 0, 0, 0);
    MATH_tdst_Vector out;
    MATH_TransformVector(&out, &m, &x);
    ExpectVecNear(out, 0, 1, 0, 1e-6);
    EXPECT_NEAR(q.z, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(q.w, std::sqrt(0.5), 1e-6);

    // Around a point: the point stays where it is.
    std::mt19937 rng(31);
    for (int i = 0; i < 8; i++)
    {
        MATH_tdst_Vector axis = RandomVector(rng);
        const double l = Len(axis);
        // Divided by its length in double, then narrowed, which gives the unit axis that the
        // rotation is built from.
        axis = {float(axis.x / l), float(axis.y / l), float(axis.z / l)};
        const MATH_tdst_Vector p = RandomVector(rng);
        // The target starts with random scales and the scale flag, so the ul_Type check proves
        // that the flag is dropped.
        MATH_tdst_Matrix r = RandomMatrix(rng, MATH_Cul_Scale);
        MATH_MakeRotationAroundPoint(&r, &p, &axis, 0.9f, nullptr, true);
        EXPECT_EQ(r.ul_Type, MATH_Cul_Rotation | MATH_Cul_Translation);
        MATH_TransformPoint(&out, &r, &p);
        ExpectVecNear(out, p.x, p.y, p.z, 1e-5);
        // A rotation leaves its own axis unchanged. The matrix also holds a translation here, so
        // this fails if TransformVector were to add it.
        MATH_TransformVector(&out, &r, &axis);
        ExpectVecNear(out, axis.x, axis.y, axis.z, 1e-5);
    }
}

TEST_F(QuatTest, MatrixQuaternionRoundTripOnEveryBranch)
{
    struct Case
    {
        const char* name;
        MATH_tdst_Vector axis;
        float angle;
        // In the order x, y, z, w: axis times the sine of the half angle, then its cosine. A half
        // turn therefore has w = 0.
        MATH_tdst_Quaternion expected;
    };
    // Half turns have trace -1 and take the branch of their axis.
    const Case cases[] = {
        {"half turn about X", {1, 0, 0}, 3.1415927f, {1, 0, 0, 0}},
        {"half turn about Y", {0, 1, 0}, 3.1415927f, {0, 1, 0, 0}},
        {"half turn about Z", {0, 0, 1}, 3.1415927f, {0, 0, 1, 0}},
        {"positive trace", {0, 0.6f, 0.8f}, 1.0f, {0, 0.6f * std::sin(0.5f), 0.8f * std::sin(0.5f), std::cos(0.5f)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MATH_tdst_Matrix m = Identity();
        MATH_MakeRotationAxisAngle(&m, &c.axis, c.angle, nullptr, true);
        MATH_tdst_Quaternion q;
        MATH_MatrixToQuat(&q, &m);
        // q and -q are the same rotation, and at a half turn, where w is about 0, either may come
        // out. The sign of the dot product picks the one to compare with.
        const float sign =
            (q.x * c.expected.x + q.y * c.expected.y + q.z * c.expected.z + q.w * c.expected.w) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(q.x, sign * c.expected.x, 1e-6);
        EXPECT_NEAR(q.y, sign * c.expected.y, 1e-6);
        EXPECT_NEAR(q.z, sign * c.expected.z, 1e-6);
        EXPECT_NEAR(q.w, sign * c.expected.w, 1e-6);
        MATH_tdst_Matrix back = Identity();
        // Stale scales of 3 with their flag: the conversion must reset both, or the flag and
        // f_ScaleX checks below fail.
        back.f_ScaleX = back.f_ScaleY = back.f_ScaleZ = 3;
        back.ul_Type = MATH_Cul_Scale;
        MATH_QuatToMatrix(&back, &q);
        ExpectSame3x3(back, m, 1e-6);
        EXPECT_EQ(back.ul_Type, MATH_Cul_Rotation);
        EXPECT_EQ(back.f_ScaleX, 0.0f);
    }

    std::mt19937 rng(37);
    for (int i = 0; i < 200; i++)
    {
        const MATH_tdst_Matrix m = RandomMatrix(rng, MATH_Cul_Rotation);
        MATH_tdst_Quaternion q;
        MATH_MatrixToQuat(&q, &m);
        // MATH_QuatInvLength gives one over the length, so its reciprocal is compared with the
        // unit length.
        EXPECT_NEAR(1.0f / MATH_QuatInvLength(&q), 1.0, 1e-6);
        MATH_tdst_Matrix back = Identity();
        MATH_QuatToMatrix(&back, &q);
        ExpectSame3x3(back, m, 1e-5);
    }
}

TEST_F(QuatTest, QuatSlerp)
{
    // Sine and cosine of half of 1 rad, so rot1 is a turn of 1 rad about Z.
    const float s = std::sin(0.5f), c = std::cos(0.5f);
    const MATH_tdst_Quaternion q1 = {0, 0, 0, 1}, rot1 = {0, 0, s, c};
    MATH_tdst_Quaternion q2 = rot1, out;

    // Halfway between no rotation and 1 rad about Z is 0.5 rad.
    MATH_QuatSlerp(&out, &q1, &q2, 0.5f, true);
    EXPECT_NEAR(out.z, std::sin(0.25), 1e-6);
    EXPECT_NEAR(out.w, std::cos(0.25), 1e-6);
    MATH_QuatSlerp(&out, &q1, &q2, 1.0f, true);
    EXPECT_NEAR(out.z, s, 1e-6);
    MATH_QuatSlerp(&out, &q1, &q2, 0.0f, true);
    EXPECT_NEAR(out.w, 1.0, 1e-6);

    // The far side: q2 is turned round in place and the short way is taken.
    q2 = {-rot1.x, -rot1.y, -rot1.z, -rot1.w};
    MATH_QuatSlerp(&out, &q1, &q2, 0.5f, true);
    // Negation is exact in floating point, so the flipped w can be compared without a tolerance.
    EXPECT_EQ(q2.w, c);
    EXPECT_NEAR(out.z, std::sin(0.25), 1e-6);

    // q2 = -q1: the same rotation, q1 comes back and q2 ends negated.
    const MATH_tdst_Quaternion p = {0.5f, 0.5f, 0.5f, 0.5f};
    q2 = {-0.5f, -0.5f, -0.5f, -0.5f};
    // After the flip both ends coincide and there is no arc to divide, so the result must equal p
    // exactly for any t.
    MATH_QuatSlerp(&out, &p, &q2, 0.3f, true);
    EXPECT_EQ(out.x, p.x);
    EXPECT_EQ(out.w, p.w);
    EXPECT_EQ(q2.x, 0.5f);

    // Without the shortest-path test: a fixed blend over 1.57, normalised.
    q2 = rot1;
    MATH_QuatSlerp(&out, &q1, &q2, 0.25f, false);
    // Weights for t = 0.25: sin(1.1775) is about 0.924 for q1 and sin(0.3925) about 0.383 for q2.
    // Their blend has a length of about 1.27, hence the division by n.
    const double a = std::sin(0.75 * 1.57), b = std::sin(0.25 * 1.57);
    const double z = b * s, w = a + b * c, n = std::sqrt(z * z + w * w);
    EXPECT_NEAR(out.z, z / n, 1e-6);
    EXPECT_NEAR(out.w, w / n, 1e-6);
    EXPECT_EQ(q2.w, c) << "q2 untouched without shortest";
}

TEST_F(QuatTest, MatrixSlerpUsesItsCacheUntilRecomputed)
{
    const MATH_tdst_Matrix A = RotZ(0.2f), B = RotZ(1.0f);
    MATH_tdst_Matrix out = Identity();
    // The slerp must leave this translation alone and add the rotation flag beside the translation
    // flag.
    out.st_T = {7, 8, 9};
    out.ul_Type = MATH_Cul_Translation;
    // With true the call works out the arc and keeps it in shared state: 0.2 + 0.25 * 0.8 = 0.4
    // rad. The next call relies on this one having run.
    MATH_MatrixSlerp(&out, &A, &B, 0.25f, true);
    ExpectSame3x3(out, RotZ(0.4f), 1e-6);
    EXPECT_EQ(out.ul_Type, MATH_Cul_Rotation | MATH_Cul_Translation);
    ExpectVecNear(out.st_T, 7, 8, 9, 0);
    EXPECT_NEAR(MATH_gf_SlerpTheta, 0.4, 1e-6) << "half the angle between the rotations";

    // Only t changes: other matrices passed in are not read.
    const MATH_tdst_Matrix other = RotZ(-2.0f);
    // Still on the arc from 0.2 to 1.0 rad: 0.2 + 0.5 * 0.8 = 0.6. Reading the arguments would
    // give -2 instead.
    MATH_MatrixSlerp(&out, &other, &other, 0.5f, false);
    ExpectSame3x3(out, RotZ(0.6f), 1e-6);

    // Quaternions that come out on opposite sides (w > 0 and w < 0) still take the short way:
    // from 0.1 rad down to -3 rad, not up through pi.
    const MATH_tdst_Matrix C = RotZ(0.1f), D = RotZ(-3.0f);
    // The short arc is 3.1 rad, just under pi, with its middle at -1.45. Going up through pi would
    // end near 1.69.
    MATH_MatrixSlerp(&out, &C, &D, 0.5f, true);
    ExpectSame3x3(out, RotZ(-1.45f), 1e-5);

    // Identical rotations: nothing to interpolate.
    MATH_MatrixSlerp(&out, &A, &A, 0.7f, true);
    EXPECT_EQ(MATH_gf_SlerpTheta, 0.0f);
    ExpectSame3x3(out, A, 1e-6);
}

TEST_F(QuatTest, InterpolateDirection)
{
    struct Case
    {
        const char* name;
        MATH_tdst_Vector from, to;
        float t;
        MATH_tdst_Vector expected;
    };
    const float h = std::sqrt(0.5f);
    // The direction turns by t of the angle while the length moves linearly: from 1 to 2 at t 0.5
    // is length 1.5 at 45 degrees. A zero vector has no direction, so the other one supplies it.
    // From zero, the full target comes back at once (3, not 0.75), while towards zero the length
    // shrinks from 4 to 3.
    const Case cases[] = {
        {"quarter turn, halfway", {1, 0, 0}, {0, 2, 0}, 0.5f, {1.5f * h, 1.5f * h, 0}},
        {"t clamped above", {1, 0, 0}, {0, 2, 0}, 2.0f, {0, 2, 0}},
        {"t clamped below", {1, 0, 0}, {0, 2, 0}, -1.0f, {1, 0, 0}},
        {"same direction", {2, 0, 0}, {4, 0, 0}, 0.5f, {3, 0, 0}},
        {"from zero", {0, 0, 0}, {0, 3, 0}, 0.25f, {0, 3, 0}},
        {"to zero", {0, 4, 0}, {0, 0, 0}, 0.25f, {0, 3, 0}},
        {"both zero", {0, 0, 0}, {0, 0, 0}, 0.5f, {0, 0, 0}},
        {"about a tilted axis", {0, 0, 1}, {0, 1, 0}, 1.0f / 3.0f, {0, 0.5f, std::sqrt(0.75f)}},
    };
    for (const Case& c : cases)
    {
        MATH_tdst_Vector out;
        MATH_InterpolateDirection(&c.from, &c.to, c.t, &out);
        ExpectVecNear(out, c.expected.x, c.expected.y, c.expected.z, 1e-5, c.name);
    }

    // Opposite vectors turn about some axis perpendicular to both.
    const MATH_tdst_Vector opposite[][2] = {{{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 2}, {0, 0, -2}}, {{0, 1, 0}, {0, -3, 0}}};
    for (const auto& pair : opposite)
    {
        MATH_tdst_Vector out;
        // Half of a half turn is 90 degrees, so the dot product with the start is 0 and the length
        // is the mean, 2 for lengths 1 and 3. Which perpendicular is chosen stays open.
        MATH_InterpolateDirection(&pair[0], &pair[1], 0.5f, &out);
        const double lf = Len(pair[0]), lt = Len(pair[1]);
        EXPECT_NEAR(Len(out), 0.5 * (lf + lt), 1e-5);
        EXPECT_NEAR(out.x * pair[0].x + out.y * pair[0].y + out.z * pair[0].z, 0.0, 1e-5);
    }
}
