// Packages, pages, the handler registry, the page stack operations, the
// cursor and the handlers many pages share.
#include "GameMenusFixture.h"

#include "MNU_Package.h"
#include "MenuPackageWriter.h"

using namespace gm;

namespace
{
// Counts what the registry made and what reached it.
struct Seen
{
    int Made = 0;
    int Freed = 0;
    int Shows = 0;
    std::vector<std::string> Activated;
    std::set<MNU_CElement*> Drawn;
};
Seen s_seen;

class PageProbe : public MNU_CPageHandler
{
public:
    PageProbe() { ++s_seen.Made; }
    ~PageProbe() override { ++s_seen.Freed; }
    bool OnShow(MNU_CPage*) override
    {
        ++s_seen.Shows;
        return false;
    }
};

class ElementProbe : public MNU_CHandler
{
public:
    ElementProbe() { ++s_seen.Made; }
    ~ElementProbe() override { ++s_seen.Freed; }
    bool OnActivate(MNU_CElement* e) override
    {
        s_seen.Activated.push_back(e->GetName());
        return false;
    }
};

class DrawProbe : public MNU_CDrawHandler
{
public:
    DrawProbe() { ++s_seen.Made; }
    ~DrawProbe() override { ++s_seen.Freed; }
    bool OnPostDraw(MNU_CElement* e) override
    {
        s_seen.Drawn.insert(e);
        return false;
    }
};

std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

// The sample archive with the in-game package replaced (or left out when
// the package text is empty).
std::vector<fix::ArchiveEntry> WithInGamePackage(const std::string& package)
{
    std::vector<fix::ArchiveEntry> entries;
    for (fix::ArchiveEntry& e : fix::SampleMenuEntries())
        if (e.Name != "menu/kvt4ingamemenu.mgm")
            entries.push_back(std::move(e));
    if (!package.empty())
        entries.push_back({"menu/kvt4ingamemenu.mgm", Bytes(package)});
    return entries;
}
} // namespace

TEST_F(FrontEndTest, StartLoadsTheCommonAndMainPackagesAndShowsNothing)
{
    ASSERT_EQ(m_system->GetPackages().size(), 2u);
    EXPECT_STREQ(m_system->GetPackages().front()->GetName(), "KVT4Common");
    EXPECT_STREQ(m_system->GetPackages().back()->GetName(), "KVT4MainMenu");
    EXPECT_TRUE(m_menus->IsNoPageOpen());
    EXPECT_EQ(g.ProfileEnumerations, 1);
    EXPECT_EQ(PCApp_GetErrorCode(), 0);
    EXPECT_EQ(PCMenuManager::m_pInstance, m_menus.get());
    // A package is loaded once.
    EXPECT_EQ(m_menus->GetPackage(1), m_system->GetPackages().back());
    EXPECT_EQ(m_system->GetPackages().size(), 2u);
}

TEST_F(FrontEndTest, MissingPageOrPackageSetsCode302AndShowsNothing)
{
    // A page the package lacks: the code and the log line.
    const std::string onlyPause = WriteMenuPackage(fix::MgmPackage(
        "KVT4InGameMenu", "4.5", {}, {fix::MgmArea("PAGE", "P_InGameMenu", {})}, {}, {}, "640 480"));
    m_menus.reset();
    m_system.reset();
    m_system = std::make_unique<MNU_CMenuSystem>();
    OpenArchive(WithInGamePackage(onlyPause));
    m_menus = std::make_unique<PCMenuManager>();
    m_menus->Start();
    EXPECT_NE(m_menus->GetPage(PCMenu_C_InGameMenu), nullptr);
    EXPECT_EQ(PCApp_GetErrorCode(), 0);
    EXPECT_EQ(m_menus->GetPage(PCMenu_C_GameOver), nullptr);
    EXPECT_EQ(PCApp_GetErrorCode(), 302);
    EXPECT_NE(Log().find("[Error] PCMenuManager::GetPage() - Unable to find page 'P_GameOver'\n"), std::string::npos)
        << Log();
    m_menus->ShowPage(PCMenu_C_GameOver, false);
    EXPECT_TRUE(m_menus->IsNoPageOpen());

    // The reserved index has no page.
    PCApp_ErrorCode = 0;
    EXPECT_EQ(m_menus->GetPage(PCMenu_C_Reserved), nullptr);
    EXPECT_EQ(PCApp_GetErrorCode(), 302);

    // A package missing from the archive: its own line, and tried again.
    m_menus.reset();
    m_system.reset();
    m_system = std::make_unique<MNU_CMenuSystem>();
    OpenArchive(WithInGamePackage(""));
    m_menus = std::make_unique<PCMenuManager>();
    m_menus->Start();
    PCApp_ErrorCode = 0;
    EXPECT_EQ(m_menus->GetPage(PCMenu_C_SaveGame), nullptr);
    EXPECT_EQ(PCApp_GetErrorCode(), 302);
    EXPECT_NE(Log().find("[Error] PCMenuManager::GetPackage() - Unable to load package 'KVT4InGameMenu.MGM'\n"),
              std::string::npos);
    OpenArchive(fix::SampleMenuEntries());
    EXPECT_NE(m_menus->GetPage(PCMenu_C_SaveGame), nullptr);
}

