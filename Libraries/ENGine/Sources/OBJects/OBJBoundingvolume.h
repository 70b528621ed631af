// Bounding volumes: boxes, spheres and cylinders, and their computation.
#pragma once

#include <bit>
#include <cstdint>

#include "OBJstruct.h"

enum : uint32_t
{
    OBJ_C_BV_Box = 0,
    OBJ_C_BV_Sphere = 1,
    OBJ_C_BV_Cylinder = 2,
    OBJ_C_BV_Current = 3,
};
inline constexpr uint32_t OBJ_C_BV_SphereMarker = 0xFFFFFFFFu;
inline constexpr uint32_t OBJ_C_BV_CylinderMarker = 0xFFFFFFFEu;

// A sphere or cylinder carries its marker in the box's last word; anything
// else there is a box's maximum z.
inline uint32_t OBJ_BV_GetType(const OBJ_tdst_BV* bv)
{
    const uint32_t m = std::bit_cast<uint32_t>(bv->st_Max.z);
    return m == OBJ_C_BV_SphereMarker     ? OBJ_C_BV_Sphere
           : m == OBJ_C_BV_CylinderMarker ? OBJ_C_BV_Cylinder
                                          : OBJ_C_BV_Box;
}
int32_t OBJ_BV_IsEmpty(const OBJ_tdst_GameObject* object);
void OBJ_BV_Convert(OBJ_tdst_BV* bv, uint32_t type);
void OBJ_BV_GetGlobalCenter(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
void OBJ_MergeBVs(OBJ_tdst_GameObject* a, const OBJ_tdst_GameObject* b);
OBJ_tdst_BV* OBJ_ComputeBV(OBJ_tdst_GameObject* object, int32_t onlyIfEmpty, uint32_t type);
void OBJ_CopyBV(const OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* target);
void OBJ_SetScale(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* scale);
// The same with one value for the three axes.
void OBJ_SetScaleValue(OBJ_tdst_GameObject* object, float scale);
// Reallocates the volume in the long or short form, keeping what both hold.
void OBJ_BV_Resize(OBJ_tdst_GameObject* object, bool longForm);

// Radius, marker and half height of a sphere or cylinder (words 3, 5 and 4).
inline float OBJ_BV_Radius(const OBJ_tdst_BV* bv)
{
    return bv->st_Max.x;
}
void OBJ_BV_SetMarker(OBJ_tdst_BV* bv, uint32_t marker);

void OBJ_BV_BoxAddPoint(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p, int32_t noScale);
void OBJ_BV_BoxFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* m, const MATH_tdst_Vector* p);
void OBJ_BV_SphereFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* p, float radius, const MATH_tdst_Vector* scale);
void OBJ_BV_SphereAddPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* p, const MATH_tdst_Vector* scale);
void OBJ_BV_OBBFromPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* p, const MATH_tdst_Vector* scale);
void OBJ_BV_OBBAddPoint(OBJ_tdst_BV* bv, const MATH_tdst_Vector* p, const MATH_tdst_Vector* scale);
void OBJ_BV_SphereFromOBB(OBJ_tdst_BV* bv);
void OBJ_BV_BoxFromOBB(OBJ_tdst_BV* bv, const MATH_tdst_Matrix* m);
