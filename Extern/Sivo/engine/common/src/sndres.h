// The resource layer: the play list through which the engine's plays reach
// the players of each resource type, and the loading of resource records.
// The banks and maps allocate the records; this layer gives them meaning.
#pragma once

#include <cstdint>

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

// Loading: the descriptor is the 128-byte record of the bank or map file,
// data its data block. A loader is -1 when the load could not start.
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
// 256 bytes then the id.
struct SndChannelValues
{
    int32_t* plValues;
    uint32_t ulCount;
};
void* BuildChannelIdList(const void* entries, uint32_t count);
SndChannelValues* FindChannelValues(uint32_t channelId);
