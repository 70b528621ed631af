// The interactive objects in the running program: in the Training world
// the hero walks onto the pressure plate, the door behind it turns open,
// and when he walks off again it closes.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "TrainingObjects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using ::testing::HasSubstr;

// How wide the colour shows across the band of the screen where the doors
// stand (800x600 units, on a grid of 2): a closed leaf faces the camera, an
// open one shows its edge.
int ShownWidth(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    int left = 800, right = -1;
    for (int y = 280; y < 460; y += 2)
        for (int x = 0; x < 800; x += 2)
        {
            const auto bgr = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            if (std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
                std::abs(bgr[0] - colour[2]) <= 24)
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right < 0 ? 0 : right - left + 2;
}
} // namespace

// The program's first seconds go to loading on a busy machine, so the walk
// starts at 3 s. W carries the hero from his start onto the plate (1.7 m
// reach it, and it ends 2.4 m beyond); S brings him back off it. The door opens within a second of the press and closes
// a second after the plate is left, in one more second.
TEST(DoorRun, ThePlateOpensTheDoorBehindItWhileTheHeroStandsOnIt)
{
    apptest::GameFolder folder;
    const std::string input = (folder / "DoorInput.txt").string();
    std::ofstream(input) << "3.0 key down W\n5.0 key up W\n8.5 key down S\n11.5 key up S\n";
    auto env = apptest::HeadlessEnvironment(true);
    env.push_back({"VAREK_RUN_SECONDS", "18"});
    env.push_back({"VAREK_START_LIST", fix::kTrainingName});
    env.push_back({"VAREK_SCREENSHOTS", "2.5,7.5,17.5"});
    env.push_back({"VAREK_INPUT_SCRIPT", input});
    const apptest::Result run = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("Varek: screenshot at 17.500 s"));

    std::vector<int> door, leverDoor;
    for (const char* name : {"Screenshot0000.BMP", "Screenshot0001.BMP", "Screenshot0002.BMP"})
    {
        const apptest::Screenshot shot(apptest::ReadWhole(folder / name));
        ASSERT_TRUE(shot.Valid()) << name;
        door.push_back(ShownWidth(shot, fix::kTrainingPlateDoorColour));
        leverDoor.push_back(ShownWidth(shot, fix::kTrainingLeverDoorColour));
    }
    // Closed, its leaf across the view; open, only its edge; closed again.
    EXPECT_GT(door[0], 50) << "the door behind the plate is not in view";
    EXPECT_LT(door[1], door[0] / 3) << "not open with the hero on the plate: " << door[0] << " then " << door[1];
    EXPECT_GT(door[2], door[0] * 3 / 4) << "not closed after he left the plate: " << door[0] << " then " << door[2];
    // The lever's door stays shut: nobody pushed the lever.
    EXPECT_GT(leverDoor[0], 30);
    EXPECT_EQ(leverDoor[1], leverDoor[0]);
}
