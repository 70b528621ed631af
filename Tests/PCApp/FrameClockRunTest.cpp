// Scripted runs counted by the game's frame clock: a boot stepped a
// sixtieth a frame plays its movies whole (they show on the wall clock) and
// no logo of the program's own start; a screenshot timed t and a Print
// Screen pressed at t are of the same frame; a game standing at its input
// script's wait is not reported as stalled by the launcher.
#include "ChildRun.h"
#include "SampleTraining.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ::testing::HasSubstr;
using ::testing::Not;

// The main actor lines of a run's output, in order.
std::vector<std::string> Traces(const std::string& out)
{
    std::vector<std::string> lines;
    const std::string tag = "Varek: main actor at ";
    for (size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + tag.size()))
        lines.push_back(out.substr(at, out.find('\n', at) - at));
    return lines;
}
} // namespace

TEST(FrameClockRun, ASteppedBootPlaysItsMoviesWholeAndNoLogo)
{
    apptest::GameFolder folder;
    const apptest::Result r =
        apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, apptest::SteppedSettings("Boot", "20"), 600.0);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string log = apptest::ReadWhole(folder / "KVT.LOG");
    for (const char* movie : {"StartUp_029.int", "StartUp_104.int", "StartUp_141.int", "StartUp_179.int"})
        EXPECT_THAT(log, HasSubstr(std::string("Movie '") + movie + "' played")) << log;
    // The logo and its closing movie belong to the program's own start.
    EXPECT_THAT(log, Not(HasSubstr("kvtlogo.int")));
    EXPECT_THAT(log, Not(HasSubstr("kvt_out.int")));
}

namespace
{
size_t StallsTold(const std::string& err)
{
    size_t n = 0;
    for (size_t at = err.find("has not beaten"); at != std::string::npos; at = err.find("has not beaten", at + 1))
        n++;
    return n;
}
} // namespace

TEST(FrameClockRun, ATimedShotIsOfTheFrameAtItsTimeAndAWaitIsNoStall)
{
    apptest::GameFolder folder;
    // He runs from 0.3 s: a shot a frame late finds him elsewhere. At 1.5 s
    // the game stands until the test says go.
    const auto env = apptest::ScriptedSettings(
        folder, fix::kTrainingName, "2.5",
        "0.3 key down W\n1.0 key down 183\n1.0 key up 183\n2.0 key down 183\n2.0 key up 183\n"
        "1.5 key down 183\n1.5 key up 183\n1.5 wait\n",
        "1,2");
    apptest::Child child = apptest::Start({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    // The shot of the wait: the game stands from the next frame on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
    apptest::Result r;
    while (!std::filesystem::exists(folder / "Screenshot0002.BMP") && !apptest::Ended(child, &r) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(folder / "Screenshot0002.BMP")) << apptest::ReadWhole(child.ErrPath);
    // Twice the launcher's stall time standing. (Loading the world on a busy
    // machine may be told as a stall before: only those while it stands
    // count.)
    const size_t before = StallsTold(apptest::ReadWhole(child.ErrPath));
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const std::string err = apptest::ReadWhole(child.ErrPath);
    std::ofstream(folder / "input.txt", std::ios::app) << "go\n";
    r = apptest::Wait(child, 400.0);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(StallsTold(err), before) << err;

    // Timed at 1, keyed at 1, keyed at 1.5, timed at 2, keyed at 2.
    const std::vector<std::string> traces = Traces(r.Out);
    ASSERT_EQ(traces.size(), 5u) << r.Out;
    EXPECT_EQ(traces[0], traces[1]) << "the shots at 1 s";
    EXPECT_EQ(traces[3], traces[4]) << "the shots at 2 s";
    EXPECT_NE(traces[0], traces[3]) << "he did not run";
}
