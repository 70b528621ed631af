// The options page's music slider heard in play: Training's steady theme
// plays on the music group; Escape opens the in-game menu, Options, Sound,
// and the music slider is moved from 100 % down to 44 %; kept with Yes and
// the menu left, the theme plays on lower by the slider's decibels.
#include "ChildRun.h"
#include "SampleSound.h"
#include "SampleTraining.h"
#include "SteppedRun.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double kBytesPerSecond = 44100.0 * 4.0;

// The theme's level over the sound mixed between two marks (seconds of the
// file): the median of its 50 ms windows, so that a window the mixer was
// late with does not move it.
double ThemeLevel(const std::string& sound, double from, double to)
{
    const size_t begin = static_cast<size_t>(from * kBytesPerSecond) & ~size_t{3};
    const size_t end = std::min(sound.size(), static_cast<size_t>(to * kBytesPerSecond) & ~size_t{3});
    if (end <= begin)
        return 0.0;
    std::vector<double> levels = apptest::ToneLevels(sound.substr(begin, end - begin), fix::kSampleSteadyMusicHz);
    if (levels.empty())
        return 0.0;
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

// Glyph-white pixels of the menus' texts in a band of rows across the middle
// of the screen (rows in 800x600 units).
int TextPixels(const apptest::Screenshot& shot, int top, int bottom)
{
    int n = 0;
    for (int y = top * shot.Height() / 600; y < bottom * shot.Height() / 600; ++y)
        for (int x = 280 * shot.Width() / 800; x < 520 * shot.Width() / 800; ++x)
        {
            const auto [b, g, r] = shot.Pixel(x, y);
            n += b >= 240 && g >= 240 && r >= 240 ? 1 : 0;
        }
    return n;
}

bool Band(const apptest::Screenshot& shot, int top, int bottom)
{
    return TextPixels(shot, top, bottom) >= 200;
}

// "Paused" over "Continue", "Options" and "Main menu".
bool IsPausePage(const apptest::Screenshot& shot)
{
    return Band(shot, 55, 95) && Band(shot, 150, 185) && Band(shot, 210, 245) && Band(shot, 270, 305) &&
           !Band(shot, 330, 365);
}

// "Options" over "Sound", "Video", "Controls", "Game" and "Back".
bool IsOptionsPage(const apptest::Screenshot& shot)
{
    return Band(shot, 55, 95) && Band(shot, 330, 365) && Band(shot, 390, 425);
}

// "Sound": the three sliders (no text in the middle of their rows) over
// "Defaults" and "Back".
bool IsSoundPage(const apptest::Screenshot& shot)
{
    return Band(shot, 55, 95) && !Band(shot, 150, 185) && Band(shot, 428, 460);
}

bool InPlay(const apptest::Screenshot& shot)
{
    return !Band(shot, 55, 95) && apptest::Shows(shot, fix::kTrainingHeroColour);
}

// Shots until the test holds of one. A shot may come late: with the front
// end's pages open a loaded machine has run a frame a minute, longer than a
// shot waits, so a missing shot is asked for again, up to ten minutes.
template <class Test> bool WaitFor(apptest::SteppedRun& run, Test test, apptest::Screenshot* shot)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        *shot = run.Shoot();
        if (shot->Valid() && test(*shot))
            return true;
    }
    return false;
}

TEST(OptionsVolumeRun, TheMusicSliderLowersTheMusicHeardInPlayByItsDecibels)
{
    apptest::GameFolder folder;
    // With a profile, so that Yes can keep the change.
    apptest::SteppedRun run(folder, "input.txt", apptest::SoundByGameClock({{"VAREK_PROFILE", "ada"}}));
    ASSERT_TRUE(run.WorldShown().Valid()) << run.Err();
    run.Shoot(0.5);
    const double before0 = run.SoundSeconds();
    run.Shoot(1.5);
    const double before1 = run.SoundSeconds();

    // Escape, Options, Sound; focus goes up from "Defaults" to the music
    // slider (up at the top stays there), then 56 steps left: 44 %. The
    // lines are read together and their keys played in one frame.
    apptest::Screenshot shot;
    run.Tap({"Escape"});
    ASSERT_TRUE(WaitFor(run, IsPausePage, &shot)) << "no in-game menu";
    run.Tap({"Down", "Return"});
    ASSERT_TRUE(WaitFor(run, IsOptionsPage, &shot)) << "no options page";
    run.Tap({"Return"});
    ASSERT_TRUE(WaitFor(run, IsSoundPage, &shot)) << "no sound page";
    std::string lines;
    for (int i = 0; i < 10; i++)
        lines += "+0.017 key down Up\n+0.017 key up Up\n";
    for (int i = 0; i < 56; i++)
        lines += "+0.017 key down Left\n+0.017 key up Left\n";
    run.Keys(lines);
    run.Shoot(0.5);
    // Back asks whether to keep the change: Yes (two left of the default
    // Cancel) keeps it; then back to the pause page and into play.
    run.Tap({"Escape"});
    run.Shoot(0.5);
    run.Tap({"Left", "Left", "Return"});
    ASSERT_TRUE(WaitFor(run, IsOptionsPage, &shot)) << "the change was not kept";
    run.Tap({"Escape"});
    ASSERT_TRUE(WaitFor(run, IsPausePage, &shot));
    run.Tap({"Escape"});
    ASSERT_TRUE(WaitFor(run, InPlay, &shot)) << "the game did not come back";
    run.Shoot(0.5);
    const double after0 = run.SoundSeconds();
    run.Shoot(1.5);
    const double after1 = run.SoundSeconds();
    const std::string sound = run.Sound();
    run.Stop();

    const double before = ThemeLevel(sound, before0, before1), after = ThemeLevel(sound, after0, after1);
    ASSERT_GT(before, 1000.0) << "the theme was not heard before the change";
    // 44 % is a volume of 0.445: 20 log10(0.445) = -7.03 dB.
    const double expected = 20.0 * std::log10(0.445);
    ASSERT_GT(after, 0.0) << "the theme was not heard after the change";
    EXPECT_NEAR(20.0 * std::log10(after / before), expected, 0.3) << "levels " << before << " then " << after;
}
} // namespace
