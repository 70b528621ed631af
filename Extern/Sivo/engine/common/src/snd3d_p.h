// The sound-3D layer's own records: object types, volume overrides, plays
// and the microphone list, shared by its files.
#pragma once

#include <cstdint>

#include "Ptr32.h"
#include "snd3d.h"
#include "sndopt.h"
#include "sndres.h"

#define SND_C_MaxPlays 65
#define SND_C_MaxMicros 2
// Events point at each other; a chain deeper than this is a loop in the data.
#define SND_C_MaxEventDepth 8
#define SND_C_DefaultTime static_cast<SndReal>(-0x10000) // the project's default fade
#define SND_C_UnsetDistance static_cast<SndReal>(-2)

// A fade measured by an engine timer; no timer (-2) means none runs.
struct SndTimedFade
{
    SND_tdhTimer hTimer = SND_C_NoTimer;
    SndReal rDuration = 0;
    SndReal rOffset = 0;
    uint32_t ulShape = 0;
};

// A level moving from start to target; state 0 none, 1 rising, 2 falling.
struct SndLevelFade
{
    SndReal rStart = 0;
    SndReal rTarget = 0;
    uint32_t ulState = 0;
    SndTimedFade stFade;
};

struct SndVolumeOverride
{
    SndObject ulObject;
    SndLevelFade stVolume;
    SndVolumeOverride* pNext;
    SndVolumeOverride* pPrevious;
};

struct SndVolumeLine
{
    SndReal rValue;
    SndVolumeLine* pNext;
};

struct SndObjectType
{
    SND_tdstObjectTypeCallbacks stCallbacks;
    SND_tdstSourceCallbacks stSource;
    SndVolumeLine* pVolumeLine;
    SND_tdfnObjectName pfnName;
    SND_tdfnObjectRollOff pfnRollOff;
    SoundEventHandle hLastEvent;
    SndLevelFade stLevel;
    SndVolumeOverride* pOverrideHead;
    SndVolumeOverride* pOverrideTail;
    uint32_t ulOverrideCount;
};

enum : uint32_t
{
    SND_C_PlayLeaf = 1,
    SND_C_PlaySwitch = 2,
    SND_C_PlayStopNGo = 3,
};

struct SndPlay
{
    uint32_t ulObjectValid;
    uint32_t ulStopped;
    SndEvent* pEvent;
    int32_t lExtraId;
    SndObject ulObject;
    int32_t lObjectType;
    SoundPlayId lId; // -1 for a sub-play
    uint32_t ulKind;
    int32_t lInstance; // a switch: its current value
    ResourcePlayHandle hResourcePlay;
    SndPlay* pSubPlay; // switch and StopNGo
    SndReal rPitch;
    SndResRecord* pResource;
    SndPar stBasePar; // the 3D parameters last computed for it
    SndTimedFade stFadeIn;
    uint32_t ulWaitingForVoice;
    SndTimedFade stFadeOut;
    SoundPlayId* plCollected; // StopNGo: the plays it waits for
    uint32_t ulCollectedCount;
    SndPlay* pNext;
    SndPlay* pPrevious;
    uint32_t ulInList;
    uint32_t ulStartParamsFetched;
    uint32_t ulPauseFadeState;
    SndTimedFade stPauseFade;
    int32_t lPauseCount;
    uint32_t ulResumePending;
    int64_t llGroupVolume; // line + level + object volume it was last composed with
};

// Engine state
bool SND_fn_bIsSound3DInitialised();
// Held for a scope by the interface functions; not taken before start-up.
struct SndEngineLock
{
    bool bHeld;
    SndEngineLock(const char* file, int32_t line);
    ~SndEngineLock();
    SndEngineLock(const SndEngineLock&) = delete;
    SndEngineLock& operator=(const SndEngineLock&) = delete;
};
SndEvent* SND_fn_pEventOf(SoundEventHandle event);
SoundEventHandle SND_fn_hHandleOf(const SndEvent* event);
inline bool SND_fn_bIsLeafKind(uint32_t kind)
{
    return kind == 1 || (kind >= 5 && kind <= 7) || kind == 9;
}
SndReal SND_fn_rFloatToReal(float value);
// A reference word of an event record: 0 and -1 name nothing.
template <class T> inline T* RecordAtWord(uint32_t word)
{
    return word == 0 || word == 0xFFFFFFFFu ? nullptr : host::FromAddr32<T>(word);
}
// A switch event's entries: pairs {editor id, value}.
inline const uint32_t* SwitchEntries(const SndEvent* event, uint32_t* count)
{
    *count = event->aulWord[6];
    return *count != 0 ? host::FromAddr32<const uint32_t>(event->aulWord[5]) : nullptr;
}

// Object types (sndobjtype.cpp)
void InitObjectTypes();
void FreeObjectTypes();
void FreeVolumeLines();
uint32_t GetObjectTypeCount();
// Null outside the table; the table may move when a type is registered.
SndObjectType* GetObjectType(int32_t index);
SndReal ReadLevelFade(SndLevelFade* level);
SndReal CurrentObjectTypeLevel(int32_t index);
SndReal CurrentObjectVolume(int32_t index, SndObject object);
void SND_fn_vFadeObjectTypeLevel(int32_t index, SndReal target, SndReal time, uint32_t shape);
void SND_fn_vFadeObjectVolume(int32_t index, SndObject object, SndReal target, SndReal time, uint32_t shape);
void RemoveObjectVolume(int32_t index, SndObject object);
void ResetObjectTypeLevel(int32_t index);
void ForgetLastEvent(SoundEventHandle event);

// Timed fades
void StartTimedFade(SndTimedFade* fade, SndReal duration, uint32_t shape);
void CancelTimedFade(SndTimedFade* fade);
SndReal TimedFadeElapsed(const SndTimedFade* fade);
inline bool TimedFadeRuns(const SndTimedFade* fade)
{
    return fade->hTimer != SND_C_NoTimer;
}
SndReal FloorVolume(int64_t volume);

// Plays (sndplay.cpp)
void InitPlayList();
void FreeAllPlays();
SndPlay* GetFirstPlay();
uint32_t GetPlayCount();
SndPlay* FindPlay(SoundPlayId id);
// The leaf play below a switch or StopNGo (itself for a leaf), or null.
SndPlay* LeafOfPlay(SndPlay* play);
void SetNextPlayId(SoundPlayId id);
// Launches an event by its kind; a created play comes back unlinked (null
// for the kinds that act at once).
int32_t SND_fn_bLaunchEvent(SndEvent* event, int32_t extraId, SndObject object, int32_t objectType, float fade,
                            uint32_t fadeShape, const SndPar* par, SndPlay** out);

// Listening (sndlisten.cpp)
void InitMicros();
void UpdateMicros();
void ComputeSndPar(int32_t extraId, SndObject object, int32_t objectType, SndPar* par);
void ComposePlayPar(SndPlay* play, SndPar* par);
// The group's line, level and object volume that a play of the type and
// object hears now (unfloored sum).
int64_t GroupVolumeOf(int32_t objectType, SndObject object);
int32_t NewInstanceNumber(const SndEvent* event, SndObject object, int32_t objectType);
