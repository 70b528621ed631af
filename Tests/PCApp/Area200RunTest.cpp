// The area script 200 in the running program: its sector lies to the right
// of the hero's start. He walks right through it; entering runs the area's
// run 200 (through the relay that gives the sector's message its event
// number) and the line plays on the camera object 1.5 s later, once.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "SteppedRun.h"
#include "TrainingArea200.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double kMargin = 0.3;
} // namespace

TEST(Area200Run, EnteringItsSectorPlaysTheLineOnce)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "Area200Input.txt", apptest::SoundByGameClock());
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed";
    ASSERT_TRUE(run.Shoot(1.0).Valid());

    // Where he is at each shot, and the seconds of sound mixed at the last
    // shot before he first stood in the sector.
    std::string where;
    double outside = 0.0;
    // How far he stands out of the sector's box on the floor (negative: in).
    const auto out = [](const apptest::MainActorPlace& p)
    {
        const auto& c = fix::kTrainingArea200SectorCentre;
        const auto& h = fix::kTrainingArea200SectorHalf;
        return std::max(std::abs(p.At[0] - c[0]) - h[0], std::abs(p.At[1] - c[1]) - h[1]);
    };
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
                char at[32];
                std::snprintf(at, sizeof at, " (%.1f %.1f)", place.At[0], place.At[1]);
                where += at;
                return done(out(place));
            },
            &shot);
    };

    // Right into the sector and through it.
    ASSERT_TRUE(walk("0 key down D\n",
                     [&](double d)
                     {
                         if (d > 0.0)
                             outside = run.SoundSeconds();
                         return d < -0.2;
                     }))
        << "he never came into the sector; he was at" << where;
    ASSERT_TRUE(walk("", [&](double d) { return d > kMargin; })) << "he did not get out; he was at" << where;
    run.Keys("0 key up D\n");

    // Game time for the line's delay and the line, and the line's length
    // again.
    ASSERT_TRUE(run.Shoot(fix::kTrainingArea200LineDelay + 1.5).Valid());
    ASSERT_TRUE(run.Shoot(1.5).Valid());
    run.Stop();

    std::vector<double> levels = apptest::VoiceToneLevels(run.Sound());
    const auto skipped = std::min(levels.size(), static_cast<size_t>(outside / apptest::kToneWindowSeconds));
    levels.erase(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(skipped));
    const apptest::ToneBursts tone = apptest::CountToneBursts(levels);
    // Lines heard before he came in (the world's own) are not the area's:
    // the sound is read from the last shot before he did.
    ASSERT_EQ(tone.Count, 1) << "the line must play once after " << outside << " s; he was at" << where;
    EXPECT_GE(tone.Windows, 16) << "the line is 1.2 s long";
    EXPECT_LE(tone.Windows, 30) << "the line played more than once";
}
