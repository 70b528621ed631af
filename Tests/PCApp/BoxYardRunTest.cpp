// The box yard in the running program: the hero runs from his start into
// the yard far west, takes the box by its handle line and pushes it a way
// west, then turns the lever by its arm.
#include "ChildRun.h"
#include "HintYardWalk.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingBoxYard.h"
#include "TrainingCamera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr int kBoxYardHoldPose = 277;
constexpr int kBoxYardLeverPush = 278;
constexpr int kBoxYardHurt = 409;
// The drink where he stands in water: its start and its end.
constexpr int kBoxYardDrinkStart = 378;
constexpr int kBoxYardDrinkEnd = 380;

class BoxYardWalk
{
public:
    explicit BoxYardWalk(apptest::SteppedRun& run) : Keys(run), m_Run(run) {}

    bool Look(double after)
    {
        int misses = 0;
        for (int i = 0; i < 100; i++)
        {
            Shot = m_Run.Shoot(after);
            // A busy machine may hold a frame past the shot's wait: ask
            // again a few times before taking the game for gone.
            if (!Shot.Valid() && ++misses <= 4)
            {
                after = 0.0;
                continue;
            }
            if (!Shot.Valid())
                return false;
            if (m_Run.MainActor(&Place))
            {
                m_Run.TracedObject(&Box);
                char text[96];
                std::snprintf(text, sizeof text, " (%.2f %.2f a%d box %.2f %.2f)", Place.At[0], Place.At[1],
                              Place.Action, Box[0], Box[1]);
                Seen += text;
                // The last few dozen places tell where he went astray.
                if (Seen.size() > 2400)
                    Seen.erase(0, Seen.size() - 2400);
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
        double step = 0.3;
        for (int i = 0; i < 200 && !arrived && Look(step); i++)
        {
            arrived = there(Place);
            Keys.Hold(arrived ? "" : apptest::SteerKeys(Place, x, y));
            const float far = std::hypot(x - Place.At[0], y - Place.At[1]);
            step = far < 2.0f ? 0.1 : far < 5.0f ? 0.3 : 0.6;
        }
        Keys.Hold("");
        return arrived;
    }

    // The grab is the pad's action 5: the right mouse button.
    void Grab(bool held) { m_Run.Keys(held ? "0 button down 1\n" : "0 button up 1\n"); }

    apptest::MainActorPlace Place;
    std::array<float, 3> Box{};
    apptest::Screenshot Shot;
    std::string Seen;
    apptest::HeldKeys Keys;

private:
    apptest::SteppedRun& m_Run;
};
} // namespace

// One run for the box and the lever: he takes the box by its handle line
// and pushes it west, then goes round it to the lever's grip and turns the
// lever on to its stop.
TEST(BoxYardRun, HePushesTheBoxWestAndTurnsTheLever)
{
    char box[16];
    std::snprintf(box, sizeof box, "%08x", fix::kTrainingYardBox);
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "BoxYardInput.txt", {{"VAREK_TRACE_OBJECT", box}});
    BoxYardWalk walk(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(1.0));
    const auto& start = fix::kTrainingYardBoxAt;
    EXPECT_NEAR(walk.Box[0], start[0], 0.05f) << walk.Seen;
    EXPECT_NEAR(walk.Box[1], start[1], 0.05f) << walk.Seen;

    // Into the rewind yard near its west edge, west across the hint yard
    // between its zones and its save point, onto the box's handle line a few
    // metres east of it, and on along the line to the box's east face: the
    // last stretch straight, so he comes to the face on the line, facing it.
    // He starts facing north: steered straight for the rewind yard, his
    // circle round to the left would run him into the olive block's face,
    // where he stops. He circles round to the right first, clear of it.
    ASSERT_TRUE(walk.RunTo(2.0f, -2.0f, [](const apptest::MainActorPlace& p) { return p.At[1] > -3.0f; }))
        << "he never turned round east of the olive block:" << walk.Seen;
    ASSERT_TRUE(walk.RunTo(-4.0f, 2.5f, [](const apptest::MainActorPlace& p) { return p.At[1] > 1.0f; }))
        << "he never got into the rewind yard:" << walk.Seen;
    // West between the hint yard's zones and its save point, whose question
    // would stop him.
    ASSERT_TRUE(walk.RunTo(-9.0f, 4.8f, [](const apptest::MainActorPlace& p) { return p.At[0] < -8.5f; }))
        << "he never got into the hint yard:" << walk.Seen;
    ASSERT_TRUE(walk.RunTo(start[0] + 4.0f, start[1],
                           [&](const apptest::MainActorPlace& p) { return p.At[0] < start[0] + 4.5f; }))
        << "he never got onto the box's line:" << walk.Seen;
    ASSERT_TRUE(walk.RunTo(start[0] + 1.0f, start[1],
                           [&](const apptest::MainActorPlace& p) { return p.At[0] < start[0] + 1.3f; }))
        << "he never got to the box:" << walk.Seen;
    walk.Look(0.3);

