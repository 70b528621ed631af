// The SornMan's behaviour states: each watches the running action and
// raises mi_StateDone when the SornMan may choose again.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <algorithm>

namespace
{
constexpr int32_t BlockAction = 30;
// Compared with the result of PlayedFraction, so the guard starts watching for a blow only once
// more than 35% of its frames have played.
constexpr float GuardWatchFrom = 0.35f;

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

// The state's object and variables; null when the routine has nothing to
// act on.
struct State
{
    // Members initialise in this order, and both must be non-null for the bool test to pass. Each
    // state makes that test before it touches any variable.
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    explicit operator bool() const { return self && v; }
};

bool Done(OBJ_tdst_GameObject* self)
{
    return AI_ANIIsMainPlayerDone(self) != 0;
}

// Tells the manager that the SornMan holds its slot, but only with the target in reach,
// mi_Dissolved at zero and bit 0x1000 set in mi_AIFlags. mo_Target is passed on without a check
// here, so the taunt tests for a target before calling.
void SlotStateWhenReady(OBJ_tdst_GameObject* self, char* v)
{
    if (fn_bIsTargetInReach(self, 1) && !SM_INT("mi_Dissolved") && (SM_INT("mi_AIFlags") & 0x1000))
        fn_SetFormationSlotState(Manager(), self, SM_OBJ("mo_Target"), 1);
}

// Block at once against the blow under way.
void BlockAtOnce(OBJ_tdst_GameObject* self, char* v)
{
    // The behaviour started below needs the registered number of the block action. -1 means none
    // is registered, and that case is reported just like a missing target, with nothing started.
    const int32_t block = SM_i_Registered(self, v, BlockAction);
    if (block == -1 || !SM_b_HasTarget(v))
    {
        SM_Report("AI Error: Unable To Block", self);
        return;
    }
    const int32_t behaviour = fn_StartBehavior(self, block);
    // Only the top byte of the behaviour word is kept. The mask is applied unsigned because
    // 0xff000000 does not fit a signed 32-bit value.
    SM_INT("mi_BehaviorFlags") = static_cast<int32_t>(static_cast<uint32_t>(behaviour) & 0xff000000u);
    const int32_t direction = fn_GetBlockDirectionAction(self, SM_INT("mi_AttackDirection"));
    // The action number sits in the low 16 bits and the top bit is added as a flag: a direction
    // result of 0x0003001F is requested as 0x8000001F.
    fn_SetCombatAction(self, (direction & 0xffff) | static_cast<int32_t>(0x80000000u));
    fn_SetSight(self, SM_OBJ("mo_Target"), 1.0f, 0);
}

// Gives how far the current action has run, so frame 20 of 40 yields 0.5. An action with no frames
// yields 0, which avoids the division and keeps the guard from reacting.
float PlayedFraction(OBJ_tdst_GameObject* self)
{
    const int32_t frames = AI_ACTGetPlayerFrameCount(self, 0);
    return frames > 0 ? AI_ACTGetPlayerFrame(self, 0) / static_cast<float>(frames) : 0.0f;
}
} // namespace

// While the attack plays, only the two item flag words are refreshed. The call that finds the
// player done raises mi_StateDone, clears reactions and turns, reports the finished attack to the
// manager and stops the track.
int32_t SornMan_AttackState()
{
    State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    // The SM_INT, SM_FLOAT, SM_VEC and SM_OBJ accessors take no object argument; they work through
    // the local named v, so it must be in scope wherever they are used.
    char* v = s.v;
    SM_INT("mi_StateDone") = 0;
    SM_INT("mi_AttackDesc2") = AI_ACTGetCurrentItemFlags(self);
    SM_INT("mi_AttackDesc") = AI_ACTGetNextItemFlags(self);
    if (!Done(self))
        return AI_C_Code_CompiledEnd;
    SM_INT("mi_StateDone") = 1;
    fn_ClearReactionSlots(self);
    fn_FinishPendingTurn(self);
    if (SM_b_HasTarget(v))
    {
        if (SM_INT("mi_AIFlags") & 0x1000)
            fn_SetFormationSlotState(Manager(), self, SM_OBJ("mo_Target"), 1);
        const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
        fn_StampMainActorNear(Manager(), SM_OBJ("mo_Target"), &pos);
        fn_MarkSlotAttacked(Manager(), self, SM_OBJ("mo_Target"));
    }
    AI_AITrackStop(3);
    return AI_C_Code_CompiledEnd;
}

