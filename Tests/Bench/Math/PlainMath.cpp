/*
 * Computes matrix products, point transforms and slerps in full, with vectors as rows: a point is
 * scaled, carried along the X, Y and Z axes, then moved by T. The product and the point transform
 * consult only the scale flag. The matrix slerp turns both rotations into quaternions, blends them
 * with the quaternion slerp and expands the result into axes again. The functions share no state,
 * and they finish reading an input before overwriting it, so the output may be one of the inputs.
 */
#include "PlainMath.h"

#include <cmath>

namespace
{
// Expects unit, perpendicular axes. Each branch divides by s, four times one quaternion component,
// and the tests choose a component of at least one half, so s is at least 2 for a rotation. The
// identity has trace 3, s = 4 and gives (0, 0, 0, 1). A half turn about X has trace -1, takes the
// second branch with s = 4 and gives (1, 0, 0, 0).
void ToQuat(MATH_tdst_Quaternion* q, const MATH_tdst_Matrix* m)
{
    const MATH_tdst_Vector &X = m->st_X, &Y = m->st_Y, &Z = m->st_Z;
    const float tr = X.x + Y.y + Z.z;
    if (tr > 0)
    {
        const float s = std::sqrt(tr + 1.0f) * 2;
        *q = {(Y.z - Z.y) / s, (Z.x - X.z) / s, (X.y - Y.x) / s, 0.25f * s};
    }
    else if (X.x >= Y.y && X.x >= Z.z)
    {
        const float s = std::sqrt(1.0f + X.x - Y.y - Z.z) * 2;
        *q = {0.25f * s, (Y.x + X.y) / s, (Z.x + X.z) / s, (Y.z - Z.y) / s};
    }
    else if (Y.y >= Z.z)
    {
        const float s = std::sqrt(1.0f + Y.y - X.x - Z.z) * 2;
        *q = {(Y.x + X.y) / s, 0.25f * s, (Z.y + Y.z) / s, (Z.x - X.z) / s};
    }
    else
    {
        const float s = std::sqrt(1.0f + Z.z - X.x - Y.y) * 2;
        *q = {(Z.x + X.z) / s, (Z.y + Y.z) / s, 0.25f * s, (X.y - Y.x) / s};
    }
}
} // namespace

void Plain_MulMatrix(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B)
{
    // The scale slots hold 0 without flag 8: that one test decides what a slot means.
    const bool sa = A->ul_Type & MATH_Cul_Scale, sb = B->ul_Type & MATH_Cul_Scale;
    const float ax = sa ? A->f_ScaleX : 1.0f, ay = sa ? A->f_ScaleY : 1.0f, az = sa ? A->f_ScaleZ : 1.0f;
    const float bx = sb ? B->f_ScaleX : 1.0f, by = sb ? B->f_ScaleY : 1.0f, bz = sb ? B->f_ScaleZ : 1.0f;
    // Multiplying each axis by its scale here means the products below need no scale terms.
    const MATH_tdst_Vector a0 = {A->st_X.x * ax, A->st_X.y * ax, A->st_X.z * ax};
    const MATH_tdst_Vector a1 = {A->st_Y.x * ay, A->st_Y.y * ay, A->st_Y.z * ay};
    const MATH_tdst_Vector a2 = {A->st_Z.x * az, A->st_Z.y * az, A->st_Z.z * az};
    const MATH_tdst_Vector b0 = {B->st_X.x * bx, B->st_X.y * bx, B->st_X.z * bx};
    const MATH_tdst_Vector b1 = {B->st_Y.x * by, B->st_Y.y * by, B->st_Y.z * by};
    const MATH_tdst_Vector b2 = {B->st_Z.x * bz, B->st_Z.y * bz, B->st_Z.z * bz};
    const MATH_tdst_Vector t = A->st_T;
    out->st_X = {a0.x * b0.x + a0.y * b1.x + a0.z * b2.x, a0.x * b0.y + a0.y * b1.y + a0.z * b2.y,
                 a0.x * b0.z + a0.y * b1.z + a0.z * b2.z};
    out->st_Y = {a1.x * b0.x + a1.y * b1.x + a1.z * b2.x, a1.x * b0.y + a1.y * b1.y + a1.z * b2.y,
                 a1.x * b0.z + a1.y * b1.z + a1.z * b2.z};
    out->st_Z = {a2.x * b0.x + a2.y * b1.x + a2.z * b2.x, a2.x * b0.y + a2.y * b1.y + a2.z * b2.y,
                 a2.x * b0.z + a2.y * b1.z + a2.z * b2.z};
    // A's translation goes through B's scaled axes before B's own is added. With T = (1, 0, 0), an
    // unrotated B scaled by 2 in X and moved by (0, 0, 5) gives (2, 0, 5).
    out->st_T = {t.x * b0.x + t.y * b1.x + t.z * b2.x + B->st_T.x, t.x * b0.y + t.y * b1.y + t.z * b2.y + B->st_T.y,
                 t.x * b0.z + t.y * b1.z + t.z * b2.z + B->st_T.z};
    // The scale now sits in the axes, so the slots are cleared and flag 8 is left out below.
    // Otherwise a reader would apply it twice.
    out->f_ScaleX = out->f_ScaleY = out->f_ScaleZ = 0.0f;
    out->f_W = 1.0f;
    out->ul_Type = MATH_Cul_Rotation | MATH_Cul_Translation;
}

