// Quaternions and rotation interpolation.
#include "Math/MATHquat.h"

#include <bit>
#include <cmath>

#include "Math/MATHmatrix.h"
#include "Math/MATHprivate.h"

using namespace mathpriv;

// Builds rotation matrices from an axis and an angle, converts between matrices and quaternions,
// and blends two rotations or two directions. An angle becomes a quaternion first, and one helper
// turns that into the 3x3 axes, so the sign convention lives in one place. Both slerps end in
// MATH_QuatBlend, where theta 0 is the agreed mark for rotations too close to tell apart. The
// matrix slerp keeps its two quaternions, theta and factor in these globals between calls, so a
// call with recompute false depends on the last one that had it true.
MATH_tdst_Quaternion MATH_gst_SlerpQuat1;
MATH_tdst_Quaternion MATH_gst_SlerpQuat2;
float MATH_gf_SlerpTheta;
float MATH_gf_SlerpInvSin;

namespace
{
// Rotation of a unit quaternion into m's 3x3 part (row-vector convention).
void QuatTo3x3(MATH_tdst_Matrix* m, const MATH_tdst_Quaternion& q)
{
    // Holds only for a unit q. A quarter turn about Z has z = w = 0.7071, so zz = wz = 0.5 and
    // st_X becomes (0, 1, 0), st_Y (-1, 0, 0): a positive angle carries X towards Y.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    m->st_X = Vec(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy));
    m->st_Y = Vec(2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx));
    m->st_Z = Vec(2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy));
}

MATH_tdst_Quaternion AxisAngleQuat(const MATH_tdst_Vector* axis, float angle)
{
    // The matrix is built from products of two components, so the half angle here gives a turn by
    // the full angle. The result has unit length only if axis has.
    const float s = std::sin(angle * 0.5f);
    return MATH_tdst_Quaternion{axis->x * s, axis->y * s, axis->z * s, std::cos(angle * 0.5f)};
}

float QuatDot(const MATH_tdst_Quaternion& a, const MATH_tdst_Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

bool IsZeroVector(const MATH_tdst_Vector& v)
{
    return IsSmall(v, 1e-7f);
}
} // namespace

void MATH_MakeRotationAxisAngle(MATH_tdst_Matrix* m, const MATH_tdst_Vector* axis, float angle, MATH_tdst_Quaternion* q,
                                bool reset)
{
    const MATH_tdst_Quaternion r = AxisAngleQuat(axis, angle);
    if (q)
        *q = r;
    QuatTo3x3(m, r);
    if (reset)
    {
        m->f_ScaleX = m->f_ScaleY = m->f_ScaleZ = 0.0f;
        m->st_T = Vec(0.0f, 0.0f, 0.0f);
        m->ul_Type &= ~(MATH_Cul_Translation | MATH_Cul_Scale);
    }
    // Set even for a zero angle: with none of the 0x3C bits the new axes would count as the
    // identity.
    m->ul_Type |= MATH_Cul_Rotation;
}

void MATH_MakeRotationAroundPoint(MATH_tdst_Matrix* m, const MATH_tdst_Vector* point, const MATH_tdst_Vector* axis,
                                  float angle, MATH_tdst_Quaternion* q, bool reset)
{
    const MATH_tdst_Quaternion r = AxisAngleQuat(axis, angle);
    if (q)
        *q = r;
    QuatTo3x3(m, r);
    const MATH_tdst_Vector p = *point;
    const MATH_tdst_Vector pr = Add(Add(Scaled(m->st_X, p.x), Scaled(m->st_Y, p.y)), Scaled(m->st_Z, p.z));
    // T = p - pR, so that pR + T gives p back. With p = (1, 0, 0) and a quarter turn about Z, pR
    // is (0, 1, 0) and T is (1, -1, 0).
    m->st_T = Sub(p, pr);
    if (reset)
    {
        m->f_ScaleX = m->f_ScaleY = m->f_ScaleZ = 0.0f;
        m->ul_Type &= ~MATH_Cul_Scale;
    }
    m->ul_Type |= MATH_Cul_Rotation | MATH_Cul_Translation;
}

// The translation and its flag stay as they are, while any scale is dropped.
void MATH_QuatToMatrix(MATH_tdst_Matrix* m, const MATH_tdst_Quaternion* q)
{
    QuatTo3x3(m, *q);
    m->f_ScaleX = m->f_ScaleY = m->f_ScaleZ = 0.0f;
    m->ul_Type = (m->ul_Type & ~MATH_Cul_Scale) | MATH_Cul_Rotation;
}

