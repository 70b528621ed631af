// The direct forms of the object built-ins that reach into the graphics
// part and the modifiers: the reference a visual (or an animation record)
// hands the graphics, shared graphic objects and materials, modifiers
// switched off by type, water references and the wind.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
class MDF_WindSlot;

// The reference object of the visual, or of the top animated object of a
// skeleton and its bones; taken only while none is set or it is replaceable.
void AI_OBJSetVisualRefObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* reference);
OBJ_tdst_GameObject* AI_OBJGetVisualRefObject(OBJ_tdst_GameObject* object);
// Marks the reference changed; it stays as replaceable as it was.
void AI_OBJReleaseVisualRefObject(OBJ_tdst_GameObject* object);
// The source's reference block and flags, up both chains of fathers.
void AI_OBJCopyVisualRefBlock(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
void AI_OBJSetVisualRefObject2(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* reference);
OBJ_tdst_GameObject* AI_OBJGetVisualRefObject2(OBJ_tdst_GameObject* object);
// The object's visual takes the source's graphic object (and its material
// when it has none); without a source it lets go of both.
void AI_OBJShareGraphicObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
// Disables (or enables) the modifiers of the type, every one for instance
// id -1; the data of the one it disabled by id, else none.
void* AI_OBJDisableModifiers(OBJ_tdst_GameObject* object, int32_t type, int32_t instance, int32_t disable);
void AI_OBJSetWaterReference(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* reference);
// The wind acting on the object; (0, 0, 0) without one.
MATH_tdst_Vector* AI_OBJGetWind(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// The object's wind-slot record; none without an extended record.
MDF_WindSlot* AI_OBJGetWindSlots(const OBJ_tdst_GameObject* object);
