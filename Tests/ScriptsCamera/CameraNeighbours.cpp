// The camera's neighbours as the manager and camera tests see them: the
// zone choice, zone model, rewind manager and hero procedures report their call
// and change nothing, so the tests read what the camera asked of them.
#include "AIhook.h"
#include "CameraProcs.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"

#include <cstdint>

// Stands in for procedures the camera calls on its neighbours and keeps no state of its own. Those
// that act pass AI_ReportBuiltin their own name, an object and their arguments as doubles, so a
// test can look a call up by name, as the follow test does when it counts
// fn_ApplyBehaviourRequest. Zones and actors go through uintptr_t, and a double holds such a
// number exactly up to 2 to the 53rd. Those that answer write a null, a zero or a zero vector, so
// the caller reads a defined result.
void fn_QueueZone(OBJ_tdst_GameObject* camera, int32_t* added, OBJ_tdst_GameObject* zone)
{
    AI_ReportBuiltin("fn_QueueZone", camera, {double(reinterpret_cast<uintptr_t>(zone))});
    *added = 0;
}

void fn_SetCurrentZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone)
{
    AI_ReportBuiltin("fn_SetCurrentZone", camera, {double(reinterpret_cast<uintptr_t>(zone))});
}

void fn_ForgetZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, int32_t flag)
{
    AI_ReportBuiltin("fn_ForgetZone", camera, {double(reinterpret_cast<uintptr_t>(zone)), double(flag)});
}

void fn_RemoveZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone)
{
    AI_ReportBuiltin("fn_RemoveZoneFromHistory", camera, {double(reinterpret_cast<uintptr_t>(zone))});
}

void fn_SetCameraActor(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* actor)
{
    AI_ReportBuiltin("fn_SetCameraActor", camera, {double(reinterpret_cast<uintptr_t>(actor))});
}

void fn_StartZoneTransition(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from,
                            int32_t forced)
{
    // The position in the list is the only label a value has: 0 is zone, 1 is from, 2 is forced.
    AI_ReportBuiltin(
        "fn_StartZoneTransition", camera,
        {double(reinterpret_cast<uintptr_t>(zone)), double(reinterpret_cast<uintptr_t>(from)), double(forced)});
}

void fn_ApplyBehaviourRequest(OBJ_tdst_GameObject* camera, int32_t track)
{
    AI_ReportBuiltin("fn_ApplyBehaviourRequest", camera, {double(track)});
}

void fno_GetZoneBehaviourState(OBJ_tdst_GameObject*, AI_tdst_Function** out)
{
    *out = nullptr;
}

void fnv_GetZoneStartPos(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = {0, 0, 0};
}

void fnv_GetZoneLookPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = {0, 0, 0};
}

void fnf_GetZoneFocal(OBJ_tdst_GameObject*, float* out)
{
    *out = 0.0f;
}

void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds)
{
    // A float widens to double inside the braces; an int32_t would be a narrowing conversion
    // there, hence the casts in the other reports.
    AI_ReportBuiltin("fn_CutRewindHistory", manager, {seconds});
}

void fn_ResetControlState(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_ResetControlState", hero, {});
}

void fn_SetSlowMotionActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, int32_t on)
{
    // The actor takes the place of the reported object and the first parameter is dropped, so the
    // call does not show whom it was made on.
    AI_ReportBuiltin("fn_SetSlowMotionActor", actor, {double(on)});
}

// The hero's control and slow motion, as the camera asks for them.
void fn_SetPlayerControl(OBJ_tdst_GameObject* hero, int32_t control)
{
    AI_ReportBuiltin("fn_SetPlayerControl", hero, {double(control)});
}

void fn_StopSlowMotion(OBJ_tdst_GameObject* hero, int32_t keepSoundLevel)
{
    AI_ReportBuiltin("fn_StopSlowMotion", hero, {double(keepSoundLevel)});
}
