// The direct forms of the script control built-ins. The track forms take no
// object: AI_AITrackSet, AI_AITrackStop and AI_AITrackIs act on the target
// instance and reset the target; the current-track forms act on the running
// instance and track. A form that can end the track returns a control code,
// or 1000 to go on.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct AI_tdst_Function;
struct AI_tdst_Model;
struct OBJ_tdst_GameObject;

MATH_tdst_Vector* AI_AIMakeVector(float x, float y, float z, MATH_tdst_Vector* out);

// 1 on every second, fifth or eleventh script frame, in a phase of the object's own.
int32_t AI_AIEveryOtherFrame(OBJ_tdst_GameObject* object);
int32_t AI_AIEvery5Frames(OBJ_tdst_GameObject* object);
int32_t AI_AIEvery11Frames(OBJ_tdst_GameObject* object);

int32_t AI_AITrackIs(int32_t track, AI_tdst_Function* function);
// Runs the function at once on the running instance; passes up control
// codes 1, 3, 4 and 5, else 1000.
int32_t AI_AIExecute(AI_tdst_Function* function);
void AI_AITrackSet(int32_t track, AI_tdst_Function* function);
void AI_AITrackStop(int32_t track);
void AI_AITrackCurChange(AI_tdst_Function* function);
int32_t AI_AITrackCurStop();
// 1000 when the function already runs; else 5 (run the track again, now
// with the function).
int32_t AI_AITrackCurChangeNow(AI_tdst_Function* function);
AI_tdst_Function* AI_AITrackGet(int32_t track);
int32_t AI_AIHasModel(OBJ_tdst_GameObject* object, AI_tdst_Model* model);
void AI_AISetExecOrder(OBJ_tdst_GameObject* object, int32_t order);
void AI_AISetMainActor(OBJ_tdst_GameObject* object, int32_t index);
OBJ_tdst_GameObject* AI_AIGetMainActor(int32_t index);
void AI_AIAddListener(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* listened, int32_t callback,
                      AI_tdst_Function* function);
void AI_AIRemoveListener(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* listened, int32_t callback,
                         AI_tdst_Function* function);
void AI_AIClearMainActor(int32_t index);
