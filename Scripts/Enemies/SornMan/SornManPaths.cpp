// A SornMan's grid paths: the search and its thinning to turning points,
// walking a path point by point, the tests on the path and the cells around
// the actor, putting it on the ground and out of wall cells, where it
// reappears after a teleport, the delayed teleport request, and the
// engagement of the nearest enemy within reach.
#include "ActorManager.h"
#include "AIfunctions_ai.h"
#include "AIcompiled.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManActs.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Highest index that may be used in mv_Path.
constexpr int32_t MaxPathIndex = SornMan_C_PathPoints - 1;
constexpr int32_t TeleportBehavior = 94;
constexpr float TeleportWaitTarget = 0.25f;
constexpr float TeleportWaitAlone = 10.0f;
// Just over half of a cell one unit wide, so a point pushed this far from the centre lands past
// the border and not on it.
constexpr float WallBorder = 0.50005f;
constexpr float ProbeStep = 0.01f;
// Just over half the diagonal of a unit cell (about 0.7071). With steps of 0.01 the last probe is
// number 70, at 0.70.
constexpr float ProbeEnd = 0.7073f;
constexpr char BadDestination[] = "AI Error: Bad Path Destination";
constexpr char NoPath[] = "AI Error: No Path Available to destination";

// The path is stored from its end: entry 0 is the destination and mi_PathIndex counts down toward
// it. Index -1 means there is no path left to walk.
MATH_tdst_Vector* Path(char* v)
{
    return SCR_pVar<MATH_tdst_Vector>(v, SornMan_Var("mv_Path"));
}

bool Reserved(int32_t cost)
{
    // Each bit of the place mask must be set; a cell with only some of them is not reserved. Wall
    // below is content with one shared bit.
    return (cost & SornMan_C_CellPlace) == SornMan_C_CellPlace;
}

bool Wall(int32_t cost)
{
    return (cost & SornMan_C_CellWall) != 0;
}

MATH_tdst_Vector Centre(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& p)
{
    MATH_tdst_Vector c{};
    AI_GRIDSnapToCellCenter(self, &p, &c);
    return c;
}

int32_t Cost(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& p)
{
    return AI_GRIDGetCellCost(self, &p) & 0x3f;
}

bool ScriptedPath()
{
    OBJ_tdst_GameObject* global = SM_pst_Ref(SM_C_RefGlobal);
    return global && fn_bIsScriptedPathActive(global);
}

bool CombatMoveRuns()
{
    return AI_AITrackIs(2, AI_pst_FunctionOfKey(SornMan_C_Key_st_SornMan_CombatMove)) != 0;
}

void PlaceAt(OBJ_tdst_GameObject* object, MATH_tdst_Vector p)
{
    AI_OBJSetPos(object, &p);
    // The zones' previous position is moved as well, so that the jump is not taken for a movement
    // from the old place to the new one.
    AI_COLSetZonePrevPosition(object, &p);
}
} // namespace

// Thins the path in place and returns the index of the last point kept, not a count: 1 point gives
// 0, 2 points give 1. Values below 1 come back unchanged. Points (0,0), (1,0), (2,0), (2,1), (2,2)
// become (0,0), (2,0), (2,1), (2,2) and the result is 3.
int32_t fn_SimplifyPath(OBJ_tdst_GameObject* sornMan, int32_t n)
{
    SM_ENTER(sornMan, n);
    if (n == 1)
        return 0;
    if (n < 1)
        return n;
    n = std::min<int32_t>(n, SornMan_C_PathPoints);
    MATH_tdst_Vector* p = Path(v);
    if (n == 2)
        return 1;
    // The turn at P(n-2) is tested too: dropping that corner would send the
    // actor straight from P(n-3) to the end, possibly through a wall.
    MATH_tdst_Vector d = SM_st_Normalised(SM_st_Sub(p[1], p[0]));
    MATH_tdst_Vector previous{0, 0, 0};
    int32_t k = 1;
    // A point is kept when the cross product of the steps around it differs from the one before.
    // That holds at a corner and again where the line runs straight after it, so both points stay.
    // k never passes i - 1, so no point is overwritten before it has been read.
    for (int32_t i = 2; i <= n - 1; i++)
    {
        const MATH_tdst_Vector d2 = SM_st_Normalised(SM_st_Sub(p[i], p[i - 1]));
        const MATH_tdst_Vector c = SM_st_Cross(d, d2);
        const bool turns = c.x != previous.x || c.y != previous.y || c.z != previous.z;
        // The point before a reserved cell is kept even on a straight line; a reserved cell at the
        // very end of the list does not count.
        const bool reserved = i < n - 1 && SM_b_HasGrid(self) && Reserved(Cost(self, p[i]));
        if (turns || reserved)
            p[k++] = p[i - 1];
        d = d2;
        previous = c;
    }
    p[k] = p[n - 1];
    return k;
}

