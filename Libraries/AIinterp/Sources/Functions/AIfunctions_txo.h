// The direct forms of the text-display built-ins: strings and letters of
// the target's text object (graphic object of type 10), its effects, and the
// global text variables. Without a text object they do nothing.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

void AI_TEXTSetString(OBJ_tdst_GameObject* object, int32_t string, const char* text);
void AI_TEXTSetStringPosition(OBJ_tdst_GameObject* object, int32_t string, const MATH_tdst_Vector* position);
// The string's value word (its flags).
void AI_TEXTSetStringValue(OBJ_tdst_GameObject* object, int32_t string, int32_t value);
void AI_TEXTSetLettersColor(OBJ_tdst_GameObject* object, int32_t string, int32_t first, int32_t count,
                            int32_t colour);
void AI_TEXTSetLettersAlpha(OBJ_tdst_GameObject* object, int32_t string, int32_t first, int32_t count, int32_t alpha);
// A negative width makes the letters follow their glyphs' proportions.
void AI_TEXTSetLettersSize(OBJ_tdst_GameObject* object, int32_t string, int32_t first, int32_t count,
                           const MATH_tdst_Vector* size);
// The new effect's id; -1 when the object's effects are full.
int32_t AI_TEXTAddEffect(OBJ_tdst_GameObject* object, int32_t kind, int32_t value1, int32_t value2, int32_t value3);
// A negative id removes every effect.
void AI_TEXTRemoveEffect(OBJ_tdst_GameObject* object, int32_t id);
void AI_TEXTSetEffectInt(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, int32_t value);
void AI_TEXTSetEffectFloat(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, float value);
// At most 31 characters into variable 0-7; other variables are left alone.
void AI_TEXTSetVariable(int32_t variable, const char* text);
