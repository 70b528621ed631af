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

// Sound group: 0 music, 1 voices, 2 effects. A sound event is its editor id;
// a play is named by its id, -1 for none. Music kinds 0-6, 6 the overlay.
using SoundGroup = int32_t;
using SoundEventEditorId = uint32_t;
using SoundPlayId = int32_t;
using MusicKind = int32_t;

// Plays a sound event in group 0 (music, without object), 1 (voices) or 2
// (effects) on the object. Nothing plays while sound is off or disabled, or,
// unless forced, while plays are not allowed (a rewind); an unforced
// effects play is kept for the rewind. The play id, -1 when not played.
SoundPlayId SOUND_PlayEvent(OBJ_tdst_GameObject* object, SoundGroup group, SoundEventEditorId event, int32_t forced);
// The renderer's output mode 1: true also while sound is off; the setter
// selects mode 1 whatever it is given.
bool SOUND_IsOutputMode1();
void SOUND_SetOutputMode1(int32_t ignored);
// Volumes and levels per sound group (0 while sound is off); level group 7
// is every group, and setting a level cancels its fade.
float SOUND_GetGroupVolume(int32_t group);
void SOUND_SetGroupVolume(int32_t group, float volume);
float SOUND_GetGroupLevel(int32_t group);
void SOUND_SetGroupLevel(int32_t group, float level);
// An object's volume override in a group: 0 when none; setting 0 removes it.
float SOUND_GetObjectVolume(OBJ_tdst_GameObject* object, int32_t group);
void SOUND_SetObjectVolume(OBJ_tdst_GameObject* object, int32_t group, float volume);
void SOUND_ClearObjectVolume(OBJ_tdst_GameObject* object, int32_t group);
void SOUND_SetDopplerFactor(float factor);
void SOUND_SetMultiTrackChannel(float value1, float value2, int32_t channel);
// False while sound is off.
bool SOUND_ChangeSubMap(int32_t subMap);
// Stops the group's plays at once, cancels its level fade, level 0.
void SOUND_StopGroup(int32_t group);
// Editor id of the event the group's object type holds; -1 when none.
int32_t SOUND_GetGroupEventId(int32_t group);
void SOUND_PauseGroup(int32_t group);
void SOUND_ResumeGroup(int32_t group);
void SOUND_PauseAllButGroup(int32_t group);
void SOUND_ResumeAllButGroup(int32_t group);
// One object's plays in a group (null: the plays without object).
void SOUND_PauseObject(OBJ_tdst_GameObject* object, int32_t group);
void SOUND_ResumeObject(OBJ_tdst_GameObject* object, int32_t group);
void SOUND_SetObjectSoundParam(OBJ_tdst_GameObject* object, int32_t value);
// The global level from its present value to the target over the seconds.
void SOUND_StartGlobalLevelFade(float target, float duration);
// Every play stopped and every group's level 0; one group's plays faded out
// and its level reset. The last two values are the binding's own.
void SOUND_StopAllWithFade(float value, int32_t mode);
void SOUND_StopGroupWithFade(int32_t group, float value, int32_t mode);
// Playback position of a play in seconds: -1 when not available, -2 for an
// unknown play.
float SND_fn_fGetPlayPosition(int32_t play);

// Where the sound is heard from: one object, or a point between two.
class CSoundListener
{
public:
    static CSoundListener* GetInstance();
    void SetObject(OBJ_tdst_GameObject* object);
    void SetObjects(OBJ_tdst_GameObject* first, OBJ_tdst_GameObject* second, float factor);

    // The object the listener takes its orientation from; null: its own.
    OBJ_tdst_GameObject* m_pst_OrientationObject = nullptr;
};

// A music channel; it plays while its kind is below 7, its play id is not
// -1 and the play still sounds.
struct SOUND_tdst_MusicChannel
{
    MusicKind i_Kind = 7; // 0-6, 6 the overlay; 7 none
    uint32_t ul_Event = 0;
    int32_t i_PlayId = -1;
};

// Music by kind: a table of music events, the current channel and the
// overlay played over it.
class CMusicManager
{
public:
    static constexpr int32_t KindOverlay = 6;
    static constexpr int32_t KindNone = 7;

    static CMusicManager* GetInstance();
    // Plays the music of the kind unless it already plays: the play id, -1.
    SoundPlayId PlayKind(MusicKind kind);
    // Stores the kind's event (6 plays at once, 0 when no or other music
    // plays): the play id, -1.
    SoundPlayId SetMusicEvent(MusicKind kind, SoundEventEditorId event);
    // Fades the kind's music out over 1 s when it plays.
    void Stop(int32_t kind);
    // Ends the cross-fade, moves its first channel into the second and plays
    // the event in group 0 on the first with no kind (7): the play id, -1.
    int32_t PlayDirect(uint32_t event);

    SOUND_tdst_MusicChannel m_st_Current;
    SOUND_tdst_MusicChannel m_st_Overlay;
};

// A queued voice line.
struct SOUND_tdst_VoiceLine
{
    OBJ_tdst_GameObject* pst_Object = nullptr;
    uint32_t ul_Event = 0;
    int32_t i_PlayId = -1;
    float f_Time = 0.0f;
};

// Voice lists by bank number (at most 19) and the ring of queued lines.
class CVoiceManager
{
public:
    static constexpr uint32_t MaxLists = 19;
    static constexpr uint32_t RingSize = 10;

    static CVoiceManager* GetInstance();
    // Registers a copy of the first count events: the new list count; the
    // count unchanged when the 19 lists are taken.
    int32_t AddVoiceList(OBJ_tdst_GameObject* owner, int32_t bank, int32_t count, const uint32_t* events,
                         int32_t handles);
    void RemoveVoiceList(int32_t bank);
    void LoadBank(int32_t bank);
    void UnloadBank(int32_t bank);
    // Unloads every other loaded voice bank set and loads this one.
    void LoadOnlyBank(int32_t bank);
    // Bank state 0 (none needed) or 4 (loaded).
    bool IsBankReady(int32_t bank);
    // Queues line `line` of the bank's list; nothing for an unknown list, a
    // line not below its count or a null event.
    void PlayVoice(OBJ_tdst_GameObject* object, int32_t bank, int32_t line, int32_t mode, float delay);
    // Modes: 0 append, 1 interrupt the current line, 2 skip it then append,
    // 3 insert after it.
    void QueueVoice(OBJ_tdst_GameObject* object, uint32_t event, int32_t mode, float delay);
    // Stops the playing line (0.03 s fade) and drops every queued one.
    void SkipVoice(int32_t fade);
    // Stops the playing line (0.03 s fade): 1 when one played.
    int32_t StopCurrentVoice(int32_t fade);

    SOUND_tdst_VoiceLine m_ast_Ring[RingSize];
    uint32_t m_ul_Read = 0;
    uint32_t m_ul_Write = 0;
};
