// The sound engine's function interface for a host: start-up and shutdown,
// sound events, plays, object types with their levels and volumes, the
// microphones, the output mode and the engine version.
#pragma once

#include <cstdint>

#include "sndevent.h"

// The id the authoring data gives an event, stable across builds.
typedef uint32_t SoundEventEditorId;

// What the host hands to start-up; pointer-sized words, the renderer reads
// the window from the second.
struct SND_tdstInitRecord
{
    void* hInstance;
    void* hWindow;
    const char* szSoftDirectory;
};

// An object is the host's own 32-bit value, read only through its type's
// callbacks; -1 stands for no object.
typedef uint32_t SndObject;
#define SND_C_NoObject 0xFFFFFFFFu
// A microphone is named by its engine record's address; -1 is none.
typedef uint32_t SndMicroHandle;
#define SND_C_NoMicro 0xFFFFFFFFu
// A volume line: one level shared by every object type that names it.
typedef struct SndVolumeLine* SND_tdhVolumeLine;

typedef void (*SND_tdfnObjectVector)(SndObject object, float* out);
typedef void (*SND_tdfnExtraParams)(SndObject object, SoundEventHandle event, float* pitch, float* pan,
                                    float* volume);
typedef int32_t (*SND_tdfnObjectParam)(SndObject object, int32_t number);
typedef int32_t (*SND_tdfnMultiLayerParam)(SndObject object, int32_t index, int32_t kind);
typedef int32_t (*SND_tdfnHeardByMicro)(SndObject object, SndMicroHandle micro);
typedef void (*SND_tdfnSourceVector)(SndObject object, int32_t extraId, float* out);
typedef int32_t (*SND_tdfnSourceValid)(SndObject object, int32_t extraId);
typedef int32_t (*SND_tdfnObjectRollOff)(SndObject object, float* out);
typedef void (*SND_tdfnObjectName)(SndObject object, char* text, int32_t length);
typedef void (*SND_tdfnMicroVector)(SndMicroHandle micro, float* out);

// The nine callbacks of an object type; a null entry takes the default.
struct SND_tdstObjectTypeCallbacks
{
    SND_tdfnObjectVector pfnPosition; // zero
    SND_tdfnObjectVector pfnSpeed;    // zero
    SND_tdfnExtraParams pfnExtraParams; // 1.0 each
    SND_tdfnObjectParam pfnParameter;   // 0
    SND_tdfnMultiLayerParam pfnMultiLayer; // 0; -1 invalid
    SND_tdfnHeardByMicro pfnHeardByMicro;  // 1
    SND_tdfnObjectVector pfnAxisX, pfnAxisY, pfnAxisZ; // zero
};

// Where the sources of an object are: its own sub-positions named by an
// extra id, in world or in object coordinates.
struct SND_tdstSourceCallbacks
{
    SND_tdfnSourceVector pfnPosition;
    SND_tdfnSourceVector pfnSpeed;
    SND_tdfnSourceValid pfnValid; // 0 once the object is gone
    uint32_t ulAbsolute;          // 1: world coordinates
};

// Life cycle
int32_t SND_fn_bInitSound3D(SND_tdstInitRecord* record);
void SND_fn_vDesInitSound3D();
int32_t SND_fn_bUnloadProject();

// Per frame
void SND_fn_vSynchroSound();

// Events
SoundEventEditorId SND_fn_ulGetEditorIdFromHandle(SoundEventHandle event);
// Words: request mask (1 kind, 2 loop state, 4 streaming, 8 resource flags),
// kind code, loop state, streaming class, resource flags.
void SND_fn_vGetEventInfo(SoundEventHandle event, uint32_t* info);
float SND_fn_fGetEventDuration(SoundEventHandle event);
int32_t SND_fn_bGetRollOffStaticParameter(SoundEventHandle event, float* saturation, float* clamp, float* transition,
                                          float* inaudible);

// Plays
SoundPlayId SND_fn_lPlaySoundEvent(SndObject object, int32_t objectType, SoundEventHandle event, int32_t option);
SoundPlayId SND_fn_lPlaySoundEventEx(int32_t extraId, SndObject object, int32_t objectType, SoundEventHandle event,
                                     int32_t option);
