// The in-game menu built, bound and run: its pages, the pause key opening
// and closing it around the dimmer, and the commands its items send.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_msg.h"
#include "MenusBench.h"
#include "MenusKeys.h"
#include "MenusProcs.h"

namespace menus
{
namespace
{
// Each mask is one shifted by the action's number, the form Press() and Fire() take.
constexpr uint32_t PauseKey = 1u << 9;
constexpr uint32_t Accept = 1u << 0;
constexpr uint32_t Right = 1u << 13;
constexpr uint32_t Left = 1u << 15;

// Tests call BuildMenu() themselves, because the language item depends on the current map at the
// time the menu is built. StartTracks() is left out where items are just fired and their messages
// read.
class MenuFlow : public MenusTest
{
protected:
    float Dimmer() { return AI_GFXGetFloatParam(m_Menu, Int("mi_Dimmer"), Menus_C_DimmerOpacity); }
    // The menu's tracks, once a frame, as its instance runs them.
    void StartTracks()
    {
        // Tracks 0 and 2 are enough to start with. Track 3 is filled and cleared by the menu
        // itself while it opens and closes.
        fix::ScriptBench::SetTrack(m_Menu, 0, Menus_C_Key_Menus_Commands);
        fix::ScriptBench::SetTrack(m_Menu, 2, Menus_C_Key_Menus_FullState);
    }
    // Returns what one item sends for the given actions. The box is emptied first, and no frame
    // runs afterwards, so the messages are still unhandled when they are read.
    std::vector<AI_tdst_Message> Sent(int32_t page, int32_t item, uint32_t actions)
    {
        AI_MSGClearBox(m_Menu);
        Fire(page, item, actions);
        return fix::ScriptBench::Messages(m_Menu);
    }
};

TEST_F(MenuFlow, PagesAreBuiltInTableOrderOnce)
{
    BuildMenu();
    const int32_t pause = Int("mi_PausePage");
    CGUIPage* p = M().GetPage(pause);
    ASSERT_NE(p, nullptr);
    // List 0 holds the items that can be selected and list 1 the decoration, whose first entry is
    // the title.
    EXPECT_EQ(p->GetItems(0).size(), 4u);
    // The cast is unchecked: it relies on the title's first element being a text reference.
    const auto* title = static_cast<const CGUITextRefElement*>(
        p->GetItems(1).front()->GetFocusVisualSet()->GetElement(0));
    EXPECT_EQ(title->m_ul_Key, Menus_C_GameBank);
    EXPECT_EQ(title->m_i_Entry, 0);
    EXPECT_EQ(title->m_i_String, 20);
    EXPECT_FLOAT_EQ(title->m_st_Position.x, 0.4f);
    EXPECT_FLOAT_EQ(title->m_st_Position.y, 0.383333f);
    // Table order: pause first, the save page last of the ten.
    EXPECT_LT(pause, Int("mi_OptionsPage"));
    // Page ids grow in the order of creation, so comparing ids is enough to check the table's
    // order.
    EXPECT_LT(Int("mi_DeathPage"), Int("mi_SavePage"));
    for (int32_t slot = 0; slot < 6; slot++)
        EXPECT_NE(M().GetSlot(slot).pst_Page, nullptr) << slot;
    // Outside the title world the options page has no language item.
    EXPECT_EQ(M().GetPage(Int("mi_OptionsPage"))->GetItems(0).size(), 4u);
    EXPECT_EQ(Int("mi_LanguageItem"), -1);

    // A second run leaves one set: the same number of pages.
    int32_t pages = 0;
    // Ids run without gaps from 0, and the first one that has no page ends the count.
    while (M().GetPage(pages))
        pages++;
    // Building again must drop the first set; if it were kept, the second count would be higher.
    BuildMenu();
    int32_t again = 0;
    while (M().GetPage(again))
        again++;
    EXPECT_EQ(again, pages);
}

TEST_F(MenuFlow, TheLanguageItemOnlyInTheTitleWorld)
{
    // Must come before BuildMenu(), which decides on the language item while it makes the options
    // page: five items here, four elsewhere.
    State("mi_CurrentMap") = GameFlow_C_TitleMap;
    BuildMenu();
    EXPECT_EQ(M().GetPage(Int("mi_OptionsPage"))->GetItems(0).size(), 5u);
    const auto sent = Sent(Int("mi_OptionsPage"), Int("mi_LanguageItem"), Accept);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].i_Id, Menus_C_CmdOpenPage);
    EXPECT_EQ(sent[0].i_Param, Int("mi_LanguagePage"));
}

