// The hero's routines in the running program: the Training world with a
// scripted walk, turn and jump, screenshots along the way, and the hero's
// colours read where the camera, following him, shows him.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using ::testing::HasSubstr;

struct HeroProbe
{
    int X, Y; // on an 800x600 screen
    fix::TrainingColour Colour;
};
// His body where he starts: the upper and middle trunk, clear of the
// joints in every pose; and the floor beside him.
constexpr HeroProbe kStanding[] = {
    {400, 370, fix::kTrainingHeroColour}, {390, 400, fix::kTrainingHeroColour}, {350, 450, fix::kTrainingFloorColour}};
// A joint of the idle pose in front of his upper trunk: drawn dark over the
// body's orange (other poses leave the orange there).
constexpr HeroProbe kIdleJoint = {395, 340, fix::kTrainingJointColour};

std::array<uint8_t, 3> At(const apptest::Screenshot& shot, const HeroProbe& p)
{
    return shot.Pixel(p.X * shot.Width() / 800, p.Y * shot.Height() / 600);
}

// Where a colour shows on the screen, in 800x600 units (on a grid of 2).
struct Seen
{
    int Left = 800, Top = 600, Right = -1, Bottom = -1;
    bool Any() const { return Right >= 0; }
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
    int CentreX() const { return (Left + Right) / 2; }
};

Seen Find(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    Seen seen;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            if (apptest::NearColour(At(shot, {x, y, colour}), colour))
            {
                seen.Left = std::min(seen.Left, x);
                seen.Right = std::max(seen.Right, x);
                seen.Top = std::min(seen.Top, y);
                seen.Bottom = std::max(seen.Bottom, y);
            }
    return seen;
}

std::string Describe(const Seen& s)
{
    return "(" + std::to_string(s.Left) + ", " + std::to_string(s.Top) + ")-(" + std::to_string(s.Right) + ", " +
           std::to_string(s.Bottom) + ")";
}

// How many pixels around his box (on a grid of 2) changed clearly from one
// shot to the next: his joints moving to another pose, or his body moving.
int Changed(const apptest::Screenshot& before, const apptest::Screenshot& after, const Seen& box)
{
    int changed = 0;
    for (int y = std::max(box.Top - 40, 0); y < std::min(box.Bottom + 40, 600); y += 2)
        for (int x = std::max(box.Left - 60, 0); x < std::min(box.Right + 60, 800); x += 2)
        {
            const auto a = At(before, {x, y, {}}), b = At(after, {x, y, {}});
            for (int c = 0; c < 3; c++)
                if (std::abs(a[c] - b[c]) > 40)
                {
                    changed++;
                    break;
                }
        }
    return changed;
}
} // namespace

