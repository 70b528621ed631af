// Light lookup on game objects and the two fog-volume distances of the view pass.
#include <cfloat>

#include "COLinter.h"
#include "LGTstruct.h"
#include "Math/MATHvector.h"
#include "OBJstruct.h"
#include "VIEWcamera.h"

// The object's box placed at its position; false without one.
bool LGT_ObjectBox(const OBJ_tdst_GameObject* object, COL_tdst_MinMax* box)
{
    if (!object->pst_BV || !object->pst_Matrices)
        return false;
    // Only the translation is applied, so the box stays axis-aligned and ignores the object's
    // rotation.
    const MATH_tdst_Vector& p = OBJ_pst_GetGlobalMatrix(object)->st_T;
    VEC_Add(&box->st_Min, &object->pst_BV->st_Min, &p);
    VEC_Add(&box->st_Max, &object->pst_BV->st_Max, &p);
    return true;
}

namespace
{
// Normalises the caller's direction in place. A zero length is rejected first, as it would divide
// by zero.
bool LGT_HitBox(const OBJ_tdst_GameObject* object, const MATH_tdst_Vector* origin, MATH_tdst_Vector* direction,
                MATH_tdst_Vector* hit)
{
    COL_tdst_MinMax box;
    const float len = VEC_Length(direction);
    if (!LGT_ObjectBox(object, &box) || len == 0.0f)
        return false;
    VEC_MulInPlace(direction, 1.0f / len);
    float distance = 0.0f;
    *hit = *origin;
    return COL_RayIntersectBox(origin, direction, &box, hit, FLT_MAX, &distance) != 0;
}
} // namespace

OBJ_tdst_GameObject* LGT_GetObjectLightOfKind(void*, OBJ_tdst_GameObject* object, uint32_t kind)
{
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) || !object->pst_Extended)
        return nullptr;
    float far = 0.0f;
    const int32_t k = LGT_GetKind(object->pst_Extended->pst_Light, &far);
    // The sign is tested before the cast, so the unknown kind -1 never matches a large unsigned
    // kind.
    return k >= 0 && static_cast<uint32_t>(k) == kind ? object : nullptr;
}

float LGT_FogEntryDepth(const VIEW_tdst_Camera* camera, const OBJ_tdst_GameObject* object)
{
    const MATH_tdst_Vector& eye = camera->st_Matrix.st_T;
    MATH_tdst_Vector dir, hit, rel;
    VEC_Sub(&dir, &OBJ_pst_GetGlobalMatrix(object)->st_T, &eye);
    if (!LGT_HitBox(object, &eye, &dir, &hit))
        return 0.0f;
    VEC_Sub(&rel, &hit, &eye);
    // This is depth along the camera's Z axis, not the length of the ray: a hit 10 units away at
    // 60 degrees off the axis gives 5. A miss gives 0.
    return VEC_Dot(&rel, &camera->st_Matrix.st_Z);
}

float LGT_FogExitDistance(const VIEW_tdst_Camera* camera, const OBJ_tdst_GameObject* object)
{
    const MATH_tdst_Vector& eye = camera->st_Matrix.st_T;
    MATH_tdst_Vector start, dir, hit;
    // The ray starts 1000 units ahead and runs back to the eye, so it meets the far side first: a
    // box from 20 to 30 on the axis gives 30.
    VEC_AddScaled(&start, &eye, &camera->st_Matrix.st_Z, 1000.0f);
    VEC_Sub(&dir, &eye, &start);
    if (!LGT_HitBox(object, &start, &dir, &hit))
        return 0.0f;
    return VEC_Distance(&hit, &eye);
}
