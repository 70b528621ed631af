// The Training world's spawner in the running program: walking forward into
// its sector makes two SornMen (copies of its template) appear at its spots
// ahead at the screen's left, side by side, and both come at him, each to its slot
// round him, and attack in turn, one at a time, while he stands still. He
// draws his sword and strikes: three blows wear a SornMan's armour through,
// each one killed goes from the floor and the third entry comes in its
// place (often hidden behind the other), until none is left and no more
// come; one struck shows reeling back from the blow. The spawner's done
// message opens the gate ahead of him. The sound file holds the battle
// theme from the fight on, then the victory theme after the last one
// falls; the world's steady theme gives way to them and comes back after.
// The fight area's scripts speak: S198's line as he walks in, 2200's
// once the spawner is done; 2200 has shut S198's gate by then, so walking
// back into the area's sector (25 s on, when S198 would remind him) plays
// nothing.
#include "HintYardWalk.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"
#include "TrainingFightArea.h"
#include "TrainingSpawner.h"
#include "VoiceTone.h"
#include "SampleSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// The hero's run action.
constexpr int kSpawnerHeroRunAction = 4;
// His sword fight's actions lie from here on.
constexpr int kSpawnerHeroFightActions = 400;
// His hurt and death poses.
constexpr int kSpawnerHeroHurtFirst = 409;
constexpr int kSpawnerHeroHurtLast = 430;

// Where a theme is first held in the run's sound, in seconds of it (-1:
// never): two windows in a row where one of its notes stands out. The
// loudest level of its notes goes to `loudest`.
double FirstHeard(const std::string& raw, std::initializer_list<double> notes, double* loudest)
{
    std::vector<double> most;
    for (double hz : notes)
    {
        const std::vector<double> l = apptest::ToneLevels(raw, hz);
        most.resize(l.size());
        for (size_t w = 0; w < l.size(); w++)
            most[w] = std::max(most[w], l[w]);
    }
    for (double l : most)
        *loudest = std::max(*loudest, l);
    return apptest::FirstHeld(most, 1000.0);
}

// The foes on the shot: runs of screen columns (in 800 units, on a grid of
// 2) holding their colour, split by gaps of 8 or more. A SornMan stands
// tall: a run whose colour spans fewer than 24 rows (of 600) is the light
// beam's far strip, near in colour, which the fight camera may look along.
std::vector<std::pair<int, int>> FoeColumns(const apptest::Screenshot& shot)
{
    constexpr int kTallest = 24;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> rows; // each run's top and bottom
    int gap = 8;
    for (int x = 0; x < 800; x += 2)
    {
        int top = 600, bottom = -1;
        for (int y = 0; y < 600; y += 2)
            if (apptest::NearColour(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600),
                                    fix::kTrainingSpawnSornManColour))
            {
                top = std::min(top, y);
                bottom = y;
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
    std::vector<std::pair<int, int>> tall;
    for (size_t i = 0; i < runs.size(); i++)
        if (rows[i].second - rows[i].first >= kTallest)
            tall.push_back(runs[i]);
    return tall;
}

// How far each SornMan on the shot leans toward the hero, in 800 by 600
// units: the middle of the top quarter of its colour against the bottom
// quarter's, positive when the top stands nearer the hero across the
// picture (leaning into a blow), negative when further (reeling back from
// one); upright, the two lie within a few units. Empty without the hero.
std::vector<double> Leans(const apptest::Screenshot& shot)
{
    std::vector<double> leans;
    double heroSum = 0;
    int heroCount = 0;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            if (apptest::NearColour(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600), fix::kTrainingHeroColour))
            {
                heroSum += x;
                heroCount++;
            }
    if (heroCount < 20)
        return leans;
    const double heroX = heroSum / heroCount;
    for (const auto& [left, right] : FoeColumns(shot))
    {
        std::vector<std::pair<int, int>> at; // (x, y) in 800 by 600 units
        for (int y = 0; y < 600; y += 2)
            for (int x = left; x <= right; x += 2)
                if (apptest::NearColour(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600),
                                      fix::kTrainingSpawnSornManColour))
                    at.push_back({x, y});
        if (at.size() < 40)
            continue;
        int top = 600, bottom = 0;
        for (const auto& p : at)
        {
            top = std::min(top, p.second);
            bottom = std::max(bottom, p.second);
        }
        const int quarter = std::max((bottom - top) / 4, 1);
        double topSum = 0, bottomSum = 0;
        int topCount = 0, bottomCount = 0;
        for (const auto& [x, y] : at)
        {
            if (y < top + quarter)
            {
                topSum += x;
                topCount++;
            }
            else if (y > bottom - quarter)
            {
                bottomSum += x;
                bottomCount++;
            }
        }
        if (topCount == 0 || bottomCount == 0)
            continue;
        const double lean = topSum / topCount - bottomSum / bottomCount;
        leans.push_back(bottomSum / bottomCount < heroX ? lean : -lean);
    }
    return leans;
}