int32_t fn_bIsCellCrowded(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mi_CellCostAhead") || SM_INT("mi_CellCostLeft"))
        return 1;
    // mi_CellCostBack is the cell the actor stands on. It counts only when it is a wall or
    // reserved, whereas a neighbouring cell counts with whatever cost it has.
    const int32_t here = SM_INT("mi_CellCostBack");
    return Wall(here) || Reserved(here) || SM_INT("mi_CellCostRight") || SM_INT("mi_CellCostBehind") ? 1 : 0;
}

// Done when no index is left or when the actor stands in the same cell as the destination.
// Comparing cell centres makes the place within the cell irrelevant. Without a grid only the index
// decides.
bool SM_b_IsPathDone(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_INT("mi_PathIndex") == -1)
        return 1;
    if (!SM_b_HasGrid(self))
        return 0;
    const MATH_tdst_Vector a = Centre(self, SM_VEC("mv_Position"));
    const MATH_tdst_Vector b = Centre(self, Path(v)[0]);
    return AI_MATHVecEqual(&a, &b, 0.5f);
}

int32_t fn_bIsPathDone(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 1);
    return SM_b_IsPathDone(self, v) ? 1 : 0;
}

int32_t fn_bCanFollowLayout(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 1);
    const bool noPath = SM_b_IsZero(Path(v)[0]) || SM_INT("mi_PathIndex") == -1;
    // The answer is 0 only when bit 1 of mi_MoveFlags is set and there is no path; with the bit
    // clear it is 1 even without one.
    return (SM_INT("mi_MoveFlags") & 2) && noPath ? 0 : 1;
}

// Puts the object where a downward ray meets the ground. The ray starts 3 above the point, so a
// depth of 15 reaches 12 below it. Without a hit nothing moves and the answer is 0; after a hit it
// is 1, even if no way out of a wall cell was found.
int32_t fn_SnapToGround(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point,
                        float depth)
{
    SM_ENTER(sornMan, 0);
    object = AI_ActorCodeToObject(object);
    if (!object)
        return 0;
    MATH_tdst_Vector start = SM_st_Add(*point, {0, 0, 3.0f});
    MATH_tdst_Vector ray = {0, 0, -depth};
    if (!AI_COLRayCastVector(self, &start, &ray, 0, 0, 0, 0))
        return 0;
    MATH_tdst_Vector hit{};
    AI_COLGetRayHitPoint(self, &hit);
    PlaceAt(object, hit);
    // Refreshes the position and cell costs after the move; the wall test and the side steps below
    // would otherwise use those of the old place. They are the actor's own, so the correction
    // suits a call that places the actor itself.
    fn_UpdatePositionAndCells(self);
    if (SM_b_HasGrid(self) && Wall(SM_INT("mi_CellCostBack")))
    {
        const MATH_tdst_Vector pos = SM_VEC("mv_Position");
        const MATH_tdst_Vector sight = SM_VEC("mv_Sight");
        // With sight (1,0,0) this gives (0,-1,0), the actor's right.
        const MATH_tdst_Vector side = SM_st_Cross(sight, {0, 0, 1});
        const struct
        {
            int32_t cost;
            MATH_tdst_Vector to;
        } ways[] = {{SM_INT("mi_CellCostRight"), SM_st_Add(pos, side)},
                    {SM_INT("mi_CellCostLeft"), SM_st_Sub(pos, side)},
                    {SM_INT("mi_CellCostAhead"), SM_st_Add(pos, sight)},
                    {SM_INT("mi_CellCostBehind"), SM_st_Sub(pos, sight)}};
        // Takes the first neighbour that is not a wall, in the order right, left, ahead, behind.
        // When all four are walls the object stays where the ray put it.
        for (const auto& w : ways)
            if (!Wall(w.cost))
            {
                PlaceAt(object, w.to);
                fn_UpdatePositionAndCells(self);
                break;
            }
    }
    return 1;
}

