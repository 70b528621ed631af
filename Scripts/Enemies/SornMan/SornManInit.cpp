// The SornMan's start: dynamics, zones, timers, counters, orders, grid mark,
// body objects and time factors put into their start condition, then the
// message track. And the airborne state that lands the actor or takes it
// out of the fight when it stays in the air too long.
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
#include "AItime.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <algorithm>
#include <cmath>

namespace
{
// This is both the cost InitGrid writes into the actor's cell and the cost it tests for. The two
// uses have to stay the same number, or a cell that is already marked would be marked and claimed
// again.
constexpr int32_t MarkedCellCost = 32;

void InitOrders(char* v)
{
    SM_INT("mb_NewOrder") = 0;
    SM_INT("mi_OrderCount") = 0;
    for (uint32_t i = 0; i < SornMan_C_StoredOrders; i++)
        SM_MSG("mst_Orders", i) = AI_tdst_Message{};
    SM_MSG("mst_CurrentOrder") = AI_tdst_Message{};
    SM_MSG("mst_PendingOrder") = AI_tdst_Message{};
    SM_MSG("mst_PreviousOrder") = AI_tdst_Message{};
    SM_MSG("mv_MovePointMsg") = AI_tdst_Message{};
    SM_INT("mi_AllyCount") = 0;
    // Every ally entry starts empty, not only the first five.
    for (uint32_t i = 0; i < SornMan_C_Allies; i++)
    {
        // The four ally arrays share one index, so an entry is the object, its seen flag, its
        // marks and its time together. Clear or move them as a set.
        SM_OBJ("mo_Allies", i) = nullptr;
        SM_INT("mb_AllySeen", i) = 0;
        SM_INT("mi_AllyMarks", i) = 0;
        SM_FLOAT("mf_AllyTimes", i) = 0.0f;
    }
}

// Derives the distance to keep from the longest reach among the attacks in use, then seeds the
// attack counter. fn_ComputeAttackRate is called last, once the fields above hold their start
// values.
void InitAttackTiming(OBJ_tdst_GameObject* self, char* v)
{
    SM_INT("mb_Alerted") = 0;
    SM_FLOAT("mf_AttackStartTime") = 0.0f;
    SM_FLOAT("mf_ZoneAttackRate") = 0.0f;
    float reach = 0.0f;
    // A slot whose action is 0 is skipped, so a reach left in an unused slot cannot push the actor
    // further out.
    for (uint32_t i = 0; i < SornMan_C_Attacks; i++)
        if (SM_INT("mi_AttackActions", i) != 0)
            reach = std::max(reach, SM_FLOAT("mf_AttackReach", i));
    // With no usable reach the fault is only reported. The start goes on with a distance to keep
    // of 0.
    if (!(reach > 0.0f))
        SM_Report("AI Error: no attack reach above 0", self);
    // Half a unit inside the longest reach: reaches of 2.0 and 3.5 give 3.0. A reach of 0.3 would
    // give -0.2 and is held at 0.
    SM_FLOAT("mf_KeepDistance") = std::max(0.0f, reach - 0.5f);
    // A random start keeps actors that begin together from all holding the same counter value. The
    // block counter in InitGuard is seeded the same way.
    SM_FLOAT("mf_AttackCounter") = AI_MATHRandomFloat(0.0f, 100.0f);
    fn_ComputeAttackRate(self);
}

void InitGuard(OBJ_tdst_GameObject* self, char* v)
{
    SM_INT("mi_DamageMode") = 0;
    SM_INT("mi_HurtSubKind") = 0;
    SM_INT("mi_HitKind") = 0;
    SM_INT("mi_ReactionParam") = 0;
    SM_INT("mi_BlockType") = 0;
    SM_VEC("mv_AttackerPos") = {0, 0, 0};
    SM_VEC("mv_AttackerDir") = {0, 0, 0};
    SM_FLOAT("mf_HitDamage") = 0.0f;
    SM_FLOAT("mf_BlockCounter") = AI_MATHRandomFloat(0.0f, 100.0f);
    SM_FLOAT("mf_ZoneBlockBonus") = 0.0f;
    fn_ComputeBlockRate(self);
    SM_FLOAT("mf_NoBlockTime") = 0.0f;
    SM_INT("mi_HitSeriesCount") = 0;
    for (uint32_t i = 0; i < 3; i++)
    {
        SM_FLOAT("mf_WeaponGlowTimes", i) = 0.0f;
        SM_INT("mi_WeaponGlowModes", i) = 0;
        SM_INT("mb_WeaponHitFlags", i) = 0;
    }
    // Starts at 1, unlike the zeroed fields above, because a factor of 0 would wipe out whatever
    // it multiplies.
    SM_FLOAT("mf_ZoneDamageFactor") = 1.0f;
}

// Claims the grid cell under the actor. Without a grid it returns early and leaves mv_MarkedCell,
// mv_InitCell and mb_CellMarked untouched, so those fields mean something only while mb_UseGrid is
// 1. It relies on mv_Position being current when it is called.
void InitGrid(OBJ_tdst_GameObject* self, char* v)
{
    SM_INT("mb_UseGrid") = SM_b_HasGrid(self) ? 1 : 0;
    if (!SM_INT("mb_UseGrid"))
        return;
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    SM_VEC("mv_MarkedCell") = pos;
    SM_VEC("mv_InitCell") = pos;
    // A cell another actor marked already is left as it is.
    if (AI_GRIDGetCellCost(self, &pos) != MarkedCellCost)
    {
        AI_GRIDSetCellValue(self, &pos, MarkedCellCost);
        // Set only when this call wrote the mark, which tells a cell marked here from one that was
        // found marked.
        SM_INT("mb_CellMarked") = 1;
    }
}

// Empties the time factor slots and returns the actor to normal speed. With mi_TimeFactorCount at
// 0, the Frozen_Status question in fn_AcceptInteraction answers 0 whatever mi_Dissolved holds.
void InitTimeFactors(OBJ_tdst_GameObject* self, char* v)
{
    SM_FLOAT("mf_TimeFactor") = 1.0f;
    SM_INT("mi_TimeFactorCount") = 0;
    for (uint32_t i = 0; i < SornMan_C_TimeFactorSlots; i++)
    {
        SM_FLOAT("mf_TimeFactorStarts", i) = 0.0f;
        SM_FLOAT("mf_TimeFactorDurations", i) = 0.0f;
        SM_FLOAT("mf_TimeFactorTargets", i) = 0.0f;
    }
    // The factor is held twice, in mf_TimeFactor and on the object itself, so both are set to 1
    // here.
    AI_OBJSetTimeFactor(self, 1.0f);
}

// Starts action 5, which st_SornMan_Airborne looks for on its later runs to finish the landing.
// Both of its landing tests end here.
void Land(OBJ_tdst_GameObject* self)
{
    fn_SpawnLandingDust(self, 2.0f, 1.0f);
    fn_SetCombatAction(self, 5);
}
} // namespace

