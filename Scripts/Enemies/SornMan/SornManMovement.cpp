// A SornMan's movement each frame: its status bits, the side-steps and
// path requests when its way is blocked, its destination, and the combat
// navigation state that ties walking to the choice of behaviours.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManActs.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t End = AI_C_Code_CompiledEnd;
constexpr int32_t GroundFilter = 64;
constexpr int32_t SlipperyMaterial = 53;
// These masks are the bits of mi_StatusFlags that SM_UpdateMoveStatus sets and clears by name; it
// leaves other bits, such as the 0x10 tested in the combat state, out of its clearing masks.
constexpr int32_t BitGround = 2;
constexpr int32_t BitMoved = 1;
constexpr int32_t BitWeaponTouch = 4;
constexpr int32_t BitClearLine = 0x1000;
constexpr int32_t BitNoGroundAhead = 0x400000;
constexpr int32_t BitNoGroundBehind = 0x800000;
constexpr int32_t StrafeType = 9345;
constexpr int32_t StrafeId = 6235;

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

// A missing manager counts as not free, so callers then start no path and take no order.
bool CombatFree()
{
    OBJ_tdst_GameObject* m = Manager();
    return m && fn_bIsCombatFree(m);
}

bool ScriptedPath()
{
    OBJ_tdst_GameObject* global = SM_pst_Ref(SM_C_RefGlobal);
    return global && fn_bIsScriptedPathActive(global);
}

// Touches the given bit alone: flags 6 with bit 4 switched off become 2.
void SetBit(int32_t& flags, int32_t bit, bool on)
{
    flags = on ? (flags | bit) : (flags & ~bit);
}

// Gives the first point of mv_Path. Callers clamp their index to 0..99, and must test for -1
// before that, since the clamp would turn "no path" into point 0.
MATH_tdst_Vector* Path(char* v)
{
    return SCR_pVar<MATH_tdst_Vector>(v, SornMan_Var("mv_Path"));
}

bool HitOrAttack(OBJ_tdst_GameObject* self, char* v)
{
    // The action id is the low 16 bits of the word; the behaviour flags above them must be masked
    // off before the id is compared.
    const int32_t id = SM_INT("mi_BehaviorWord") & 0xffff;
    return SM_b_IsHurtAction(v, id) || SM_b_IsAttackAction(self, v, id);
}

void TakeAttackOrder(OBJ_tdst_GameObject* self, char* v)
{
    // The order is stored, selected and then taken, in that sequence. The combat state returns
    // right after this call, so nothing else is chosen in the same run.
    const AI_tdst_Message order = fn_MakeOrderMessage(Manager(), SM_OBJ("mo_Target"));
    fn_StoreOrder(self, &order);
    fn_SelectOrder(self, 0, 0);
    fn_TakeOrder(self);
}

void StartChoice(OBJ_tdst_GameObject* self, char* v, int32_t word)
{
    // The word that was really started may differ from the one asked for, so both parts come from
    // the return value. A result of 0x02000012 gives category 0x02000000 and combat action 0x12.
    const int32_t started = fn_StartBehavior(self, word);
    SM_INT("mi_BehaviorCategory") = static_cast<int32_t>(static_cast<uint32_t>(started) & 0xff000000u);
    fn_SetCombatAction(self, started & 0xffff);
}
} // namespace