int32_t SM_b_RayToGroundPoint(OBJ_tdst_GameObject* self, char* v, const MATH_tdst_Vector* offset, float height,
                              float factor)
{
    MATH_tdst_Vector start = SM_st_Add(SM_VEC("mv_Position"), {0, 0, height});
    MATH_tdst_Vector ray = SM_st_Scale(SM_st_Sub(*offset, {0, 0, height}), -factor);
    if (!AI_COLRayCastVector(self, &start, &ray, 0, 0, 0, 0))
        return 0;
    // The hit point is fetched for the trace alone; the caller learns only whether the ray met
    // something.
    if (SM_INT("mb_DebugTrace"))
    {
        MATH_tdst_Vector hit{};
        AI_COLGetRayHitPoint(self, &hit);
        char line[96];
        std::snprintf(line, sizeof line, "Ground ray hit %.3f %.3f %.3f", double(hit.x), double(hit.y), double(hit.z));
        SM_Report(line, self);
    }
    return 1;
}

int32_t fn_bRayToGroundPoint(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* offset, float height, float factor)
{
    SM_ENTER(sornMan, 0);
    return SM_b_RayToGroundPoint(self, v, offset, height, factor);
}

// Notes the wish to teleport; SM_UpdateTeleportRequest carries it out after a delay. A request
// already waiting is left alone, so asking again at each update does not push the teleport back.
void fn_RequestTeleport(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mb_CanTeleport") && !ScriptedPath() && SM_INT("mi_Presence") == 2 && !SM_INT("mb_TeleportRequested"))
    {
        SM_FLOAT("mf_TeleportRequestTime") = SM_f_Now();
        SM_INT("mb_TeleportRequested") = 1;
    }
}

void fn_CancelTeleportRequest(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mb_TeleportRequested") = 0;
    // The request itself is dropped in either case, but its time is cleared only while the actor
    // is present.
    if (SM_INT("mi_Presence") == 2)
        SM_FLOAT("mf_TeleportRequestTime") = 0.0f;
}

bool SM_b_IsAwayOrTeleporting(char* v)
{
    return SM_INT("mb_TeleportRequested") || SM_INT("mi_Presence") != 2 || SM_INT("mi_BehaviorClass") == 80 ? 1 : 0;
}

int32_t fn_bIsAwayOrTeleporting(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 1);
    return SM_b_IsAwayOrTeleporting(v) ? 1 : 0;
}

void SM_UpdateTeleportRequest(OBJ_tdst_GameObject* self, char* v)
{
    if (!SM_INT("mb_TeleportRequested"))
        return;
    // With a target the wait is short, 0.25; alone the actor waits 10, which gives a cancel time
    // to arrive.
    const float wait = SM_b_HasTarget(v) ? TeleportWaitTarget : TeleportWaitAlone;
    if (SM_f_Now() - SM_FLOAT("mf_TeleportRequestTime") < wait)
        return;
    if (ScriptedPath())
    {
        // The wait starts again for as long as the scripted path runs, so the full delay still has
        // to pass after it ends.
        SM_FLOAT("mf_TeleportRequestTime") = SM_f_Now();
        return;
    }
    fn_RequestBehavior(self, TeleportBehavior, 1, 1);
    SM_INT("mb_TeleportRequested") = 0;
    SM_FLOAT("mf_TeleportRequestTime") = 0.0f;
}

