// The pole yard in the running program (the world list "PoleYard"): the
// hero jumps up to the swing pole ahead of him and hangs from it by his
// hands, off the floor; the swing button held swings him from it, let go
// he hangs still again, and the drop lets go of the pole and puts him back
// on the floor.
#include "ChildRun.h"
#include "HintYardWalk.h"
#include "PoleYard.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// His jump up to a hold, the hang pose of a hold by the hands alone, the
// swing's actions and the drops off a hang.
constexpr int kPoleYardJumpUp = 150, kPoleYardHang = 152;
bool PoleYardSwinging(int action)
{
    return action >= 348 && action <= 355;
}
bool PoleYardDropping(int action)
{
    return action >= 362 && action <= 364;
}

constexpr float kPoleYardFloorZ = fix::kTrainingFloorZ;
// Where he hangs: his hands (2.4 m over his feet) on the pole's line.
constexpr float kPoleYardHangZ = fix::kPoleYardPoleCentre[2] - 2.4f;

bool PoleYardLook(apptest::YardWalk& walk, double after)
{
    if (!walk.Look(after))
        return false;
    walk.Seen += " a" + std::to_string(walk.Place.Action);
    return true;
}

bool PoleYardAtTheHangPoint(const apptest::MainActorPlace& p)
{
    return std::abs(p.At[1] - fix::kPoleYardPoleCentre[1]) < 0.15f && std::abs(p.At[2] - kPoleYardHangZ) < 0.1f;
}
} // namespace

TEST(PoleYardRun, HeJumpsUpToThePoleSwingsFromItAndLetsGo)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "PoleYardInput.txt",
                            {{"VAREK_START_LIST", fix::kPoleYardName}, apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    run.Shoot(1.0);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the yard never showed the hero";
    ASSERT_TRUE(PoleYardLook(walk, 0.5));
    ASSERT_NEAR(walk.Place.At[0], fix::kPoleYardHeroAt[0], 0.1f) << walk.SeenLast();
    ASSERT_NEAR(walk.Place.At[1], fix::kPoleYardHeroAt[1], 0.1f) << walk.SeenLast();

    // Space: the jump up to the pole ahead. His hands take it and he hangs
    // below it, his feet off the floor. (Space let go at once: held on, it
    // would ask to climb.)
    run.Keys("0 key down Space\n+0.05 key up Space\n");
    bool jumped = false, caught = false;
    for (int i = 0; i < 30 && !caught && PoleYardLook(walk, 0.1); i++)
    {
        jumped = jumped || walk.Place.Action == kPoleYardJumpUp;
        caught = walk.Place.Action == kPoleYardHang && PoleYardAtTheHangPoint(walk.Place);
    }
    EXPECT_TRUE(jumped) << "he never jumped up:" << walk.SeenLast();
    ASSERT_TRUE(caught) << "his hands never took the pole:" << walk.SeenLast();
    // The hang holds him there: a second on he has not fallen.
    ASSERT_TRUE(PoleYardLook(walk, 1.0));
    EXPECT_EQ(walk.Place.Action, kPoleYardHang) << walk.SeenLast();
    EXPECT_TRUE(PoleYardAtTheHangPoint(walk.Place)) << "the pole did not hold him:" << walk.SeenLast();
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kPoleYardPoleColour)) << "the pole is out of view";
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingHeroColour)) << "he is out of view";

    // The swing button (game action 5, the right mouse button) held: he
    // swings from the pole, still by his hands on it.
    run.Keys("0 button down 1\n");
    bool swinging = false;
    for (int i = 0; i < 20 && !swinging && PoleYardLook(walk, 0.1); i++)
        swinging = PoleYardSwinging(walk.Place.Action);
    ASSERT_TRUE(swinging) << "he never swung from the pole:" << walk.SeenLast();
    ASSERT_TRUE(PoleYardLook(walk, 1.0));
    EXPECT_TRUE(PoleYardSwinging(walk.Place.Action)) << "the swing stopped:" << walk.SeenLast();
    EXPECT_NEAR(walk.Place.At[2], kPoleYardHangZ, 0.1f) << "he left the pole swinging:" << walk.SeenLast();
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kPoleYardPoleColour)) << "the pole is out of view";
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingHeroColour)) << "he is out of view";

    // The button let go: back into the still hang on the pole.
    run.Keys("0 button up 1\n");
    bool still = false;
    for (int i = 0; i < 30 && !still && PoleYardLook(walk, 0.1); i++)
        still = walk.Place.Action == kPoleYardHang;
    ASSERT_TRUE(still) << "he never came back into the hang:" << walk.SeenLast();
    EXPECT_TRUE(PoleYardAtTheHangPoint(walk.Place)) << walk.SeenLast();

    // C (the drop): he lets go of the pole and lands on the floor below it.
    run.Keys("0 key down C\n+0.2 key up C\n");
    bool dropped = false;
    for (int i = 0; i < 20 && !dropped && PoleYardLook(walk, 0.1); i++)
        dropped = PoleYardDropping(walk.Place.Action);
    EXPECT_TRUE(dropped) << "he never let go of the pole:" << walk.SeenLast();
    ASSERT_TRUE(PoleYardLook(walk, 1.0));
    EXPECT_NEAR(walk.Place.At[2], kPoleYardFloorZ, 0.05f) << "he is not back on the floor:" << walk.SeenLast();
    EXPECT_NEAR(walk.Place.At[1], fix::kPoleYardPoleCentre[1], 0.3f) << walk.SeenLast();
}
