// What the hero's movement tests make the action, collision and particle
// built-ins answer: the bench's objects have no action kit and no collision map, so
// this program replaces the few built-ins the ground state asks about with
// doubles that read this record and note the actions started.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <map>
#include <vector>

struct OBJ_tdst_GameObject;

namespace heroTest
{
struct Doubles
{
    // The hero's current action and item flags; every action started.
    int32_t CurrentAction = 1;
    int32_t ItemFlags = 0;
    bool ChannelUsed = false;
    std::vector<int32_t> Started;
    // A wall report (0x80) with its material flags and mean normal.
    bool Wall = false;
    int32_t WallFlags = 0;
    MATH_tdst_Vector WallNormal = {0, 0, 0};
    // A ground report (0x40) and its material id.
    bool Ground = false;
    int32_t GroundMaterial = 0;
    // What a ray cast hits, and the index the nearest line event query
    // answers (-1 none) with the mask it was asked for.
    OBJ_tdst_GameObject* RayHit = nullptr;
    int32_t NearestLineEvent = -1;
    int32_t LineEventMask = 0;
    // Each particle generator's flag word as the built-in leaves it.
    std::map<OBJ_tdst_GameObject*, uint32_t> GeneratorFlags;
};
// Reset before every test.
extern Doubles g_Doubles;
} // namespace heroTest