// W (forward, away from the camera) is held until the plain wall ahead has
// grown, D (his right) until the camera has turned after him, then Space.
// Each shot waits for the game's frames (a stepped run), so a slow machine
// takes longer rather than seeing less: the checks compare the shots with
// each other, not with fixed places.
TEST(HeroRun, TheHeroRunsAwayTurnsRightAndJumpsThroughTheInputScript)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "HeroInput.txt");
    const auto until = [&](auto test, apptest::Screenshot* shot) { return run.ShootUntil(test, shot); };

    std::vector<apptest::Screenshot> shots(4);
    // Idle at his start once the world shows, a few frames in.
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    for (int i = 0; i < 5; i++)
        shots[0] = run.Shoot();
    ASSERT_TRUE(shots[0].Valid());
    const Seen wallAtStart = Find(shots[0], fix::kTrainingWallColour);

    run.Keys("0 key down W\n");
    const bool ran = until([&](const apptest::Screenshot& s)
                           { return Find(s, fix::kTrainingWallColour).Width() > wallAtStart.Width() + 6; },
                           &shots[1]);
    run.Keys("0 key up W\n");
    ASSERT_TRUE(ran) << "the plain wall did not grow: he did not run toward it";
    const Seen wallAhead = Find(shots[1], fix::kTrainingWallColour);

    run.Keys("0 key down D\n");
    const bool turned = until([&](const apptest::Screenshot& s)
                              { return Find(s, fix::kTrainingWallColour).CentreX() < wallAhead.CentreX() - 40; },
                              &shots[2]);
    run.Keys("0 key up D\n");
    ASSERT_TRUE(turned) << "the camera did not turn after him";

    // The jump: a few frames after Space his joints are in another pose.
    run.Keys("0 key down Space\n");
    for (int i = 0; i < 4; i++)
        shots[3] = run.Shoot();
    run.Keys("0 key up Space\n");
    ASSERT_TRUE(shots[3].Valid());
    run.Stop();

    std::vector<Seen> hero;
    for (const apptest::Screenshot& shot : shots)
    {
        hero.push_back(Find(shot, fix::kTrainingHeroColour));
        ASSERT_TRUE(hero.back().Any()) << "no hero in shot " << hero.size() - 1;
    }

    // At his start: idle, a joint of the idle pose over his trunk.
    for (const HeroProbe& p : kStanding)
    {
        const auto bgr = At(shots[0], p);
        EXPECT_TRUE(apptest::NearColour(bgr, p.Colour)) << "at (" << p.X << ", " << p.Y << "): " << int(bgr[2]) << ", " << int(bgr[1])
                                         << ", " << int(bgr[0]);
    }
    const auto joint = At(shots[0], kIdleJoint);
    EXPECT_LT(joint[2], 150) << "no idle joint at (" << kIdleJoint.X << ", " << kIdleJoint.Y << ")";

    // After the run and the turn: he ran away from the camera, then turned to
    // his right (the screen's right) and ran that way, and the camera
    // followed him (the plain wall grew, then slid left). The camera keeps its distance and
    // height (the top of his head stays where it was on the screen, where a
    // still camera would see him sink toward the horizon as he shrinks; his
    // joints may hide his feet) and keeps him in the middle third of the
    // picture; he shows his narrow side toward the camera.
    for (size_t i = 1; i < hero.size(); i++)
    {
        EXPECT_GE(hero[i].CentreX(), 800 / 3) << "shot " << i << ": " << Describe(hero[i]);
        EXPECT_LE(hero[i].CentreX(), 2 * 800 / 3) << "shot " << i << ": " << Describe(hero[i]);
        if (i < 3)
        {
            EXPECT_LE(std::abs(hero[i].Top - hero[0].Top), 12) << Describe(hero[0]) << " then " << Describe(hero[i]);
        }
    }
    EXPECT_LT(hero[2].Width() * hero[0].Height(), hero[0].Width() * hero[2].Height() * 4 / 5)
        << "not turned: " << Describe(hero[0]) << " then " << Describe(hero[2]);

    // After Space: the jump on the spot or the roll along his sight: his joints in
    // another pose than standing.
    EXPECT_GT(Changed(shots[2], shots[3], hero[2]), 30) << "he stands as before: " << Describe(hero[3]);
}

// W is held for seven and a half seconds of the game's clock: the hero runs
// from the free-camera zone into the gate's, the last metres before the
// plain wall, whose camera stands nearer to him and higher and looks down
// at him. A second and a half into the run the room's camera shows him from
// its distance; at the end, standing by the wall, he shows taller (the
// room's camera would keep his size).
TEST(HeroRun, TheGateZonesCameraShowsHimNearerWhenHeRunsIntoIt)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "HeroInput.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    run.Keys("0 key down W\n+7.5 key up W\n");
    const apptest::Screenshot room = run.Shoot(1.5);
    const apptest::Screenshot gate = run.Shoot(6.5);
    run.Stop();
    ASSERT_TRUE(room.Valid() && gate.Valid());
    const Seen inRoom = Find(room, fix::kTrainingHeroColour), inGate = Find(gate, fix::kTrainingHeroColour);
    ASSERT_TRUE(inRoom.Any() && inGate.Any());
    // The spawner's foes may come between him and the camera and hide his
    // feet: the box his colour fills on the screen, not his height alone,
    // shows him nearer.
    EXPECT_GT(inGate.Width() * inGate.Height() * 10, inRoom.Width() * inRoom.Height() * 12)
        << Describe(inRoom) << " then " << Describe(inGate);
    for (const Seen& hero : {inRoom, inGate})
    {
        EXPECT_GE(hero.CentreX(), 800 / 3) << Describe(hero);
        EXPECT_LE(hero.CentreX(), 2 * 800 / 3) << Describe(hero);
    }
    // The plain wall fills the gate's picture wider than the room's.
    EXPECT_GT(Find(gate, fix::kTrainingWallColour).Width(), Find(room, fix::kTrainingWallColour).Width() + 100);
}