void fn_UpdateTeleportRequest(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateTeleportRequest(self, v);
}

// Engages the nearest actor unless it is the given object or lies beyond mf_HoldRange. Only the
// nearest one is considered: if that is the excluded object, the answer is 0 even when another
// stands within range.
int32_t fn_bEngageNearestActor(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object)
{
    SM_ENTER(sornMan, 0);
    OBJ_tdst_GameObject* nearest = fn_GetNearestActor(SM_pst_Ref(SM_C_RefActorManager), 0, SM_OBJ("mo_Self"));
    if (!nearest || nearest == object ||
        SM_f_Length(SM_st_Sub(SM_st_Pos(nearest), SM_VEC("mv_Position"))) > SM_FLOAT("mf_HoldRange"))
        return 0;
    SM_OBJ("mo_OrderTarget") = nearest;
    // A failed registration engages nobody: the answer says so, so that the
    // caller goes on looking instead of waiting on a track never started.
    if (!fn_RegisterCombatActor(SM_pst_Ref(SM_C_RefCombatManager), SM_OBJ("mo_Self"), 1))
        return 0;
    AI_AITrackSet(4, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_Engage));
    return 1;
}

// Fills mv_Path and sets mi_PathIndex to the point to walk to first. A direct path is the
// destination alone. On the grid a search is made, and a failed search over more than 2 units
// becomes a straight walk, with a teleport request if the combat move is running.
void fn_ComputePath(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* destination)
{
    SM_ENTER(sornMan, );
    const MATH_tdst_Vector dest = *destination;
    if (SM_b_IsZero(dest))
        SM_Report("Not a Valid Position to check", self);
    MATH_tdst_Vector* path = Path(v);
    int32_t& index = SM_INT("mi_PathIndex");
    if (SM_INT("mb_DirectPath"))
    {
        path[0] = dest;
        if (SM_b_IsZero(dest))
            SM_Report(BadDestination, self);
        index = 0;
        return;
    }
    // Without a grid, or with a destination off it, the former path and index stay in force. The
    // same holds below when the actor is already in the destination's cell.
    if (!SM_b_HasGrid(self) || !AI_GRIDIsOnGrid(self, &dest))
        return;
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    const MATH_tdst_Vector here = Centre(self, pos);
    const MATH_tdst_Vector there = Centre(self, dest);
    if (here.x == there.x && here.y == there.y && here.z == there.z)
        return;
    fn_TakePathSearchSlot(SM_pst_Ref(SM_C_RefCombatManager));
    AI_GRIDSetSearchOption1(self, 0);
    AI_GRIDSetSearchOption2(self, 0);
    // The actor's own mark is taken off so that it does not stand in the way of its search. It
    // must be set again at the end, so no return may be added between the two.
    fn_UnmarkOwnGridCell(self);
    // Cleared first, so that a search that writes nothing is told apart from
    // one that wrote the last path's point.
    path[0] = {0, 0, 0};
    // The search reads the searching object's sight: it is given the actor.
    int32_t n = AI_GRIDShortWay(self, path, &pos, &dest, 0, 1, 30.0f, 50, SornMan_C_PathPoints);
    // The search wrote nothing: the centre of the destination's cell serves as a path of one
    // point.
    if (SM_b_IsZero(path[0]))
    {
        path[0] = there;
        n = 1;
    }
    if (n >= 2)
    {
        n = fn_SimplifyPath(self, n);
        if (SM_b_IsZero(path[0]))
            SM_Report("AI Error: Bad Path", self);
        // n is now the last kept index, so n - 1 skips the point nearest the actor, where it
        // already stands. In the example at fn_SimplifyPath n is 3 and the index 2: the actor at
        // (2,2) walks to (2,1), then (2,0), then (0,0).
        index = n > 0 ? std::min(n - 1, MaxPathIndex) : (n == 0 ? 0 : -1);
    }
    else
    {
        index = -1;
        // Within 2 units, measured between cell centres, a single point is walked to directly and
        // other results give no path. Farther off, the cell centre is made the goal whatever the
        // search returned.
        if (SM_f_Length(SM_st_Sub(there, here)) <= 2.0f)
            index = n == 1 ? 0 : -1;
        else
        {
            index = 0;
            path[0] = there;
            if (CombatMoveRuns())
            {
                if (SM_b_IsZero(there))
                    SM_Report("AI Error: Bad Path Destination. We Can be Out of Range of the search", self);
                fn_RequestTeleport(self);
            }
            if (Cost(self, path[0]) == SornMan_C_CellWall)
                SM_Report(NoPath, self);
        }
    }
    if (index != -1)
    {
        if (Cost(self, path[0]) == SornMan_C_CellWall)
            SM_Report(NoPath, self);
        SM_INT("mi_PathCellCost") = Cost(self, path[index]);
        fn_FollowPath(self);
    }
    fn_MarkOwnGridCell(self);
}

