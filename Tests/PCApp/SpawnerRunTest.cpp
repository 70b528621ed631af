// The Training world's spawner in the running program: walking forward into
// its sector makes two SornMen (copies of its template) appear at its spots
// to his right front, side by side, and both come at him.
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingSpawner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
using SpawnerClock = std::chrono::steady_clock;

bool IsFoeOrHeroColour(const std::array<uint8_t, 3>& bgr, const fix::TrainingColour& colour)
{
    return std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
           std::abs(bgr[0] - colour[2]) <= 24;
}

// The foes on the shot: runs of screen columns (in 800 units, on a grid of
// 2) holding their colour, split by gaps of 8 or more.
std::vector<std::pair<int, int>> FoeColumns(const apptest::Screenshot& shot)
{
    std::vector<std::pair<int, int>> runs;
    int gap = 8;
    for (int x = 0; x < 800; x += 2)
    {
        bool seen = false;
        for (int y = 0; y < 600 && !seen; y += 2)
            seen = IsFoeOrHeroColour(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600), fix::kTrainingSpawnSornManColour);
        if (!seen)
        {
            gap += 2;
            continue;
        }
        if (gap >= 8)
            runs.push_back({x, x});
        runs.back().second = x;
        gap = 0;
    }
    return runs;
}

// How much of the SornMen's colour a shot holds (on a grid of 2), and how far
// their middle is across the picture from the hero's.
struct SpawnerSpread
{
    int Pixels = 0;
    int Gap = 0;
};

SpawnerSpread Spread(const apptest::Screenshot& shot)
{
    long sum = 0, heroSum = 0;
    int heroPixels = 0;
    SpawnerSpread s;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
        {
            const auto bgr = shot.Pixel(x, y);
            if (IsFoeOrHeroColour(bgr, fix::kTrainingSpawnSornManColour))
            {
                s.Pixels++;
                sum += x;
            }
            else if (IsFoeOrHeroColour(bgr, fix::kTrainingHeroColour))
            {
                heroPixels++;
                heroSum += x;
            }
        }
    if (s.Pixels > 0 && heroPixels > 0)
        s.Gap = static_cast<int>(std::abs(sum / s.Pixels - heroSum / heroPixels));
    return s;
}
} // namespace

TEST(TrainingSpawner, TwoSornMenAppearInItsSectorAndComeAtTheHero)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "SpawnerInput.txt");
    std::string seen;
    const auto until = [&](const std::function<bool(size_t)>& test, apptest::Screenshot* shot)
    {
        for (const auto deadline = SpawnerClock::now() + std::chrono::seconds(150); SpawnerClock::now() < deadline;)
        {
            *shot = run.Shoot();
            if (!shot->Valid())
                return false;
            const size_t foes = FoeColumns(*shot).size();
            seen += " " + std::to_string(foes);
            if (test(foes))
                return true;
        }
        return false;
    };

    apptest::Screenshot shot = run.WorldShown();
    ASSERT_TRUE(shot.Valid()) << "the hero never showed";
    EXPECT_TRUE(FoeColumns(shot).empty()) << "a SornMan shows before the hero walks in";

    // Forward into the sector: the first two come together.
    run.Keys("0 key down W\n");
    ASSERT_TRUE(until([](size_t foes) { return foes > 0; }, &shot)) << "no SornMan came; seen:" << seen;
    run.Keys("0 key up W\n");
    if (FoeColumns(shot).size() < 2)
    {
        ASSERT_TRUE(until([](size_t foes) { return foes != 1; }, &shot)) << "seen:" << seen;
    }
    ASSERT_EQ(FoeColumns(shot).size(), 2u) << "seen:" << seen;

    // They come at him from his right front: two seconds on they stand
    // closer to him across the picture (the far one walks two metres),
    // still in view.
    const SpawnerSpread first = Spread(shot);
    const apptest::Screenshot later = run.Shoot(2.0);
    ASSERT_TRUE(later.Valid()) << "no picture two seconds on";
    const SpawnerSpread now = Spread(later);
    EXPECT_GT(now.Pixels, first.Pixels / 2) << "they went out of view: " << first.Pixels << " -> " << now.Pixels;
    EXPECT_LT(now.Gap, first.Gap - 15) << "they did not close on him across the picture: " << first.Gap
                                          << " -> " << now.Gap;
    run.Stop();
}
