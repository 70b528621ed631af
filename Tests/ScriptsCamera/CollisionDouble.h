// The collision stand-in of the camera tests: axis-aligned wall planes that
// the test program's ray cast sees, and the casts it was asked for.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <map>
#include <vector>

struct OBJ_tdst_GameObject;

struct WallPlane
{
    int axis; // 0 x, 1 y, 2 z: the plane where that coordinate equals at
    float at;
    OBJ_tdst_GameObject* object;
    int32_t material = 0;
    int32_t pass = 1;
};
struct RayCast
{
    MATH_tdst_Vector origin, ray;
    int32_t pass;
};
struct Collision
{
    static inline std::vector<WallPlane> Walls;
    static inline std::vector<RayCast> Casts;
    static inline std::map<OBJ_tdst_GameObject*, int32_t> CobFlags;
    static inline MATH_tdst_Vector HitPoint{};
    static inline int32_t HitMaterial = 0;
    // The collision reports the camera object has, by selector.
    static inline std::vector<int32_t> Reports;
    static void Clear()
    {
        Walls.clear();
        Casts.clear();
        CobFlags.clear();
        HitPoint = {};
        HitMaterial = 0;
        Reports.clear();
    }
};
