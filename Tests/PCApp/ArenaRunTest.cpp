// The arena in the running program (the world list "Arena"): the hero,
// brought in facing the villain, walks north over the sector that lets the
// bird group, the bat flock and the komodo loose and strikes at the
// villain. The birds come down at him, the komodo clings to its column
// beyond the villain, and the villain takes the action code of the talk
// after his third blow. Struck where he starts, the villain's first copy
// falls stunned.
#include "BossRoom.h"
#include "SampleTraining.h"
#include "SteppedRun.h"
#include "TrainingArena.h"
#include "TrainingFlyerYard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The villain's action code once he has taken three blows.
constexpr int kVillainTalkAction = 8;

// A flyer's pixels about him in the picture (in 800 by 600 units: within
// 80 across, 60 above and 80 below the middle of his colour), whether the
// camera follows behind him or, in the fight, looks down on him from its
// orbit: its flight keeps it 3.5 m up, over him in the picture; only a dive
// brings it down there. None when he does not show.
int ArenaFlyerPixelsAtHim(const apptest::Screenshot& shot)
{
    std::vector<int> xs, ys;
    const auto at = [&](int x, int y) { return shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600); };
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            if (apptest::NearColour(at(x, y), fix::kTrainingHeroColour))
                xs.push_back(x), ys.push_back(y);
    if (xs.size() < 20)
        return 0;
    std::nth_element(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(xs.size() / 2), xs.end());
    std::nth_element(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(ys.size() / 2), ys.end());
    const int mx = xs[xs.size() / 2], my = ys[ys.size() / 2];
    int n = 0;
    for (int y = std::max(0, my - 60); y < std::min(600, my + 80); y += 2)
        for (int x = std::max(0, mx - 80); x < std::min(800, mx + 80); x += 2)
            n += apptest::NearColour(at(x, y), fix::kTrainingFlyerColour);
    return n;
}

int ArenaFlyerPixels(const apptest::Screenshot& shot)
{
    int n = 0;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            n += apptest::NearColour(shot.Pixel(x, y), fix::kTrainingFlyerColour);
    return n;
}

// Komodo pixels with the column's own colour 24 rows over them: it hangs on
// the column's face, not in the air in front of it. (Beside it the column
// takes on some of its green.)
int KomodoOnColumnPixels(const apptest::Screenshot& shot)
{
    int n = 0;
    for (int y = 24; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            n += apptest::NearColour(shot.Pixel(x, y), fix::kArenaKomodoColour) &&
                 apptest::NearColour(shot.Pixel(x, y - 24), fix::kArenaColumnColour);
    return n;
}

// The watch stands east of its rest by the blows he has taken, over it by
// his action code and north of it by his copies lying stunned.
struct WatchedVillain
{
    int Blows = -1, Action = -1, Stunned = -1;
};

// The arena, the watch traced.
std::vector<std::pair<std::string, std::string>> ArenaSettings()
{
    char watch[16];
    std::snprintf(watch, sizeof watch, "%08x", fix::kArenaWatch);
    return {{"VAREK_START_LIST", fix::kArenaName}, {"VAREK_TRACE_OBJECT", watch}};
}

WatchedVillain Watched(const apptest::SteppedRun& run)
{
    std::array<float, 3> at{};
    if (!run.TracedObject(&at))
        return {};
    return {static_cast<int>(std::lround(at[0] - fix::kArenaWatchRest[0])),
            static_cast<int>(std::lround(at[2] - fix::kArenaWatchRest[2])),
            static_cast<int>(std::lround(fix::kArenaWatchRest[1] - at[1]))};
}
} // namespace

