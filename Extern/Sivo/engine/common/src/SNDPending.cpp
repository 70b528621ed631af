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

// The manager's deferred callbacks come with the sound manager; reading
// resource data from the sound files with the resource layer.
#include "ToolArch/Renderers/RDSound3D/RDSound3D.h"

[[gnu::weak]] void SND_fn_vRunManagerDeferredCallbacks() {}

int32_t RDSound3D::LoadDS3DResource(void*, void*)
{
    return 0;
}
int32_t RDSound3D::DescribeDS3DResource(void*, void*, void*)
{
    return 0;
}
void RDSound3D::UnloadDS3DResource(void*, void*) {}
int32_t RDSound3D::CreateResourceLoader(void*, void*, void*)
{
    return -1;
}
int32_t RDSound3D::PollResourceLoader(int32_t)
{
    return 1;
}

// The resource records come with the resource layer; until then every
// resource counts as one that plays once.
#include "ToolArch/Managers/VoicePriorityList.h"

[[gnu::weak]] int32_t GetToolResourceLoopState(void*)
{
    return 1;
}
