// The SornMan's time-factor stack: timed requests for a slower or faster
// actor, the top one in force, the actor's factor gliding toward it. The
// copy made when the actor is cut in two follows the same factor.
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManBehaviours.h"
#include "SornManPending.h"
#include "SornManProcs.h"
#include "SornManPrivate.h"

#include <algorithm>
#include <cstring>

namespace
{
// Keeps a stack of timed requests in three parallel arrays of start, duration and target, with
// mi_TimeFactorCount as its height. Callers push entries, and SM_UpdateTimeFactors takes expired
// ones off the top and moves mf_TimeFactor toward the target of the one in force. While the top
// entry runs, an update restarts the clock of the one below, so covered time does not count.
// fn_StartSlowDown builds a slow-down from three entries and marks it with mb_Frozen, which the
// update clears once the stack is empty. The freeze delay leads into the same slow-down when it
// runs out.
constexpr int32_t Slots = static_cast<int32_t>(SornMan_C_TimeFactorSlots);

// The endless duration is a sentinel compared bit for bit.
bool IsEndless(float duration)
{
    return std::memcmp(&duration, &SornMan_C_Endless, sizeof(float)) == 0;
}

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

OBJ_tdst_GameObject* Obj(char* v, SCR_tdst_Var const& var)
{
    return AI_ActorCodeToObject(SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, var));
}

void Apply(OBJ_tdst_GameObject* self, char* v, float factor)
{
    AI_OBJSetTimeFactor(self, factor);
    if (OBJ_tdst_GameObject* copy = Obj(v, SornMan_Var("mo_SliceCopy")))
        AI_OBJSetTimeFactor(copy, factor);
}

// Kind 1 is used when a slow-down starts and kind 4 where the freeze ends. Actors without
// mb_FreezeDissolve skip both.
void DissolveTrigger(char* v, int32_t kind)
{
    if (SM_INT("mb_FreezeDissolve") == 1)
        AI_MDFTextureDissolveTrigger(Obj(v, SornMan_Var("mo_DissolveObject")), 0, kind);
}

// The freeze ends: the copy takes the bottom request's factor and its pelvis
// leaves the frozen look.
void Unfreeze(char* v)
{
    DissolveTrigger(v, 4);
    if (OBJ_tdst_GameObject* copy = Obj(v, SornMan_Var("mo_SliceCopy")))
    {
        // Entry 0 is read although the count is already 0: clearing and popping lower the count
        // but leave the arrays as they were.
        AI_OBJSetTimeFactor(copy, SM_FLOAT("mf_TimeFactorTargets", 0));
        AI_MDFTextureDissolveTrigger(Obj(v, SornMan_Var("mo_SliceCopyPelvis")), 0, 4);
    }
}
} // namespace

void fn_ClearTimeFactors(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_TimeFactorCount") = 0;
    AI_OBJSetTimeFactor(self, 1.0f);
}

void fn_PushTimeFactor(OBJ_tdst_GameObject* sornMan, float duration, float target)
{
    SM_ENTER(sornMan, );
    int32_t& count = SM_INT("mi_TimeFactorCount");
    // A full stack drops the request without a report, whereas fn_SetTimeFactorEntry reports a bad
    // index.
    if (count < 0 || count >= Slots)
        return;
    const uint32_t i = static_cast<uint32_t>(count);
    SM_FLOAT("mf_TimeFactorStarts", i) = SM_f_Now();
    SM_FLOAT("mf_TimeFactorDurations", i) = duration;
    SM_FLOAT("mf_TimeFactorTargets", i) = target;
    count++;
}

// Rewrites a slot in place and restarts its clock. The count stays as it is, so a slot at or above
// it does not come into force and the push that reaches it overwrites it.
void fn_SetTimeFactorEntry(OBJ_tdst_GameObject* sornMan, int32_t index, float duration, float target)
{
    SM_ENTER(sornMan, );
    // Below 0 is refused as well: it would write before the arrays.
    if (index < 0 || index >= Slots)
    {
        SM_Report("Array Out of bound", self);
        return;
    }
    const uint32_t i = static_cast<uint32_t>(index);
    SM_FLOAT("mf_TimeFactorStarts", i) = SM_f_Now();
    SM_FLOAT("mf_TimeFactorDurations", i) = duration;
    SM_FLOAT("mf_TimeFactorTargets", i) = target;
}

