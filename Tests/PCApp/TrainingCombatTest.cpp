// The combat manager in the running "Training" world: the hero registers
// with it as the world starts and it marks his cell on the world's grid
// every fifth frame. With nobody attacking him the run stays quiet and no
// music starts: the sound file (16-bit stereo) holds silence only.
#include "ChildRun.h"
#include "SampleTraining.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(TrainingCombat, WithTheHeroRegisteredTheRunIsQuietAndNoMusicStarts)
{
    apptest::GameFolder folder;
    auto env = apptest::HeadlessEnvironment(true);
    for (auto& [name, value] : env)
        if (name == "SDL_AUDIODRIVER")
            value = "disk";
    const std::string sound = (folder / "SoundOutput.raw").string();
    env.push_back({"SDL_DISKAUDIOFILE", sound});
    env.push_back({"VAREK_RUN_SECONDS", "3"});
    env.push_back({"VAREK_START_LIST", fix::kTrainingName});
    const apptest::Result run = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Out, ::testing::HasSubstr("Varek: starting in world list 0x0E00A000"));
    EXPECT_EQ(run.Err, "");
    const std::string raw = apptest::ReadWhole(sound);
    EXPECT_GT(raw.size(), 44100u) << "a quarter of a second of sound at least";
    EXPECT_TRUE(std::all_of(raw.begin(), raw.end(), [](char b) { return b == 0; }));
}