// Takes the actor one step along its path: when the present point is reached the index drops by
// one, and the actor is then turned to the point it names. At most one point is passed per call.
void SM_FollowPath(OBJ_tdst_GameObject* self, char* v)
{
    int32_t& index = SM_INT("mi_PathIndex");
    if (index == -1)
    {
        SM_INT("mb_PathActive") = 0;
        return;
    }
    // The index is about to be used on the path array, so a stray value is brought into its bounds
    // first.
    index = std::clamp(index, 0, MaxPathIndex);
    MATH_tdst_Vector* path = Path(v);
    const bool grid = SM_b_HasGrid(self);
    // Distance at which a point counts as reached. It is 0.35 in crowded cells or below a speed of
    // 0.75, so that corners are not cut, and 0.5 otherwise.
    float reach;
    if (grid && fn_bIsCellCrowded(self))
    {
        reach = 0.35f;
        const MATH_tdst_Vector back = SM_st_Scale(SM_VEC("mv_MoveDirection"), -1.0f);
        // 0.965926 is the cosine of 15 degrees: the actor moved this very frame, and backwards to
        // within 15 degrees of its sight. The point then counts as reached from 1.5 away.
        if (SM_FLOAT("mf_MoveTime") == SM_f_Now() && SM_f_Dot(back, SM_VEC("mv_Sight")) > 0.965926f)
            reach = 1.5f;
        if (CombatMoveRuns() && !fn_bIsAwayOrTeleporting(self))
        {
            // Two neighbouring reserved points at or just before the present one mean the way is
            // taken, so a teleport is asked for. Indices below 0 read the destination: at index 0
            // a reserved destination alone is enough.
            const auto at = [&](int32_t i) { return Reserved(Cost(self, path[i < 0 ? 0 : i])); };
            if ((at(index - 2) && at(index - 1)) || (at(index - 1) && at(index)))
            {
                SM_Report("AI DEBUG: Request a Teleport since we are going to our original spot, but cant", self);
                fn_RequestTeleport(self);
            }
        }
    }
    else
        reach = AI_DYNGetSpeedNorm(self) < 0.75f ? 0.35f : 0.5f;
    MATH_tdst_Vector pos = SM_VEC("mv_Position");
    // The height is made equal, so that a slope or a step cannot keep a point from being reached.
    pos.z = path[index].z;
    if (AI_MATHVecEqual(&pos, &path[index], reach))
    {
        // index refers to mi_PathIndex itself, so passing entry 0 leaves -1 there, the mark for no
        // path.
        if (--index < 0)
        {
            SM_INT("mb_PathActive") = 0;
            return;
        }
        if (grid)
            SM_INT("mi_PathCellCost") = Cost(self, path[index]);
    }
    SM_LookAtPoint(v, &path[index]);
}