// Expects orthogonal unit axes; the scale slots are not read. Each branch takes the root for a
// component that is known to be large and divides by it to get the others, which keeps the divisor
// away from zero.
void MATH_MatrixToQuat(MATH_tdst_Quaternion* q, const MATH_tdst_Matrix* m)
{
    const MATH_tdst_Vector &X = m->st_X, &Y = m->st_Y, &Z = m->st_Z;
    MATH_tdst_Quaternion r;
    // For a rotation the trace is 4ww - 1, so a positive one means that w is above 0.5 in
    // magnitude.
    const float s = X.x + Y.y + Z.z;
    if (s > 0.0f)
    {
        const float t = std::sqrt(s + 1.0f);
        const float f = 0.5f / t;
        r.w = t * 0.5f;
        r.x = (Y.z - Z.y) * f;
        r.y = (Z.x - X.z) * f;
        r.z = (X.y - Y.x) * f;
    }
    else
    {
        // The largest diagonal term; ties stay with X, then Y.
        int32_t pick = Y.y <= X.x ? 0 : 1;
        const float picked = pick == 0 ? X.x : Y.y;
        // A half turn about Z has the diagonal (-1, -1, 1): the trace is -1, Z.z wins here, t is 2
        // and the result is (0, 0, 1, 0).
        if (Z.z > picked)
            pick = 2;
        if (pick == 0)
        {
            const float t = std::sqrt(X.x + 1.0f - Y.y - Z.z);
            const float f = 0.5f / t;
            r.x = t * 0.5f;
            r.y = (Y.x + X.y) * f;
            r.z = (Z.x + X.z) * f;
            r.w = (Y.z - Z.y) * f;
        }
        else if (pick == 1)
        {
            const float t = std::sqrt(Y.y + 1.0f - X.x - Z.z);
            const float f = 0.5f / t;
            r.y = t * 0.5f;
            r.z = (Z.y + Y.z) * f;
            r.x = (Y.x + X.y) * f;
            r.w = (Z.x - X.z) * f;
        }
        else
        {
            const float t = std::sqrt(Z.z + 1.0f - X.x - Y.y);
            const float f = 0.5f / t;
            r.z = t * 0.5f;
            r.x = (Z.x + X.z) * f;
            r.y = (Z.y + Y.z) * f;
            r.w = (X.y - Y.x) * f;
        }
    }
    const float inv = MATH_QuatInvLength(&r);
    *q = MATH_tdst_Quaternion{r.x * inv, r.y * inv, r.z * inv, r.w * inv};
}

// q must not be zero, as the division has no guard.
float MATH_QuatInvLength(const MATH_tdst_Quaternion* q)
{
    return 1.0f / std::sqrt(QuatDot(*q, *q));
}

void MATH_QuatBlend(MATH_tdst_Quaternion* out, float t, const MATH_tdst_Quaternion* q1, const MATH_tdst_Quaternion* q2,
                    float theta, float k)
{
    // Both sines would be 0 here, and normalising the zero sum would divide by zero.
    if (theta == 0.0f)
    {
        *out = *q1;
        return;
    }
    const float a = std::sin((1.0f - t) * theta) * k;
    const float b = std::sin(t * theta) * k;
    MATH_tdst_Quaternion r{a * q1->x + b * q2->x, a * q1->y + b * q2->y, a * q1->z + b * q2->z, a * q1->w + b * q2->w};
    // Normalising cancels any positive k, so only theta and t set the mix. The sum is complete
    // before out is written, so out may be q1 or q2.
    const float inv = MATH_QuatInvLength(&r);
    *out = MATH_tdst_Quaternion{r.x * inv, r.y * inv, r.z * inv, r.w * inv};
}

