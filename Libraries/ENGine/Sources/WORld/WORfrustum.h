// The view volume of the current camera as five world-space planes, and the
// tests of boxes, spheres and oriented boxes against it.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct VIEW_tdst_Camera;

// Clip flags a box test fills.
inline constexpr uint8_t OBJ_C_Clip_Front = 0x1;
inline constexpr uint8_t OBJ_C_Clip_Side = 0x2;

struct OBJ_tdst_FrustumPlane
{
    MATH_tdst_Vector st_Normal;
    uint8_t auc_Positive[3]; // per component: normal above 0
};

struct OBJ_tdst_Frustum
{
    MATH_tdst_Vector st_Position;
    float f_D;                          // 0 for a perspective camera
    OBJ_tdst_FrustumPlane ast_Plane[5]; // front, then the top, bottom, left, right sides
};

// Rebuilt for every view.
extern OBJ_tdst_Frustum OBJ_gst_Frustum;

void OBJ_SetupFrustum(const VIEW_tdst_Camera* camera);
// 1 when the world-space box lies outside; clip flags are or-ed in when asked.
int32_t OBJ_FrustumTestBox(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, uint8_t* clipFlags);
// The same for a box given relative to the camera position.
int32_t OBJ_FrustumTestBoxRel(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max);
// Side planes only.
int32_t OBJ_FrustumTestSphere(const MATH_tdst_Vector* centre, float radius);
int32_t OBJ_FrustumTestOBB(const MATH_tdst_Vector* max, const MATH_tdst_Vector* min, const MATH_tdst_Matrix* matrix,
                           const VIEW_tdst_Camera* camera);
