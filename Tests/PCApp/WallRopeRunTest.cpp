// The wall yard in the running program: the hero runs from his start round
// through the rewind yard, along the walkway and into the yard south-west
// of it; there, running south beside the tall wall with the wall-run button
// (game action 5, on the right mouse button) pressed, he leaps onto the wall and runs along it off
// the floor; letting go, he ends the run and drops back to the floor. South
// of it he jumps at the hanging rope, catches it and hangs on it, D turns
// him round it, and the wall-run button held swings him on it out of its
// rest line and back; let go, he climbs on, and C lets him drop.
#include "ChildRun.h"
#include "HintYardWalk.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"
#include "TrainingHero.h"
#include "TrainingWallYard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// The way along the wall, clear of its face by his body's half-width.
constexpr float kWayX = fix::kTrainingRunWallFaceX + 0.7f;

bool AlongTheWall(int action)
{
    return action >= 93 && action <= 94;
}

bool OnTheWall(int action)
{
    return action >= 91 && action <= 96;
}

// The turns round the rope.
constexpr int kRopeRightTurn = 254, kRopeLeftTurn = 255;

// Taking hold to swing, and the swing's actions: hanging, toward either
// side.
constexpr int kRopeTakeHold = 266;
constexpr int kRopeHang = 253;
// Letting go of the rope.
constexpr int kRopeLetGo = 259;
bool Swinging(int action)
{
    return action == 261 || action == 262 || action == 267;
}

// The rope's catches, its climb set and its swings (the falls off it
// aside).
bool OnTheRope(int action)
{
    return action >= 250 && action <= 275 && action != 259 && action != 268;
}

// A shot `after` game seconds on; his action goes into the walk's record.
bool LookAt(apptest::YardWalk& walk, double after)
{
    if (!walk.Look(after))
        return false;
    walk.Seen += " a" + std::to_string(walk.Place.Action);
    return true;
}
} // namespace

