// The program started with the start-list setting on the sample data: it
// boots headless straight into the "Training" world list, with no front-end
// page and no start movie, and shows its floor, walls and hero from the
// first screenshot on, the camera behind him, the red wall and the yellow
// patch at his left on the screen and the green wall at his right.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using ::testing::HasSubstr;

// Where the camera behind the hero shows them, from where he shows (800x600
// units): the floor below his feet and beside him, the plain wall above his
// head.
struct Probe
{
    const char* What;
    int Dx, Dy; // from the middle of his top (wall) or of his bottom (floor)
    bool FromTop;
    fix::TrainingColour Colour;
};
constexpr Probe kProbes[] = {
    {"floor", 0, 60, false, fix::kTrainingFloorColour},
    {"floor", 300, 0, false, fix::kTrainingFloorColour},
    {"wall", 0, -70, true, fix::kTrainingWallColour},
};

// What the player's guide places by the sides of the screen at the start:
// the red wall and the yellow patch at his left, the green wall at his right
// (the side walls' colours as the sample writes them).
struct Side
{
    const char* What;
    fix::TrainingColour Colour;
    bool Left;
};
constexpr Side kSides[] = {
    {"red wall", {0xD0, 0x30, 0x30}, true},
    {"yellow patch", fix::kTrainingPatchColour, true},
    {"green wall", {0x30, 0xC0, 0x40}, false},
};

struct HeroBox
{
    int Left = 800, Top = 600, Right = -1, Bottom = -1;
};

// Each channel within a margin for the driver's filtering.
bool Near(int r, int g, int b, const fix::TrainingColour& colour)
{
    return std::abs(r - colour[0]) <= 24 && std::abs(g - colour[1]) <= 24 && std::abs(b - colour[2]) <= 24;
}

std::vector<std::pair<std::string, std::string>> Environment(const char* list, const char* seconds)
{
    auto env = apptest::HeadlessEnvironment(true);
    env.push_back({"VAREK_RUN_SECONDS", seconds});
    env.push_back({"VAREK_START_LIST", list});
    return env;
}
} // namespace

// Shots a second and a half of the game's clock after the world shows,
// and six seconds later.
TEST(TrainingRun, TheStartListBootsStraightIntoTheTrainingWorld)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "TrainingInput.txt");
    apptest::Screenshot shots[2];
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never shows";
    // Once the camera has taken its place behind him.
    shots[0] = run.Shoot(1.5);
    shots[1] = run.Shoot(6.0);
    EXPECT_THAT(run.Out(), HasSubstr("Varek: starting in world list 0x0E00A000"));
    run.Stop();
    for (int i = 0; i < 2; i++)
    {
        const apptest::Screenshot& shot = shots[i];
        const std::string name = "shot " + std::to_string(i);
        ASSERT_TRUE(shot.Valid()) << name;
        const auto at = [&](int x, int y) { return shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600); };
        HeroBox hero;
        for (int y = 0; y < 600; y += 2)
            for (int x = 0; x < 800; x += 2)
                if (const auto [b, g, r] = at(x, y); Near(r, g, b, fix::kTrainingHeroColour))
                {
                    hero = {std::min(hero.Left, x), std::min(hero.Top, y), std::max(hero.Right, x),
                            std::max(hero.Bottom, y)};
                }
        ASSERT_GE(hero.Right, 0) << name << ": no hero";
        const int middle = (hero.Left + hero.Right) / 2;
        EXPECT_GE(middle, 800 / 3) << name;
        EXPECT_LE(middle, 2 * 800 / 3) << name;
        for (const Probe& probe : kProbes)
        {
            const int x = middle + probe.Dx, y = (probe.FromTop ? hero.Top : hero.Bottom) + probe.Dy;
            const auto [b, g, r] = at(x, y);
            EXPECT_TRUE(Near(r, g, b, probe.Colour)) << name << ": the " << probe.What << " at (" << x << ", " << y
                                                     << ") is " << int(r) << ", " << int(g) << ", " << int(b);
        }
        for (const Side& side : kSides)
        {
            // The middle column of the colour's pixels (on a grid of 2), below
            // the heads-up display's corner (its life bar is red too).
            long sum = 0, n = 0;
            for (int y = 150; y < 600; y += 2)
                for (int x = 0; x < 800; x += 2)
                    if (const auto [b, g, r] = at(x, y); Near(r, g, b, side.Colour))
                    {
                        sum += x;
                        n++;
                    }
            ASSERT_GT(n, 50) << name << ": no " << side.What;
            EXPECT_EQ(sum / n < middle, side.Left)
                << name << ": the " << side.What << " at column " << sum / n << ", the hero at " << middle;
        }
    }
}

TEST(TrainingRun, AStartListTheDataLacksIsIgnoredWithAWarning)
{
    apptest::GameFolder folder;
    const apptest::Result run =
        apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, Environment("Nowhere", "2"));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("Varek: VAREK_START_LIST=\"Nowhere\" names no world list of the data: ignored"));
    EXPECT_THAT(run.Out, ::testing::Not(HasSubstr("starting in world list")));
}

// Counted by the game's frame clock, the screenshots and the end come in
// their order, and a shot after the end is never taken; a clock the
// setting does not know is told and the wall's is used.
TEST(TrainingRun, TheFrameClockTimesTheScreenshotsAndTheRunsEnd)
{
    for (const char* clock : {"frames", "sundial"})
    {
        apptest::GameFolder folder;
        auto env = Environment(fix::kTrainingName, "3");
        env.push_back({"VAREK_SCREENSHOTS", "1,2,5"});
        env.push_back({"VAREK_SCRIPT_CLOCK", clock});
        const apptest::Result run = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
        ASSERT_EQ(run.ExitCode, 0) << clock << ": " << run.Err;
        const size_t first = run.Out.find("Varek: screenshot at 1.000 s"),
                     second = run.Out.find("Varek: screenshot at 2.000 s");
        EXPECT_NE(first, std::string::npos) << clock;
        EXPECT_NE(second, std::string::npos) << clock;
        EXPECT_LT(first, second) << clock;
        EXPECT_TRUE(std::filesystem::exists(folder / "Screenshot0001.BMP")) << clock;
        EXPECT_THAT(apptest::ReadWhole(folder / "KVT.LOG"), HasSubstr("Run time over: closing the window\n")) << clock;
        const bool known = std::string(clock) == "frames";
        // The wall's timers may still fire while a loaded machine shuts the
        // game down; the frame clock's end stops its screenshots.
        if (known)
        {
            EXPECT_THAT(run.Out, ::testing::Not(HasSubstr("screenshot at 5.000 s")));
        }
        EXPECT_EQ(run.Err.find("VAREK_SCRIPT_CLOCK=\"sundial\" is neither wall nor frames: ignored") !=
                      std::string::npos,
                  !known)
            << run.Err;
    }
}
