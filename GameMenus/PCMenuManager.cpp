// The front end's packages and pages, the handler registry and the page
// stack operations the page handlers use.
#include "PCMenuManager.h"

#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_LoadVisitorKesh.h"
#include "MNU_Package.h"
#include "MNU_Util.h"
#include "MNU_Widget.h"
#include "PCApp.h"
#include "PCHD.h"
#include "PCLog.h"
#include "PCMenuPrivate.h"

PCMenuManager* PCMenuManager::m_pInstance = nullptr;

namespace
{
const char* const c_PackageFiles[3] = {"KVT4Common.MGM", "KVT4MainMenu.MGM", "KVT4InGameMenu.MGM"};

// Indexed by page id, so the order must match the PCMenu_C_ constants. The null at 11 is an id
// without a page, which GetPage and Register treat like one out of range.
const char* const c_PageNames[PCMenu_C_PageCount] = {
    "P_SoundsMenu",    "P_VideoMenu",        "P_ControlsMenu",      "P_Options",
    "P_MessageBoxOK",  "P_MessageBoxYN",     "P_MessageBoxYNTimed", "P_VideoAdvanced",
    "P_GameOptions",   "P_MessageBoxYNC",    "P_MessageBoxInfo",    nullptr,
    "P_MainMenu",      "P_CreateProfile",    "P_ProfileMenu",       "P_SpecialLoad",
    "P_LoadSavedGame", "P_InGameMenu",       "P_SaveGame",          "P_PreInGameMenu",
    "P_GameOver",      "P_SaveConfirmation",
};

constexpr int32_t c_ErrorMenus = 302;

MNU_CPageStack* Stack()
{
    return MNU_CMenuSystem::m_pInstance ? MNU_CMenuSystem::m_pInstance->GetPageStack() : nullptr;
}

// The pages of a package are read one by one as it loads; each is handed to
// the manager that started the load.
void AttachToInstance(MNU_CPage* page)
{
    if (PCMenuManager::m_pInstance)
        PCMenuManager::m_pInstance->AttachHandlers(page);
}
} // namespace

const char* PCMenu_PageName(int32_t page)
{
    return page >= 0 && page < PCMenu_C_PageCount ? c_PageNames[page] : nullptr;
}

// Ids up to 11 are common, 12 to 16 belong to the main menu and the rest to the in-game menu. The
// id itself is not checked here; GetPage looks up the name first and so rejects bad ones.
int32_t PCMenu_PackageOf(int32_t page)
{
    return page <= 11 ? 0 : (page <= 16 ? 1 : 2);
}

PCMenuManager::PCMenuManager()
{
    m_pInstance = this;
    PCMenuGlue_Reset();
}

PCMenuManager::~PCMenuManager()
{
    // An object that is no longer the current instance must leave the shared pointers and hooks
    // alone, since they now serve another.
    if (m_pInstance != this)
        return;
    m_pInstance = nullptr;
    // Removed only if it is still ours, so a callback set by someone else stays in place.
    if (MNU_CLoadVisitorKesh::m_pfnAttachHandlers == &AttachToInstance)
        MNU_CLoadVisitorKesh::m_pfnAttachHandlers = nullptr;
    PCHD_gst_SaveListHooks = {};
}

void PCMenuManager::Start()
{
    m_pInstance = this;
    MNU_CLoadVisitorKesh::m_pfnAttachHandlers = &AttachToInstance;
    // All registrations must come before the first GetPackage below: a page gets its handlers
    // while it is read, and one registered later would miss it.
    PCMenuMainPages_Register(*this);
    PCMenuOptionsPages_Register(*this);
    PCMenuSavePages_Register(*this);
    PCMenuBoxes_Register(*this);
    PCMenuGlue_ConnectSettings();
    // The list kept for a load or save handed to the game is let go once
    // the game uses it: else the main menu would take every later showing
    // for a load under way.
    PCHD_gst_SaveListHooks.pfnv_SaveBegins = []
    {
        if (m_pInstance)
            m_pInstance->SetKeepSaveList(false);
    };
    PCHD_gst_SaveListHooks.pfnv_LoadBegins = []
    {
        if (m_pInstance)
            m_pInstance->SetKeepLoadList(false);
    };
    // The common and main menu packages are loaded up front. The in-game one waits until GetPage
    // first needs a page from it.
    GetPackage(0);
    GetPackage(1);
    PCHD_EnumProfiles();
}

