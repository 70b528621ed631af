// The grid cell a SornMan stands on, marked as a wall for the others'
// searches and given back when it moves on, and the two place searches
// built on the grid: the best point to walk to for a target, and a free
// point on the way from one point to another.
#include "AIfunctions_grid.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "SornManActs.h"
#include "SornManPrivate.h"

#include <cmath>
#include <cstdio>

namespace
{
// The value this actor writes on the cell it stands on. It also replaces the cell's own cost, so
// that cost has to be remembered before the write.
constexpr int32_t MarkedCost = 32;
// Distance between two samples on the straight way, turned into a share of its length: a way of
// 4.5 gives steps of 0.2.
constexpr float StraightStep = 0.9f;
constexpr char NullBest[] = "AI Error: Cannot have a NullVector as The Best Target Position";

// Each write of a cell in this code passes this test first, so with mb_UseGrid at 0 the marking
// steps do nothing even where a grid exists.
bool Writes(OBJ_tdst_GameObject* self, char* v)
{
    return SM_INT("mb_UseGrid") && SM_b_HasGrid(self);
}

// Blocked for the place searches: a wall, a reserved place, or 16 alone.
bool Blocked(int32_t cost)
{
    // Only the low six bits count, so 16 is recognised whatever stands above them: 0x50 becomes
    // 0x10 and blocks.
    cost &= 0x3f;
    return (cost & SornMan_C_CellWall) || (cost & SornMan_C_CellPlace) == SornMan_C_CellPlace || cost == 16;
}

// Exact comparison is enough here, because both points come from the same snap to a cell centre.
bool Equal(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

MATH_tdst_Vector Lerp(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float t)
{
    return SM_st_Add(a, SM_st_Scale(SM_st_Sub(b, a), t));
}

void TracePoint(char* v, OBJ_tdst_GameObject* self, const char* what, const MATH_tdst_Vector& p)
{
    if (!SM_INT("mb_DebugTrace"))
        return;
    char line[96];
    std::snprintf(line, sizeof line, "%s %.3f %.3f %.3f", what, double(p.x), double(p.y), double(p.z));
    SM_Report(line, self);
}
} // namespace

void SM_UpdateOwnGridCell(OBJ_tdst_GameObject* self, char* v)
{
    if (!Writes(self, v))
        return;
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    MATH_tdst_Vector q{};
    AI_GRIDSnapToCellCenter(self, &pos, &q);
    // Still on the same cell, so nothing is written. A cell that was found to be a wall is
    // therefore not tried again until the actor changes cell.
    if (Equal(q, SM_VEC("mv_MarkedCell")))
        return;
    // The old cell gets its cost back before the new one is read, and only when this actor had
    // marked it; otherwise the remembered cost belongs to some earlier cell.
    if (SM_INT("mb_CellMarked"))
        AI_GRIDSetCellValue(self, &SM_VEC("mv_MarkedCell"), SM_INT("mi_MarkedCellCost"));
    // Read before the mark is written; afterwards the cell would answer MarkedCost and its real
    // cost would be lost.
    const int32_t b = AI_GRIDGetCellCost(self, &pos);
    // A wall, which may be another actor's mark, is left as it is. Clearing the flag keeps this
    // actor from later giving back a cost it never took.
    if (b & SornMan_C_CellWall)
        SM_INT("mb_CellMarked") = 0;
    else
    {
        AI_GRIDSetCellValue(self, &pos, MarkedCost);
        SM_INT("mi_MarkedCellCost") = b;
        SM_INT("mb_CellMarked") = 1;
    }
    // Remembered even when the cell was not marked, since the comparison above needs it on the
    // next call.
    SM_VEC("mv_MarkedCell") = q;
}

void fn_UpdateOwnGridCell(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateOwnGridCell(self, v);
}

// Puts the mark back after fn_UnmarkOwnGridCell. Neither of the two changes mb_CellMarked or the
// remembered cost, so they can be used as a pair around a search.
void fn_MarkOwnGridCell(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (Writes(self, v) && SM_INT("mb_CellMarked"))
        AI_GRIDSetCellValue(self, &SM_VEC("mv_MarkedCell"), MarkedCost);
}

void fn_UnmarkOwnGridCell(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (Writes(self, v) && SM_INT("mb_CellMarked"))
        AI_GRIDSetCellValue(self, &SM_VEC("mv_MarkedCell"), SM_INT("mi_MarkedCellCost"));
}

// The names the Combat_Manager and the frame data use for the same two
// steps.
void fn_RefreshGridLink(OBJ_tdst_GameObject* sornMan)
{
    fn_UnmarkOwnGridCell(sornMan);
}

void fn_UpdateGridState(OBJ_tdst_GameObject* sornMan)
{
    fn_MarkOwnGridCell(sornMan);
}

// The main actor's cell is not told apart in this system: its callers take
// their special branch only on 1.
int32_t fn_bTestMainActorCell(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return 0;
}

// Unlike Blocked, this leaves the wall bit out: a main actor's cell that is only a wall does not
// count as reserved. The fight decision takes a reserved cell as out of reach.
int32_t fn_bIsMainActorCellReserved(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor)
{
    const int32_t cost = fn_iGetMainActorCellCost(manager, mainActor);
    return (cost & SornMan_C_CellPlace) == SornMan_C_CellPlace || cost == 16 ? 1 : 0;
}

MATH_tdst_Vector fn_GetBestTargetPosition(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object)
{
    SM_ENTER(sornMan, (MATH_tdst_Vector{0, 0, 0}));
    MATH_tdst_Vector p{0, 0, 0};
    if (SM_b_HasTarget(v))
    {
        // A zero vector stands for no formation place, and the target's own position is used then.
        // With a target in force the object argument is not looked at.
        if (!SM_b_IsZero(SM_VEC("mv_LayoutPos")))
            p = SM_VEC("mv_LayoutPos");
        else if (fn_bTestMainActorCell(SM_pst_Ref(SM_C_RefCombatManager), SM_pst_Target(v)))
            p = SM_st_Add(SM_VEC("mv_Position"), SM_st_Scale(SM_VEC("mv_TargetDelta"), 0.001f));
        else
            p = SM_VEC("mv_TargetPos");
    }
    else if (OBJ_tdst_GameObject* o = AI_ActorCodeToObject(object))
    {
        if (!AI_NETGetObjectNetwork(o) && !SM_b_HasModel(o, Combat_NavZone))
            p = SM_st_Pos(o);
        else
        {
            p = SM_VEC("mv_Destination");
            if (SM_b_IsZero(p))
                SM_Report(NullBest, self);
        }
        // Only a point taken from an object is moved off a wall; the formation place and the
        // target position are answered unchecked.
        if (SM_b_HasGrid(self) && (AI_GRIDGetCellCost(self, &p) & SornMan_C_CellWall))
        {
            // One unit to each side, the straight neighbours before the diagonal ones. The first
            // that is no wall wins, and if none is, p stays where it was.
            static constexpr float Around[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
            bool found = false;
            for (const auto& d : Around)
            {
                const MATH_tdst_Vector q = {p.x + d[0], p.y + d[1], p.z};
                if (!(AI_GRIDGetCellCost(self, &q) & SornMan_C_CellWall))
                {
                    p = q;
                    found = true;
                    break;
                }
            }
            if (!found)
                SM_Report("AI Error: Cannot find anyplace Where to place the actor", self);
        }
    }
    // The zero vector is reported but still returned, so a caller has to expect it.
    if (SM_b_IsZero(p))
        SM_Report(NullBest, self);
    return p;
}

MATH_tdst_Vector fn_FindFreePlaceToward(OBJ_tdst_GameObject* sornMan, float range, const MATH_tdst_Vector* from,
                                        const MATH_tdst_Vector* to)
{
    SM_ENTER(sornMan, (MATH_tdst_Vector{0, 0, 0}));
    if (!SM_b_HasGrid(self))
        return {0, 0, 0};
    // Its own mark would block the first sample when the way starts where the actor stands. No
    // return may be put between here and the marking at the end, or the cell would stay unmarked.
    fn_UnmarkOwnGridCell(self);
    // A point off the grid counts as blocked, and its cost is not asked.
    const auto free = [&](const MATH_tdst_Vector& p) {
        return AI_GRIDIsOnGrid(self, &p) && !Blocked(AI_GRIDGetCellCost(self, &p));
    };
    MATH_tdst_Vector result{0, 0, 0};
    // A zero way would make the straight step infinite: from and to are then
    // the same point, sampled once.
    const float length = SM_f_Length(SM_st_Sub(*from, *to));
    const float step = length > 0.0f ? StraightStep / length : 1.0f;
    bool straight = true;
    float last = 0.0f;
    for (int32_t i = 0;; i++)
    {
        const float t = static_cast<float>(i) * step;
        // The end point itself is not sampled. A way of 2 gives steps of 0.45 and samples at 0,
        // 0.45 and 0.9, so a clear way answers the point 1.8 along it.
        if (t >= 1.0f && i > 0)
            break;
        const MATH_tdst_Vector p = Lerp(*from, *to, t);
        TracePoint(v, self, "Free place sample", p);
        if (!free(p))
        {
            straight = false;
            break;
        }
        last = t;
        if (t >= 1.0f)
            break;
    }
    if (straight)
        result = Lerp(*from, *to, last);
    else
    {
        // Neither vector is brought to unit length: d is the whole flat way and s is as long, at
        // right angles to it. One step of r or k below therefore covers the full distance between
        // the points.
        const MATH_tdst_Vector d = SM_st_Flat(SM_st_Sub(*to, *from));
        const MATH_tdst_Vector s = SM_st_Cross(d, {0, 0, 1});
        TracePoint(v, self, "Free place side", s);
        float best = 0.0f;
        // Here range counts rows, not distance: 3 tries rows 0, 1 and 2 behind the end point, each
        // 2r+1 places wide, and stops after the first row with a free place.
        for (int32_t r = 0; static_cast<float>(r) < range && SM_b_IsZero(result); r++)
            for (int32_t k = -r; k <= r; k++)
            {
                const MATH_tdst_Vector q =
                    SM_st_Sub(SM_st_Sub(*to, SM_st_Scale(d, float(r))), SM_st_Scale(s, float(k)));
                const float dist = SM_f_Length(SM_st_Sub(q, *to));
                // Within a row the free place farthest from the end point wins, the lower k on a
                // tie. Row 0 is the end point itself at distance 0, so it is never chosen, and if
                // nothing is free the zero vector is returned.
                if (free(q) && dist > best)
                {
                    result = q;
                    best = dist;
                }
            }
    }
    fn_MarkOwnGridCell(self);
    return result;
}
