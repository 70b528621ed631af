// The edges the tests put around the hero: a query slot holds the fixture's
// segments (at most ten) as the line-event built-ins would find them, and a
// ray hits or misses as the record says. The bench's worlds carry no
// collision data, so this program replaces those built-ins.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <vector>

struct OBJ_tdst_GameObject;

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

struct Doubles
{
    std::vector<Segment> Segments;
    // A ray hits when set, at the point with the normal.
    bool RayHits = false;
    MATH_tdst_Vector RayPoint = {0, 0, 0};
    MATH_tdst_Vector RayNormal = {0, 0, 1};
    int32_t Queries = 0;
};
extern Doubles g_Edges;
} // namespace jumpTest
