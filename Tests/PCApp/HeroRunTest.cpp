// The hero's routines in the running program: the Training world with a
// scripted walk, turn and jump, screenshots along the way, and the hero's
// colours read where the fixed camera shows him.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "Screenshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
using ::testing::HasSubstr;

// Each channel within a margin for the driver's filtering.
bool Near(const std::array<uint8_t, 3>& bgr, const fix::TrainingColour& colour)
{
    return std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
           std::abs(bgr[0] - colour[2]) <= 24;
}

struct HeroProbe
{
    int X, Y; // on an 800x600 screen
    fix::TrainingColour Colour;
};
// His body where he starts: the upper and middle trunk, clear of the
// joints in every pose; and the floor beside him.
constexpr HeroProbe kStanding[] = {{400, 370, fix::kTrainingHeroColour},
                               {390, 400, fix::kTrainingHeroColour},
                               {350, 450, fix::kTrainingFloorColour}};
// A joint of the idle pose in front of his upper trunk: drawn dark over the
// body's orange (other poses leave the orange there).
constexpr HeroProbe kIdleJoint = {395, 340, fix::kTrainingJointColour};

std::array<uint8_t, 3> At(const apptest::Screenshot& shot, const HeroProbe& p)
{
    return shot.Pixel(p.X * shot.Width() / 800, p.Y * shot.Height() / 600);
}
} // namespace

TEST(HeroRun, TheHeroStandsIdleThenRunsHisTracksThroughTheInputScript)
{
    apptest::GameFolder folder;
    const std::string input = (folder / "HeroInput.txt").string();
    std::ofstream(input) << "0.5 key down W\n2.5 key up W\n3.0 key down D\n4.0 key up D\n5.0 key down Space\n";
    auto env = apptest::HeadlessEnvironment(true);
    env.push_back({"VAREK_RUN_SECONDS", "6"});
    env.push_back({"VAREK_START_LIST", fix::kTrainingName});
    env.push_back({"VAREK_SCREENSHOTS", "0.4,2.5,4.2,5.3"});
    env.push_back({"VAREK_INPUT_SCRIPT", input});
    const apptest::Result run = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("Varek: screenshot at 5.300 s"));

    for (const char* name : {"Screenshot0000.BMP", "Screenshot0001.BMP", "Screenshot0002.BMP", "Screenshot0003.BMP"})
    {
        const apptest::Screenshot shot(apptest::ReadWhole(folder / name));
        ASSERT_TRUE(shot.Valid()) << name;
        for (const HeroProbe& p : kStanding)
        {
            const auto bgr = At(shot, p);
            EXPECT_TRUE(Near(bgr, p.Colour)) << name << " at (" << p.X << ", " << p.Y << "): " << int(bgr[2]) << ", "
                                             << int(bgr[1]) << ", " << int(bgr[0]);
        }
    }
    // Before the first key his ground state keeps him in the idle action.
    const apptest::Screenshot first(apptest::ReadWhole(folder / "Screenshot0000.BMP"));
    const auto joint = At(first, kIdleJoint);
    EXPECT_LT(joint[2], 150) << "no idle joint at (" << kIdleJoint.X << ", " << kIdleJoint.Y << "): " << int(joint[2])
                             << ", " << int(joint[1]) << ", " << int(joint[0]);
}
