// The process state of the PC layer: the error file, the working folder and
// the host settings of scripted runs.
#include "ChildRun.h"
#include "PCApp.h"
#include "PCAppMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
// Gives each case a folder of its own as the current one, since the error file and the crash
// marker are reached by relative names, both here and in the shell children, which inherit the
// folder.
class ErrorFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Old = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Path());
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the process has left m_Folder by the time that
        // object goes.
        std::filesystem::current_path(m_Old);
        // The code is a global that outlives the case; the next one has to start from 0.
        PCApp_ErrorCode = 0;
    }
    apptest::GameFolder m_Folder{false};
    std::filesystem::path m_Old;
};

TEST_F(ErrorFileTest, HoldsExactlyTheFourBytesOfTheLastNonZeroCode)
{
    std::filesystem::remove(PCApp_ErrorFileName);
    PCApp_SetErrorCode(0);
    EXPECT_FALSE(std::filesystem::exists(PCApp_ErrorFileName)) << "code 0 never makes the file";

    // A longer file from before is replaced, not overwritten in place.
    apptest::Run({"/bin/sh", "-c", "printf 'ABCDEFGH' > KVTError.DAT"}, {});
    PCApp_SetErrorCode(1002);
    // 1002 is 0x03EA, stored low byte first as EA 03 00 00. The length 4 is given because a string
    // built from the bare literal would end at its first zero byte.
    EXPECT_EQ(apptest::ReadWhole(PCApp_ErrorFileName), std::string("\xEA\x03\x00\x00", 4));
    EXPECT_EQ(PCApp_GetErrorCode(), 1002);

    PCApp_SetErrorCode(0);
    EXPECT_EQ(PCApp_GetErrorCode(), 0);
    EXPECT_EQ(apptest::ReadWhole(PCApp_ErrorFileName), std::string("\xEA\x03\x00\x00", 4)) << "0 writes nothing";

    PCApp_SetErrorCode(-1);
    EXPECT_EQ(apptest::ReadWhole(PCApp_ErrorFileName), std::string("\xFF\xFF\xFF\xFF", 4));
}

TEST_F(ErrorFileTest, AFileThatCannotBeMadeIsSkipped)
{
    std::filesystem::remove(PCApp_ErrorFileName);
    // A folder under the file's name makes opening it for writing fail, even for root, whom file
    // permissions would not stop.
    std::filesystem::create_directory(PCApp_ErrorFileName);
    PCApp_SetErrorCode(300);
    EXPECT_EQ(PCApp_GetErrorCode(), 300);
    EXPECT_TRUE(std::filesystem::is_directory(PCApp_ErrorFileName));
}

TEST_F(ErrorFileTest, CrashMarkerAndSafeMode)
{
    // Asked before and after the marker appears, so an answer remembered from the first call would
    // fail; an empty file is enough.
    EXPECT_FALSE(PCApp_LastRunCrashed());
    apptest::Run({"/bin/sh", "-c", "touch VarekSM"}, {});
    EXPECT_TRUE(PCApp_LastRunCrashed());

    EXPECT_FALSE(PCApp_IsSafeMode());
    PCApp_SetSafeMode();
    EXPECT_TRUE(PCApp_IsSafeMode());
    PCApp_ClearSafeMode();
    EXPECT_FALSE(PCApp_IsSafeMode());
}

// The folder is read once per process: each case runs in a fresh one.
TEST(PCAppWorkDir, IsTheCurrentFolderAndADriveRootLosesItsBackslash)
{
    // The threadsafe style starts the test program anew for each death test, so no child inherits
    // a folder already read. Exit code 2 means chdir failed, 1 a wrong path.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* Folder;
        const char* Expected;
    } cases[] = {{"/", "C:"}, {"/tmp", "C:\\tmp"}};
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                if (chdir(c.Folder) != 0)
                    std::_Exit(2);
                std::_Exit(std::strcmp(PCApp_GetWorkDir(), c.Expected) == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.Folder;
}

TEST(HostRunSettings, SecondsAndListsOfThem)
{
    const struct
    {
        const char* Text;
        bool Ok;
        // Compared only where Ok is true. strtod would take several of the refused texts, such as
        // " 1", "+1", "nan" and "1e7".
        double Value;
    } single[] = {{"3", true, 3.0},  {"0.25", true, 0.25}, {"0", true, 0.0},  {"", false, 0},
                  {"-1", false, 0},  {"+1", false, 0},     {" 1", false, 0},  {"1s", false, 0},
                  {"nan", false, 0}, {"inf", false, 0},    {"1e7", false, 0}, {"abc", false, 0}};
    for (const auto& c : single)
    {
        // No accepted text gives -5, so a success that leaves the value unwritten shows.
        double value = -5.0;
        EXPECT_EQ(PCApp_ParseSeconds(c.Text, &value), c.Ok) << c.Text;
        if (c.Ok)
        {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }

    double times[3] = {};
    int32_t count = 0;
    EXPECT_TRUE(PCApp_ParseSecondsList("1,2.5,0", times, 3, &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(times[1], 2.5);
    // An empty item in the middle, at the end or at the start, one item more than the array's
    // three, and a wrong separator.
    for (const char* bad : {"1,,2", "1,", ",1", "1,2,3,4", "1;2"})
        EXPECT_FALSE(PCApp_ParseSecondsList(bad, times, 3, &count)) << bad;
}
} // namespace