void fn_FollowPath(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_FollowPath(self, v);
}

// Chooses where the actor reappears and puts it there. Nothing moves when the destination is
// within 1.5. Otherwise the place is sought around the target, or at the current node without one,
// and the path shrinks to that one point. The actor's cell mark is off meanwhile, so each way out
// must set it again.
void fn_ComputeTeleportTarget(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    fn_UnmarkOwnGridCell(self);
    MATH_tdst_Vector* path = Path(v);
    if (SM_INT("mi_PathIndex") == -1)
    {
        if (SM_b_IsZero(SM_VEC("mv_LayoutPos")))
        {
            fn_MarkOwnGridCell(self);
            return;
        }
        path[0] = SM_st_Add(SM_VEC("mv_LayoutPos"), {0, 0.00001f, 0});
        SM_INT("mi_PathIndex") = 0;
    }
    if (SM_f_Length(SM_st_Sub(path[0], SM_VEC("mv_Position"))) > 1.5f)
    {
        MATH_tdst_Vector f{0, 0, 0};
        OBJ_tdst_GameObject* target = SM_pst_Target(v);
        OBJ_tdst_GameObject* node = SM_OBJ("mo_CurrentNode");
        if (target)
        {
            // The old slot is given up before the layout is refreshed, so that the place used
            // below is the refreshed one.
            fn_ReleaseFormationSlot(SM_pst_Ref(SM_C_RefCombatManager), SM_OBJ("mo_Self"));
            fn_UpdateLayoutPosition(self);
            const MATH_tdst_Vector tp = SM_VEC("mv_TargetPos");
            MATH_tdst_Vector p = SM_b_IsZero(SM_VEC("mv_LayoutPos")) ? path[0] : SM_VEC("mv_LayoutPos");
            // Aims at where the place will be as the target moves on, and at the target's height.
            p = SM_st_Add(p, SM_VEC("mv_SmoothedTargetVelocity"));
            p.z = tp.z;
            const float keep = SM_FLOAT("mf_KeepDistanceBase") + SM_FLOAT("mf_KeepDistance");
            MATH_tdst_Vector o = SM_st_Sub(p, tp);
            o.z = 0.0f;
            // Keeps the direction from the target but sets the distance. With a keep distance of
            // 3, a place 2 away is put at 2.5, while one 5 away is drawn in to 2.
            o = SM_st_Scale(SM_st_Flat(o), SM_f_Length(o) < keep ? keep - 0.5f : 2.0f);
            const auto freeAt = [&](const MATH_tdst_Vector& d) {
                return !SM_b_HasGrid(self) || Cost(self, SM_st_Add(tp, d)) == 0;
            };
            // When the cell is taken, tries 1.5 to one side of the target, then 1.5 to the other,
            // then that other side at the full distance. If none is free the first choice stands,
            // and fn_FindFreePlaceToward goes on from it.
            if (!freeAt(o))
            {
                const MATH_tdst_Vector s = SM_st_Cross(o, {0, 0, 1});
                const MATH_tdst_Vector side = SM_st_Scale(SM_st_Flat(s), 1.5f);
                if (freeAt(side))
                    o = side;
                else if (freeAt(SM_st_Scale(side, -1.0f)))
                    o = SM_st_Scale(side, -1.0f);
                else if (freeAt(SM_st_Scale(s, -1.0f)))
                    o = SM_st_Scale(s, -1.0f);
            }
            f = SM_st_Add(tp, o);
            constexpr char OnTarget[] = "AI Error: The Teleport Target position is ON the target";
            if (f.x == tp.x && f.y == tp.y && f.z == tp.z)
                SM_Report(OnTarget, self);
            f = fn_FindFreePlaceToward(self, 25.0f, &tp, &f);
            if (f.x == tp.x && f.y == tp.y && f.z == tp.z)
                SM_Report(OnTarget, self);
        }
        else if (node)
            f = fn_GetBestTargetPosition(self, node);
        SM_INT("mi_PathIndex") = 0;
        path[0] = f;
        if (SM_b_IsZero(f))
            SM_Report(BadDestination, self);
        // The actor is turned to its target or node only if the ground was found; otherwise it was
        // not moved and keeps its sight.
        if (fn_SnapToGround(self, SM_OBJ("mo_Self"), &f, 15.0f))
        {
            if (target)
                fn_SetSight(self, target, 1.0f, 0);
            else if (node)
                fn_SetSight(self, node, 1.0f, 0);
        }
    }
    fn_MarkOwnGridCell(self);
}

