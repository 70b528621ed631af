// The generic enemy in the running program: in the Training world a SornMan
// placed in front of the hero and to his right notices him, faces him and
// comes at him, stopping short of him. The camera follows the hero, so the
// shots read the enemy against him in the same picture.
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingSornMan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace
{
using SornManClock = std::chrono::steady_clock;

// Where a colour shows in a shot (on a grid of 2 pixels), and how much.
struct SornManSpan
{
    int Left = 1 << 20, Right = -1, Pixels = 0;
    int CentreX() const { return (Left + Right) / 2; }
};

SornManSpan SornManFind(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    SornManSpan s;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
        {
            const auto bgr = shot.Pixel(x, y);
            if (std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
                std::abs(bgr[0] - colour[2]) <= 24)
            {
                s.Left = std::min(s.Left, x);
                s.Right = std::max(s.Right, x);
                s.Pixels++;
            }
        }
    return s;
}
} // namespace

// It starts out of the first view; once it shows, the steps wait until it
// has come much nearer (its picture at least twice as large) and closer to
// the hero across the picture, and it never covers him.
TEST(SornManRun, TheEnemyComesAtTheHeroAndStopsShortOfHim)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "SornManInput.txt");
    SornManSpan first, last, hero;
    bool seen = false, near = false;
    std::string trail;
    for (const auto deadline = SornManClock::now() + std::chrono::seconds(180); SornManClock::now() < deadline;)
    {
        const apptest::Screenshot shot = run.Shoot();
        if (!shot.Valid())
            break;
        const SornManSpan enemy = SornManFind(shot, fix::kTrainingSornManColour);
        hero = SornManFind(shot, fix::kTrainingHeroColour);
        trail += " " + std::to_string(enemy.Pixels);
        if (enemy.Pixels < 20 || hero.Pixels < 20)
            continue;
        if (!seen)
        {
            first = enemy;
            seen = true;
            continue;
        }
        last = enemy;
        const int gapFirst = std::abs(first.CentreX() - hero.CentreX());
        const int gapNow = std::abs(enemy.CentreX() - hero.CentreX());
        if (enemy.Pixels >= 2 * first.Pixels && gapNow < gapFirst)
        {
            near = true;
            break;
        }
    }
    ASSERT_TRUE(seen) << "the enemy never showed beside the hero; its sizes:" << trail;
    EXPECT_TRUE(near) << "it did not come at him; its sizes:" << trail;
    // Short of him: his middle column stays clear of it.
    EXPECT_TRUE(hero.CentreX() < last.Left || hero.CentreX() > last.Right)
        << "hero at " << hero.CentreX() << ", enemy " << last.Left << "-" << last.Right;
}
