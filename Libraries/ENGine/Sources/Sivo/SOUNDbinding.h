// The sound binding's switches that the bigfile reader sets.
#pragma once

#include <cstdint>

// While set, sound keys in loaded data are editor ids. A streamed read turns
// it on; nothing here turns it off.
extern int32_t SOUND_gb_EditorIdMode;

struct OBJ_tdst_GameObject;
struct OBJ_tdst_SoundParam;

// Stops the object's plays in sound groups 1 and 2.
void SOUND_StopObject(OBJ_tdst_GameObject* object);
// Frees a SoundParam record with what the sound binding keeps in it.
void SOUND_FreeSoundParam(OBJ_tdst_SoundParam* record);

struct MATH_tdst_Vector;
// Non-zero while sound is on but disabled: nothing plays.
extern int32_t SOUND_gb_SoundDisabled;
// Plays a sound event: first -1 plays it without an object, 1 on the
// object; group 1 is the voices, 2 and any other the effects. With force 0
// a play is refused while plays are not allowed (during a rewind) and an
// effects play is kept in the rewind history. The play id, -1 when refused.
int32_t SOUND_PlayEventEx(int32_t first, OBJ_tdst_GameObject* object, uint32_t group, uint32_t event, int32_t force);
// Whether a play id still sounds.
bool SOUND_IsPlaying(int32_t play);
// Stops a play, fading out over the seconds given.
void SOUND_StopPlay(int32_t play, float fade);
// Where the sound listener stands.
void SOUND_GetListenerPosition(MATH_tdst_Vector* out);
// The play position in seconds of the music being played: -1 when the music
// manager plays no music kind (7), has no play id or its sound no longer plays.
float SOUND_f_GetMusicPlayPosition();
// Hands a music event of a music kind (0, 3, 4, 5) to the music manager.
void SOUND_SetMusicEvent(uint32_t kind, uint32_t event);
// The voice manager's lists of voice lines, at most 19: false when the list
// was not registered. The events are handles, or editor ids with handles 0.
bool SOUND_AddVoiceList(OBJ_tdst_GameObject* object, uint32_t key, uint32_t count, const uint32_t* events,
                        int32_t handles);
void SOUND_RemoveVoiceList(uint32_t key);

// Non-zero while the sound engine runs.
extern int32_t SOUND_gb_SoundOn;
// Sound bank sets, named after their world list: a load or unload request,
// the processing of the queued requests, one step of the engine's work on
// them, and the state of a set (load: 2 while loading; unload: 1 while
// unloading).
void SOUND_RequestBankSet(const char* name, int32_t load);
void SOUND_ProcessBankSetRequests();
void SOUND_ProgressBankSets();
int32_t SOUND_i_BankSetState(const char* name, int32_t load);
// The handle of the sound event with that editor id; 0 when none.
uint32_t SND_fn_hGetSoundEventHandleFromEditorId(uint32_t editorId);

// Chooses the sound language again from the text language.
void SOUND_SetupLanguage();

// Starts a sound event on an object in a sound group; the play id, -1 when
// nothing started.
int32_t SOUND_PlayEventByIdEx(int32_t kind, OBJ_tdst_GameObject* object, int32_t group, uint32_t event, int32_t flags);

// What the rewind recorder tells the sound engine: 0 while a rewind plays,
// 1 after; and, once the clock has gone back to `time` (microseconds), the
// sounds started after it stop and the rest resume.
void SOUND_SetNotRewinding(int32_t notRewinding);
void SOUND_AfterRewind(int64_t time);

// Start-up and shut-down of the sound binding with the engine.
void SOUND_Startup();
void SOUND_Shutdown();
// Every play: stopped, paused, resumed.
void SOUND_StopAll();
void SOUND_PauseAll();
void SOUND_ResumeAll();
// Hands the queued changes to the sound engine.
void SOUND_Synchronize();
// The per-frame managers: music, voices, the global level fade and the play
// history.
void SOUND_UpdateMusic();
void SOUND_UpdateVoices();
void SOUND_AdvanceLevelFade();
void SOUND_TrimHistory();
// Starts the global level fade towards the level over the duration (s);
// what the fade's start returns.
int32_t SOUND_StartLevelFade(float level, float duration);
// A world reset: music back to its start, every voice cleared.
void SOUND_ResetMusic();
void SOUND_ClearVoices();
