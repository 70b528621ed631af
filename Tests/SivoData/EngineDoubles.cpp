// Strong definitions in place of the engine's placeholders (resource layer,
// sound manager, plays), recording what the banks, maps and project ask.
#include "EngineDoubles.h"

#include <cstring>

#include "Managers/sndmanager.h"
#include "snd3d.h"
#include "sndplay.h"

// Hands out the one instance shared by the doubles and the tests. Reset assigns over this same
// object, so a reference a test holds to one of its fields stays valid and simply sees the new
// contents.
EngineDoubles& EngineDoubles::Get()
{
    static EngineDoubles s_doubles;
    return s_doubles;
}

namespace
{
// Only its address matters: a resource loaded without a data block still needs a non-null pLoaded.
uint8_t g_loadedMarker = 0;

// Shared by both load paths. The first four bytes are copied at once, so a test can check them
// whatever becomes of the block later; a null block leaves firstBytes empty.
void RecordLoad(SndResRecord* record, const void* block)
{
    ResourceLoadCall call{record->ulId, block, {}};
    if (block)
        call.firstBytes.assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + 4);
    EngineDoubles::Get().loads.push_back(call);
    record->pLoaded = block ? const_cast<void*>(block) : &g_loadedMarker;
}

class ManagerDouble : public SndManager
{
public:
    int32_t SetOutputMode(uint32_t) override { return 1; }
    int32_t PlayVoice(void*, const SndPar*, int32_t) override { return -1; }
    void Pause(int32_t) override {}
    void Resume(int32_t) override {}
    void Stop(int32_t) override {}
    int32_t IsAlive(int32_t) override { return 0; }
    int32_t Update(int32_t, const SndPar*) override { return 0; }
    SndReal GetPosition(int32_t) override { return 0; }
    void Synchro() override {}
    int32_t PlayTransition(void*, void*, const SndPar*, int32_t, void*) override { return -1; }
    int32_t UpdateTransition(int32_t, const SndPar*) override { return 0; }
    SndReal GetTransitionPosition(int32_t) override { return 0; }
    int32_t SetNextTransition(int32_t, void*) override { return 0; }
    void StopTransition(int32_t) override {}
    void PauseTransition(int32_t) override {}
    void ResumeTransition(int32_t) override {}
    void SetMultiTrackChannelParam(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    int32_t ApplyProjectSettings() override { return 1; }
    void ReleaseProjectSettings() override {}
    void SetDefaultDistances(const SndRollOff*) override {}
    void SetListenerDoppler(SndReal) override {}
    void ActivateListener(const SndMicrophoneParams*) override {}
    void SetListener(const SndMicrophoneParams*) override {}
    void DeactivateListener() override {}
    void SetReverb(int32_t) override {}
    // Read at call time, so a test can switch the answer between two project loads without a new
    // manager.
    int32_t AcceptProject(void*) override { return EngineDoubles::Get().acceptProject; }
};
} // namespace

SndManager* SndManager::Create(uint32_t, uint32_t, uint32_t, void*)
{
    return new ManagerDouble;
}

intptr_t StartResourceLoad(const void*, SndResRecord* resource, void* block, void*)
{
    // The load is recorded and pLoaded set before the first poll; failingIds has no effect on this
    // path.
    RecordLoad(resource, block);
    return 1;
}

// Counts down one budget shared by all loads, since the handle is ignored. With busyPolls at 2 the
// answers are 2, 2, then 3 from there on.
int32_t PollResourceLoad(intptr_t)
{
    EngineDoubles& d = EngineDoubles::Get();
    if (d.busyPolls > 0)
    {
        --d.busyPolls;
        return 2;
    }
    return 3;
}

int32_t LoadResourceNow(const void*, SndResRecord* resource, void* block, void*)
{
    // A failing id leaves before anything is recorded, so loads gets no entry for it and pLoaded
    // keeps its old value.
    if (EngineDoubles::Get().failingIds.count(resource->ulId))
        return 0;
    RecordLoad(resource, block);
    return 1;
}

void SND_fn_vUnLoadResBinarySnd(SndResRecord* resource)
{
    EngineDoubles::Get().unloads.push_back(resource->ulId);
    resource->pLoaded = nullptr;
}

int32_t SND_fn_vStopBeforeUnLoadResSnd(SndResRecord* resource)
{
    EngineDoubles::Get().stopsBeforeUnload.push_back(resource->ulId);
    return 1;
}

int32_t IsResourceStreamed(SndResRecord* resource)
{
    return resource->ulType == 13 || EngineDoubles::Get().streamedIds.count(resource->ulId) ? 1 : 0;
}

void* BuildChannelIdList(const void*, uint32_t count)
{
    // Even a count of 0 overwrites the initial -1, so a test can tell a call with no channels from
    // no call.
    EngineDoubles::Get().channelCount = int32_t(count);
    return nullptr;
}

void SND_fn_vStopPlaysOfUnloadedEvent(SoundEventHandle event)
{
    // The handle is the event's address as a number, so the event must still be in memory here;
    // its word 0 is kept as the editor id.
    EngineDoubles::Get().stoppedEvents.push_back(reinterpret_cast<const SndEvent*>(uintptr_t(event))->aulWord[0]);
}

void SND_fn_vSynchroSound()
{
    ++EngineDoubles::Get().synchros;
}

void SND_fn_vSetDefaultRollOffParameters(float saturation, float clamp, float transition, float inaudible)
{
    float* r = EngineDoubles::Get().rollOff;
    r[0] = saturation;
    r[1] = clamp;
    r[2] = transition;
    r[3] = inaudible;
}