// The input script walks the hero a loop, timed by the game's clock:
// forward, right, back toward the camera and left. Through the turns and the
// walk back the camera keeps him in the middle third of the picture, shown
// whole over the floor (no wall comes between), and turns with him: the
// plain wall does not stay where it showed at first.
TEST(HeroRun, TheCameraKeepsHimInTheMiddleThirdAroundALoop)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "HeroInput.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    run.Keys("0 key down W\n+1.5 key up W\n+1.5 key down D\n+2.5 key up D\n+2.5 key down S\n+4 key up S\n"
             "+4 key down A\n+5 key up A\n");
    // At the end of the walk forward, in the walk back and after the loop.
    apptest::Screenshot shots[3];
    shots[0] = run.Shoot(1.5);
    shots[1] = run.Shoot(2.0);
    shots[2] = run.Shoot(2.0);
    run.Stop();
    std::vector<Seen> wall;
    for (int i = 0; i < 3; i++)
    {
        const apptest::Screenshot& shot = shots[i];
        const std::string name = "shot " + std::to_string(i);
        ASSERT_TRUE(shot.Valid()) << name;
        const Seen hero = Find(shot, fix::kTrainingHeroColour);
        ASSERT_TRUE(hero.Any()) << "no hero in " << name;
        EXPECT_GE(hero.CentreX(), 800 / 3) << name << ": " << Describe(hero);
        EXPECT_LE(hero.CentreX(), 2 * 800 / 3) << name << ": " << Describe(hero);
        // His whole height shows, standing on the floor (or the patch lying on it).
        EXPECT_GT(hero.Height(), 120) << name << ": " << Describe(hero);
        const auto below = At(shot, {hero.CentreX(), std::min(hero.Bottom + 30, 598), {}});
        EXPECT_TRUE(apptest::NearColour(below, fix::kTrainingFloorColour) || apptest::NearColour(below, fix::kTrainingPatchColour))
            << name << ": no floor below him";
        wall.push_back(Find(shot, fix::kTrainingWallColour));
    }
    // The loop brings the view round again by the end: the turn shows on
    // the way.
    const auto turned = [&](const Seen& w) { return !w.Any() || std::abs(w.CentreX() - wall[0].CentreX()) > 40; };
    EXPECT_TRUE(turned(wall[1]) || turned(wall[2]))
        << Describe(wall[0]) << " then " << Describe(wall[1]) << " then " << Describe(wall[2]);
}

// Space while he runs with nothing ahead to jump at: the roll, after which
// he runs on and stands on the floor again; Space standing still: the jump
// on the spot, up off the floor and back down onto it.
TEST(HeroRun, AfterTheRollAndTheJumpOnTheSpotHeStandsOnTheFloor)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "JumpInput.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    apptest::MainActorPlace place;
    std::string seen;
    const auto look = [&](double after)
    {
        if (!run.Shoot(after).Valid() || !run.MainActor(&place))
            return false;
        char text[64];
        std::snprintf(text, sizeof text, " (%.3f a%d)", place.At[2], place.Action);
        seen += text;
        return true;
    };
    constexpr int kRoll = 42, kJumpOnTheSpot = 48;
    const float floorZ = fix::kTrainingFloorZ;
    // Every shot of the second half after the move: on the floor.
    const auto standsAfter = [&](const char* move)
    {
        seen.clear();
        for (int i = 0; i < 24; i++)
        {
            ASSERT_TRUE(look(0.1));
            if (i >= 12)
            {
                EXPECT_NEAR(place.At[2], floorZ, 0.02f) << "after the " << move << ":" << seen;
            }
        }
    };

    run.Keys("0 key down W\n");
    ASSERT_TRUE(look(1.0));
    run.Keys("0 key down Space\n");
    bool rolled = false;
    for (int i = 0; i < 6 && !rolled; i++)
        rolled = look(0.0) && place.Action == kRoll;
    run.Keys("0 key up Space\n+0.6 key up W\n");
    ASSERT_TRUE(rolled) << "no roll:" << seen;
    standsAfter("roll");

    run.Keys("0 key down Space\n+0.1 key up Space\n");
    float highest = place.At[2];
    bool jumped = false;
    for (int i = 0; i < 20; i++)
    {
        ASSERT_TRUE(look(0.05));
        jumped = jumped || place.Action == kJumpOnTheSpot;
        highest = std::max(highest, place.At[2]);
    }
    EXPECT_TRUE(jumped) << seen;
    EXPECT_GT(highest, floorZ + 0.4f) << "the jump on the spot did not lift him:" << seen;
    standsAfter("jump on the spot");
}
