// The copy's way to its target when the straight line is blocked: a grid
// search, the cell path thinned to its corners, and the navigate state that
// walks it.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// Find_Path results below zero, other than SinglePoint, make Navigate move its goal and search
// again.
constexpr int32_t NoWay = -100;
// Navigate takes this as nothing left to walk and goes on to face the target.
constexpr int32_t SinglePoint = -1;
constexpr int32_t MaxPoints = static_cast<int32_t>(OrvaneBoss_C_PathPoints);

// The path is stored backwards: index 0 is the target's end, and the walk starts at the highest
// index and counts down.
MATH_tdst_Vector& Point(char* v, int32_t i)
{
    return OB_VEC("mv_Path", static_cast<uint32_t>(i));
}

int32_t& Keep(char* v, int32_t i)
{
    return OB_INT("mb_PathKeep", static_cast<uint32_t>(i));
}

// Moves the kept points to the front in order and clears every mark.
int32_t Compact(char* v, int32_t n)
{
    // k never runs ahead of i, so no point is overwritten before it has been read. Marks 1, 0, 0,
    // 1 move point 3 to place 1 and return 2.
    int32_t k = 0;
    for (int32_t i = 0; i < n; i++)
    {
        if (Keep(v, i))
            Point(v, k++) = Point(v, i);
        Keep(v, i) = 0;
    }
    return k;
}

int32_t Direction(OBJ_tdst_GameObject* self, char* v, int32_t a, int32_t b)
{
    int32_t code = 0;
    fni_Segment_Direction(self, &code, &Point(v, a), &Point(v, b));
    return code;
}

// The tolerance holds for each axis alone, so this tests a box: with 0.5, a point off by 0.5 on
// all three axes still passes, though it is about 0.87 away.
bool Near(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

bool HasGrid(OBJ_tdst_GameObject* self)
{
    return AI_GRIDGetGridCount(self) > 0;
}

// The cost of the copy's own cell before the search lowered it, restored
// exactly afterwards (the cost field saturates, so adding back 2 would not
// undo a lowering clamped at 0).
struct OwnCell
{
    // There is one slot for all copies, so fnv_Unmark_Own_Cell and fnv_Mark_Own_Cell must be
    // paired around a single search before another copy unmarks its cell.
    OBJ_tdst_GameObject* pst_Copy = nullptr;
    int32_t i_Cost = 0;
} g_OwnCell;

// Binary search that takes for granted that points beyond a blocked one are blocked too. From 0
// with count 8 it tests 4; if that is clear it tests 6; if that is blocked it tests 5, and if that
// is clear it returns 5. high is exclusive, and best carries the last clear point. When from is
// the last point, mid equals from and the result is -1.
int32_t FarthestVisible(OBJ_tdst_GameObject* self, char* v, int32_t low, int32_t high, OBJ_tdst_GameObject* ignored,
                        int32_t best, int32_t from)
{
    const int32_t mid = (low + high) / 2;
    if (mid == from)
        return -1;
    if (mid >= high)
        return best;
    int32_t clear = 0;
    fni_Corridor_Clear(self, &clear, &Point(v, from), &Point(v, mid), ignored);
    if (clear)
        return high - mid > 0 ? FarthestVisible(self, v, mid + 1, high, ignored, mid, from) : mid;
    if (mid == from + 1)
        return mid; // the next point always counts as visible
    if (mid - low > 0)
        return FarthestVisible(self, v, low, mid, ignored, best, from);
    return best;
}
} // namespace

// Codes 0 and 1 mean constant y and constant x, in either sense of travel; 2 to 5 are the four
// diagonals by the signs of both differences. (0,0) to (1,1) gives 3. The slope is not compared,
// and two equal points give 1.
void fni_Segment_Direction(OBJ_tdst_GameObject*, int32_t* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    if (AI_MATHIsZero(a->x - b->x))
        *out = 1;
    else if (AI_MATHIsZero(a->y - b->y))
        *out = 0;
    else if (a->x < b->x)
        *out = a->y < b->y ? 3 : 2;
    else
        *out = a->y < b->y ? 5 : 4;
}

void fnv_Clear_Path(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    for (int32_t i = 0; i < MaxPoints; i++)
        Point(v, i) = {};
}

// Lowers the cost of the copy's cell by at most 2 so that its own mark does not weigh on its
// search: 5 becomes 3, 1 becomes 0. The old cost is kept for fnv_Mark_Own_Cell.
void fnv_Unmark_Own_Cell(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    if (!HasGrid(self))
        return;
    const MATH_tdst_Vector pos = OB_VEC("mv_Pos");
    const int32_t cost = AI_GRIDGetCellCost(self, &pos);
    g_OwnCell = {self, cost};
    AI_GRIDAddCellCost(self, &pos, -std::min(cost, 2));
}

