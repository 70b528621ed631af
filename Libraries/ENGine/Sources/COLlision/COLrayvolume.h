// Ray tests that stop at objects' bounding volumes, the volume ray cast of
// the scripts, and the stillness test.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct OBJ_tdst_GameObject;
struct TAB_tdst_Table;

// Rays are an origin, a unit direction and a maximum distance; a hit writes
// its distance (-1 when the origin is inside a sphere).
int32_t COL_RayHitsSphereVolume(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                const OBJ_tdst_GameObject* object, float* distance, float maxDistance);
int32_t COL_RayHitsBoxVolume(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                             const OBJ_tdst_GameObject* object, float* distance, float maxDistance);
int32_t COL_RayHitsBox(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction, const MATH_tdst_Vector* min,
                       const MATH_tdst_Vector* max, float* distance, float maxDistance);
int32_t COL_RayHitsCylinderVolume(const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                  const OBJ_tdst_GameObject* object, float maxDistance);
// The nearest object of the table whose volume the ray meets, or null.
// Objects must be active this frame and pass the script filter; with skip
// set, objects of status 0x1000000 are left out. The distance of the last
// volume hit is left in *maxDistance.
OBJ_tdst_GameObject* COL_RayCastVolumes(const TAB_tdst_Table* table, const MATH_tdst_Vector* origin,
                                        const MATH_tdst_Vector* direction, float* maxDistance, uint32_t kind,
                                        uint32_t mask, uint32_t value, int32_t skip);
// 1 when the object has not moved nor turned since the previous frame.
int32_t COL_IsObjectStill(const OBJ_tdst_GameObject* object);
