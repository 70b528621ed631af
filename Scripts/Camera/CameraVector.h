// Private to the camera routines: the vector steps they share.
#pragma once

#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "Math/MATHstruct.h"
#include "OBJstruct.h"

#include <cmath>

inline MATH_tdst_Vector Cam_Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline MATH_tdst_Vector Cam_Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline float Cam_Length(const MATH_tdst_Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The vector at the length; zero stays zero.
inline MATH_tdst_Vector Cam_Scaled(const MATH_tdst_Vector& v, float length)
{
    const float n = Cam_Length(v);
    return n > 0.0f ? MATH_tdst_Vector{v.x * length / n, v.y * length / n, v.z * length / n} : MATH_tdst_Vector{};
}

inline MATH_tdst_Vector Cam_Unit(const MATH_tdst_Vector& v)
{
    MATH_tdst_Vector out{};
    AI_MATHVecNormalize(&v, &out);
    return out;
}

inline MATH_tdst_Vector Cam_Lerp(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The object's place. An object that is no bone and has no father keeps it
// in its global matrix as it is: read in place, the answer of AI_OBJGetPos
// without the call (the fight frame asks a score of times).
inline MATH_tdst_Vector Cam_Position(OBJ_tdst_GameObject* object)
{
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
        if (const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object); !h || !h->pst_Father)
            return OBJ_pst_GetGlobalMatrix(object)->st_T;
    MATH_tdst_Vector p{};
    AI_OBJGetPos(object, &p);
    return p;
}

// The vector turned by the angle about the world's vertical: the general
// axis turn's result for that axis, step for step (the height and its
// rounding kept), without its projections and roots.
inline MATH_tdst_Vector Cam_TurnedAboutUp(const MATH_tdst_Vector& v, float angle)
{
    // One call for both: the same values as the two apart, for half the work.
    float s = 0.0f, c = 0.0f;
    ::sincosf(angle, &s, &c);
    return {-v.y * s + v.x * c, v.x * s + v.y * c, v.z};
}
