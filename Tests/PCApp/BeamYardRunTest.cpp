// The beam yard in the running program (the world list "BeamYard"): the
// hero walks from his start at the end of the beam onto it and along its
// top to its far end; on past it he walks at the narrow edge at the foot
// of the wall beyond, steps onto the edge and edges along it to its end,
// where he stops. He takes hold of the column from the floor and climbs up
// it; with the sword drawn, he jumps at the wall and kicks off it.
#include "BeamYard.h"
#include "ChildRun.h"
#include "HintYardWalk.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"
#include "TrainingHero.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// The step up onto the beam, and the walk along it.
constexpr int kBeamYardStepUp = 328, kBeamYardWalk = 324;
// Along the beam: its walk and its stand.
bool BeamYardOnTheBeam(int action)
{
    return action == 323 || action == kBeamYardWalk;
}
// The step onto a narrow edge, his stands on it and his sideways walks
// along it.
constexpr int kBeamYardEdgeStepOn = 202;
bool BeamYardStandingOnTheEdge(int action)
{
    return action == 197 || action == 198;
}
bool BeamYardWalkingTheEdge(int action)
{
    return action == 199 || action == 200;
}
bool BeamYardAlongTheEdge(int action)
{
    return BeamYardStandingOnTheEdge(action) || BeamYardWalkingTheEdge(action);
}

constexpr float kBeamYardFloorZ = fix::kTrainingFloorZ;
constexpr float kBeamYardTopZ = fix::kBeamYardBeamCentre[2] + fix::kBeamYardBeamHalf[2];
constexpr float kBeamYardNorthY = fix::kBeamYardBeamCentre[1] - fix::kBeamYardBeamHalf[1];
constexpr float kBeamYardSouthY = fix::kBeamYardBeamCentre[1] + fix::kBeamYardBeamHalf[1];
// The edge's line: its outer top corner, away from the wall.
constexpr float kBeamYardEdgeLineX = fix::kBeamYardEdgeCentre[0] - fix::kBeamYardEdgeHalf[0];
constexpr float kBeamYardEdgeNorthY = fix::kBeamYardEdgeCentre[1] - fix::kBeamYardEdgeHalf[1];

bool BeamYardLook(apptest::YardWalk& walk, double after)
{
    if (!walk.Look(after))
        return false;
    walk.Seen += " a" + std::to_string(walk.Place.Action);
    return true;
}
} // namespace

