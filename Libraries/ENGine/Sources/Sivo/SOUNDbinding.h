// The sound binding: how the engine and the scripts play sound events on
// game objects, by sound group, and what they ask of the sound engine.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct OBJ_tdst_SoundParam;
struct MATH_tdst_Vector;

// A sound group: 0 music (played without an object), 1 voices, 2 and any
// other value effects; 7 means all three only in SOUND_SetGroupLevel.
typedef int32_t SoundGroup;
enum : SoundGroup
{
    SOUND_C_GroupMusic = 0,
    SOUND_C_GroupVoices = 1,
    SOUND_C_GroupEffects = 2,
    SOUND_C_GroupAll = 7,
};

// Non-zero while the sound engine runs.
extern int32_t SOUND_gb_SoundOn;
// Non-zero when the application runs without sound: nothing plays.
extern int32_t SOUND_gb_SoundDisabled;
// While set, event arguments are editor ids turned into handles at every
// call. A streamed read turns it on, and so does the end of start-up.
extern int32_t SOUND_gb_EditorIdMode;
// Cleared by the rewind recorder while it rewinds: unforced plays are refused.
extern int32_t SOUND_gb_PlaysAllowed;

// Plays; each returns the play id, -1 when refused.
int32_t SOUND_PlayEvent(OBJ_tdst_GameObject* object, SoundGroup group, uint32_t event, int32_t force);
int32_t SOUND_PlayEventById(OBJ_tdst_GameObject* object, SoundGroup group, uint32_t event, int32_t force);
// extraId -1 plays without object (and unrecorded).
int32_t SOUND_PlayEventEx(int32_t extraId, OBJ_tdst_GameObject* object, SoundGroup group, uint32_t event,
                          int32_t force);
int32_t SOUND_PlayEventByIdEx(int32_t extraId, OBJ_tdst_GameObject* object, SoundGroup group, uint32_t event,
                              int32_t force);

bool SOUND_IsPlaying(int32_t play);
void SOUND_StopPlay(int32_t play, float fade);
bool SOUND_IsOutputMode1();
bool SOUND_SetOutputMode1();

void SOUND_PauseAll();
void SOUND_ResumeAll();
void SOUND_ResumeAllWithFade(float fade, uint32_t shape);
void SOUND_PauseAllButGroup(SoundGroup group);
void SOUND_ResumeAllButGroup(SoundGroup group);
void SOUND_PauseGroup(SoundGroup group);
void SOUND_ResumeGroup(SoundGroup group);
void SOUND_PauseObject(OBJ_tdst_GameObject* object, SoundGroup group);
void SOUND_ResumeObject(OBJ_tdst_GameObject* object, SoundGroup group);

float SOUND_GetGroupVolume(SoundGroup group);
void SOUND_SetGroupVolume(SoundGroup group, float value);
float SOUND_GetObjectVolume(OBJ_tdst_GameObject* object, SoundGroup group);
void SOUND_SetObjectVolume(OBJ_tdst_GameObject* object, SoundGroup group, float value);
void SOUND_ClearObjectVolume(OBJ_tdst_GameObject* object, SoundGroup group);
float SOUND_GetGroupLevel(SoundGroup group);
void SOUND_SetGroupLevel(SoundGroup group, float value);
void SOUND_SetDopplerFactor(float factor);
void SOUND_SetMultiTrackChannel(float a, float b, uint32_t c);
bool SOUND_ChangeSubMap(int32_t subMap);

void SOUND_StopAll();
void SOUND_StopAllWithFade(float fade, uint32_t shape);
void SOUND_StopObject(OBJ_tdst_GameObject* object, SoundGroup group);
// Object removal: the object's voices and effects.
void SOUND_StopObject(OBJ_tdst_GameObject* object);
void SOUND_StopGroup(SoundGroup group);
void SOUND_StopGroupWithFade(SoundGroup group, float fade, uint32_t shape);
// The editor id of the group's last event, -1 when none.
uint32_t SOUND_GetGroupEventId(SoundGroup group);

// These two answer whether sound is on or not.
float SOUND_GetEventDuration(uint32_t event);
bool SOUND_IsEventStreamed(uint32_t event);

// The effects plays of the last seconds, for the rewind.
void SOUND_RecordEffectPlay(uint32_t handle, int32_t play);
void SOUND_StopPlaysAfterNow();
void SOUND_TrimPlayHistory();

// The global extra value: the pitch input of extra-value events.
void SOUND_StartGlobalLevelFade(float target, float duration);
void SOUND_UpdateGlobalLevelFade();
float SOUND_GetGlobalLevel();

void SOUND_SetObjectSoundParam(OBJ_tdst_GameObject* object, int32_t value);
void SOUND_FreeSoundParam(OBJ_tdst_SoundParam** slot);
void SOUND_FreeSoundParam(OBJ_tdst_SoundParam* record);

// Start-up and shutdown with the engine, and the sound language.
void SOUND_Startup();
void SOUND_Shutdown();
void SOUND_SetupLanguage();
// Registers the four object types and their volume lines.
void SOUND_RegisterObjectTypes();

// The handle of the sound event with that editor id; 0 when none.
uint32_t SND_fn_hGetSoundEventHandleFromEditorId(uint32_t editorId);

// What the engine's loop, world loader, rewind and modifiers call.
// Hands the queued changes to the sound engine.
void SOUND_Synchronize();
void SOUND_UpdateMusic();
void SOUND_UpdateVoices();
void SOUND_AdvanceLevelFade();
void SOUND_TrimHistory();
// Starts the global level fade; answers 0.
int32_t SOUND_StartLevelFade(float level, float duration);
void SOUND_ResetMusic();
void SOUND_ClearVoices();
// 0 while a rewind plays, 1 after; once the clock has gone back, the sounds
// started after it stop and the rest resume.
void SOUND_SetNotRewinding(int32_t notRewinding);
void SOUND_AfterRewind(int64_t time);
void SOUND_GetListenerPosition(MATH_tdst_Vector* out);
// The play position in seconds of the current music: -1 when none plays.
float SOUND_f_GetMusicPlayPosition();
void SOUND_SetMusicEvent(uint32_t kind, uint32_t event);
// Voice lists of the voice manager; false when not registered. With handles
// set the events need no bank of their own.
bool SOUND_AddVoiceList(OBJ_tdst_GameObject* object, uint32_t key, uint32_t count, const uint32_t* events,
                        int32_t handles);
void SOUND_RemoveVoiceList(uint32_t key);
// Bank sets named after their world list: a request (load 1, unload 0),
// the start of the queued requests, one step of the engine's work, and the
// state of a set (load: 2 while loading; unload: 1 while unloading).
void SOUND_RequestBankSet(const char* name, int32_t load);
void SOUND_ProcessBankSetRequests();
void SOUND_ProgressBankSets();
int32_t SOUND_i_BankSetState(const char* name, int32_t load);

// Playback position of a play in seconds: -1 when not available, -2 for an
// unknown play.
float SND_fn_fGetPlayPosition(int32_t play);

// The names the script built-ins give the binding's values.
using SoundEventEditorId = uint32_t;
using SoundPlayId = int32_t;
using MusicKind = int32_t;
