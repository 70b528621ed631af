// The direct forms of the factory record built-ins: the record of the
// object's script instance, kept under a key across reloads and save games.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

void AI_FACTSetPosition(OBJ_tdst_GameObject* object, MATH_tdst_Vector* position);
void AI_FACTSetSight(OBJ_tdst_GameObject* object, MATH_tdst_Vector* sight);
void AI_FACTSetInteger(OBJ_tdst_GameObject* object, int32_t value);
MATH_tdst_Vector* AI_FACTGetPosition(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_FACTGetSight(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
int32_t AI_FACTGetInteger(OBJ_tdst_GameObject* object);
int32_t AI_FACTTestFlags(OBJ_tdst_GameObject* object, int32_t mask);
// 1 when the key's record was live or saved, 0 when it was created.
int32_t AI_FACTAttachOrCreate(OBJ_tdst_GameObject* object, uint32_t key);
void AI_FACTReset(OBJ_tdst_GameObject* object);
int32_t AI_FACTAttachSaved(OBJ_tdst_GameObject* object, uint32_t key);
void AI_FACTCommitAll(OBJ_tdst_GameObject* object);
void AI_FACTSetValue(OBJ_tdst_GameObject* object, int32_t offset, int32_t value);
int32_t AI_FACTGetValue(OBJ_tdst_GameObject* object, int32_t offset);
void AI_FACTSetFloatValue(OBJ_tdst_GameObject* object, int32_t offset, float value);
float AI_FACTGetFloatValue(OBJ_tdst_GameObject* object, int32_t offset);
void AI_FACTClear(OBJ_tdst_GameObject* object);
void AI_FACTCommit(OBJ_tdst_GameObject* object);
