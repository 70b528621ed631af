// The hero on guard in the running program: standing still at his start
// in the Training world, the generic enemy comes to him; two clicks draw
// his sword and put him on guard facing a target near him, and A and D then
// strafe him round it, this way and that, at a walk. His strafe blends its
// ways by weight; however the weights swing, the blend carries him at his
// walking pace, never shoves him on by metres. Where he stands comes from
// the game's trace of him with a shot every tenth of a game second.
#include "ChildRun.h"
#include "SteppedRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr int kGuardAction = 450;
constexpr int kStrafeAction = 452;
// A tenth of a second at his run (2 m/s) is 0.2 m; a strafe is a walk.
constexpr float kMostInATenth = 0.5f;
} // namespace

TEST(GuardStrafeRun, HisStrafesRoundATargetCarryHimAtAWalkNeverAShove)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "GuardStrafeInput.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(run.Shoot(4.0).Valid());

    run.Keys("0 button down 0\n+0.1 button up 0\n+1 button down 0\n+1.1 button up 0\n");
    apptest::MainActorPlace place;
    bool guard = false;
    for (int i = 0; i < 40 && !guard && run.Shoot(0.1).Valid(); i++)
        guard = run.MainActor(&place) && place.Action == kGuardAction && i >= 12;
    ASSERT_TRUE(guard) << "he never stood on guard; action " << place.Action;

    // Three times A for two seconds, then D for two.
    std::string keys;
    for (int turn = 0; turn < 3; turn++)
    {
        char lines[160];
        std::snprintf(lines, sizeof lines, "+%d key down A\n+%d key up A\n+%d key down D\n+%d key up D\n", 4 * turn,
                      4 * turn + 2, 4 * turn + 2, 4 * turn + 4);
        keys += lines;
    }
    run.Keys(keys);
    float last[2] = {place.At[0], place.At[1]};
    float walked = 0.0f;
    int strafing = 0;
    std::string seen;
    for (int i = 0; i < 120; i++)
    {
        ASSERT_TRUE(run.Shoot(0.1).Valid()) << "the game ended:" << seen;
        ASSERT_TRUE(run.MainActor(&place));
        const float moved = std::hypot(place.At[0] - last[0], place.At[1] - last[1]);
        char step[64];
        std::snprintf(step, sizeof step, " (%.2f %.2f %d)", place.At[0], place.At[1], place.Action);
        seen += step;
        EXPECT_LT(moved, kMostInATenth) << "shoved at shot " << i << ":" << seen;
        walked += moved;
        strafing += place.Action == kStrafeAction ? 1 : 0;
        last[0] = place.At[0];
        last[1] = place.At[1];
    }
    // He did strafe, and went some way doing it.
    EXPECT_GT(strafing, 60) << seen;
    EXPECT_GT(walked, 3.0f) << seen;
    EXPECT_GT(place.Life, 0) << seen;
}
