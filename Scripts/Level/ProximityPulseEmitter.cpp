// The proximity pulse emitter: switched on and off by messages, it sends
// proximity requests to the pulse-request object while the hero is near.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "LevelKeys.h"
#include "ObjectVars.h"
#include "PulseRequests.h"
#include "SCRresolve.h"
#include "SCRvars.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{
// Sends proximity requests to the pulse-request object while the hero is within range of the
// emitter. The message routine, set on track 0, drains the message box and starts or stops the
// emitting routine on track 2; the start routine can also set track 2 at once. Each emitting pass
// measures the distance to the hero, derives a constant and a graded part from the mode, and hands
// them to fn_AddProximityPulse. The routines share the variable block laid out by this table,
// which also carries the phase and the last request from one pass to the next.
constexpr SCR_tdst_Var Emitter_Vars[] = {
    {"mi_LastConstant", 0, SCR_C_Int}, {"mi_Far", 4, SCR_C_Int},       {"mv_LastHeroPos", 8, SCR_C_Vector},
    {"mi_OnCode", 20, SCR_C_Int},      {"mf_Phase", 24, SCR_C_Float},  {"mi_OffCode", 28, SCR_C_Int},
    {"mi_StartAtOnce", 36, SCR_C_Int}, {"mf_Radius", 40, SCR_C_Float}, {"mi_LastIntensity", 44, SCR_C_Int},
    {"mi_Mode", 48, SCR_C_Int},        {"mi_Parts", 52, SCR_C_Int},    {"mi_Near", 60, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Emitter_Vars), "two emitter variables share bytes");

consteval const SCR_tdst_Var& EmitterVar(std::string_view name)
{
    return SCR_Var(Emitter_Vars, name);
}
// Nothing is checked here: the caller tests v for null first, and T has to match the type of the
// row.
template <class T> T& Ref(char* v, const SCR_tdst_Var& row)
{
    return *SCR_pVar<T>(v, row);
}

constexpr float Range = 3.0f;
constexpr float PhaseRate = 5.0f;

// A code holds a message type in its low half and an id in its high half
// (0: any id).
bool Matches(int32_t code, const AI_tdst_Message& m)
{
    // Code 0x00020007 matches type 7 with id 2, and 0x00000007 matches type 7 with any id. The
    // cast to int16_t keeps the sign, so a high half of 0xFFFF means id -1.
    const int32_t id = static_cast<int16_t>(static_cast<uint32_t>(code) >> 16);
    return m.i_Type == (code & 0xFFFF) && (id == 0 || id == m.i_Id);
}

AI_tdst_Function* EmitterRoutine()
{
    return AI_pst_FunctionOfKey(Level_C_Key_ProximityPulse_Emit);
}
} // namespace

int32_t ProximityPulse_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GameFlow_pc_ObjectVar(AI_gpst_CurrentGameObject, 0, SCR_ul_VarsEnd(Emitter_Vars));
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    // Init writes these three over whatever the block held, so other values for them have to be
    // set after it has run.
    Ref<int32_t>(v, EmitterVar("mi_Near")) = 32;
    Ref<int32_t>(v, EmitterVar("mi_Far")) = 64;
    Ref<float>(v, EmitterVar("mf_Radius")) = 3.0f;
    return AI_C_Code_CompiledEnd;
}

