// Which of the game's interface pages the front end replaces, what it shows
// for them, and the game's message boxes it answers.
#include "GameMenusFixture.h"

#include "PCMenuGlue.h"

using namespace gm;

namespace
{
constexpr uint32_t c_MainTexts = 0x0B0041D2;
constexpr uint32_t c_GameTexts = 0x0B00411F;

void SetTexts()
{
    g.Texts[{c_MainTexts, 0}] = "Main";
    g.Texts[{c_GameTexts, 0}] = "Pause";
    g.Texts[{c_GameTexts, 4}] = "Game over";
    g.Texts[{c_GameTexts, 10}] = "Save";
    g.Texts[{c_GameTexts, 8}] = "Save here?";
    g.Texts[{c_GameTexts, 19}] = "Insert the medium";
    g.Texts[{c_GameTexts, 17}] = "Checking";
}
} // namespace

TEST_F(FrontEndTest, PageNamesAreKindsByTheirLocalisedText)
{
    SetTexts();
    const struct
    {
        const char* Name;
        int32_t Kind;
    } cases[] = {{"Main", 0}, {"Pause", 1}, {"Game over", 2}, {"Save", 3}, {"main", 4}, {"Other", 4}, {nullptr, 4}};
    int32_t page = 40;
    for (const auto& c : cases)
    {
        PCMenuGlue_RegisterPageName(c.Name, page);
        EXPECT_EQ(m_menus->GetPageKind(page), c.Kind) << (c.Name ? c.Name : "null");
        ++page;
    }
    // A page registered again takes its new kind; one never registered is 4.
    PCMenuGlue_RegisterPageName("Pause", 40);
    EXPECT_EQ(m_menus->GetPageKind(40), 1);
    EXPECT_EQ(m_menus->GetPageKind(99), 4);
    // Texts that are not loaded match nothing.
    g.Texts.clear();
    PCMenuGlue_RegisterPageName("Main", 41);
    EXPECT_EQ(m_menus->GetPageKind(41), 4);
}

TEST_F(FrontEndTest, TheMainMenuRequestFollowsTheProfileState)
{
    SetTexts();
    PCMenuGlue_RegisterPageName("Main", 3);
    const struct
    {
        bool Selected;
        int32_t Profiles;
        const char* Page;
    } cases[] = {{true, 2, "P_MainMenu"}, {false, 2, "P_ProfileMenu"}, {false, 0, "P_CreateProfile"},
                 {true, 0, "P_MainMenu"}};
    for (const auto& c : cases)
    {
        m_menus->CloseAll();
        m_menus->SetProfileSelected(c.Selected);
        g.ProfileCount = c.Profiles;
        PCMenuGlue_RequestMenu(3);
        EXPECT_STREQ(TopName(), c.Page) << c.Selected << " " << c.Profiles;
        EXPECT_EQ(Stack()->GetCount(), 1);
    }
}

TEST_F(FrontEndTest, RequestsShowTheirPageOnlyWhenNoFrontEndPageIsOpen)
{
    SetTexts();
    PCMenuGlue_RegisterPageName("Pause", 5);
    PCMenuGlue_RegisterPageName("Game over", 6);
    PCMenuGlue_RegisterPageName("Save", 7);
    PCMenuGlue_RegisterPageName("Inventory", 8);
    const struct
    {
        int32_t Request;
        const char* Page;
    } cases[] = {{5, "P_PreInGameMenu"}, {6, "P_GameOver"}, {7, "P_SaveGame"}, {8, ""}, {77, ""}};
    for (const auto& c : cases)
    {
        m_menus->CloseAll();
        PCMenuGlue_RequestMenu(c.Request);
        EXPECT_STREQ(TopName(), c.Page) << c.Request;
        EXPECT_EQ(m_menus->GetLastRequest(), c.Request);
    }

    // With a page open the request is only remembered.
    m_menus->CloseAll();
    PCMenuGlue_RequestMenu(6);
    PCMenuGlue_RequestMenu(7);
    EXPECT_STREQ(TopName(), "P_GameOver");
    EXPECT_EQ(Stack()->GetCount(), 1);
    EXPECT_EQ(m_menus->GetLastRequest(), 7);
}

TEST_F(FrontEndTest, GameMessageBoxesAreAnsweredByModeAndTheModeThreePollAlternates)
{
    SetTexts();
    // Save point prompt: the front end's page, the player's answer passed on.
    g.TopPage = FakeGuiPage();
    PCMenuGlue_OnGameMessageBox(12, "Save here?", 3);
    EXPECT_STREQ(TopName(), "P_SaveConfirmation");
    EXPECT_TRUE(m_menus->OffersReplay());
    EXPECT_EQ(PCMenuGlue_GetRequestAnswer(), 0);
    PCMenuGlue_AnswerGameMessageBox(2);
    EXPECT_EQ(PCMenuGlue_GetRequestAnswer(), 2);
    ASSERT_EQ(g.BoxAnswers.size(), 1u);
    EXPECT_EQ(g.BoxAnswers[0], std::make_pair(FakeGuiPage(), 2));
    PCMenuGlue_OnGameMessageBox(12, "Save here?", 2);
    EXPECT_FALSE(m_menus->OffersReplay());
    EXPECT_EQ(PCMenuGlue_GetRequestAnswer(), 0);

    // With no interface page the answer is kept but goes nowhere.
    g.TopPage = nullptr;
    PCMenuGlue_AnswerGameMessageBox(1);
    EXPECT_EQ(g.BoxAnswers.size(), 1u);
    EXPECT_EQ(PCMenuGlue_GetRequestAnswer(), 1);

    // Answered at once.
    PCMenuGlue_OnGameMessageBox(13, "Insert the medium", 1);
    EXPECT_EQ(PCMenuGlue_GetRequestAnswer(), 1);
    EXPECT_EQ(PCMenuGlue_GetRequestAnswer(), 1);

    // Polled: the counter is shared, so first bring it to a 1.
    PCMenuGlue_OnGameMessageBox(14, "Checking", 1);
    int polls = 0;
    while (PCMenuGlue_GetRequestAnswer() != 1)
        ASSERT_LT(++polls, 2);
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(PCMenuGlue_GetRequestAnswer());
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 0, 1}));

    // Any other box is never answered by the front end.
    PCMenuGlue_OnGameMessageBox(15, "Something else", 2);
    EXPECT_EQ(PCMenuGlue_GetRequestAnswer(), 0);
    PCMenuGlue_OnGameMessageBox(15, nullptr, 2);
    EXPECT_EQ(PCMenuGlue_GetRequestAnswer(), 0);
}

TEST(FrontEndGlue, RequestsWithoutAFrontEndDoNothing)
{
    ASSERT_EQ(PCMenuManager::m_pInstance, nullptr);
    PCMenuGlue_RegisterPageName("Main", 1);
    PCMenuGlue_RequestMenu(1);
    PCMenuGlue_OnGameMessageBox(1, "x", 1);
    PCMenuGlue_AnswerGameMessageBox(1);
    EXPECT_EQ(PCMenuGlue_GetRequestAnswer(), 0);
    EXPECT_EQ(PCMenuGlue_OnLoadGameResult(), 0);
    EXPECT_EQ(PCMenuGlue_OnSaveGameResult(true), 0);
}
