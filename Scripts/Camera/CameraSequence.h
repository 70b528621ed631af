// The camera's scripted sequences: the start and run steps, and the two
// placements they use (the camera object first).
#pragma once

#include "CameraProcs.h"
#include "CameraZoneProcs.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Results of the start (started, failed) and run (goes on, done, failed).
enum : int32_t
{
    Camera_C_SequenceGoesOn = 0,
    Camera_C_SequenceStarted = 1,
    Camera_C_SequenceDone = 1,
    Camera_C_SequenceFailed = 2,
};
// mi_SequencePhase.
enum : int32_t
{
    Camera_C_PhaseIdle = 0,
    Camera_C_PhaseStart = 1,
    Camera_C_PhaseRun = 2,
    Camera_C_PhaseFinish = 3,
};

void fn_iStartCameraSequence(OBJ_tdst_GameObject* camera, int32_t* result);
void fn_iRunCameraSequence(OBJ_tdst_GameObject* camera, int32_t* result);
// Places the camera near mv_SequenceFocus (along the direction for a
// nonzero variant); ok 0 when every candidate is blocked.
void fn_bPlaceCameraNearPoint(OBJ_tdst_GameObject* camera, int32_t* ok);
// 1.75 units from the hero along mv_ZoneLookReference, looking back at him;
// ok 0 when the way is blocked.
void fn_bPlaceFacingHero(OBJ_tdst_GameObject* camera, int32_t* ok);

// The finish under the sequence's name; the zone's focal under the name the
// start uses; the slow motion's end test.
inline void fn_FinishCameraSequence(OBJ_tdst_GameObject* camera, int32_t* result)
{
    fn_EndScriptedShot(camera, result);
}
inline void fn_GetZoneTargetFocal(OBJ_tdst_GameObject* zone, float* out)
{
    fnf_GetZoneFocal(zone, out);
}
inline void fn_bIsCameraSlowMotionOver(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bCameraSlowMotionOver(camera, out);
}