void SM_UpdateMoveStatus(OBJ_tdst_GameObject* self, char* v)
{
    int32_t& flags = SM_INT("mi_StatusFlags");
    // Saved before any bit changes, so comparing the two words shows what this update altered.
    SM_INT("mi_PrevStatusFlags") = flags;
    const float now = SM_f_Now();
    if (AI_COLHasReport(self, GroundFilter))
    {
        SM_INT("mb_OnSlipperyGround") = AI_COLGetReportMaterialId(self, GroundFilter) == SlipperyMaterial ? 1 : 0;
        // The gap must be taken before mf_GroundTime is overwritten. Reports at 10.0 and then 10.6
        // store 0.6; between reports the last value stays.
        SM_FLOAT("mf_AirTime") = now - SM_FLOAT("mf_GroundTime");
        SM_FLOAT("mf_GroundTime") = now;
    }
    else
        SM_INT("mb_OnSlipperyGround") = 0;
    // The short window bridges a single missed report: at 60 frames a second one missed frame is
    // about 0.017 s and keeps the bit, two are about 0.033 s and clear it.
    SetBit(flags, BitGround, now - SM_FLOAT("mf_GroundTime") < 0.02f);
    SetBit(flags, BitMoved, now - SM_FLOAT("mf_MoveTime") < 0.25f);
    MATH_tdst_Vector speed{};
    AI_DYNGetSpeed(self, &speed);
    const MATH_tdst_Vector sight = SM_VEC("mv_Sight");
    // An actor standing still has no direction of travel, so its sight stands in; the dot product
    // is then positive and the ground ahead is still checked.
    const MATH_tdst_Vector dir = SM_st_Normalised(SM_b_IsZero(speed) ? sight : speed);
    const float c = SM_f_Dot(dir, sight);
    const bool always = SM_INT("mb_AlwaysCheckGround");
    const bool other = AI_AIEveryOtherFrame(self);
    // The two ground rays take turns on alternate frames to share the cost, unless
    // mb_AlwaysCheckGround asks for both. On a skipped frame a bit keeps its earlier value.
    if (always || other)
    {
        const MATH_tdst_Vector ahead = SM_st_Scale(sight, 0.35f);
        // Moving backwards or straight sideways clears the bit without casting the ray, because
        // the first condition fails.
        SetBit(flags, BitNoGroundAhead, c > 0.0f && !SM_b_RayToGroundPoint(self, v, &ahead, 1.5f, -1.5f));
    }
    if (always || !other)
    {
        const bool watch = SM_b_HasTarget(v) && SM_INT("mi_BehaviorClass") == 150;
        const MATH_tdst_Vector behind = SM_st_Scale(sight, -0.5f);
        // Without a target, or in another behaviour class, the bit is cleared and no ray is cast.
        SetBit(flags, BitNoGroundBehind, watch && !SM_b_RayToGroundPoint(self, v, &behind, 1.5f, -2.0f));
    }
    // Cleared once before the loop and only added inside it, so one touching weapon is enough and
    // a later weapon without contact cannot erase it.
    flags &= ~BitWeaponTouch;
    for (uint32_t i = 0; i < 3; i++)
    {
        OBJ_tdst_GameObject* w = SM_OBJ("mo_Weapons", i);
        if (w && SM_INT("mb_WeaponHitFlags", i) && fn_CheckWeaponZoneHits(self, w, &SM_VEC("mv_WeaponPoints", i)))
            flags |= BitWeaponTouch;
    }
    if (SM_INT("mb_CheckNearZones"))
        flags |= fn_iGetNearZoneMark(self);
    // Losing the target clears the bit. With a target but no mb_PathRequested, the previous answer
    // stands.
    if (!SM_b_HasTarget(v))
        flags &= ~BitClearLine;
    else if (SM_INT("mb_PathRequested"))
        SetBit(flags, BitClearLine, fn_bIsTargetInMoveWay(self));
}

void fn_UpdateMoveStatus(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateMoveStatus(self, v);
}

