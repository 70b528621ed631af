// Private to the Scripted Path routines: the variable access and what the
// path asks of subsystems not built yet.
#pragma once

#include "AIfunctions_eve.h"
#include "CameraPrivate.h"
#include "ScriptedPathVars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

#define PATH_INT(vars, name, ...) Cam_Ref<int32_t>(vars, ScriptedPath_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define PATH_FLOAT(vars, name, ...) Cam_Ref<float>(vars, ScriptedPath_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define PATH_OBJ(vars, name, ...)                                                                                      \
    AI_ActorCodeToObject(Cam_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, ScriptedPath_Var(name) __VA_OPT__(, ) __VA_ARGS__))

// The actor plays the source's actions for the cinematic; its own are kept
// aside, and the path's end puts them back. The two parameters select
// nothing in the kits this game loads.
void Path_TakeActionKit(OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* source, int32_t param, int32_t paramB);
// The hero is handed the object with the kind (0-3).
void fn_SetHeroHeldObject(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object, int32_t kind);
// Hides or shows the object, its collision objects with it.
void Path_ShowObject(OBJ_tdst_GameObject* object, bool hidden);
// The event tracks' time of the path.
inline float AI_EVEGetTrackTime(OBJ_tdst_GameObject* path)
{
    return AI_EVEGetTime(path);
}