    // The grab takes the handle; held with W for a second and a half it
    // pushes the box west. The box never hurts him.
    walk.Grab(true);
    walk.Look(0.3);
    EXPECT_EQ(walk.Place.Action, kBoxYardHoldPose) << walk.Seen;
    walk.Keys.Hold("W");
    walk.Look(1.5);
    walk.Keys.Hold("");
    walk.Grab(false);
    walk.Look(0.3);
    const float moved = std::hypot(walk.Box[0] - start[0], walk.Box[1] - start[1]);
    EXPECT_GE(moved, 1.0f) << walk.Seen;
    EXPECT_LE(moved, 2.0f) << walk.Seen;
    EXPECT_LT(walk.Box[0], start[0]) << "the box did not go west:" << walk.Seen;
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingYardBoxColour)) << "the box is out of view";
    EXPECT_NE(walk.Place.Action, kBoxYardHurt) << "the box hurt him:" << walk.Seen;

    // Round the box's north-east corner and west to the lever's grip: he
    // stands east of the arm, facing it, and the grab held with W turns
    // the lever.
    const auto& lever = fix::kTrainingYardLeverAt;
    const float gripY = lever[1] - fix::kTrainingYardLeverGrip;
    const float corner = walk.Box[0] - 0.2f;
    ASSERT_TRUE(walk.RunTo(corner, gripY - 0.6f, [&](const apptest::MainActorPlace& p) { return p.At[1] > gripY - 1.0f; }))
        << "he never got north of the box:" << walk.Seen;
    ASSERT_TRUE(walk.RunTo(lever[0] + 0.6f, gripY,
                           [&](const apptest::MainActorPlace& p) { return p.At[0] < lever[0] + 0.8f; }))
        << "he never got to the lever:" << walk.Seen;
    walk.Look(0.4);
    walk.Grab(true);
    walk.Look(0.3);
    const apptest::MainActorPlace atGrip = walk.Place;
    walk.Keys.Hold("W");
    bool turning = false;
    for (int i = 0; i < 8 && walk.Look(0.2); i++)
        turning = turning || walk.Place.Action == kBoxYardLeverPush;
    walk.Keys.Hold("");
    walk.Look(0.3);
    walk.Grab(false);
    EXPECT_TRUE(turning) << "he never pushed the lever:" << walk.Seen;
    // The lever carries him round its pivot at the grip.
    const float radius = std::hypot(walk.Place.At[0] - lever[0], walk.Place.At[1] - lever[1]);
    EXPECT_GT(std::hypot(walk.Place.At[0] - atGrip.At[0], walk.Place.At[1] - atGrip.At[1]), 0.5f) << walk.Seen;
    EXPECT_NEAR(radius, std::hypot(fix::kTrainingYardLeverGrip, 0.6f), 0.4f) << walk.Seen;
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingYardLeverColour)) << "the lever is out of view";
}

// A hurt by the pool leaves him short of life. Standing in the pool with
// the grab held he drinks it back a sip at a time, and the drink ends of
// itself when his life is full, the grab still held.
TEST(BoxYardRun, HurtByThePoolHeDrinksHisLifeBackStandingInIt)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "BoxYardPoolInput.txt", {apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(1.0));
    const int full = walk.Place.Life;
    ASSERT_GT(full, 0) << "his life is not traced";
    std::string lives;
    const auto note = [&]
    {
        lives += " a" + std::to_string(walk.Place.Action) + " life " + std::to_string(walk.Place.Life);
        if (lives.size() > 1200)
            lives.erase(0, lives.size() - 1200);
    };

    // In strides (each timed by the game's clock, so a slow machine does
    // not run him on) into the rewind yard, west across the hint yard along
    // its south side and onto the hurt zone.
    ASSERT_TRUE(walk.StrideTo(-4.0f, 2.5f, [](const apptest::MainActorPlace& p) { return p.At[1] > 1.0f; }, 40))
        << "he never got into the rewind yard:" << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(-20.0f, 1.2f, [](const apptest::MainActorPlace& p) { return p.At[0] < -19.5f; }, 60))
        << "he never got to the box yard:" << walk.SeenLast();
    const auto& zone = fix::kTrainingYardHurtZoneCentre;
    ASSERT_TRUE(walk.StrideTo(zone[0], zone[1], [&](const apptest::MainActorPlace& p) { return p.Life < full; }, 40))
        << "the hurt zone never struck him:" << walk.SeenLast();
    for (int i = 0; i < 10 && walk.Look(0.3) && walk.Place.Action >= kBoxYardHurt && walk.Place.Action <= 410; i++)
        note();
    EXPECT_EQ(walk.Place.Life, full - static_cast<int>(fix::kTrainingYardHurtDamage)) << lives;
    const int hurt = walk.Place.Life;

    // West into the pool, clear of the zone before it strikes again.
    const auto& pool = fix::kTrainingYardPoolCentre;
    ASSERT_TRUE(walk.StrideTo(pool[0], pool[1], [&](const apptest::MainActorPlace& p) { return p.At[0] < pool[0] + 1.5f; }, 40))
        << "he never got into the pool:" << walk.SeenLast();
    walk.Look(0.3);
    ASSERT_EQ(walk.Place.Life, hurt) << walk.SeenLast();

    run.Keys("0 button down 1\n");
    bool started = false, between = false, ended = false, over = false;
    // Each sip takes a second.
    for (int i = 0; i < 14 && walk.Look(0.4); i++)
    {
        note();
        const int a = walk.Place.Action;
        started = started || a == kBoxYardDrinkStart;
        between = between || (walk.Place.Life > hurt && walk.Place.Life < full);
        over = over || walk.Place.Life > full;
        ended = ended || a == kBoxYardDrinkEnd;
        if (ended && (a < kBoxYardDrinkStart || a > kBoxYardDrinkEnd))
            break;
    }
    const apptest::MainActorPlace after = walk.Place;
    run.Keys("0 button up 1\n");
    EXPECT_TRUE(started) << "he never drank:" << lives;
    EXPECT_TRUE(between) << "his life never rose a sip at a time:" << lives;
    EXPECT_FALSE(over) << lives;
    EXPECT_EQ(after.Life, full) << lives;
    EXPECT_TRUE(ended) << lives;
    EXPECT_TRUE(after.Action < kBoxYardDrinkStart || after.Action > kBoxYardDrinkEnd)
        << "the drink went on at full life:" << lives;
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingYardPoolColour)) << "the pool is out of view";
}
