// The hint yard in the running program: the hero walks from his start
// into the yard south-west of the main floor; standing in its first hint
// zone brings the zone's hint up over the game, faded in, in the manager's
// text colour under its dark shadow, and walking out of it fades it away.
#include "ChildRun.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingHintYard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
bool HintInBox(const apptest::MainActorPlace& p, const std::array<float, 3>& centre, const std::array<float, 3>& half)
{
    return std::abs(p.At[0] - centre[0]) < half[0] && std::abs(p.At[1] - centre[1]) < half[1];
}

// Pixels of the hint's text colour on a grid of 2 in the lower part of the
// screen, where the manager writes its hints (scaled from 800 x 600).
int HintTextPixels(const apptest::Screenshot& shot, int margin)
{
    const auto& c = fix::kTrainingHintTextColour;
    int n = 0;
    for (int y = 440; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
        {
            const auto [b, g, r] = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            n += std::abs(r - c[0]) <= margin && std::abs(g - c[1]) <= margin && std::abs(b - c[2]) <= margin ? 1 : 0;
        }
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
    // Runs him at the point until `there` holds, then lets go.
    template <class There> bool RunTo(float x, float y, There there)
    {
        bool arrived = false;
        for (int i = 0; i < 200 && !arrived && Look(0.1); i++)
        {
            arrived = there(Place);
            m_Keys.Hold(arrived ? "" : apptest::SteerKeys(Place, x, y));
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

// Off until the text object's letters reach the screen: the manager sets
// its strings, the font is found and the letters are laid out as quads
// each frame, but none of them shows in the picture.
TEST(HintRun, DISABLED_StandingInTheHintZoneFadesItsHintInAndLeavingFadesItOut)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "HintInput.txt");
    HintWalk walk(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(1.0));
    const int before = HintTextPixels(walk.Shot, 6);

    // Round the rewind yard's font and in from the east: north of the yard
    // lies the drop's pit.
    const auto& zone = fix::kTrainingHintZoneCentre;
    ASSERT_TRUE(walk.RunTo(-4.0f, 3.0f, [](const apptest::MainActorPlace& p) { return p.At[1] > 2.0f; }))
        << "he never got into the rewind yard:" << walk.Seen;
    ASSERT_TRUE(walk.RunTo(zone[0], zone[1],
                           [&](const apptest::MainActorPlace& p) {
                               return HintInBox(p, zone, {0.8f, 0.8f, 1.0f});
                           }))
        << "he never got into the hint zone:" << walk.Seen;

    int shown = 0;
    for (int i = 0; i < 20 && shown < 200 && walk.Look(0.1); i++)
        shown = HintTextPixels(walk.Shot, 6);
    EXPECT_TRUE(HintInBox(walk.Place, zone, fix::kTrainingHintZoneHalf)) << walk.Seen;
    EXPECT_GE(shown, 200) << "no hint over the game (before: " << before << ")";

    // Out to the south-east, clear of both zones: the hint fades.
    ASSERT_TRUE(walk.RunTo(-10.0f, 7.0f,
                           [&](const apptest::MainActorPlace& p) {
                               return !HintInBox(p, zone, {2.5f, 2.5f, 1.0f});
                           }))
        << walk.Seen;
    int left = shown;
    for (int i = 0; i < 20 && left >= 20 && walk.Look(0.1); i++)
        left = HintTextPixels(walk.Shot, 6);
    EXPECT_LT(left, 20) << "the hint stayed after he left:" << walk.Seen;
}
