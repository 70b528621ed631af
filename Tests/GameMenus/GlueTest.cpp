// What the front end tells the game: the type-50 messages, the menu sounds,
// the load and save results, and the widget access on the top page.
#include "GameMenusFixture.h"

#include "ENGloop.h"
#include "GameSettingsMgr.h"
#include "MNU_Instance.h"
#include "MNU_Slider.h"
#include "MNU_Text.h"
#include "PCHD.h"
#include "PCMenuGlue.h"
#include "SOUNDbinding.h"

using namespace gm;

TEST_F(FrontEndTest, MessagesGoToTheOwnerOfTheGamesTopPageWithTheirIdsAndParameters)
{
    // No interface page was ever open: nobody to tell.
    PCMenuGlue_SendNewGameMsg();
    EXPECT_TRUE(g.Messages.empty());

    PCMenuGlue_RequestMenu(9); // remembered for the save cancellation
    g.TopPage = FakeGuiPage();
    g.Owner = FakeObject(0);
    GameSettingsMgr& settings = GameSettingsMgr::Get();
    settings.SetAxisSwitch(0, 1);
    settings.SetAxisSwitch(1, 0);
    settings.SetFrequency(2);
    settings.SetTutorials(true);
    g.Messages.clear();
    const struct
    {
        void (*Send)();
        int32_t Id;
        int32_t Param;
    } cases[] = {
        {&PCMenuGlue_SendQuitToMenuMsg, 0, 0x0E00016C},    {&PCMenuGlue_SendRetryMsg, 6, 0},
        {&PCMenuGlue_SendSaveCancelledMsg, 7, 9},          {[] { PCMenuGlue_SendSaveMsg(-1); }, 20, -1},
        {[] { PCMenuGlue_SendLoadMsg(3); }, 21, 3},        {&PCMenuGlue_SendNewGameMsg, 999, 0x0B0044C9},
        {[] { PCMenuGlue_SendLevelMsg(125); }, 1001, 125}, {&PCMenuGlue_SendFLInvertedMsg, 2000, 0},
        {&PCMenuGlue_SendNavInvertedMsg, 2001, 1},         {&PCMenuGlue_SendFrequencyMsg, 2002, 2},
        {&PCMenuGlue_SendTutorialsMsg, 2006, 1},           {&PCMenuGlue_SendCreditsMsg, 2007, 0},
    };
    for (const auto& c : cases)
    {
        g.Messages.clear();
        c.Send();
        ASSERT_EQ(g.Messages.size(), 1u) << c.Id;
        const auto& [target, m] = g.Messages[0];
        EXPECT_EQ(target, FakeObject(0));
        EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(m.pst_Object), FakeObject(0));
        EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(m.pst_Sender), nullptr);
        EXPECT_EQ(m.i_Type, 50);
        EXPECT_EQ(m.i_Id, c.Id);
        EXPECT_EQ(m.i_Param, c.Param) << c.Id;
        EXPECT_EQ(m.f_ValueA, 0.0f);
    }

    // The page closed: the last owner still hears; a new top page's owner next.
    g.TopPage = nullptr;
    g.Owner = FakeObject(1);
    g.Messages.clear();
    PCMenuGlue_SendRetryMsg();
    g.TopPage = FakeGuiPage();
    PCMenuGlue_SendRetryMsg();
    ASSERT_EQ(g.Messages.size(), 2u);
    EXPECT_EQ(g.Messages[0].first, FakeObject(0));
    EXPECT_EQ(g.Messages[1].first, FakeObject(1));
}

TEST_F(FrontEndTest, TheGameSettingsTellTheScriptsOfTheirChanges)
{
    g.TopPage = FakeGuiPage();
    g.Owner = FakeObject(2);
    GameSettingsMgr& settings = GameSettingsMgr::Get();
    settings.SetAxisSwitch(0, 0);
    settings.SetTutorials(false);
    ASSERT_EQ(g.Messages.size(), 2u);
    EXPECT_EQ(g.Messages[0].second.i_Id, 2000);
    EXPECT_EQ(g.Messages[0].second.i_Param, 1);
    EXPECT_EQ(g.Messages[1].second.i_Id, 2006);
    EXPECT_EQ(g.Messages[1].second.i_Param, 0);
}

