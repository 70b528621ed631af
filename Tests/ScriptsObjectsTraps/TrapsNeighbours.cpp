// The neighbours of the traps and breakables as their tests see them: a
// navigation grid of cells kept in a map (one cell a metre), and the
// pulse-request object reporting its requests.
#include "TrapsNeighbours.h"

#include "AIfunctions_grid.h"
#include "AIhook.h"
#include "PulseRequests.h"

#include <cmath>

namespace trapstest
{
Grid g_Grid;

std::pair<int32_t, int32_t> Grid::Cell(const MATH_tdst_Vector& p)
{
    return {static_cast<int32_t>(std::floor(p.x)), static_cast<int32_t>(std::floor(p.y))};
}
} // namespace trapstest

int32_t AI_GRIDGetGridCount(OBJ_tdst_GameObject*)
{
    return trapstest::g_Grid.Exists ? 1 : 0;
}

int32_t AI_GRIDIsOnGrid(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position)
{
    return trapstest::g_Grid.Exists && trapstest::g_Grid.Cells.count(trapstest::Grid::Cell(*position)) ? 1 : 0;
}

void AI_GRIDSetCellValue(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, int32_t value)
{
    trapstest::g_Grid.Cells[trapstest::Grid::Cell(*position)] = value;
}

void fn_AddVibrationRequest(OBJ_tdst_GameObject* manager, int32_t type, float duration, float a, float b)
{
    AI_ReportBuiltin("fn_AddVibrationRequest", manager, {double(type), double(duration), double(a), double(b)});
}
