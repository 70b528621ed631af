// The SornMan's combat action: the checks on the action code, the stance
// offset, the playback frequency kept in step with its target, the blend a
// change of action may take, and the switch between the two stances.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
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
constexpr int32_t CinematicAction = 130;
constexpr int32_t StandInAction = 16;

bool ScriptedPathActive()
{
    return fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)) != 0;
}

// A behaviour word holds the action id in its low 16 bits, the priority in bits 16 to 19 and the
// category in the top byte: 0x01030005 is id 5 with priority 3. The word -1 yields 15, so no other
// word ranks above it.
int32_t Priority(int32_t word)
{
    return (word >> 16) & 0xf;
}

// Restarts a waiting behaviour before a stance action: the stand-in 16
// while busy or waiting at a node, else the plain wait.
void RestartWaiting(OBJ_tdst_GameObject* self, char* v)
{
    // The id is turned into its registered word first, since fn_StartBehavior takes a word and the
    // category is cut from the word it returns.
    const int32_t id = fn_bIsCombatBusy(self) || fn_bIsPresentationWaiting(self) ? StandInAction : 0;
    const int32_t word = fn_StartBehavior(self, fn_iGetRegisteredAction(self, id));
    SM_INT("mi_BehaviorCategory") = static_cast<int32_t>(static_cast<uint32_t>(word) & 0xff000000u);
}
} // namespace

void fn_SetCombatAction(OBJ_tdst_GameObject* sornMan, int32_t code)
{
    SM_ENTER(sornMan, );
    if (code == -1)
        SM_Report("AI Error: Invalid Action", self);
    // The top bit is the restart mark and is left out of the range test. A whole behaviour word
    // passed in place of an id shows up here, as its priority bits push it far above 500. The
    // checks report and let the call go on.
    if ((code & 0x7fffffff) > 500)
    {
        EmptyRoutine("SornMan action code %d masked %d id %d", code, code & 0x7fffffff, code & 0xffff);
        SM_Report("AI Error: Invalid Action: The Action mask was probably not called", self);
    }
    const bool restart = (static_cast<uint32_t>(code) & 0x80000000u) != 0;
    if ((code & 0xffff) == CinematicAction && code != SM_INT("mi_CinematicAction"))
    {
        SM_Report("AI Error: trying to setup a cinematic action who's not existing", self);
        code = StandInAction;
    }
    int32_t action = code & 0x7fffffff;
    // The second stance has its own set of actions 150 higher, so 16 plays as 166. The offset
    // comes after the checks, which work on ids without it.
    if (SM_INT("mb_AltActionSet"))
        action += 150;
    const int32_t before = AI_ACTGetCurrentAction(self);
    AI_ACTSetAction(self, action);
    fn_OnActionItemStart(self, AI_ACTTestCurrentItemFlags(self, 1) != 0);
    // Setting the action that already plays leaves the frequency alone, so its approach to the
    // target is not disturbed; a restart forces the sync.
    if (before != action || restart)
        fn_SyncAnimFrequency(self);
}

void fn_RequestBehavior(OBJ_tdst_GameObject* sornMan, int32_t code, int32_t restart, int32_t isId)
{
    SM_ENTER(sornMan, );
    // With isId 1 the code is an id and is exchanged for its registered word; an id without one
    // ends the request. Otherwise the code is taken as a finished word.
    if (isId == 1 && (code = fn_iGetRegisteredAction(self, code)) == -1)
        return;
    SM_StartWord(self, v, code, restart == 1);
}

// Starts the behaviour and its action in one go, then clears the points and the weapon hits left
// from the behaviour before.
void fn_StartBehaviorById(OBJ_tdst_GameObject* sornMan, int32_t id)
{
    SM_ENTER(sornMan, );
    const int32_t word = fn_StartBehavior(self, fn_iGetRegisteredAction(self, id));
    SM_INT("mi_BehaviorCategory") = static_cast<int32_t>(static_cast<uint32_t>(word) & 0xff000000u);
    fn_SetCombatAction(self, id);
    SM_INT("mi_GuardPoints") = 0;
    SM_INT("mi_LifePoints") = 0;
    fn_DisarmWeaponHits(self);
}

// Carries the current speed ratio over to the new animation. With a base of 30 and a current
// frequency of 45 the ratio is 1.5, so an animation with a base of 20 goes on at 30 and then moves
// toward its target.
void fn_SyncAnimFrequency(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_AnimAction") = AI_ACTGetCurrentAction(self);
    SM_INT("mi_AnimItem") = AI_ACTGetCurrentItem(self);
    float ratio = 1.0f;
    // A base of 0 means no frequency has been taken yet. The ratio then stays 1, and the division
    // below is avoided.
    if (SM_FLOAT("mf_AnimBaseFreq") == 0.0f)
        SM_FLOAT("mf_AnimBaseFreq") = SM_FLOAT("mf_AnimFreq") = AI_ACTGetPlayerFrequency(self, 0);
    else
    {
        ratio = SM_FLOAT("mf_AnimFreq") / SM_FLOAT("mf_AnimBaseFreq");
        if (ratio > SM_FLOAT("mf_MaxAnimRatio"))
            SM_Report("Invalid Anim Ratio", self);
    }
    const float f = AI_ACTGetPlayerFrequency(self, 0);
    const float cap = f * SM_FLOAT("mf_MaxAnimRatio");
    SM_FLOAT("mf_AnimBaseFreq") = f;
    SM_FLOAT("mf_AnimTargetFreq") = SM_INT("mb_AnimBoost") == 1 ? cap : f;
    SM_FLOAT("mf_AnimFreq") = f * ratio;
    if (cap < SM_FLOAT("mf_AnimFreq") - 0.0001f)
        SM_Report("Invalid Anim Frequency", self);
}

