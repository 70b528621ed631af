// The SornMan's main fight state, as far as its choices exist: until its
// navigation and its behaviours take over, it notices the hero within
// sight range, faces him and walks to its slot of the combat manager's
// ring round him once he stands still (straight at him, stopping short of
// his reach, while he moves or when the ring has none for it). From its
// slot it waits for an attack turn: the manager hands one at a time, and
// the SornMan holding it steps in, leaning into its blow, strikes him when
// the lean lands if he is still within reach, then goes back to its slot.
// On a navigation grid it keeps to the grid: it takes the hero on only
// while he stands on it, and when he leaves it, lets him go and walks back
// to the cell it started from. Where a wall stands between it and where it
// walks to, it follows the grid's short way round instead of the straight
// line.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "CombatManager.h"
#include "SornManActs.h"
#include "SornManKeys.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <algorithm>

namespace
{
constexpr float NoticeRange = 12.0f;
constexpr float StopShort = 1.1f;
constexpr float WalkSpeed = 1.5f;
// How long a blow's reaction shows, and how far it leans back (the
// tangent of about 25 degrees).
constexpr float HurtPose = 0.5f;
constexpr float HurtLean = 0.47f;
// Near enough to its first cell to stop there.
constexpr float BackAt = 0.15f;
// Near enough to its slot to wait there for a turn.
constexpr float AtSlot = 0.3f;
// An attack: it steps in fast, leaning toward him (the tangent of about 39
// degrees), holds the blow, and after it rests a while before asking for
// the next turn, leaving the turn to another.
constexpr float AttackLength = 1.0f;
constexpr float AttackStep = 3.0f;
constexpr float AttackLean = 0.8f;
constexpr float AttackRest = 1.2f;
// The blow lands this far into the turn, once the step has carried it in;
// it strikes only within this distance of him (a little past its stop).
// One with no blow strength set up strikes none.
constexpr float StrikeAt = 0.4f;
constexpr float Reach = StopShort + 0.3f;
// Still this many frames on end (a second and a half), he stands to fight:
// the ring is taken round him. A hero on the move is chased straight.
constexpr int32_t HeroStands = 90;

// Samples along a line for walls, a tenth of a cell apart, on the middle
// line and on either side at the body's half width, so that no corner of a
// wall is cut.
constexpr float WallProbe = 0.1f;
constexpr float BodyHalf = 0.3f;
// A way point is passed this near; a way is searched again once its end
// lies this far from where it now walks to.
constexpr float WayPointReach = 0.35f;
constexpr float WayEndMoved = 1.0f;

// One frame's step toward a point, never past it.
void Step(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& from, const MATH_tdst_Vector& to, float stopShort)
{
    const MATH_tdst_Vector flat = {to.x - from.x, to.y - from.y, 0.0f};
    const float d = SM_f_Length(flat);
    if (d <= stopShort)
        return;
    const MATH_tdst_Vector move = SM_st_Scale(flat, std::min(WalkSpeed * SM_f_FrameTime(), d - stopShort) / d);
    AI_OBJMove(self, &move);
}

// Whether a wall cell of the grid lies on the straight line between two
// points. The cell it starts from does not count: one standing at a wall's
// foot (a wall cell's edge) walks out of it. Another SornMan's marked cell
// reads as a wall, so it goes round a fellow too.
bool WallBetween(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& from, const MATH_tdst_Vector& to)
{
    const MATH_tdst_Vector flat = {to.x - from.x, to.y - from.y, 0.0f};
    const float d = SM_f_Length(flat);
    if (d <= 0.0f)
        return false;
    const MATH_tdst_Vector side = {-flat.y / d * BodyHalf, flat.x / d * BodyHalf, 0.0f};
    const int32_t samples = static_cast<int32_t>(d / WallProbe) + 1;
    MATH_tdst_Vector start{};
    AI_GRIDSnapToCellCenter(self, &from, &start);
    // Its own mark (the cell it stood in last) is no wall to itself.
    fn_UnmarkOwnGridCell(self);
    bool wall = false;
    for (int32_t i = 0; i <= samples && !wall; i++)
    {
        const float t = static_cast<float>(i) / static_cast<float>(samples);
        for (const float s : {0.0f, -1.0f, 1.0f})
        {
            MATH_tdst_Vector p = {from.x + flat.x * t + side.x * s, from.y + flat.y * t + side.y * s, from.z};
            MATH_tdst_Vector cell{};
            AI_GRIDSnapToCellCenter(self, &p, &cell);
            if (cell.x == start.x && cell.y == start.y)
                continue;
            if (AI_GRIDIsOnGrid(self, &p) && (AI_GRIDGetCellCost(self, &p) & SornMan_C_CellWall))
            {
                wall = true;
                break;
            }
        }
    }
    fn_MarkOwnGridCell(self);
    return wall;
}

// A walk along the grid's short way round the walls between two points,
// way point by way point (the way is kept from the end back, its next point
// at the path index). The caller has found the wall.
void WalkRound(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& from, const MATH_tdst_Vector& to, float stopShort)
{
    char* v = SM_pc_Enter();
    if (!v)
        return;
    MATH_tdst_Vector* way = SCR_pVar<MATH_tdst_Vector>(v, SornMan_Var("mv_Path"));
    int32_t& index = SM_INT("mi_PathIndex");
    if (index < 0 || index >= static_cast<int32_t>(SornMan_C_PathPoints) ||
        SM_f_Dist2D(way[0], to) > WayEndMoved)
    {
        index = -1;
        fn_ComputePath(self, &to);
        if (index < 0)
        {
            // No way found: it stands rather than walk into the wall.
            return;
        }
    }
    while (index > 0 && (SM_f_Dist2D(from, way[index]) < WayPointReach || !WallBetween(self, from, way[index - 1])))
        index--;
    Step(self, from, way[index], index == 0 ? stopShort : 0.0f);
}

// A walk toward a point: straight when nothing stands between, else round.
void WalkToward(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& from, const MATH_tdst_Vector& to, float stopShort)
{
    if (SM_b_HasGrid(self) && WallBetween(self, from, to))
        WalkRound(self, from, to, stopShort);
    else
        Step(self, from, to, stopShort);
}

// Turns the body about its sight's side: a positive lean tips the top
// toward where it looks, a negative one away.
void Lean(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& sight, float lean)
{
    const MATH_tdst_Vector up = {0, 0, 1};
    MATH_tdst_Vector leanSight = SM_st_Sub(sight, SM_st_Scale(up, lean));
    MATH_tdst_Vector leanUp = SM_st_Add(up, SM_st_Scale(sight, lean));
    leanSight = SM_st_Scale(leanSight, 1.0f / SM_f_Length(leanSight));
    leanUp = SM_st_Scale(leanUp, 1.0f / SM_f_Length(leanUp));
    AI_OBJSetSightAndUp(self, &leanSight, &leanUp);
}

OBJ_tdst_GameObject* CombatManager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}
} // namespace

