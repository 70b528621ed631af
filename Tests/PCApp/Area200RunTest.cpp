// The area script 200 in the running program: its sector lies behind the
// hero's start. He walks back into it, out of it and into it again; the
// first entry runs the area's run 200 (through the relay that gives the
// sector's message its event number) and the line plays on the camera
// object 1.5 s later; the second entry plays nothing, as the line is once
// in the whole game.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "SteppedRun.h"
#include "TrainingArea200.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double kMargin = 0.3;
} // namespace

TEST(Area200Run, TheLinePlaysOnceOnTheFirstEntryAfterItsDelay)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "Area200Input.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed";
    ASSERT_TRUE(run.Shoot(1.0).Valid());

    // His distance behind his start at each shot, and the seconds of sound
    // mixed at the last shot before he first stood in the sector.
    std::string where;
    double outside = 0.0;
    const auto walk = [&](const char* keys, auto done)
    {
        run.Keys(keys);
        apptest::Screenshot shot;
        return run.ShootUntil(
            [&](const apptest::Screenshot&)
            {
                apptest::MainActorPlace place;
                if (!run.MainActor(&place))
                    return false;
                const double behind = place.At[1] - fix::kTrainingHeroY;
                where += " " + std::to_string(behind);
                return done(behind);
            },
            &shot);
    };

    const double near = fix::kTrainingArea200SectorNear, far = fix::kTrainingArea200SectorFar;
    ASSERT_TRUE(walk("0 key down S\n",
                     [&](double behind)
                     {
                         if (behind < near)
                             outside = run.SoundSeconds();
                         return behind > far + kMargin;
                     }))
        << "he did not get through the sector; his distances:" << where;
    ASSERT_TRUE(walk("0 key up S\n0 key down W\n", [&](double behind) { return behind < near - kMargin; }))
        << "he did not come back out of it; his distances:" << where;
    ASSERT_TRUE(walk("0 key up W\n0 key down S\n", [&](double behind) { return behind > near + kMargin; }))
        << "he did not walk in again; his distances:" << where;
    run.Keys("0 key up S\n");

    // Three more seconds of sound, time for a second line to be heard.
    const double last = run.SoundSeconds();
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (run.SoundSeconds() < last + fix::kTrainingArea200LineDelay + 1.5 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.Stop();

    const apptest::ToneBursts tone = apptest::CountToneBursts(apptest::VoiceToneLevels(run.Sound()));
    ASSERT_EQ(tone.Count, 1) << "the line must play once; his distances:" << where;
    EXPECT_GE(tone.Windows, 16) << "the line is 1.2 s long";
    EXPECT_LE(tone.Windows, 30) << "the line played more than once";
    // Not before he came in, and not before its delay had passed.
    EXPECT_GE(tone.FirstAt * apptest::kToneWindowSeconds, outside + fix::kTrainingArea200LineDelay - 0.2)
        << "the line began at " << tone.FirstAt * apptest::kToneWindowSeconds << " s, he entered after " << outside
        << " s";
}
