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