// Loads on first use and keeps the result. A failed load is not remembered, so the next call tries
// again and reports the error again.
MNU_CPackage* PCMenuManager::GetPackage(int32_t package)
{
    if (package < 0 || package > 2)
        return nullptr;
    if (m_pPackages[package])
        return m_pPackages[package];
    MNU_CMenuSystem* system = MNU_CMenuSystem::m_pInstance;
    // AttachHandlers files new handlers under m_iLoadingPackage. Saving the outer value keeps that
    // right if one load sets off another.
    const int32_t outer = m_iLoadingPackage;
    m_iLoadingPackage = package;
    m_pPackages[package] = system ? system->LoadPackage("Menu", c_PackageFiles[package]) : nullptr;
    m_iLoadingPackage = outer;
    if (!m_pPackages[package])
    {
        // Whatever was attached to the pages of a failed read goes with them.
        m_Owned[package] = OwnedHandlers();
        PCApp_SetErrorCode(c_ErrorMenus);
        PCLog_Printf("[Error] PCMenuManager::GetPackage() - Unable to load package '%s'\n", c_PackageFiles[package]);
    }
    return m_pPackages[package];
}

MNU_CPage* PCMenuManager::GetPage(int32_t page)
{
    const char* name = PCMenu_PageName(page);
    if (!name)
    {
        PCApp_SetErrorCode(c_ErrorMenus);
        return nullptr;
    }
    MNU_CPackage* package = GetPackage(PCMenu_PackageOf(page));
    if (!package)
    {
        PCApp_SetErrorCode(c_ErrorMenus);
        return nullptr;
    }
    MNU_CArea* area = MNU_CUtil::FindPage(package, name);
    // The type is checked because the cast below is unchecked, and an area of another kind can be
    // found by name.
    if (!area || area->GetType() != MNU_AREA_PAGE)
    {
        PCApp_SetErrorCode(c_ErrorMenus);
        PCLog_Printf("[Error] PCMenuManager::GetPage() - Unable to find page '%s'\n", name);
        return nullptr;
    }
    return static_cast<MNU_CPage*>(area);
}

// Only the factory is stored, under the page's name. The handlers are made each time the page is
// read, so a package released and loaded again gets new ones.
void PCMenuManager::Register(int32_t page, PCMenuFactory factory, int32_t kind)
{
    const char* name = PCMenu_PageName(page);
    if (!name)
        return;
    m_Registry[name].push_back({factory, kind});
}

void PCMenuManager::AttachHandlers(MNU_CPage* page)
{
    if (!page)
        return;
    auto it = m_Registry.find(page->GetName());
    if (it == m_Registry.end())
        return;
    // Handlers are owned per package, so that releasing one package drops its handlers and no
    // others.
    OwnedHandlers& owned = m_Owned[m_iLoadingPackage];
    for (const Registration& r : it->second)
    {
        switch (r.m_iKind)
        {
        case PCMenu_C_AttachPage:
            if (r.m_Factory.m_pfnPage)
            {
                // The page receives a bare pointer while m_Owned keeps the object, so the entry
                // must stay until the page is gone.
                owned.m_Pages.emplace_back(r.m_Factory.m_pfnPage());
                page->AddHandler(owned.m_Pages.back().get());
            }
            break;
        case PCMenu_C_AttachElement:
            if (r.m_Factory.m_pfnElement)
            {
                owned.m_Elements.emplace_back(r.m_Factory.m_pfnElement());
                page->AddElementHandler(owned.m_Elements.back().get());
            }
            break;
        case PCMenu_C_AttachDraw:
            if (r.m_Factory.m_pfnDraw)
            {
                owned.m_Draws.emplace_back(r.m_Factory.m_pfnDraw());
                page->AddDrawHandler(owned.m_Draws.back().get());
            }
            break;
        default:
            break;
        }
    }
}

