// The pulse-request object: its queue of timed pulses, the hold timer, the
// proximity requests of the frame, and its routines.
#include "PulseRequests.h"
#include "LevelEffects.h"
#include "PulseRequestsPrivate.h"
#include "AIfunctions_objvisual.h"

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "HeroKeys.h"
#include "HeroVars.h"
#include "ObjectVars.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Keeps timed pulses and one hold timer in the object's variables and adds them to the proximity
// requests of the frame. Requests arrive through fn_AddVibrationRequest and fn_AddProximityPulse;
// fn_UpdatePulseRequests then works out the level, clears the proximity fields and ages the
// timers, in that order. A queued pulse is three values at the same index of three arrays, and
// only indices below the count are live. The remaining functions send camera pulses, switch
// modifiers and put the hero into the life upgrade state.
constexpr float ShortestPulse = 0.0001f;
constexpr int32_t MostLevel = 255;
constexpr int32_t LifeUpgradeClass = 24;
constexpr int32_t LifeUpgradeState = 2401;

int32_t& Int(char* v, const SCR_tdst_Var& row)
{
    return *SCR_pVar<int32_t>(v, row);
}
float& Float(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<float>(v, row, i);
}

// The queue count, held to the arrays: a count from data never indexes
// past them.
int32_t& Count(char* v)
{
    // The clamped value is written back to the variable, so a stored -3 becomes 0 for good.
    // Callers get a reference, and their n++ and n-- change the stored count directly.
    int32_t& n = Int(v, PulseVar("mi_PulseCount"));
    n = std::clamp(n, 0, static_cast<int32_t>(LEV_C_MostPulses));
    return n;
}

// The proximity fields live for one frame.
void ClearFrame(char* v)
{
    Int(v, PulseVar("mi_ProximityRequest")) = 0;
    Int(v, PulseVar("mi_ProximityLevel")) = 0;
    Int(v, PulseVar("mi_ProximityMode")) = 0;
    Int(v, PulseVar("mi_ProximityMode2")) = 0;
}

int32_t Round(float x)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int32_t>(std::lround(x));
}

// The number of bytes written follows T, not the row, which is why the callers name T explicitly
// to match the variable's type.
template <class T> void SetHeroVar(OBJ_tdst_GameObject* hero, const SCR_tdst_Var& row, T value)
{
    if (char* p = GameFlow_pc_ObjectVar(hero, row.ul_Offset, sizeof value))
        std::memcpy(p, &value, sizeof value);
}
} // namespace

void fn_AddVibrationRequest(OBJ_tdst_GameObject* manager, int32_t type, float duration, float a, float b)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = LEV_pc_PulseVars(guard.pst_Object);
    if (!v)
        return;
    const float frame = AI_TIMEGetObjectFrameTime();
    // One frame is taken off at once: 0.5 at a frame time of 0.02 stores 0.48. A request no longer
    // than the frame still gets the shortest time, so it is counted once before a tick removes it.
    const float time = std::max(duration - frame, ShortestPulse);
    int32_t& n = Count(v);
    // A full queue drops the new pulse without a report; the hold part below is still applied.
    if ((type == LEV_C_PulseTimed || type == LEV_C_PulseBoth) && n < LEV_C_MostPulses)
    {
        Float(v, PulseVar("mf_PulseTime"), n) = time;
        Float(v, PulseVar("mf_PulseA"), n) = a;
        Float(v, PulseVar("mf_PulseB"), n) = b;
        n++;
    }
    float& hold = Float(v, PulseVar("mf_HoldTime"));
    // A shorter request does not cut a running hold: with 2.0 left, a request of 0.5 changes
    // nothing.
    if ((type == LEV_C_PulseHold || type == LEV_C_PulseBoth) && duration > hold)
        hold = time;
}

void fn_bIsPulseHoldRunning(OBJ_tdst_GameObject* manager, int32_t* out)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = LEV_pc_PulseVars(guard.pst_Object);
    *out = v && Float(v, PulseVar("mf_HoldTime")) > 0.0f ? 1 : 0;
}

