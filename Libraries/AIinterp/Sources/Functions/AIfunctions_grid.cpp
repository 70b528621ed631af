// Navigation-grid built-ins: the grid of a position, cost edits under
// footprints, snapping and stepping to free cells, path search and trimming.
#include "AIfunctions_grid.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "GRIDstruct.h"
#include "Math/MATHstruct.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "WORstruct.h"

#include <cmath>

namespace
{
// Finds the navigation grid for a position and hands both to the grid code, which edits costs,
// snaps points and searches paths. The grid is looked up again on each call, so none is remembered
// between built-ins. Several functions use the grid without a null test and count on the lookup to
// deliver one. Results and paths are written into vectors owned by the caller. The state changed
// here is the grids themselves and the global cost flags.
GRID_tdst_Grid* GridAt(const MATH_tdst_Vector* position)
{
    return GRID_FindGridAtPosition(position);
}

// Points into the object's global matrix rather than at a copy, so it is only good while the
// object lives. The object must not be null.
const MATH_tdst_Vector* PositionOf(const OBJ_tdst_GameObject* o)
{
    return &OBJ_pst_GetGlobalMatrix(o)->st_T;
}
} // namespace

int32_t AI_GRIDGetGridCount(OBJ_tdst_GameObject*)
{
    return GRID_guc_AllGrids_Count;
}

void AI_GRIDSetCostOption(OBJ_tdst_GameObject*, int32_t option)
{
    // Replaces the whole flag word; an option of 0 clears every bit set earlier.
    GRID_gul_CostFlags = static_cast<uint32_t>(option);
}

void AI_GRIDSetSearchOption1(OBJ_tdst_GameObject*, int32_t) {}
void AI_GRIDSetSearchOption2(OBJ_tdst_GameObject*, int32_t) {}

void AI_GRIDSetCellValue(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, int32_t value)
{
    GRID_SetCellValue(GridAt(position), position, value);
}

int32_t AI_GRIDGetCellCost(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position)
{
    return GRID_GetCellCost(GridAt(position), position);
}

int32_t AI_GRIDAddCellCost(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, int32_t delta)
{
    GRID_AddCellCost(GridAt(position), position, delta);
    return 1;
}

// The grid is chosen by corner a alone, so b is taken as lying on the same grid.
int32_t AI_GRIDAddCostInRect(OBJ_tdst_GameObject*, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b, int32_t delta)
{
    return GRID_AddCostInRect(GridAt(a), a, b, delta);
}

int32_t AI_GRIDAddCostShape(const MATH_tdst_Vector* position, int32_t shape, int32_t delta)
{
    GRID_AddCostShape(GridAt(position), position, shape, delta);
    return 1;
}

int32_t AI_GRIDAddCostSquare(const MATH_tdst_Vector* position, MATH_tdst_Vector* cells, float halfSize, int32_t delta)
{
    // The cell vector and the half size change places between this function and the grid code.
    GRID_AddCostSquare(GridAt(position), position, halfSize, cells, delta);
    return 1;
}

int32_t AI_GRIDAddCostDirected(const MATH_tdst_Vector* position, int32_t single, int32_t delta,
                               const MATH_tdst_Vector* direction)
{
    GRID_AddCostDirected(GridAt(position), position, single, delta, direction);
    return 1;
}

// Cells are one unit wide, so the centre is the cell number plus the origin plus a half: cell 3 on
// an origin of 10 gives 13.5. The height is the grid's, not the position's. The centre is written
// even when the position is off the grid; only the return value tells.
int32_t AI_GRIDSnapToCellCenter(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position, MATH_tdst_Vector* out)
{
    const GRID_tdst_Grid* g = GridAt(position);
    int x, y;
    const int on = GRID_PositionToCell(g, position, &x, &y);
    *out = {static_cast<float>(x) + g->f_OriginX + 0.5f, static_cast<float>(y) + g->f_OriginY + 0.5f, g->f_Height};
    return on;
}