SoundPlayId SND_fn_lPlayEvent(int32_t extraId, SndObject object, int32_t objectType, SoundEventHandle event,
                              int32_t option);
void SND_fn_vStopPlay(SoundPlayId play);
void SND_fn_vStopPlayWithFade(SoundPlayId play, float fade, uint32_t shape);
void SND_fn_vStopObjectPlays(SndObject object, int32_t objectType);
void SND_fn_vStopGroupPlays(int32_t objectType, float fade, uint32_t shape);
void SND_fn_vStopAllPlays(float fade, uint32_t shape);
void SND_fn_vStopAllPlaysAtOnce();
void SND_fn_vPauseAllPlays();
void SND_fn_vResumeAllPlays();
void SND_fn_vResumeAllPlaysWithFade(float fade, uint32_t shape);
void SND_fn_vPauseObjectPlays(SndObject object, int32_t objectType);
void SND_fn_vResumeObjectPlays(SndObject object, int32_t objectType);
void SND_fn_vPauseGroupPlays(int32_t objectType);
void SND_fn_vResumeGroupPlays(int32_t objectType);
void SND_fn_vPauseOtherGroupsPlays(int32_t objectType);
void SND_fn_vResumeOtherGroupsPlays(int32_t objectType);
int32_t SND_fn_bIsPlayAlive(SoundPlayId play);
// Seconds; -1.0 no position, 0.0 still waiting to start, -2.0 unknown play.
float SND_fn_fGetPlayPosition(SoundPlayId play);

// Object types, volumes and levels
int32_t SND_fn_lRegisterObjectType(const SND_tdstObjectTypeCallbacks* callbacks, SND_tdhVolumeLine line);
void SND_fn_vSetObjectTypeName(int32_t objectType, SND_tdfnObjectName name);
void SND_fn_vSetObjectTypeRollOffCallback(int32_t objectType, SND_tdfnObjectRollOff rollOff);
void SND_fn_vSetObjectTypeSourceCallbacks(int32_t objectType, const SND_tdstSourceCallbacks* source);
SND_tdhVolumeLine SND_fn_pCreateVolumeLine();
float SND_fn_fGetVolumeLine(SND_tdhVolumeLine line);
void SND_fn_vSetVolumeLine(SND_tdhVolumeLine line, float value);
float SND_fn_fGetObjectTypeLevel(int32_t objectType);
void SND_fn_vSetObjectTypeLevel(int32_t objectType, float level);
float SND_fn_fGetObjectVolume(SndObject object, int32_t objectType);
void SND_fn_vSetObjectVolume(SndObject object, int32_t objectType, float volume);
SoundEventHandle SND_fn_hGetObjectTypeLastEvent(int32_t objectType);
void SND_fn_vSetMultiTrackChannel(float value, float fade, uint32_t shape, uint32_t channel, uint32_t fifth);

// Listening
SndMicroHandle SND_fn_hCreateMicro();
void SND_fn_vDestroyAllMicros();
// Position, speed, first and second orientation.
void SND_fn_vSetMicroCallbacks(SND_tdfnMicroVector position, SND_tdfnMicroVector speed, SND_tdfnMicroVector front,
                               SND_tdfnMicroVector second);
void SND_fn_vSetDopplerParameter(float factor);

// Output mode and version
int32_t SND_fn_bSetOutputMode(uint32_t mode);
int32_t SND_fn_lGetOutputMode();
void SND_fn_vGetEngineVersion(int32_t* major, int32_t* minor, int32_t* build);

// Entry points kept for the tools; they answer 0 and touch nothing.
int32_t SND_fn_bIsScriptModeUsed();
uint32_t SND_fn_ulGetNumberOfSoundEventGroup();
int32_t SND_fn_bGetSoundEventNameFromEditorId(uint32_t editorId, char* name, uint32_t size);
uint32_t SND_fn_ulGetListOfSoundEventNameInGroup(uint32_t group, char** names, uint32_t count);

#include "sndplay.h"
