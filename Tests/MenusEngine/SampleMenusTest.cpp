// The sample data's three menu packages, read from its archive in the order
// the front end loads them, localised and drawn.
#include "MenusEngineFixture.h"

#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_Package.h"
#include "MNU_Text.h"
#include "PCGraphics.h"
#include "SampleMenus.h"

#include <set>

using namespace mnuengine;

TEST_F(MenusEngineTest, SamplePackagesLoadWithEveryFrontEndPageAndDraw)
{
    // Archive and texts are in place before the first LoadPackage, which reads its files from the
    // one and its strings from the other.
    OpenArchive(fix::SampleArchiveEntries());
    const std::string texts = fix::SampleLocalSettingsText();
    m_settings->LoadText(texts.data(), texts.size());
    // Keyed by name over all three packages; on a shared name the package loaded last wins.
    std::map<std::string, MNU_CArea*> areas;
    // The common package comes first because the main menu's buttons link to its template.
    for (const char* file : {"KVT4Common.MGM", "KVT4MainMenu.MGM", "KVT4InGameMenu.MGM"})
    {
        MNU_CPackage* p = m_system->LoadPackage("Menu", file);
        ASSERT_NE(p, nullptr) << file;
        EXPECT_EQ(p->m_wPageWidth, 640);
        for (MNU_CArea* a : p->GetAreas())
            areas[a->GetName()] = a;
    }
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
    for (const char* page :
         {"P_SoundsMenu", "P_VideoMenu", "P_ControlsMenu", "P_Options", "P_MessageBoxOK", "P_MessageBoxYN",
          "P_MessageBoxYNTimed", "P_VideoAdvanced", "P_GameOptions", "P_MessageBoxYNC", "P_MessageBoxInfo",
          "P_MainMenu", "P_CreateProfile", "P_ProfileMenu", "P_SpecialLoad", "P_LoadSavedGame", "P_InGameMenu",
          "P_SaveGame", "P_PreInGameMenu", "P_GameOver", "P_SaveConfirmation"})
    {
        // The lookup is asserted first: operator[] on a missing name would insert a null pointer,
        // and GetType would be called on it.
        ASSERT_TRUE(areas.count(page)) << page;
        EXPECT_EQ(areas[page]->GetType(), MNU_AREA_PAGE) << page;
    }
    ASSERT_TRUE(areas.count("C_Default"));
    EXPECT_EQ(areas["C_Default"]->GetType(), MNU_AREA_CURSOR);

    // The main menu's buttons use the common package's template; texts come
    // from the settings.
    MNU_CArea* main = areas["P_MainMenu"];
    std::map<std::string, MNU_CElement*> elements;
    for (MNU_CElement* e : main->GetElements())
        elements[e->GetName()] = e;
    // Both names must exist before the casts below, which don't check the widget's type.
    ASSERT_TRUE(elements.count("Title") && elements.count("NewGame"));
    EXPECT_EQ(static_cast<MNU_CText*>(elements["Title"]->GetWidget())->GetText(), u"Main menu");
    auto* newGame = static_cast<MNU_CButtonInstance*>(elements["NewGame"]->GetWidget());
    EXPECT_EQ(newGame->m_Label, u"New game");
    EXPECT_EQ(newGame->GetLinkedArea(), areas["B_Button"]);

    // 640 x 480 on 64 x 48: the first button's face covers x 22-41, y 11-14.
    Xbox_l_Clear(3, 0xFF000000u);
    main->Draw();
    const std::vector<D3DCOLOR> px = ReadBack();
    ASSERT_EQ(px.size(), size_t{c_ul_Width} * c_ul_Height);
    // One pixel stands for ten page units each way. (4, 40) lies outside the button's face and
    // (24, 12) inside it.
    const D3DCOLOR background = px[40 * c_ul_Width + 4], face = px[12 * c_ul_Width + 24];
    // A colour other than the clear colour shows that the page painted its own background; the
    // face must then differ from that.
    EXPECT_NE(background, 0xFF000000u);
    EXPECT_NE(face, background);
}
