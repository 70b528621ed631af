// Two vector helpers of her scripts: a point carried along a direction onto
// a plane, and where a shot of a given speed meets a moving target.
#include "AIfunctions_math.h"
#include "AIfunctions_vecops.h"
#include "CompanionPrivate.h"
#include "SCRguard.h"

#include <cmath>

using namespace AI_VecOps;

void fn_ProjectPointOnPlane(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, const MATH_tdst_Vector* point,
                            const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                            const MATH_tdst_Vector* direction)
{
    SCR_tdst_ProcGuard guard(object);
    // A direction equal to the normal is an orthogonal drop onto the plane.
    const bool alongNormal = direction->x == normal->x && direction->y == normal->y && direction->z == normal->z;
    const float d = alongNormal ? 1.0f : Dot(*normal, *direction);
    if (d == 0.0f)
    {
        *out = *point;
        return;
    }
    float t = -Dot(Sub(*point, *planePoint), *normal);
    if (d != 1.0f)
        t /= d;
    *out = Add(*point, Scaled(*direction, t));
}

void fn_GetInterceptPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, const MATH_tdst_Vector* shooter,
                          const MATH_tdst_Vector* targetPos, float speed, const MATH_tdst_Vector* targetVelocity)
{
    SCR_tdst_ProcGuard guard(object);
    const float a = Length(*targetVelocity);
    if (AI_MATHIsZero(a))
    {
        *out = *targetPos;
        return;
    }
    const MATH_tdst_Vector D = Sub(*shooter, *targetPos);
    const float f = Length(D);
    const float c = f > 0.0f ? Dot(Scaled(D, 1.0f / f), Scaled(*targetVelocity, 1.0f / a)) : 0.0f;
    const float k2 = a * a - speed * speed;
    const float k1 = -2.0f * a * f * c;
    const float k0 = f * f;
    // A target as fast as the shot leaves no quadratic to solve: treated
    // like no interception.
    const float disc = k1 * k1 - 4.0f * k2 * k0;
    if (k2 == 0.0f || disc < 0.0f)
    {
        *out = *shooter;
        return;
    }
    const float root = std::sqrt(disc);
    const float t1 = (root - k1) / (2.0f * k2);
    const float t2 = (-k1 - root) / (2.0f * k2);
    const float t = t2 > 0.0f ? t2 : t1;
    // Both meetings in the past: the target cannot be caught either.
    if (!(t > 0.0f))
    {
        *out = *shooter;
        return;
    }
    *out = Add(*targetPos, Scaled(*targetVelocity, t));
}
