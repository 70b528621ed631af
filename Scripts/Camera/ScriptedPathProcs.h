// Procedures of the Scripted Path model: the queries the CAM_Manager asks
// while a path owns the camera, the start and end of a path, its saved
// state and its actors.
#pragma once

#include "AIstruct.h"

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

// Level keys the path resolves; the skip sound.
enum : uint32_t
{
    Path_C_IoManagerObject = 0xb60024a9,
    Path_C_SkipSound = 0xf006009c,
};

// Messages of the path: the start and end broadcasts; the messages that
// start and disable it.
inline constexpr AI_tdst_MessageKind Path_C_Msg_StartBroadcast{7, 2};
inline constexpr AI_tdst_MessageKind Path_C_Msg_EndBroadcast{7, 3};
inline constexpr AI_tdst_MessageKind Path_C_Msg_ActorTaken{7, 8};
inline constexpr AI_tdst_MessageKind Path_C_Msg_Start{2, 206};
inline constexpr AI_tdst_MessageKind Path_C_Msg_Disable{2, 207};
inline constexpr int32_t Path_C_MsgStartTypes[] = {104, 110, 111};
inline constexpr int32_t Path_C_MsgActorAtEnd = 111;

// The path's started flag; its finished flag; and 1 when it may start:
// not blocked, not finished and pending. 0 for none.
void fn_bPathStarted(OBJ_tdst_GameObject* path, int32_t* out);
void fn_bPathFinished(OBJ_tdst_GameObject* path, int32_t* out);
void fn_bPathReady(OBJ_tdst_GameObject* path, int32_t* out);
// The path's field of view.
void fnf_GetPathFocal(OBJ_tdst_GameObject* path, float* out);
// 1 when not disabled, not finished and started; the playing flag; the
// finished flag.
void fn_bIsPathRunning(OBJ_tdst_GameObject* path, int32_t* out);
void fnb_IsPlaying(OBJ_tdst_GameObject* path, int32_t* out);
void fnb_IsPathFinished(OBJ_tdst_GameObject* path, int32_t* out);
// 1 when the actor (actor codes resolved) is one of the path's actors.
void fnb_IsCinematicActor(OBJ_tdst_GameObject* path, int32_t* out, OBJ_tdst_GameObject* actor);
// Puts the actor in slot 0-9; another index is reported and stores nothing.
void fn_SetCinematicActor(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* actor, int32_t index);
// The position of actor slot index's start waypoint; the origin for none.
void fnv_GetStartWaypointPos(OBJ_tdst_GameObject* path, MATH_tdst_Vector* out, int32_t index);

// Starts the path (a disabled one refuses): the CAM_Manager gets it and
// its track 2 plays it. The starter, when given, is told at the end.
void fn_StartScriptedPath(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* starter);
// Refuses later starts (also called fn_BlockPath).
void fn_DisableScriptedPath(OBJ_tdst_GameObject* path);
// Stores and restores the played state under the owner key.
void fn_SaveScriptedPathState(OBJ_tdst_GameObject* path, int32_t flag);
void fn_LoadScriptedPathState(OBJ_tdst_GameObject* path);
// Ends a playing cinematic at once.
void fn_EndScriptedPathNow(OBJ_tdst_GameObject* path);
// Takes the actors for the cinematic, and gives them back at its end; puts
// them where a played cinematic left them.
void fn_StartCinematicActors(OBJ_tdst_GameObject* path);
void fn_EndCinematicActors(OBJ_tdst_GameObject* path);
void fn_PlaceActorsAtEnd(OBJ_tdst_GameObject* path);
// Places a path actor (run in its context): detached and put at the
// position, its collision not swept from the old place; facing the sight
// flattened to the ground; then it lands. A zero position or sight leaves
// that part as it is.
void fn_PlacePathActor(OBJ_tdst_GameObject* actor, const MATH_tdst_Vector* position, const MATH_tdst_Vector* sight);
// The companion at the waypoint's position and sight.
void fn_PlaceCompanionAt(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* waypoint);
// Hands the camera to the path for a cinematic trigger: pending, linked to
// the trigger, started.
void fn_PathHandOver(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* trigger);

// The other description's names.
inline void fn_BlockPath(OBJ_tdst_GameObject* path)
{
    fn_DisableScriptedPath(path);
}
inline void fn_SavePathState(OBJ_tdst_GameObject* path, int32_t flag)
{
    fn_SaveScriptedPathState(path, flag);
}
inline void fn_LoadPathState(OBJ_tdst_GameObject* path)
{
    fn_LoadScriptedPathState(path);
}
inline void fn_SetUpPathActors(OBJ_tdst_GameObject* path)
{
    fn_StartCinematicActors(path);
}
inline void fn_RestorePathActors(OBJ_tdst_GameObject* path)
{
    fn_EndCinematicActors(path);
}