TEST_F(FrontEndTest, ShowPageFocusesTheDefaultAndBackAndCloseAllUnwind)
{
    m_menus->ShowPage(PCMenu_C_MainMenu, false);
    EXPECT_STREQ(TopName(), "P_MainMenu");
    ASSERT_NE(m_menus->GetTopPage()->GetFocused(), nullptr);
    EXPECT_STREQ(m_menus->GetTopPage()->GetFocused()->GetName(), "NewGame");
    // The main menu leaves the pointer alone.
    EXPECT_FALSE(m_menus->GetTopPage()->GetFocused()->GetFlags() & MNU_CFocusable::OVER);

    m_menus->ShowPage(PCMenu_C_Options, false);
    EXPECT_STREQ(TopName(), "P_Options");
    EXPECT_EQ(Stack()->GetCount(), 2);
    MNU_CFocusable* focused = m_menus->GetTopPage()->GetFocused();
    ASSERT_NE(focused, nullptr);
    EXPECT_STREQ(focused->GetName(), "Sounds");
    EXPECT_TRUE(focused->GetFlags() & MNU_CFocusable::OVER);
    // The pointer went to the focused button: it is the hovered element.
    EXPECT_EQ(m_menus->GetTopPage()->GetHovered(), focused);

    // Replacing the top keeps the depth.
    m_menus->ShowPage(PCMenu_C_GameOptions, true);
    EXPECT_STREQ(TopName(), "P_GameOptions");
    EXPECT_EQ(Stack()->GetCount(), 2);

    m_menus->Back();
    EXPECT_STREQ(TopName(), "P_MainMenu");
    m_menus->ShowPage(PCMenu_C_Options, false);
    m_menus->ShowPage(PCMenu_C_SoundsMenu, false);
    m_menus->CloseAll();
    EXPECT_TRUE(m_menus->IsNoPageOpen());
    EXPECT_EQ(m_menus->GetTopPage(), nullptr);
}

TEST_F(FrontEndTest, EveryShownPageCarriesThePointerCursorUnlessHidden)
{
    // Nothing to do with no page.
    m_menus->ResetCursor();
    m_menus->HideCursor();
    m_menus->ShowPage(PCMenu_C_Options, false);
    MNU_CPage* page = m_menus->GetTopPage();
    MNU_CCursor* cursor = page->RemoveCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(cursor->GetName(), "C_Default");
    EXPECT_TRUE(cursor->m_bVisible);
    // One cursor a page, however often it is reset.
    m_menus->ResetCursor();
    m_menus->ResetCursor();
    EXPECT_EQ(page->RemoveCursor(), cursor);
    EXPECT_EQ(page->RemoveCursor(), nullptr);
    m_menus->ResetCursor();
    m_menus->HideCursor();
    EXPECT_EQ(page->RemoveCursor(), nullptr);
}

