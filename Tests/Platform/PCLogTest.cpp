/*
 * Checks the log file, the debugger output and the assert box. The log tests run in a folder of
 * their own, since KVT.LOG and ERRasser.log are looked for in the current folder, and they read
 * the file back to compare it with the expected text. PCApp_Assert ends the process, so it runs in
 * death tests whose exit code and error output are matched.
 */
#include "PCApp.h"
#include "PCLog.h"
#include "Win32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test works in a fresh folder: the log lives in the current folder.
class PCLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_OldDir = std::filesystem::current_path();
        // Process id and test name together keep test programs that run at the same time out of
        // each other's folders.
        m_Dir =
            std::filesystem::temp_directory_path() / ("pclog-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
        std::filesystem::current_path(m_Dir);
    }
    void TearDown() override
    {
        // The log is closed before its folder is removed, and the old current folder is restored
        // first so that the process isn't left standing in a deleted one.
        PCLog_Close();
        std::filesystem::current_path(m_OldDir);
        std::filesystem::remove_all(m_Dir);
    }
    std::filesystem::path m_OldDir, m_Dir;
};
} // namespace

TEST_F(PCLogTest, OpenWritesBannerAndRemovesOldAssertLog)
{
    // These streams are temporaries, closed at the end of their statements, so both files are
    // complete on disk before the log opens.
    std::ofstream("ERRasser.log") << "old";
    std::ofstream("KVT.LOG") << "previous run";
    PCLog_Open();
    ASSERT_TRUE(PCLog_IsOpen());
    EXPECT_FALSE(std::filesystem::exists("ERRasser.log"));

    PCLog_Printf("[Error] Test::Run() - %s %d\n", "value", 42);
    const std::string log = ReadWhole("KVT.LOG");
    const std::string stars(73, '*');
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test: nothing may come before the stars.
    ASSERT_EQ(log.rfind(stars + "\nEngine v4386-37  Start - ", 0), 0u) << log;
    EXPECT_EQ(log.find("previous run"), std::string::npos);
    // asctime form: "Sat Dec 12 17:26:01 2026\n", the banner's own line feed,
    // then our line, already flushed.
    const size_t start = log.find("Start - ") + 8;
    const size_t eol = log.find('\n', start);
    // The asctime form has 24 characters before its line feed.
    EXPECT_EQ(eol - start, 24u);
    EXPECT_EQ(log.substr(eol + 1), "\n[Error] Test::Run() - value 42\n");
}

TEST_F(PCLogTest, LongLineIsCutAndClosedLogDropsLines)
{
    PCLog_Open();
    const std::string big(5000, 'x');
    PCLog_Printf("%s", big.c_str());
    PCLog_Close();
    PCLog_Printf("after close\n");
    EXPECT_FALSE(PCLog_IsOpen());

    const std::string log = ReadWhole("KVT.LOG");
    // No day or month name in the banner's date has an x in it, so the first x starts the long
    // line.
    const size_t firstX = log.find('x');
    ASSERT_NE(firstX, std::string::npos);
    // Of the 5000 characters 2047 are kept, and nothing, not even a line feed, comes after the
    // cut.
    EXPECT_EQ(log.size() - firstX, 2047u);
    EXPECT_EQ(log.find("after close"), std::string::npos);
}

TEST_F(PCLogTest, PrintfBeforeOpenWritesNothing)
{
    PCLog_Printf("never\n");
    EXPECT_FALSE(std::filesystem::exists("KVT.LOG"));
}

// Global because the hook below is a lambda without captures.
std::string g_debuggerText;

TEST(PCLogDebug, DebugPrintfGoesToDebuggerNotLog)
{
    g_debuggerText.clear();
    host::SetDebugOutputHook([](const char* text) { g_debuggerText += text; });
    PCLog_DebugPrintf("Too Many Handles, %s\n", "Cannot Allocate");
    // The hook is taken out before the checks, so later tests don't add to this text.
    host::SetDebugOutputHook(nullptr);
    EXPECT_EQ(g_debuggerText, "Too Many Handles, Cannot Allocate\n");
    EXPECT_FALSE(std::filesystem::exists("KVT.LOG"));
}

struct AssertCase
{
    int kind;
    const char* message;
    const char* detail;
    // Used as part of a regular expression, so brackets and plus signs in it are escaped.
    const char* expectedText;
    const char* expectedCaption;
};

class PCAppAssertTest : public ::testing::TestWithParam<AssertCase>
{
};

TEST_P(PCAppAssertTest, ShowsTextAndCaptionThenExitsMinusOne)
{
    const AssertCase& c = GetParam();
    // The host's message box writes "[caption] text" and then its answer line,
    // so the whole text is matched: nothing may follow it.
    const std::string expected =
        std::string("\\[") + c.expectedCaption + "\\] " + c.expectedText + "\n\\[" + c.expectedCaption + "\\] answered";
    // An exit value of -1 reaches the parent as 255, since only its low eight bits are kept.
    EXPECT_EXIT(PCApp_Assert(c.kind, "Libraries/x.c", 10, "expr", c.message, c.detail, 1),
                ::testing::ExitedWithCode(255), ::testing::ContainsRegex(expected));
}

std::string AssertCaseName(const ::testing::TestParamInfo<AssertCase>& info)
{
    // Picked by index, so the names must stay in the order of the cases below, and a new case
    // needs a name here.
    static const char* const names[] = {"MessageAndDetail", "MessageOnly", "DetailOnly"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Cases, PCAppAssertTest,
                         ::testing::Values(AssertCase{0, "Bad key", "0x1234", "Bad key \\(0x1234\\)", "Error detected"},
                                           AssertCase{0, "Only message", nullptr, "Only message", "Error detected"},
                                           AssertCase{1, nullptr, "only detail", "only detail",
                                                      "Assertion failed \\(Press Shift \\+ OK For A Breakpoint\\);"}),
                         AssertCaseName);

TEST(PCAppAssert, NoBoxStillExits)
{
    // The last argument is 0 here and 1 in the cases above: without the box the message must not
    // show up, but the process still ends.
    EXPECT_EXIT(PCApp_Assert(0, "f", 1, "e", "quiet", nullptr, 0), ::testing::ExitedWithCode(255),
                ::testing::Not(::testing::HasSubstr("quiet")));
}
