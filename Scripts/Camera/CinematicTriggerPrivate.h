// Private to the cinematic trigger's routines: variable access and the
// steps its main and sequence states share.
#pragma once

#include "CameraPrivate.h"
#include "CinematicTriggerVars.h"

struct OBJ_tdst_GameObject;

#define TRIG_INT(vars, name, ...) Cam_Ref<int32_t>(vars, CinematicTrigger_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define TRIG_FLOAT(vars, name, ...) Cam_Ref<float>(vars, CinematicTrigger_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define TRIG_OBJ(vars, name, ...)                                                                                      \
    AI_ActorCodeToObject(Cam_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, CinematicTrigger_Var(name) __VA_OPT__(, ) __VA_ARGS__))

// Whether the object is a camera zone (else a scripted path).
bool Trig_b_IsZone(OBJ_tdst_GameObject* target);
// Starts the target: a zone is entered with the flag, a path started.
void Trig_StartTarget(OBJ_tdst_GameObject* self, char* v, int32_t zoneFlag);
// The trigger's run ends: back to armed with one use less, the world and
// the pad given back, the letterbox off (always, or only when the trigger
// showed it), the track back to the arm state, the rewind history cut.
void Trig_Finish(OBJ_tdst_GameObject* self, char* v, bool letterboxAlways);
// A message box, emptied; running; the track on the main state.
void Trig_GoOnRunning(OBJ_tdst_GameObject* self, char* v);