TEST(BeamYardRun, HeWalksOntoTheBeamAndAlongItThenStepsOntoTheNarrowEdgeAndEdgesAlongItToItsEnd)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "BeamYardInput.txt",
                            {{"VAREK_START_LIST", fix::kBeamYardName}, apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    run.Shoot(1.0);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the yard never showed the hero";
    ASSERT_TRUE(BeamYardLook(walk, 0.5));
    // The yard's start point brought him in, facing the beam's end.
    ASSERT_NEAR(walk.Place.At[0], fix::kBeamYardHeroAt[0], 0.1f) << walk.SeenLast();
    ASSERT_NEAR(walk.Place.At[1], fix::kBeamYardHeroAt[1], 0.1f) << walk.SeenLast();

    // W held: he walks at the beam's end, steps up onto it and walks along
    // its top, on its middle line, off the floor.
    run.Keys("0 key down W\n");
    bool stepped = false, along = false;
    for (int i = 0; i < 40 && !along && BeamYardLook(walk, 0.1); i++)
    {
        stepped = stepped || walk.Place.Action == kBeamYardStepUp;
        along = walk.Place.Action == kBeamYardWalk && walk.Place.At[1] < kBeamYardSouthY - 1.0f;
    }
    EXPECT_TRUE(stepped) << "he never stepped onto the beam:" << walk.SeenLast();
    ASSERT_TRUE(along) << "he never walked along the beam:" << walk.SeenLast();
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kBeamYardBeamColour)) << "the beam is out of view";
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingHeroColour)) << "he is out of view";

    // On along it to its far end, each step on its line and its top, and
    // off that end down to the floor.
    float furthest = walk.Place.At[1];
    std::string strayed;
    bool off = false;
    for (int i = 0; i < 60 && !off && BeamYardLook(walk, 0.1); i++)
    {
        off = walk.Place.At[1] < kBeamYardNorthY && walk.Place.At[2] < kBeamYardFloorZ + 0.05f;
        // Within its ends (past them he steps down).
        if (!BeamYardOnTheBeam(walk.Place.Action) || walk.Place.At[1] < kBeamYardNorthY + 0.3f ||
            walk.Place.At[1] > kBeamYardSouthY - 1.0f)
            continue;
        furthest = std::min(furthest, walk.Place.At[1]);
        if (std::abs(walk.Place.At[0] - fix::kBeamYardBeamCentre[0]) > 0.1f ||
            std::abs(walk.Place.At[2] - kBeamYardTopZ) > 0.1f)
            strayed += " (" + std::to_string(walk.Place.At[0]) + " " + std::to_string(walk.Place.At[2]) + ")";
    }
    EXPECT_LT(furthest, kBeamYardNorthY + 1.5f) << "he did not go along the beam:" << walk.SeenLast();
    EXPECT_EQ(strayed, "") << "he left the beam's line or top on it:" << walk.SeenLast();
    EXPECT_TRUE(off) << "he never came off the beam's far end:" << walk.SeenLast();

    // W still held, on north he walks at the narrow edge's end beside his
    // way, steps up onto the edge and edges along it on its line.
    bool onEdge = false;
    for (int i = 0; i < 40 && !onEdge && BeamYardLook(walk, 0.1); i++)
        onEdge = walk.Place.Action == kBeamYardEdgeStepOn || BeamYardAlongTheEdge(walk.Place.Action);
    ASSERT_TRUE(onEdge) << "he never stepped onto the edge:" << walk.SeenLast();
    bool edging = false;
    for (int i = 0; i < 30 && !edging && BeamYardLook(walk, 0.1); i++)
        edging = BeamYardWalkingTheEdge(walk.Place.Action);
    ASSERT_TRUE(edging) << "he never edged along the edge:" << walk.SeenLast();
    const float edgeY = walk.Place.At[1];
    BeamYardLook(walk, 0.6);
    EXPECT_TRUE(BeamYardAlongTheEdge(walk.Place.Action)) << walk.SeenLast();
    EXPECT_NEAR(walk.Place.At[0], kBeamYardEdgeLineX, 0.1f) << "he is off the edge's line:" << walk.SeenLast();
    EXPECT_GT(walk.Place.At[2], kBeamYardFloorZ + 0.1f) << "he is not up on the edge:" << walk.SeenLast();
    EXPECT_LT(walk.Place.At[1], edgeY - 0.3f) << "he does not go along the edge:" << walk.SeenLast();
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kBeamYardEdgeColour)) << "the edge is out of view";
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingHeroColour)) << "he is out of view";

    // W still held, he edges on to the edge's north end, which joins no
    // other line: he stops short of it in his stand and stays there, up on
    // the edge.
    bool stopped = false;
    for (int i = 0; i < 40 && !stopped && BeamYardLook(walk, 0.25); i++)
        stopped = BeamYardStandingOnTheEdge(walk.Place.Action) && walk.Place.At[1] < edgeY - 1.0f;
    ASSERT_TRUE(stopped) << "he never stopped on the edge:" << walk.SeenLast();
    const float stopY = walk.Place.At[1];
    EXPECT_NEAR(stopY, kBeamYardEdgeNorthY + 0.84f, 0.15f) << "he stopped away from its end:" << walk.SeenLast();
    ASSERT_TRUE(BeamYardLook(walk, 1.0));
    EXPECT_TRUE(BeamYardStandingOnTheEdge(walk.Place.Action)) << walk.SeenLast();
    EXPECT_NEAR(walk.Place.At[1], stopY, 0.05f) << "he went on past his stop:" << walk.SeenLast();
    EXPECT_GT(walk.Place.At[2], kBeamYardFloorZ + 0.1f) << "he is not up on the edge:" << walk.SeenLast();
}

namespace
{
// On the column: its catch from the ground, its holds and its climbs; the
// step-off at its foot.
constexpr int kBeamYardColumnCatch = 305, kBeamYardColumnStepOff = 307;
bool BeamYardOnTheColumn(int action)
{
    return action >= 284 && action <= 306;
}
bool BeamYardClimbing(int action)
{
    return action >= 286 && action <= 289;
}
} // namespace

