// The program started with the start-list setting on the sample data: it
// boots headless straight into the "Training" world list, with no front-end
// page and no start movie, and shows its floor, walls and hero from the
// first screenshot on.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "Screenshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using ::testing::HasSubstr;

// Where the fixed camera shows them on an 800x600 screen: the floor in front
// of the hero, the plain wall above his head, and the hero's body.
struct Probe
{
    const char* What;
    int X, Y;
    fix::TrainingColour Colour;
};
constexpr Probe kProbes[] = {
    {"floor", 400, 560, fix::kTrainingFloorColour},
    {"floor", 700, 500, fix::kTrainingFloorColour},
    {"wall", 400, 250, fix::kTrainingWallColour},
    {"hero", 400, 450, fix::kTrainingHeroColour},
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

TEST(TrainingRun, TheStartListBootsStraightIntoTheTrainingWorld)
{
    apptest::GameFolder folder;
    auto env = Environment(fix::kTrainingName, "9");
    env.push_back({"VAREK_SCREENSHOTS", "2,8"});
    const apptest::Result run = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("Varek: starting in world list 0x0E00A000"));
    for (const char* name : {"Screenshot0000.BMP", "Screenshot0001.BMP"})
    {
        const apptest::Screenshot shot(apptest::ReadWhole(folder / name));
        ASSERT_TRUE(shot.Valid()) << name;
        for (const Probe& probe : kProbes)
        {
            const auto [b, g, r] = shot.Pixel(probe.X * shot.Width() / 800, probe.Y * shot.Height() / 600);
            EXPECT_TRUE(Near(r, g, b, probe.Colour)) << name << ": the " << probe.What << " at (" << probe.X << ", " << probe.Y
                                           << ") is " << int(r) << ", " << int(g) << ", " << int(b);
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