TEST(ArenaRun, BirdsDiveAtHimAndTheVillainTakesTheTalkAfterHisThirdBlow)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "ArenaInput.txt", ArenaSettings());
    ASSERT_TRUE(run.WorldShown().Valid()) << "the arena never showed: " << run.Err();
    apptest::MainActorPlace hero;
    ASSERT_TRUE(run.MainActor(&hero));
    EXPECT_NEAR(hero.At[0], fix::kBossRoomHeroAt[0], 0.1f);
    EXPECT_NEAR(hero.At[1], fix::kBossRoomHeroAt[1], 0.1f);
    EXPECT_EQ(Watched(run).Blows, 0);

    // Nothing flies before he crosses the sector.
    apptest::Screenshot shot = run.Shoot(0.5);
    ASSERT_TRUE(shot.Valid());
    EXPECT_EQ(ArenaFlyerPixels(shot), 0) << "the birds were out before he crossed the sector";
    EXPECT_EQ(KomodoOnColumnPixels(shot), 0) << "the komodo was out before he crossed the sector";

    // North to a stride short of the villain, then blow on blow.
    std::string keys = "+0 key down W\n+2.8 key up W\n";
    char line[64];
    for (int i = 0; i < 40; i++)
    {
        std::snprintf(line, sizeof line, "+%.1f button down 0\n+%.1f button up 0\n", 3.0 + 0.4 * i, 3.1 + 0.4 * i);
        keys += line;
    }
    run.Keys(keys);

    bool dive = false, komodo = false;
    int talkBefore = 0, talkAtThird = -1;
    std::string seen;
    for (int i = 0; i < 80 && !(dive && komodo && talkAtThird >= 0); i++)
    {
        shot = run.Shoot(0.25);
        ASSERT_TRUE(shot.Valid()) << "the game ended:" << seen;
        ASSERT_TRUE(run.MainActor(&hero));
        const WatchedVillain v = Watched(run);
        char text[48];
        std::snprintf(text, sizeof text, " %d/%d/%d/%d", v.Blows, v.Action, v.Stunned, hero.Action);
        seen += text;
        dive = dive || ArenaFlyerPixelsAtHim(shot) >= 8;
        komodo = komodo || KomodoOnColumnPixels(shot) >= 8;
        if (v.Blows >= 0 && v.Blows < 3)
            talkBefore += v.Action == kVillainTalkAction;
        if (v.Blows == 3 && talkAtThird < 0)
            talkAtThird = v.Action;
    }
    EXPECT_TRUE(dive) << "no bird came down at him; blows/action/copy/his action:" << seen;
    EXPECT_TRUE(komodo) << "the komodo never showed on its column";
    EXPECT_EQ(talkBefore, 0) << "the villain talked before his third blow; blows/action/copy/his action:" << seen;
    EXPECT_EQ(talkAtThird, kVillainTalkAction) << "blows/action/copy/his action:" << seen;
    run.Stop();
}

// Apart from the walk: a copy that dies moves the villain's own encounter on
// (his action code turns to the talk's), and a copy lying beside him turns
// the hero's steps into a strafe that leaves him where he stands.
TEST(ArenaRun, TheFirstCopyStruckBesideHimFallsStunned)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "ArenaInput.txt", ArenaSettings());
    ASSERT_TRUE(run.WorldShown().Valid()) << "the arena never showed: " << run.Err();

    // He strikes on where he starts, the first copy fading in beside him,
    // until it lies stunned in the picture. His blows go to it, not to the
    // villain farther off.
    apptest::Screenshot shot;
    std::string seen;
    bool stunned = false;
    for (int i = 0; i < 30 && !stunned; i++)
    {
        run.Keys("+0 button down 0\n+0.1 button up 0\n");
        shot = run.Shoot(0.4);
        ASSERT_TRUE(shot.Valid()) << "the game ended; copies stunned by shot:" << seen;
        apptest::MainActorPlace hero;
        ASSERT_TRUE(run.MainActor(&hero));
        const WatchedVillain v = Watched(run);
        seen += " " + std::to_string(v.Stunned) + "/" + std::to_string(hero.Action) + "/" + std::to_string(hero.Life);
        stunned = v.Stunned == 1 && apptest::Shows(shot, fix::kBossRoomCopyColour);
        EXPECT_EQ(v.Blows, 0) << "his blows went to the villain";
    }
    EXPECT_TRUE(stunned) << "no copy lay stunned in the picture; copies stunned/his action/his life by shot:" << seen;
    run.Stop();
}