TEST_F(FrontEndTest, RegisteredHandlersAreMadeForEachLoadingAndFreedWithTheirPackage)
{
    s_seen = Seen();
    m_menus->Register<PageProbe>(PCMenu_C_InGameMenu);
    m_menus->Register<ElementProbe>(PCMenu_C_InGameMenu);
    m_menus->Register<DrawProbe>(PCMenu_C_InGameMenu);
    EXPECT_EQ(s_seen.Made, 0);

    m_menus->ShowPage(PCMenu_C_InGameMenu, false);
    EXPECT_EQ(s_seen.Made, 3);
    EXPECT_EQ(s_seen.Shows, 1);
    MNU_CPage* page = m_menus->GetTopPage();
    // The element handler hears every button; the draw handler every element.
    for (const char* name : {"Continue", "Options", "Quit"})
        Focusable(name)->Activate();
    EXPECT_EQ(s_seen.Activated, (std::vector<std::string>{"Continue", "Options", "Quit"}));
    page->Draw();
    EXPECT_EQ(s_seen.Drawn.size(), page->GetElements().size());

    // Released after the frame: the handlers go with the pages.
    m_menus->CloseAll();
    m_menus->SetReleaseInGame();
    EXPECT_TRUE(m_menus->HasPendingReleases());
    m_menus->ReleasePendingPages();
    EXPECT_FALSE(m_menus->HasPendingReleases());
    EXPECT_EQ(m_system->GetPackages().size(), 2u);
    EXPECT_EQ(s_seen.Freed, 3);

    // Loading again makes a fresh set.
    m_menus->ShowPage(PCMenu_C_InGameMenu, false);
    EXPECT_EQ(s_seen.Made, 6);
    EXPECT_EQ(s_seen.Shows, 2);
    m_menus.reset();
    EXPECT_EQ(s_seen.Freed, 6);
}

TEST_F(FrontEndTest, EscapeActivatesBackElseContinueAndSoundsFollowTheElement)
{
    s_seen = Seen();
    m_menus->Register<ElementProbe>(PCMenu_C_InGameMenu);
    m_menus->RegisterBackKey(PCMenu_C_InGameMenu);
    m_menus->RegisterCommonSounds(PCMenu_C_InGameMenu);
    m_menus->ShowPage(PCMenu_C_InGameMenu, false);
    // The pointer moved onto the focused button: the focus sound.
    ASSERT_EQ(g.Plays.size(), 1u);
    EXPECT_EQ(g.Plays[0].Event, 0xF00E0006u ^ 0x0F000000u);
    g.Plays.clear();

    // The in-game menu has no "Back": Escape means "Continue".
    MNU_CFocusable* quit = Focusable("Quit");
    MNU_SKeyEvent key;
    key.m_iKey = 27;
    EXPECT_TRUE(quit->NotifyHandlers([&](MNU_CHandler* h) { return h->OnKeyUp(quit, key); }));
    key.m_iKey = 13;
    EXPECT_FALSE(quit->NotifyHandlers([&](MNU_CHandler* h) { return h->OnKeyUp(quit, key); }));
    ASSERT_EQ(s_seen.Activated, std::vector<std::string>{"Continue"});
    // The click sound played for it.
    ASSERT_EQ(g.Plays.size(), 1u);
    EXPECT_EQ(g.Plays[0].Event, 0xF00E0005u ^ 0x0F000000u);
    EXPECT_EQ(g.Plays[0].Group, 2);

    // Focus sound: not for hidden elements nor decorations.
    g.Plays.clear();
    auto enter = [](MNU_CFocusable* e) { return e->NotifyHandlers([&](MNU_CHandler* h) { return h->OnPointerEnter(e); }); };
    EXPECT_FALSE(enter(quit));
    ASSERT_EQ(g.Plays.size(), 1u);
    EXPECT_EQ(g.Plays[0].Event, 0xF00E0006u ^ 0x0F000000u);
    quit->m_bVisible = false;
    enter(quit);
    quit->m_bVisible = true;
    quit->SetName("QuitRectangle");
    enter(quit);
    quit->SetName("ShmueQuit");
    enter(quit);
    EXPECT_EQ(g.Plays.size(), 1u);
}