// Runs once through the whole start condition and ends. The order carries meaning: position and
// target data come first because later steps read mv_Position, the cell cost is read before the
// cell is marked, and the message track is set last.
int32_t st_SornMan_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 128);
    AI_MSGAddMessageBox(self);
    AI_DYNActivate(self);
    AI_DYNChangeFlags(self, 0x40000004, 0);
    AI_DYNSetMass(self, 1.0f);
    MATH_tdst_Vector down = {0, 0, -1}, zero = {0, 0, 0};
    AI_DYNSetUserVector(self, &down);
    AI_DYNSetUserValue(self, 0.5f);
    AI_DYNSetForce(self, &zero);
    AI_DYNSetSpeed(self, &zero);
    AI_COLChangeZoneFlags(self, 0x1c40, 0);
    AI_OBJSetHidden(self, 0);
    AI_OBJSetTypeBits(self, 2, 0);

    // Read once, so the stamps below are all measured from the same moment.
    const float now = SM_f_Now();
    SM_FLOAT("mf_OrderHoldTime") = now + AI_MATHRandomFloat(0.0f, 1.0f);
    // Starts the airborne clock. st_SornMan_Airborne measures its 7.0 limit from this stamp, so an
    // old value could take a fresh actor out of the fight.
    SM_FLOAT("mf_GroundTime") = now;
    // The offset spreads actors that start together. With now at 100 the stamp falls between 90
    // and 103, so most draws already lie in the past.
    SM_FLOAT("mf_IntervalStamp") = now + AI_MATHRandomFloat(-10.0f, 3.0f);
    SM_INT("mb_WeaponsSpawned") = 0;
    SM_INT("mb_NoSpawnerNotice") = 0;
    SM_FLOAT("mt_NextIdleChange") = now + AI_MATHRandomFloat(-10.0f, 3.0f);
    SM_OBJ("mo_Self") = self;

    fn_UpdatePositionAndCells(self);
    fn_UpdateTargetData(self, nullptr);

    SM_VEC("mv_SmoothedTargetDelta") = {1, 1, 1};
    SM_FLOAT("mf_SmoothedTargetDistance") = 0.001f;
    SM_INT("mi_MoveFlags") = 3;
    // Read here because mi_AllyZone is overwritten with 1 further down. A value of 1 passes 2 to
    // the zone and a value of 2 passes 1; other values leave the zone alone.
    const int32_t allyZone = SM_INT("mi_AllyZone");
    if (allyZone == 1 || allyZone == 2)
        AI_COLSetZoneValue(self, 2, allyZone == 1 ? 2 : 1);

    InitOrders(v);

    SM_INT("mi_ReactStreak") = SM_INT("mi_NoDodgeStreak") = SM_INT("mi_NoAttackStreak") = 0;
    SM_OBJ("mo_CurrentNode") = nullptr;
    // A flag: set when the sight progress is under way, not the progress
    // itself.
    SM_INT("mb_ShortActionFlag") = SM_FLOAT("mf_SightProgress") != 0.0f ? 1 : 0;
    SM_INT("mi_BehaviorCategory") = 0;
    SM_INT("mi_InitMark556") = 0;
    SM_INT("mi_InitMark644") = 0;
    SM_INT("mi_BehaviorWord") = -1;
    SM_INT("mi_PrevBehavior") = 0;
    SM_INT("mi_PrevPrevBehavior") = 0;
    SM_INT("mi_InitMark5872") = 255;

    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    // Taken before fn_MarkOwnGridCell and InitGrid, since a later read could return the actor's
    // own mark of 32 instead of the cell's former cost. Without a grid the cost is 0.
    const int32_t cost = SM_b_HasGrid(self) ? AI_GRIDGetCellCost(self, &pos) : 0;
    SM_INT("mi_CellCostBack") = cost;
    SM_INT("mi_MarkedCellCost") = cost;
    SM_INT("mi_PathIndex") = -1;
    SM_VEC("mv_PrevTargetRelative") = {0, 0, 0};
    SM_VEC("mv_TargetRelative") = {0, 0, 0};
    SM_INT("mb_PathActive") = 0;
    fn_MarkOwnGridCell(self);
    SM_INT("mi_AllyZone") = 1;

    fn_RegisterActions(self);
    SM_INT("mi_LifePoints") = SM_INT("mi_MaxLifePoints");
    // Only reported; the start carries on with 0 life points.
    if (SM_INT("mi_LifePoints") == 0)
        SM_Report("AI Error: the actor starts with no life points", self);
    SM_INT("mi_GuardPoints") = SM_INT("mi_MaxGuardPoints");
    // CancelFall tests this value: above 0 a cancelled retrieve plays the fall reaction, otherwise
    // the dissolve charge is ended.
    SM_FLOAT("mf_RetrieveFall") = SM_FLOAT("mf_TeleportDelay");

    SM_OBJ("mo_Bone30") = AI_ACTGetBone(self, 30);
    // A missing bone is reported but does not stop the start, so mo_Bone30 can stay null. The same
    // holds for mo_DissolveObject below.
    if (!SM_OBJ("mo_Bone30"))
        SM_Report("AI Error: bone 30 missing", self);
    SM_OBJ("mo_DissolveObject") = AI_ACTGetBone(self, SM_INT("mi_DissolveBone"));
    if (!SM_OBJ("mo_DissolveObject"))
        SM_Report("AI Error: dissolve bone missing", self);
    SM_INT("mb_HitAnySide") = 1;
    SM_OBJ("mo_BeamBone") = AI_ACTGetBone(self, 2);

    InitAttackTiming(self, v);
    InitGuard(self, v);
    SM_INT("mi_DefenceFlagsBase") = 0x110b;
    SM_INT("mi_InitMark5732") = 1;
    InitGrid(self, v);

    SM_INT("mi_Presence") = 2;
    SM_FLOAT("mf_FlashTime") = 0.5f;
    fn_PrepareBodyShapes(self);

    InitTimeFactors(self, v);
    for (uint32_t i = 0; i < 6; i++)
        SM_INT("mi_WoundChannels", i) = 0;
    SM_INT("mi_InitMarks316", 0) = SM_INT("mi_InitMarks316", 1) = 0;
    SM_INT("mi_InitMark5088") = 0;
    SM_INT("mb_LandPending") = 1;
    SM_FLOAT("mf_NoBehaviorTime") = 0.0f;
    SM_INT("mi_InitMark5900") = 0;
    fn_SetStaggerLieTime(self);

    AI_COLActivateZones(self, 3, 4);
    // Set last, so the message routine does not start on fields that are still being filled.
    AI_AITrackSet(1, AI_pst_FunctionOfKey(SornMan_C_Key_st_SornMan_Messages));
    return AI_C_Code_CompiledEnd;
}

