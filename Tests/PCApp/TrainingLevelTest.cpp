// The Training world's test area in the running program: the hero walks
// forward through the area's sector and back through it, driven by keys
// added to the input script while the game runs. Walking in switches the
// area's event 0 on (its voice line, whose tone the run's sound file holds
// once) and runs its run event 0 (a block, hidden until then, shows);
// walking in again repeats neither.
#include "ChildRun.h"
#include "SampleSound.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"
#include "TrainingLevel.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
bool CloseTo(const std::array<uint8_t, 3>& bgr, const fix::TrainingColour& colour)
{
    return std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
           std::abs(bgr[0] - colour[2]) <= 24;
}

// Pixels of the colour (on a grid of 2, in 800x600 units), the lowest row
// holding one (-1 for none) and the columns it spans.
struct Sighting
{
    int Pixels = 0;
    int Bottom = -1;
    int Left = 800, Right = -1;
    int Width() const { return Right - Left + 1; }
};

Sighting Sight(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    Sighting seen;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            if (CloseTo(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600), colour))
            {
                seen.Pixels++;
                seen.Bottom = y;
                seen.Left = std::min(seen.Left, x);
                seen.Right = std::max(seen.Right, x);
            }
    return seen;
}

// How far the hero is from where the world's old fixed camera stood (his
// start plus the way he walked). The camera follows him at the room zone's
// distance, so he keeps his size on the screen; the plain wall ahead of
// both grows as they near it: its width against its width at his start
// gives the camera's distance from it, and his is that less the camera's.
double DistanceOf(const Sighting& wall, const Sighting& wallAtStart)
{
    const fix::TrainingCameraZone room = fix::TrainingCameraZones().front();
    const double behind = 8.0 + (room.MinDistance + room.MaxDistance) / 2.0;
    const double heroToWall = fix::kTrainingHeroY - fix::kTrainingWallY;
    const double cameraToWall = (behind + heroToWall) * wallAtStart.Width() / std::max(wall.Width(), 1);
    return -fix::kTrainingHeroY + heroToWall - (cameraToWall - behind);
}

using Clock = std::chrono::steady_clock;

} // namespace

TEST(TrainingLevel, TheAreaSpeaksItsLineOnceAndShowsItsBlockWhenTheHeroWalksIn)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "AreaInput.txt");
    const double start = -fix::kTrainingHeroY;
    std::string where;
    // Shots until the hero's distance passes the test; his distances so far
    // for the failure message.
    const auto until = [&](const Sighting& wallAtStart, auto test, apptest::Screenshot* shot)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < deadline)
        {
            *shot = run.Shoot();
            if (!shot->Valid())
                return false;
            const double d = DistanceOf(Sight(*shot, fix::kTrainingWallColour), wallAtStart);
            where += " " + std::to_string(d);
            if (test(d))
                return true;
        }
        return false;
    };

    // At his start once the world shows, the block not shown.
    apptest::Screenshot shot;
    Sighting atStart;
    for (const auto deadline = Clock::now() + std::chrono::seconds(120);
         atStart.Bottom <= 300 && Clock::now() < deadline;)
    {
        shot = run.Shoot();
        ASSERT_TRUE(shot.Valid()) << "the game gave no screenshot";
        atStart = Sight(shot, fix::kTrainingHeroColour);
    }
    ASSERT_GT(atStart.Bottom, 300) << "no hero below the horizon";
    EXPECT_EQ(Sight(shot, fix::kTrainingAreaBlockColour).Pixels, 0) << "the block shows from the start";
    const Sighting wallAtStart = Sight(shot, fix::kTrainingWallColour);
    ASSERT_GT(wallAtStart.Pixels, 0) << "no plain wall ahead of him";

    // Forward (away from the camera) until he is beyond the sector's far side,
    // then back until he is in front of its near side: in twice. The wall's
    // width is read to a pixel or two, his distance to about 0.2 m.
    constexpr double kMargin = 0.3;
    run.Keys("0 key down W\n");
    ASSERT_TRUE(until(
        wallAtStart, [&](double d) { return d > start + fix::kTrainingAreaSectorFar + kMargin; }, &shot))
        << "he did not get through the sector; his distances:" << where;
    run.Keys("0 key up W\n0 key down S\n");
    ASSERT_TRUE(until(
        wallAtStart, [&](double d) { return d < start + fix::kTrainingAreaSectorNear - kMargin; }, &shot))
        << "he did not come back through it; his distances:" << where;
    run.Keys("0 key up S\n");
    EXPECT_GT(Sight(shot, fix::kTrainingAreaBlockColour).Pixels, 20) << "no block after walking in";

    // Two more seconds of sound, time for a second line to be heard.
    const double back = run.SoundSeconds();
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (run.SoundSeconds() < back + 2.0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.Stop();

    // One line of about 1.2 s: the second entry spoke none.
    const apptest::ToneBursts tone = apptest::CountToneBursts(apptest::VoiceToneLevels(run.Sound()));
    EXPECT_EQ(tone.Count, 1);
    EXPECT_GE(tone.Windows, 16) << "the line is 1.2 s long";
    EXPECT_LE(tone.Windows, 30) << "the line was spoken more than once";
}