// Moves an actor standing in a wall cell to the nearest way out: first over the border on its
// side, then over the one around the next cell's edge, then by small probes, and last back to
// mv_LastValidPos. A direct path ignores the grid, so it is exempt.
void SM_KeepOffGridWalls(OBJ_tdst_GameObject* self, char* v)
{
    const int32_t cls = SM_INT("mi_BehaviorClass");
    if (cls == 13 || cls == 14 || SM_INT("mb_DirectPath") || !SM_b_HasGrid(self))
        return;
    MATH_tdst_Vector pos = SM_st_Pos(self);
    if (!Wall(Cost(self, pos)))
        return;
    fn_UnmarkOwnGridCell(self);
    const MATH_tdst_Vector first = Centre(self, pos);
    // The border of the wall cell on the actor's side, seen from a centre.
    const auto border = [&](const MATH_tdst_Vector& c, MATH_tdst_Vector& out) {
        MATH_tdst_Vector d = SM_st_Sub(c, pos);
        d.z = 0.0f;
        const float m = std::max(std::fabs(d.x), std::fabs(d.y));
        // Standing on the centre gives no side to leave by.
        if (m <= 0.0f)
            return false;
        // The larger of the two distances is stretched to the border and the other in proportion.
        // With centre (0.5, 0.5) and the actor at (0.8, 0.6), the result is about (1.00005,
        // 0.6667), just past the side x = 1.
        out = SM_st_Sub(c, SM_st_Scale(d, WallBorder / m));
        out.z = pos.z;
        return true;
    };
    MATH_tdst_Vector moved{};
    bool placed = border(first, moved) && !Wall(Cost(self, moved));
    // The point over the border was a wall too. It is worked out again to find that neighbour's
    // centre, and the same push is tried from midway between the two centres.
    if (!placed && border(first, moved))
    {
        const MATH_tdst_Vector second = Centre(self, moved);
        const MATH_tdst_Vector mid = SM_st_Scale(SM_st_Add(first, second), 0.5f);
        placed = border(mid, moved) && !Wall(Cost(self, moved));
    }
    if (placed)
    {
        AI_OBJSetPos(self, &moved);
        SM_VEC("mv_LastValidPos") = moved;
    }
    else
    {
        // The probes lead away from the cell's centre. An actor exactly on the centre has no such
        // direction and backs away against its sight.
        MATH_tdst_Vector away = SM_st_Flat(SM_st_Sub(pos, first));
        if (SM_b_IsZero(away))
            away = SM_st_Flat(SM_st_Scale(SM_VEC("mv_Sight"), -1.0f));
        bool found = false;
        for (int32_t i = 1; static_cast<float>(i) * ProbeStep < ProbeEnd; i++)
        {
            const MATH_tdst_Vector probe = SM_st_Add(pos, SM_st_Scale(away, static_cast<float>(i) * ProbeStep));
            if (Cost(self, probe) != SornMan_C_CellWall)
            {
                AI_OBJSetPos(self, &probe);
                found = true;
                break;
            }
        }
        if (!found)
            AI_OBJSetPos(self, &SM_VEC("mv_LastValidPos"));
    }
    // The order matters: the old cell was unmarked before the move, and the position must be
    // refreshed before the new cell is marked.
    fn_UpdatePositionAndCells(self);
    fn_MarkOwnGridCell(self);
}

void fn_KeepOffGridWalls(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_KeepOffGridWalls(self, v);
}
