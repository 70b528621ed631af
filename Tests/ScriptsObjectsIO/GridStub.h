// A navigation grid that records what the objects mark on it: cell values
// set at points, and costs added over rectangles.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <vector>

namespace gridstub
{
struct Cell
{
    MATH_tdst_Vector At;
    int32_t Value;
};
struct Rect
{
    MATH_tdst_Vector Min, Max;
    int32_t Cost;
};
// Grids the world has (0: none, and nothing is marked).
extern int32_t Grids;
extern std::vector<Cell> Cells;
extern std::vector<Rect> Rects;
void Reset(int32_t grids = 1);
} // namespace gridstub
