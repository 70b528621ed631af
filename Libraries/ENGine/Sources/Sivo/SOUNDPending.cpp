// The sound binding is built by a later issue; its editor-id switch exists
// meanwhile so that a streamed read can set it.
#include "SOUNDbinding.h"

int32_t SOUND_gb_EditorIdMode = 0;

#include "Math/MATHstruct.h"
#include "base/memory/Allocator.h"

// No play exists until the sound binding does; the record holds nothing of
// the binding yet, so freeing it is all there is to do.
void SOUND_StopObject(OBJ_tdst_GameObject*) {}
void SOUND_FreeSoundParam(OBJ_tdst_SoundParam* record)
{
    nok::Free(record);
}

// Without a sound engine nothing plays, nothing is listened to and no voice
// list is kept. Weak, so that a test program can put a double in place.
int32_t SOUND_gb_SoundDisabled = 0;
[[gnu::weak]] int32_t SOUND_PlayEventEx(int32_t, OBJ_tdst_GameObject*, uint32_t, uint32_t, int32_t)
{
    return -1;
}
[[gnu::weak]] void SOUND_StopPlay(int32_t, float) {}
[[gnu::weak]] void SOUND_GetListenerPosition(MATH_tdst_Vector* out)
{
    *out = {0.0f, 0.0f, 0.0f};
}
[[gnu::weak]] void SOUND_SetMusicEvent(uint32_t, uint32_t) {}
[[gnu::weak]] bool SOUND_AddVoiceList(OBJ_tdst_GameObject*, uint32_t, uint32_t, const uint32_t*, int32_t)
{
    return false;
}
[[gnu::weak]] void SOUND_RemoveVoiceList(uint32_t) {}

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
