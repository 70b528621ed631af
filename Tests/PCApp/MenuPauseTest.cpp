// The in-game menu in the running program: on the Training world, Escape
// dims the game to black and holds it (the hero does not walk while it is
// paused), Escape again brings the game back and he walks on.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "Screenshot.h"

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

bool MenuNear(const std::array<uint8_t, 3>& bgr, const fix::TrainingColour& colour)
{
    return std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
           std::abs(bgr[0] - colour[2]) <= 24;
}

// The hero's box on the screen (800x600 units, on a grid of 2); Bottom -1
// when he does not show.
struct MenuBox
{
    int Left = 800, Right = -1, Bottom = -1;
};

MenuBox MenuHeroBox(const apptest::Screenshot& shot)
{
    MenuBox b;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            if (MenuNear(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600), fix::kTrainingHeroColour))
            {
                b.Left = std::min(b.Left, x);
                b.Right = std::max(b.Right, x);
                b.Bottom = std::max(b.Bottom, y);
            }
    return b;
}

// The share of pixels brighter than the dimmed game could show.
double MenuBrightShare(const apptest::Screenshot& shot)
{
    int bright = 0, all = 0;
    for (int y = 0; y < shot.Height(); y += 4)
        for (int x = 0; x < shot.Width(); x += 4)
        {
            const auto [b, g, r] = shot.Pixel(x, y);
            bright += std::max({b, g, r}) > 40 ? 1 : 0;
            all++;
        }
    return static_cast<double>(bright) / all;
}
} // namespace

// W walks him away from the camera; Escape pauses at 1.5 s; W held while
// paused; Escape at 5 s resumes; W again. The times leave room for a slow
// machine: the pause key is ignored for 15 frames after each opening.
TEST(MenuPause, EscapeDimsAndHoldsTheGameAndEscapeAgainResumesIt)
{
    apptest::GameFolder folder;
    const std::string input = (folder / "MenuInput.txt").string();
    std::ofstream(input) << "0.3 key down W\n1.2 key up W\n1.5 key down Escape\n1.7 key up Escape\n"
                            "2.2 key down W\n3.2 key up W\n5.0 key down Escape\n5.2 key up Escape\n"
                            "7.0 key down W\n8.0 key up W\n";
    auto env = apptest::HeadlessEnvironment(true);
    env.push_back({"VAREK_RUN_SECONDS", "9"});
    env.push_back({"VAREK_START_LIST", fix::kTrainingName});
    env.push_back({"VAREK_SCREENSHOTS", "1.4,3.8,6.8,8.8"});
    env.push_back({"VAREK_INPUT_SCRIPT", input});
    const apptest::Result run = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Out, HasSubstr("Varek: screenshot at 8.800 s"));

    std::vector<apptest::Screenshot> shots;
    for (const char* name : {"Screenshot0000.BMP", "Screenshot0001.BMP", "Screenshot0002.BMP", "Screenshot0003.BMP"})
    {
        shots.emplace_back(apptest::ReadWhole(folder / name));
        ASSERT_TRUE(shots.back().Valid()) << name;
    }
    const MenuBox before = MenuHeroBox(shots[0]);
    ASSERT_GE(before.Bottom, 0) << "no hero before the pause";
    EXPECT_GT(MenuBrightShare(shots[0]), 0.5);

    // Paused: the dimmer covers the game.
    EXPECT_LT(MenuBrightShare(shots[1]), 0.01);
    EXPECT_LT(MenuHeroBox(shots[1]).Bottom, 0);

    // Back in the game: he stands where the pause caught him, W held under
    // the menu did not move him.
    const MenuBox after = MenuHeroBox(shots[2]);
    ASSERT_GE(after.Bottom, 0) << "the game did not come back";
    EXPECT_NEAR(after.Bottom, before.Bottom, 6);
    EXPECT_NEAR(after.Left + after.Right, before.Left + before.Right, 12);

    // And he walks again: away from the camera, his feet higher up.
    const MenuBox walked = MenuHeroBox(shots[3]);
    ASSERT_GE(walked.Bottom, 0);
    EXPECT_LT(walked.Bottom, after.Bottom - 4);
}
