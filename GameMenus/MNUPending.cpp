// The front-end menu manager and the in-game interface are built by a later
// issue: until then no page is pushed, so nothing waits for release.
#include "MNUmenus.h"

#include "MNU_LoadVisitorKesh.h"

namespace
{
PCMenuManager* g_po_Started = nullptr;
}

void PCMenuManager::Start()
{
    g_po_Started = this;
    MNU_CLoadVisitorKesh::m_pfnAttachHandlers = [](MNU_CPage* page) { g_po_Started->AttachHandlers(page); };
}
PCMenuManager::~PCMenuManager()
{
    if (g_po_Started != this)
        return;
    g_po_Started = nullptr;
    MNU_CLoadVisitorKesh::m_pfnAttachHandlers = nullptr;
}
// No handler is registered yet: there is nothing to attach.
void PCMenuManager::AttachHandlers(MNU_CPage*) {}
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

// No front end shows the outcome of a save or load yet: no request of its
// own is pending and no box is answered. Weak, for test doubles.
#include "PCMenuGlue.h"

[[gnu::weak]] int32_t PCMenuGlue_OnSaveGameResult(bool)
{
    return 0;
}
[[gnu::weak]] int32_t PCMenuGlue_OnLoadGameResult()
{
    return 0;
}
[[gnu::weak]] void PCMenuGlue_SetSaveSoundPlay(int32_t) {}
