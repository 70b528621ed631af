// The main menu, level selection and the pages over a running game.
#include "FrontEndFixture.h"

using namespace frontend;

// The same menu is opened twice, without and then with a save on disk. The load button and the
// first focus must follow what is there at each opening.
TEST_F(FrontEndTest, MainMenuFocusesLoadGameOnlyWithSaves)
{
    MakeProfile(u"Player", true);
    m_manager->ShowPage(PCMenu_C_MainMenu, false);
    ASSERT_EQ(TopName(), "P_MainMenu");
    EXPECT_FALSE(Enabled("LoadGame"));
    ASSERT_NE(Top()->GetFocused(), nullptr);
    EXPECT_STREQ(Top()->GetFocused()->GetName(), "NewGame");
    EXPECT_FALSE(Element("SpecialLoad")->m_bVisible);

    // The page is closed before the save is written, so that the second opening has to find the
    // new file itself.
    m_manager->CloseAll();
    WriteSave("Save0.SAV", 3, 60, {2026, 1, 0, 2, 10, 0, 0, 0});
    m_manager->ShowPage(PCMenu_C_MainMenu, false);
    EXPECT_TRUE(Enabled("LoadGame"));
    EXPECT_STREQ(Top()->GetFocused()->GetName(), "LoadGame");
    EXPECT_FALSE(Focusable("NewGame")->IsDefault());

    Click("NewGame");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_TRUE(m_manager->HasPendingReleases());
    EXPECT_EQ(PCHD_GetSaveCount(), 0); // the list went with the page
}

TEST_F(FrontEndTest, MainMenuQuitAndBack)
{
    MakeProfile(u"Player", true);
    m_manager->ShowPage(PCMenu_C_MainMenu, false);
    Click("Quit");
    AnswerBox("ConfirmQuit", "No");
    EXPECT_EQ(TopName(), "P_MainMenu");
    Click("Back");
    EXPECT_EQ(TopName(), "P_ProfileMenu");
    // The profile page took the menu's place; it was not laid on top of it.
    EXPECT_EQ(Stack().GetCount(), 1);
    EXPECT_FALSE(m_manager->IsProfileSelected());
    EXPECT_EQ(PCHD_GetCurrentProfile(), nullptr);
}

// The fifteen buttons keep their names "000" to "014" while their labels move with the first level
// shown.
TEST_F(FrontEndTest, LevelSelectionPagesByFifteenUpToLevel125)
{
    m_manager->ShowPage(PCMenu_C_SpecialLoad, false);
    ASSERT_EQ(TopName(), "P_SpecialLoad");
    EXPECT_EQ(Label("000"), u"Level 0");
    EXPECT_EQ(Label("014"), u"Level 14");
    EXPECT_FALSE(Enabled("Prev15"));
    // Seven steps of 15 lead to 105.
    for (int i = 0; i < 7; ++i)
        Click("Next15");
    EXPECT_EQ(PCMenu_gst_Pages.m_iFirstLevel, 105);
    Click("Next15");
    // A full step would give 120, but the last page must end at level 125, so it starts at 125 -
    // 14 = 111.
    EXPECT_EQ(PCMenu_gst_Pages.m_iFirstLevel, 111);
    EXPECT_EQ(Label("000"), u"Level 111");
    EXPECT_EQ(Label("014"), u"Level 125");
    EXPECT_FALSE(Enabled("Next15"));
    EXPECT_TRUE(Enabled("Prev15"));
    Click("Prev15");
    EXPECT_EQ(Label("000"), u"Level 96");
    // Down from 96, six steps reach 6 and the seventh stops at 0, not at -9.
    for (int i = 0; i < 7; ++i)
        Click("Prev15");
    EXPECT_EQ(PCMenu_gst_Pages.m_iFirstLevel, 0);
    // One page on, the fourth button stands for level 18. Choosing it closes everything and puts
    // the first level back to 0.
    Click("Next15");
    Click("003");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_EQ(PCMenu_gst_Pages.m_iFirstLevel, 0);
    EXPECT_TRUE(m_manager->HasPendingReleases());
}

