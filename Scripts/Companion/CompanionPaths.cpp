// The companion's ways on the navigation grid: the path request, the checks
// on the segment she walks (ladders, gaps, obstacles) and the path-following
// step that decides when she has arrived.
#include "AIcontext.h"
#include "AIfunctions_col.h"
#include "AIfunctions_grid.h"
#include "CompanionPrivate.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
// Plans a way over the grid in fn_RequestPath and walks it off in fn_FollowPath. Path points run
// backwards: index 0 is the goal end and the highest index the start, so mi_PathIndex counts down,
// with -1 for no way point. The segment and obstacle checks read that same index, so it has to be
// set before they are asked. Path, index and target live in her variables, and a new request
// overwrites them under a step that still uses them.
constexpr int32_t LadderBitA = 0x2;
constexpr int32_t LadderBitB = 0x4;
constexpr int32_t GapCost = 0x10;
// Drops everything above the low six bits. The equality test in fn_iSkipGapPoints relies on it:
// 0x50 masked gives 0x10 and counts as a gap.
constexpr int32_t CostBits = 0x3f;

// The path point of the index; none past the array.
const MATH_tdst_Vector* PathPoint(char* v, int32_t i)
{
    return SCR_pVarAt<MATH_tdst_Vector>(v, TwVar("mv_Path"), i);
}

int32_t CellCost(OBJ_tdst_GameObject* companion, const MATH_tdst_Vector* at)
{
    return at ? AI_GRIDGetCellCost(companion, at) & CostBits : 0;
}

// True when one cell has the first ladder bit and the other the second, in either order, so the
// direction of travel does not matter: 0x2 with 0x4 joins, 0x2 with 0x2 does not.
bool JoinsLadder(int32_t a, int32_t b)
{
    return ((a & LadderBitA) && (b & LadderBitB)) || ((a & LadderBitB) && (b & LadderBitA));
}

float FlatDistanceSquared(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The horizontal ray from her raised position toward the point.
OBJ_tdst_GameObject* ObstacleToward(OBJ_tdst_GameObject* companion, const MATH_tdst_Vector& to)
{
    MATH_tdst_Vector origin = Tw_st_Pos(companion);
    MATH_tdst_Vector ray = {to.x - origin.x, to.y - origin.y, 0.0f};
    // The ray has no vertical part, so the height of the point plays no role, and whatever stays
    // lower than 0.75 above her position is passed over.
    origin.z += 0.75f;
    // A ray of length 0 hits nothing.
    if (ray.x == 0.0f && ray.y == 0.0f)
        return nullptr;
    return AI_COLRayCastVector(companion, &origin, &ray, -1, 0, 1, 1);
}
} // namespace

void fn_RequestPath(OBJ_tdst_GameObject* companion, float* out, const MATH_tdst_Vector* destination)
{
    *out = 0.0f;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || !destination)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    AI_GRIDSetSearchOption1(self, 0);
    AI_GRIDSetSearchOption2(self, 0);
    const MATH_tdst_Vector here = Tw_st_Pos(self);
    AI_GRIDSnapToCellCenter(self, &here, &TW_VEC(v, "mv_PathStart"));
    AI_GRIDSnapToCellCenter(self, destination, &TW_VEC(v, "mv_PathTarget"));
    const int32_t length = AI_GRIDShortWay(self, SCR_pVar<MATH_tdst_Vector>(v, TwVar("mv_Path")),
                                           &TW_VEC(v, "mv_PathStart"), &TW_VEC(v, "mv_PathTarget"), 0, 2, 99.0f,
                                           99, 99);
    TW_INT(v, "mi_PathLength") = length;
    const bool follow = TW_INT(v, "mi_Flags") & Companion_C_FlagFollow;
    // Must be measured here, while mv_PathTarget still holds the snapped destination; below it
    // becomes the next way point. The distance is squared and ignores height: a path ending 1 unit
    // off gives 1 < 2, so when following she may stop 2.5 away, while one ending 2 units off gives
    // 4 and leaves 0.5.
    const bool reachesGoal =
        length > 0 && FlatDistanceSquared(TW_VEC(v, "mv_PathTarget"), *PathPoint(v, 0)) < 2.0f;
    TW_FLOAT(v, "mf_ArrivalDistance") = follow && reachesGoal ? 2.5f : 0.5f;
    if (length > 1)
    {
        TW_INT(v, "mi_NoPath") = 0;
        // Points at the start for a moment, because fn_bIsLadderOnSegment takes its segment from
        // mi_PathIndex. With length 5 it compares points 4 and 3, and then the index moves to 3,
        // the first point to walk to.
        TW_INT(v, "mi_PathIndex") = length - 1;
        int32_t ladder = 0;
        fn_bIsLadderOnSegment(self, &ladder);
        if (ladder)
            TW_INT(v, "mi_LadderOnPath") = 1;
        const int32_t index = length - 2 < 0 ? 0 : length - 2;
        TW_INT(v, "mi_PathIndex") = index;
        TW_VEC(v, "mv_PathTarget") = *PathPoint(v, index);
    }
    else if (length == 1)
        TW_INT(v, "mi_NoPath") = 0;
    else
    {
        // The index of -1 leaves the obstacle checks nothing to aim at, and mi_NoPath holds
        // fn_FollowPath back until a new request succeeds.
        TW_INT(v, "mi_PathIndex") = -1;
        TW_INT(v, "mi_NoPath") = 1;
    }
}