int32_t PulseEmitter_Start()
{
    char* v = GameFlow_pc_ObjectVar(AI_gpst_CurrentGameObject, 0, SCR_ul_VarsEnd(Emitter_Vars));
    // Without this flag track 2 waits for an on message. Track 0 is set in either case.
    if (v && Ref<int32_t>(v, EmitterVar("mi_StartAtOnce")))
        AI_AITrackSet(2, EmitterRoutine());
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Level_C_Key_ProximityPulse_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t ProximityPulse_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GameFlow_pc_ObjectVar(AI_gpst_CurrentGameObject, 0, SCR_ul_VarsEnd(Emitter_Vars));
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t on = Ref<int32_t>(v, EmitterVar("mi_OnCode"));
    const int32_t off = Ref<int32_t>(v, EmitterVar("mi_OffCode"));
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Asked again for each message, because an earlier one in the same batch may have started
        // or stopped the track.
        const bool running = AI_AITrackIs(2, EmitterRoutine()) != 0;
        // A message of the on code's type answers to the on code alone.
        if (m.i_Type == (on & 0xFFFF))
        {
            if (Matches(on, m) && !running)
                AI_AITrackSet(2, EmitterRoutine());
        }
        else if (Matches(off, m) && running)
            AI_AITrackStop(2);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t ProximityPulse_Emit()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GameFlow_pc_ObjectVar(AI_gpst_CurrentGameObject, 0, SCR_ul_VarsEnd(Emitter_Vars));
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!self || !v || !hero)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector me, at;
    AI_OBJGetPos(self, &me);
    AI_OBJGetPos(hero, &at);
    const float distance =
        std::sqrt((at.x - me.x) * (at.x - me.x) + (at.y - me.y) * (at.y - me.y) + (at.z - me.z) * (at.z - me.z));
    float& phase = Ref<float>(v, EmitterVar("mf_Phase"));
    if (distance >= Range)
    {
        // Out of range the phase restarts on every pass, so it holds one frame's step and not a
        // growing sum: a frame time of 0.02 leaves 0.1.
        phase = 0.0f;
        phase += AI_TIMEGetObjectFrameTime() * PhaseRate;
        return AI_C_Code_CompiledEnd;
    }
    const int32_t mode = Ref<int32_t>(v, EmitterVar("mi_Mode"));
    const int32_t parts = Ref<int32_t>(v, EmitterVar("mi_Parts"));
    const float radius = Ref<float>(v, EmitterVar("mf_Radius"));
    const float nearI = static_cast<float>(Ref<int32_t>(v, EmitterVar("mi_Near")));
    const float farI = static_cast<float>(Ref<int32_t>(v, EmitterVar("mi_Far")));
    const bool constant = parts == 0 || parts == 2;
    const bool graded = parts == 1 || parts == 2;
    float K = 0.0f, I = 0.0f;
    if (mode == 1)
    {
        K = constant ? 1.0f : 0.0f;
        if (graded)
        {
            const float d = std::min(distance, radius);
            // Sorted so that the span hi - lo is not negative: near 64 with far 32 gives the same
            // lo 32 and hi 64 as the reverse.
            const float lo = std::min(nearI, farI), hi = std::max(nearI, farI);
            I = lo + std::trunc(std::fabs(AI_MATHSin(phase) * (radius - d / radius) * (hi - lo)));
        }
    }
    else if (mode == 2)
    {
        MATH_tdst_Vector& last = Ref<MATH_tdst_Vector>(v, EmitterVar("mv_LastHeroPos"));
        // The comparison is exact, so the smallest movement on one axis counts as moving and
        // computes a new request.
        if (at.x == last.x && at.y == last.y && at.z == last.z)
        {
            // A hero standing still repeats last frame's request.
            K = static_cast<float>(Ref<int32_t>(v, EmitterVar("mi_LastConstant")));
            I = static_cast<float>(Ref<int32_t>(v, EmitterVar("mi_LastIntensity")));
        }
        else
        {
            K = constant ? 1.0f : 0.0f;
            if (graded)
                I = AI_MATHLerp(nearI, farI, radius > 0.0f ? std::min(distance, radius) / radius : 0.0f);
            last = at;
        }
    }
    else if (mode == 0)
        EmptyRoutine("ProximityPulseEmitter : mode 0 sends nothing");
    OBJ_tdst_GameObject* pulses = SCR_pst_ObjectOfKey(LEV_C_PulseObjectKey);
    // Kind 0 only marks that a request exists, while kind 1 below adds its value to the frame's
    // level.
    if (K != 0.0f)
        fn_AddProximityPulse(pulses, 0, mode, K, 0.0f);
    if (I != 0.0f)
        fn_AddProximityPulse(pulses, 1, mode, I, farI);
    // Stored as whole numbers: an intensity of 47.6 is sent as it is now, but repeated as 48 while
    // the hero stands still in mode 2.
    Ref<int32_t>(v, EmitterVar("mi_LastConstant")) = static_cast<int32_t>(std::lround(K));
    Ref<int32_t>(v, EmitterVar("mi_LastIntensity")) = static_cast<int32_t>(std::lround(I));
    phase += AI_TIMEGetObjectFrameTime() * PhaseRate;
    return AI_C_Code_CompiledEnd;
}
