// A fight with no spawner in the running program: the Training world's
// stand-in attacker, under the floor at the hero's right, joins the combat
// manager's attackers as he steps within its reach, and the battle theme
// takes the place of the steady theme; its own scripted hit removes it a
// few seconds later, and the steady theme comes back ten seconds after
// that, with no victory note (it was no spawner's group).
//
// The sound file runs on the wall clock, the game on its frame clock, so
// the themes are timed by the game seconds stepped until each is heard.
#include "SampleSound.h"
#include "SteppedRun.h"
#include "TrainingSpawner.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    apptest::SteppedRun run(folder, "DummyAttackerInput.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed";

    // Standing still, the steady theme and no battle.
    ASSERT_TRUE(run.Shoot(2.0).Valid());
    ASSERT_GE(HeardFrom(run.Sound(), {fix::kSampleSteadyMusicHz}, 0.0), 0.0) << "no steady theme at the start";
    ASSERT_LT(BattleFrom(run.Sound(), 0.0), 0.0) << "a battle with no attacker";

    // A step to his right brings him within its reach.
    run.Keys("0 key down A\n+1.0 key up A\n");
    double game = 0.0, battleGame = -1.0, battleSound = -1.0;
    for (; game < 10.0 && battleSound < 0.0; game += kStep)
    {
        ASSERT_TRUE(run.Shoot(kStep).Valid()) << "the game ended";
        battleSound = BattleFrom(run.Sound(), 0.0);
    }
    ASSERT_GE(battleSound, 0.0) << "no battle theme: the attacker never fought him";
    battleGame = game;

    // The attacker's scripted hit comes `life` game seconds after it joined,
    // about as the battle theme starts; ten calm seconds after it the steady
    // theme returns. Tolerance: a step either way for when each theme is
    // first heard, and a little for the sound's latency behind the frames.
    const double expected = fix::kTrainingDummyAttackerLife + 10.0;
    double backSound = -1.0;
    for (; game < battleGame + expected + 5.0 && backSound < 0.0; game += kStep)
    {
        ASSERT_TRUE(run.Shoot(kStep).Valid()) << "the game ended";
        backSound = HeardFrom(run.Sound(), {fix::kSampleSteadyMusicHz}, battleSound + 0.5);
    }
    const std::string raw = run.Sound();
    run.Stop();
    ASSERT_GE(backSound, 0.0) << "the steady theme never came back";
    const double after = game - battleGame;
    EXPECT_GT(after, expected - 1.0) << "the battle theme gave way early, " << after << " game seconds on";
    EXPECT_LT(after, expected + 1.0) << "the battle theme gave way late, " << after << " game seconds on";
    // The battle theme plays up to then, and no victory note at all.
    EXPECT_GE(BattleFrom(raw, backSound - 2.0), 0.0) << "the battle theme stopped before the calm ended";
    EXPECT_LT(HeardFrom(raw, {fix::kSampleVictoryMusicHz}, 0.0), 0.0) << "a victory note played";
}