TEST(BeamYardRun, HeCatchesTheColumnFromTheFloorAndHoldsOnToItClimbing)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "BeamYardInput.txt",
                            {{"VAREK_START_LIST", fix::kBeamYardName}, apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    ASSERT_TRUE(BeamYardLook(walk, 0.5));
    // He runs at the column and takes hold of it.
    const float cx = fix::kBeamYardColumnCentre[0], cy = fix::kBeamYardColumnCentre[1];
    const bool caught = walk.StrideTo(cx, cy,
                                      [&](const apptest::MainActorPlace& p)
                                      {
                                          walk.Seen += " a" + std::to_string(p.Action);
                                          return p.Action == kBeamYardColumnCatch;
                                      });
    ASSERT_TRUE(caught) << "he never caught the column:" << walk.SeenLast();

    // The catch lifts him off the floor onto the column's line; with W held
    // he climbs it, hand over hand, and neither lets go nor steps off.
    run.Keys("0 key down W\n");
    bool climbing = false;
    float lowest = 1e9f, highest = -1e9f;
    std::string strayed;
    for (int i = 0; i < 25 && BeamYardLook(walk, 0.1); i++)
    {
        if (i < 8)
            continue;
        climbing = climbing || BeamYardClimbing(walk.Place.Action);
        lowest = std::min(lowest, walk.Place.At[2]);
        highest = std::max(highest, walk.Place.At[2]);
        if (!BeamYardOnTheColumn(walk.Place.Action) || walk.Place.At[2] < kBeamYardFloorZ + 0.3f ||
            std::hypot(walk.Place.At[0] - cx, walk.Place.At[1] - cy) > 0.9f)
            strayed += " a" + std::to_string(walk.Place.Action) + " (" + std::to_string(walk.Place.At[0]) + " " +
                       std::to_string(walk.Place.At[1]) + " " + std::to_string(walk.Place.At[2]) + ")";
    }
    EXPECT_EQ(strayed, "") << "he did not hold on to the column off the floor:" << walk.SeenLast();
    EXPECT_TRUE(climbing) << "he never climbed:" << walk.SeenLast();
    // Each climb carries him a step of half a metre up the column.
    EXPECT_GT(highest - lowest, 0.9f) << "he did not rise on the column:" << walk.SeenLast();
    EXPECT_NE(walk.Place.Action, kBeamYardColumnStepOff) << walk.SeenLast();
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kBeamYardColumnColour)) << "the column is out of view";
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingHeroColour)) << "he is out of view";

    // W held on: he climbs to the column's top, and no higher into the air.
    const float top = fix::kBeamYardColumnCentre[2] + fix::kBeamYardColumnHalf[2];
    std::string above;
    for (int i = 0; i < 40 && BeamYardLook(walk, 0.25); i++)
    {
        highest = std::max(highest, walk.Place.At[2]);
        if (walk.Place.At[2] > top + 0.1f)
            above += " a" + std::to_string(walk.Place.Action) + " z " + std::to_string(walk.Place.At[2]);
    }
    run.Keys("0 key up W\n");
    EXPECT_EQ(above, "") << "he climbed on over the column's top (" << top << ")";
    EXPECT_GT(highest, top - 2.0f) << "he never neared the top:" << walk.SeenLast();
}

// With the sword drawn, a jump with the stick toward the wall beside him
// kicks him off it in the wall attack's leap (its actions 512-515).
TEST(BeamYardRun, WithTheSwordDrawnHisJumpAtTheWallIsTheWallAttack)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "BeamYardInput.txt",
                            {{"VAREK_START_LIST", fix::kBeamYardName}, apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    ASSERT_TRUE(BeamYardLook(walk, 0.5));
    // Well west of the beam, then on north beside the wall, 2 m from its
    // face.
    const float faceX = fix::kBeamYardWallCentre[0] - fix::kBeamYardWallHalf[0];
    const float y = fix::kBeamYardWallCentre[1];
    const float stops[3][2] = {{-3.0f, 84.0f}, {-3.0f, 75.0f}, {faceX - 2.0f, y}};
    for (const auto& stop : stops)
        ASSERT_TRUE(walk.StrideTo(stop[0], stop[1],
                                  [&](const apptest::MainActorPlace& p)
                                  { return apptest::YardWalk::Near(p, stop[0], stop[1], 0.5f); }))
            << "he never came beside the wall:" << walk.SeenLast();
    run.Keys("0 button down 0\n+0.1 button up 0\n");
    ASSERT_TRUE(BeamYardLook(walk, 1.5));
    const std::string toward = apptest::YardStrideKeys(walk.Place, walk.Camera, faceX, walk.Place.At[1]);
    std::string keys;
    for (char k : toward)
        if (k != ' ')
            keys += std::string("0 key down ") + k + "\n+1.0 key up " + k + "\n";
    run.Keys(keys + "+0.15 key down Space\n+0.4 key up Space\n");
    bool kicked = false;
    for (int i = 0; i < 25 && !kicked && BeamYardLook(walk, 0.1); i++)
        kicked = walk.Place.Action >= 512 && walk.Place.Action <= 515;
    EXPECT_TRUE(kicked) << "no wall attack:" << walk.SeenLast();
}
