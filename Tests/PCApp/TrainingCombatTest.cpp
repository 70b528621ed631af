// The combat manager in the running "Training" world: the hero registers
// with it as the world starts and it marks his cell on the world's grid
// every fifth frame. With nobody attacking him the run stays quiet and the
// music does not change: the sound file (16-bit stereo) holds the world's
// steady theme and nothing else.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "SampleSound.h"
#include "SteppedRun.h"
#include "VoiceTone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Read once the world shows and the mix holds a quarter of a second after
// it.
TEST(TrainingCombat, WithTheHeroRegisteredTheRunIsQuietAndTheMusicDoesNotChange)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CombatInput.txt", apptest::SoundByGameClock());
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
    // In each window where the theme plays whole, what the left channel
    // holds besides it: a steady tone of level l (half its amplitude) has a
    // mean square of 2 l^2; its coding noise leaves up to an eighth of l.
    // Windows a loaded machine mixed late hold part of the theme and some
    // silence; they are left out. A part of the theme joined late breaks its
    // phase in a single window; any other sound of the game lasts longer, so
    // only three such windows in a row tell of one.
    const std::vector<double> theme = apptest::ToneLevels(raw, fix::kSampleSteadyMusicHz);
    ASSERT_FALSE(theme.empty());
    const double full = *std::max_element(theme.begin(), theme.end());
    ASSERT_GT(full, 1000.0) << "the steady theme was not heard";
    const size_t window = static_cast<size_t>(44100 * apptest::kToneWindowSeconds);
    std::string other;
    int whole = 0, inRow = 0;
    for (size_t w = 0; w < theme.size(); w++)
    {
        if (theme[w] < 0.9 * full)
        {
            inRow = 0;
            continue;
        }
        whole++;
        double square = 0.0;
        for (size_t i = w * window; i < (w + 1) * window; i++)
        {
            const auto lo = static_cast<uint8_t>(raw[i * 4]), hi = static_cast<uint8_t>(raw[i * 4 + 1]);
            const double x = static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8));
            square += x * x;
        }
        const double rest = std::sqrt(std::max(square / static_cast<double>(window) - 2 * theme[w] * theme[w], 0.0));
        inRow = rest > 0.25 * full ? inRow + 1 : 0;
        if (inRow >= 3)
            other += " " + std::to_string(w) + ": " + std::to_string(rest);
    }
    EXPECT_GE(whole, 20) << "the theme played whole in less than a second";
    EXPECT_EQ(other, "") << "windows holding more than the theme (level " << full << ")";
}