void fnv_Mark_Own_Cell(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    if (!HasGrid(self))
        return;
    const MATH_tdst_Vector pos = OB_VEC("mv_Pos");
    if (g_OwnCell.pst_Copy == self)
    {
        // Adds the difference to the saved cost: saved 5 and now 3 adds 2, saved 1 and now 0 adds
        // 1. mv_Pos must not change between the two calls, or another cell would be corrected.
        AI_GRIDAddCellCost(self, &pos, g_OwnCell.i_Cost - AI_GRIDGetCellCost(self, &pos));
        g_OwnCell = {};
        return;
    }
    // With no saved cost for this copy, the plain mark of 2 is added.
    AI_GRIDAddCellCost(self, &pos, 2);
}

void fnv_Get_Nav_Goal(OBJ_tdst_GameObject* copy, MATH_tdst_Vector* out)
{
    *out = {};
    VL_ENTER(copy, v, );
    *out = OB_VEC("mv_TargetPos");
    // With a manager the goal is the copy's ring place; the target's
    // position when the ring has none for it.
    if (OBJ_tdst_GameObject* manager = OB_OBJ("mo_Manager"))
    {
        MATH_tdst_Vector place{};
        const MATH_tdst_Vector at = OB_VEC("mv_Destination");
        fnv_Get_Ring_Place(manager, &place, self, &at);
        // A zero vector means that the ring has no place, so the target's position stands.
        if (!VL_b_IsZero(place))
            *out = place;
    }
}

void fni_Find_Farthest_Visible(OBJ_tdst_GameObject* copy, int32_t* out, int32_t from, int32_t count,
                               OBJ_tdst_GameObject* ignored)
{
    *out = -1;
    VL_ENTER(copy, v, );
    // Bad ranges leave the result at -1, which the caller reads as no later point.
    if (from < 0 || count > MaxPoints || from >= count)
        return;
    *out = FarthestVisible(self, v, from, count, ignored, -1, from);
}

// Thins the path in two passes, by direction and then by sight. For (0,0), (1,0), (2,0), (2,1),
// (2,2) the first pass keeps (0,0) and (2,0) and returns 2. The last point, at the copy's end, is
// not kept by it.
void fni_Simplify_Path(OBJ_tdst_GameObject* copy, int32_t* out, int32_t n, OBJ_tdst_GameObject* ignored)
{
    *out = 0;
    VL_ENTER(copy, v, );
    n = std::clamp(n, 0, MaxPoints);
    // Straight runs of grid steps keep only the point where each starts.
    int32_t i = 0;
    while (i < n - 1)
    {
        const int32_t code = Direction(self, v, i, i + 1);
        Keep(v, i) = 1;
        int32_t next = -1;
        bool end = false;
        for (int32_t j = i + 2; j <= n - 1; j++)
        {
            if (Direction(self, v, j - 1, j) != code)
            {
                next = j - 1;
                break;
            }
            Keep(v, j - 1) = 0;
            if (j == n - 1)
                end = true;
        }
        if (end || next < 0)
            break;
        i = next;
    }
    const int32_t k = Compact(v, n);
    // With fewer than three points there is no corner between two others to drop.
    if (k < 3)
    {
        *out = k;
        return;
    }
    // Corners seen from an earlier kept point drop out.
    int32_t l = 0;
    // Jumps from each kept point to the one the search returns, so from 0 with 3 found, points 1
    // and 2 go. The neighbour counts as visible, so the last corner is reached; there the search
    // gives -1 and l++ ends the loop.
    while (l < k)
    {
        int32_t r = -1;
        fni_Find_Farthest_Visible(self, &r, l, k, ignored);
        if (r > l)
        {
            Keep(v, r) = 1;
            l = r;
        }
        else
            l++;
    }
    Keep(v, 0) = 1;
    *out = Compact(v, k);
}

