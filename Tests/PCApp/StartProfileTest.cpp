// The profile a start-list run plays as: the front end's profile pages are
// skipped there, so without it no save of the run could be written.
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
    void SetUp() override
    {
        m_Old = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Path());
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
        unsetenv("VAREK_PROFILE");
        std::filesystem::current_path(m_Old);
    }
    static std::u16string Current()
    {
        const PCHD_ProfileEntry* p = PCHD_GetCurrentProfile();
        return p ? std::u16string(p->awc_Name) : std::u16string();
    }

    apptest::GameFolder m_Folder{false};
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