TEST_F(FrontEndTest, MenuSoundsPlayByKindAndAFrontEndVoiceNeverTalksOverAnother)
{
    g.TopPage = FakeGuiPage();
    g.Owner = FakeObject(3);
    const struct
    {
        int32_t Kind;
        uint32_t Event;
        int32_t Group;
    } cases[] = {{0, 0xF00E0006, 2}, {1, 0xF00E0005, 2}, {2, 0xF00A0004, 1}, {3, 0xF00A0003, 1},
                 {4, 0xF00A0008, 1}, {5, 0xF00A0006, 1}, {9, 0, 2}};
    for (const auto& c : cases)
    {
        g.Plays.clear();
        g.Playing.clear();
        g.ResolvedTypes.clear();
        const int32_t play = PCMenuGlue_PlayMenuSound(c.Kind);
        ASSERT_EQ(g.Plays.size(), 1u) << c.Kind;
        EXPECT_EQ(play, g.NextPlay - 1);
        EXPECT_EQ(g.Plays[0].Object, FakeObject(3));
        EXPECT_EQ(g.Plays[0].Group, c.Group) << c.Kind;
        EXPECT_EQ(g.Plays[0].Event, c.Event ^ 0x0F000000u) << c.Kind;
        EXPECT_EQ(g.ResolvedTypes, std::vector<uint32_t>{47});
    }

    // A voice while the last one plays: not started.
    g.Plays.clear();
    g.Playing.clear();
    const int32_t first = PCMenuGlue_PlayMenuSound(3);
    EXPECT_EQ(PCMenuGlue_PlayMenuSound(2), 1);
    EXPECT_EQ(g.Plays.size(), 1u);
    // Effects are not held back by it.
    PCMenuGlue_PlayMenuSound(1);
    EXPECT_EQ(g.Plays.size(), 2u);
    g.Playing.erase(first);
    EXPECT_GT(PCMenuGlue_PlayMenuSound(2), first);
    EXPECT_EQ(g.Plays.size(), 3u);

    // A voice the scripts started holds the front end's back too.
    g.Playing.clear();
    g.Playing.insert(7);
    PCMenuGlue_SetSaveSoundPlay(7);
    EXPECT_EQ(PCMenuGlue_PlayMenuSound(4), 1);
    EXPECT_EQ(g.Plays.size(), 3u);

    // Sound off or not started: nothing at all.
    for (int32_t* flag : {&SOUND_gb_SoundDisabled, &SOUND_gb_SoundOn})
    {
        SOUND_gb_SoundOn = 1;
        SOUND_gb_SoundDisabled = 0;
        *flag = flag == &SOUND_gb_SoundOn ? 0 : 1;
        EXPECT_EQ(PCMenuGlue_PlayMenuSound(0), 0);
    }
    EXPECT_EQ(g.Plays.size(), 3u);
}

TEST_F(FrontEndTest, ASucceededSaveShowsTheTimedNoticeAndThenHandsTheGameBack)
{
    m_menus->ShowPage(PCMenu_C_SaveGame, false);
    // The page's own focus sound as the pointer lands on its list.
    g.Plays.clear();
    m_menus->SetGameUnderMenu(true);
    EXPECT_EQ(PCMenuGlue_OnSaveGameResult(true), 0);
    EXPECT_STREQ(TopName(), "P_MessageBoxInfo");
    // Hidden under the notice, the save page lifted the pause: the window
    // goes to the background now.
    ENG_gi_AppInactive = 1;
    EXPECT_STREQ(m_menus->GetMessageName(), "SaveSucceded");
    EXPECT_EQ(m_menus->GetInfoBoxDuration(), 1.0f);
    ASSERT_EQ(g.Plays.size(), 1u);
    EXPECT_EQ(g.Plays[0].Event, 0xF00A0008u ^ 0x0F000000u);
    // Asked again while the notice shows: 0, and the sound is not repeated.
    EXPECT_EQ(PCMenuGlue_OnSaveGameResult(true), 0);
    Run(5, 1.0f); // frozen in the background
    EXPECT_EQ(PCMenuGlue_OnSaveGameResult(true), 0);
    EXPECT_EQ(g.Plays.size(), 1u);
    ENG_gi_AppInactive = 0;
    Run(1, 1.0f);
    EXPECT_FALSE(m_menus->IsMessageBoxOpen());

    ENG_gi_AppInactive = 1; // the pause flag is lifted with the answer
    EXPECT_EQ(PCMenuGlue_OnSaveGameResult(true), 1);
    EXPECT_EQ(ENG_gi_AppInactive, 0);
    EXPECT_FALSE(m_menus->IsGameUnderMenu());
    EXPECT_TRUE(m_menus->HasPendingReleases());
    EXPECT_EQ(m_menus->GetAnswer(), PCMenu_C_AnswerNone);
}