// Starts from "done" and takes it back only while the block is being held, so leaving early by any
// later path lets the SornMan choose again.
int32_t SornMan_BlockState()
{
    State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.v;
    SM_INT("mi_StateDone") = 1;
    // Read before the request below, so on the call that asks for the block, played still names
    // the old action and the closing steps further down are skipped.
    const int32_t played = SM_i_PlayedAction(self, v);
    if (Done(self) && played != BlockAction)
        fn_SetCombatAction(self, BlockAction);
    const float now = SM_f_Now();
    // The hold is strict and the pause inclusive. With now 10, a block stamped at 9.5 and a hold
    // time of 1, holding is true; at 10.5 it is false and the state may end.
    const bool holding = now - SM_FLOAT("mt_LastBlock") < SM_FLOAT("mf_BlockHoldTime");
    const bool pauseOver = now - SM_FLOAT("mt_BlockPause") >= SM_FLOAT("mf_BlockPauseTime");
    if (holding && pauseOver)
    {
        SM_INT("mi_StateDone") = 0;
        return AI_C_Code_CompiledEnd;
    }
    if (played == BlockAction)
    {
        SM_INT("mi_BehaviorFlags") = 0x8010000;
        fn_ScheduleNextDelay(self);
        SlotStateWhenReady(self, v);
    }
    return AI_C_Code_CompiledEnd;
}

// Waits for the guard to finish, but on the way may turn it into a block when the target's weapon
// comes close. A wish for a close reaction raises mi_StateDone without cutting the remaining work
// short.
int32_t SornMan_GuardState()
{
    State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.v;
    SM_INT("mi_StateDone") = 0;
    if (fn_bWantsCloseReactionB(self, 100.0f))
        SM_INT("mi_StateDone") = 1;
    if (SM_b_HasTarget(v) && PlayedFraction(self) > GuardWatchFrom)
    {
        const int32_t category = fn_iGetActorCombatCategory(Manager(), SM_OBJ("mo_Target"));
        SM_INT("mi_TargetCategory") = category;
        if (category == 50 && fn_bHoldsGuard(self))
        {
            char* tv = SM_pc_Vars(SM_OBJ("mo_Target"));
            // The weapon is read from the target's own variables with the Hero_Vars layout, so it
            // is looked up only after the category test. Null variables give no weapon and
            // therefore no block.
            OBJ_tdst_GameObject* weapon =
                tv ? AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(tv, SCR_Var(Hero_Vars, "mo_LastWeapon")))
                   : nullptr;
            if (weapon && AI_COLBVContainsObject(self, weapon))
                BlockAtOnce(self, v);
        }
    }
    if (!Done(self))
        return AI_C_Code_CompiledEnd;
    // The block and hit counts start afresh only when the guard runs to its end; the early return
    // above leaves them standing.
    SM_INT("mi_BlockCount") = 0;
    SM_INT("mi_HitsTaken") = 0;
    SM_INT("mi_StateDone") = 1;
    SM_INT("mi_AIFlags") &= ~0x2000;
    fn_StampIdleTimer(self);
    return AI_C_Code_CompiledEnd;
}

// During action 19 with mi_StepBlend set, channel 2 fades out while channel 1 moves toward a
// weight taken from the remaining turn. The state then ends when the player is done, dropping any
// active move point.
int32_t SornMan_StepState()
{
    State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.v;
    SM_INT("mi_StateDone") = 0;
    if (SM_i_PlayedAction(self, v) == 19 && SM_INT("mi_StepBlend"))
    {
        const float dt = SM_f_FrameTime();
        // Maps the remaining turn onto 0 to 1, full from 0.707107 upward: 0.35355 gives about 0.5.
        const float e = std::min(SM_FLOAT("mf_TurnAngleLeft"), 0.707107f) / 0.707107f;
        const float w2 = std::max(0.0f, AI_ACTGetChannelWeight(self, 2) - dt);
        float w1 = AI_ACTGetChannelWeight(self, 1);
        // Moves by at most dt and stops at e instead of overshooting. With w1 0.2, e 0.5 and dt
        // 0.1 the new weight is 0.3.
        w1 = w1 < e ? std::min(w1 + dt, e) : std::max(w1 - dt, e);
        w1 = std::clamp(w1, 0.0f, 1.0f);
        // The two weights may not exceed 1 together, and channel 2 has priority: with w2 0.8 and
        // w1 0.3, w1 is cut to 0.2.
        if (w1 + w2 > 1.0f)
            w1 = 1.0f - w2;
        AI_ACTSetChannelWeight(self, 2, w2);
        AI_ACTSetChannelWeight(self, 1, w1);
    }
    if (!Done(self))
        return AI_C_Code_CompiledEnd;
    if (SM_INT("mi_MovePointActive"))
        fn_ClearForcedMoves(self);
    SM_INT("mi_StateDone") = 1;
    AI_AITrackStop(3);
    return AI_C_Code_CompiledEnd;
}

