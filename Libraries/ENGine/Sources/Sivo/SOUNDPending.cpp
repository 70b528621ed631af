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

// Without a sound engine nothing plays: starting, stopping, pausing and the
// per-frame managers have nothing to act on, and no fade runs.
void SOUND_Startup() {}
void SOUND_Shutdown() {}
void SOUND_StopAll() {}
void SOUND_PauseAll() {}
void SOUND_ResumeAll() {}
void SOUND_Synchronize() {}
void SOUND_UpdateMusic() {}
void SOUND_UpdateVoices() {}
void SOUND_AdvanceLevelFade() {}
void SOUND_TrimHistory() {}
int32_t SOUND_StartLevelFade(float, float)
{
    return 0;
}
void SOUND_ResetMusic() {}
void SOUND_ClearVoices() {}