TEST(WallRopeRun, HeRunsAlongTheWallThenCatchesTheRopeTurnsAndSwingsOnItAndClimbsOn)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "WallRopeInput.txt", {apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    // A second on before looking for him: the world fades in over it.
    run.Shoot(1.0);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(0.5));

    // Round and south down x = 4, clear of the rewind yard's trap, onto the
    // walkway (the hint yard's save points stay off his way), west along it
    // to the way beside the wall and south into the wall yard.
    ASSERT_TRUE(walk.StrideTo(4.0f, 2.5f, [](const apptest::MainActorPlace& p) { return p.At[1] > 1.5f; }))
        << "he never got into the rewind yard:" << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(4.0f, 11.0f, [](const apptest::MainActorPlace& p) { return p.At[1] > 10.3f; }))
        << "he never got onto the walkway:" << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(kWayX, 11.5f,
                              [](const apptest::MainActorPlace& p)
                              { return p.At[1] > 10.5f && std::abs(p.At[0] - kWayX) < 0.5f; }))
        << "he never got along the walkway:" << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(kWayX, 18.0f, [](const apptest::MainActorPlace& p) { return p.At[1] > 14.2f; }))
        << "he never got into the wall yard:" << walk.SeenLast();
    ASSERT_LT(std::abs(walk.Place.At[0] - kWayX), 0.5f) << walk.SeenLast();
    const float floorZ = walk.Place.At[2];
    const float startY = walk.Place.At[1];

    // W held with the wall-run button pressed: he leaps onto the wall and
    // runs along it.
    run.Keys("0 key down W\n0 button down 1\n");
    bool along = false;
    float highest = floorZ;
    for (int i = 0; i < 20 && !along && LookAt(walk, 0.1); i++)
        along = AlongTheWall(walk.Place.Action);
    ASSERT_TRUE(along) << "he never ran along the wall:" << walk.SeenLast();
    // His leap carries him up the wall over the first tenths of the run, and
    // where it has got to at one shot depends on the frame that read the
    // keys: the highest place of the run's shots counts.
    highest = std::max(highest, walk.Place.At[2]);
    // Half a second on (the run ends by itself a second or so in).
    for (int i = 0; i < 5 && AlongTheWall(walk.Place.Action); i++)
    {
        LookAt(walk, 0.1);
        if (AlongTheWall(walk.Place.Action))
            highest = std::max(highest, walk.Place.At[2]);
    }
    EXPECT_TRUE(AlongTheWall(walk.Place.Action)) << walk.SeenLast();
    // Off the floor, against the wall's face, south of where he started it.
    EXPECT_GT(highest, floorZ + 0.3f) << walk.SeenLast();
    EXPECT_LT(std::abs(walk.Place.At[0] - (fix::kTrainingRunWallFaceX + 0.49f)), 0.3f) << walk.SeenLast();
    EXPECT_GT(walk.Place.At[1], startY + 1.5f) << walk.SeenLast();
    EXPECT_GT(std::abs(walk.Place.Facing[1]), 0.9f) << "he does not face along the wall:" << walk.SeenLast();
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingRunWallColour)) << "the wall is out of view";
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingHeroColour)) << "he is out of view";

    // Letting go of the button ends the run: he comes off the wall and
    // lands.
    run.Keys("0 button up 1\n");
    bool off = false;
    for (int i = 0; i < 30 && !off && LookAt(walk, 0.1); i++)
        off = !OnTheWall(walk.Place.Action) && walk.Place.At[2] < floorZ + 0.1f;
    EXPECT_TRUE(off) << "he stayed on the wall:" << walk.SeenLast();
    run.Keys("0 key up W\n");

    // South along the way, then in short strides from a stand on along it
    // toward the rope that hangs on it (so that he faces it and does not run
    // on past it), and a jump at it: he catches it and hangs on it off the
    // floor.
    constexpr float kRopeX = fix::kTrainingRopeTop[0], kRopeY = fix::kTrainingRopeTop[1];
    ASSERT_TRUE(walk.StrideTo(kWayX, kRopeY - 1.5f, [](const apptest::MainActorPlace& p) { return p.At[1] > 19.5f; }))
        << "he never got south along the way:" << walk.SeenLast();
    for (int i = 0; i < 10 && LookAt(walk, 0.2) && walk.Place.Action != fix::kTrainingHeroIdle; i++)
    {
    }
    const auto nearRope = [&](const apptest::MainActorPlace& p)
    { return std::hypot(p.At[0] - kRopeX, p.At[1] - kRopeY) < 1.7f; };
    ASSERT_TRUE(walk.StrideTo(kWayX, kRopeY, nearRope)) << "he never got to the rope:" << walk.SeenLast();
    ASSERT_LT(walk.Place.At[1], kRopeY) << "he ran on past the rope:" << walk.SeenLast();
    // He stands still before he jumps: a jump pressed in his stop step is
    // not seen.
    for (int i = 0; i < 10 && LookAt(walk, 0.2) && walk.Place.Action != fix::kTrainingHeroIdle; i++)
    {
    }
    run.Keys("0 key down Space\n+0.2 key up Space\n");
    bool onRope = false;
    for (int i = 0; i < 20 && !onRope && LookAt(walk, 0.1); i++)
        onRope = OnTheRope(walk.Place.Action);
    ASSERT_TRUE(onRope) << "he never caught the rope:" << walk.SeenLast();
    LookAt(walk, 0.5);
    EXPECT_TRUE(OnTheRope(walk.Place.Action)) << walk.SeenLast();
    EXPECT_GT(walk.Place.At[2], floorZ + 0.5f) << "he is not off the floor:" << walk.SeenLast();
    // His hands on its line: his body is not pushed off the rope.
    EXPECT_LT(std::hypot(walk.Place.At[0] - kRopeX, walk.Place.At[1] - kRopeY), 0.25f)
        << "he is not at the rope:" << walk.SeenLast();
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingRopeColour)) << "the rope is out of view";
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingHeroColour)) << "he is out of view";

    // D held: he turns round the rope (a quarter turn, that pushes the rope
    // aside) and still hangs on it.
    run.Keys("0 key down D\n+0.4 key up D\n");
    bool turned = false;
    float pushed = 0.0f;
    for (int i = 0; i < 6 && LookAt(walk, 0.1); i++)
    {
        turned = turned || walk.Place.Action == kRopeRightTurn || walk.Place.Action == kRopeLeftTurn;
        pushed = std::max(pushed, std::hypot(walk.Place.At[0] - kRopeX, walk.Place.At[1] - kRopeY));
    }
    EXPECT_TRUE(turned) << "he did not turn on the rope:" << walk.SeenLast();
    LookAt(walk, 0.5);
    pushed = std::max(pushed, std::hypot(walk.Place.At[0] - kRopeX, walk.Place.At[1] - kRopeY));
    // The turn's push swings the rope, and him on it, out of its rest line
    // (at rest he hangs within a few centimetres of it).
    EXPECT_GT(pushed, 0.15f) << "the turn did not push the rope:" << walk.SeenLast();
    EXPECT_TRUE(OnTheRope(walk.Place.Action)) << walk.SeenLast();
    EXPECT_GT(walk.Place.At[2], floorZ + 0.5f) << walk.SeenLast();

    // The grab button held on the rope: he takes hold (266) and, at its end,
    // the rope swings him out of its rest line, to one side and back to
    // the other.
    run.Keys("0 button down 1\n");
    bool hold = false;
    for (int i = 0; i < 10 && !hold && LookAt(walk, 0.1); i++)
        hold = walk.Place.Action == kRopeTakeHold;
    EXPECT_TRUE(hold) << "he did not take hold to swing:" << walk.SeenLast();
    const apptest::MainActorPlace rest = walk.Place;
    const auto fromHook = [&] { return std::hypot(walk.Place.At[0] - kRopeX, walk.Place.At[1] - kRopeY); };
    float widest = 0.0f;
    bool swingShot = false;
    float sideMin = 0.0f, sideMax = 0.0f;
    // The take-hold plays out before the swing starts, for longer in some
    // runs than others (it depends on the frame that reads the button):
    // looked at until he has swung to both sides, for up to six seconds.
    for (int i = 0; i < 60 && !(sideMin < -0.5f && sideMax > 0.5f) && LookAt(walk, 0.1); i++)
    {
        if (!Swinging(walk.Place.Action))
            continue;
        // How far along the hook's two axes he is swung from where he hung.
        const float side = walk.Place.At[0] - rest.At[0] + walk.Place.At[1] - rest.At[1];
        sideMin = std::min(sideMin, side);
        sideMax = std::max(sideMax, side);
        if (fromHook() > widest)
        {
            widest = fromHook();
            swingShot = apptest::Shows(walk.Shot, fix::kTrainingRopeColour) &&
                        apptest::Shows(walk.Shot, fix::kTrainingHeroColour) && walk.Place.At[2] > floorZ + 0.5f;
        }
    }
    EXPECT_GT(widest, 1.0f) << "the rope never swung him out:" << walk.SeenLast();
    EXPECT_LT(sideMin, -0.5f) << walk.SeenLast();
    EXPECT_GT(sideMax, 0.5f) << walk.SeenLast();
    EXPECT_TRUE(swingShot) << "the widest swing's shot shows not both rope and hero off the floor";

    // Letting go of the grab button, he climbs on from the swing.
    run.Keys("0 button up 1\n");
    bool climbing = false;
    for (int i = 0; i < 20 && !climbing && LookAt(walk, 0.1); i++)
        climbing = walk.Place.Action == kRopeHang;
    EXPECT_TRUE(climbing) << "he did not climb on from the swing:" << walk.SeenLast();

    // Back on the rope after the swing, he lets go of it with the let-go
    // button and drops to the floor.
    LookAt(walk, 0.5);
    run.Keys("0 key down C\n+0.2 key up C\n");
    bool letGo = false, down = false;
    for (int i = 0; i < 15 && !down && LookAt(walk, 0.1); i++)
    {
        letGo = letGo || walk.Place.Action == kRopeLetGo;
        down = letGo && walk.Place.At[2] < floorZ + 0.1f;
    }
    EXPECT_TRUE(letGo) << "he did not let go of the rope:" << walk.SeenLast();
    EXPECT_TRUE(down) << "he did not drop to the floor:" << walk.SeenLast();
}
