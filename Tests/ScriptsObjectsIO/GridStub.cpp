// The recording navigation grid of the interactive objects' tests.
#include "GridStub.h"

#include "AIfunctions_grid.h"

namespace gridstub
{
// Zero until a test calls Reset, so earlier calls record nothing.
int32_t Grids = 0;
std::vector<Cell> Cells;
std::vector<Rect> Rects;

void Reset(int32_t grids)
{
    Grids = grids;
    Cells.clear();
    Rects.clear();
}
} // namespace gridstub

int32_t AI_GRIDGetGridCount(OBJ_tdst_GameObject*)
{
    return gridstub::Grids;
}

// The point is stored by value, so the caller's vector may change afterwards.
void AI_GRIDSetCellValue(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, int32_t value)
{
    if (gridstub::Grids > 0)
        gridstub::Cells.push_back({*position, value});
}

// Returns 1 when recorded, 0 without a grid. Corners are kept as passed, unsorted.
int32_t AI_GRIDAddCostInRect(OBJ_tdst_GameObject*, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, int32_t delta)
{
    if (gridstub::Grids <= 0)
        return 0;
    gridstub::Rects.push_back({*a, *b, delta});
    return 1;
}
