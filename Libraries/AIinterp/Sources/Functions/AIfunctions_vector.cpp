// Vector math built-ins.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_math.h"
#include "AIfunctions_vecops.h"

#include "Math/MATHmatrix.h"
#include "Math/MATHquat.h"
#include "Math/MATHvector.h"
#include "OBJstruct.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
float AI_MATHVecLength(const MATH_tdst_Vector* v)
{
    return VEC_Length(v);
}
float AI_MATHVecLengthSq(const MATH_tdst_Vector* v)
{
    return v->x * v->x + v->y * v->y + v->z * v->z;
}
float AI_MATHVecDistance(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    const MATH_tdst_Vector d = Sub(*b, *a);
    return VEC_Length(&d);
}
float AI_MATHVecDot(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    return VEC_Dot(a, b);
}
// A zero vector stays zero (dividing it by its length would give NaNs).
void AI_MATHVecNormalizeSelf(MATH_tdst_Vector* v)
{
    *v = Scaled(*v, InvLength(*v));
}
void AI_MATHVecSetNull(MATH_tdst_Vector* v)
{
    *v = {0.0f, 0.0f, 0.0f};
}
// Works in units of the step: the component is divided by it through the inverse, rounded to a
// whole count, then scaled back. For step 0.5 and c 2.6, 2.6 * 2 = 5.2 rounds to 5, which gives
// 2.5.
float RoundToStep(float c, float inverseStep, float step)
{
    return step * static_cast<float>(AI_MATHRoundHalfEven(c * inverseStep));
}
void AI_MATHVecRoundTo(MATH_tdst_Vector* v, float step)
{
    // One division serves all three components. The step must not be zero.
    const float inverse = 1.0f / step;
    *v = {RoundToStep(v->x, inverse, step), RoundToStep(v->y, inverse, step), RoundToStep(v->z, inverse, step)};
}
// An exact test without tolerance: a tiny remainder left by arithmetic still counts as a vector.
int32_t AI_MATHVecIsNull(const MATH_tdst_Vector* v)
{
    return (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f) ? 1 : 0;
}
// Sine of the angle between a and b, negative when a x b points away from
// the reference.
float AI_MATHVecSinAngleSigned(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* reference)
{
    // Both inputs are made unit vectors first, so the length of the cross product is the sine
    // itself. For (1, 0, 0) and (0, 2, 0), c is (0, 0, 1) and the sine 1; a reference of (0, 0,
    // -1) turns it into -1.
    const MATH_tdst_Vector c = Cross(Unit(*a), Unit(*b));
    const float s = VEC_Length(&c);
    return Dot(c, *reference) < 0.0f ? -s : s;
}
// flags: 1 the direction is a unit vector, 2 v is, 4 answer a unit vector.
MATH_tdst_Vector* AI_MATHVecClampToCone(const MATH_tdst_Vector* v, const MATH_tdst_Vector* direction, float angle,
                                        int32_t flags, MATH_tdst_Vector* out)
{
    // Worked on as a copy, so the caller's direction keeps its length. Without flag 1 it must not
    // be a zero vector.
    MATH_tdst_Vector d = *direction;
    if (!(flags & 1))
        d = Scaled(d, 1.0f / VEC_Length(&d));
    float c = Dot(*v, d);
    float length = 1.0f;
    if (!(flags & 2))
    {
        // Dot(v, d) still carries the length of v, and dividing by it leaves the cosine. For v (3,
        // 4, 0) and d (1, 0, 0), c goes from 3 to 3 / 5 = 0.6.
        length = VEC_Length(v);
        c /= length;
    }
    const float cosAngle = std::cos(angle);
    // A larger cosine means a smaller angle, so v already lies inside the cone and keeps its
    // direction.
    if (c > cosAngle)
    {
        *out = (flags & 6) == 4 ? Scaled(*v, 1.0f / length) : *v;
        return out;
    }
    // (d x v) x d is the part of v at right angles to d, so the result stays in the plane of d and
    // v, on the side of v.
    const MATH_tdst_Vector across = Unit(Cross(Cross(d, *v), d));
    // The unit vector at exactly the cone's angle from d. With d (1, 0, 0), v (0, 5, 0) and 60
    // degrees it is (0.5, 0.866, 0); flags 1 then restores the length 5, giving (2.5, 4.33, 0).
    MATH_tdst_Vector r = Add(Scaled(d, cosAngle), Scaled(across, std::sin(angle)));
    if ((flags & 6) == 0)
        r = Scaled(r, length);
    *out = r;
    return out;
}

