// The hero's ground moves in the running program, on the pole yard's open
// floor: the walk key (Shift) with W walks him, slower than W alone runs
// him, let go he stops and waits, and S turns him round on the spot and
// takes him back the way he came. In Training, W held runs him into the
// plain wall ahead: he slows to a walk and stops there. His place, facing and
// action are traced with each shot.
#include "PoleYard.h"
#include "SampleTraining.h"
#include "SteppedRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// His wait, walk and run actions.
constexpr int kHeroMovesWait = 1, kHeroMovesWalk = 3, kHeroMovesRun = 4;

float HeroMovesApart(const apptest::MainActorPlace& a, const apptest::MainActorPlace& b)
{
    return std::hypot(a.At[0] - b.At[0], a.At[1] - b.At[1]);
}

std::string HeroMovesTell(const apptest::MainActorPlace& p)
{
    char text[96];
    std::snprintf(text, sizeof text, " (%.2f %.2f facing %.2f %.2f a%d)", p.At[0], p.At[1], p.Facing[0], p.Facing[1],
                  p.Action);
    return text;
}
} // namespace

TEST(HeroMovesRun, ShiftWalksHimSlowerThanWRunsHimAndSTurnsHimRound)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "HeroMovesInput.txt", {{"VAREK_START_LIST", fix::kPoleYardName}});
    ASSERT_TRUE(run.WorldShown().Valid()) << "the yard never showed the hero";
    std::string seen;
    const auto look = [&](double after, apptest::MainActorPlace* place)
    {
        if (!run.Shoot(after).Valid() || !run.MainActor(place))
            return false;
        seen += HeroMovesTell(*place);
        return true;
    };
    apptest::MainActorPlace from, to;
    ASSERT_TRUE(look(1.0, &from));

    // Shift and W: a walk, measured over its last second and a half.
    run.Keys("0 key down Left Shift\n0 key down W\n");
    ASSERT_TRUE(look(1.5, &from) && look(1.5, &to)) << seen;
    const float walk = HeroMovesApart(from, to) / 1.5f;
    EXPECT_EQ(to.Action, kHeroMovesWalk) << seen;
    // W alone: a run.
    run.Keys("0 key up Left Shift\n");
    ASSERT_TRUE(look(1.5, &from) && look(1.5, &to)) << seen;
    const float running = HeroMovesApart(from, to) / 1.5f;
    EXPECT_EQ(to.Action, kHeroMovesRun) << seen;
    EXPECT_GT(walk, 0.8f) << seen;
    EXPECT_LT(walk, 1.4f) << seen;
    EXPECT_GT(running, 1.3f * walk) << "walk " << walk << " m/s, run " << running << " m/s:" << seen;

    // Let go, he stops: his stop step ends in the wait. S then turns him
    // round and takes him back.
    run.Keys("0 key up W\n");
    apptest::MainActorPlace stopped;
    ASSERT_TRUE(look(1.0, &stopped)) << seen;
    EXPECT_EQ(stopped.Action, kHeroMovesWait) << "his stop never ended:" << seen;
    run.Keys("0 key down S\n");
    ASSERT_TRUE(look(0.75, &to)) << seen;
    const float turned = to.Facing[0] * stopped.Facing[0] + to.Facing[1] * stopped.Facing[1];
    EXPECT_LT(turned, -0.9f) << "he did not turn round:" << seen;
    ASSERT_TRUE(look(1.0, &to)) << seen;
    const float back = (to.At[0] - stopped.At[0]) * stopped.Facing[0] + (to.At[1] - stopped.At[1]) * stopped.Facing[1];
    EXPECT_LT(back, -0.5f) << "S did not take him back:" << seen;
    run.Keys("0 key up S\n");
}

// W held from the start runs him north into the plain wall: he stays against
// its face (never in it), slows to a walk and within two seconds of reaching
// it stands still, W still held.
TEST(HeroMovesRun, RunIntoTheWallHeWalksThenStopsAgainstIt)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "HeroWallInput.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed the hero";
    std::string seen;
    apptest::MainActorPlace place;
    run.Keys("0 key down W\n");
    // At the wall: within his width of its face.
    const auto atWall = [&] { return place.At[1] < fix::kTrainingWallY + 0.8f; };
    bool reached = false;
    for (int i = 0; i < 80 && !reached; i++)
    {
        ASSERT_TRUE(run.Shoot(0.25).Valid() && run.MainActor(&place)) << seen;
        seen += HeroMovesTell(place);
        reached = atWall();
    }
    ASSERT_TRUE(reached) << "he never ran up to the wall:" << seen;
    // Looked at every quarter second for three seconds, W held: no deeper
    // than his body's half width from the face, and at the end standing.
    float deepest = place.At[1];
    seen.clear();
    for (int i = 0; i < 12; i++)
    {
        ASSERT_TRUE(run.Shoot(0.25).Valid() && run.MainActor(&place)) << seen;
        seen += HeroMovesTell(place);
        deepest = std::fmin(deepest, place.At[1]);
    }
    run.Keys("0 key up W\n");
    EXPECT_GT(deepest, fix::kTrainingWallY + 0.3f) << "he ran into the wall:" << seen;
    EXPECT_EQ(place.Action, kHeroMovesWait) << "he never stopped against the wall:" << seen;
}
