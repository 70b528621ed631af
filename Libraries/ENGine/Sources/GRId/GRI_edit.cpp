// Cell edits from the scripts: writing cells, adding cost under footprints
// and rectangles, snapping a position to a free cell.
#include "GRIDstruct.h"

#include <cmath>
#include <utility>

// Applies script edits straight to the decoded window, so an edit outside the window has no
// effect. The footprint methods turn a position into a short list of points, and the matching add
// methods pass each point to GRID_AddCellCost, which holds the rules on static cells, walls and
// the cost range. Bit 0 of this flag word, shared by all grids, lets a negative delta lower a cell
// at the wall cost; while it is clear such cells do not change.
uint32_t GRID_gul_CostFlags = 0;

namespace
{
constexpr int RectLimit = 200;

// Null when the position is off the grid or outside the window. The pointer goes into the window
// buffer, which a window move refills, so it should not be kept.
uint8_t* CellUnder(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position)
{
    int x, y;
    if (!GRID_PositionToWindowCell(grid, position, &x, &y))
        return nullptr;
    return grid->puc_Window.Get() + y * GRID_WindowCellsX(grid) + x;
}

// Two points in the same cell add the delta twice. Points that change nothing are not reported.
int AddCostToPoints(GRID_tdst_Grid* grid, const MATH_tdst_Vector* points, int count, int delta)
{
    for (int i = 0; i < count; ++i)
        GRID_AddCellCost(grid, &points[i], delta);
    return 1;
}
} // namespace

// Replaces the whole byte, flag bits included, with the low 8 bits of value. Static cells are left
// alone.
void GRID_SetCellValue(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int value)
{
    uint8_t* cell = CellUnder(grid, position);
    if (cell && !(*cell & GRID_C_Static))
        *cell = static_cast<uint8_t>(value);
}

// The result is 1 even when nothing changes, so it does not tell the caller whether the cost was
// added.
int GRID_AddCellCost(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int delta)
{
    uint8_t* cell = CellUnder(grid, position);
    if (!cell)
        return 1;
    // Only the low byte counts, read as signed: 255 means -1 and 200 means -56.
    const int d = static_cast<int8_t>(static_cast<uint8_t>(delta));
    const int cost = *cell & GRID_C_CostMask;
    if (!(GRID_gul_CostFlags & 1) && cost == GRID_C_Wall)
        return 1;
    if (*cell & GRID_C_Static)
        return 1;
    if ((d > 0 && cost == GRID_C_Wall) || (d < 0 && cost == 0))
        return 1;
    int sum = cost + d;
    // The cost stops at the ends of its range instead of spilling into the flag bits: cost 3 with
    // delta -5 gives 0. Bit 0x40 of the cell is carried over.
    sum = sum < 0 ? 0 : (sum > GRID_C_CostMask ? GRID_C_CostMask : sum);
    *cell = static_cast<uint8_t>((*cell & 0x40) | sum);
    return 1;
}

// Moves x and y to the centre of the position's cell or, if that is blocked, of the first free
// neighbour, trying the -x side first and then going round. On a result of 0 the position is
// untouched; z is never changed.
int GRID_SnapToFreeCell(GRID_tdst_Grid* grid, MATH_tdst_Vector* position)
{
    static constexpr int AroundX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    static constexpr int AroundY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    int x, y;
    if (!GRID_PositionToWindowCell(grid, position, &x, &y))
        return 0;
    if (GRID_GetWindowCell(grid, x, y) & GRID_C_Blocked)
    {
        // Neighbours outside the window are skipped: nothing is known of them.
        int k = 0;
        for (; k < 8; ++k)
        {
            const int nx = x + AroundX[k];
            const int ny = y + AroundY[k];
            // The range is tested first because GRID_GetWindowCell returns 0 for cells outside the
            // window, which would pass for free.
            if (nx >= 0 && ny >= 0 && nx < GRID_WindowCellsX(grid) && ny < GRID_WindowCellsY(grid) &&
                !(GRID_GetWindowCell(grid, nx, ny) & GRID_C_Blocked))
                break;
        }
        if (k == 8)
            return 0;
        x += AroundX[k];
        y += AroundY[k];
    }
    MATH_tdst_Vector centre;
    GRID_WindowCellCenter(grid, x, y, &centre);
    position->x = centre.x;
    position->y = centre.y;
    return 1;
}

// Lists the centres of the cells that a square around the position touches, at most one neighbour
// per axis. The out array needs room for 4 points.
int GRID_SquareFootprint(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, float halfSize, MATH_tdst_Vector* out)
{
    int cx, cy;
    GRID_PositionToCell(grid, position, &cx, &cy);
    const float b = static_cast<float>(cx) + grid->f_OriginX + 0.5f;
    const float d = static_cast<float>(cy) + grid->f_OriginY + 0.5f;
    // How far the position may stray from the cell centre before the square crosses a side. With
    // halfSize 0.3 this is 0.2, so dx = 0.35 adds the cell at x + 1.
    const float h = 0.5f - halfSize;
    const float dx = position->x - b;
    const float dy = position->y - d;
    const bool hasX = dx > h || dx < -h;
    const bool hasY = dy > h || dy < -h;
    // Meaningful only when hasX is set; the same goes for yn and hasY.
    const float xn = dx > h ? b + 1.0f : b - 1.0f;
    const float yn = dy > h ? d + 1.0f : d - 1.0f;
    out[0] = {b, d, 0.0f};
    if (hasX && hasY)
    {
        out[1] = {xn, d, 0.0f};
        out[2] = {b, yn, 0.0f};
        out[3] = {xn, yn, 0.0f};
        return 4;
    }
    if (hasX)
    {
        out[1] = {xn, d, 0.0f};
        return 2;
    }
    if (hasY)
    {
        out[1] = {b, yn, 0.0f};
        return 2;
    }
    return 1;
}