void SM_UpdateAnimFrequency(OBJ_tdst_GameObject* self, char* v)
{
    if (ScriptedPathActive())
        return;
    // The item can change without fn_SetCombatAction being called. Syncing first makes the base
    // and target below belong to the animation that now plays.
    if (AI_ACTGetCurrentAction(self) != SM_INT("mi_AnimAction") || AI_ACTGetCurrentItem(self) != SM_INT("mi_AnimItem"))
        fn_SyncAnimFrequency(self);
    const float base = SM_FLOAT("mf_AnimBaseFreq");
    if (base == 0.0f)
        return;
    const float target = SM_FLOAT("mf_AnimTargetFreq") * SM_FLOAT("mf_AnimSpeedFactor");
    // The frequency moves by at most 50 per unit of time, so going from 30 to 45 takes 0.3. Within
    // one step it lands on the target exactly and does not swing around it.
    const float step = 50.0f * SM_f_FrameTime();
    float& f = SM_FLOAT("mf_AnimFreq");
    f = std::fabs(target - f) <= step ? target : f + (target > f ? step : -step);
    const float cap = base * SM_FLOAT("mf_MaxAnimRatio");
    // An excess of up to 0.0001 is rounding and is pulled back to the cap; a larger one is
    // reported.
    if (f > cap + 0.0001f)
        SM_Report("Invalid Anim Frequency Processing", self);
    else if (f > cap)
        f = cap;
    AI_ACTSetPlayerFrequency(self, 0, f);
}

void fn_UpdateAnimFrequency(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateAnimFrequency(self, v);
}

// Begins with 20 and lets several conditions lower it to 5 or 2. Some take the minimum and others
// assign outright, so their order matters: the idle test with flag 8192 can turn an earlier 2 back
// into 5. The tests at the end can still restore 20.
int32_t SM_i_BlendFrames(OBJ_tdst_GameObject* self, char* v, int32_t word)
{
    const int32_t klass = SM_INT("mi_BehaviorClass");
    if (klass == 80 || ScriptedPathActive())
        return 20;
    const int32_t options = SM_INT("mi_BlendOptions");
    int32_t d = 20;
    if (((options & 1) && AI_COLHasReport(self, 128)) || ((options & 2) && AI_COLHasReport(self, 64)))
        d = 5;
    if (options & 4)
        EmptyRoutine("SornMan blend options %d", options);
    const int32_t status = SM_INT("mi_StatusFlags");
    if ((SM_f_Now() - SM_FLOAT("mf_GroundTime") >= 0.02f || (status & 0x800000)) && klass != 13 && klass != 14 &&
        (status & 0xf00))
        d = 2;
    const int32_t inForce = SM_INT("mi_BehaviorWord");
    const bool ranOut = AI_ANIIsMainPlayerDone(self) != 0;
    // Uses the minimum so that a 2 found above is kept. A word of -1 means no behaviour is in
    // force, so there is nothing to interrupt.
    if (inForce != -1 && (SM_INT("mi_BehaviorCategory") & SornMan_C_Interruptible) && ranOut)
        d = std::min(d, 5);
    const int32_t newId = word & 0xffff;
    if (AI_ACTTestNextItemFlags(self, 8192) && word != inForce && (SM_b_IsInIdleList(v, newId) || klass == 80))
        d = 5;
    const bool higher = Priority(inForce) < Priority(word);
    if (higher)
        d = std::min(d, 5);
    if (SM_INT("mi_MoveFlags") & 1)
    {
        const bool band = SM_FLOAT("mf_SectorBand") == 9999.0f || SM_FLOAT("mf_DepthBand") == 9999.0f;
        if (SM_INT("mi_BehaviorBit") == 32 && band && AI_ACTTestNextItemFlags(self, 1) && higher &&
            (inForce & 0xffff) != newId)
            d = std::min(d, 5);
    }
    else if (SM_b_IsInIdleList(v, newId) && SM_b_IsPathDone(self, v) &&
             !fn_bIsCombatFree(SM_pst_Ref(SM_C_RefCombatManager)))
        d = 2;
    // The id of the behaviour in force, not of the new one. The cases below shorten the blend when
    // the cell it heads for, ahead, left or right, has cost bit 0x20. If none applies and d is
    // still 20, the checks after them are skipped.
    const int32_t id = SM_i_BaseId(v, inForce & 0xffff);
    if ((id == 1 || id == 3 || id == 19) && (SM_INT("mi_CellCostAhead") & 0x20) && !SM_INT("mb_SideStepping"))
        d = 5;
    else if (id == 20 && (SM_INT("mi_CellCostLeft") & 0x20))
        d = 5;
    else if (id == 21 && (SM_INT("mi_CellCostRight") & 0x20))
        d = 5;
    else if (d == 20)
        return 20;
    if (SM_INT("mb_UsesDissolve") == 1 &&
        AI_MDFTextureDissolveGetValue(AI_ActorCodeToObject(SM_OBJ("mo_DissolveObject")), 0, 12) != 0.0f)
    {
        for (int32_t i = 0; i < 12; i++)
            EmptyRoutine("SornMan ******************************");
        SM_Report("AI BAD ERROR: The actor is desintegrating itself. Cannot resurrect itself", self);
    }
    if (status & 0x38000)
        return 20;
    // Actions 25 and 120 keep the long blend until the main player has finished, whatever was
    // found above. The next test does the same for a played action 5 while another id is in force.
    if ((id == 25 || id == 120) && !ranOut)
        return 20;
    if (SM_i_PlayedAction(self, v) == 5 && id != 5 && !ranOut)
        return 20;
    return d;
}

