// The front-end menu manager and the in-game interface are built by a later
// issue: until then no page is pushed, so nothing waits for release.
#include "MNUmenus.h"

void PCMenuManager::Start() {}
bool PCMenuManager::HasPendingReleases() const
{
    return false;
}
void PCMenuManager::ReleasePendingPages() {}
// No front-end page or box is ever shown yet.
bool PCMenuManager::IsGameUnderMenu() const
{
    return false;
}
bool PCMenuManager::IsMessageBoxOpen() const
{
    return false;
}
const char* PCMenuManager::GetMessageName() const
{
    return "";
}
void CGUIManager::Update() {}
void CGUIManager::RemoveOwnerElements(void*) {}
