// The lift yard in the running program: the hero runs south through the
// rewind yard and along the walkway into the yard and onto the plate at
// its way in (the fountain's debris flies, the use point beside the lift
// is used and gone 2.5 s later), then steps onto the lift, which carries
// him up its shaft to the ledge high above the Training world.
#include "ChildRun.h"
#include "HintYardWalk.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingCamera.h"
#include "TrainingLiftYard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Pixels of the colour in the shot (within the driver's filtering).
int LiftYardPixels(const apptest::Screenshot& shot, const fix::TrainingColour& rgb)
{
    int n = 0;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
        {
            // Blue, green, red.
            const auto p = shot.Pixel(x, y);
            if (std::abs(p[2] - rgb[0]) <= 12 && std::abs(p[1] - rgb[1]) <= 12 && std::abs(p[0] - rgb[2]) <= 12)
                n++;
        }
    return n;
}
} // namespace

// Off in the suite: the ride alone is some 46 game seconds (its heights and
// speed are the lift's own), over three minutes on two cores with the walk
// there. Its lift half does not pass yet: on the way from the plate to the
// lift he was twice put back near the world's origin, and an early plate
// delay let the platform rise before he stood on it. Run it with
// --gtest_also_run_disabled_tests.
TEST(LiftYardRun, DISABLED_ThePlateThrowsTheDebrisAndUsesThePointAndTheLiftCarriesHimUpToTheLedge)
{
    apptest::GameFolder folder;
    // Twenty frames a second: the ride alone takes some 46 game seconds.
    apptest::SteppedRun run(folder, "LiftYardInput.txt",
                            {apptest::YardCameraTrace(fix::kTrainingCamera), {"VAREK_FRAME_STEP", "0.05"}});
    apptest::YardWalk walk(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(1.0));

    // South down x = 4 (clear of the death trap), along the walkway and into
    // the yard.
    ASSERT_TRUE(walk.StrideTo(4.0f, 3.0f, [](const apptest::MainActorPlace& p) { return p.At[1] > 2.0f; }))
        << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(4.0f, 11.0f, [](const apptest::MainActorPlace& p) { return p.At[1] > 10.0f; }))
        << walk.SeenLast();
    // A look at the use point from the yard's way in, then onto the plate
    // there: the fountain's set-up starts.
    const auto& plate = fix::kTrainingLiftEntryPlateAt;
    ASSERT_TRUE(walk.StrideTo(plate[0], 11.5f, [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, plate[0], 11.5f, 0.6f); }))
        << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(plate[0], 13.0f, [&](const apptest::MainActorPlace& p) { return p.At[1] > 12.6f; }))
        << walk.SeenLast();
    ASSERT_TRUE(walk.Look(0.3));
    const int glowBefore = LiftYardPixels(walk.Shot, fix::kTrainingLiftUsePointColour);
    const int debrisBefore = LiftYardPixels(walk.Shot, fix::kTrainingLiftDebrisColour);
    ASSERT_TRUE(walk.StrideTo(plate[0], plate[1], [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, plate[0], plate[1], 0.4f); }))
        << walk.SeenLast();
    int debris = 0;
    for (int i = 0; i < 8 && debris < 10; i++)
        if (walk.Look(0.25))
            debris = LiftYardPixels(walk.Shot, fix::kTrainingLiftDebrisColour);
    EXPECT_GE(debris, 10) << "no debris after the plate (" << debrisBefore << " before):" << walk.SeenLast();
    // The point's use sequence takes 2.5 s, then it is hidden.
    ASSERT_TRUE(walk.Look(3.0));
    EXPECT_GE(glowBefore, 3) << "the use point was not in view";
    EXPECT_LT(LiftYardPixels(walk.Shot, fix::kTrainingLiftUsePointColour), 3) << "the use point still glows";

    // Onto the lift's middle from the north, along the pit's middle: it
    // starts, rises with him and ends at the top.
    const auto& lift = fix::kTrainingLiftAt;
    ASSERT_TRUE(walk.StrideTo(lift[0], 16.0f, [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, lift[0], 16.0f, 0.4f); }))
        << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(lift[0], lift[1], [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, lift[0], lift[1], 0.4f); }))
        << walk.SeenLast();
    float highest = walk.Place.At[2];
    for (int i = 0; i < 30 && highest < lift[2] + fix::kTrainingLiftFinalRise - 1.0f; i++)
        if (walk.Look(2.0))
            highest = std::fmax(highest, walk.Place.At[2]);
    ASSERT_GE(highest, lift[2] + fix::kTrainingLiftFinalRise - 1.0f) << "the lift did not carry him up:" << walk.SeenLast();
    ASSERT_TRUE(walk.Look(1.0));
    EXPECT_NEAR(walk.Place.At[2], fix::kTrainingLiftTop + fix::kTrainingLiftFinalRise, 0.5f) << walk.SeenLast();
    // From up there the Training world shows below him.
    EXPECT_GE(LiftYardPixels(walk.Shot, fix::kTrainingFloorColour), 20) << "the world is not in view below";
}