TEST_F(FrontEndTest, PauseEntryOpensTheInGameMenuAfterOneSecondAndContinueResumes)
{
    m_manager->ShowPage(PCMenu_C_PreInGameMenu, false);
    EXPECT_TRUE(m_manager->IsGameUnderMenu());
    // 0.6 seconds is still short of the wait; with the 0.5 below it comes to 1.1 and the menu
    // opens.
    Update(0.6f);
    EXPECT_EQ(TopName(), "P_PreInGameMenu");
    Update(0.5f);
    ASSERT_EQ(TopName(), "P_InGameMenu");
    EXPECT_EQ(ENG_gi_AppInactive, 1);
    Update(2.0f); // only once
    // The entry page stays beneath the menu, which makes two; "Continue" closes both.
    EXPECT_EQ(Stack().GetCount(), 2);
    Click("Continue");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_EQ(ENG_gi_AppInactive, 0);
    EXPECT_FALSE(m_manager->IsGameUnderMenu());
    // Cleared for the next pause, which could not open its menu if this one still counted as done.
    EXPECT_FALSE(PCMenu_gst_Pages.m_bPauseDone);
    // The next pause's page hidden within its first second: that
    // "Continue" does not resume this pause.
    m_manager->ShowPage(PCMenu_C_PreInGameMenu, false);
    Update(0.5f);
    m_manager->CloseAll();
    EXPECT_TRUE(m_manager->IsGameUnderMenu());
    EXPECT_FALSE(m_manager->GetResume());
}

TEST_F(FrontEndTest, ConfirmedMainMenuFadesForOneSecondIgnoringActivations)
{
    m_manager->ShowPage(PCMenu_C_PreInGameMenu, false);
    // Past the one-second wait, so the in-game menu is up.
    Update(1.1f);
    ASSERT_EQ(TopName(), "P_InGameMenu");
    Click("MainMenu");
    AnswerBox("ConfirmInGameQuit", "No");
    // -1 says that no fade is running; a refusal must not start one.
    EXPECT_EQ(PCMenu_gst_Pages.m_fQuitFade, -1.0f);
    Click("MainMenu");
    AnswerBox("ConfirmInGameQuit", "Yes");
    ASSERT_EQ(TopName(), "P_InGameMenu");
    EXPECT_EQ(PCMenu_gst_Pages.m_fQuitFade, 1.0f);
    // These three clicks fall within the fade: none may open a page or a box, or resume the game.
    Click("Options");
    Click("Continue");
    Click("MainMenu");
    EXPECT_EQ(TopName(), "P_InGameMenu");
    EXPECT_FALSE(m_manager->IsMessageBoxOpen());
    // 0.4 seconds of the fade are left after this; the next update uses them up and closes the
    // pages.
    Update(0.6f);
    EXPECT_EQ(TopName(), "P_InGameMenu");
    Update(0.5f);
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_EQ(PCMenu_gst_Pages.m_fQuitFade, -1.0f);
    EXPECT_FALSE(PCMenu_gst_Pages.m_bInGameQuitAsked);
    // The pause entry page let the game go on.
    EXPECT_EQ(ENG_gi_AppInactive, 0);
    EXPECT_TRUE(m_manager->HasPendingReleases());
}

TEST_F(FrontEndTest, GameOverQuitAndSavePromptAbortAskFirst)
{
    // Set by hand as if the game were halted, so that the 0 expected after quitting shows the page
    // released it.
    ENG_gi_AppInactive = 1;
    m_manager->ShowPage(PCMenu_C_GameOver, false);
    Click("Quit");
    AnswerBox("ConfirmGameOverQuit", "No");
    EXPECT_EQ(TopName(), "P_GameOver");
    Click("Quit");
    AnswerBox("ConfirmGameOverQuit", "Yes");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_EQ(ENG_gi_AppInactive, 0);

    // Here "No" is the choice that asks first: refusing the question keeps the prompt, and
    // agreeing closes it without a save.
    m_manager->ShowPage(PCMenu_C_SaveConfirmation, false);
    EXPECT_FALSE(Enabled("ReplayVision")); // no replay offered
    Click("No");
    AnswerBox("SaveAbortConfirm", "No");
    EXPECT_EQ(TopName(), "P_SaveConfirmation");
    Click("No");
    AnswerBox("SaveAbortConfirm", "Yes");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_FALSE(m_manager->IsGameUnderMenu());
}

// The save prompt opens with Yes taken: a plain Return (down, then up)
// answers it, with no move of the focus first.
TEST_F(FrontEndTest, SavePromptTakesAPlainReturnAsYes)
{
    m_manager->ShowPage(PCMenu_C_SaveConfirmation, true);
    ASSERT_EQ(TopName(), "P_SaveConfirmation");
    // One short update gives the page a frame to settle its focus before the key arrives.
    Update(0.1f);
    EXPECT_EQ(Top()->GetFocused(), Focusable("Yes"));
    Key(13, true);
    Key(13, false);
    EXPECT_EQ(Stack().GetCount(), 0) << "the prompt is still open on " << TopName();
}