TEST_F(MenuFlow, ItemsSendTheirCommands)
{
    BuildMenu();
    struct Case
    {
        const char* Item;
        uint32_t Index;
        const char* Page;
        uint32_t Actions;
        int32_t Id;
        int32_t Param;
    };
    // The step numbers tell the command handler which option to change. A volume item sends its
    // index plus one, negated for Left, so item 1 sends 2 or -2. The frequency item sends 7 for
    // Left, the step that lowers it. The sound page's id is read while this table is filled, so
    // the menu has to be built first.
    const Case cases[] = {
        {"mi_QuitItem", 0, "mi_PausePage", Accept, Menus_C_CmdQuit, GameFlow_C_TitleMap},
        {"mi_DeathQuitItem", 0, "mi_DeathPage", Accept, Menus_C_CmdQuit, GameFlow_C_TitleMap},
        {"mi_RestartItem", 0, "mi_DeathPage", Accept, Menus_C_CmdRestart, 0},
        {"mi_SlotItems", 3, "mi_SavePage", Accept, Menus_C_CmdSave, 3},
        {"mi_VolumeItems", 1, "mi_SoundPage", Right, Menus_C_CmdStep, 2},
        {"mi_VolumeItems", 1, "mi_SoundPage", Left, Menus_C_CmdStep, -2},
        {"mi_FrequencyItem", 0, "mi_CameraPage", Left, Menus_C_CmdStep, 7},
        {"mi_AxisItems", 1, "mi_CameraPage", Right, Menus_C_CmdStep, 5},
        {"mi_InputItem", 0, "mi_ControlsPage", Left, Menus_C_CmdStep, 8},
        {"mi_SoundItem", 0, "mi_OptionsPage", Accept, Menus_C_CmdOpenPage, Int("mi_SoundPage")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.Item) + " " + std::to_string(c.Index));
        const auto sent = Sent(Int(c.Page), Int(c.Item, c.Index), c.Actions);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].i_Type, Menus_C_MsgCommand);
        EXPECT_EQ(sent[0].i_Id, c.Id);
        EXPECT_EQ(sent[0].i_Param, c.Param);
    }
}

// Follows one full round: the key press locks input and starts the dimmer, the page opens once the
// dimmer is full, and a later press reverses it.
TEST_F(MenuFlow, PauseKeyOpensAfterTheDimmerAndClosesAgain)
{
    BuildMenu();
    StartTracks();
    Step();
    Press(PauseKey);
    Step();
    EXPECT_EQ(Int("mb_MenuOpen"), 1);
    // The lock counts frames during which the pause key is ignored.
    EXPECT_EQ(Int("mi_InputLock"), 15);
    EXPECT_FLOAT_EQ(Float("mf_OpenDelay"), 7.0f);
    EXPECT_EQ(Track(3), AI_pst_FunctionOfKey(Menus_C_Key_Menus_PauseOpening));
    EXPECT_EQ(Calls("AI_TIMEPause").size(), 1u);
    // The page opens on the frame the dimmer is full: six steps.
    // A second press within the lock does nothing.
    Step();
    Press(PauseKey);
    Step();
    EXPECT_EQ(Int("mb_MenuOpen"), 1);
    // Three frames have passed since the first press: the one that handled it and the two around
    // the second press.
    int32_t frames = 3;
    // The limit of 20 keeps the loop from running forever if the page never opens.
    while (!AI_GUIHasActivePage() && frames < 20)
    {
        Step();
        frames++;
    }
    EXPECT_FLOAT_EQ(Dimmer(), 1.0f);
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(M().GetTopPage(), M().GetPage(Int("mi_PausePage")));
    EXPECT_EQ(Int("mb_MenuOpen"), 1);

    // Fifteen frames let the input lock run out, so the next press counts.
    for (int32_t i = 0; i < 15; i++)
        Step();
    Press(PauseKey);
    Step();
    // The menu is no longer open on the frame of the press, although the closing procedure still
    // has the dimmer to fade.
    EXPECT_EQ(Int("mb_MenuOpen"), 0);
    EXPECT_EQ(Track(3), AI_pst_FunctionOfKey(Menus_C_Key_Menus_Closing));
    for (int32_t i = 0; i < 8; i++)
        Step();
    EXPECT_FLOAT_EQ(Dimmer(), 0.0f);
    EXPECT_EQ(Track(3), nullptr);
    // Time and objects are given back exactly once, matching the single pause above.
    EXPECT_EQ(Calls("AI_TIMEResume").size(), 1u);
    EXPECT_EQ(Calls("AI_WOREnableObjects").size(), 1u);
}

TEST_F(MenuFlow, ALetterboxBlocksOpeningButNotClosing)
{
    BuildMenu();
    StartTracks();
    // Set before the press, so the key is refused on the very frame it arrives.
    g.Letterbox = 1.0f;
    Press(PauseKey);
    Step();
    EXPECT_EQ(Int("mb_MenuOpen"), 0);
    g.Letterbox = 0.0f;
    Step();
    Press(PauseKey);
    Step();
    EXPECT_EQ(Int("mb_MenuOpen"), 1);
    // One frame more than the lock of 15, so the closing press is not ignored for that reason.
    for (int32_t i = 0; i < 16; i++)
        Step();
    g.Letterbox = 1.0f;
    Press(PauseKey);
    // The letterbox is back, yet the press must still close the menu; otherwise the player would
    // be held in it.
    Step();
    EXPECT_EQ(Int("mb_MenuOpen"), 0);
}

// The page is closed through the front end, not by the pause key, so the menu has to notice by
// itself that no page is left.
TEST_F(MenuFlow, ClosingTheLastPageClosesTheMenu)
{
    BuildMenu();
    StartTracks();
    Press(PauseKey);
    for (int32_t i = 0; i < 16; i++)
        Step();
    ASSERT_TRUE(AI_GUIHasActivePage());
    // The page must have finished opening before it is closed, or the test would measure an
    // interrupted opening.
    EXPECT_EQ(M().GetTopPage()->GetState(), GUI_C_PageOpen);
    AI_GUIClosePage(-1, 0);
    // Stops as soon as the menu closes and allows ten frames at most.
    for (int32_t i = 0; i < 10 && Int("mb_MenuOpen"); i++)
        Step();
    EXPECT_EQ(Int("mb_MenuOpen"), 0);
}
} // namespace
} // namespace menus