// Works in two phases told apart by the current action. During action 4 it waits for ground
// contact and calls Land, which starts action 5; during action 5 it waits for the animation to end
// and then sets mb_StateDone. With another action playing it only clears mb_StateDone.
int32_t st_SornMan_Airborne()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    SM_INT("mb_StateDone") = 0;
    const float d = SM_f_Length(SM_st_Sub(SM_VEC("mv_Position"), SM_VEC("mv_BehaviorStartPos")));
    const int32_t action = AI_ACTGetCurrentAction(self);
    if (fn_bIsAction(self, action, 5))
    {
        AI_DYNChangeFlags(self, 0x40000000, 0);
        if (AI_ANIIsMainPlayerDone(self))
        {
            // Drops bit 0x400000 and raises bit 2 in one write, leaving the other status bits as
            // they were.
            SM_INT("mi_StatusFlags") = (SM_INT("mi_StatusFlags") & ~0x400000) | 2;
            SM_INT("mb_StateDone") = 1;
            SM_INT("mb_SideStepping") = 0;
        }
        return AI_C_Code_CompiledEnd;
    }
    if (!fn_bIsAction(self, action, 4))
        return AI_C_Code_CompiledEnd;
    const float now = SM_f_Now();
    // The exact float comparison works because it looks for a copied stamp: it holds only if
    // mf_GroundTime was set to the very time SM_f_Now gives now.
    const bool groundNow = SM_FLOAT("mf_GroundTime") == now;
    if (AI_ACTGetAnimValue(self, 4) == 2)
    {
        const int32_t item = AI_ACTGetCurrentItem(self);
        const float frames = static_cast<float>(AI_ACTGetPlayerFrameCount(self, 0));
        // Item 0 may land only past the middle of its animation: with 20 frames, the frame must be
        // above 10. Item 1 may land at once, and other items do not land here. Without a landing,
        // 7.0 since the last ground contact takes the actor out of the fight.
        if (groundNow && ((item == 0 && AI_ACTGetPlayerFrame(self, 0) > frames * 0.5f) || item == 1))
            Land(self);
        else if (AI_TIMEIsElapsed(SM_FLOAT("mf_GroundTime"), 7.0f))
            fn_FallOutOfFight(self);
        return AI_C_Code_CompiledEnd;
    }
    // For other animation values, the actor must have moved over 0.8 from where the behaviour
    // began, so ground felt at take-off does not count as a landing. Contact up to 0.05 old is
    // accepted: a move of 1.0 with contact 0.03 ago lands, a move of 0.5 does not.
    if (d > 0.8f && now - SM_FLOAT("mf_GroundTime") < 0.05f)
        Land(self);
    return AI_C_Code_CompiledEnd;
}
