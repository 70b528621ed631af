// The pulse-request object (PulseRequestObject, also known to older scripts
// as the PulseRequestManager): the level's queue of pad
// pulses and the receiver of level effect messages (type 8). The summed
// pulse level drives no device here: it goes to the script trace only.
#pragma once

#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    LEV_C_PulseObjectKey = 0x320031fa,
};

enum : int32_t
{
    LEV_C_MostPulses = 10,
    LEV_C_PulseHold = 0,  // extends the hold only
    LEV_C_PulseTimed = 1, // queues a pulse only
    LEV_C_PulseBoth = 2,  // both
    LEV_C_MsgLevelEffect = 8,
};

inline constexpr SCR_tdst_Var PulseRequest_Vars[] = {
    {"mi_PulseCount", 0, SCR_C_Int},           {"mf_PulseA", 4, SCR_C_Float, 10, 1},
    {"mi_ProximityRequest", 48, SCR_C_Int},    {"mf_PulseB", 52, SCR_C_Float, 10, 1},
    {"mi_ProximityMode", 96, SCR_C_Int},       {"mf_HoldTime", 100, SCR_C_Float},
    {"mi_QueueWord", 104, SCR_C_Int},          {"mo_EffectCopy", 108, SCR_C_Object},
    {"mi_ProximityMode2", 112, SCR_C_Int},     {"mi_ProximityLevel", 116, SCR_C_Int},
    {"mf_PulseTime", 120, SCR_C_Float, 10, 1},
};
static_assert(!SCR_b_VarsOverlap(PulseRequest_Vars), "two pulse-request variables share bytes");

consteval const SCR_tdst_Var& PulseVar(std::string_view name)
{
    return SCR_Var(PulseRequest_Vars, name);
}

// Queues a timed pulse (types 1 and 2; at most 10 queued) and extends the
// hold (types 0 and 2). A time shorter than the frame still queues for
// 0.0001 s.
void fn_AddVibrationRequest(OBJ_tdst_GameObject* manager, int32_t type, float duration, float a, float b);
// 1 while the hold time is above 0.
void fn_bIsPulseHoldRunning(OBJ_tdst_GameObject* manager, int32_t* out);
// The sum of the queued pulses' rounded intensities: each counts a - b,
// except that with flag 0 the first counts a alone.
void fn_GetQueuedPulseTotal(OBJ_tdst_GameObject* manager, int32_t* out, int32_t flag);
// Adds a proximity request of this frame (kind 1: an intensity, kind 0: a
// request mark).
void fn_AddProximityPulse(OBJ_tdst_GameObject* manager, int32_t kind, int32_t mode, float value, float offset);
// Ages the queue and the hold by the object's frame time.
void fn_TickPulseRequests(OBJ_tdst_GameObject* manager);
void fn_ClearPulseQueueCount(OBJ_tdst_GameObject* manager);
void fn_ResetPulseRequests(OBJ_tdst_GameObject* manager);
// The frame's step: sums, reports, clears the frame's fields, ages.
void fn_UpdatePulseRequests(OBJ_tdst_GameObject* manager);
// A type-115 message with the two vectors to the target when it has
// identity flag 32.
void fn_SendCameraPulse(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, float a, float b, float c, float d,
                        float e, float f);
// Multiplies the five vectors of the copy's array at offset 56.
void fn_ScaleCopyVectors(OBJ_tdst_GameObject* copy, float factor);
// Puts the hero into the life-upgrade sequence.
void fn_SetHeroBehaviour2401(OBJ_tdst_GameObject* hero);

// The same procedures under the names other scripts use for them.
inline void fn_bIsHoldActive(OBJ_tdst_GameObject* m, int32_t* out)
{
    fn_bIsPulseHoldRunning(m, out);
}
inline void fn_iSumPulses(OBJ_tdst_GameObject* m, int32_t* out, int32_t flag)
{
    fn_GetQueuedPulseTotal(m, out, flag);
}
inline void fn_AddContinuousPulse(OBJ_tdst_GameObject* m, int32_t kind, int32_t mode, float c, float d)
{
    fn_AddProximityPulse(m, kind, mode, c, d);
}
inline void fn_AgePulses(OBJ_tdst_GameObject* m)
{
    fn_TickPulseRequests(m);
}
inline void fn_ClearPulseQueue(OBJ_tdst_GameObject* m)
{
    fn_ClearPulseQueueCount(m);
}
inline void fn_ResetPulses(OBJ_tdst_GameObject* m)
{
    fn_ResetPulseRequests(m);
}
inline void fn_StartLifeUpgrade(OBJ_tdst_GameObject* hero)
{
    fn_SetHeroBehaviour2401(hero);
}