int32_t fn_iGetActionBlendFrames(OBJ_tdst_GameObject* sornMan, int32_t word)
{
    SM_ENTER(sornMan, 20);
    return SM_i_BlendFrames(self, v, word);
}

// The range depends on the stance now set, so callers change mb_AltActionSet first. While fighting
// the first stance waits 2 to 4 and the second 35 to 40; otherwise they wait 35 to 60 and 25 to
// 40.
float fn_fGetStanceSwitchDelay(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0.0f);
    const bool fighting = AI_AITrackIs(2, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_Fight)) != 0;
    if (SM_INT("mb_AltActionSet"))
        return fighting ? AI_MATHRandomFloat(35.0f, 40.0f) : AI_MATHRandomFloat(25.0f, 40.0f);
    return fighting ? AI_MATHRandomFloat(2.0f, 4.0f) : AI_MATHRandomFloat(35.0f, 60.0f);
}

void fn_ResetStanceSwitchDelay(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mf_StanceSwitchDelay") = 0.0f;
}

void fn_StampStanceSwitch(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mb_StanceSwitching") == 1)
        SM_FLOAT("mf_StanceSwitchTime") = SM_f_Now();
}

void fn_SwitchStance(OBJ_tdst_GameObject* sornMan, int32_t withAction, int32_t mode)
{
    SM_ENTER(sornMan, );
    // A refused switch returns before the time stamp at the end, so the running wait is not
    // restarted.
    if (ScriptedPathActive() || !SM_INT("mb_StanceSwitching") || SM_INT("mb_StanceLocked") == 1 ||
        !AI_TIMEIsElapsed(SM_FLOAT("mf_StanceSwitchTime"), SM_FLOAT("mf_StanceSwitchDelay")))
        return;
    // Mode 2 leaves the choice to the situation: a sub-state asks for the first stance, slippery
    // ground or a possible engagement for the second, and anything else for the first.
    if (mode == 2)
        mode = SM_INT("mi_SubState") != 0 ? 1 : SM_INT("mb_OnSlipperyGround") ? 0 : fn_bCanEngage(self, 0) ? 0 : 1;
    const bool second = SM_INT("mb_AltActionSet") != 0;
    if (second && mode == 1)
    {
        // Cleared before the action is set, so 113 plays without the offset of 150. The other
        // direction sets its flag after action 114 for the same reason; with the flag already up,
        // 264 would play.
        SM_INT("mb_AltActionSet") = 0;
        SM_FLOAT("mf_StanceSwitchDelay") = fn_fGetStanceSwitchDelay(self);
        if (withAction)
        {
            RestartWaiting(self, v);
            fn_SetCombatAction(self, 113);
        }
        fn_ShowStanceAura(self);
    }
    else if (!second && mode == 0)
    {
        if (withAction)
        {
            RestartWaiting(self, v);
            fn_SetCombatAction(self, 114);
        }
        SM_INT("mb_AltActionSet") = 1;
        SM_FLOAT("mf_StanceSwitchDelay") = fn_fGetStanceSwitchDelay(self);
        fn_ShowStanceAura(self);
    }
    else
        SM_FLOAT("mf_StanceSwitchDelay") = fn_fGetStanceSwitchDelay(self);
    SM_FLOAT("mf_StanceSwitchTime") = SM_f_Now();
}

void fn_ScheduleStanceSwitch(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mb_StanceSwitching") != 1)
        return;
    if (SM_INT("mb_AltActionSet"))
    {
        // A delay of 0 lets the switch below pass its time test at once. It can still be refused
        // by a scripted path or a locked stance, and the last line sets a new delay in either
        // case.
        fn_ResetStanceSwitchDelay(self);
        fn_SwitchStance(self, 0, 1);
    }
    else
        SM_FLOAT("mf_StanceSwitchTime") = SM_f_Now();
    SM_FLOAT("mf_StanceSwitchDelay") = fn_fGetStanceSwitchDelay(self);
}
