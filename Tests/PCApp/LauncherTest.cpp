// The launcher: holds its mutex, starts the game, watches the heartbeat and
// reports the exit code with the error file's code.
#include "ChildRun.h"
#include "PCWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ::testing::HasSubstr;

// The amplitude of one frequency in n samples from an offset, at 44100 Hz.
double Amplitude(const std::vector<int16_t>& s, size_t from, size_t n, double hz)
{
    const double c = 2.0 * std::cos(2.0 * M_PI * hz / 44100.0);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + n; ++i)
    {
        const double v = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = v;
    }
    return 2.0 * std::sqrt(std::max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0)) / double(n);
}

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

// The run's sound file (16-bit stereo at 44100 Hz) holds the sample's music
// theme, 220 Hz and 330 Hz in turn; each screenshot taken once it plays is
// followed by it. The run's clock and the file's are not the same on a busy
// machine: a screenshot is placed in the file by the file's length when its
// picture appears.
TEST(Launcher, TheThemeIsHeardAfterEachScreenshot)
{
    apptest::GameFolder folder;
    auto env = apptest::HeadlessEnvironment(true);
    const std::filesystem::path sound = folder / "SoundOutput.raw";
    for (auto& [name, value] : env)
        if (name == "SDL_AUDIODRIVER")
            value = "disk";
    env.push_back({"SDL_DISKAUDIOFILE", sound.string()});
    env.push_back({"VAREK_RUN_SECONDS", "16"});
    env.push_back({"VAREK_SCREENSHOTS", "3,4,5,6,7,8,9,10,11,12,13,14,15"});
    // The courtyard's sound zone plays the theme.
    env.push_back({"VAREK_START_LIST", apptest::kCourtyardList});
    apptest::Child child = apptest::Start({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    constexpr size_t kFrameBytes = 4, kRate = 44100;
    std::vector<size_t> shots; // the file's length in frames as each picture appeared
    apptest::Result r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
    while (!apptest::Ended(child, &r))
    {
        char name[32];
        std::snprintf(name, sizeof name, "Screenshot%04zu.BMP", shots.size());
        if (std::filesystem::exists(folder / name))
        {
            std::error_code ec;
            const auto bytes = std::filesystem::file_size(sound, ec);
            shots.push_back(ec ? 0 : size_t(bytes) / kFrameBytes);
        }
        if (std::chrono::steady_clock::now() > deadline)
            r = apptest::Wait(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const std::string raw = apptest::ReadWhole(sound);
    std::vector<int16_t> left(raw.size() / kFrameBytes);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = static_cast<int16_t>(Le32(raw, kFrameBytes * i) & 0xFFFF);
    size_t onset = 0;
    while (onset < left.size() && left[onset] == 0)
        ++onset;
    // Half a second from a quarter second after each screenshot: the theme's
    // level and notes. A machine too busy to mix in time leaves short gaps;
    // the music stopping leaves most of the window silent.
    size_t heardAfter = 0;
    for (size_t shot : shots)
    {
        const size_t from = shot + kRate / 4, to = from + kRate / 2;
        if (shot < onset || to > left.size())
            continue; // before the theme began, or past the end of the file
        ++heardAfter;
        size_t run = 0, silent = 0, crossings = 0;
        double sum = 0;
        for (size_t i = from; i < to; ++i)
        {
            sum += double(left[i]) * left[i];
            run = left[i] == 0 ? run + 1 : 0;
            silent += run == 100 ? 100 : run > 100 ? 1 : 0; // frames in runs of silence of 100 or more
            crossings += left[i - 1] < 0 && left[i] >= 0;
        }
        const double seconds = double(shot) / kRate;
        EXPECT_LT(silent, kRate / 4) << "silence after the screenshot at " << seconds << " s of the file";
        EXPECT_GT(std::sqrt(sum / double(kRate / 2)), 2000.0) << seconds;
        // 110 to 165 upward crossings in a whole half second: the two notes.
        EXPECT_GE(crossings, 50u) << seconds;
        EXPECT_LE(crossings, 170u) << seconds;
    }
    EXPECT_GE(heardAfter, 3u) << shots.size() << " screenshots, the theme from frame " << onset << " of "
                              << left.size();

    // The sound zone plays the chime (1000 Hz, 0.6 s) and the voice line
    // (600 Hz, 1.2 s) with the theme, on the object at the listener's right.
    std::vector<int16_t> right(left.size());
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = static_cast<int16_t>(Le32(raw, kFrameBytes * i) >> 16);
    for (double hz : {1000.0, 600.0})
    {
        double loudest = 0;
        for (size_t at = onset; at + kRate / 4 <= std::min(right.size(), onset + 2 * kRate); at += kRate / 8)
            loudest = std::max(loudest, Amplitude(right, at, kRate / 4, hz));
        EXPECT_GT(loudest, 3000.0) << hz << " Hz";
    }
}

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