// Runs in stages: a close reaction interrupts it, a finished action 124 or 125 leads on to 89, and
// only the end of another action resets the fight variables and starts word 16. mi_StateDone is
// raised in that last stage alone.
int32_t SornMan_RecoveryState()
{
    State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.v;
    SM_INT("mi_StateDone") = 0;
    SM_FLOAT("mf_TurnRate") = 0.0f;
    SM_FLOAT("mf_AnimSpeedRatio") = 0.0f;
    if (fn_bWantsCloseReactionB(self, 100.0f))
    {
        fn_StartActionWord(self, 7, 0, 1);
        return AI_C_Code_CompiledEnd;
    }
    const int32_t played = SM_i_PlayedAction(self, v);
    const bool struck = played == 124 || played == 125;
    if (struck && SM_b_HasTarget(v))
    {
        const int32_t theirs = AI_ACTGetCurrentAction(SM_pst_Target(v));
        if (theirs == 450 || theirs == 451)
        {
            // While the target plays 450 or 451, the speed is zeroed on each call, so no earlier
            // momentum carries the SornMan along.
            MATH_tdst_Vector zero = {0, 0, 0};
            AI_DYNSetSpeed(self, &zero);
            AI_ACTSetPlayerMotionMode(self, 0, 3);
        }
    }
    if (!Done(self))
        return AI_C_Code_CompiledEnd;
    if (struck)
    {
        // Returning with mi_StateDone at 0 keeps the state running through action 89; its end then
        // reaches the reset below.
        fn_SetCombatAction(self, 89);
        return AI_C_Code_CompiledEnd;
    }
    SM_INT("mi_StateDone") = 1;
    SM_INT("mi_FightMode") = 0;
    SM_INT("mi_ForcedStep") = 0;
    // Clears bits 8 to 11 and leaves the other flags as they are.
    SM_INT("mi_AIFlags") &= ~0xF00;
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(SM_OBJ("mo_Zone"));
    if (SM_b_HasTarget(v))
    {
        if (SM_pst_Target(v) == AI_AIGetMainActor(1))
        {
            const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
            fn_StampMainActorNear(Manager(), SM_OBJ("mo_Target"), &pos);
        }
        const MATH_tdst_Vector point = fn_GetZonePoint(self, zone);
        fn_SetZoneGoal(self, &point);
        fn_SetOrderTarget(self, &point);
    }
    else if (fn_bIsCombatFree(Manager()))
    {
        fn_SetOrderState(self, 1, 0);
        const MATH_tdst_Vector point = fn_GetZonePoint(self, zone);
        fn_SetZoneGoal(self, &point);
    }
    fn_ScheduleNextDelay(self);
    fn_ResetRecovery(self);
    SM_INT("mi_StaggerHits") = SM_INT("mi_StaggerStart");
    // Integer division: a start value of 9 restores 3, while 2 restores 0 and triggers the report
    // below.
    SM_INT("mi_ArmourCount") = SM_INT("mi_ArmourStart") / 3;
    if (SM_INT("mi_ArmourCount") < 1)
        SM_Report("AI Error: armour below 1 after recovery", self);
    fn_StartActionWord(self, 16, 0, 1);
    return AI_C_Code_CompiledEnd;
}

// Ends as soon as the played action is neither 113 nor 114, without asking whether the player is
// done. The dissolve is updated on each call, before that test.
int32_t SornMan_TauntState()
{
    State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.v;
    SM_INT("mi_StateDone") = 0;
    fn_UpdatePowerDissolve(self);
    const int32_t played = SM_i_PlayedAction(self, v);
    if (played != 113 && played != 114)
        SM_INT("mi_StateDone") = 1;
    if (SM_b_HasTarget(v))
        SlotStateWhenReady(self, v);
    return AI_C_Code_CompiledEnd;
}

// When the fall has played out, word 88 is started and mi_StateDone stays 0, so this state itself
// never lets the SornMan choose again.
int32_t SornMan_FallState()
{
    State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.v;
    SM_INT("mi_StateDone") = 0;
    if (!Done(self))
        return AI_C_Code_CompiledEnd;
    fn_ScheduleNextDelay(self);
    fn_StartActionWord(self, 88, 0, 1);
    return AI_C_Code_CompiledEnd;
}

// Holds the SornMan until the running action ends, then sets the next delay and stops the track.
int32_t SornMan_WaitState()
{
    State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.v;
    SM_INT("mi_StateDone") = 0;
    if (!Done(self))
        return AI_C_Code_CompiledEnd;
    SM_INT("mi_StateDone") = 1;
    fn_ScheduleNextDelay(self);
    AI_AITrackStop(3);
    return AI_C_Code_CompiledEnd;
}

// Sets no condition: the SornMan may choose again on each call.
int32_t SornMan_FreeState()
{
    State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    char* v = s.v;
    SM_INT("mi_StateDone") = 1;
    return AI_C_Code_CompiledEnd;
}

int32_t SornMan_FreeStateB()
{
    return SornMan_FreeState();
}

// Leaves mi_StateDone untouched here; the work is handed to fn_SlideUpdate.
int32_t SornMan_SlideState()
{
    State s;
    if (s)
        fn_SlideUpdate(s.self);
    return AI_C_Code_CompiledEnd;
}
