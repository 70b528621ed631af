// The hint yard in the running program: the hero walks from his start
// into the yard south-west of the main floor; standing in its first hint
// zone brings the zone's hint up over the game, faded in over a few frames,
// and walking out of it fades it away.
#include "ChildRun.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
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

// The hint's letters: light pixels, redder than blue (the floors, the
// white block and the save point's patch are not), on a grid of 2 in the
// band across the lower half of the screen where the manager writes
// (scaled from 800 x 600); the reddest of them in *peak.
int HintTextPixels(const apptest::Screenshot& shot, int* peak = nullptr)
{
    int n = 0, top = 0;
    for (int y = 480; y < 570; y += 2)
        for (int x = 380; x < 800; x += 2)
        {
            const auto [b, g, r] = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            const bool letter = r >= 200 && g >= 180 && r >= b + 20;
            top = letter ? std::max<int>(top, r) : top;
            n += letter ? 1 : 0;
        }
    if (peak)
        *peak = top;
    return n;
}

class HintWalk
{
public:
    explicit HintWalk(apptest::SteppedRun& run) : m_Run(run), m_Keys(run) {}

    bool Look(double after)
    {
        for (int i = 0; i < 100; i++)
        {
            Shot = m_Run.Shoot(after);
            if (!Shot.Valid())
                return false;
            if (m_Run.MainActor(&Place))
            {
                char text[64];
                std::snprintf(text, sizeof text, " (%.2f %.2f)", Place.At[0], Place.At[1]);
                Seen += text;
                return true;
            }
        }
        return false;
    }
    // Runs him at the point until `there` holds, then lets go: a fifth of
    // a second a step, a tenth within 3 m of it.
    template <class There> bool RunTo(float x, float y, There there)
    {
        bool arrived = false;
        double step = 0.2;
        for (int i = 0; i < 200 && !arrived && Look(step); i++)
        {
            arrived = there(Place);
            m_Keys.Hold(arrived ? "" : apptest::SteerKeys(Place, x, y));
            step = std::hypot(x - Place.At[0], y - Place.At[1]) < 3.0f ? 0.1 : 0.2;
        }
        m_Keys.Hold("");
        return arrived;
    }

    apptest::MainActorPlace Place;
    apptest::Screenshot Shot;
    std::string Seen;

private:
    apptest::SteppedRun& m_Run;
    apptest::HeldKeys m_Keys;
};
} // namespace

// Off until the way to the yard holds on a loaded machine: with four runs on
// two cores the hero missed the yard in two of them, and a run takes minutes.
TEST(HintRun, DISABLED_StandingInTheHintZoneFadesItsHintInAndLeavingFadesItOut)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "HintInput.txt");
    HintWalk walk(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(1.0));
    const int before = HintTextPixels(walk.Shot);
    EXPECT_LT(before, 20) << "letters in the band before any hint";

    // Round the rewind yard's font and in from the east: north of the yard
    // lies the drop's pit.
    const auto& zone = fix::kTrainingHintZoneCentre;
    ASSERT_TRUE(walk.RunTo(-4.0f, 3.0f, [](const apptest::MainActorPlace& p) { return p.At[1] > 2.0f; }))
        << "he never got into the rewind yard:" << walk.Seen;
    ASSERT_TRUE(walk.RunTo(zone[0], zone[1],
                           [&](const apptest::MainActorPlace& p) {
                               return HintInBox(p, zone, {1.1f, 1.1f, 1.0f});
                           }))
        << "he never got into the hint zone:" << walk.Seen;

    // The letters come up over an eighth of a second: a shot may catch
    // them part way; a few frames later they stand at full strength.
    int shown = 0, peak = 0;
    for (int i = 0; i < 20 && shown < 150 && walk.Look(0.1); i++)
        shown = HintTextPixels(walk.Shot, &peak);
    EXPECT_TRUE(HintInBox(walk.Place, zone, fix::kTrainingHintZoneHalf)) << walk.Seen;
    ASSERT_GE(shown, 150) << "no hint over the game:" << walk.Seen;
    walk.Look(0.3);
    shown = HintTextPixels(walk.Shot, &peak);
    EXPECT_GE(shown, 150);
    EXPECT_GE(peak, 220) << "the hint is not faded in whole";

    // Out to the south-east, clear of both zones: the hint fades.
    ASSERT_TRUE(walk.RunTo(-10.0f, 7.0f,
                           [&](const apptest::MainActorPlace& p) {
                               return !HintInBox(p, zone, {2.5f, 2.5f, 1.0f});
                           }))
        << walk.Seen;
    int left = shown;
    for (int i = 0; i < 20 && left >= 20 && walk.Look(0.1); i++)
        left = HintTextPixels(walk.Shot);
    EXPECT_LT(left, 20) << "the hint stayed after he left:" << walk.Seen;
}
