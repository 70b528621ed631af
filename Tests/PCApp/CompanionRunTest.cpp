// The companion in the running program: in the Training world she follows
// the hero over the navigation grid as he walks away to the side, and
// stops short of him, seen through the camera that follows him.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCompanion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

bool ColourNear(const std::array<uint8_t, 3>& bgr, const fix::TrainingColour& colour)
{
    return std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
           std::abs(bgr[0] - colour[2]) <= 24;
}

// The columns (800x600 units, on a grid of 2) where a colour shows, and its
// lowest row.
struct ColourSpan
{
    int Left = 800, Right = -1, Top = 600, Bottom = -1;
    bool Any() const { return Right >= 0; }
    int CentreX() const { return (Left + Right) / 2; }
};

ColourSpan FindColourSpan(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    ColourSpan s;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            if (ColourNear(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600), colour))
            {
                s.Left = std::min(s.Left, x);
                s.Right = std::max(s.Right, x);
                s.Top = std::min(s.Top, y);
                s.Bottom = std::max(s.Bottom, y);
            }
    return s;
}

// Where the hero stood at each shot; NaN when the game told none.
struct Places
{
    std::array<float, 3> Hero[2] = {{NAN, NAN, NAN}, {NAN, NAN, NAN}};
};

// A stepped run's shot a second after the world shows both, then the keys given, and
// a shot the game seconds given after them; invalid shots when the game
// never showed both or ended.
std::array<apptest::Screenshot, 2> CompanionShots(apptest::SteppedRun& run, const char* keys, double after,
                                                  Places* places = nullptr)
{
    const auto note = [&](int i)
    {
        apptest::MainActorPlace p;
        if (places && run.MainActor(&p))
            places->Hero[i] = {p.At[0], p.At[1], p.At[2]};
    };
    std::array<apptest::Screenshot, 2> shots;
    const auto both = [](const apptest::Screenshot& s)
    { return apptest::Shows(s, fix::kTrainingHeroColour) && apptest::Shows(s, fix::kTrainingCompanionColour); };
    if (!run.ShootUntil(both, &shots[0]))
        return {};
    // The world fades in: the first shot that shows both may still be dim
    // at their feet.
    shots[0] = run.Shoot(1.0);
    note(0);
    run.Keys(keys);
    shots[1] = run.Shoot(after);
    note(1);
    run.Stop();
    return shots;
}
} // namespace

// The hero holds A (his left, the screen's left) for two seconds of the
// game's clock, away from her: she starts three units to his right on the
// screen. Once he is more than one and a half times her stopping distance
// away she follows, and she stops again within about two and a half units
// of him (the stopping distance, measured between grid cells). The camera
// follows him: it stays behind and turns after him, so the shots are read
// relative to him in the same picture. The last shot comes four and a half
// game seconds after he stopped, when both have long stopped.
TEST(CompanionRun, SheFollowsTheHeroAndStopsShortOfHim)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CompanionInput.txt");
    Places places;
    const auto shots = CompanionShots(run, "0 key down A\n+2 key up A\n", 6.5, &places);

    ColourSpan her[2], hero[2];
    for (int i = 0; i < 2; i++)
    {
        const apptest::Screenshot& shot = shots[i];
        const std::string name = "shot " + std::to_string(i);
        ASSERT_TRUE(shot.Valid()) << name;
        her[i] = FindColourSpan(shot, fix::kTrainingCompanionColour);
        hero[i] = FindColourSpan(shot, fix::kTrainingHeroColour);
        // Left standing, she would be out of the picture by the end: the
        // camera has turned after him, away from her.
        ASSERT_TRUE(her[i].Any()) << "no companion in " << name;
        ASSERT_TRUE(hero[i].Any()) << "no hero in " << name;
    }
    const auto apart = [&](int k) { return her[k].CentreX() - hero[k].CentreX(); };
    // By then she has closed in to about her stopping distance at his side.
    EXPECT_GT(apart(0), 100) << "at the start she is not to his right";
    // He walked away from where he stood: two seconds at a run take him
    // more than five units.
    ASSERT_FALSE(std::isnan(places.Hero[0][0]) || std::isnan(places.Hero[1][0])) << "the game told no hero place";
    const float walked = std::hypot(places.Hero[1][0] - places.Hero[0][0], places.Hero[1][1] - places.Hero[0][1]);
    EXPECT_GT(walked, 3.0f) << "the hero did not walk away";
    EXPECT_LE(apart(1), 320) << "she stopped farther than her stopping distance";
    EXPECT_GT(apart(1), 40) << "she walked into him or past him";
    // Both stand on the floor at about the same depth, as at the start.
    EXPECT_NEAR(her[1].Bottom - hero[1].Bottom, her[0].Bottom - hero[0].Bottom, 30) << "not on the floor any more";
}

// The sample's go-to command (X) sends her to the first side object, the
// farthest from where she starts, its light tile on the floor beyond the
// hero. Before the key she stands away from the tile; nine game seconds
// after it, long after the walk of about ten units, her feet stand on it.
// The checks compare her with the tile in the same shot, so they hold
// whatever the view.
TEST(CompanionRun, TheGoToKeySendsHerToTheFarSideObject)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CompanionInput.txt");
    const auto shots = CompanionShots(run, "0 key down X\n+1.5 key up X\n", 9.0);

    ColourSpan her[2], tile[2];
    for (int i = 0; i < 2; i++)
    {
        const apptest::Screenshot& shot = shots[i];
        const std::string name = "shot " + std::to_string(i);
        ASSERT_TRUE(shot.Valid()) << name;
        her[i] = FindColourSpan(shot, fix::kTrainingCompanionColour);
        tile[i] = FindColourSpan(shot, fix::kTrainingFarSideColour);
        ASSERT_TRUE(her[i].Any()) << "no companion in " << name;
    }
    // Columns of the two spans within a few pixels of each other.
    const auto overlap = [](const ColourSpan& a, const ColourSpan& b)
    { return a.Any() && b.Any() && a.Left <= b.Right + 8 && b.Left <= a.Right + 8; };
    EXPECT_FALSE(overlap(her[0], tile[0])) << "before the key she is at the tile already";
    ASSERT_TRUE(tile[1].Any()) << "the far side object's tile does not show at the end";
    EXPECT_TRUE(overlap(her[1], tile[1])) << "she did not walk to the far side object: her columns " << her[1].Left
                                          << "-" << her[1].Right << ", the tile's " << tile[1].Left << "-"
                                          << tile[1].Right;
    // Her feet stand on the tile: their row lies within the tile's rows
    // (where on it she stops depends on the view and her last grid cell).
    EXPECT_GE(her[1].Bottom, tile[1].Top - 8) << "her feet are beyond the tile";
    EXPECT_LE(her[1].Bottom, tile[1].Bottom + 8) << "her feet are short of the tile";
}