int32_t SornMan_Fight()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    if (!self || !v || SM_INT("mi_Dead"))
        return AI_C_Code_CompiledEnd;
    // One placed at a wall's foot (in a wall cell of the grid) first steps
    // out of it on its own side, so that the wall lies between it and him.
    // Its own mark (a wall's cost) is lifted first, or it would step out of
    // its own cell; the cells' refresh marks it again.
    fn_UnmarkOwnGridCell(self);
    fn_KeepOffGridWalls(self);
    fn_UpdatePositionAndCells(self);
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!hero)
        return AI_C_Code_CompiledEnd;
    const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
    const float d = SM_f_Dist2D(pos, SM_st_Pos(hero));
    MATH_tdst_Vector heroAt = SM_st_Pos(hero);
    if (SM_b_HasGrid(self) && !AI_GRIDIsOnGrid(self, &heroAt))
    {
        if (SM_b_HasTarget(v))
            fn_SetTarget(self, nullptr);
        WalkToward(self, pos, SM_VEC("mv_InitCell"), BackAt);
        return AI_C_Code_CompiledEnd;
    }
    if (!SM_b_HasTarget(v))
    {
        if (d > NoticeRange)
            return AI_C_Code_CompiledEnd;
        fn_SetTarget(self, C_ActorCode_Hero);
    }
    fn_SetTarget(self, SM_OBJ("mo_Target"));
    fn_SetSight(self, SM_OBJ("mo_Target"), 1.0f, 0);
    SM_FLOAT("mf_TargetDistance") = d;
    const float reaction = SM_FLOAT("mf_ReactionStartTime");
    const float now = SM_f_Now();
    float& attackAt = SM_FLOAT("mf_AttackStartTime");
    if (reaction > 0.0f && now - reaction < HurtPose)
    {
        // Struck: it reels back from the blow, leaning away, and stands
        // its ground until the reaction is over; a blow under way is lost.
        if (attackAt > 0.0f && now - attackAt < AttackLength)
            attackAt = now - AttackLength;
        Lean(self, SM_VEC("mv_Sight"), -HurtLean);
        return AI_C_Code_CompiledEnd;
    }
    OBJ_tdst_GameObject* manager = CombatManager();
    if (attackAt > 0.0f && now - attackAt < AttackLength)
    {
        const MATH_tdst_Vector to = SM_st_Flat(SM_VEC("mv_ToTarget"));
        if (d > StopShort)
        {
            const MATH_tdst_Vector move = SM_st_Scale(to, std::min(AttackStep * SM_f_FrameTime(), d - StopShort));
            AI_OBJMove(self, &move);
        }
        Lean(self, to, AttackLean);
        // Once a turn: the frame that carries the turn past the blow's time.
        const float into = now - attackAt;
        if (into >= StrikeAt && into - SM_f_FrameTime() < StrikeAt && d <= Reach &&
            SM_FLOAT("mf_AttackStrength") * SM_FLOAT("mf_AttackFactor") > 0.0f)
            fn_SendAttack(self, SM_OBJ("mo_Target"));
        return AI_C_Code_CompiledEnd;
    }
    // Its slot on the ring round him; straight at him without one, or
    // while he moves.
    const bool runs = fn_iGetHeroStillFrames(hero) < HeroStands;
    if (!runs)
        fn_RequestSlot(manager, hero, self, 63);
    if (runs || fn_iGetSlotResultLayout(manager) != 0)
    {
        if (d <= StopShort)
            return AI_C_Code_CompiledEnd;
        if (SM_b_HasGrid(self) && WallBetween(self, pos, heroAt))
        {
            WalkRound(self, pos, heroAt, StopShort);
            return AI_C_Code_CompiledEnd;
        }
        const float step = std::min(WalkSpeed * SM_f_FrameTime(), d - StopShort);
        const MATH_tdst_Vector move = SM_st_Scale(SM_st_Flat(SM_VEC("mv_ToTarget")), step);
        AI_OBJMove(self, &move);
        return AI_C_Code_CompiledEnd;
    }
    MATH_tdst_Vector slot{};
    fn_GetChosenMarkerPos(manager, &slot);
    const MATH_tdst_Vector toSlot = {slot.x - pos.x, slot.y - pos.y, 0.0f};
    if (SM_f_Length(toSlot) > AtSlot)
    {
        WalkToward(self, pos, slot, 0.0f);
        return AI_C_Code_CompiledEnd;
    }
    if ((attackAt == 0.0f || now - attackAt > AttackLength + AttackRest) && fn_bClaimAttackTurn(manager, self, hero))
        attackAt = now;
    return AI_C_Code_CompiledEnd;
}
