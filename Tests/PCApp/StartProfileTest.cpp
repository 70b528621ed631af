// The profile a start-list run plays as: the front end's profile pages are
// skipped there, so without it no save of the run could be written.
#include "AIfunctions_sav.h"
#include "AIfactory.h"
#include "ChildRun.h"
#include "PCAppMain.h"
#include "PCHD.h"
#include "WORworldlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
class StartProfile : public ::testing::Test
{
protected:
    // One folder for the suite: the PC layer reads its working folder once.
    static void SetUpTestSuite() { s_Folder = new apptest::GameFolder(false); }
    static void TearDownTestSuite()
    {
        delete s_Folder;
        s_Folder = nullptr;
    }
    void SetUp() override
    {
        m_Old = std::filesystem::current_path();
        std::filesystem::current_path(s_Folder->Path());
        PCHD_SetCurrentProfile(nullptr);
        PCHD_EnumProfiles();
        WOR_gul_StartList = 0x0E00A000;
    }
    void TearDown() override
    {
        PCHD_SetCurrentProfile(nullptr);
        for (const char16_t* name : {u"RunTester", u"Player"})
            PCHD_DeleteProfile(name);
        PCHD_EnumProfiles();
        WOR_gul_StartList = 0;
        WOR_gi_ResetAllPending = 0;
        PCHD_FreeSaveList();
        unsetenv("VAREK_PROFILE");
        unsetenv("VAREK_LOAD_SAVE");
        std::filesystem::current_path(m_Old);
    }
    static std::u16string Current()
    {
        const PCHD_ProfileEntry* p = PCHD_GetCurrentProfile();
        return p ? std::u16string(p->awc_Name) : std::u16string();
    }

    static inline apptest::GameFolder* s_Folder = nullptr;
    std::filesystem::path m_Old;
};
} // namespace

TEST_F(StartProfile, AStartListRunMakesTheNamedProfileAndPlaysAsIt)
{
    setenv("VAREK_PROFILE", "RunTester", 1);
    EXPECT_TRUE(PCApp_SelectStartProfile());
    EXPECT_EQ(Current(), u"RunTester");
    // A real profile on disk, which the next run finds and keeps.
    PCHD_SetCurrentProfile(nullptr);
    PCHD_EnumProfiles();
    ASSERT_TRUE(PCHD_ProfileExists(u"RunTester"));
    EXPECT_TRUE(PCApp_SelectStartProfile());
    EXPECT_EQ(Current(), u"RunTester");
    // A profile chosen before gives way to the named one.
    ASSERT_EQ(PCHD_CreateProfile(u"Player"), 0);
    PCHD_SetCurrentProfile(nullptr);
    ASSERT_TRUE(PCHD_SetCurrentProfile(u"Player"));
    EXPECT_TRUE(PCApp_SelectStartProfile());
    EXPECT_EQ(Current(), u"RunTester");
}

TEST_F(StartProfile, ANameNoProfileCanHaveOrARunWithoutAStartListChangesNothing)
{
    for (const char* bad : {"..", "a/b", "ElevenChars", "c:x"})
    {
        setenv("VAREK_PROFILE", bad, 1);
        EXPECT_FALSE(PCApp_SelectStartProfile()) << bad;
        EXPECT_EQ(Current(), u"") << bad;
    }
    PCHD_EnumProfiles();
    EXPECT_EQ(PCHD_GetProfileCount(), 0);

    setenv("VAREK_PROFILE", "RunTester", 1);
    WOR_gul_StartList = 0;
    EXPECT_TRUE(PCApp_SelectStartProfile());
    EXPECT_EQ(Current(), u"");
    PCHD_EnumProfiles();
    EXPECT_FALSE(PCHD_ProfileExists(u"RunTester"));
}

// A save of the profile is read back into the save buffer, and the worlds
// are asked to start again from it; a save that is not there changes
// nothing.
TEST_F(StartProfile, AStartListRunGoesOnFromTheNamedSaveOfItsProfile)
{
    setenv("VAREK_PROFILE", "RunTester", 1);
    ASSERT_TRUE(PCApp_SelectStartProfile());
    AI_SAVSaveGame(-1, 11, 0);
    ASSERT_EQ(AI_SAVGetStatus(0), 1);
    AI_SaveBuffer.ul_LevelCode = 99;

    for (const char* bad : {"1", "-1", "x", "0x"})
    {
        setenv("VAREK_LOAD_SAVE", bad, 1);
        EXPECT_FALSE(PCApp_LoadStartSave()) << bad;
        EXPECT_EQ(AI_SaveBuffer.ul_LevelCode, 99u) << bad;
        EXPECT_EQ(WOR_gi_ResetAllPending, 0) << bad;
    }
    setenv("VAREK_LOAD_SAVE", "0", 1);
    EXPECT_TRUE(PCApp_LoadStartSave());
    EXPECT_EQ(AI_SaveBuffer.ul_LevelCode, 11u);
    EXPECT_EQ(WOR_gi_ResetAllPending, 1);

    // Without a profile there is nothing to load from.
    WOR_gi_ResetAllPending = 0;
    PCHD_SetCurrentProfile(nullptr);
    EXPECT_FALSE(PCApp_LoadStartSave());
    EXPECT_EQ(WOR_gi_ResetAllPending, 0);
}