void SM_UpdateSideStep(OBJ_tdst_GameObject* self, char* v)
{
    // This flag is a latch: once a strafe or a new path sets it, no other choice is made until
    // mi_PathIndex is -1 or one of the conditions below cancels it. A strafe begun without a path
    // is therefore released at the next update.
    int32_t& stepping = SM_INT("mb_SideStepping");
    if (ScriptedPath() || SM_INT("mb_DirectPath") == 1 || SM_INT("mi_SubState") != 0 || !SM_b_HasTarget(v) ||
        HitOrAttack(self, v))
    {
        stepping = 0;
        return;
    }
    if (stepping == 1)
    {
        if (SM_INT("mi_PathIndex") == -1)
            stepping = 0;
        return;
    }
    // The costs are combined bit by bit, so a wall bit in either the cell ahead or the one behind
    // is enough to go on.
    if (!((SM_INT("mi_CellCostAhead") | SM_INT("mi_CellCostBack")) & SornMan_C_CellWall) || !SM_b_HasGrid(self))
        return;
    // The actor's own mark is off the grid while costs are read and a path is computed. Both exits
    // below put it back, and any new early return must do so too.
    fn_UnmarkOwnGridCell(self);
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    const MATH_tdst_Vector sight = SM_VEC("mv_Sight");
    const float h = SM_VEC("mv_TargetPos").z - pos.z;
    const MATH_tdst_Vector two = SM_st_Add(pos, SM_st_Scale(sight, 2.0f));
    const MATH_tdst_Vector three = SM_st_Add(pos, SM_st_Scale(sight, 3.0f));
    const int32_t cost2 = AI_GRIDGetCellCost(self, &two);
    const int32_t cost3 = AI_GRIDGetCellCost(self, &three);
    const MATH_tdst_Vector best = fn_GetBestTargetPosition(self, SM_OBJ("mo_Target"));
    // The probe results live in the actor's variables, because the choice below also reads them on
    // frames when no ray is cast.
    if (AI_AIEvery5Frames(self))
    {
        MATH_tdst_Vector from = SM_st_Add(pos, {0, 0, 0.2f});
        // The ray points against the sight, so it measures the free space behind the actor, up to
        // 4 units.
        MATH_tdst_Vector ray = SM_st_Scale(sight, -4.0f);
        SM_INT("mb_WallHit") = AI_COLRayCastVector(self, &from, &ray, 0, 0, 0, 0) ? 1 : 0;
        if (SM_INT("mb_WallHit"))
        {
            AI_COLGetRayHitPoint(self, &SM_VEC("mv_WallPoint"));
            SM_FLOAT("mf_WallDistance") = SM_f_Length(SM_st_Sub(SM_VEC("mv_WallPoint"), from));
        }
        // The floor ray runs only on probe frames that also pass this test. It starts two units
        // ahead and looks 4 units down.
        if (AI_AIEveryOtherFrame(self))
        {
            MATH_tdst_Vector down = {0, 0, -4.0f};
            MATH_tdst_Vector start = two;
            SM_INT("mb_FloorHit") = AI_COLRayCastVector(self, &start, &down, 0, 0, 0, 0) ? 1 : 0;
            if (SM_INT("mb_FloorHit"))
            {
                AI_COLGetRayHitPoint(self, &SM_VEC("mv_FloorPoint"));
                SM_FLOAT("mf_FloorDistance") = SM_f_Length(SM_st_Sub(SM_VEC("mv_FloorPoint"), start));
            }
        }
    }
    enum
    {
        None,
        Recompute,
        Left,
        Right
    } choice = None;
    const bool clearLine = SM_INT("mi_StatusFlags") & BitClearLine;
    const bool engage = fn_bCanEngage(self, 0);
    // The cases run from strongest to weakest: a best position more than 3 units away settles the
    // matter before heights, path or side cells are looked at.
    if (SM_f_Length(SM_st_Sub(best, pos)) > 3.0f)
        choice = Recompute;
    else if (engage && clearLine && (h < -0.3f || h > 0.3f))
    {
        // A wall two units ahead demands more room behind. With h at -1.0, a floor hit and a wall
        // 2.5 units behind, the test below passes under the limit 2 but fails under 3, which leads
        // to a new path.
        const float wallLimit = (cost2 & SornMan_C_CellWall) ? 3.0f : 2.0f;
        if (h < -0.3f && SM_INT("mb_FloorHit") && cost3 != SornMan_C_CellWall &&
            (!SM_INT("mb_WallHit") || SM_FLOAT("mf_WallDistance") > wallLimit))
        {
            SM_Report("AI Action Request: Jump Foward", self);
            fn_MarkOwnGridCell(self);
            return;
        }
        choice = Recompute;
    }
    else if (!engage || clearLine)
    {
        const int32_t index = SM_INT("mi_PathIndex");
        if (index == -1)
            choice = Recompute;
        else
        {
            const MATH_tdst_Vector ahead = SM_st_Add(pos, sight);
            MATH_tdst_Vector centre{};
            AI_GRIDSnapToCellCenter(self, &ahead, &centre);
            // True means the point lies left of the sight: with sight (0,1,0), an offset of
            // (-1,0,0) gives z = -1. A point exactly on the line counts as not left.
            const auto side = [&](const MATH_tdst_Vector& p) {
                return SM_st_Cross(SM_st_Sub(p, pos), sight).z < 0.0f;
            };
            // The path is renewed when its current point and the centre of the cell ahead lie on
            // different sides, as going straight on would then lead away from the path.
            if (side(Path(v)[std::clamp(index, 0, 99)]) != side(centre))
                choice = Recompute;
        }
    }
    else
    {
        // Here the whole cost must equal the wall value, unlike the bit test at the start. One
        // walled side sends the actor to the other, and two walled sides leave only a new path.
        const bool left = SM_INT("mi_CellCostLeft") == SornMan_C_CellWall;
        const bool right = SM_INT("mi_CellCostRight") == SornMan_C_CellWall;
        if (left && right)
            choice = Recompute;
        else if (left)
            choice = Right;
        else if (right)
            choice = Left;
        else
            choice = SM_st_Cross(sight, SM_VEC("mv_FromTarget")).z < 0.0f ? Left : Right;
    }
    if ((choice == Left || choice == Right) && stepping == 0)
    {
        SM_Report(choice == Left ? "AI Action Request: Strafe Left" : "AI Action Request: Strafe Right", self);
        // Local +x is the left of the sight, local -x its right.
        const MATH_tdst_Vector local = SM_st_Cross({0, 0, 1}, sight);
        const MATH_tdst_Vector dir = choice == Left ? local : SM_st_Scale(local, -1.0f);
        AI_tdst_Message m{};
        m.i_Type = StrafeType;
        m.i_Id = StrafeId;
        m.pst_Sender = SM_OBJ("mo_Self");
        m.st_VectorA = SM_st_Add(pos, dir);
        m.st_VectorB = sight;
        // The strafe is requested by a message to the actor itself, carrying the point beside it
        // and the sight to keep.
        AI_MSGSend(SM_OBJ("mo_Self"), &m);
        stepping = 1;
    }
    else if (choice == Recompute && AI_AIEvery5Frames(self) && CombatFree())
    {
        fn_ComputePath(self, &best);
        // The latch is set only if a path was really found; otherwise a later update may try
        // again.
        if (SM_INT("mi_PathIndex") != -1)
            stepping = 1;
    }
    fn_MarkOwnGridCell(self);
}

