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
// No music manager yet: no music plays.
[[gnu::weak]] float SOUND_f_GetMusicPlayPosition()
{
    return -1.0f;
}

[[gnu::weak]] bool SOUND_IsPlaying(int32_t)
{
    return false;
}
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
[[gnu::weak]] uint32_t SND_fn_hGetSoundEventHandleFromEditorId(uint32_t)
{
    return 0;
}

// Without a sound engine there is no sound language to choose.
void SOUND_SetupLanguage() {}

// Without a sound engine nothing plays.
int32_t SOUND_PlayEventByIdEx(int32_t, OBJ_tdst_GameObject*, int32_t, uint32_t, int32_t)
{
    return -1;
}

// No sound plays before the binding exists: a rewind has nothing to stop.
[[gnu::weak]] void SOUND_SetNotRewinding(int32_t) {}
void SOUND_AfterRewind(int64_t) {}

// Without a sound engine nothing plays: starting, stopping, pausing and the
// per-frame managers have nothing to act on, and no fade runs.
void SOUND_Startup() {}
void SOUND_Shutdown() {}
[[gnu::weak]] void SOUND_StopAll() {}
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

// Until the binding exists every group, volume and play answers as with
// sound off: nothing plays, levels and volumes read 0, no event is held.
// Weak, so that a test program can put a double in place.
[[gnu::weak]] int32_t SOUND_PlayEvent(OBJ_tdst_GameObject*, int32_t, uint32_t, int32_t)
{
    return -1;
}
[[gnu::weak]] bool SOUND_IsOutputMode1()
{
    return true;
}
[[gnu::weak]] void SOUND_SetOutputMode1(int32_t) {}
[[gnu::weak]] float SOUND_GetGroupVolume(int32_t)
{
    return 0.0f;
}
[[gnu::weak]] void SOUND_SetGroupVolume(int32_t, float) {}
[[gnu::weak]] float SOUND_GetGroupLevel(int32_t)
{
    return 0.0f;
}
[[gnu::weak]] void SOUND_SetGroupLevel(int32_t, float) {}
[[gnu::weak]] float SOUND_GetObjectVolume(OBJ_tdst_GameObject*, int32_t)
{
    return 0.0f;
}
[[gnu::weak]] void SOUND_SetObjectVolume(OBJ_tdst_GameObject*, int32_t, float) {}
[[gnu::weak]] void SOUND_ClearObjectVolume(OBJ_tdst_GameObject*, int32_t) {}
[[gnu::weak]] void SOUND_SetDopplerFactor(float) {}
[[gnu::weak]] void SOUND_SetMultiTrackChannel(float, float, int32_t) {}
[[gnu::weak]] bool SOUND_ChangeSubMap(int32_t)
{
    return false;
}
[[gnu::weak]] void SOUND_StopGroup(int32_t) {}
[[gnu::weak]] int32_t SOUND_GetGroupEventId(int32_t)
{
    return -1;
}
[[gnu::weak]] void SOUND_PauseGroup(int32_t) {}
[[gnu::weak]] void SOUND_ResumeGroup(int32_t) {}
[[gnu::weak]] void SOUND_PauseAllButGroup(int32_t) {}
[[gnu::weak]] void SOUND_ResumeAllButGroup(int32_t) {}
[[gnu::weak]] void SOUND_PauseObject(OBJ_tdst_GameObject*, int32_t) {}
[[gnu::weak]] void SOUND_ResumeObject(OBJ_tdst_GameObject*, int32_t) {}
[[gnu::weak]] void SOUND_SetObjectSoundParam(OBJ_tdst_GameObject*, int32_t) {}
[[gnu::weak]] void SOUND_StartGlobalLevelFade(float, float) {}
[[gnu::weak]] void SOUND_StopAllWithFade(float, int32_t) {}
[[gnu::weak]] void SOUND_StopGroupWithFade(int32_t, float, int32_t) {}
[[gnu::weak]] float SND_fn_fGetPlayPosition(int32_t)
{
    return -2.0f;
}

// No listener, music or voice manager runs yet: the one instance of each
// keeps what it is given and plays nothing.
[[gnu::weak]] CSoundListener* CSoundListener::GetInstance()
{
    static CSoundListener s_Listener;
    return &s_Listener;
}
[[gnu::weak]] void CSoundListener::SetObject(OBJ_tdst_GameObject*) {}
[[gnu::weak]] void CSoundListener::SetObjects(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, float) {}

[[gnu::weak]] CMusicManager* CMusicManager::GetInstance()
{
    static CMusicManager s_Music;
    return &s_Music;
}
[[gnu::weak]] int32_t CMusicManager::PlayKind(int32_t)
{
    return -1;
}
[[gnu::weak]] int32_t CMusicManager::SetMusicEvent(int32_t, uint32_t)
{
    return -1;
}
[[gnu::weak]] void CMusicManager::Stop(int32_t) {}
[[gnu::weak]] int32_t CMusicManager::PlayDirect(uint32_t)
{
    return -1;
}

[[gnu::weak]] CVoiceManager* CVoiceManager::GetInstance()
{
    static CVoiceManager s_Voices;
    return &s_Voices;
}
[[gnu::weak]] int32_t CVoiceManager::AddVoiceList(OBJ_tdst_GameObject*, int32_t, int32_t, const uint32_t*, int32_t)
{
    return 0;
}
[[gnu::weak]] void CVoiceManager::RemoveVoiceList(int32_t) {}
[[gnu::weak]] void CVoiceManager::LoadBank(int32_t) {}
[[gnu::weak]] void CVoiceManager::UnloadBank(int32_t) {}
[[gnu::weak]] void CVoiceManager::LoadOnlyBank(int32_t) {}
[[gnu::weak]] bool CVoiceManager::IsBankReady(int32_t)
{
    return false;
}
[[gnu::weak]] void CVoiceManager::PlayVoice(OBJ_tdst_GameObject*, int32_t, int32_t, int32_t, float) {}
[[gnu::weak]] void CVoiceManager::QueueVoice(OBJ_tdst_GameObject*, uint32_t, int32_t, float) {}
[[gnu::weak]] void CVoiceManager::SkipVoice(int32_t) {}
[[gnu::weak]] int32_t CVoiceManager::StopCurrentVoice(int32_t)
{
    return 0;
}
