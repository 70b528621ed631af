// Camera routines and procedures whose behaviour is not built yet. A
// pending routine keeps its track and does nothing; a pending procedure
// reports the call and changes nothing (its queries answer none). Each goes
// when its behaviour is built.
#include "AIhook.h"
#include "CameraKeys.h"
#include "CameraProcs.h"

#define CAMERA_PENDING_ROUTINE(routine)                                                                                \
    int32_t routine()                                                                                                  \
    {                                                                                                                  \
        return 1000;                                                                                                   \
    }

CAMERA_PENDING_ROUTINE(Camera_Orbit)
CAMERA_PENDING_ROUTINE(Camera_ZoneFollow)
CAMERA_PENDING_ROUTINE(Camera_Mode3)
CAMERA_PENDING_ROUTINE(Camera_Watch)
CAMERA_PENDING_ROUTINE(Camera_Track)
CAMERA_PENDING_ROUTINE(Camera_Follow)
CAMERA_PENDING_ROUTINE(Camera_WallWatch)
CAMERA_PENDING_ROUTINE(Camera_LookAround)
CAMERA_PENDING_ROUTINE(Camera_OnCallback6)
CAMERA_PENDING_ROUTINE(Camera_Combat)
CAMERA_PENDING_ROUTINE(Camera_Cut)
CAMERA_PENDING_ROUTINE(Camera_ZoneBlend)
CAMERA_PENDING_ROUTINE(Camera_RestoreMode)

#undef CAMERA_PENDING_ROUTINE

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

void fno_GetCameraZone(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
}

void fn_SetCameraActor(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* actor)
{
    AI_ReportBuiltin("fn_SetCameraActor", camera, {double(reinterpret_cast<uintptr_t>(actor))});
}

void fn_StartZoneTransition(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from,
                            int32_t forced)
{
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

void fn_StartCameraShake(OBJ_tdst_GameObject* camera, float duration, float rollAmplitude, float posAmplitude,
                         int32_t force, float fadeIn, float fadeOut)
{
    AI_ReportBuiltin("fn_StartCameraShake", camera,
                     {duration, rollAmplitude, posAmplitude, double(force), fadeIn, fadeOut});
}

void fn_StartCameraSlowMotion(OBJ_tdst_GameObject* camera, float factor, int32_t flag)
{
    AI_ReportBuiltin("fn_StartCameraSlowMotion", camera, {factor, double(flag)});
}

void fn_StopCameraSlowMotion(OBJ_tdst_GameObject* camera)
{
    AI_ReportBuiltin("fn_StopCameraSlowMotion", camera, {});
}

void fn_StartHeroScriptedShot(OBJ_tdst_GameObject* camera)
{
    AI_ReportBuiltin("fn_StartHeroScriptedShot", camera, {});
}

void fn_LeaveLookMode(OBJ_tdst_GameObject* camera)
{
    AI_ReportBuiltin("fn_LeaveLookMode", camera, {});
}

void fn_SetHeroVisible(OBJ_tdst_GameObject* camera, int32_t visible)
{
    AI_ReportBuiltin("fn_SetHeroVisible", camera, {double(visible)});
}

void fn_PlaceCamera(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* position)
{
    AI_ReportBuiltin("fn_PlaceCamera", camera, {position->x, position->y, position->z});
}

void fn_ResetTrackingHistory(OBJ_tdst_GameObject* camera)
{
    AI_ReportBuiltin("fn_ResetTrackingHistory", camera, {});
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

void fn_DebugDrawZone(OBJ_tdst_GameObject* zone)
{
    AI_ReportBuiltin("fn_DebugDrawZone", zone, {});
}
