// The SornMan's per-frame combat update, its registration, the step that
// brings it into the fight after an order, the presence switch and the
// death state.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <cmath>

namespace
{
// How long, on the SM_f_Now clock, he may keep one position outside fight mode before his path and
// forced moves are dropped.
constexpr float StillLimit = 20.0f;
// Time that must pass after the last scripted path frame before a missing collision report of flag
// 64 leads to the fall check.
constexpr float FallCheckDelay = 10.0f;
// Cell cost that keeps a position from being stored as mv_LastValidPos.
constexpr int32_t WallCell = 32;
constexpr int32_t RemovalCallback = 6;
constexpr uint32_t RemovalRoutine = 0x32001293;

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

char* CurrentVars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

// Exact comparison without a tolerance, so the smallest change of a coordinate counts as movement.
bool SameVector(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The push goal: ahead along the sight and away from the contact point.
void PushGoal(OBJ_tdst_GameObject* self, char* v, float weight, float time)
{
    // Both vectors are added with different weights, so the sight dominates. With a unit sight of
    // (0, 1, 0) and the contact straight ahead, away is (0, -1, 0) and the goal is (0, 1.5, 0):
    // still forward, only shorter. A contact at the side turns the goal to the other side.
    const MATH_tdst_Vector away = SM_st_Normalised(SM_st_Sub(SM_VEC("mv_Pos"), SM_VEC("mv_PushPoint")));
    const MATH_tdst_Vector goal = SM_st_Add(SM_st_Scale(SM_VEC("mv_Sight"), 2.5f), away);
    fn_SetPushGoal(self, &goal, weight, time);
}

// The bump of this frame (collision report of flag 128).
void Bump(OBJ_tdst_GameObject* self, char* v)
{
    // Cleared before the early returns, so the flag speaks of this frame's contact only and cannot
    // linger after the target has been left.
    SM_INT("mi_TouchingTarget") = 0;
    if (!AI_COLHasReport(self, 128) || SM_INT("mi_ForcedStep") != 0)
        return;
    OBJ_tdst_GameObject* w = AI_COLGetReportObject(self, 128);
    if (!w)
        return;
    const MATH_tdst_Vector zero = {0, 0, 0};
    const int32_t bits = AI_OBJGetTypeBits(w);
    if (bits & 3)
    {
        // Something with type bit 1 or 2 is no obstacle, so the obstacle remembered from an
        // earlier frame is wiped. Other objects skip this block and are recorded below.
        SM_VEC("mv_ObstaclePoint") = zero;
        SM_VEC("mv_ObstacleNormal") = zero;
        SM_INT("mi_ForcedStep") = 0;
        if (w == SM_pst_Target(v))
            SM_INT("mi_TouchingTarget") = 1;
        else if (SM_b_HasModel(w, SornMan_C_PushModel))
        {
            // The time changes only when another pusher takes over. Lasting contact with the same
            // one keeps the first time, so mt_LastBumpChange tells since when this pusher has been
            // at it.
            if (AI_ActorCodeToObject(SM_OBJ("mo_LastPusher")) != w)
            {
                SM_OBJ("mo_LastPusher") = w;
                SM_FLOAT("mt_LastBumpChange") = SM_f_Now();
            }
            MATH_tdst_Vector n = zero;
            MATH_tdst_Vector p = zero;
            AI_COLGetReportNormal(self, 128, &n);
            AI_COLGetReportPoint(self, 128, &p);
            // The contact has to be stored before PushGoal runs, because PushGoal reads
            // mv_PushPoint from the variables and not from an argument.
            SM_VEC("mv_PushNormal") = n;
            SM_VEC("mv_PushPoint") = p;
            PushGoal(self, v, 0.2f, 15.0f);
        }
        else if ((bits & 2) && fn_iGetActorCombatCategory(Manager(), w) != 8192)
        {
            // A negative a means the other actor is ahead; b compares the two sights. The limits
            // are cosines: -0.422618 is 115 degrees, 0.707107 is 45 degrees. Ahead and facing him
            // gives a push, ahead but not facing him only notes the time, and level or behind with
            // sights within 45 degrees gives a push. Standing at the origin with sight (0, 1, 0),
            // an actor at (0, 1, 0) looking back gives a = -1 and b = -1, so he is pushed.
            const MATH_tdst_Vector sight = SM_VEC("mv_Sight");
            const float a = SM_f_Dot(SM_st_Sub(SM_VEC("mv_Pos"), SM_st_Pos(w)), sight);
            const float b = SM_f_Dot(sight, SM_st_Sight(w));
            if (a < 0.0f && b < -0.422618f)
                PushGoal(self, v, 0.2f, 10.0f);
            else if (a < 0.0f)
                SM_FLOAT("mt_BumpedActor") = SM_f_Now();
            else if (b > 0.707107f)
                PushGoal(self, v, 0.2f, 10.0f);
        }
        else if ((bits & 3) == 1)
            PushGoal(self, v, 0.15f, 1.0f);
        // Leaves before the obstacle part, whichever branch was taken and even if none was, so an
        // actor never ends up as mv_ObstaclePoint.
        return;
    }
    SM_FLOAT("mt_LastObstacle") = SM_f_Now();
    MATH_tdst_Vector n = zero;
    MATH_tdst_Vector p = zero;
    AI_COLGetReportNormal(self, 128, &n);
    AI_COLGetReportPoint(self, 128, &p);
    SM_VEC("mv_ObstaclePoint") = p;
    SM_VEC("mv_ObstacleNormal") = n;
    if (SM_INT("mi_TraceSight"))
        SM_Report("SornMan obstacle", self);
}

// Measures the target for this frame. The costlier samples are spread over 2, 5 and 11 frames, and
// full overrides that spreading so that they are taken at once. Without a target it returns early
// and the old distances stay in the variables, so a reader must check for a target first.
void TargetFrame(OBJ_tdst_GameObject* self, char* v, bool full)
{
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (!target)
        return;
    SM_SetTarget(self, v, SM_OBJ("mo_Target"));
    SM_UpdateSideStep(self, v);
    MATH_tdst_Vector speed = {0, 0, 0};
    AI_DYNGetSpeed(target, &speed);
    if (full || AI_AIEveryOtherFrame(self))
        SM_AddTargetVelocitySample(self, v, &speed);
    const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
    const MATH_tdst_Vector tp = SM_VEC("mv_TargetPos");
    // Distance and height are kept apart, so a target on a ledge can be near and still out of
    // reach in height. The height loses its sign: 2 above and 2 below both give 2.
    SM_FLOAT("mf_TargetDistance") = SM_f_Dist2D(pos, tp);
    SM_FLOAT("mf_TargetHeightDiff") = std::fabs(tp.z - pos.z);
    SM_FLOAT("mf_TargetSpeed") = SM_f_Length(speed);
    if (full || AI_AIEvery5Frames(self))
    {
        const MATH_tdst_Vector to = SM_VEC("mv_ToTarget");
        SM_AddTargetDeltaSample(self, v, &to);
    }
    if ((full || AI_AIEvery11Frames(self)) && SM_INT("mi_FightMode") == 0 && !AI_ACTTestNextItemFlags(self, 4))
        SM_UpdateEngagement(self, v);
    // The flattened line from the slot point to the target, against the direction to the target.
    // The dot product is positive when the target lies beyond the slot point along that direction
    // and negative when the slot point is past it. The cross product tells by its sign on which
    // side the slot point lies.
    const MATH_tdst_Vector d = SM_st_Flat(SM_st_Sub(tp, SM_VEC("mv_SlotPoint")));
    SM_FLOAT("mf_SlotAlignment") = SM_f_Dot(d, SM_VEC("mv_ToTargetDir"));
    SM_VEC("mv_SlotSide") = SM_st_Cross(d, SM_VEC("mv_ToTargetDir"));
}
} // namespace

// The update runs on the SornMan entered once: its steps take him as he is
// (SM_ steps) rather than entering him again each.
int32_t SornMan_CombatUpdate()
{
    // The frame runs in layers, each with its own exit: upkeep for everyone, then nothing more for
    // the dead, for a scripted path, for one without a flag 64 report, or for one not yet engaged.
    // What remains is the fight itself. Where a new step is placed therefore decides who gets it.
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    SM_CheckAllowedZone(self, v);
    MATH_tdst_Vector speed = {0, 0, 0};
    AI_DYNGetSpeed(self, &speed);
    MATH_tdst_Vector local = {0, 0, 0};
    AI_MATHVecWorldToLocal(self, &speed, &local);
    SM_FLOAT("mf_SideSpeed") = std::fabs(local.y);
    // The position from before SM_UpdatePositionAndCells refreshes mv_Pos. Kept as
    // mv_LastValidPos, it is what the new position is compared with below, so this copy has to be
    // taken first.
    const MATH_tdst_Vector before = SM_VEC("mv_Pos");
    // Without a grid the position is stored unconditionally. The order of the test also keeps the
    // cell cost from being asked for when there is no grid.
    if (!SM_b_HasGrid(self) || AI_GRIDGetCellCost(self, &before) != WallCell)
        SM_VEC("mv_LastValidPos") = before;
    SM_UpdatePositionAndCells(self, v);
    const float now = SM_f_Now();
    const bool scripted = fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)) != 0;
    const int32_t state = SM_INT("mi_CombatState");
    // The still clock restarts on movement, and also in states 8192 and 4096, in death and on a
    // scripted path, where standing still is no sign of being stuck.
    if (!SameVector(SM_VEC("mv_LastValidPos"), SM_VEC("mv_Pos")) || state == 8192 || state == 4096 ||
        SM_INT("mi_Dead") || scripted)
        SM_FLOAT("mt_LastMoved") = now;
    else if (SM_INT("mi_FightMode") == 0 && now - SM_FLOAT("mt_LastMoved") >= StillLimit)
    {
        // He has stood still for the whole limit: path node, forced step and forced moves are
        // dropped so that he can choose anew. Restarting the clock keeps this from happening again
        // on the next frame; it takes another 20 without movement.
        SM_INT("mi_PathNode") = -1;
        SM_INT("mi_ForcedStep") = 0;
        SM_FLOAT("mt_LastMoved") = now;
        SM_ClearForcedMoves(self, v);
    }
    // From here to the test of mi_Dead the steps run for a dead, scripted or unengaged SornMan
    // too. A step that must stop with his death belongs after that test.
    SM_UpdateEffects(self, v);
    SM_UpdateFreezeDelay(self, v);
    SM_UpdateTimeFactors(self, v);
    AI_DYNChangeFlags(self, 0x800000, 0);
    fn_UpdateSlotWatch(self);
    fn_UpdateOrders(self);
    fn_UpdateAim(self);
    SM_UpdateAnimFrequency(self, v);
    fn_UpdateSideState(self);
    SM_ExpireHitHistory(self, v);
    SM_UpdateAttackReady(self, v);
    SM_UpdateRepulse(self, v);
    SM_ArmWeaponHits(self, v);
    fn_UpdateSounds(self);
    SM_UpdateMoveStatus(self, v);
    SM_UpdateTeleportRequest(self, v);
    if (SM_INT("mi_Dead"))
        return AI_C_Code_CompiledEnd;
    if (scripted)
    {
        // The gap has to be computed before the time is overwritten. It stays near one frame while
        // the path goes on and is large on the first frame of a new one: last at 50, now at 62,
        // gap 12.
        SM_FLOAT("mf_ScriptedPathGap") = now - SM_FLOAT("mt_LastScriptedPath");
        SM_FLOAT("mt_LastScriptedPath") = now;
        return AI_C_Code_CompiledEnd;
    }
    // Flag 64 is missing and no scripted path ran for at least 10, so the fall check takes the
    // place of the rest of the frame. The delay keeps the check away just after a scripted path.
    if (!AI_COLHasReport(self, 64) && now - SM_FLOAT("mt_LastScriptedPath") >= FallCheckDelay)
    {
        fn_CheckFall(self);
        return AI_C_Code_CompiledEnd;
    }
    if (!SM_INT("mi_Engaged"))
        return AI_C_Code_CompiledEnd;
    // Read once and cleared at the end of the frame, so the spread steps below and TargetFrame all
    // see the same value.
    const bool full = SM_INT("mi_ForceFullUpdate") != 0;
    SM_FLOAT("mf_UpdateMark") = 1.0f;
    SM_ClearHurtReaction(self, v);
    if (SM_b_IsAtMovePoint(self, v))
        SM_ClearForcedMoves(self, v);
    // Unlike the group further down, this one does not look at full and keeps its five-frame
    // rhythm even when a full update is asked for.
    if (AI_AIEvery5Frames(self))
    {
        SM_UpdateBlockDecision(self, v);
        fn_UpdateGuard(self);
    }
    SM_UpdateTurning(self, v);
    fn_UpdateLook(self, 1, 2);
    SM_SetTurnRates(self, v, AI_ACTTestCurrentItemFlags(self, 1) ? 1 : 0);
    fn_UpdateAttackChoice(self);
    fn_UpdateSlotTime(self);
    // The target is cleared before TargetFrame runs, so that step no longer measures the one just
    // given up.
    if (AI_MSGHasMessage(self, 2, 557))
        fn_ClearTarget(self);
    if (full || AI_AIEvery5Frames(self))
    {
        SM_KeepOffGridWalls(self, v);
        SM_UpdateOwnGridCell(self, v);
        SM_UpdateDestination(self, v);
    }
    SM_CollectAllies(self, v);
    Bump(self, v);
    TargetFrame(self, v, full);
    SM_INT("mi_ForceFullUpdate") = 0;
    return AI_C_Code_CompiledEnd;
}

