// The hero's routines in the running program: the Training world with a
// scripted walk, turn and jump, screenshots along the way, and the hero's
// colours read where the fixed camera shows him.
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
constexpr HeroProbe kStanding[] = {
    {400, 370, fix::kTrainingHeroColour}, {390, 400, fix::kTrainingHeroColour}, {350, 450, fix::kTrainingFloorColour}};
// A joint of the idle pose in front of his upper trunk: drawn dark over the
// body's orange (other poses leave the orange there).
constexpr HeroProbe kIdleJoint = {395, 340, fix::kTrainingJointColour};
// Just above his feet where he starts.
constexpr HeroProbe kFeet = {400, 480, fix::kTrainingHeroColour};

std::array<uint8_t, 3> At(const apptest::Screenshot& shot, const HeroProbe& p)
{
    return shot.Pixel(p.X * shot.Width() / 800, p.Y * shot.Height() / 600);
}

// Where a colour shows on the screen, in 800x600 units (on a grid of 2).
struct Seen
{
    int Left = 800, Top = 600, Right = -1, Bottom = -1;
    bool Any() const { return Right >= 0; }
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
    int CentreX() const { return (Left + Right) / 2; }
};

Seen Find(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    Seen seen;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            if (Near(At(shot, {x, y, colour}), colour))
            {
                seen.Left = std::min(seen.Left, x);
                seen.Right = std::max(seen.Right, x);
                seen.Top = std::min(seen.Top, y);
                seen.Bottom = std::max(seen.Bottom, y);
            }
    return seen;
}

std::string Describe(const Seen& s)
{
    return "(" + std::to_string(s.Left) + ", " + std::to_string(s.Top) + ")-(" + std::to_string(s.Right) + ", " +
           std::to_string(s.Bottom) + ")";
}

// How many pixels around his box (on a grid of 2) changed clearly from one
// shot to the next: his joints moving to another pose, or his body moving.
int Changed(const apptest::Screenshot& before, const apptest::Screenshot& after, const Seen& box)
{
    int changed = 0;
    for (int y = std::max(box.Top - 40, 0); y < std::min(box.Bottom + 40, 600); y += 2)
        for (int x = std::max(box.Left - 60, 0); x < std::min(box.Right + 60, 800); x += 2)
        {
            const auto a = At(before, {x, y, {}}), b = At(after, {x, y, {}});
            for (int c = 0; c < 3; c++)
                if (std::abs(a[c] - b[c]) > 40)
                {
                    changed++;
                    break;
                }
        }
    return changed;
}
} // namespace

// The input script holds W (forward, away from the camera) for two seconds,
// D (his right) for one, then presses Space. The program's frames and the
// script's clock run in real time, so the distances vary with the machine's
// speed: the checks compare the shots with each other, not with fixed places.
TEST(HeroRun, TheHeroRunsAwayTurnsRightAndJumpsThroughTheInputScript)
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

    std::vector<apptest::Screenshot> shots;
    for (const char* name : {"Screenshot0000.BMP", "Screenshot0001.BMP", "Screenshot0002.BMP", "Screenshot0003.BMP"})
    {
        shots.emplace_back(apptest::ReadWhole(folder / name));
        ASSERT_TRUE(shots.back().Valid()) << name;
    }
    std::vector<Seen> hero;
    for (const apptest::Screenshot& shot : shots)
    {
        hero.push_back(Find(shot, fix::kTrainingHeroColour));
        ASSERT_TRUE(hero.back().Any()) << "no hero in shot " << hero.size() - 1;
    }

    // 0.4 s: idle where he starts, a joint of the idle pose over his trunk.
    for (const HeroProbe& p : kStanding)
    {
        const auto bgr = At(shots[0], p);
        EXPECT_TRUE(Near(bgr, p.Colour)) << "at (" << p.X << ", " << p.Y << "): " << int(bgr[2]) << ", " << int(bgr[1])
                                         << ", " << int(bgr[0]);
    }
    const auto joint = At(shots[0], kIdleJoint);
    EXPECT_LT(joint[2], 150) << "no idle joint at (" << kIdleJoint.X << ", " << kIdleJoint.Y << ")";

    // 2.5 s and 4.2 s: he ran away from the camera, then turned to his right
    // (the screen's right) and ran that way. How far he got by each shot
    // depends on the machine's frame rate, so the shots are compared with his
    // start: by 4.2 s his feet have left where they stood, he has not come
    // toward the camera, and he shows farther right with his narrow side toward
    // the camera. His feet may sit a few pixels lower in another pose.
    const auto feet = At(shots[2], kFeet);
    EXPECT_FALSE(Near(feet, fix::kTrainingHeroColour)) << "still at his start: " << Describe(hero[2]);
    EXPECT_LE(hero[2].Bottom, hero[0].Bottom + 6) << Describe(hero[0]) << " then " << Describe(hero[2]);
    EXPECT_LE(hero[1].Bottom, hero[0].Bottom + 6) << "he came toward the camera: " << Describe(hero[1]);
    EXPECT_GT(hero[2].CentreX(), hero[0].CentreX() + 20) << Describe(hero[0]) << " then " << Describe(hero[2]);
    EXPECT_LT(hero[2].Width() * hero[0].Height(), hero[0].Width() * hero[2].Height() * 4 / 5)
        << "not turned: " << Describe(hero[0]) << " then " << Describe(hero[2]);

    // 5.3 s: the jump on the spot or the roll along his sight: not back
    // toward the middle, and his joints in another pose than standing.
    EXPECT_GE(hero[3].CentreX(), hero[2].CentreX() - 6) << Describe(hero[2]) << " then " << Describe(hero[3]);
    EXPECT_GT(Changed(shots[2], shots[3], hero[2]), 30) << "he stands as before: " << Describe(hero[3]);
}