void MATH_QuatSlerp(MATH_tdst_Quaternion* out, const MATH_tdst_Quaternion* q1, MATH_tdst_Quaternion* q2, float t,
                    bool shortest)
{
    float theta, k;
    if (shortest)
    {
        float d = QuatDot(*q1, *q2);
        if (d < 0.0f)
        {
            *q2 = MATH_tdst_Quaternion{-q2->x, -q2->y, -q2->z, -q2->w};
            d = -d;
        }
        // Rounding can lift the dot product of two unit quaternions just above 1, where acos gives
        // NaN.
        if (d > 1.0f)
            d = 1.0f;
        if (std::fabs(d - 1.0f) > 1e-7f)
        {
            theta = std::acos(d);
            k = 1.0f / std::sqrt(1.0f - d * d);
        }
        else
            theta = k = 0.0f;
    }
    else
    {
        // A fixed angle of about a quarter turn replaces the real one: t = 0 still gives q1, t = 1
        // nearly exactly q2, and t = 0.5 weighs both equally.
        theta = 1.57f;
        k = 1.0f;
    }
    MATH_QuatBlend(out, t, q1, q2, theta, k);
}

void MATH_MatrixSlerp(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B, float t,
                      bool recompute)
{
    // With recompute false A and B are not read at all. Blending another pair in between
    // overwrites the cache, so each pair needs its own recompute first.
    if (recompute)
    {
        MATH_MatrixToQuat(&MATH_gst_SlerpQuat1, A);
        MATH_MatrixToQuat(&MATH_gst_SlerpQuat2, B);
        float d = QuatDot(MATH_gst_SlerpQuat1, MATH_gst_SlerpQuat2);
        if (d < 0.0f)
        {
            MATH_tdst_Quaternion& q = MATH_gst_SlerpQuat2;
            // q and -q are the same rotation; the flip makes the blend take the shorter way.
            q = MATH_tdst_Quaternion{-q.x, -q.y, -q.z, -q.w};
            d = -d;
        }
        // 1 - 2^-23: closer than that the two rotations count as one.
        if (std::fabs(d) < std::bit_cast<float>(0x3F7FFFFEu))
        {
            MATH_gf_SlerpTheta = std::acos(d);
            MATH_gf_SlerpInvSin = 1.0f / std::sqrt(1.0f - d * d);
        }
        else
            MATH_gf_SlerpTheta = MATH_gf_SlerpInvSin = 0.0f;
    }
    out->ul_Type |= MATH_Cul_Rotation;
    MATH_tdst_Quaternion q;
    MATH_QuatBlend(&q, t, &MATH_gst_SlerpQuat1, &MATH_gst_SlerpQuat2, MATH_gf_SlerpTheta, MATH_gf_SlerpInvSin);
    MATH_QuatToMatrix(out, &q);
}

void MATH_InterpolateDirection(const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, float t, MATH_tdst_Vector* out)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const MATH_tdst_Vector f = *from, g = *to;
    // A zero start has no direction to turn from, so the target is returned whole, whatever t is.
    if (IsZeroVector(f))
    {
        *out = g;
        return;
    }

    MATH_tdst_Vector r;
    if (IsZeroVector(g))
        r = f;
    else
    {
        MATH_tdst_Vector axis = Cross(f, g);
        bool turn = true;
        // The cross product vanishes for parallel vectors, and the sign of the dot product then
        // tells same from opposite.
        if (std::fabs(axis.x) < 1e-5f && std::fabs(axis.y) < 1e-5f && std::fabs(axis.z) < 1e-5f)
        {
            if (Dot(f, g) > 0.0f)
            {
                r = f;
                turn = false;
            }
            else
            {
                // Opposite directions: any axis perpendicular to from will do.
                axis = Cross(f, Vec(1.0f, 0.0f, 0.0f));
                // from lies along X itself, so Y supplies the perpendicular instead.
                if (IsSmall(axis, 0.001f))
                    axis = Cross(Vec(0.0f, 1.0f, 0.0f), f);
            }
        }
        if (turn)
        {
            axis = Normalized(axis);
            // From (2, 0, 0) to (0, 4, 0) with t = 0.5 the axis is (0, 0, 1) and the angle 45
            // degrees; the length blends to 3, giving about (2.12, 2.12, 0).
            const float angle = AngleSigned(f, g, &axis) * t;
            MATH_tdst_Matrix m{};
            MTX_SetIdentity(&m);
            m.ul_Type = 0;
            MATH_MakeRotationAxisAngle(&m, &axis, angle, nullptr, true);
            MATH_TransformVector(&r, &m, &f);
        }
    }

    if (IsZeroVector(r))
    {
        *out = Vec(0.0f, 0.0f, 0.0f);
        return;
    }
    const float len = Lerp(VEC_Length(&f), VEC_Length(&g), t);
    *out = Scaled(r, len * InvLength(r));
}