// Enters him with the actor manager first and the combat manager second. A refusal by the combat
// manager is only reported: the dissolve setup, the first action and the removal listener still
// follow.
int32_t SornMan_Register()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    SM_INT("mi_RegisterPending") = 0;
    fn_AddActor(SM_pst_Ref(SM_C_RefActorManager), self, 1);
    if (!fn_RegisterCombatActor(Manager(), self, SM_INT("mi_Side")))
        SM_Report("AI Error: the Combat_Manager refused the actor", self);
    fn_PrepareDissolveHolder(self);
    fn_ResetDissolveState(self);
    // Arriving while a battle is on or a zone hold is running, he starts with action 16; otherwise
    // he starts with action 0.
    const bool fight = fn_bIsBattleOn(Manager()) || fn_bIsZoneHoldRunning(self);
    fn_SetCombatAction(self, fight ? 16 : 0);
    AI_AIAddListener(self, self, RemovalCallback, AI_pst_FunctionOfKey(RemovalRoutine));
    return AI_C_Code_CompiledEnd;
}

// It fights while it is in the fight, alive, with someone to fight: what
// keeps the battle music going.
int32_t fn_bSornManIsFighting(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_INT("mi_Engaged") && !SM_INT("mi_Dead") && SM_b_HasTarget(v) ? 1 : 0;
}