// Seen from above, an upright box off the middle of the picture seems to
// lean out a little (up to about 15 units): away from him, as if reeling.
constexpr double kReeling = -20.0;
constexpr double kAttacking = 15.0;
constexpr double kUpright = 8.0;

bool ShowsAHurtPose(const apptest::Screenshot& shot)
{
    const std::vector<double> leans = Leans(shot);
    return std::any_of(leans.begin(), leans.end(), [](double l) { return l <= kReeling; });
}

// How many SornMen on the shot lean into a blow, and how many stand upright.
std::pair<int, int> AttackingAndWaiting(const apptest::Screenshot& shot)
{
    std::pair<int, int> n;
    for (double l : Leans(shot))
    {
        n.first += l >= kAttacking ? 1 : 0;
        n.second += l > kReeling && l < kUpright ? 1 : 0;
    }
    return n;
}

// The gate's leaf on the shot: how many of its pixels (on a grid of 2).
int GatePixels(const apptest::Screenshot& shot)
{
    int n = 0;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            n += apptest::NearColour(shot.Pixel(x, y), fix::kTrainingSpawnerGateColour) ? 1 : 0;
    return n;
}

// How much of the SornMen's colour a shot holds (on a grid of 2), how far
// their middle is across the picture from the hero's, and on which side
// (negative: at the screen's left of him).
struct SpawnerSpread
{
    int Pixels = 0;
    int Gap = 0;
    int Offset = 0;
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
            if (apptest::NearColour(bgr, fix::kTrainingSpawnSornManColour))
            {
                s.Pixels++;
                sum += x;
            }
            else if (apptest::NearColour(bgr, fix::kTrainingHeroColour))
            {
                heroPixels++;
                heroSum += x;
            }
        }
    if (s.Pixels > 0 && heroPixels > 0)
    {
        s.Offset = static_cast<int>(sum / s.Pixels - heroSum / heroPixels);
        s.Gap = std::abs(s.Offset);
    }
    return s;
}
} // namespace

