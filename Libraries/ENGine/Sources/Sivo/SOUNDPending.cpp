// The sound binding is built by a later issue; its editor-id switch exists
// meanwhile so that a streamed read can set it.
#include "SOUNDbinding.h"

int32_t SOUND_gb_EditorIdMode = 0;

#include "base/memory/Allocator.h"

// No play exists until the sound binding does; the record holds nothing of
// the binding yet, so freeing it is all there is to do.
void SOUND_StopObject(OBJ_tdst_GameObject*) {}
void SOUND_FreeSoundParam(OBJ_tdst_SoundParam* record)
{
    nok::Free(record);
}

// Without a sound engine no bank set is ever loading or unloading.
int32_t SOUND_gb_SoundOn = 0;
void SOUND_RequestBankSet(const char*, int32_t) {}
void SOUND_ProcessBankSetRequests() {}
void SOUND_ProgressBankSets() {}
int32_t SOUND_i_BankSetState(const char*, int32_t)
{
    return 0;
}
// No sound engine exists yet: no event has a handle.
uint32_t SND_fn_hGetSoundEventHandleFromEditorId(uint32_t)
{
    return 0;
}

// No sound plays before the binding exists: a rewind has nothing to stop.
void SOUND_SetNotRewinding(int32_t) {}
void SOUND_AfterRewind(int64_t) {}