// Runs again each frame while an early return holds it back. First the played action has to
// finish, then he enters the fight once, an order and mo_NewTarget are merged into one target, and
// the destination is set up. The way out is the switch of track 2 to SornMan_Fight at the end.
int32_t SornMan_Engage()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t a = SM_i_PlayedAction(self, v);
    const bool present = SM_INT("mi_PresenceState") == 2;
    if (!present && a != 94 && a != 98)
        fn_ReturnToFight(self);
    // Actions 4 and 5 are waited out. The action was read before fn_ReturnToFight was called, so
    // one started by that call is not seen until the next frame.
    if (a == 5 || a == 4)
    {
        if (!SM_INT("mi_StateDone"))
            return AI_C_Code_CompiledEnd;
        // The presence state is read afresh instead of using present, because fn_ReturnToFight may
        // have been called in between.
        if (SM_INT("mi_PresenceState") != 2 || fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)))
            return AI_C_Code_CompiledEnd;
        // With this flag the animation on the main player has to run out as well; without it
        // mi_StateDone is enough.
        const bool runsOut = SM_INT("mi_BehaviorFlags") & 0x4000000;
        if (runsOut ? !AI_ANIIsMainPlayerDone(self) : !SM_INT("mi_StateDone"))
            return AI_C_Code_CompiledEnd;
    }
    if (!SM_INT("mi_Engaged"))
    {
        fn_EnterFight(self);
        SM_INT("mi_Engaged") = 1;
        // The body zone, off while it waited, is what blows meet.
        AI_COLActivateZones(self, 4, 0);
    }
    fn_UpdatePowerDissolve(self);
    if (fn_bHasOrder(self))
    {
        AI_COLActivateZones(self, 1 << 4, 0);
        MATH_tdst_Vector down = {0, 0, -25.0f};
        AI_DYNSetForce(self, &down);
        SM_INT("mi_ForcedStep") = 0;
        fn_ClearOutOfCombatMarks(self);
        SM_INT("mi_RulesOfEngagement") &= ~0x10000000;
        // The order's actor against the new target: the nearer wins.
        OBJ_tdst_GameObject* ordered = SM_MSG("mst_CurrentOrder").pst_Object;
        // With two different actors the comparison is strict, so a tie keeps mo_NewTarget: ordered
        // at 4 against 6 wins, 5 against 5 does not. If only one of them exists it is taken, and
        // without both the candidate stays null.
        OBJ_tdst_GameObject* candidate = SM_OBJ("mo_NewTarget");
        if (ordered && candidate && AI_ActorCodeToObject(ordered) != AI_ActorCodeToObject(candidate))
        {
            const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
            if (SM_f_Length(SM_st_Sub(SM_st_Pos(ordered), pos)) < SM_f_Length(SM_st_Sub(SM_st_Pos(candidate), pos)))
                candidate = ordered;
        }
        else if (ordered)
            candidate = ordered;
        if (candidate && AI_ActorCodeToObject(candidate) == SM_pst_Target(v) && SM_INT("mi_ReportSameTarget"))
            SM_Report("AI Error: new target is the target", self);
        SM_OBJ("mo_NewTarget") = candidate;
    }
    OBJ_tdst_GameObject* newTarget = SM_OBJ("mo_NewTarget");
    if (SM_b_HasTarget(v))
    {
        // Three cases while he has a target: the same one again only marks the destination,
        // another one replaces it, and a null mo_NewTarget leaves target and mi_HasDestination as
        // they are.
        if (AI_ActorCodeToObject(newTarget) == SM_pst_Target(v))
            SM_INT("mi_HasDestination") = 1;
        else if (newTarget)
        {
            // The old target is kept in a local before fn_SetTarget is called, since it is still
            // needed for mo_PrevTarget and for its speed. If it no longer resolves to an object,
            // the speed handed on is zero.
            OBJ_tdst_GameObject* old = SM_OBJ("mo_Target");
            fn_SetTarget(self, newTarget);
            SM_OBJ("mo_PrevTarget") = old;
            MATH_tdst_Vector speed = {0, 0, 0};
            if (OBJ_tdst_GameObject* o = AI_ActorCodeToObject(old))
                AI_DYNGetSpeed(o, &speed);
            fn_TrackTargetSpeed(self, &speed);
            SM_OBJ("mo_NewTarget") = nullptr;
            SM_INT("mi_HasDestination") = 1;
        }
    }
    else
    {
        fn_SetTarget(self, newTarget);
        SM_OBJ("mo_NewTarget") = nullptr;
        SM_INT("mi_HasDestination") = 1;
    }
    // Differing ids mean the current order has not been carried out yet, so a fresh destination is
    // built. Equal ids count as already arrived, provided a destination was marked above.
    const int32_t given = SM_MSG("mst_CurrentOrder").i_Id;
    const int32_t reached = SM_MSG("mst_PreviousOrder").i_Id;
    if (given != reached)
    {
        if (SM_INT("mi_DestinationFlag"))
            SM_INT("mi_MoveFlags") &= ~0x3;
        else
            SM_INT("mi_MoveFlags") |= 0x3;
        const MATH_tdst_Vector tp = SM_VEC("mv_TargetPos");
        if (SM_b_IsZero(tp))
            SM_Report("AI Error: destination at the origin", self);
        SM_VEC("mv_Destination") = tp;
        SM_INT("mi_Arrived") = 0;
        SM_VEC("mv_ArrivalPoint") = {0, 0, 0};
        SM_VEC("mv_ArrivalMask") = {0, 0, 0};
        // Without a grid the cell stays at zero. Current and previous cell get the same value, so
        // the new order does not look like a target that has just changed cells.
        MATH_tdst_Vector cell = {0, 0, 0};
        if (SM_b_HasGrid(self))
            AI_GRIDSnapToCellCenter(self, &tp, &cell);
        SM_VEC("mv_TargetCell") = cell;
        SM_VEC("mv_PrevTargetCell") = cell;
        const MATH_tdst_Vector d = SM_st_Sub(tp, SM_VEC("mv_Pos"));
        fn_SetMoveTarget(self, &d);
        const MATH_tdst_Vector dir = SM_st_Flat(d);
        SM_VEC("mv_DestinationDir") = dir;
        fn_SetDesiredSight(self, &dir, 1);
    }
    else if (SM_INT("mi_HasDestination"))
    {
        // Arrival is recorded at the target's own position. The mask of 1, 1, 0 leaves the height
        // out.
        SM_INT("mi_Arrived") = 1;
        SM_VEC("mv_ArrivalPoint") = SM_VEC("mv_TargetPos");
        SM_VEC("mv_ArrivalMask") = {1, 1, 0};
    }
    // Also covers the case where the new target was the current one, which did not clear it above.
    SM_OBJ("mo_NewTarget") = nullptr;
    fn_ClearReactionSlots(self);
    fn_ResetApproach(self);
    SM_INT("mi_EngageDone") = 1;
    // Flag 0x2000000 holds mi_StateDone back here, so that whoever waits for it does not go on
    // yet.
    if (!(SM_INT("mi_BehaviorFlags") & 0x2000000))
        SM_INT("mi_StateDone") = 1;
    AI_AITrackSet(2, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_Fight));
    AI_AITrackStop(4);
    return AI_C_Code_CompiledEnd;
}

