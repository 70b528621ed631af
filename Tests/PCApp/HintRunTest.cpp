// The hint yard in the running program: the hero walks from his start
// into the yard south-west of the main floor; standing in its first hint
// zone brings the zone's hint up over the game, faded in over a few frames,
// and walking out of it fades it away.
#include "ChildRun.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "HintYardWalk.h"
#include "TrainingCamera.h"
#include "TrainingHintYard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
bool HintInBox(const apptest::MainActorPlace& p, const std::array<float, 3>& centre, const std::array<float, 3>& half)
{
    return std::abs(p.At[0] - centre[0]) < half[0] && std::abs(p.At[1] - centre[1]) < half[1];
}

// The hint's letters: light pixels, redder than blue but not yellow (the
// floors, the white block, the save point's patch, the yellow patch and
// the dummy are not), on a grid of 2 in the
// band across the lower part of the screen where the manager writes
// (scaled from 800 x 600); the reddest of them, and the leftmost and
// rightmost columns they take.
struct HintLetters
{
    int Count = 0, Peak = 0, Left = 800, Right = -1;
};

HintLetters HintTextPixels(const apptest::Screenshot& shot)
{
    HintLetters l;
    for (int y = 480; y < 570; y += 2)
        for (int x = 100; x < 700; x += 2)
        {
            const auto [b, g, r] = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            if (!(r >= 200 && g >= 180 && b >= 125 && r >= b + 20))
                continue;
            l.Count++;
            l.Peak = std::max<int>(l.Peak, r);
            l.Left = std::min(l.Left, x);
            l.Right = std::max(l.Right, x);
        }
    return l;
}
} // namespace

// The way in: south from his start into the rewind yard, west of its trap,
// then west along the yard clear of its font and of the drop's pit north
// of the hint yard, straight into the first zone.
TEST(HintRun, StandingInTheHintZoneFadesItsHintInAndLeavingFadesItOut)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "HintInput.txt", {apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    // A second on before looking for him: the world fades in over it.
    run.Shoot(1.0);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(0.5));
    const int before = HintTextPixels(walk.Shot).Count;
    EXPECT_LT(before, 20) << "letters in the band before any hint";

    const auto& zone = fix::kTrainingHintZoneCentre;
    ASSERT_TRUE(walk.StrideTo(-3.0f, 2.5f, [](const apptest::MainActorPlace& p) { return p.At[1] > 1.5f; }))
        << "he never got into the rewind yard:" << walk.Seen;
    ASSERT_TRUE(walk.StrideTo(zone[0], zone[1],
                              [&](const apptest::MainActorPlace& p) { return HintInBox(p, zone, {0.8f, 0.8f, 1.0f}); }))
        << "he never got into the hint zone:" << walk.Seen;

    // The letters come up over an eighth of a second: a shot may catch
    // them part way; a few frames later they stand at full strength,
    // centred across the screen.
    HintLetters shown;
    for (int i = 0; i < 20 && shown.Count < 150 && walk.Look(0.1); i++)
        shown = HintTextPixels(walk.Shot);
    EXPECT_TRUE(HintInBox(walk.Place, zone, fix::kTrainingHintZoneHalf)) << walk.Seen;
    ASSERT_GE(shown.Count, 150) << "no hint over the game:" << walk.Seen;
    walk.Look(0.3);
    shown = HintTextPixels(walk.Shot);
    EXPECT_GE(shown.Count, 150);
    EXPECT_GE(shown.Peak, 220) << "the hint is not faded in whole";
    EXPECT_LT(std::abs((shown.Left + shown.Right) / 2 - 400), 30)
        << "the hint is not centred: letters from " << shown.Left << " to " << shown.Right << " of 800";

    // Out to the south-east, clear of both zones: the hint fades.
    ASSERT_TRUE(walk.StrideTo(-10.0f, 7.0f,
                              [&](const apptest::MainActorPlace& p) { return !HintInBox(p, zone, {2.5f, 2.5f, 1.0f}); }))
        << walk.Seen;
    int left = shown.Count;
    for (int i = 0; i < 20 && left >= 20 && walk.Look(0.1); i++)
        left = HintTextPixels(walk.Shot).Count;
    EXPECT_LT(left, 20) << "the hint stayed after he left:" << walk.Seen;
}
