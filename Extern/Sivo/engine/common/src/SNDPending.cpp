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