void PCMenuManager::ShowPage(int32_t page, bool replaceTop, bool exclusive)
{
    MNU_CPageStack* stack = Stack();
    if (!stack)
        return;
    if (replaceTop)
        stack->RemoveTop(false);
    MNU_CPage* p = GetPage(page);
    if (!p)
        return;
    stack->Push(p, exclusive);
    // The main menu keeps the pointer where the player left it.
    const bool movePointer = page != PCMenu_C_MainMenu;
    // The old highlight is cleared before InitFocus, which may choose another element; otherwise
    // two could look selected.
    if (movePointer)
        if (MNU_CFocusable* old = p->GetFocused())
            old->SetOver(false);
    MNU_CFocusable* focused = MNU_CUtil::InitFocus(p);
    if (movePointer && focused)
    {
        // The pointer position is moved to the focused widget's hot spot, so that pointer and
        // focus agree on the new page.
        int16_t x = 0, y = 0;
        focused->GetWidget()->GetHotSpot(x, y);
        stack->RefreshPointer(x, y);
        focused->SetOver(true);
    }
    ResetCursor();
}

void PCMenuManager::Back(int32_t answer)
{
    // Only zero or not zero gets through to the stack; the number itself is lost.
    if (MNU_CPageStack* stack = Stack())
        stack->RemoveTop(answer != 0);
}

void PCMenuManager::CloseAll()
{
    MNU_CPageStack* stack = Stack();
    // The count is read again on each turn, because handlers run by a removal may change the stack
    // themselves.
    while (stack && stack->GetCount() > 0)
        stack->RemoveTop(false);
}

bool PCMenuManager::IsNoPageOpen() const
{
    MNU_CPageStack* stack = Stack();
    return !stack || stack->GetCount() == 0;
}

MNU_CPage* PCMenuManager::GetTopPage() const
{
    MNU_CPageStack* stack = Stack();
    return stack ? stack->GetPage(false) : nullptr;
}

bool PCMenuManager::HasPendingReleases() const
{
    return m_bReleaseMainMenu || m_bReleaseInGame;
}

void PCMenuManager::ReleasePackage(int32_t package)
{
    // The pages are unloaded before their handlers are destroyed below, as they hold bare pointers
    // to them. The index is not checked; callers pass 1 or 2.
    if (m_pPackages[package] && MNU_CMenuSystem::m_pInstance)
        MNU_CMenuSystem::m_pInstance->UnloadPackage(m_pPackages[package]);
    m_pPackages[package] = nullptr;
    // The pages are gone: so are the handlers made for them.
    m_Owned[package] = OwnedHandlers();
}

// Carries out the releases that page handlers only ask for, since a handler cannot survive the
// unloading of its own package. The common package is not released here.
void PCMenuManager::ReleasePendingPages()
{
    if (m_bReleaseMainMenu)
    {
        m_bReleaseMainMenu = false;
        ReleasePackage(1);
    }
    if (m_bReleaseInGame)
    {
        m_bReleaseInGame = false;
        ReleasePackage(2);
    }
}

void PCMenuManager::ResetCursor()
{
    MNU_CPage* top = GetTopPage();
    if (!top)
        return;
    // The old cursor is removed first, so repeated calls do not pile cursors up on the page. If
    // the default one is not found, the page is left without any.
    top->RemoveCursor();
    // Read directly rather than through GetPackage, so setting the cursor never starts a load.
    MNU_CPackage* common = m_pPackages[0];
    MNU_CArea* area = common ? MNU_CUtil::FindPage(common, "C_Default") : nullptr;
    if (!area || area->GetType() != MNU_AREA_CURSOR)
        return;
    area->SetVisible(true, true);
    top->PushCursor(static_cast<MNU_CCursor*>(area), true);
}

void PCMenuManager::HideCursor()
{
    if (MNU_CPage* top = GetTopPage())
        top->RemoveCursor();
}