TEST(TrainingSpawner, TwoSornMenAppearInItsSectorAndComeAtTheHero)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(
        folder, "SpawnerInput.txt",
        apptest::SoundByGameClock({apptest::YardCameraTrace(fix::kTrainingCamera), {"VAREK_TRACE_CAMERA", "1"}}));
    std::string seen;
    const auto until = [&](const std::function<bool(size_t)>& test, apptest::Screenshot* shot)
    {
        // Bounded by the game's time (a tenth of a second a shot, 40 s in
        // all), not the wall's: a loaded machine plays the same walk slower.
        for (int i = 0; i < 400; i++)
        {
            *shot = run.Shoot(0.1);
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
    const double walkedAt = run.SoundSeconds();
    run.Keys("0 key down W\n");
    ASSERT_TRUE(until([](size_t foes) { return foes > 0; }, &shot)) << "no SornMan came; seen:" << seen;
    run.Keys("0 key up W\n");
    if (FoeColumns(shot).size() < 2)
    {
        ASSERT_TRUE(until([](size_t foes) { return foes != 1; }, &shot)) << "seen:" << seen;
    }
    ASSERT_EQ(FoeColumns(shot).size(), 2u) << "seen:" << seen;

    const double cameAt = run.SoundSeconds();

    // They come at him from ahead at the screen's left: three seconds on
    // they stand closer to him across the picture, still in view.
    const SpawnerSpread first = Spread(shot);
    EXPECT_LT(first.Offset, 0) << "they appeared at the screen's right of him";
    const apptest::Screenshot later = run.Shoot(3.0);
    ASSERT_TRUE(later.Valid()) << "no picture three seconds on";
    const SpawnerSpread now = Spread(later);
    EXPECT_GT(now.Pixels, first.Pixels / 2) << "they went out of view: " << first.Pixels << " -> " << now.Pixels;
    EXPECT_LT(now.Gap, first.Gap) << "they did not close on him across the picture: " << first.Gap
                                          << " -> " << now.Gap;

    // In their places round him they attack in turn: one leans into its blow
    // while the other waits upright in its slot, never both at once. He
    // stands where he stopped all the while, out of his run.
    apptest::MainActorPlace stood, still;
    const bool placed = run.MainActor(&stood);
    // Some shots may show a SornMan before the gate: the most it showed.
    int gateClosed = GatePixels(later);
    bool turnShown = false;
    int both = 0;
    std::string poses;
    // His life as the trace tells it, shot by shot.
    const int startLife = placed ? stood.Life : -1;
    std::vector<int> lives;
    const auto traceLife = [&]
    {
        apptest::MainActorPlace p;
        if (run.MainActor(&p) && p.Life >= 0)
            lives.push_back(p.Life);
    };
    for (int i = 0; i < 40 && !(turnShown && i >= 12); i++)
    {
        const apptest::Screenshot at = run.Shoot(0.25);
        ASSERT_TRUE(at.Valid()) << "the game ended; poses:" << poses;
        traceLife();
        gateClosed = std::max(gateClosed, GatePixels(at));
        const auto [attacking, waiting] = AttackingAndWaiting(at);
        poses += " " + std::to_string(attacking) + "/" + std::to_string(waiting);
        turnShown = turnShown || (attacking == 1 && waiting >= 1);
        both += attacking >= 2 ? 1 : 0;
    }
    EXPECT_TRUE(turnShown) << "no shot showed one SornMan attacking while the other waited (attacking/upright):"
                           << poses;
    EXPECT_EQ(both, 0) << "two attacked at once (attacking/upright):" << poses;
    ASSERT_TRUE(placed && run.MainActor(&still)) << "the hero's place was not traced";
    EXPECT_NE(still.Action, kSpawnerHeroRunAction) << "he stayed in his run with no key held";
    EXPECT_LT(std::hypot(still.At[0] - stood.At[0], still.At[1] - stood.At[1]), 0.15)
        << "he drifted from (" << stood.At[0] << ", " << stood.At[1] << ") to (" << still.At[0] << ", "
        << still.At[1] << ") with no key held";

    // A click draws the sword; then blows, a combo every 1.2 s, until no
    // SornMan has shown for two seconds. The combos go in batches of five,
    // the next sent while a SornMan still shows and the last batch nears its
    // end: a long fight on a loaded machine does not leave him on guard with
    // no blows to strike, and the blows stop soon after the last one falls.
    run.Keys("0 button down 0\n+0.1 button up 0\n");
    double clicksEnd = 0.0;
    const auto moreClicks = [&](double first)
    {
        std::string clicks;
        for (int i = 0; i < 5; i++)
            for (double at : {0.0, 0.4, 0.8})
            {
                char line[64];
                std::snprintf(line, sizeof line, "+%.1f button down 0\n+%.1f button up 0\n", first + 1.2 * i + at,
                              first + 1.2 * i + at + 0.1);
                clicks += line;
            }
        run.Keys(clicks);
        clicksEnd = run.SoundSeconds() + first + 6.0;
    };
    moreClicks(1.0);
    // Shots every quarter of a second until one shows a SornMan reeling
    // from a blow, then every half.
    int clear = 0;
    bool gone = false, reeled = false;
    double lastSeenAt = cameAt;
    // Bounded by the game's time, not the wall's: a loaded machine plays
    // the same fight, only slower.
    for (double fought = 0.0; fought < 120.0;)
    {
        const double step = reeled ? 0.5 : 0.25;
        fought += step;
        const apptest::Screenshot at = run.Shoot(step);
        ASSERT_TRUE(at.Valid()) << "the game ended; seen:" << seen;
        traceLife();
        const size_t foes = FoeColumns(at).size();
        seen += " " + std::to_string(foes);
        reeled = reeled || ShowsAHurtPose(at);
        clear = foes == 0 ? clear + (reeled ? 2 : 1) : 0;
        if (foes > 0)
            lastSeenAt = run.SoundSeconds();
        if (foes > 0 && run.SoundSeconds() > clicksEnd - 1.5)
            moreClicks(0.2);
        // Two seconds with none (in quarters of a second).
        if (clear >= 8)
        {
            gone = true;
            break;
        }
        if (clear == 0 && seen.size() > 600)
            break;
    }
    ASSERT_TRUE(gone) << "SornMen still on the floor; seen:" << seen;
    EXPECT_TRUE(reeled) << "no shot showed a SornMan reeling from a blow";

    // The count is done: no fourth comes. The spawner's done message has
    // opened the gate: its leaf, turned a quarter, shows edge on.
    const apptest::Screenshot after = run.Shoot(3.0);
    ASSERT_TRUE(after.Valid());
    EXPECT_TRUE(FoeColumns(after).empty()) << "a SornMan came after the count was done";
    const int gateOpen = GatePixels(after);
    EXPECT_GT(gateClosed, 200) << "the gate was not in view";
    EXPECT_LT(gateOpen * 2, gateClosed) << "the gate did not open: " << gateClosed << " -> " << gateOpen
                                        << " of its pixels";

    // Their blows landed: his life went down, a blow's worth at a time,
    // and he got up from them: alive and out of his hurt poses at the end.
    std::string lifeSeen;
    for (int l : lives)
        lifeSeen += " " + std::to_string(l);
    ASSERT_GT(startLife, 0) << "his life was not traced";
    ASSERT_FALSE(lives.empty()) << "his life was not traced in the fight";
    const int lowest = *std::min_element(lives.begin(), lives.end());
    EXPECT_LT(lowest, startLife) << "no SornMan's blow took his life down; from " << startLife << ":" << lifeSeen;
    const int blow = static_cast<int>(fix::kTrainingSpawnSornManBlow);
    for (int l : lives)
        EXPECT_EQ((startLife - l) % blow, 0) << "not a blow's worth at a time, from " << startLife << ":" << lifeSeen;
    apptest::MainActorPlace end;
    ASSERT_TRUE(run.MainActor(&end));
    EXPECT_GT(end.Life, 0) << lifeSeen;
    EXPECT_TRUE(end.Action < kSpawnerHeroHurtFirst || end.Action > kSpawnerHeroHurtLast)
        << "still hurt at the end: action " << end.Action;

    // Out of the fight area's sector and back in, once he has put his sword
    // away (the clicks' blows over, 4 s on guard with no foe).
    apptest::YardWalk walk(run);
    for (int i = 0; i < 80 && !(walk.Place.Action > 0 && walk.Place.Action < kSpawnerHeroFightActions); i++)
        ASSERT_TRUE(walk.Look(0.5));
    ASSERT_LT(walk.Place.Action, kSpawnerHeroFightActions) << "he never put his sword away";
    // Lined up off the band's middle on the side he stands (south of it
    // from within it), then straight across it and so into the sector
    // again. The strides go by the camera's sight: after the fight the
    // zone's view keeps the bearing the fight orbit left it on.
    walk.SteerBySight = true;
    ASSERT_TRUE(walk.Look(0.1));
    const float band = fix::kTrainingAreaS198SectorCentre[1];
    const auto southOf = [&](const apptest::MainActorPlace& p) { return p.At[1] > band + 0.6f; };
    const auto northOf = [&](const apptest::MainActorPlace& p) { return p.At[1] < band - 0.6f; };
    const bool fromNorth = northOf(walk.Place);
    const float lineUp = fromNorth ? band - 1.2f : band + 1.2f;
    ASSERT_TRUE(walk.StrideTo(
        0.0f, lineUp, [&](const apptest::MainActorPlace& p) { return apptest::YardWalk::Near(p, 0.0f, lineUp, 0.4f); },
        40))
        << "he never lined up with the fight area's sector:" << walk.SeenLast();
    const double backAt = run.SoundSeconds();
    const bool back =
        fromNorth ? walk.StrideTo(0.0f, band + 1.2f, southOf, 40) : walk.StrideTo(0.0f, band - 1.2f, northOf, 40);
    ASSERT_TRUE(back) << "he never walked back into the fight area's sector:" << walk.SeenLast();
    EXPECT_LT(std::abs(walk.Place.At[0]), fix::kTrainingAreaS198SectorHalf[0]) << walk.SeenLast();
    ASSERT_TRUE(run.Shoot(3.0).Valid());

    const std::string raw = run.Sound();
    run.Stop();
    const std::vector<double> voice = apptest::VoiceToneLevels(raw);
    const auto lines = [&](double from, double to)
    {
        const auto at = [&](double s)
        { return std::min(voice.size(), static_cast<size_t>(std::max(s, 0.0) / apptest::kToneWindowSeconds)); };
        const std::vector<double> part(voice.begin() + static_cast<std::ptrdiff_t>(at(from)),
                                       voice.begin() + static_cast<std::ptrdiff_t>(std::max(at(from), at(to))));
        return apptest::CountToneBursts(part).Count;
    };
    const std::string spoken = " (he walked in at " + std::to_string(walkedAt) + " s, they came at " +
                               std::to_string(cameAt) + " s, last seen at " + std::to_string(lastSeenAt) +
                               " s, back in at " + std::to_string(backAt) + " s)";
    EXPECT_GE(lines(walkedAt, cameAt + 2.0), 1) << "S198 said nothing as he walked into the fight area" << spoken;
    EXPECT_GE(lines(lastSeenAt - 1.0, backAt), 1) << "2200 said nothing once the spawner was done" << spoken;
    EXPECT_EQ(lines(backAt, 1e9), 0) << "S198 spoke after 2200 had shut its gate" << spoken;

    double battleLoudest = 0.0, victoryLoudest = 0.0;
    const double battle = FirstHeard(raw, {fix::kSampleBattleMusicHz[0], fix::kSampleBattleMusicHz[1]}, &battleLoudest);
    const double victory = FirstHeard(raw, {fix::kSampleVictoryMusicHz}, &victoryLoudest);
    const std::string when = " (battle at " + std::to_string(battle) + " s, loudest " + std::to_string(battleLoudest) +
                             "; victory at " + std::to_string(victory) + " s, loudest " +
                             std::to_string(victoryLoudest) + "; they came at " + std::to_string(cameAt) +
                             " s, last seen at " + std::to_string(lastSeenAt) + " s; he walked in at " +
                             std::to_string(walkedAt) + " s)";
    ASSERT_GE(battle, 0.0) << "no battle theme" << when;
    EXPECT_GT(battle, walkedAt) << "the battle theme played before the fight" << when;
    EXPECT_LT(battle, cameAt + 3.0) << "the battle theme came late" << when;
    ASSERT_GE(victory, 0.0) << "no victory theme" << when;
    EXPECT_GT(victory, battle) << when;
    EXPECT_GT(victory, lastSeenAt - 1.0) << "the victory theme played before the last SornMan fell" << when;

    // The world's steady theme, its main music: heard as he walked in, gone
    // while the battle theme plays, and back after the victory note.
    const std::vector<double> steady = apptest::ToneLevels(raw, fix::kSampleSteadyMusicHz);
    const auto window = [&](double s)
    { return std::min(steady.size(), static_cast<size_t>(std::max(s, 0.0) / apptest::kToneWindowSeconds)); };
    const auto median = [&](double from, double to)
    {
        std::vector<double> part(steady.begin() + static_cast<std::ptrdiff_t>(window(from)),
                                 steady.begin() + static_cast<std::ptrdiff_t>(std::max(window(from), window(to))));
        if (part.empty())
            return 0.0;
        std::nth_element(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(part.size() / 2), part.end());
        return part[part.size() / 2];
    };
    const auto loudest = [&](double from, double to)
    {
        double most = 0.0;
        for (size_t w = window(from); w < window(to); w++)
            most = std::max(most, steady[w]);
        return most;
    };
    const double calm = median(walkedAt, battle - 0.6);
    ASSERT_GT(calm, 1000.0) << "the steady theme was not heard before the fight" << when;
    EXPECT_LT(loudest(battle + 0.5, victory - 0.6), calm / 10) << "the steady theme played on under the battle theme"
                                                              << when;
    EXPECT_GT(median(victory + 2.5, victory + 6.0), calm / 2) << "the steady theme did not come back after the victory"
                                                             << when;
}
