// Owner-key state: the factory record under an object's owner key. A bad
// or missing record never ends the game: it is reported to the script trace
// and the object keeps its initial state.
#include "OwnerKeyState.h"

#include "AIfunctions_fact.h"
#include "AIlog.h"
#include "AIstruct.h"
#include "ObjectsPrivate.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"

#include <cstring>

int32_t IO_i_OwnerKey(OBJ_tdst_GameObject* object, uint32_t ownerOffset)
{
    const char* p = IO_pc_ObjectVar(object, ownerOffset, 4);
    int32_t key = IO_C_NoOwnerKey;
    if (p)
        std::memcpy(&key, p, sizeof key);
    return key;
}

bool IO_b_OwnerAttachForSave(OBJ_tdst_GameObject* object, int32_t key)
{
    if (key == IO_C_NoOwnerKey)
        return false;
    // Attach the existing record first; create one only when there is none.
    const uint32_t k = static_cast<uint32_t>(key);
    if (AI_FACTAttach(object, k) || AI_FACTCreate(object, k))
        return true;
    EmptyRoutine("IO : no factory record could be had for owner key 0x%08x", k);
    return false;
}

bool IO_b_OwnerAttachForLoad(OBJ_tdst_GameObject* object, int32_t key)
{
    return key != IO_C_NoOwnerKey && AI_FACTAttach(object, static_cast<uint32_t>(key)) != 0;
}

namespace
{
bool WordInRange(int32_t word)
{
    if (word >= 0 && word < IO_C_FactWords)
        return true;
    EmptyRoutine("IO : factory word %d is not in the record", word);
    return false;
}

// A word the store may be asked for: in the record, with a record attached.
bool Usable(OBJ_tdst_GameObject* object, int32_t word)
{
    const AI_tdst_Instance* in = AI_ActorCodeToInstance(object);
    return WordInRange(word) && in && in->pst_FactoryData;
}
} // namespace

bool IO_b_OwnerSetWord(OBJ_tdst_GameObject* object, int32_t word, int32_t value)
{
    if (!Usable(object, word))
        return false;
    AI_FACTSetValue(object, word, value);
    return true;
}

bool IO_b_OwnerGetWord(OBJ_tdst_GameObject* object, int32_t word, int32_t* out)
{
    if (!Usable(object, word))
        return false;
    *out = AI_FACTGetValue(object, word);
    return true;
}

bool IO_b_OwnerSetFloatWord(OBJ_tdst_GameObject* object, int32_t word, float value)
{
    if (!Usable(object, word))
        return false;
    AI_FACTSetFloatValue(object, word, value);
    return true;
}

bool IO_b_OwnerGetFloatWord(OBJ_tdst_GameObject* object, int32_t word, float* out)
{
    if (!Usable(object, word))
        return false;
    *out = AI_FACTGetFloatValue(object, word);
    return true;
}

void fn_SaveOwnerState(OBJ_tdst_GameObject* object, const IO_tdst_OwnerModel& model)
{
    SCR_tdst_ProcGuard guard(object);
    if (!guard)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    const int32_t key = IO_i_OwnerKey(o, model.ul_OwnerOffset);
    if (key == IO_C_NoOwnerKey)
    {
        if (model.sz_MissingKeyReport)
            EmptyRoutine("%s", model.sz_MissingKeyReport);
        return;
    }
    if (!IO_b_OwnerAttachForSave(o, key))
        return;
    IO_tdst_OwnerWords words;
    model.pfn_Words(o, guard.Vars(), &words);
    AI_FACTSetInteger(o, words.i_Integer);
    if (words.b_Position)
        AI_FACTSetPosition(o, &words.st_Position);
}

bool fn_LoadOwnerState(OBJ_tdst_GameObject* object, const IO_tdst_OwnerModel& model)
{
    SCR_tdst_ProcGuard guard(object);
    if (!guard)
        return false;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    const int32_t key = IO_i_OwnerKey(o, model.ul_OwnerOffset);
    if (key == IO_C_NoOwnerKey)
    {
        if (model.sz_MissingKeyReport)
            EmptyRoutine("%s", model.sz_MissingKeyReport);
        return false;
    }
    // No record, or one never written (or cleared by a restart): the
    // initial state stands.
    if (!IO_b_OwnerAttachForLoad(o, key) || !AI_FACTTestFlags(o, IO_C_FactInteger))
        return false;
    IO_tdst_OwnerWords words;
    words.i_Integer = AI_FACTGetInteger(o);
    // The position words are read only under their own flag, even in models
    // that always write them with the integer: a record whose position was
    // never written holds nothing there to read.
    if (model.b_KeepsPosition && AI_FACTTestFlags(o, IO_C_FactPosition))
    {
        AI_FACTGetPosition(o, &words.st_Position);
        words.b_Position = true;
    }
    if (model.pfn_Apply(o, guard.Vars(), words))
        return true;
    EmptyRoutine("IO : the record of owner key 0x%08x is damaged; the object keeps its initial state",
                 static_cast<uint32_t>(key));
    return false;
}