void Plain_TransformPoint(MATH_tdst_Vector* out, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p)
{
    const bool s = m->ul_Type & MATH_Cul_Scale;
    const float x = p->x * (s ? m->f_ScaleX : 1.0f), y = p->y * (s ? m->f_ScaleY : 1.0f),
                z = p->z * (s ? m->f_ScaleZ : 1.0f);
    const MATH_tdst_Vector r = {x * m->st_X.x + y * m->st_Y.x + z * m->st_Z.x + m->st_T.x,
                                x * m->st_X.y + y * m->st_Y.y + z * m->st_Z.y + m->st_T.y,
                                x * m->st_X.z + y * m->st_Y.z + z * m->st_Z.z + m->st_T.z};
    *out = r;
}

void Plain_QuatSlerp(MATH_tdst_Quaternion* out, const MATH_tdst_Quaternion* a, const MATH_tdst_Quaternion* b, float t)
{
    float d = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot product is handled by flipping b, which
    // gives the shorter arc.
    if (d < 0)
    {
        d = -d;
        sign = -1.0f;
    }
    float ka = 1.0f - t, kb = t;
    // Closer than this, sin(theta) nears zero and the linear weights are kept. The test also keeps
    // a dot product rounded above 1 away from acos. At 90 degrees and t = 0.5 both weights are
    // about 0.707.
    if (d < 0.9999f)
    {
        const float theta = std::acos(d);
        const float inv = 1.0f / std::sin(theta);
        ka = std::sin((1.0f - t) * theta) * inv;
        kb = std::sin(t * theta) * inv;
    }
    kb *= sign;
    MATH_tdst_Quaternion r = {ka * a->x + kb * b->x, ka * a->y + kb * b->y, ka * a->z + kb * b->z,
                              ka * a->w + kb * b->w};
    // The linear weights give a slightly short result, and the expansion into axes needs unit
    // length.
    const float n = 1.0f / std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    *out = {r.x * n, r.y * n, r.z * n, r.w * n};
}

void Plain_MatrixSlerp(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* A, const MATH_tdst_Matrix* B, float t)
{
    MATH_tdst_Quaternion qa, qb, q;
    ToQuat(&qa, A);
    ToQuat(&qb, B);
    Plain_QuatSlerp(&q, &qa, &qb, t);
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // The inverse of ToQuat(), with the same signs: X.y - Y.x is 4wz in both. Translation and
    // scale slots of out stay as the caller left them.
    out->st_X = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};
    out->st_Y = {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    out->st_Z = {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
    out->ul_Type |= MATH_Cul_Rotation;
}