// Puts body and collision in line with the state on track 2. In the death state motion, zones and
// collision objects go off; otherwise they come back with the downward force. The first mask
// switches on and the second off, and -1 stands for all bits.
int32_t SornMan_PresenceSwitch()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector zero = {0, 0, 0};
    if (AI_AITrackIs(2, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_DeathState)))
    {
        AI_DYNSetSpeed(self, &zero);
        AI_DYNSetForce(self, &zero);
        AI_COLActivateZones(self, 0, -1);
        AI_COLChangeActiveCobs(self, 0, -1);
        // mi_KeepBodyVisible only spares the body from being hidden; its collision is off either
        // way.
        if (!SM_INT("mi_KeepBodyVisible"))
            AI_OBJSetHidden(self, 1);
    }
    else
    {
        MATH_tdst_Vector down = {0, 0, -25.0f};
        AI_DYNSetForce(self, &down);
        AI_COLActivateZones(self, -1, 0);
        AI_COLChangeActiveCobs(self, -1, 0);
        AI_OBJSetHidden(self, 0);
    }
    fn_ResetEffects(self);
    // Trails on the attachments are switched off in both cases. A slot whose actor no longer
    // resolves is skipped and keeps its mark.
    for (uint32_t i = 0; i < 3; i++)
        if (OBJ_tdst_GameObject* a = AI_ActorCodeToObject(SM_OBJ("mo_Attachments", i)))
        {
            SM_INT("mi_AttachmentMarks", i) = 0;
            AI_MDFEnableTrails(a, -1, 0);
        }
    return AI_C_Code_CompiledEnd;
}

