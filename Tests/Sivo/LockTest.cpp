/*
 * Exercises the sound module's two global locks and its string helpers. The lock tests share
 * process-wide handles and depend on their order: the first needs the engine mutex still null, the
 * second creates it, contends for it from two threads and destroys it again. Errors are observed
 * through an ErrorLog, whose reports are pairs of a number and a text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ErrorLog.h"
#include "sndstr.h"
#include "sndthrd.h"

namespace
{
TEST(SoundLocks, UseBeforeInitIsRefused)
{
    ASSERT_EQ(g_hMutexSnd, nullptr);
    ErrorLog log;
    EXPECT_FALSE(SND_M_bEnterEngineLock());
    ASSERT_FALSE(log.Reports().empty());
    EXPECT_EQ(log.Reports().back().first, 31);
    EXPECT_EQ(log.Reports().back().second, "g_hMutexSnd is NULL; maybe SIVO is currenlty not initialized.");
    SND_fn_vQuitCriticalSectionThreadSnd(); // nothing to release
}

TEST(SoundLocks, ReentrantAndExclusive)
{
    SND_fn_vInitThreadSnd();
    // The initialising thread owns both; start-up lets them go.
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();

    ASSERT_TRUE(SND_M_bEnterEngineLock());
    ASSERT_TRUE(SND_M_bEnterEngineLock()); // again, from the same thread
    EXPECT_EQ(SND_fn_pGetEngineLockTrace()->ulThread, GetCurrentThreadId());
    EXPECT_NE(std::strstr(SND_fn_pGetEngineLockTrace()->szFile, "LockTest"), nullptr);
    ASSERT_TRUE(SND_M_bEnterToolLock());
    EXPECT_EQ(std::strncmp(SND_fn_szGetToolLockTrace(), "Enter: ", 7), 0);

    // 0 is not started, 1 about to enter, 2 entered, 3 refused.
    std::atomic<int> stage{0};
    std::thread other([&] {
        stage = 1;
        const bool entered = SND_M_bEnterEngineLock();
        stage = entered ? 2 : 3;
        SND_fn_vQuitCriticalSectionThreadSnd();
    });
    while (stage == 0)
        std::this_thread::yield();
    // Gives the other thread time to block; while the lock is held its stage cannot reach 2.
    Sleep(30);
    EXPECT_EQ(stage, 1); // still held twice here
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    Sleep(10);
    EXPECT_EQ(stage, 1); // held once
    // Two enters need two leaves; joining before this one would hang, as the other thread still
    // waits.
    SND_fn_vQuitCriticalSectionThreadSnd();
    other.join();
    EXPECT_EQ(stage, 2);

    SND_fn_vDesInitThreadSnd();
    EXPECT_EQ(g_hMutexSnd, nullptr);
    EXPECT_NE(g_hMutexTool, nullptr); // kept for the process
    ErrorLog log;
    EXPECT_FALSE(SND_M_bEnterEngineLock());
    EXPECT_TRUE(log.Has(31));
}

TEST(SoundStrings, CompareCopyParse)
{
    EXPECT_EQ(SND_fn_lStriCmp("Sound.BNK", "sOUND.bnk"), 0);
    EXPECT_LT(SND_fn_lStriCmp("abc", "abcd"), 0);
    EXPECT_GT(SND_fn_lStriCmp("abd", "ABC"), 0);
    char lower[] = "MiXeD 12";
    EXPECT_EQ(SND_fn_lStrLwr(lower), lower);
    EXPECT_STREQ(lower, "mixed 12");
    // Parsing stops at the first character that is no digit, and no digits at all give 0.
    const struct
    {
        const char* text;
        int32_t value;
    } numbers[] = {{"", 0}, {"42", 42}, {"-17x", -17}, {"7.5", 7}, {"-", 0}, {"abc", 0}};
    for (const auto& n : numbers)
        EXPECT_EQ(ParseDecimal(n.text), n.value) << n.text;

    ErrorLog log;
    char eight[8];
    // The size counts the terminator, so seven characters fit and the cut is reported.
    SND_fn_vStrncpy(eight, "0123456789", 8);
    EXPECT_STREQ(eight, "0123456");
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.Reports()[0].first, 8);
    EXPECT_EQ(log.Reports()[0].second, "Could not copy entirely source into destination string.");
    SND_fn_vStrncpy(eight, "0123456", 8);
    EXPECT_STREQ(eight, "0123456");
    EXPECT_EQ(log.Reports().size(), 1u);
}
} // namespace
