// The bat swarm in the running program: the hero starts on the walkway
// east of the rewind yard (its world list) and steps into the sector ahead
// of him; the swarm makes its fifteen bats and sends them at him. The bats
// are placements of the swarm's instancer: drawn, they show as many small
// patches of their colour apart in the view, and they hurt him; his sword
// kills them until the last few fly off.
#include "HintYardWalk.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"
#include "TrainingSwarmYard.h"
#include "YardStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The separate patches of the bats' colour in the shot, on a grid of 2
// pixels (cells that touch, diagonals too, are one patch).
int BatPatches(const apptest::Screenshot& shot)
{
    const int w = (shot.Width() + 1) / 2, h = (shot.Height() + 1) / 2;
    std::vector<char> on(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            on[size_t(y) * size_t(w) + size_t(x)] =
                apptest::NearColour(shot.Pixel(2 * x, 2 * y), fix::kTrainingSwarmBatColour) ? 1 : 0;
    int patches = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; start++)
    {
        if (!on[size_t(start)])
            continue;
        patches++;
        on[size_t(start)] = 0;
        stack.push_back(start);
        while (!stack.empty())
        {
            const int c = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                {
                    const int x = c % w + dx, y = c / w + dy;
                    if (x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * size_t(w) + size_t(x)])
                    {
                        on[size_t(y) * size_t(w) + size_t(x)] = 0;
                        stack.push_back(y * w + x);
                    }
                }
        }
    }
    return patches;
}
} // namespace

// No bat before he reaches the sector (the swarm is off and draws nothing);
// then at least six bats apart at once, his life goes down, and his blows
// leave at most two patches of their colour.
TEST(SwarmYardRun, SteppingAheadStartsTheSwarmWhoseBatsHurtHimTillHisBlowsKillThem)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "SwarmYardInput.txt",
                            {{"VAREK_START_LIST", fix::kSwarmYardStart.Name},
                             apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    run.Shoot(1.0);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(0.5));
    ASSERT_LT(std::hypot(walk.Place.At[0] - fix::kSwarmYardStart.HeroAt[0],
                         walk.Place.At[1] - fix::kSwarmYardStart.HeroAt[1]),
              0.5f)
        << "he did not start on the walkway:" << walk.SeenLast();
    EXPECT_EQ(BatPatches(walk.Shot), 0) << "bats out before he stepped ahead";
    const int lifeBefore = walk.Place.Life;

    const auto& sector = fix::kTrainingSwarmSectorCentre;
    ASSERT_TRUE(walk.StrideTo(sector[0] + 1.0f, sector[1],
                              [&](const apptest::MainActorPlace& p) { return p.At[0] > sector[0]; }))
        << "he never reached the sector:" << walk.SeenLast();
    int most = 0;
    for (int i = 0; i < 24 && (most < 6 || walk.Place.Life >= lifeBefore); i++)
    {
        ASSERT_TRUE(walk.Look(0.25));
        const int n = BatPatches(walk.Shot);
        walk.Seen += " bats " + std::to_string(n);
        most = std::max(most, n);
    }
    ASSERT_GE(most, 6) << "fewer than six bats apart in the view:" << walk.SeenLast();
    EXPECT_LT(walk.Place.Life, lifeBefore) << "the bats never hurt him:" << walk.SeenLast();

    // Left clicks: the sword drawn, then blows among them. Each kills the
    // bats it meets, one a twentieth of a second; down to three, the rest
    // fly off past the camera. Only the swarm's own object (drawn as one
    // more bat) may stay in view.
    std::string clicks;
    char line[64];
    for (int i = 0; i < 30; i++)
    {
        std::snprintf(line, sizeof line, "+%.1f button down 0\n+%.1f button up 0\n", 0.4 * i + 0.1, 0.4 * i + 0.2);
        clicks += line;
    }
    run.Keys(clicks);
    int fewest = most;
    for (int i = 0; i < 64 && fewest > 2; i++)
    {
        ASSERT_TRUE(walk.Look(0.25));
        const int n = BatPatches(walk.Shot);
        walk.Seen += " bats " + std::to_string(n);
        fewest = std::min(fewest, n);
    }
    EXPECT_LE(fewest, 2) << "his blows never thinned the swarm:" << walk.SeenLast();
}
