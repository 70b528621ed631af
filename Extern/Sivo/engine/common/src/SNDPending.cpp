// The sound manager and its Theme players are built by a later issue. Until
// then no manager can be created (InitToolManager fails and every facade call
// answers as without a manager) and there are no Theme players to update.
// Weak, so that a test program can put a double in place.
#include "ToolArch/Managers/sndmanager.h"

[[gnu::weak]] SndManager* SndManager::Create(uint32_t, uint32_t, uint32_t)
{
    return nullptr;
}

[[gnu::weak]] void SND_fn_vUpdateThemePlayers() {}
[[gnu::weak]] void SND_fn_vSetThemeCallback(uint32_t, SND_tdfnThemeCallback) {}

// The manager's deferred callbacks come with the sound manager.
#include "ToolArch/Renderers/RDSound3D/RDSound3D.h"

[[gnu::weak]] void SND_fn_vRunManagerDeferredCallbacks() {}

// The resource records come with the resource layer; until then every
// resource counts as one that plays once.
#include "ToolArch/Managers/VoicePriorityList.h"

[[gnu::weak]] int32_t GetToolResourceLoopState(void*)
{
    return 1;
}

// The resource layer comes with the sound manager's issue: until then no
// resource loads and nothing plays.
#include "sndres.h"

[[gnu::weak]] int32_t InitResourceLayer(void*)
{
    return 0;
}
[[gnu::weak]] void DesInitResourceLayer() {}
[[gnu::weak]] ResourcePlayHandle PlayResource(SndResRecord*, int32_t, const SndPar*, int32_t, void*)
{
    return SND_C_NoResourcePlay;
}
[[gnu::weak]] ResourcePlayHandle PlayTransitionResource(SndResRecord*, SndResRecord*, const SndPar*, int32_t, void*)
{
    return SND_C_NoResourcePlay;
}
[[gnu::weak]] int32_t UpdatePlay(ResourcePlayHandle, const SndPar*, int32_t)
{
    return 0;
}
[[gnu::weak]] int32_t IsPlayAlive(ResourcePlayHandle)
{
    return 0;
}
[[gnu::weak]] int32_t StopPlay(ResourcePlayHandle)
{
    return 0;
}
[[gnu::weak]] void PausePlay(ResourcePlayHandle) {}
[[gnu::weak]] void ResumePlay(ResourcePlayHandle) {}
[[gnu::weak]] SndReal GetPlayPosition(ResourcePlayHandle)
{
    return -0x10000;
}
[[gnu::weak]] int32_t UpdateTransitionPlay(ResourcePlayHandle, const SndPar*)
{
    return 0;
}
[[gnu::weak]] int32_t SetPlayNextTransition(ResourcePlayHandle, SndResRecord*)
{
    return 0;
}
[[gnu::weak]] int32_t StopTransitionPlay(ResourcePlayHandle)
{
    return 0;
}
[[gnu::weak]] void PauseTransitionPlay(ResourcePlayHandle) {}
[[gnu::weak]] void ResumeTransitionPlay(ResourcePlayHandle) {}
[[gnu::weak]] SndReal GetTransitionPlayTime(ResourcePlayHandle)
{
    return -0x10000;
}
[[gnu::weak]] void* DescribeResource(const void*, SndResRecord*, void*)
{
    return nullptr;
}
[[gnu::weak]] intptr_t StartResourceLoad(const void*, SndResRecord*, void*, void*)
{
    return -1;
}
[[gnu::weak]] int32_t PollResourceLoad(intptr_t)
{
    return 0;
}
[[gnu::weak]] int32_t LoadResourceNow(const void*, SndResRecord*, void*, void*)
{
    return 0;
}
[[gnu::weak]] void SND_fn_vUnLoadResBinarySnd(SndResRecord* resource)
{
    if (resource != nullptr)
    {
        resource->pLoaded = nullptr;
        resource->ulType = 0;
    }
}
[[gnu::weak]] int32_t SND_fn_vStopBeforeUnLoadResSnd(SndResRecord*)
{
    return 0;
}
[[gnu::weak]] int32_t GetResourceLoopState(SndResRecord*)
{
    return 0;
}
[[gnu::weak]] void GetResourceFlags(SndResRecord*, uint32_t* flags)
{
    if (flags != nullptr)
        *flags |= 0x4C4B400u;
}
[[gnu::weak]] SndReal GetResourceDurationByType(SndResRecord*)
{
    return -0x10000;
}
[[gnu::weak]] uint32_t GetResourceChannelCount(SndResRecord*)
{
    return 0;
}
[[gnu::weak]] int32_t IsResourceStreamed(SndResRecord*)
{
    return 0;
}
[[gnu::weak]] void* GetResourceLoaded(SndResRecord* resource)
{
    return resource != nullptr ? resource->pLoaded : nullptr;
}
[[gnu::weak]] void* BuildChannelIdList(const void*, uint32_t)
{
    return nullptr;
}
[[gnu::weak]] SndChannelValues* FindChannelValues(uint32_t)
{
    return nullptr;
}
