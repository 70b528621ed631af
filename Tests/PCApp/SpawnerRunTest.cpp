// The Training world's spawner in the running program: walking forward into
// its sector makes two SornMen (copies of its template) appear at its spots
// to his right front, side by side, and both come at him. He draws his
// sword and strikes: three blows wear a SornMan's armour through, each one
// killed goes from the floor and the third entry comes in its place (often
// hidden behind the other), until none is left.
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingSpawner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

    // They come at him from his right front: three seconds on they stand
    // closer to him across the picture, still in view.
    const SpawnerSpread first = Spread(shot);
    const apptest::Screenshot later = run.Shoot(3.0);
    ASSERT_TRUE(later.Valid()) << "no picture three seconds on";
    const SpawnerSpread now = Spread(later);
    EXPECT_GT(now.Pixels, first.Pixels / 2) << "they went out of view: " << first.Pixels << " -> " << now.Pixels;
    EXPECT_LT(now.Gap, first.Gap) << "they did not close on him across the picture: " << first.Gap
                                          << " -> " << now.Gap;

    // A click draws the sword; then blows, a combo every 1.2 s, until no
    // SornMan has shown for two seconds.
    run.Keys("0 button down 0\n+0.1 button up 0\n");
    std::string clicks;
    for (int i = 0; i < 10; i++)
        for (double at : {1.0, 1.4, 1.8})
        {
            char line[64];
            std::snprintf(line, sizeof line, "+%.1f button down 0\n+%.1f button up 0\n", 1.2 * i + at,
                          1.2 * i + at + 0.1);
            clicks += line;
        }
    run.Keys(clicks);
    int clear = 0;
    bool gone = false;
    for (const auto deadline = SpawnerClock::now() + std::chrono::seconds(240); SpawnerClock::now() < deadline;)
    {
        const apptest::Screenshot at = run.Shoot(0.5);
        ASSERT_TRUE(at.Valid()) << "the game ended; seen:" << seen;
        const size_t foes = FoeColumns(at).size();
        seen += " " + std::to_string(foes);
        clear = foes == 0 ? clear + 1 : 0;
        if (clear >= 4)
        {
            gone = true;
            break;
        }
        if (clear == 0 && seen.size() > 400)
            break;
    }
    EXPECT_TRUE(gone) << "SornMen still on the floor; seen:" << seen;
    run.Stop();
}
