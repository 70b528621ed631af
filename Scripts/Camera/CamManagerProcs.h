// CAM_Manager procedures that camera zones and the camera's zone choice
// call. Each takes the manager object first and runs in its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The zone table.
void fn_AddZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
void fn_RemoveZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
void fn_SetSelectedZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone);
void fno_GetFirstFreecamZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out);
// Forced zones and the hand selection of a zone.
void fn_ForceZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, int32_t noTransition);
void fn_LeaveForcedZone(OBJ_tdst_GameObject* manager, int32_t noTransition);
void fn_OnZoneOn(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, int32_t flag);
void fn_OnZoneOff(OBJ_tdst_GameObject* manager, int32_t flag);
// Mode 4 with the path; the path's exit mode (0 without a path).
void fn_StartScriptedPathMode(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* path);
void fni_GetPathExitMode(OBJ_tdst_GameObject* manager, int32_t* out);

// Tests the registered zones from the scan cursor on against the followed
// actor and queues the containing ones on the camera; with the rewind flag
// and nothing queued, falls back to the first free-camera zone.
void fn_ScanZones(OBJ_tdst_GameObject* manager, int32_t afterRewind);