TEST_F(FrontEndTest, AFailedSaveOrLoadIsReportedByTheLastResult)
{
    const struct
    {
        bool Load;
        int32_t LastResult;
        const char* Message;
        const char16_t* Text;
    } cases[] = {
        {false, 2, "SaveFailed_ReadOnly", u"The save folder is read-only."},
        {false, 3, "SaveFailed_WriteFailed", u"The game could not be saved."},
        {true, 4, "LoadFailed_InvalidData", u"The saved game is damaged."},
        {true, 1, "LoadFailed_ReadFailed", u"The saved game could not be read."},
    };
    for (const auto& c : cases)
    {
        m_menus->CloseAll();
        m_menus->SetGameUnderMenu(true);
        g.LastResult = c.LastResult;
        auto result = [&] { return c.Load ? PCMenuGlue_OnLoadGameResult() : PCMenuGlue_OnSaveGameResult(false); };
        EXPECT_EQ(result(), 0);
        EXPECT_STREQ(TopName(), "P_MessageBoxOK") << c.Message;
        EXPECT_STREQ(m_menus->GetMessageName(), c.Message);
        EXPECT_EQ(static_cast<MNU_CText*>(Element("Text")->GetWidget())->GetText(), c.Text);
        EXPECT_STREQ(m_menus->GetTopPage()->GetFocused()->GetName(), "OK");
        EXPECT_EQ(result(), 0); // still waiting
        EXPECT_EQ(Stack()->GetCount(), 1);
        Focusable("OK")->Activate();
        EXPECT_EQ(result(), 1) << c.Message;
        if (c.Load)
        {
            // Back to the load page over the main menu.
            EXPECT_EQ(Stack()->GetCount(), 2);
            EXPECT_STREQ(TopName(), "P_LoadSavedGame");
            EXPECT_STREQ(Stack()->GetEntry(0)->GetName(), "P_MainMenu");
        }
        else
        {
            EXPECT_FALSE(m_menus->IsGameUnderMenu());
            EXPECT_FALSE(m_menus->HasPendingReleases());
        }
    }
    // Only the boxes' own focus and click sounds: no save-succeeded voice.
    for (const SoundPlay& p : g.Plays)
        EXPECT_EQ(p.Group, 2);
}

TEST_F(FrontEndTest, WidgetsOfTheTopPageAreReachedByName)
{
    // No page: nothing to reach.
    PCMenu_SetSliderValue("VoicesSlider", 3);
    EXPECT_EQ(PCMenu_GetSliderValue("VoicesSlider"), 0);

    m_menus->ShowPage(PCMenu_C_SoundsMenu, false);
    PCMenu_SetSliderValue("voicesslider", 7);
    EXPECT_EQ(PCMenu_GetSliderValue("VoicesSlider"), 7);
    auto* slider = static_cast<MNU_CSlider*>(Element("VoicesSlider")->GetWidget());
    slider->m_fValue = 6.6f;
    EXPECT_EQ(PCMenu_GetSliderValue("VoicesSlider"), 7);
    // The same rounded value leaves the slider where it is.
    PCMenu_SetSliderValue("VoicesSlider", 7);
    EXPECT_EQ(slider->m_fValue, 6.6f);

    PCMenu_SetEnabled("Back", false);
    EXPECT_FALSE(Focusable("Back")->IsEnabled());
    PCMenu_SetEnabled("Back", true);
    EXPECT_TRUE(Focusable("Back")->IsEnabled());
    PCMenu_SetVisible("Title", false);
    EXPECT_FALSE(Element("Title")->m_bVisible);
    PCMenu_SetText("Title", u"Loudness");
    EXPECT_EQ(static_cast<MNU_CText*>(Element("Title")->GetWidget())->GetText(), u"Loudness");
    PCMenu_SetButtonText("Back", u"Return");
    EXPECT_EQ(static_cast<MNU_CButtonInstance*>(Element("Back")->GetWidget())->m_Label, u"Return");
    // Kinds that do not fit and missing names change nothing.
    PCMenu_SetText("Back", u"Nope");
    PCMenu_SetButtonText("Title", u"Nope");
    PCMenu_SetChecked("Back", true);
    PCMenu_SetText("Missing", u"Nope");
    EXPECT_EQ(static_cast<MNU_CButtonInstance*>(Element("Back")->GetWidget())->m_Label, u"Return");
    EXPECT_EQ(static_cast<MNU_CText*>(Element("Title")->GetWidget())->GetText(), u"Loudness");
    EXPECT_EQ(PCMenu_GetSliderValue("Title"), 0);
}

// A load or save handed to the game keeps the save list only until the game
// starts it: the main menu, which does nothing while a load is under way,
// answers its quit question again afterwards.
TEST_F(FrontEndTest, TheKeptSaveListIsLetGoWhenTheGameLoadsOrSaves)
{
    m_menus->SetKeepLoadList(true);
    m_menus->SetKeepSaveList(true);
    // No profile is current here: both fail, after the front end was told.
    EXPECT_FALSE(PCHD_LoadGame(0, nullptr, 0));
    EXPECT_FALSE(m_menus->GetKeepLoadList());
    EXPECT_TRUE(m_menus->GetKeepSaveList());
    EXPECT_FALSE(PCHD_SaveGame(-1, 1, nullptr, 0));
    EXPECT_FALSE(m_menus->GetKeepSaveList());

    m_menus->ShowPage(PCMenu_C_MainMenu, false);
    Focusable("Quit")->Activate();
    ASSERT_STREQ(TopName(), "P_MessageBoxYN");
    ENG_gi_QuitRequest = 0;
    Focusable("Yes")->Activate();
    EXPECT_EQ(ENG_gi_QuitRequest, 1);
    EXPECT_TRUE(m_menus->IsNoPageOpen());
    ENG_gi_QuitRequest = 0;
}