void fn_UpdateSideStep(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateSideStep(self, v);
}

void SM_UpdateDestination(OBJ_tdst_GameObject* self, char* v)
{
    MATH_tdst_Vector& dest = SM_VEC("mv_Destination");
    if (!SM_b_HasTarget(v))
    {
        const AI_tdst_Message order = fn_MakeIdleOrder(self, 0);
        dest = order.st_VectorA;
        if (SM_b_IsZero(dest))
        {
            // No place to go back to: the actor stays, rather than heading
            // for the world's origin.
            SM_Report("AI Error: Bad Destination for actor. Check if the WP is not on a Grid Wall (32)", self);
            dest = SM_st_Pos(self);
        }
        return;
    }
    const MATH_tdst_Vector layout = SM_VEC("mv_LayoutPos");
    // A zero layout position means none is known, so the old destination and facing are kept.
    if (SM_b_IsZero(layout))
        return;
    const bool same = dest.x == layout.x && dest.y == layout.y && dest.z == layout.z;
    // A changed layout position is adopted only beyond 4.5, so small shifts do not cause constant
    // new paths: a shift of 2 along one axis is ignored, one of 6 is taken.
    const float tolerance = same ? 1.0f : 4.5f;
    const int32_t moveFlags = SM_INT("mi_MoveFlags");
    if (!AI_MATHVecEqual(&dest, &layout, tolerance))
    {
        dest = layout;
        const int32_t id = SM_INT("mi_BehaviorWord") & 0xffff;
        const bool busy = SM_b_IsAttackAction(self, v, id) || SM_b_IsHurtAction(v, id) || SM_b_IsInIdleList(v, id);
        // The destination has already changed at this point; only the path request is held back
        // during attacks, hurt actions, idle actions or while the manager is not free.
        if ((moveFlags & 2) && !busy && CombatFree())
        {
            MATH_tdst_Vector best = fn_GetBestTargetPosition(self, SM_OBJ("mo_CurrentNode"));
            fn_ComputePath(self, &best);
        }
    }
    // Flag values 0, 1 and 3 turn the actor along the smoothed delta; 2 alone makes it look at the
    // target, and only when it cannot walk on.
    if ((moveFlags & 1) || !(moveFlags & 2))
    {
        const MATH_tdst_Vector delta = SM_VEC("mv_SmoothedTargetDelta");
        if (!SM_b_IsZero(delta))
        {
            SM_VEC("mv_FaceDirection") = SM_st_Flat(delta);
            fn_TurnToDirection(self, &SM_VEC("mv_FaceDirection"), 1);
        }
    }
    else if (!fn_bCanWalkOn(self))
        fn_LookAtPoint(self, &SM_VEC("mv_TargetPos"));
}

