// The edges the tests put around the hero: a query slot holds the fixture's
// segments (at most ten) as the line-event built-ins would find them, and a
// ray hits or misses as the record says. The bench's worlds carry no
// collision data, so this program replaces those built-ins.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <utility>
#include <vector>

struct OBJ_tdst_GameObject;
struct AI_tdst_Function;

namespace jumpTest
{
struct Segment
{
    MATH_tdst_Vector A, B;
    // The stored direction (for a ledge it points away from the wall).
    MATH_tdst_Vector Direction;
    int32_t Flags = 0;
    OBJ_tdst_GameObject* Owner = nullptr;
    int32_t Kind = 1;
};

struct Ray
{
    bool Hits = false;
    MATH_tdst_Vector Point = {0, 0, 0};
    MATH_tdst_Vector Normal = {0, 0, 1};
};

struct Doubles
{
    std::vector<Segment> Segments;
    // A ray hits when set, at the point with the normal; queued answers
    // are taken first, one a ray.
    bool RayHits = false;
    MATH_tdst_Vector RayPoint = {0, 0, 0};
    MATH_tdst_Vector RayNormal = {0, 0, 1};
    std::vector<Ray> Rays;
    int32_t Queries = 0;

    // The hero's action: the current one, its item and flags, the next
    // item's flags, whether the main player is done; every action started
    // and the last channel weight set.
    int32_t CurrentAction = 1;
    int32_t Item = 0;
    int32_t ItemFlags = 0;
    int32_t NextItemFlags = 0;
    bool MainDone = false;
    std::vector<int32_t> Started;
    float ChannelWeight = -1.0f;
    // Contact reports: ground (0x40) and wall (0x80) with the wall's normal
    // and material flags (0x80000 on the ground: slippery).
    bool Ground = false;
    OBJ_tdst_GameObject* GroundObject = nullptr;
    bool Wall = false;
    MATH_tdst_Vector WallNormal = {0, 1, 0};
    int32_t GroundFlags = 0;
    int32_t GroundMaterialId = 0;
    // Whether a sphere test near the collision maps touches something.
    bool SphereTouches = false;
    // The spheres tested against the collision maps: centre and radius.
    std::vector<std::pair<MATH_tdst_Vector, float>> Spheres;
    MATH_tdst_Vector Speed = {0, 0, 0};
    // The routine the last orient-to-object step hands him to.
    AI_tdst_Function* NextState = nullptr;
};
extern Doubles g_Edges;
} // namespace jumpTest
