// The collision the companion's terrain moves ask about, as doubles: edge
// segments that every line-event query returns, rays against a flat floor
// at height 0 (or the test's own answer), collision reports by filter and
// the place of a point in the picture.
#pragma once

#include "MATHstruct.h"

#include <cstdint>
#include <functional>
#include <vector>

struct OBJ_tdst_GameObject;

namespace twTerrain
{
struct Segment
{
    MATH_tdst_Vector A, B;
    MATH_tdst_Vector Direction; // the edge's normal direction
    int32_t Kind = 1;
    int32_t Flags = 0;
    OBJ_tdst_GameObject* Owner = nullptr;
};

struct Hit
{
    bool Hits = false;
    MATH_tdst_Vector Point = {0, 0, 0};
    MATH_tdst_Vector Normal = {0, 0, 1};
};

struct World
{
    std::vector<Segment> Segments;
    // The answer to a ray from the origin along the vector; the default
    // is a floor at height 0 that the ray must cross.
    std::function<Hit(const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray)> Ray;
    int32_t Rays = 0;
    int32_t Queries = 0;
    int32_t Reports = 0; // filters with a report
    OBJ_tdst_GameObject* ReportObject = nullptr;
    MATH_tdst_Vector ReportPoint = {0, 0, 0};
    // Where every point lands in view 0; off the picture by default.
    MATH_tdst_Vector Screen = {2147483648.0f, 2147483648.0f, 2147483648.0f};
};
extern World g_World;

// Floor heights by a function of (x, y): the ray hits where it crosses it.
Hit FloorRay(const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray, float height,
             const MATH_tdst_Vector& normal = {0, 0, 1});
void Reset();
} // namespace twTerrain
