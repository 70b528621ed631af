// The fight camera in the running program: the hero walks forward into the
// spawner's sector and the two SornMen come at him. Once he strikes with
// foes near, the camera leaves the zone's follow state for the fight orbit:
// it rises to the zone's fight height and looks down on him, the hero and
// both foes in the picture. When the foes are cut down and none is left
// near him, the camera goes back to the zone's view at its own height.
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingSpawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned kFollowState = 0x55000018;
constexpr unsigned kFightState = 0x5500003e;

struct CameraTrace
{
    float At[3] = {};
    unsigned State = 0;
};

// The camera as the game told it with the last screenshot.
bool LastCamera(const apptest::SteppedRun& run, CameraTrace* camera)
{
    const std::string out = run.Out();
    const size_t line = out.rfind("Varek: camera at ");
    return line != std::string::npos &&
           std::sscanf(out.c_str() + line, "Varek: camera at %f %f %f facing %*f %*f %*f state %x", &camera->At[0],
                       &camera->At[1], &camera->At[2], &camera->State) == 4;
}

// What a shot holds: the runs of screen columns (800 units wide, on a grid
// of 2) where the spawned foes' colour shows, split by gaps of 8 or more,
// and how many sampled pixels show the hero. A run whose colour spans
// fewer than 24 rows (of 600) is the light beam's far strip, near in
// colour, not a foe standing.
struct FightPicture
{
    std::vector<std::pair<int, int>> Foes;
    int HeroPixels = 0;
};

FightPicture Look(const apptest::Screenshot& shot)
{
    constexpr int kTallest = 24;
    FightPicture p;
    std::vector<std::pair<int, int>> runs, rows;
    int gap = 8;
    for (int x = 0; x < 800; x += 2)
    {
        int top = 600, bottom = -1;
        for (int y = 0; y < 600; y += 2)
        {
            const auto bgr = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            if (apptest::NearColour(bgr, fix::kTrainingSpawnSornManColour))
            {
                top = std::min(top, y);
                bottom = y;
            }
            p.HeroPixels += apptest::NearColour(bgr, fix::kTrainingHeroColour) ? 1 : 0;
        }
        if (bottom < 0)
        {
            gap += 2;
            continue;
        }
        if (gap >= 8)
        {
            runs.push_back({x, x});
            rows.push_back({top, bottom});
        }
        runs.back().second = x;
        rows.back() = {std::min(rows.back().first, top), std::max(rows.back().second, bottom)};
        gap = 0;
    }
    for (size_t i = 0; i < runs.size(); i++)
        if (rows[i].second - rows[i].first >= kTallest)
            p.Foes.push_back(runs[i]);
    return p;
}
} // namespace

TEST(FightCamera, StrikingAtTheSpawnedSornMenTurnsToTheFightOrbitAndBackOnceTheyFall)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "FightCameraInput.txt", {{"VAREK_TRACE_CAMERA", "1"}});
    std::string seen;
    const auto note = [&](const apptest::Screenshot& shot)
    {
        CameraTrace c;
        LastCamera(run, &c);
        seen += " " + std::to_string(Look(shot).Foes.size()) + "/" + std::to_string(c.State & 0xff);
    };

    apptest::Screenshot shot = run.WorldShown();
    ASSERT_TRUE(shot.Valid()) << "the hero never showed";
    CameraTrace follow;
    ASSERT_TRUE(LastCamera(run, &follow)) << "no camera told";
    EXPECT_EQ(follow.State, kFollowState) << std::hex << follow.State;

    // Forward into the sector until the foes show.
    run.Keys("0 key down W\n");
    ASSERT_TRUE(run.ShootUntil(
        [&](const apptest::Screenshot& s)
        {
            note(s);
            return !Look(s).Foes.empty();
        },
        &shot))
        << "no SornMan came; seen:" << seen;
    run.Keys("0 key up W\n");
    ASSERT_TRUE(LastCamera(run, &follow));
    EXPECT_EQ(follow.State, kFollowState) << "the fight camera came before a blow; seen:" << seen;

    // He draws his sword and strikes once (the second click half a second
    // after the first, as the button's tap holds that long): the camera
    // takes the fight orbit while both still stand apart on their way to him.
    run.Keys("0 button down 0\n+0.1 button up 0\n+0.6 button down 0\n+0.7 button up 0\n");
    CameraTrace fight;
    // The camera turns to the fight only with a foe within reach of him: on
    // a loaded machine they may still be on their way at the first blow, so
    // he strikes again each second until it does.
    for (int i = 0; i < 50 && fight.State != kFightState; i++)
    {
        if (i > 0 && i % 10 == 0)
            run.Keys("0 button down 0\n+0.1 button up 0\n");
        shot = run.Shoot(0.1);
        ASSERT_TRUE(shot.Valid()) << "the game ended; seen:" << seen;
        note(shot);
        LastCamera(run, &fight);
    }
    ASSERT_EQ(fight.State, kFightState) << std::hex << fight.State << "; seen:" << seen;
    // A few frames of the orbit, then the picture.
    shot = run.Shoot(0.2);
    ASSERT_TRUE(shot.Valid());
    ASSERT_TRUE(LastCamera(run, &fight));
    EXPECT_EQ(fight.State, kFightState) << std::hex << fight.State;
    const FightPicture inFight = Look(shot);
    EXPECT_EQ(inFight.Foes.size(), 2u) << "both foes should show apart; seen:" << seen;
    EXPECT_GT(inFight.HeroPixels, 100) << "the hero should show";
    // The fight height: 3.5 m over his feet, 1.5 m over the zone's own.
    EXPECT_GT(fight.At[2], follow.At[2] + 1.0f) << "the camera did not rise: " << follow.At[2] << " -> "
                                                << fight.At[2];

    // Blows, a combo every 1.2 s, until no foe has shown for two seconds and
    // the camera is back in the zone's view.
    std::string clicks;
    for (int i = 0; i < 25; i++)
        for (double at : {0.6, 1.0, 1.4})
        {
            char line[64];
            std::snprintf(line, sizeof line, "+%.1f button down 0\n+%.1f button up 0\n", 1.2 * i + at,
                          1.2 * i + at + 0.1);
            clicks += line;
        }
    run.Keys(clicks);
    int clear = 0;
    CameraTrace back;
    // Bounded by the game's clock (80 game seconds), not the wall's: on a
    // loaded machine a shot may take many wall seconds.
    for (int i = 0; i < 160; i++)
    {
        shot = run.Shoot(0.5);
        ASSERT_TRUE(shot.Valid()) << "the game ended; seen:" << seen;
        note(shot);
        LastCamera(run, &back);
        clear = Look(shot).Foes.empty() ? clear + 1 : 0;
        if (clear >= 4 && back.State == kFollowState)
            break;
        ASSERT_LT(seen.size(), 1200u) << "the fight did not end; seen:" << seen;
    }
    run.Stop();
    EXPECT_EQ(back.State, kFollowState) << std::hex << back.State << "; seen:" << seen;
    EXPECT_NEAR(back.At[2], follow.At[2], 0.5f) << "the zone's view should take its own height again";
}