// Leaves one entry at the bottom that aims at 1.0 for 0.1 s, so whatever is pushed on top of it
// ends in a return to normal speed.
void fn_ResetTimeFactors(OBJ_tdst_GameObject* sornMan)
{
    fn_ClearTimeFactors(sornMan);
    fn_PushTimeFactor(sornMan, 0.1f, 1.0f);
}

void fn_ConsumeTimeFactorEntry(OBJ_tdst_GameObject* sornMan, int32_t index, float seconds)
{
    SM_ENTER(sornMan, );
    const int32_t count = SM_INT("mi_TimeFactorCount");
    if (index < 0 || index >= Slots || index >= count)
        return;
    const uint32_t i = static_cast<uint32_t>(index);
    float& duration = SM_FLOAT("mf_TimeFactorDurations", i);
    // An endless entry is left whole: a subtraction could change its bits, and IsEndless would no
    // longer recognise it.
    if (IsEndless(duration))
        return;
    if (count == index + 1)
        duration = std::max(0.0f, duration - (SM_f_Now() - SM_FLOAT("mf_TimeFactorStarts", i)));
    duration = std::max(0.0f, duration - seconds);
}

// Adds up the stacked durations and takes off the time the top entry has run, since the covered
// ones still have their full length to go. With 0.1, 2.8 and 0.1 s stacked and a top entry 0.04 s
// old, 2.96 s remain. A negative result is reported but still returned.
float fn_GetTimeFactorRemaining(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0.0f);
    const int32_t count = std::min(SM_INT("mi_TimeFactorCount"), Slots);
    if (count <= 0)
        return 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; i++)
        sum += SM_FLOAT("mf_TimeFactorDurations", static_cast<uint32_t>(i));
    const float remaining = sum - (SM_f_Now() - SM_FLOAT("mf_TimeFactorStarts", static_cast<uint32_t>(count - 1)));
    if (remaining < 0.0f)
        SM_Report("AI Error: Remaining time is lower than 0.0 sec", self);
    return remaining;
}

int32_t fn_bHasTimeFactors(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_INT("mi_TimeFactorCount") > 0;
}

void SM_UpdateTimeFactors(OBJ_tdst_GameObject* self, char* v)
{
    int32_t& count = SM_INT("mi_TimeFactorCount");
    if (count > Slots)
        count = Slots;
    // An empty stack means normal speed. The branch also ends a freeze whose stack was cleared
    // elsewhere; otherwise mb_Frozen would stay 1 and fn_CheckHeroPowerFreeze would not freeze
    // again.
    if (count <= 0)
    {
        if (AI_OBJGetTimeFactor(self) != 1)
            Apply(self, v, 1.0f);
        if (SM_INT("mb_Frozen") == 1)
        {
            Unfreeze(v);
            SM_INT("mb_Frozen") = 0;
        }
        return;
    }
    const float now = SM_f_Now();
    for (int32_t i = count - 1; i >= 0; i--)
    {
        const uint32_t e = static_cast<uint32_t>(i);
        const float duration = SM_FLOAT("mf_TimeFactorDurations", e);
        // An endless entry ends with the hero's power, whatever its clock says.
        const bool powerEnded = IsEndless(duration) && !fn_bIsHeroPowerActive(Manager());
        if (!AI_TIMEIsElapsed(SM_FLOAT("mf_TimeFactorStarts", e), duration) && !powerEnded)
        {
            // The covered entry starts anew, so a 0.1 s return under a 3 s entry still has its
            // full 0.1 s when it comes to the top.
            if (i > 0)
                SM_FLOAT("mf_TimeFactorStarts", e - 1) = now;
            break;
        }
        if (powerEnded)
        {
            // The release rebuilds the stack with its glide back to normal
            // speed: taking an entry off that would skip the glide.
            fn_ReleaseHeroPowerFreeze(self);
            break;
        }
        count--;
        if (count >= 0)
        {
            // The count now indexes the entry just taken off. Its target is applied at once, so a
            // glide that did not quite arrive still ends on the exact value.
            SM_FLOAT("mf_TimeFactor") = SM_FLOAT("mf_TimeFactorTargets", static_cast<uint32_t>(count));
            Apply(self, v, SM_FLOAT("mf_TimeFactor"));
        }
    }
    // The count is a reference, so a stack changed by the release above is seen here.
    if (count > 0)
    {
        const uint32_t k = static_cast<uint32_t>(count - 1);
        const float target = SM_FLOAT("mf_TimeFactorTargets", k);
        float& factor = SM_FLOAT("mf_TimeFactor");
        if (factor != target)
        {
            const float duration = SM_FLOAT("mf_TimeFactorDurations", k);
            float t = duration > 0.0f ? (now - SM_FLOAT("mf_TimeFactorStarts", k)) / duration : 1.0f;
            // The fraction is capped at the target and applied to the gap left from the current
            // factor. From 1.0 toward 0.1, t is at most 0.1, so the first step goes no further
            // than 0.91.
            t = std::min(t, target);
            factor = AI_MATHLerp(factor, target, std::clamp(t, 0.0f, 1.0f));
            Apply(self, v, factor);
        }
        return;
    }
    // Reached when the last entry went in this update. Clearing mb_Frozen here keeps the next
    // update from running Unfreeze as well.
    SM_INT("mb_Frozen") = 0;
    DissolveTrigger(v, 4);
    const float bottom = SM_FLOAT("mf_TimeFactorTargets", 0);
    AI_OBJSetTimeFactor(self, bottom);
    if (OBJ_tdst_GameObject* copy = Obj(v, SornMan_Var("mo_SliceCopy")))
    {
        AI_OBJSetTimeFactor(copy, bottom);
        AI_MDFTextureDissolveTrigger(Obj(v, SornMan_Var("mo_SliceCopyPelvis")), 0, 4);
    }
}

