// The launcher: holds its mutex, starts the game, watches the heartbeat and
// reports the exit code with the error file's code.
#include "ChildRun.h"
#include "PCWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
using ::testing::HasSubstr;

uint32_t Le32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

// The game run headless through the launcher for a few seconds, with a
// screenshot at one second: the picture has the display's size. Standard
// error stays empty whichever sound driver runs: SDL's own notes (the disk
// driver's file) go to the log, and the dummy driver opens like a sound card
// (no box about a busy driver). The stall limit is far above any pause of a
// loaded machine, so that the launcher has nothing to report either.
class LauncherHeadless : public ::testing::TestWithParam<const char*>
{
};

TEST_P(LauncherHeadless, RunsTheGameQuietlyAndItsScreenshotHasTheDisplaySize)
{
    apptest::GameFolder folder;
    auto env = apptest::HeadlessEnvironment(true);
    for (auto& [name, value] : env)
        if (name == "SDL_AUDIODRIVER")
            value = GetParam();
    env.push_back({"SDL_DISKAUDIOFILE", (folder / "SoundOutput.raw").string()});
    env.push_back({"VAREK_RUN_SECONDS", "3"});
    env.push_back({"VAREK_SCREENSHOTS", "1"});
    const apptest::Result r = apptest::Run({VAREK_LAUNCHER_PROGRAM, "--stall", "100", folder.Game().string()}, env);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_THAT(r.Out, HasSubstr("Launcher: the game ended with exit code 0, no error file; "));
    EXPECT_THAT(r.Out, HasSubstr("Varek: screenshot at 1.000 s"));
    EXPECT_THAT(r.Out, ::testing::Not(HasSubstr(" 0 heartbeats")));
    const std::string log = apptest::ReadWhole(folder / "KVT.LOG");
    if (std::string(GetParam()) == "disk")
    {
        EXPECT_THAT(log, HasSubstr("SDL critical: You are using the SDL disk i/o audio driver!\n"));
        EXPECT_GT(std::filesystem::file_size(folder / "SoundOutput.raw"), 0u);
    }
    EXPECT_THAT(log, ::testing::Not(HasSubstr("[Warning] PCLocalSettings")));

    const std::string bmp = apptest::ReadWhole(folder / "Screenshot0000.BMP");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Le32(bmp, 18), 800u); // the default settings: 800 x 600
    EXPECT_EQ(Le32(bmp, 22), 600u);
    EXPECT_EQ(bmp.size(), 54u + 800u * 600u * 3u);
    EXPECT_FALSE(std::filesystem::exists(folder / "Screenshot0001.BMP"));
}

INSTANTIATE_TEST_SUITE_P(SoundDrivers, LauncherHeadless, ::testing::Values("disk", "dummy"));

TEST(Launcher, ReportsTheExitCodeWithTheErrorFilesCode)
{
    apptest::GameFolder folder;
    std::filesystem::remove(folder / "Sound/SoundLocal.FAT");
    const apptest::Result r =
        apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, apptest::HeadlessEnvironment(false));
    EXPECT_EQ(r.ExitCode, 401 & 0xFF);
    EXPECT_THAT(r.Out, HasSubstr("Launcher: the game ended with exit code 145, error file code 401; 0 heartbeats"));
}

// An error file the launcher cannot remove (a folder in its place here, as a
// read-only game folder would keep the file) is older than the run: a run
// that ends 0 without one is reported without it.
TEST(Launcher, AnErrorFileOlderThanTheRunIsNotItsCode)
{
    apptest::GameFolder folder(false);
    std::filesystem::create_directories(folder / "KVTError.DAT/kept");
    std::filesystem::last_write_time(folder / "KVTError.DAT",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const std::string game = (folder / "true").string();
    std::filesystem::copy_file("/bin/true", game);
    const apptest::Result r = apptest::Run({VAREK_LAUNCHER_PROGRAM, game}, {});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_THAT(r.Out, HasSubstr("exit code 0, no error file (an older one is left from an earlier run)"));
}

// A launcher already holds the mutex (this test): a second one is refused
// and starts nothing.
TEST(Launcher, ASecondLauncherIsRefused)
{
    apptest::GameFolder folder;
    HANDLE first = CreateMutexA(nullptr, TRUE, PCApp_LauncherMutexName);
    const apptest::Result r = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, {});
    CloseHandle(first);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr("Launcher: another launcher is running"));
    EXPECT_FALSE(std::filesystem::exists(folder / "KVT.LOG"));
}

TEST(Launcher, BadCommandLinesAndAMissingGame)
{
    EXPECT_EQ(apptest::Run({VAREK_LAUNCHER_PROGRAM}, {}).ExitCode, 2);
    EXPECT_EQ(apptest::Run({VAREK_LAUNCHER_PROGRAM, "--stall", "x", "/bin/true"}, {}).ExitCode, 2);
    EXPECT_EQ(apptest::Run({VAREK_LAUNCHER_PROGRAM, "--help"}, {}).ExitCode, 0);
    const apptest::Result missing = apptest::Run({VAREK_LAUNCHER_PROGRAM, "/nonexistent/Varek"}, {});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_THAT(missing.Err, HasSubstr("Launcher: cannot start /nonexistent/Varek: No such file or directory"));
}

// A "game" that ends its pause and never beats (this test plays that part
// beside a program that only sleeps) is reported once as stopped.
TEST(Launcher, ReportsAGameThatStoppedBeatingWhileNotPaused)
{
    apptest::Child launcher = apptest::Start({VAREK_LAUNCHER_PROGRAM, "--stall", "1", "/bin/sleep", "6"}, {});
    const std::string pauseName = std::string(PCWatchdog_Name) + PCWatchdog_PauseSuffix;
    HANDLE pause = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!pause && std::chrono::steady_clock::now() < deadline)
    {
        pause = OpenEventA(EVENT_ALL_ACCESS, FALSE, pauseName.c_str());
        if (!pause)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(pause, nullptr);
    ResetEvent(pause);
    const apptest::Result r = apptest::Wait(launcher);
    CloseHandle(pause);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_THAT(r.Err, HasSubstr("Launcher: the game has not beaten for "));
    EXPECT_THAT(r.Out, HasSubstr("exit code 0, no error file; 0 heartbeats, 1 stalls"));
}
} // namespace