void fn_GetQueuedPulseTotal(OBJ_tdst_GameObject* manager, int32_t* out, int32_t flag)
{
    *out = 0;
    // The result is already zero at this point, so a caller reads 0 when the object has no
    // variables.
    SCR_tdst_ProcGuard guard(manager);
    char* v = LEV_pc_PulseVars(guard.pst_Object);
    if (!v)
        return;
    // A non-zero flag says that a level exists already, so even the first pulse counts as lying on
    // top.
    bool started = flag != 0;
    const int32_t n = Count(v);
    for (int32_t i = 0; i < n; i++)
    {
        // With pulses (a 100, b 40) and (a 80, b 30) the total is 100 + 50 = 150, or 60 + 50 = 110
        // when the flag is set. Each term is rounded before it is added.
        const float a = Float(v, PulseVar("mf_PulseA"), i);
        // A pulse alone counts in full; one on top of others only its a - b.
        *out += started ? Round(a - Float(v, PulseVar("mf_PulseB"), i)) : Round(a);
        started = true;
    }
}

void fn_AddProximityPulse(OBJ_tdst_GameObject* manager, int32_t kind, int32_t mode, float value, float offset)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = LEV_pc_PulseVars(guard.pst_Object);
    if (!v)
        return;
    int32_t& request = Int(v, PulseVar("mi_ProximityRequest"));
    auto mark = [&]
    {
        // The mark is only ever set here, so a later request of zero cannot take it back within
        // the frame.
        if (request == 0 && value != 0.0f)
            request = 1;
    };
    if (kind == 0)
    {
        mark();
        return;
    }
    if (kind != 1)
        return;
    int32_t& current = Int(v, PulseVar("mi_ProximityMode"));
    int32_t& level = Int(v, PulseVar("mi_ProximityLevel"));
    // The first value counts in full and later ones without their offset: 50 twice with offset 20
    // gives 50 + 30 = 80.
    auto add = [&] { level += level > 0 ? Round(value - offset) : Round(value); };
    // Mode 1 may replace mode 2, but once mode 1 is current it stays until the frame's fields are
    // cleared. The level gathered so far is kept when the mode changes.
    if (current == 0 || current == 2)
    {
        current = mode;
        add();
    }
    else if (current == 1)
    {
        if (mode == 1)
            add();
        else if (Int(v, PulseVar("mi_ProximityMode2")) == 0)
        {
            // The first other mode is noted beside mode 1 and marks a request, but its value does
            // not reach the level. Further ones are ignored until the fields are cleared.
            Int(v, PulseVar("mi_ProximityMode2")) = mode;
            mark();
        }
    }
}

void fn_TickPulseRequests(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = LEV_pc_PulseVars(guard.pst_Object);
    if (!v)
        return;
    const float frame = AI_TIMEGetObjectFrameTime();
    // As a reference, n also shortens the loop whenever a pulse is removed.
    int32_t& n = Count(v);
    for (int32_t i = 0; i < n; i++)
    {
        float& t = Float(v, PulseVar("mf_PulseTime"), i);
        t = std::max(t - frame, 0.0f);
        if (t > 0.0f)
            continue;
        // The last pulse moves into the gap and is not aged again this frame.
        n--;
        // If pulse 0 of three runs out, n becomes 2 and pulse 2 moves into slot 0. When the
        // removed pulse was itself the last, there is nothing to move.
        if (i < n)
        {
            t = Float(v, PulseVar("mf_PulseTime"), n);
            Float(v, PulseVar("mf_PulseB"), i) = Float(v, PulseVar("mf_PulseB"), n);
            Float(v, PulseVar("mf_PulseA"), i) = Float(v, PulseVar("mf_PulseA"), n);
        }
    }
    float& hold = Float(v, PulseVar("mf_HoldTime"));
    if (hold > 0.0f)
        hold = std::max(hold - frame, 0.0f);
}

void fn_ClearPulseQueueCount(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = LEV_pc_PulseVars(guard.pst_Object);
    if (!v)
        return;
    EmptyRoutine("PulseRequest : clearing the queue");
    // The arrays keep their old values, which are not read because only entries below the count
    // are live.
    Int(v, PulseVar("mi_PulseCount")) = 0;
    Int(v, PulseVar("mi_QueueWord")) = 0;
    EmptyRoutine("PulseRequest : queue cleared");
}