// Written by hand: it pops one vector and pushes one, and the on-grid answer of the direct form is
// dropped.
AI_tdst_Node* AI_EvalFunc_GRIDSnapToCellCenter(AI_tdst_Node* node)
{
    // Read before AI_ResetTarget, which changes the target for what follows.
    OBJ_tdst_GameObject* o = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    MATH_tdst_Vector position = AI_Vector::Pop();
    MATH_tdst_Vector out;
    AI_GRIDSnapToCellCenter(o, &position, &out);
    AI_Vector::Push(out);
    return node + 1;
}

int32_t AI_GRIDIsOnGrid(OBJ_tdst_GameObject*, const MATH_tdst_Vector* position)
{
    int x, y;
    // Tests the grid's window rather than the grid as a whole; the cell numbers are not needed.
    return GRID_PositionToWindowCell(GridAt(position), position, &x, &y) ? 1 : 0;
}

// Moves from the object toward the position by at most maxDistance, then snaps to a free cell.
// From (0, 0, 0) to (10, 0, 0) with a limit of 4, k is 0.4 and the point (4, 0, 0); a limit of 20
// stops at the position. out stays (0, 0, 0) when the object is already there or no free cell is
// found. It is cleared before the position is read, so the two must be different vectors.
void AI_GRIDStepToward(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position, float maxDistance,
                       MATH_tdst_Vector* out)
{
    GRID_tdst_Grid* g = GridAt(position);
    *out = {0.0f, 0.0f, 0.0f};
    const MATH_tdst_Vector* t = PositionOf(object);
    MATH_tdst_Vector v = {position->x - t->x, position->y - t->y, position->z - t->z};
    // Height counts toward the distance, so a position far above uses up part of the step.
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        return;
    float m = length < maxDistance ? length : maxDistance;
    // The length is not 0 here, so this catches a maxDistance of 0, which means a step of one
    // unit.
    if (m == 0.0f)
        m = 1.0f;
    const float k = m / length;
    MATH_tdst_Vector q = {t->x + v.x * k, t->y + v.y * k, t->z + v.z * k};
    // The snap changes q in place, and out receives it only on success.
    if (GRID_SnapToFreeCell(g, &q))
        *out = q;
}

int32_t AI_GRIDShortWay(OBJ_tdst_GameObject* object, MATH_tdst_Vector* path, const MATH_tdst_Vector* from,
                        const MATH_tdst_Vector* to, int32_t b, int32_t c, float d, int32_t e, int32_t f)
{
    // Start and goal are looked up separately, since they may lie on different grids.
    GRID_tdst_Grid* start = GridAt(from);
    GRID_tdst_Grid* goal = GridAt(to);
    return GRID_ShortWay(object, start, goal, from, to, path, b, c, d, e, f);
}

int32_t AI_GRIDTrimPath(MATH_tdst_Vector* path, int32_t count)
{
    // A way runs from its destination (the first point) back to its start
    // (the last): the trimming reads the cells round the start's end.
    GRID_tdst_Grid* destination = GridAt(&path[0]);
    // A count of 0 falls back to the first point instead of reading before the array, so path must
    // hold at least one vector even then.
    GRID_tdst_Grid* start = GridAt(&path[count > 0 ? count - 1 : 0]);
    return GRID_TrimPath(destination, start, path, count);
}

int32_t AI_GRIDProbeAround(OBJ_tdst_GameObject* object)
{
    GridAt(PositionOf(object));
    return 0;
}

void AI_GRIDCenterWindows(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position)
{
    // Uses the grids of the object's own world, which may differ from the current world; an object
    // without a world changes nothing.
    const GRID_tdst_GroupGrid* set = object->pst_World ? object->pst_World->pst_Grids.Get() : nullptr;
    if (!set || !set->ppst_AllGrids)
        return;
    for (uint32_t i = 0; i < set->ul_Num; i++)
    {
        GRID_tdst_Grid* g = set->ppst_AllGrids.Get()[i];
        // Slots of the table may be empty.
        if (!g)
            continue;
        int x, y;
        // Worked out for each grid, because origins differ and one position falls into different
        // cells.
        GRID_PositionToCell(g, position, &x, &y);
        GRID_MoveWindow(g, x, y);
    }
}

// Defines the evaluators from the list, once the direct forms above are known.
AI_FUNCTIONS_GRID(AI_DEFINE_EVALUATOR, AI_NO_ROW)
