// A fight with no spawner in the running program: the Training world's
// stand-in attacker, under the floor at the hero's right, joins the combat
// manager's attackers as he steps within its reach, and the battle theme
// takes the place of the steady theme; its own scripted hit removes it a
// few seconds later, and the steady theme comes back ten seconds after
// that, with no victory note (it was no spawner's group).
//
// The sound file runs on the wall clock, the game on its frame clock, so
// the change back is timed by the game's seconds from the moment he comes
// within the attacker's reach.
#include "SampleSound.h"
#include "SteppedRun.h"
#include "TrainingSpawner.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
constexpr double kHeard = 1000.0;
constexpr double kStep = 0.25;

// Where one of the notes is first held from `from` on, in seconds of the
// sound (-1: never).
double HeardFrom(const std::string& raw, std::initializer_list<double> notes, double from)
{
    std::vector<double> most;
    for (double hz : notes)
    {
        const std::vector<double> l = apptest::ToneLevels(raw, hz);
        most.resize(l.size());
        for (size_t w = 0; w < l.size(); w++)
            most[w] = std::max(most[w], l[w]);
    }
    return apptest::FirstHeld(most, kHeard, from);
}

double BattleFrom(const std::string& raw, double from)
{
    return HeardFrom(raw, {fix::kSampleBattleMusicHz[0], fix::kSampleBattleMusicHz[1]}, from);
}
} // namespace

TEST(DummyAttackerRun, TheSteadyThemeComesBackTenSecondsAfterTheAttackerIsRemoved)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "DummyAttackerInput.txt", apptest::SoundPaced());
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed";

    // Standing still, the steady theme and no battle.
    ASSERT_TRUE(run.Shoot(2.0).Valid());
    ASSERT_GE(HeardFrom(run.Sound(), {fix::kSampleSteadyMusicHz}, 0.0), 0.0) << "no steady theme at the start";
    ASSERT_LT(BattleFrom(run.Sound(), 0.0), 0.0) << "a battle with no attacker";

    // A step to his right brings him within its reach: it joins the fight
    // then, in the step's last quarter second.
    run.Keys("0 key down A\n+1.0 key up A\n");
    const auto& at = fix::kTrainingDummyAttackerAt;
    double game = 0.0, reachGame = -1.0;
    for (; game < 5.0 && reachGame < 0.0;)
    {
        ASSERT_TRUE(run.Shoot(kStep).Valid()) << "the game ended";
        game += kStep;
        apptest::MainActorPlace place;
        if (run.MainActor(&place) &&
            std::hypot(place.At[0] - at[0], place.At[1] - at[1]) <= fix::kTrainingDummyAttackerReach)
            reachGame = game;
    }
    ASSERT_GE(reachGame, 0.0) << "he never came within its reach";

    // Its scripted hit removes it `life` game seconds on; ten calm seconds
    // after that the steady theme returns. Each shot waits for a few frames
    // beyond its time, so the return is bounded by two long shots: still
    // battle a second and a half before it, the steady theme back a second
    // and a half after (he came within reach in the last step, and the
    // music's change takes up to a second to sound).
    const double expected = fix::kTrainingDummyAttackerLife + 10.0;
    ASSERT_TRUE(run.Shoot(expected - 1.5).Valid()) << "the game ended";
    std::string raw = run.Sound();
    const double battleSound = BattleFrom(raw, 0.0);
    ASSERT_GE(battleSound, 0.0) << "no battle theme: the attacker never fought him";
    EXPECT_LT(HeardFrom(raw, {fix::kSampleSteadyMusicHz}, battleSound + 0.5), 0.0) << "the battle theme gave way early";
    const double soundEnd = static_cast<double>(raw.size()) / (44100.0 * 4.0);
    EXPECT_GE(BattleFrom(raw, soundEnd - 1.0), 0.0) << "the battle theme stopped early";

    ASSERT_TRUE(run.Shoot(3.0).Valid()) << "the game ended";
    raw = run.Sound();
    run.Stop();
    const double backSound = HeardFrom(raw, {fix::kSampleSteadyMusicHz}, battleSound + 0.5);
    ASSERT_GE(backSound, 0.0) << "the steady theme did not come back in time";
    // The battle theme plays up to then, and no victory note at all.
    EXPECT_GE(BattleFrom(raw, backSound - 2.0), 0.0) << "the battle theme stopped before the calm ended";
    EXPECT_LT(HeardFrom(raw, {fix::kSampleVictoryMusicHz}, 0.0), 0.0) << "a victory note played";
}