// Gives the position and, unless single is set, one neighbour along the main axis of direction.
// With single set, direction is not read. The out array needs room for 2 points.
int GRID_AxisFootprint(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int single,
                       const MATH_tdst_Vector* direction, MATH_tdst_Vector* out)
{
    out[0] = *position;
    if (single)
        return 1;
    int cx, cy;
    GRID_PositionToCell(grid, position, &cx, &cy);
    out[1] = *position;
    // Equal components choose x, and a zero direction falls through to y.
    if (std::fabs(direction->x) >= std::fabs(direction->y) && direction->x != 0.0f)
    {
        const float edge = static_cast<float>(cx) + grid->f_OriginX;
        // The neighbour lies on the side the position leans to: 0.7 into the cell steps +1, while
        // 0.3 or exactly 0.5 steps -1.
        out[1].x += std::fabs(edge - position->x) > 0.5f ? 1.0f : -1.0f;
    }
    else
    {
        const float edge = static_cast<float>(cy) + grid->f_OriginY;
        out[1].y += std::fabs(edge - position->y) > 0.5f ? 1.0f : -1.0f;
    }
    return 2;
}

// Kind 0 gives a 2 by 2 group towards the nearest corner of the cell, kind 2 the full 3 by 3, and
// other kinds the position alone. The out array needs room for 9 points with kind 2.
int GRID_PatternFootprint(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int kind, MATH_tdst_Vector* out)
{
    const float x = position->x;
    const float y = position->y;
    const float z = position->z;
    out[0] = *position;
    if (kind == 0)
    {
        int cx, cy;
        GRID_PositionToCell(grid, position, &cx, &cy);
        const float sx = std::fabs(static_cast<float>(cx) + grid->f_OriginX - x) > 0.5f ? 1.0f : -1.0f;
        const float sy = std::fabs(static_cast<float>(cy) + grid->f_OriginY - y) > 0.5f ? 1.0f : -1.0f;
        out[1] = {x + sx, y, z};
        out[2] = {x + sx, y + sy, z};
        out[3] = {x, y + sy, z};
        return 4;
    }
    if (kind == 2)
    {
        static constexpr float Dx[8] = {-1, 1, 1, 0, -1, -1, 0, 1};
        static constexpr float Dy[8] = {0, 0, -1, -1, -1, 1, 1, 1};
        for (int i = 0; i < 8; ++i)
            out[i + 1] = {x + Dx[i], y + Dy[i], z};
        return 9;
    }
    return 1;
}

int GRID_AddCostSquare(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, float halfSize, MATH_tdst_Vector* points,
                       int delta)
{
    // The footprint fills points while the arguments are evaluated, so they are ready when
    // AddCostToPoints starts. The caller's array must hold 4 points and keeps them afterwards.
    return AddCostToPoints(grid, points, GRID_SquareFootprint(grid, position, halfSize, points), delta);
}

int GRID_AddCostAxis(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int single, int delta,
                     const MATH_tdst_Vector* direction)
{
    MATH_tdst_Vector points[2];
    return AddCostToPoints(grid, points, GRID_AxisFootprint(grid, position, single, direction, points), delta);
}

int GRID_AddCostPattern(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, int kind, int delta)
{
    MATH_tdst_Vector points[9];
    return AddCostToPoints(grid, points, GRID_PatternFootprint(grid, position, kind, points), delta);
}

// The corners may come in any order and both end cells are included. Corners off the grid are
// pulled to its border first.
int GRID_AddCostInRect(GRID_tdst_Grid* grid, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, int delta)
{
    int ax, ay, bx, by;
    GRID_PositionToCell(grid, a, &ax, &ay);
    GRID_PositionToCell(grid, b, &bx, &by);
    float x1 = static_cast<float>(ax) + grid->f_OriginX;
    float y1 = static_cast<float>(ay) + grid->f_OriginY;
    float x2 = static_cast<float>(bx) + grid->f_OriginX;
    float y2 = static_cast<float>(by) + grid->f_OriginY;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    MATH_tdst_Vector points[RectLimit];
    int count = 0;
    for (float x = x1; x <= x2; x += 1.0f)
        for (float y = y1; y <= y2; y += 1.0f)
        {
            // At most 199 cells are accepted. A 10 by 20 rectangle is refused with 0, and since
            // costs are added only after the list is complete, no cell has changed by then.
            if (count == RectLimit - 1)
                return 0;
            points[count++] = {x, y, 0.0f};
        }
    return AddCostToPoints(grid, points, count, delta);
}

int GRID_ProbeSideCells(GRID_tdst_Grid* grid, const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction)
{
    // The side costs are read but nothing is made of them yet.
    (void)grid;
    (void)position;
    (void)direction;
    return 0;
}
