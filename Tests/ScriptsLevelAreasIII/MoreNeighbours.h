// What these tests set for the neighbours the first area tests leave real:
// the random draws, the companion's counter, the objects' positions and
// what destroying an object answers.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <deque>
#include <map>

struct OBJ_tdst_GameObject;

namespace areas3
{
struct MoreNeighbours
{
    std::deque<float> Draws; // answered in turn; the low bound once none is left
    int32_t Counter = 0;
    std::map<OBJ_tdst_GameObject*, MATH_tdst_Vector> Positions;
    int32_t DestroyCode = 1000;
};
extern MoreNeighbours more;
} // namespace areas3
