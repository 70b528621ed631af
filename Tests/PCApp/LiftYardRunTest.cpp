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

// One run: the way-in plate throws the debris and uses the point (gone
// 2.5 s on, seen from the lift), then the lift carries him up. Off in the
// suite until four copies on two cores pass on a quieter machine: alone it
// passes, four at once at a load of 65 on eight cores lost shots to the
// run's wall-clock deadlines. Run it with --gtest_also_run_disabled_tests.
TEST(LiftYardRun, DISABLED_ThePlateThrowsTheDebrisAndUsesThePointAndTheLiftCarriesHimUpToTheLedge)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "LiftYardInput.txt",
                            {apptest::YardCameraTrace(fix::kTrainingCamera), {"VAREK_FRAME_STEP", "0.05"}});
    apptest::YardWalk walk(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero: " << run.Err();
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
    ASSERT_TRUE(walk.StrideTo(plate[0], 13.0f, [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, plate[0], 13.0f, 0.6f); }))
        << walk.SeenLast();
    ASSERT_TRUE(walk.Look(0.2));
    const int glowBefore = LiftYardPixels(walk.Shot, fix::kTrainingLiftUsePointColour);
    const int debrisBefore = LiftYardPixels(walk.Shot, fix::kTrainingLiftDebrisColour);
    EXPECT_GE(glowBefore, 3) << "the use point was not in view";
    ASSERT_TRUE(walk.StrideTo(plate[0], plate[1], [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, plate[0], plate[1], 0.4f); }))
        << walk.SeenLast();
    double sinceUse = 0.0;
    int debris = 0;
    for (int i = 0; i < 6 && debris < 10; i++, sinceUse += 0.25)
        if (walk.Look(0.25))
            debris = LiftYardPixels(walk.Shot, fix::kTrainingLiftDebrisColour);
    EXPECT_GE(debris, 10) << "no debris after the plate (" << debrisBefore << " before):" << walk.SeenLast();

    // Onto the lift from the north, along the pit's middle: his weight on
    // it starts it a moment later.
    const auto& lift = fix::kTrainingLiftAt;
    const size_t walked = walk.Seen.size();
    ASSERT_TRUE(walk.StrideTo(lift[0], 16.5f, [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, lift[0], 16.5f, 0.4f); }))
        << walk.Seen.substr(walked);
    // Once on it he stands still: it carries him as its child.
    ASSERT_TRUE(walk.StrideTo(lift[0], lift[1], [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, lift[0], lift[1], fix::kTrainingLiftHalf[0]); },
                              30))
        << walk.Seen.substr(walked);
    // The strides took some seconds of their own; the point's use sequence
    // takes 2.5 s, then it is hidden.
    ASSERT_TRUE(walk.Look(1.0));
    EXPECT_LT(LiftYardPixels(walk.Shot, fix::kTrainingLiftUsePointColour), 3)
        << "the use point still glows:" << walk.Seen.substr(walked);
    const float start = walk.Place.At[2];
    const float top = fix::kTrainingLiftTop + fix::kTrainingLiftFinalRise;
    for (int i = 0; i < 16 && walk.Place.At[2] < top - 0.3f; i++)
    {
        ASSERT_TRUE(walk.Look(1.0));
        // Carried, he stays over the lift all the way.
        ASSERT_TRUE(apptest::YardWalk::Near(walk.Place, lift[0], lift[1], 1.5f))
            << "he left the lift:" << walk.Seen.substr(walked);
    }
    ASSERT_NEAR(walk.Place.At[2], top, 0.3f) << "the lift did not carry him up (from " << start
                                             << "):" << walk.Seen.substr(walked);
    // From up there, with the camera swung round behind him by the mouse,
    // it looks down over the ledge on the Training world's floors.
    ASSERT_TRUE(walk.Look(0.5));
    EXPECT_NEAR(walk.Place.At[2], top, 0.3f) << walk.SeenLast();
    int floor = 0;
    std::string seen;
    for (int i = 0; i < 4 && floor < 100; i++)
    {
        run.Keys("0 move 150 0\n");
        ASSERT_TRUE(walk.Look(0.5));
        EXPECT_GT(walk.Camera[2], top) << "the camera is not up with him";
        floor = LiftYardPixels(walk.Shot, fix::kTrainingFloorColour) +
                LiftYardPixels(walk.Shot, fix::kTrainingLiftYardFloorColour);
        seen += " " + std::to_string(floor) + " from (" + std::to_string(walk.Camera[0]) + " " +
                std::to_string(walk.Camera[1]) + ")";
    }
    EXPECT_GE(floor, 100) << "the world's floors are not in view below:" << seen;
}
