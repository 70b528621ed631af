// Queries of the Scripted Path model that the CAM_Manager asks while a
// path owns the camera, and the path variables it reads.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    Path_C_Pending = 0,  // mb_PathPending: the path waits to be played
    Path_C_CutShort = 4, // mb_CutShort: the player skipped it
    Path_C_AllowShake = 284, // mb_AllowShake: camera shakes play while the path holds the camera
    Path_C_Blocked = 336,
    Path_C_ExitMode = 352,       // mi_ExitMode
    Path_C_Started = 728,        // mb_PathStarted
    Path_C_KeepCameraMode = 800, // mb_KeepCameraMode
    Path_C_Finished = 812,       // mb_PathFinished
    Path_C_Starter = 816,        // mo_Starter: the object that started the path (a trigger)
};

// The path's started flag; its finished flag; and 1 when it may start:
// not blocked, not finished and pending. 0 for none.
void fn_bPathStarted(OBJ_tdst_GameObject* path, int32_t* out);
void fn_bPathFinished(OBJ_tdst_GameObject* path, int32_t* out);
void fn_bPathReady(OBJ_tdst_GameObject* path, int32_t* out);
// The path's field of view.
void fnf_GetPathFocal(OBJ_tdst_GameObject* path, float* out);
