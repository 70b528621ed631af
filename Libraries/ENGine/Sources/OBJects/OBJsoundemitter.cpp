/*
 * Plays sounds tied to a point of a game object, each slot recording the object, the sound handle
 * and the point in the object's frame. Starting a sound first reclaims the slots whose sound has
 * ended and then takes a free one; the offset query finds the slot again by its object. The shared
 * table exists only between allocation and release, so its getter can return null, which the
 * functions taking a table accept.
 */
#include "OBJsoundemitter.h"

#include "OBJprivate.h"
#include "OBJstruct.h"
#include "SOUNDbinding.h"

#include "Math/MATHmatrix.h"

namespace
{
OBJ_tdst_SoundEmitter* s_pst_Slots = nullptr;
constexpr int32_t SoundGroupEffects = 2;
} // namespace

void OBJ_AllocSoundEmitterSlots()
{
    // A repeated start-up keeps the block it already has and only resets the slots.
    if (!s_pst_Slots)
        s_pst_Slots = static_cast<OBJ_tdst_SoundEmitter*>(
            OBJ_p_AllocZero(OBJ_C_SoundEmitterSlots * sizeof(OBJ_tdst_SoundEmitter)));
    OBJ_ResetSoundEmitterSlots(s_pst_Slots);
}

void OBJ_FreeSoundEmitterSlots()
{
    nok::Free(s_pst_Slots);
    s_pst_Slots = nullptr;
}

OBJ_tdst_SoundEmitter* OBJ_GetSoundEmitterSlots()
{
    return s_pst_Slots;
}

void OBJ_ResetSoundEmitterSlots(OBJ_tdst_SoundEmitter* slots)
{
    for (uint32_t i = 0; slots && i < OBJ_C_SoundEmitterSlots; ++i)
        slots[i] = {nullptr, -1, {0.0f, 0.0f, 0.0f}};
}

void OBJ_ResetSoundEmitterSlots()
{
    OBJ_ResetSoundEmitterSlots(s_pst_Slots);
}

void OBJ_RefreshSoundEmitterSlots(OBJ_tdst_SoundEmitter* slots)
{
    for (uint32_t i = 0; slots && i < OBJ_C_SoundEmitterSlots; ++i)
        if (!SOUND_IsPlaying(slots[i].i_Handle))
        {
            slots[i].pst_Object = nullptr;
            slots[i].i_Handle = -1;
        }
}

int32_t OBJ_PlaySoundAtPoint(OBJ_tdst_SoundEmitter* slots, uint32_t event, OBJ_tdst_GameObject* object,
                             const MATH_tdst_Vector* point)
{
    if (!slots || !object)
        return 0;
    // Must come before the search: an object whose last sound has ended would otherwise still be
    // refused.
    OBJ_RefreshSoundEmitterSlots(slots);
    int32_t free = -1;
    for (uint32_t i = 0; i < OBJ_C_SoundEmitterSlots; ++i)
    {
        // One sound per object. The loop runs to its end because the object may sit behind a free
        // slot, so the last free slot wins: with 1 and 3 free, 3 is taken.
        if (slots[i].pst_Object.Get() == object)
            return 0;
        if (slots[i].i_Handle == -1)
            free = static_cast<int32_t>(i);
    }
    if (free < 0)
        return 0;
    const int32_t handle = SOUND_PlayEventByIdEx(2, object, SoundGroupEffects, event, 0);
    // A sound that did not start takes no slot.
    if (handle == -1)
        return 0;
    OBJ_tdst_SoundEmitter& s = slots[free];
    s.i_Handle = handle;
    s.pst_Object = object;
    MATH_tdst_Matrix inverse;
    // The inverse global matrix takes the point into the object's frame: for an unrotated,
    // unscaled object at (10, 0, 0) the point (12, 0, 0) is stored as (2, 0, 0).
    MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(object));
    MATH_TransformPoint(&s.st_Offset, &inverse, point);
    return 1;
}

void OBJ_GetSoundEmitterOffset(const OBJ_tdst_SoundEmitter* slots, const OBJ_tdst_GameObject* object,
                               MATH_tdst_Vector* out)
{
    *out = {0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; slots && object && i < OBJ_C_SoundEmitterSlots; ++i)
        if (slots[i].pst_Object.Get() == object)
        {
            *out = slots[i].st_Offset;
            return;
        }
}
