// The load and save pages, and the save list as they show it.
#include "FrontEndFixture.h"

#include "PCMenuSaveList.h"
#include "MNU_MaterialKesh.h"

using namespace frontend;

// These tests drive the load and save pages through a fixture that writes save files, opens a
// page, clicks its buttons and answers its confirmation boxes. Checks then read the list rows, the
// page stack, the files on disk and the save count. Each test makes its profile and saves before
// showing a page, since the rows come from them. Confirming a load or a save closes every page but
// keeps the save list, while Back from the save page empties it.
TEST_F(FrontEndTest, LoadListShowsNewestFirstWithTimeAndCompletion)
{
    MakeProfile(u"Player", true);
    // The day of the week plays no part; milliseconds do.
    WriteSave("Save0.SAV", 5, 3725, {2025, 12, 6, 31, 23, 59, 59, 999});
    WriteSave("Save1.SAV", 1, 60, {2026, 1, 0, 2, 9, 0, 0, 100});
    WriteSave("Save2.SAV", 2, 7200, {2026, 1, 5, 2, 9, 0, 0, 500});
    m_manager->ShowPage(PCMenu_C_MainMenu, false);
    Click("LoadGame");
    ASSERT_EQ(TopName(), "P_LoadSavedGame");
    MNU_CList* list = List("SaveLoadList");
    ASSERT_NE(list, nullptr);
    // Save2 and Save1 differ only by 500 against 100 milliseconds (weekday aside), so Save2 leads;
    // Save0, from 2025, comes last.
    EXPECT_EQ(Values(list), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(list->m_iCurrentItem, 0);
    EXPECT_EQ(Cell(list, 0, "Time"), u"2h00");
    EXPECT_EQ(Cell(list, 0, "Pct"), u"2%");
    EXPECT_EQ(Cell(list, 1, "Pct"), u"2%");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds: the seconds are dropped and the minutes
    // padded to two digits.
    EXPECT_EQ(Cell(list, 2, "Time"), u"1h02");
    EXPECT_EQ(Cell(list, 2, "Pct"), u"10%");

    // Save points 1 and 2 both show picture 1.
    Top()->Draw();
    PCMenuSaveListPage& load = PCMenu_gst_Pages.m_Load;
    ASSERT_NE(load.m_pPicture, nullptr);
    EXPECT_STREQ(load.m_pPicture->GetPath(), "Menu\\Texture\\SavePoints\\sp_01.dds");
    // Moving from save point 2 to save point 1 must leave this same picture object in place, as
    // the picture index stays 1.
    MNU_CMaterialKesh* first = load.m_pPicture;
    list->m_iCurrentItem = 1;
    Top()->Draw();
    EXPECT_EQ(load.m_pPicture, first);
    EXPECT_EQ(load.m_iPictureIndex, 1);
    // Row 2 is Save0 at save point 5, which shows picture 4.
    list->m_iCurrentItem = 2;
    Top()->Draw();
    EXPECT_EQ(load.m_iPictureIndex, 4);

    Click("Load");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_TRUE(m_manager->GetKeepLoadList());
    EXPECT_EQ(PCHD_GetSaveCount(), 3); // kept for the game's load
    EXPECT_EQ(load.m_pPicture, nullptr);
}

TEST_F(FrontEndTest, DeletingTheLastSaveGoesBack)
{
    MakeProfile(u"Player", true);
    WriteSave("Save0.SAV", 3, 60, {2026, 1, 0, 2, 10, 0, 0, 0});
    WriteSave("Save1.SAV", 4, 60, {2026, 1, 0, 3, 10, 0, 0, 0});
    m_manager->ShowPage(PCMenu_C_MainMenu, false);
    Click("LoadGame");
    // The newest (Save1) is on top and goes first.
    Click("Delete");
    AnswerBox("SaveDeleteConfirm", "No");
    EXPECT_EQ(List("SaveLoadList")->m_Items.size(), 2u);
    Click("Delete");
    AnswerBox("SaveDeleteConfirm", "Yes");
    ASSERT_EQ(TopName(), "P_LoadSavedGame");
    // The value left is 0, so the remaining row still stands for Save0.
    EXPECT_EQ(Values(List("SaveLoadList")), std::vector<int32_t>{0});
    const fs::path folder = WorkFolder() / "Profiles" / "Player";
    EXPECT_FALSE(fs::exists(folder / "Save1.SAV"));
    EXPECT_TRUE(fs::exists(folder / "Save0.SAV"));
    Click("Delete");
    AnswerBox("SaveDeleteConfirm", "Yes");
    // With no save left the page closes by itself, and the main menu no longer offers loading.
    EXPECT_EQ(TopName(), "P_MainMenu");
    EXPECT_FALSE(fs::exists(folder / "Save0.SAV"));
    EXPECT_FALSE(Enabled("LoadGame"));
}

TEST_F(FrontEndTest, SavePageNewRowAndOverwriteConfirmation)
{
    MakeProfile(u"Player", true);
    WriteSave("Save0.SAV", 3, 60, {2026, 1, 0, 2, 10, 0, 0, 0});
    WriteSave("Save1.SAV", 4, 60, {2026, 1, 0, 3, 10, 0, 0, 0});
    PCHD_SetSavePointIndex(2);
    ENG_gi_AppInactive = 1;
    m_manager->ShowPage(PCMenu_C_SaveGame, false);
    ASSERT_EQ(TopName(), "P_SaveGame");
    EXPECT_TRUE(m_manager->IsGameUnderMenu());
    MNU_CList* list = List("SaveList");
    ASSERT_NE(list, nullptr);
    // The value -1 marks the row for a new save, placed above the existing saves, which stay
    // newest first.
    EXPECT_EQ(Values(list), (std::vector<int32_t>{-1, 1, 0}));
    EXPECT_EQ(Cell(list, 0, "Caption"), u"New save");
    EXPECT_EQ(Cell(list, 0, "Pct"), u"2%");
    EXPECT_FALSE(Enabled("Delete"));

    list->m_iCurrentItem = 2;
    // The selection is set directly in the field, so an update has to run before the Delete button
    // follows it.
    Update(0.01f);
    EXPECT_TRUE(Enabled("Delete"));
    EXPECT_EQ(static_cast<MNU_CText*>(Element("SaveGameDesc")->GetWidget())->GetText(), u" ");

    Click("Save");
    AnswerBox("SaveOverwriteConfirm", "No");
    ASSERT_EQ(TopName(), "P_SaveGame");
    // Looked up again after the box has closed, so that the checks read the page now on top.
    list = List("SaveList");
    EXPECT_EQ(list->m_iCurrentItem, 2);
    EXPECT_EQ(Values(list), (std::vector<int32_t>{-1, 1, 0}));
    EXPECT_EQ(PCHD_GetSaveCount(), 2); // the list the answer acts on is still there
    EXPECT_EQ(ENG_gi_AppInactive, 1);

    list->m_iCurrentItem = 0;
    Update(0.01f);
    EXPECT_FALSE(Enabled("Delete"));
    list->m_iCurrentItem = 2;
    Click("Save");
    AnswerBox("SaveOverwriteConfirm", "Yes");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_TRUE(m_manager->GetKeepSaveList());
    EXPECT_EQ(ENG_gi_AppInactive, 0);
    // Overwriting Save0 adds no entry, and the list outlives the closed page.
    EXPECT_EQ(PCHD_GetSaveCount(), 2);
}

TEST_F(FrontEndTest, SavePageBackCancelsAndFreesTheList)
{
    MakeProfile(u"Player", true);
    WriteSave("Save0.SAV", 3, 60, {2026, 1, 0, 2, 10, 0, 0, 0});
    ENG_gi_AppInactive = 1;
    m_manager->ShowPage(PCMenu_C_SaveGame, false);
    Click("Back");
    EXPECT_EQ(Stack().GetCount(), 0);
    EXPECT_EQ(ENG_gi_AppInactive, 0);
    // Save0.SAV was listed, so a count of zero means that the list was dropped.
    EXPECT_EQ(PCHD_GetSaveCount(), 0);
}