// Null tells the callers to use the world's axes: there is no object, or it has no matrices.
const MATH_tdst_Matrix* FrameOf(const OBJ_tdst_GameObject* object)
{
    return object && object->pst_Matrices ? OBJ_pst_GetGlobalMatrix(object) : nullptr;
}
} // namespace

void AI_MATHVecNormalizeXY(MATH_tdst_Vector* v)
{
    // Cleared before the length is taken, so only x and y count: (3, 4, 12) becomes (0.6, 0.8, 0),
    // and a purely vertical vector becomes zero.
    v->z = 0.0f;
    AI_MATHVecNormalizeSelf(v);
}

// A zero vector has no direction to stretch and stays zero; a negative length reverses the vector.
void AI_MATHVecSetLength(MATH_tdst_Vector* v, float length)
{
    *v = Scaled(*v, InvLength(*v) * length);
}

MATH_tdst_Vector* AI_MATHVecSlerp(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, float t, MATH_tdst_Vector* out)
{
    MATH_InterpolateDirection(a, b, t, out);
    return out;
}

float AI_MATHVecAngleSigned(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, const MATH_tdst_Vector* reference)
{
    const float c = AI_MATHVecCosAngle(a, b);
    // Rounding can lift the cosine of aligned vectors to 1 or just above, so they are answered
    // before the arc cosine is asked.
    if (c >= 1.0f)
        return 0.0f;
    const float angle = AI_MATHAngleOfCos(c);
    // The cosine gives the size of the angle, since a sine cannot tell 30 degrees from 150; the
    // signed sine only supplies the side.
    return AI_MATHVecSinAngleSigned(a, b, reference) < 0.0f ? -angle : angle;
}

MATH_tdst_Vector* AI_MATHVecRotateAxis(const MATH_tdst_Vector* v, MATH_tdst_Vector* axis, float angle,
                                       MATH_tdst_Vector* out)
{
    const MATH_tdst_Vector k = *axis;
    const float h = Dot(k, k);
    // h is the squared length. An axis this short gives no usable direction, so v is returned
    // unrotated and the axis is left as it was.
    if (std::fabs(h) < 1e-9f)
    {
        *out = *v;
        return out;
    }
    // v is split into p along the axis, which the rotation keeps, and w across it, which turns.
    // For axis (0, 0, 2), v (1, 0, 3) and 90 degrees, p is (0, 0, 3), w (1, 0, 0) and the result
    // (0, 1, 3). The caller's axis comes back as a unit vector.
    const MATH_tdst_Vector p = Scaled(k, Dot(*v, k) / h);
    const MATH_tdst_Vector w = Sub(*v, p);
    const MATH_tdst_Vector n = Scaled(k, 1.0f / std::sqrt(h));
    *axis = n;
    *out = Add(Add(p, Scaled(Cross(n, w), std::sin(angle))), Scaled(w, std::cos(angle)));
    return out;
}

// Without a target object the axes are the world's.
MATH_tdst_Vector* AI_MATHVecWorldToLocal(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v,
                                         MATH_tdst_Vector* out)
{
    // Copied so that v and out may be the same vector.
    const MATH_tdst_Vector in = *v;
    if (const MATH_tdst_Matrix* m = FrameOf(object))
        MATH_InverseTransformVector(out, m, &in);
    else
        *out = in;
    return out;
}

MATH_tdst_Vector* AI_MATHVecLocalToWorld(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v,
                                         MATH_tdst_Vector* out)
{
    const MATH_tdst_Vector in = *v;
    const MATH_tdst_Matrix* m = FrameOf(object);
    // The direction along the axes, in place of the math library's call (a
    // camera asks this every frame); a matrix flagged without rotation or
    // scale counts as the identity there too.
    if (m && MATH_b_HasRotScale(m))
        *out = Add(Add(Scaled(m->st_X, in.x), Scaled(m->st_Y, in.y)), Scaled(m->st_Z, in.z));
    else
        *out = in;
    return out;
}

MATH_tdst_Vector* AI_MATHPointLocalToWorld(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* p,
                                           MATH_tdst_Vector* out)
{
    const MATH_tdst_Vector in = *p;
    if (const MATH_tdst_Matrix* m = FrameOf(object))
        MATH_TransformPoint(out, m, &in);
    else
        *out = in;
    return out;
}

AI_FUNCTIONS_VECTOR(AI_DEFINE_EVALUATOR, AI_NO_ROW)