// Repeats each frame until one of the two removal conditions holds, then destroys the object.
int32_t SornMan_DeathState()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Once the dissolve has reached 0.75 its transition is stopped. Clearing mi_HasDissolve makes
    // this happen a single time.
    if (SM_INT("mi_HasDissolve"))
        if (OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(SM_OBJ("mo_DissolveHolder")))
            if (AI_MDFTextureDissolveGetValue(holder, 0, 12) >= 0.75f)
            {
                fn_StopDissolveTransition(self);
                SM_INT("mi_HasDissolve") = 0;
            }
    // Emptied on each pass, so that messages sent to the dead neither pile up nor get acted on
    // later.
    AI_MSGClearBox(self);
    // Removal needs the animation finished and the rewind manager's consent, or simply enough age.
    // Dead since 100, he goes at 115 even if the animation still plays or the rewind manager
    // refuses, unless mi_KeepBody is set, which rules out only the removal by age.
    const bool runOut = AI_ANIIsMainPlayerDone(self) && fn_bRewindAllowsRemoval(SM_pst_Ref(SM_C_RefRewindManager));
    const bool old = !SM_INT("mi_KeepBody") && SM_f_Now() - SM_FLOAT("mt_DeathTime") >= 15.0f;
    if (!runOut && !old)
        return AI_C_Code_CompiledEnd;
    // The attachments are let go while the object still exists; after AI_OBJDestroy its variables
    // must not be used.
    fn_ReleaseAttachments(self, 1);
    // The destruction's code passes up as it is (1000 when it ends the frame).
    return AI_OBJDestroy(self);
}