// Tries the straight corridor to the goal first, then a grid search to mv_TargetPos. The result is
// a point count, SinglePoint, NoWay or the search's own negative value. mi_PathFlags tells
// Navigate how to walk: 1 for the straight way, 2 when the cell at the goal costs 32.
void fni_Find_Path(OBJ_tdst_GameObject* copy, int32_t* result, const MATH_tdst_Vector* goalIn)
{
    *result = NoWay;
    VL_ENTER(copy, v, );
    const MATH_tdst_Vector goal = *goalIn;
    const MATH_tdst_Vector pos = OB_VEC("mv_Pos"), target = OB_VEC("mv_TargetPos");
    int32_t& flags = OB_INT("mi_PathFlags");
    flags = 0;
    OBJ_tdst_GameObject* ignored = nullptr;
    // The target may block the rays only when the goal lies elsewhere; when the goal is the target
    // itself, its body must not count as an obstacle.
    if (Near(goal, target, 0.5f))
    {
        ignored = OB_OBJ("mo_Target");
        if (HasGrid(self) && AI_GRIDGetCellCost(self, &goal) == 32)
            flags |= 2;
    }
    int32_t clear = 0;
    fni_Corridor_Clear(self, &clear, &pos, &goal, ignored);
    if (clear)
    {
        Point(v, 0) = goal;
        flags |= 1;
        *result = 1;
        return;
    }
    AI_GRIDSetSearchOption1(self, 0);
    AI_GRIDSetSearchOption2(self, 0);
    fnv_Clear_Path(self);
    // The cell is lowered just for the search and restored right after it; a return between the
    // two calls would leave the grid changed.
    fnv_Unmark_Own_Cell(self);
    const int32_t n = AI_GRIDShortWay(self, &Point(v, 0), &pos, &target, 0, 2, 30.0f, MaxPoints, MaxPoints);
    fnv_Mark_Own_Cell(self);
    if (n == 0)
        *result = NoWay;
    else if (n == 1)
        *result = SinglePoint;
    else if (n > 1)
        fni_Simplify_Path(self, result, n, ignored);
    else
    {
        VL_Report("AI Error: GRID_ShortWay returned a NEGATIVE value!!!   WTF!", self);
        *result = n;
    }
}

// Does one step per run: prepare, choose the goal, search, walk, face the target, report. Steps 3
// and 4 repeat until they succeed, and the last one sends its report on each run until another
// state or step is set.
int32_t st_OrvaneBoss_Navigate()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.vars;
    int32_t& step = OB_INT("mi_Step");
    switch (step)
    {
    case 1:
        OB_INT("mb_Reactive") = 1;
        OB_INT("mi_StateFlags") = 32;
        step = 2;
        break;
    case 2:
        fnv_Get_Nav_Goal(self, &OB_VEC("mv_NavGoal"));
        step = 3;
        break;
    case 3:
    {
        int32_t& n = OB_INT("mi_PathResult");
        const MATH_tdst_Vector goal = OB_VEC("mv_NavGoal");
        fni_Find_Path(self, &n, &goal);
        if (n == SinglePoint)
            step = 5;
        else if (n > 0 && n <= MaxPoints)
        {
            step = 4;
            // The walk begins at the copy's end of the path and counts down to 0.
            OB_INT("mi_PathIndex") = n - 1;
            OB_INT("mb_FirstWaypoint") = 1;
            fnv_Start_Path_Walk(self);
        }
        else
        {
            // No way (a negative count too): aim 1.5 m short of the target
            // and search again next frame.
            const MATH_tdst_Vector pos = OB_VEC("mv_Pos");
            const MATH_tdst_Vector d = VL_st_Sub(OB_VEC("mv_TargetPos"), pos);
            const float length = VL_f_Length(d);
            // A target 6 m away gives a goal 4.5 m along the line; closer than 1.5 m the goal is
            // the copy's own position. The step stays 3, so the ring is not asked again.
            OB_VEC("mv_NavGoal") = VL_st_Add(pos, VL_st_Rescaled(d, std::max(length - 1.5f, 0.0f)));
        }
        break;
    }
    case 4:
    {
        const int32_t flags = OB_INT("mi_PathFlags");
        int32_t arrived = 0;
        // Bit 4 is set by fni_Follow_Path when a point is passed; the copy first turns to the next
        // one.
        if (flags & 4)
        {
            const MATH_tdst_Vector p = Point(v, std::clamp(OB_INT("mi_PathIndex"), 0, MaxPoints - 1));
            int32_t faced = 0;
            fni_Face_Point(self, &faced, &p);
            if (faced)
                OB_INT("mi_PathFlags") = 0;
        }
        else if (flags & 2)
            fni_Follow_Path(self, &arrived);
        else if ((flags & 1) || (OB_INT("mb_FirstWaypoint") && OB_INT("mi_PathIndex") == 0))
            fni_Walk_To_Target(self, &arrived, 16.0f);
        else
            fni_Follow_Path(self, &arrived);
        if (arrived)
        {
            OB_INT("mb_FirstWaypoint") = 0;
            step = 5;
        }
        break;
    }
    case 5:
    {
        const MATH_tdst_Vector target = OB_VEC("mv_TargetPos"), pos = OB_VEC("mv_Pos");
        fnv_Face_Now(self, self, &target, &pos);
        step = 6;
        break;
    }
    default:
        OB_Report(self, v, 10002, 100003);
        break;
    }
    return AI_C_Code_CompiledEnd;
}
