// The puzzles' saved word in the factory record of their owner key.
#include "AIfunctions_fact.h"
#include "OwnerKeyState.h"
#include "PuzzlePrivate.h"
#include "SCRbuiltins.h"

// Tries to create the record first and attaches to an existing one only when that fails; nothing
// is written unless one succeeds.
bool LP_b_SaveWord(OBJ_tdst_GameObject* object, int32_t key, int32_t word)
{
    if (!object || key == IO_C_NoOwnerKey)
        return false;
    const uint32_t k = static_cast<uint32_t>(key);
    if (!AI_FACTCreate(object, k) && !AI_FACTAttach(object, k))
        return false;
    AI_FACTSetInteger(object, word);
    return true;
}

// A record without the integer flag counts as unread, and *word keeps its old value on failure.
bool LP_b_ReadWord(OBJ_tdst_GameObject* object, int32_t key, int32_t* word)
{
    if (!object || key == IO_C_NoOwnerKey || !AI_FACTAttach(object, static_cast<uint32_t>(key)) ||
        !AI_FACTTestFlags(object, IO_C_FactInteger))
        return false;
    *word = AI_FACTGetInteger(object);
    return true;
}
