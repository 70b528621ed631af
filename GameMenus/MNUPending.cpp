// The menus are built by a later issue: until then no page exists, so
// nothing updates, waits for release or draws.
#include "MNUmenus.h"

void MNU_CPageStack::Update(float) {}
MNU_CMenuSystem::MNU_CMenuSystem() = default;
void MNU_CMenuSystem::Shutdown() {}
void PCMenuManager::Start() {}
bool PCMenuManager::HasPendingReleases() const
{
    return false;
}
void PCMenuManager::ReleasePendingPages() {}
void CGUIManager::Update() {}
void CGUIManager::RemoveOwnerElements(void*) {}
