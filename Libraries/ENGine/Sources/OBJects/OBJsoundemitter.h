// Sounds played at a point of a moving object: four slots, each keeping its
// point in the object's frame so that the sound follows the object.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;

struct OBJ_tdst_SoundEmitter
{
    Ptr32<OBJ_tdst_GameObject> pst_Object; // null: free
    int32_t i_Handle;                      // -1: none
    MATH_tdst_Vector st_Offset;
};
static_assert(sizeof(OBJ_tdst_SoundEmitter) == 20);

inline constexpr uint32_t OBJ_C_SoundEmitterSlots = 4;

// The table of the slots, made by the sound start-up and freed by its shut-down.
void OBJ_AllocSoundEmitterSlots();
void OBJ_FreeSoundEmitterSlots();
OBJ_tdst_SoundEmitter* OBJ_GetSoundEmitterSlots();

void OBJ_ResetSoundEmitterSlots(OBJ_tdst_SoundEmitter* slots);
// The same for the table of the sound start-up (a world reset).
void OBJ_ResetSoundEmitterSlots();
// Frees every slot whose sound no longer plays.
void OBJ_RefreshSoundEmitterSlots(OBJ_tdst_SoundEmitter* slots);
// 1 when the sound started at the point.
int32_t OBJ_PlaySoundAtPoint(OBJ_tdst_SoundEmitter* slots, uint32_t event, OBJ_tdst_GameObject* object,
                             const MATH_tdst_Vector* point);
// The offset of the object's slot; the null vector without one.
void OBJ_GetSoundEmitterOffset(const OBJ_tdst_SoundEmitter* slots, const OBJ_tdst_GameObject* object,
                               MATH_tdst_Vector* out);
