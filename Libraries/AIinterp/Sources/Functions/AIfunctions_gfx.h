// The direct forms of the graphic-effect built-ins. Effects live in three
// lists of the current world chosen by their id: above 2047 the high list,
// above 1023 the middle list, else the low list. An id that no effect has
// changes nothing and reads 0.
#pragma once

#include "Ptr32.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct GFX_tdst_Effect;

// The list an id belongs to; none without a current world.
Ptr32<GFX_tdst_Effect>* AI_GFXListOf(int32_t id);

// Creation in the middle or the high list, owned by the object; the id or -1.
int32_t AI_GFXCreateDynamic(OBJ_tdst_GameObject* owner, int32_t type);
int32_t AI_GFXCreateDynamicHigh(OBJ_tdst_GameObject* owner, int32_t type);
// Creation with an id below 1024 not in use; the id or -1.
int32_t AI_GFXCreateWithId(OBJ_tdst_GameObject* owner, int32_t type, int32_t id);
void AI_GFXDelete(OBJ_tdst_GameObject* object, int32_t id);
// Every type-26 effect of the middle and high lists, and screen effects 17
// and 4 off.
void AI_GFXDeleteDynamicEffects(OBJ_tdst_GameObject* object);
void AI_GFXSetFlag(OBJ_tdst_GameObject* object, int32_t id, int32_t bit, int32_t on);
// The material of the source's visual; a multi-material's sub-material by
// the index modulo its count when the index is 0 or more.
void AI_GFXSetMaterial(OBJ_tdst_GameObject* object, int32_t id, OBJ_tdst_GameObject* source, int32_t sub);
float AI_GFXGetFloatParam(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter);
void AI_GFXSetFloatParam(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, float value);
void AI_GFXSetIntParam(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, int32_t value);
void AI_GFXSetObjectParam(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, OBJ_tdst_GameObject* value);
// Effect 1023 of the low list made again as a fade with the four values.
void AI_GFXResetEffect1023(OBJ_tdst_GameObject* object, int32_t value, float a, float b, float c);
// Screen effect i on or off, then one of its parameters set.
void AI_GFXSetScreenEffect(OBJ_tdst_GameObject* object, int32_t effect, int32_t on, int32_t parameter, float value);
