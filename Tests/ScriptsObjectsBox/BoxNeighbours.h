// The box's surroundings for its tests: what the collision pass reported
// for it, its dynamics, what the box built-ins answer, its father, the
// copies that can be made, the dust emitters' flags and a navigation grid
// of one-metre cells.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct OBJ_tdst_GameObject;

namespace boxtest
{
// A contact of the box: the other object, the contact normal (pointing
// from the other object into the box) and its material flags.
struct Contact
{
    OBJ_tdst_GameObject* Other = nullptr;
    MATH_tdst_Vector Normal = {0.0f, 0.0f, 1.0f};
    int32_t MaterialFlags = 0;
};

// A push of the actors around a point, as the actor manager was asked.
struct Repulse
{
    OBJ_tdst_GameObject* Excluded = nullptr;
    MATH_tdst_Vector Point = {0.0f, 0.0f, 0.0f};
    std::vector<float> Values; // radius, c, d, low, high
};

struct Surroundings
{
    // Ground (64) and wall (128) reports of each object, first first.
    std::map<OBJ_tdst_GameObject*, std::vector<Contact>> Ground, Walls;
    std::map<std::pair<OBJ_tdst_GameObject*, int32_t>, float> ZoneSize;
    std::map<OBJ_tdst_GameObject*, int32_t> ActiveZones;
    // Dynamics: on, speed, angular momentum, response factor.
    std::map<OBJ_tdst_GameObject*, bool> DynOn;
    std::map<OBJ_tdst_GameObject*, MATH_tdst_Vector> Speed, Spin;
    std::map<OBJ_tdst_GameObject*, float> Response;
    // Whether the box step tips, whether the box is still, and where it
    // stands once upright (its position when not given).
    std::map<OBJ_tdst_GameObject*, bool> Tips, Still;
    std::map<OBJ_tdst_GameObject*, MATH_tdst_Vector> Upright;
    std::map<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*> Father;
    std::vector<OBJ_tdst_GameObject*> Copies;
    std::map<OBJ_tdst_GameObject*, int32_t> GeneratorFlags;
    // The grid: absent, or cells with a cost (one a metre).
    bool Grid = false;
    std::map<std::pair<int32_t, int32_t>, int32_t> Cells;
    int32_t CellWrites = 0;
    std::vector<Repulse> Repulses;
    static std::pair<int32_t, int32_t> Cell(float x, float y);
};
extern Surroundings g_Around;
} // namespace boxtest