void fn_ResetPulseRequests(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = LEV_pc_PulseVars(guard.pst_Object);
    if (!v)
        return;
    // Unlike fn_ClearPulseQueueCount, this also drops the frame's proximity request, the stored
    // pulses and the hold timer.
    ClearFrame(v);
    Int(v, PulseVar("mi_PulseCount")) = 0;
    Int(v, PulseVar("mi_QueueWord")) = 0;
    for (int32_t i = 0; i < LEV_C_MostPulses; i++)
        Float(v, PulseVar("mf_PulseA"), i) = Float(v, PulseVar("mf_PulseB"), i) =
            Float(v, PulseVar("mf_PulseTime"), i) = 0.0f;
    Float(v, PulseVar("mf_HoldTime")) = 0.0f;
}

void fn_UpdatePulseRequests(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = LEV_pc_PulseVars(guard.pst_Object);
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    int32_t holding = 0;
    fn_bIsPulseHoldRunning(self, &holding);
    if (Int(v, PulseVar("mi_ProximityRequest")) || holding)
        EmptyRoutine("PulseRequest : request %d, hold %d", Int(v, PulseVar("mi_ProximityRequest")), holding);
    int32_t& level = Int(v, PulseVar("mi_ProximityLevel"));
    int32_t total = 0;
    // A proximity level above zero makes all queued pulses count as a - b only, because the level
    // is what they lie on.
    fn_GetQueuedPulseTotal(self, &total, level > 0 ? 1 : 0);
    if (level + total > 0)
    {
        level = std::min(level, static_cast<int32_t>(MostLevel));
        // The pad is not driven: the level goes to the trace only.
        EmptyRoutine("PulseRequest : level %d", std::min(level + total, static_cast<int32_t>(MostLevel)));
    }
    // Clearing and ageing must come after the level is worked out; done earlier, this frame's
    // proximity requests would be lost and short pulses would end uncounted.
    ClearFrame(v);
    fn_TickPulseRequests(self);
}

void fn_SendCameraPulse(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, float a, float b, float c, float d,
                        float e, float f)
{
    SCR_tdst_ProcGuard guard(manager);
    OBJ_tdst_GameObject* t = AI_ActorCodeToObject(target);
    // Only a target that passes the test for identity flag 32 gets the message; otherwise nothing
    // is sent.
    if (!guard || !t || !AI_OBJTestIdentityFlags(t, 32))
        return;
    AI_tdst_Message m{};
    m.i_Type = 115;
    m.st_VectorA = {a, b, c};
    m.st_VectorB = {d, e, f};
    m.pst_Sender = guard.pst_Object;
    AI_MSGSend(t, &m);
}

void fn_ScaleCopyVectors(OBJ_tdst_GameObject* copy, float factor)
{
    fn_ScaleBurstKeys(copy, factor);
}

void fn_SetHeroBehaviour2401(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    OBJ_tdst_GameObject* h = guard.pst_Object;
    static constexpr const SCR_tdst_Var& Control = SCR_Var(Hero_Vars, "mi_PlayerControl");
    static constexpr const SCR_tdst_Var& Start = SCR_Var(Hero_Vars, "mf_LifeUpgradeStart");
    static constexpr const SCR_tdst_Var& Class = SCR_Var(Hero_Vars, "mi_BehaviourClass");
    static constexpr const SCR_tdst_Var& State = SCR_Var(Hero_Vars, "mi_State");
    // The control, start time, class and state are written before the routine is set on the track,
    // so they are in place when it runs.
    SetHeroVar<int32_t>(h, Control, 0);
    SetHeroVar<float>(h, Start, AI_TIMEGetTime());
    SetHeroVar<int32_t>(h, Class, LifeUpgradeClass);
    SetHeroVar<int32_t>(h, State, LifeUpgradeState);
    // The call names no object; it is made while the guard on the hero is held.
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_LifeUpgrade));
}

void LEV_SetModifiersOfType(OBJ_tdst_GameObject* object, int32_t type, bool enable)
{
    // The last argument has the opposite sense to enable: true passes 0 and false passes 1.
    AI_OBJDisableModifiers(object, type, -1, enable ? 0 : 1);
}

char* LEV_pc_PulseVars(OBJ_tdst_GameObject* object)
{
    // Asking for the whole table at once lets callers test one pointer and then reach any row
    // through it.
    return GameFlow_pc_ObjectVar(object, 0, SCR_ul_VarsEnd(PulseRequest_Vars));
}
