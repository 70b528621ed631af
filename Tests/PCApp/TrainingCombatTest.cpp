// The combat manager in the running "Training" world: the hero registers
// with it as the world starts and it marks his cell on the world's grid
// every fifth frame. With nobody attacking him the run stays quiet and no
// music starts: the sound file (16-bit stereo) holds silence only.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "SteppedRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

// Read once the world shows and the mix holds a quarter of a second after
// it.
TEST(TrainingCombat, WithTheHeroRegisteredTheRunIsQuietAndNoMusicStarts)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CombatInput.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never shows";
    const double shown = run.SoundSeconds();
    // Some frames of the world's own sound: a few seconds of its clock.
    ASSERT_TRUE(run.Shoot(3.0).Valid());
    EXPECT_GT(run.SoundSeconds(), shown + 0.25) << "a quarter of a second of sound at least since the world showed";
    EXPECT_THAT(run.Out(), ::testing::HasSubstr("Varek: starting in world list 0x0E00A000"));
    // The game itself says nothing; the launcher's notes of a slow frame on
    // a loaded machine are not the game's.
    std::string said;
    std::istringstream err(run.Err());
    for (std::string line; std::getline(err, line);)
        if (line.rfind("Launcher: the game has not beaten for ", 0) != 0 && line != "Launcher: the game beats again")
            said += line + "\n";
    EXPECT_EQ(said, "");
    const std::string raw = run.Sound();
    run.Stop();
    EXPECT_TRUE(std::all_of(raw.begin(), raw.end(), [](char b) { return b == 0; }));
}
