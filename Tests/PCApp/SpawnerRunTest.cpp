// The Training world's spawner in the running program: walking forward into
// its sector makes two stand-in foes appear at its spots, side by side;
// each leaves after its scripted hit and the third entry takes the place,
// until all three are gone.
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
            seen = IsFoeOrHeroColour(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600), fix::kTrainingFoeColour);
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

bool HeroShows(const apptest::Screenshot& shot)
{
    for (int y = 300; y < 600; y += 4)
        for (int x = 0; x < 800; x += 4)
            if (IsFoeOrHeroColour(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600), fix::kTrainingHeroColour))
                return true;
    return false;
}
} // namespace

TEST(TrainingSpawner, TwoFoesAppearInItsSectorAndEachOneGoneBringsTheNext)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "SpawnerInput.txt");
    std::string seen;
    // Shots until the test holds for one; the foe counts so far for the
    // failure message.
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

    apptest::Screenshot shot;
    for (const auto deadline = SpawnerClock::now() + std::chrono::seconds(120); SpawnerClock::now() < deadline && !HeroShows(shot);)
    {
        shot = run.Shoot();
        ASSERT_TRUE(shot.Valid()) << "the game gave no screenshot";
    }
    ASSERT_TRUE(HeroShows(shot)) << "the hero never showed";
    EXPECT_TRUE(FoeColumns(shot).empty()) << "a foe shows before the hero walks in";

    // Forward into the sector: the first two come together.
    run.Keys("0 key down W\n");
    ASSERT_TRUE(until([](size_t foes) { return foes > 0; }, &shot)) << "no foe came; foes seen:" << seen;
    run.Keys("0 key up W\n");
    if (FoeColumns(shot).size() < 2)
    {
        ASSERT_TRUE(until([](size_t foes) { return foes != 1; }, &shot)) << "foes seen:" << seen;
    }
    const std::vector<std::pair<int, int>> two = FoeColumns(shot);
    ASSERT_EQ(two.size(), 2u) << "foes seen:" << seen;

    // Both struck: the third alone, then none.
    ASSERT_TRUE(until([](size_t foes) { return foes == 1; }, &shot)) << "no third foe alone; foes seen:" << seen;
    ASSERT_TRUE(until([](size_t foes) { return foes == 0; }, &shot)) << "the third never left; foes seen:" << seen;
    run.Stop();
}
