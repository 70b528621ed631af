// The direct forms of the object hierarchy and world-membership built-ins,
// and the small operations engine code of other modules shares with them.
#pragma once

#include "AIvaluestack.h"
#include "Math/MATHstruct.h"
#include "Math/TABles.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

OBJ_tdst_GameObject* AI_OBJGetFatherIfChild(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* AI_OBJSetFather(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father);
void AI_OBJDetachFromFather(OBJ_tdst_GameObject* object);
int32_t AI_OBJGetChildren(OBJ_tdst_GameObject* object, char* array, int32_t capacity);
int32_t AI_OBJIsInCurrentWorld(OBJ_tdst_GameObject* object);
void AI_OBJSetWorldFromObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
int32_t AI_OBJIsSameWorld(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
void AI_OBJMoveToDefaultWorld(OBJ_tdst_GameObject* object);
void AI_OBJSetWorldByKey(OBJ_tdst_GameObject* object, uint32_t key);

// Appends the pair, growing a full table by a tenth first; the used entries
// after the append.
uint32_t AI_PushObjectList(TAB_tdst_Table* table, const void* pointer, uint32_t value);
// The father from the hierarchy record, whatever the identity flag says.
OBJ_tdst_GameObject* AI_OBJGetFather(const OBJ_tdst_GameObject* object);
MATH_tdst_Matrix* AI_OBJGetInitialMatrix(const OBJ_tdst_GameObject* object);
MATH_tdst_Vector* AI_OBJGetInitialTranslation(const OBJ_tdst_GameObject* object);
// The reference matrix of an object with one (identity 0x4000000), else none.
MATH_tdst_Matrix* AI_OBJGetExtraMatrix(const OBJ_tdst_GameObject* object);