void fn_UpdateDestination(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateDestination(self, v);
}

// Each run starts from the top and returns End. The first step that applies wins: a waiting order,
// a finished path, a run at a found target, an approach order, and last a navigation action or an
// attack order.
int32_t st_SornMan_CombatMove()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    // The null tests must stay first, since the later conditions read through self and v.
    if (!self || !v || ScriptedPath() || fn_bIsDead(self) || SM_INT("mi_Presence") != 2)
        return End;
    if (fn_bHasPendingOrder(self) && CombatFree())
    {
        fn_TakeOrder(self);
        return End;
    }
    fn_FollowPath(self);
    // When the path is done but the manager is not free, the run goes on below instead of waiting
    // here.
    if (fn_bIsPathDone(self))
    {
        if (CombatFree())
        {
            TakeAttackOrder(self, v);
            return End;
        }
    }
    else if (!fn_bCanFollowLayout(self) && CombatFree())
        fn_ComputePath(self, &SM_VEC("mv_Destination"));
    bool wantOrder = false;
    const bool skipSearch = SM_b_HasTarget(v) || !fn_bNodeAllowsFight(self) || SM_INT("mb_PowerFreeze") == 1 ||
                            fn_bHoldsPost(self) || ((SM_INT("mi_StatusFlags") & 0x10) && !SM_INT("mb_Alerted"));
    if (skipSearch)
    {
        if (SM_b_HasTarget(v))
            SM_INT("mb_PathRequested") = 1;
    }
    else if (SM_INT("mi_BehaviorClass") != 13 && SM_INT("mi_BehaviorClass") != 14)
    {
        SM_VEC("mv_TargetRelative") = {0, 0, 0};
        SM_VEC("mv_PrevTargetRelative") = {0, 0, 0};
        SM_INT("mb_PathRequested") = 1;
        const float radius = AI_COLGetBVRadius(self);
        OBJ_tdst_GameObject* node = SM_OBJ("mo_CurrentNode");
        // Without a current node the search is centred on the actor's own position.
        const MATH_tdst_Vector at = node ? SM_st_Pos(node) : SM_VEC("mv_Position");
        OBJ_tdst_GameObject* found =
            fn_FindTarget(Manager(), SM_INT("mi_AllyZone"), SM_OBJ("mo_Self"), &SM_VEC("mv_Position"), &at, 0.785398f,
                          radius + SM_FLOAT("mf_ApproachNear"), radius + SM_FLOAT("mf_ApproachFar"),
                          fn_GetDefenceFlags(self));
        if (found)
        {
            SM_OBJ("mo_OrderTarget") = found;
            if (fn_bMayRunToTarget(self, static_cast<float>(AI_MATHRandomInt(1, 100))))
            {
                const int32_t run = fn_iGetRunBehavior(self, found);
                // A result of -1 means there is no run to start, and the found target is
                // approached by an order instead.
                if (run != -1)
                {
                    StartChoice(self, v, run);
                    return End;
                }
            }
            wantOrder = true;
        }
    }
    // A target kept from an earlier run also leads here, unless a marked move is still running.
    if (wantOrder || (SM_OBJ("mo_OrderTarget") && !fn_bIsMarkedMoveRunning(self)))
    {
        SM_INT("mb_DirectPath") = 0;
        OBJ_tdst_GameObject* target = SM_OBJ("mo_OrderTarget");
        SornMan_tdst_Slot slot{};
        fn_FindFormationSlot(Manager(), target, SM_OBJ("mo_Self"), 63, &slot);
        if (fn_bCanApproach(self, target, slot.i_Index) && CombatFree())
        {
            const AI_tdst_Message order = fn_MakeOrder2Message(Manager(), target);
            fn_StoreOrder(self, &order);
            fn_SelectOrder(self, 0, 0);
            fn_TakeOrder(self);
            return End;
        }
    }
    // Holding position leads to the attack order at the end, but only with a free manager;
    // otherwise a navigation action is chosen.
    if (!fn_bShouldHoldPosition(self) || !CombatFree())
    {
        const int32_t category = SM_INT("mi_BehaviorCategory");
        const int32_t current = SM_INT("mi_BehaviorWord");
        const int32_t blend = fn_iGetActionBlendFrames(self, current);
        int32_t choice = -1;
        bool change = false;
        // The category bits are tested in order and the first match decides when a change is
        // allowed. This one refuses while the blend is exactly 20 frames.
        if (category & 0x2000000)
        {
            choice = fn_GetBestNavigationAction(self, current, 0);
            change = blend != 20;
        }
        else if (category & 0x4000000)
        {
            // This category lets its animation finish; until then choice stays -1 and nothing is
            // replaced.
            if (AI_ANIIsMainPlayerDone(self))
            {
                choice = fn_GetBestNavigationAction(self, current, 1);
                change = true;
            }
        }
        else if (category & 0x8000000)
        {
            choice = fn_GetBestNavigationAction(self, current, 0);
            // A different choice is enough here even at a blend of 20, where the first category
            // would keep its action.
            change = blend != 20 || choice != current;
        }
        else
        {
            // With no category running, the choice starts at once without waiting for
            // mb_StateDone. As change stays false, the test at the end does not start it again.
            choice = fn_GetBestNavigationAction(self, current, 1);
            float& idle = SM_FLOAT("mf_NoBehaviorTime");
            if (choice == -1)
            {
                // Zero means the timer is not running. It is stamped at the first failure,
                // reported after more than 0.5 s and reset, so a lasting failure is reported
                // repeatedly, not every frame.
                if (idle == 0.0f)
                    idle = SM_f_Now();
                else if (SM_f_Now() - idle > 0.5f)
                {
                    idle = 0.0f;
                    SM_Report("AI Error: no behaviour for 0.5 s", self);
                }
            }
            else
                StartChoice(self, v, choice);
        }
        const int32_t index = SM_INT("mi_PathIndex");
        // The actor looks at the current path point, else at the destination, else at its node;
        // the -1 test must come before the clamp.
        if (index != -1)
            fn_LookAtPoint(self, &Path(v)[std::clamp(index, 0, 99)]);
        else if (!SM_b_IsZero(SM_VEC("mv_Destination")))
            fn_LookAtPoint(self, &SM_VEC("mv_Destination"));
        else if (OBJ_tdst_GameObject* node = SM_OBJ("mo_CurrentNode"))
        {
            const MATH_tdst_Vector at = SM_st_Pos(node);
            fn_LookAtPoint(self, &at);
        }
        // A running action is replaced only by a different one and once mb_StateDone is 1; the
        // word passes through fn_iCheckAttackUnwanted first.
        if (change && choice != -1 && choice != current && SM_INT("mb_StateDone") == 1)
            StartChoice(self, v, fn_iCheckAttackUnwanted(self, choice));
        return End;
    }
    TakeAttackOrder(self, v);
    return End;
}

// The combat update's steps of the movement: out of wall cells, the own
// grid cell and the destination; the side-steps each frame after the
// target data; the weapons' hit windows; the status bits (with the blades'
// contacts) and the waiting teleport.
void fn_UpdateNavigation(OBJ_tdst_GameObject* sornMan)
{
    fn_KeepOffGridWalls(sornMan);
    fn_UpdateOwnGridCell(sornMan);
    fn_UpdateDestination(sornMan);
}

void fn_UpdateSides(OBJ_tdst_GameObject* sornMan)
{
    // Must follow the target data, because the side-step reads mv_TargetPos and mv_FromTarget.
    fn_UpdateSideStep(sornMan);
}

void fn_UpdateWeapons(OBJ_tdst_GameObject* sornMan)
{
    fn_ArmWeaponHits(sornMan);
}

void fn_UpdateHitZones(OBJ_tdst_GameObject* sornMan)
{
    // Meant for one call per frame: a second call would overwrite the previous status word and
    // hide that frame's changes.
    fn_UpdateMoveStatus(sornMan);
    fn_UpdateTeleportRequest(sornMan);
}
