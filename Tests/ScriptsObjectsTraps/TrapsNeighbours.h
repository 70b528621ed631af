// The grid double of the traps' tests.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <map>
#include <utility>

namespace trapstest
{
struct Grid
{
    bool Exists = false;
    std::map<std::pair<int32_t, int32_t>, int32_t> Cells;
    static std::pair<int32_t, int32_t> Cell(const MATH_tdst_Vector& p);
    int32_t At(float x, float y) const
    {
        auto it = Cells.find(Cell({x, y, 0.0f}));
        return it == Cells.end() ? -1 : it->second;
    }
};
extern Grid g_Grid;
} // namespace trapstest
