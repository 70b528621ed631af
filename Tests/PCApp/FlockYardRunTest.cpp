// The flock yard in the running program: the hero runs from his start round
// and south through the rewind yard, west along the walkway into the yard
// (its sector switches the flock manager on, which hangs its bats under the
// arch's roof) and south under the arch; there the bats drop from the
// ceiling and swarm round him, several of them in the view between him and
// the camera.
#include "HintYardWalk.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"
#include "TrainingFlockYard.h"
#include "TrainingHero.h"
#include "YardStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// The separate patches of the colour in the shot, on a grid of 2 pixels:
// their sizes in grid cells (cells that touch, diagonals too, are one
// patch).
std::vector<int> Patches(const apptest::Screenshot& shot, const fix::TrainingColour& rgb)
{
    const int w = (shot.Width() + 1) / 2, h = (shot.Height() + 1) / 2;
    std::vector<char> on(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            on[size_t(y) * size_t(w) + size_t(x)] = apptest::NearColour(shot.Pixel(2 * x, 2 * y), rgb) ? 1 : 0;
    std::vector<int> sizes;
    std::vector<int> stack;
    for (int start = 0; start < w * h; start++)
    {
        if (!on[size_t(start)])
            continue;
        int size = 0;
        on[size_t(start)] = 0;
        stack.push_back(start);
        while (!stack.empty())
        {
            const int c = stack.back();
            stack.pop_back();
            size++;
            const int cx = c % w, cy = c / w;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                {
                    const int x = cx + dx, y = cy + dy;
                    if (x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * size_t(w) + size_t(x)])
                    {
                        on[size_t(y) * size_t(w) + size_t(x)] = 0;
                        stack.push_back(y * w + x);
                    }
                }
        }
        sizes.push_back(size);
    }
    return sizes;
}

// Bat pixels over him: within the box round his colour's pixels, drawn
// where he would show (a bat between him and the camera).
int BatPixelsOverHim(const apptest::Screenshot& shot)
{
    int x0 = shot.Width(), x1 = -1, y0 = shot.Height(), y1 = -1;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            if (apptest::NearColour(shot.Pixel(x, y), fix::kTrainingHeroColour))
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    int n = 0;
    for (int y = y0; y <= y1; y += 2)
        for (int x = x0; x <= x1; x += 2)
            n += apptest::NearColour(shot.Pixel(x, y), fix::kTrainingFlockBatColour) ? 1 : 0;
    return n;
}

// The bats in view: patches of their colour of more than a cell.
int BatsSeen(const apptest::Screenshot& shot)
{
    int n = 0;
    for (int size : Patches(shot, fix::kTrainingFlockBatColour))
        n += size > 1 ? 1 : 0;
    return n;
}

} // namespace

// He starts on the walkway short of the yard (its world list).
TEST(FlockYardRun, UnderTheArchTheBatsDropFromTheCeilingAndSwarmRoundHim)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "FlockYardInput.txt",
                            {{"VAREK_START_LIST", fix::kFlockYardStart.Name},
                             apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    run.Shoot(1.0);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(0.5));
    ASSERT_LT(std::hypot(walk.Place.At[0] - fix::kFlockYardStart.HeroAt[0],
                         walk.Place.At[1] - fix::kFlockYardStart.HeroAt[1]),
              0.5f)
        << "he did not start at the yard's way in:" << walk.SeenLast();
    EXPECT_EQ(BatPixelsOverHim(walk.Shot), 0) << "bats round him before he came near the arch";

    // West along the walkway into the yard.
    ASSERT_TRUE(walk.StrideTo(-26.0f, 11.0f, [](const apptest::MainActorPlace& p) { return p.At[0] < -24.0f; }))
        << "he never got into the flock yard:" << walk.SeenLast();
    // The bats hang under the roof ahead; how many he sees of them goes
    // into the record.
    ASSERT_TRUE(walk.Look(0.5));
    walk.Seen += " bats " + std::to_string(BatsSeen(walk.Shot));

    // South under the arch: the bats wake, drop and swarm round his head.
    const auto& arch = fix::kTrainingFlockArchCentre;
    ASSERT_TRUE(
        walk.StrideTo(arch[0], arch[1], [&](const apptest::MainActorPlace& p) { return p.At[1] > arch[1] - 1.5f; }))
        << "he never got under the arch:" << walk.SeenLast();
    int most = 0, over = 0;
    apptest::Screenshot best;
    for (int i = 0; i < 12; i++)
    {
        ASSERT_TRUE(walk.Look(0.25));
        const int n = BatsSeen(walk.Shot), o = BatPixelsOverHim(walk.Shot);
        walk.Seen += " bats " + std::to_string(n) + " over " + std::to_string(o);
        if (n > most)
            most = n, best = walk.Shot;
        over = std::max(over, o);
    }
    ASSERT_GE(most, 3) << "fewer than three bats in the view:" << walk.SeenLast();
    EXPECT_TRUE(apptest::Shows(best, fix::kTrainingHeroColour)) << "he is out of view";
    EXPECT_GT(over, 0) << "no bat between him and the camera:" << walk.SeenLast();
}