void fn_bIsLadderOnSegment(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    const int32_t i = TW_INT(v, "mi_PathIndex");
    // The segment runs from the current point to the one below it, so at index 0, the goal end,
    // none is left and the answer stays 0.
    if (i <= 0 || !PathPoint(v, i))
        return;
    *out = JoinsLadder(CellCost(guard.pst_Object, PathPoint(v, i)), CellCost(guard.pst_Object, PathPoint(v, i - 1)))
               ? 1
               : 0;
}

// One end is enough here, unlike in the ladder check: the two costs are joined with OR, so 0x10 at
// either point answers 1, even beside other bits.
void fn_bIsGapOnSegment(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    const int32_t i = TW_INT(v, "mi_PathIndex");
    if (i <= 0 || !PathPoint(v, i))
        return;
    *out = ((CellCost(guard.pst_Object, PathPoint(v, i)) | CellCost(guard.pst_Object, PathPoint(v, i - 1))) &
            GapCost)
               ? 1
               : 0;
}

void fn_iSkipGapPoints(OBJ_tdst_GameObject* companion, int32_t* out, int32_t n)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    const int32_t top = n > static_cast<int32_t>(Companion_C_PathPoints) ? Companion_C_PathPoints : n;
    // Goes from the start side toward the goal and stops at the first point whose masked cost is
    // not exactly 0x10. With n = 6 and gaps at 5 and 4 the answer is 3. Point 0 is not tested, so
    // 0 means that no higher point qualified.
    for (int32_t i = top - 1; i > 0; i--)
        if (CellCost(guard.pst_Object, PathPoint(v, i)) != GapCost)
        {
            *out = i;
            return;
        }
}

void fn_oGetObstacleToPathPoint(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || TW_INT(v, "mi_PathIndex") == -1)
        return;
    if (const MATH_tdst_Vector* point = PathPoint(v, TW_INT(v, "mi_PathIndex")))
        *out = ObstacleToward(guard.pst_Object, *point);
}

void fn_oGetObstacleToTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || TW_INT(v, "mi_PathIndex") == -1 || !TW_OBJ(v, "mo_GoToTarget"))
        return;
    *out = ObstacleToward(guard.pst_Object, Tw_st_Pos(TW_OBJ(v, "mo_GoToTarget")));
}

void fn_FollowPath(OBJ_tdst_GameObject* companion, int32_t forceSearch)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    OBJ_tdst_GameObject* goal = TW_OBJ(v, "mo_GoToTarget");
    float unused = 0;
    const MATH_tdst_Vector goalAt = Tw_st_Pos(goal);
    // An obstacle stands in the way: search again from here.
    if (forceSearch && goal)
    {
        fn_RequestPath(self, &unused, &goalAt);
        return;
    }
    // Comes after the forced search, which is the way out of a failed path within this routine.
    if (TW_INT(v, "mi_NoPath"))
        return;
    // A reference into her variables, which fn_RequestPath changes as well; each search in this
    // routine is therefore followed by a return.
    int32_t& index = TW_INT(v, "mi_PathIndex");
    const MATH_tdst_Vector* current = PathPoint(v, index);
    if (index == -1 || !current)
    {
        TW_INT(v, "mi_Flags") |= Companion_C_FlagArrived;
        index = -1;
        return;
    }
    const MATH_tdst_Vector& here = TW_VEC(v, "mv_Position");
    // Borrows the height of the way point, so that her own height above or below it does not keep
    // her from reaching it.
    const MATH_tdst_Vector p = {here.x, here.y, current->z};
    // Tested against the goal end at each step, so she can stop before the last way points. A goal
    // that is gone ends the walk in the same way.
    if (Tw_f_Distance(p, *PathPoint(v, 0)) < TW_FLOAT(v, "mf_ArrivalDistance") || !goal)
    {
        TW_INT(v, "mi_Flags") |= Companion_C_FlagArrived;
        index = -1;
        TW_INT(v, "mi_NoPath") = 0;
        return;
    }
    if (AI_COLHasReport(self, 128))
    {
        fn_RequestPath(self, &unused, &goalAt);
        return;
    }
    const int32_t i = index;
    const float d = Tw_f_Distance(p, *current);
    if (!((d < 1.0f && i != 0) || (d < 0.5f && i == 0)))
        return;
    bool nextIsLadder = false;
    if (i > 1)
    {
        const int32_t c0 = CellCost(self, PathPoint(v, i));
        const int32_t c1 = CellCost(self, PathPoint(v, i - 1));
        const int32_t c2 = CellCost(self, PathPoint(v, i - 2));
        if (JoinsLadder(c0, c1))
        {
            TW_INT(v, "mi_LadderOnPath") = 1;
            int32_t used = 0;
            fn_bUseLadder(self, &used);
        }
        else
            TW_INT(v, "mi_LadderOnPath") = 0;
        // Looks one segment ahead. With costs 0, 0x2 and 0x4 the current segment is no ladder but
        // the next one is.
        nextIsLadder = JoinsLadder(c1, c2);
    }
    // While she follows, each point reached starts a new search toward the goal's present
    // position. Just before a ladder the old path is kept, so that the next point still leads onto
    // it.
    if ((TW_INT(v, "mi_Flags") & Companion_C_FlagFollow) && !nextIsLadder)
    {
        fn_RequestPath(self, &unused, &goalAt);
        return;
    }
    index--;
    if (index < 0)
    {
        index = -1;
        TW_INT(v, "mi_NoPath") = 0;
    }
    else
        TW_VEC(v, "mv_PathTarget") = *PathPoint(v, index);
}