void fn_UpdateTimeFactors(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateTimeFactors(self, v);
}

void fn_StartSlowDown(OBJ_tdst_GameObject* sornMan, float seconds)
{
    SM_ENTER(sornMan, );
    if (!fn_bIsHeroPowerActive(Manager()))
        fn_CutRewindHistory(SM_pst_Ref(SM_C_RefRewindManager), 0.5f);
    SM_INT("mb_Frozen") = 1;
    // From the top down the stack becomes 0.1 s gliding toward 0.1, then the hold at 0.1, then the
    // 0.1 s return from the reset. For 3 s that is 0.1 + 2.8 + 0.1; below 0.2 s the hold is 0.
    fn_ResetTimeFactors(self);
    fn_PushTimeFactor(self, std::max(0.0f, seconds - 0.2f), 0.1f);
    fn_PushTimeFactor(self, 0.1f, 0.1f);
    DissolveTrigger(v, 1);
}

void fn_SetFreezeDelayFromPoint(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* point)
{
    // The hurt procedure's near-hero factor is this delay under another name.
    fn_SetNearHeroFactor(sornMan, point);
}

void SM_UpdateFreezeDelay(OBJ_tdst_GameObject* self, char* v)
{
    float& delay = SM_FLOAT("mf_FreezeDelay");
    if (delay <= 0.0f)
        return;
    // Fires once, in the update that reaches 0, because a delay of 0 returns above. With 0.02 s
    // frames a delay of 0.03 goes to 0.01, then to 0 and freezes.
    delay = std::max(0.0f, delay - SM_f_FrameTime());
    if (delay > 0.0f)
        return;
    // The band is set first because fn_StartSlowDown triggers the dissolve on this same object.
    fn_SetDissolveBand(self, Obj(v, SornMan_Var("mo_DissolveObject")), SornMan_C_Endless);
    fn_StartSlowDown(self, SornMan_C_Endless);
}

void fn_UpdateFreezeDelay(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateFreezeDelay(self, v);
}

// The hero's power freeze is the power's dissolved form.
void fn_FreezeByHeroPower(OBJ_tdst_GameObject* sornMan)
{
    fn_EnterPowerDissolve(sornMan);
}

void fn_ReleaseHeroPowerFreeze(OBJ_tdst_GameObject* sornMan)
{
    fn_LeavePowerDissolve(sornMan);
}

void fn_CheckHeroPowerFreeze(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    // With the power off nothing is released here; SM_UpdateTimeFactors notices it through the
    // endless entry.
    if (!fn_bIsHeroPowerActive(Manager()))
        return;
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    const bool inRange = fn_bIsInHeroPowerRange(Manager(), &pos) != 0;
    const bool frozen = SM_INT("mb_Frozen") == 1;
    // Variant 4 is not frozen by this check, yet a frozen one out of range is released like the
    // others.
    if (inRange && !frozen && SM_INT("mi_Variant") != 4)
        fn_FreezeByHeroPower(self);
    else if (!inRange && frozen)
        fn_ReleaseHeroPowerFreeze(self);
}
