// The resource layer: the play list through which the engine's plays reach
// the players of each resource type, and the loading of resource records.
// The banks and maps allocate the records; this layer gives them meaning.
#pragma once

#include <cstdint>

#include "sndchannel.h"
#include "sndmath.h"

// A resource of a loaded bank or map. The banks and maps read only the first
// three fields; what follows belongs to the resource layer.
struct SndResRecord
{
    uint32_t ulId;   // group in the high 16 bits, index in the low 16 bits
    uint32_t ulType; // SoundResourceType
    void* pLoaded;   // non-null once loaded: its data or its run-time record
};

// Names one running play of a resource: the address of its play-list entry,
// -1 when nothing plays.
typedef intptr_t ResourcePlayHandle;
#define SND_C_NoResourcePlay (static_cast<ResourcePlayHandle>(-1))

int32_t InitResourceLayer(void* initRecord);
void DesInitResourceLayer();

ResourcePlayHandle PlayResource(SndResRecord* resource, int32_t playKey, const SndPar* par, int32_t playParam,
                                void* context);
ResourcePlayHandle PlayTransitionResource(SndResRecord* resource, SndResRecord* next, const SndPar* par,
                                          int32_t priority, void* transition);

// The context is the game's parameter block (the MultiLayer table), which
// switches and MultiLayers read; the form with a play key passes none.
int32_t UpdatePlay(ResourcePlayHandle play, const SndPar* par, void* context);
int32_t UpdatePlay(ResourcePlayHandle play, const SndPar* par, int32_t playKey);
int32_t IsPlayAlive(ResourcePlayHandle play);
int32_t StopPlay(ResourcePlayHandle play);
void PausePlay(ResourcePlayHandle play);
void ResumePlay(ResourcePlayHandle play);
SndReal GetPlayPosition(ResourcePlayHandle play); // 16.16 s, -1.0 unknown

int32_t UpdateTransitionPlay(ResourcePlayHandle play, const SndPar* par);
int32_t SetPlayNextTransition(ResourcePlayHandle play, SndResRecord* next);
int32_t StopTransitionPlay(ResourcePlayHandle play);
void PauseTransitionPlay(ResourcePlayHandle play);
void ResumeTransitionPlay(ResourcePlayHandle play);
SndReal GetTransitionPlayTime(ResourcePlayHandle play);

// A MultiTrack channel parameter for every software voice (the Theme
// players fade tracks with it).
void FadeTransitionTrack(uint32_t target, uint32_t duration, uint32_t curve, uint32_t track, uint32_t key);

// Loading: the descriptor is the 128-byte record of the bank or map file,
// data the resource's own block (the coded data of a sample or MultiTrack
// held in memory; null when streamed). Element arrays, track tables, layers
// and curves are read from the declared data block (below). A loader is -1
// when the load could not start.
void* DescribeResource(const void* descriptor, SndResRecord* resource, void* data);
intptr_t StartResourceLoad(const void* descriptor, SndResRecord* resource, void* data, void* context);
int32_t PollResourceLoad(intptr_t loader); // 3 done, 2 busy, 1 failed, 0 no loader
int32_t LoadResourceNow(const void* descriptor, SndResRecord* resource, void* data, void* context);
void SND_fn_vUnLoadResBinarySnd(SndResRecord* resource);
int32_t SND_fn_vStopBeforeUnLoadResSnd(SndResRecord* resource);

int32_t GetResourceLoopState(SndResRecord* resource); // 2 loops, 1 plays once, 0 mixed or unknown
void GetResourceFlags(SndResRecord* resource, uint32_t* flags);
SndReal GetResourceDurationByType(SndResRecord* resource);
uint32_t GetResourceChannelCount(SndResRecord* resource);
int32_t IsResourceStreamed(SndResRecord* resource);
void* GetResourceLoaded(SndResRecord* resource);

// The MultiTrack channel ids of the project: entries of 260 bytes, a name of
// 256 bytes then the id. The list goes to the engine settings; null when the
// count is 0 or memory fails.
void* BuildChannelIdList(const void* entries, uint32_t count);

// The data block of a bank or map (where the element arrays of composite
// resources, their layers and curves and the MultiTrack track tables lie),
// declared before its resources are described: a description reads only
// inside the declared block, and one that does not fit it (or finds none
// declared) is refused. Null forgets it.
void SND_fn_vSetResourceDataBlock(const void* data, uint32_t size);

// Resource types.
enum : uint32_t
{
    SND_C_TypeSample = 1,
    SND_C_TypeSequence = 4,
    SND_C_TypeSwitch = 8,
    SND_C_TypeRandom = 10,
    SND_C_TypeTheme = 12,
    SND_C_TypeMultiTrack = 13,
    SND_C_TypeMultiLayer = 14,
    SND_C_TypeSilence = 15,
};

// The six playing operations of a resource type; rows exist for the eight
// types above. The handle is what the type's play answered.
struct SoundResourceTypeOps
{
    void (*Pause)(intptr_t handle);
    void (*Resume)(intptr_t handle);
    int32_t (*Update)(intptr_t handle, const SndPar* par, void* context); // non-zero while alive
    void (*Stop)(intptr_t handle);
    SndReal (*GetPosition)(intptr_t handle);
    int32_t (*IsAlive)(intptr_t handle);
};
const SoundResourceTypeOps* GetResourceTypeOps(uint32_t type);

// The play list: 256 entries; a play handle is an entry's address.
#define SND_C_PlayListSize 256u
#define SND_C_PlayEntryValid 0x4902385u
struct SndPlayEntry
{
    uint32_t ulFree;
    uint32_t ulAlive;
    uint32_t ulTransition;
    uint32_t ulValidity;
    intptr_t lHandle;
    SndResRecord* pResource;
    uint32_t ulPaused;
};
const SndPlayEntry* GetPlayEntry(uint32_t index);
