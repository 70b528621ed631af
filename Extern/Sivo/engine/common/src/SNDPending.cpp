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

// The data directories and the sound files' reading come with the directory
// layer: until then names stay as given and no data can be read.
#include "snddir.h"
#include <cstdio>

[[gnu::weak]] void SND_fn_vResolveFileName(const char* name, char* result, uint32_t size)
{
    std::snprintf(result, size, "%s", name);
}
[[gnu::weak]] int32_t SND_fn_bLoadDataInMem(void*, uint32_t, const char*, uint32_t)
{
    return 0;
}

// The resource records come with the resource layer; until then every
// resource counts as one that plays once.
#include "ToolArch/Managers/VoicePriorityList.h"

[[gnu::weak]] int32_t GetToolResourceLoopState(void*)
{
    return 1;
}
