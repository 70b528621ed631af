// The puzzles' saved word in the factory record of their owner key, and
// the line effects their beams and guide lines are drawn with.
#include "AIfunctions_fact.h"
#include "AIfunctions_gfx.h"
#include "GFX.h"
#include "LightBeamPuzzle.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "PuzzlePrivate.h"
#include "SCRbuiltins.h"
#include "SCRresolve.h"

// Keeps one integer per owner key in a factory record and builds the line effects for beams.
// Saving and reading both refuse a missing object or the no-owner key, and both must have the
// record attached before they touch its value.
bool LP_b_SaveWord(OBJ_tdst_GameObject* object, int32_t key, int32_t word)
{
    if (!object || key == IO_C_NoOwnerKey)
        return false;
    const uint32_t k = static_cast<uint32_t>(key);
    // A record that cannot be created may exist already, so attaching is tried next.
    if (!AI_FACTCreate(object, k) && !AI_FACTAttach(object, k))
        return false;
    AI_FACTSetInteger(object, word);
    return true;
}

bool LP_b_ReadWord(OBJ_tdst_GameObject* object, int32_t key, int32_t* word)
{
    // The flags are tested last, since they belong to the record just attached. On false, word
    // keeps its old value.
    if (!object || key == IO_C_NoOwnerKey || !AI_FACTAttach(object, static_cast<uint32_t>(key)) ||
        !AI_FACTTestFlags(object, IO_C_FactInteger))
        return false;
    *word = AI_FACTGetInteger(object);
    return true;
}

int32_t LP_i_CreateLine(OBJ_tdst_GameObject* owner, const MATH_tdst_Vector& start, const MATH_tdst_Vector& end,
                        float width, float second)
{
    const int32_t id = AI_GFXCreateDynamicHigh(owner, Beam_C_BeamEffectType);
    AI_GFXSetFlag(owner, id, 0, 1);
    AI_GFXSetFlag(owner, id, 2, 1);
    // Without a list the end points stay unset, but the other parameters are still written and the
    // id returned.
    if (GFX_tdst_List* list = AI_GFXListOf(id))
    {
        GFX_SetVectorParam(list, id, 1200, &start);
        GFX_SetVectorParam(list, id, 1201, &end);
    }
    AI_GFXSetFloatParam(owner, id, 1000, width);
    AI_GFXSetFloatParam(owner, id, 1001, second);
    AI_GFXSetIntParam(owner, id, 1100, Beam_C_BeamColour);
    AI_GFXSetMaterial(owner, id, SCR_pst_ObjectOfKey(Beam_C_MaterialObjectKey), 0);
    return id;
}

void fn_SetLeverBlocked(OBJ_tdst_GameObject* lever, int32_t flag)
{
    fn_LockLever(lever, flag);
}
