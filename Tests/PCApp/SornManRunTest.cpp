// The generic enemy in the running program: in the Training world a SornMan
// placed in front of the hero, behind the red wall at the screen's left,
// notices him, faces him and comes at him round the wall's end, never
// through it, stopping short of him at his left, at its place on the ring
// round him. The camera follows the hero, so the shots read the enemy against
// him in the same picture; its place is traced.
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingSornMan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// The red wall's foot on the floor (x, y ranges) between the SornMan's place
// and the hero, and the SornMan's half width.
constexpr float kRedWallMinX = 3.0f, kRedWallMaxX = 7.0f, kRedWallMinY = -12.5f, kRedWallMaxY = -12.0f;
constexpr float kSornManHalf = 0.3f;

bool InRedWall(const std::array<float, 3>& at)
{
    return at[0] > kRedWallMinX - kSornManHalf && at[0] < kRedWallMaxX + kSornManHalf &&
           at[1] > kRedWallMinY - kSornManHalf && at[1] < kRedWallMaxY + kSornManHalf;
}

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
    char key[16];
    std::snprintf(key, sizeof key, "%08x", fix::kTrainingSornMan);
    apptest::SteppedRun run(folder, "SornManInput.txt", {{"VAREK_TRACE_OBJECT", key}});
    SornManSpan first, last, hero, heroFirst;
    bool seen = false, near = false;
    std::string trail, places;
    int inWall = 0;
    std::array<float, 3> at{};
    // A tenth of a second of the game apart, 30 s in all, however loaded the
    // machine.
    for (int i = 0; i < 300; i++)
    {
        const apptest::Screenshot shot = run.Shoot(0.1);
        if (!shot.Valid())
            break;
        if (run.TracedObject(&at))
        {
            char place[48];
            std::snprintf(place, sizeof place, " (%.1f, %.1f)", at[0], at[1]);
            places += place;
            inWall += InRedWall(at) ? 1 : 0;
        }
        const SornManSpan enemy = SornManFind(shot, fix::kTrainingSornManColour);
        hero = SornManFind(shot, fix::kTrainingHeroColour);
        trail += " " + std::to_string(enemy.Pixels);
        if (enemy.Pixels < 20 || hero.Pixels < 20)
            continue;
        if (!seen)
        {
            first = enemy;
            heroFirst = hero;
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
    // It shows at the screen's left of him, and stops short of him there:
    // his middle column stays clear of it, on its right.
    EXPECT_LT(first.CentreX(), heroFirst.CentreX()) << "first seen at the screen's right of him";
    EXPECT_GT(hero.CentreX(), last.Right) << "hero at " << hero.CentreX() << ", enemy " << last.Left << "-"
                                          << last.Right;

    // Its way: from behind the wall (north of it) round its west end to
    // his side of it, never inside it, until it stands beside him.
    apptest::MainActorPlace him;
    ASSERT_TRUE(run.MainActor(&him));
    const auto apartNow = [&] { return std::hypot(at[0] - him.At[0], at[1] - him.At[1]); };
    for (int i = 0; i < 40 && apartNow() > 1.5f; i++)
    {
        ASSERT_TRUE(run.Shoot(0.5).Valid());
        ASSERT_TRUE(run.TracedObject(&at)) << "its place was not traced";
        ASSERT_TRUE(run.MainActor(&him));
        char place[48];
        std::snprintf(place, sizeof place, " (%.1f, %.1f)", at[0], at[1]);
        places += place;
        inWall += InRedWall(at) ? 1 : 0;
    }
    EXPECT_EQ(inWall, 0) << "it walked into the wall; its places:" << places;
    EXPECT_GT(at[1], kRedWallMaxY) << "it never came round the wall; its places:" << places;
    const float apart = apartNow();
    EXPECT_LT(apart, 2.0f) << "not beside him; its places:" << places;
    EXPECT_GT(apart, 0.6f) << "inside him; its places:" << places;

    // He stands: it takes its place on the combat manager's ring round him,
    // 1.2 m out (it stops within 0.3 m of it). With no fight engaged the
    // ring stands still and hands out no attack turn: it holds its place,
    // never steps in at him, and his life stays whole.
    const std::array<float, 3> held = at;
    float nearest = apart, farthest = apart, moved = 0.0f;
    for (int i = 0; i < 10; i++)
    {
        ASSERT_TRUE(run.Shoot(0.5).Valid());
        ASSERT_TRUE(run.TracedObject(&at) && run.MainActor(&him));
        nearest = std::min(nearest, apartNow());
        farthest = std::max(farthest, apartNow());
        moved = std::max(moved, std::hypot(at[0] - held[0], at[1] - held[1]));
    }
    EXPECT_GT(nearest, 1.15f) << "it stepped in at him; its places:" << places;
    EXPECT_LT(farthest, 1.55f) << "not at its place on the ring; its places:" << places;
    EXPECT_LT(moved, 0.2f) << "it did not hold its place";
    EXPECT_EQ(him.Life, 100);
}
