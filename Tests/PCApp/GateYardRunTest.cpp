// The gate yard's two areas in the running program. The hero walks past the
// gate's east end into the yard and through its four sectors: a line
// sector while 7200's gate is closed (nothing), the gate sector (it opens),
// the second line sector (7200's line), then the entrance (7300's entering
// exchange of two lines, which also closes 7200's gate again). The sound is
// read between his marks.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "SteppedRun.h"
#include "TrainingGateYard.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Long enough for a line's delay (1.0 s at most) and its 1.2 s.
constexpr double kStandSeconds = 3.0;
// The lines on the companion play where she stands, far behind him on the
// main floor: quieter than a line at the listener.
constexpr double kFarLine = 100.0;

struct YardWalk
{
    // A shot every frame, steering at the point itself.
    explicit YardWalk(apptest::SteppedRun& run) : Run(run), Keys(run) {}
    // A shot every `step` game seconds, steering along the straight line
    // from one point to the next: his course drifts less between the
    // coarser steps.
    YardWalk(apptest::SteppedRun& run, double step) : Run(run), Keys(run), Step(step), OnLine(true) {}

    // W, with A or D while his heading is off to one side (the keys go by
    // the view, which turns after him as he runs); false when he did not
    // get there.
    bool To(float x, float y)
    {
        bool there = false;
        for (int i = 0; i < 400 && !there; i++)
        {
            if (!Run.Shoot(Step).Valid())
                break;
            apptest::MainActorPlace p;
            if (!Run.MainActor(&p))
                continue;
            char at[32];
            std::snprintf(at, sizeof at, " (%.1f %.1f)", p.At[0], p.At[1]);
            Seen += at;
            if (!From)
                From = {p.At[0], p.At[1]};
            const float off = std::hypot(x - p.At[0], y - p.At[1]);
            // Along the line a point he runs past near enough counts: at
            // the coarser steps he may stride over the half metre round it.
            there = off < 0.5f || (OnLine && off < 1.5f && Past(p, x, y));
            const std::array<float, 2> aim = OnLine ? Ahead(p, x, y) : std::array<float, 2>{x, y};
            Keys.Hold(there ? "" : apptest::SteerKeys(p, aim[0], aim[1]));
        }
        Keys.Hold("");
        From = {x, y};
        return there;
    }

    // Whether his foot on the line lies beyond (x, y).
    bool Past(const apptest::MainActorPlace& p, float x, float y) const
    {
        const float lx = x - (*From)[0], ly = y - (*From)[1];
        return (p.At[0] - x) * lx + (p.At[1] - y) * ly > 0.0f;
    }

    // 1.5 m on from his foot on the line toward (x, y), at most (x, y).
    std::array<float, 2> Ahead(const apptest::MainActorPlace& p, float x, float y) const
    {
        const float lx = x - (*From)[0], ly = y - (*From)[1], length = std::hypot(lx, ly);
        if (length < 1e-3f)
            return {x, y};
        const float along = ((p.At[0] - (*From)[0]) * lx + (p.At[1] - (*From)[1]) * ly) / length;
        const float t = std::clamp((along + 1.5f) / length, 0.0f, 1.0f);
        return {(*From)[0] + t * lx, (*From)[1] + t * ly};
    }

    apptest::SteppedRun& Run;
    apptest::HeldKeys Keys;
    double Step = 0.0;
    bool OnLine = false;
    std::optional<std::array<float, 2>> From;
    std::string Seen;
};

// The bursts of the voice line's tone in the sound between two marks (in
// seconds of sound).
int BurstsBetween(const std::vector<double>& levels, double from, double to)
{
    const auto at = [&](double s)
    { return std::min(levels.size(), static_cast<size_t>(std::max(s, 0.0) / apptest::kToneWindowSeconds)); };
    const std::vector<double> part(levels.begin() + static_cast<std::ptrdiff_t>(at(from)),
                                   levels.begin() + static_cast<std::ptrdiff_t>(at(to)));
    return apptest::CountToneBursts(part, kFarLine).Count;
}
} // namespace

TEST(GateYardRun, The7200LinePlaysOnlyBehindTheOpenGateAnd7300PlaysItsExchangeOnEntering)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "GateYardInput.txt", apptest::SoundByGameClock());
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed";
    ASSERT_TRUE(run.Shoot(1.0).Valid());
    YardWalk walk(run);
    const float x = fix::kTrainingYardWayX;
    const auto& gate = fix::kTrainingYardGateCentre;
    const auto& line = fix::kTrainingYardLineCentre;
    const auto& entrance = fix::kTrainingYardEntranceCentre;

    // Past the gate's east end, up to the yard's edge.
    ASSERT_TRUE(walk.To(x, -10.0f)) << "he was at" << walk.Seen;
    ASSERT_TRUE(walk.To(x, -17.0f)) << "he was at" << walk.Seen;
    std::array<double, 5> marks{};
    marks[0] = run.SoundSeconds();
    // Through the first line sector with the gate closed, and the gate.
    ASSERT_TRUE(walk.To(x, gate[1] - fix::kTrainingYardSectorHalf[1] - 0.3f)) << "he was at" << walk.Seen;
    marks[1] = run.SoundSeconds();
    // Into the second line sector: the gate is open now.
    ASSERT_TRUE(walk.To(x, line[1])) << "he was at" << walk.Seen;
    ASSERT_TRUE(run.Shoot(kStandSeconds).Valid());
    marks[2] = run.SoundSeconds();
    // On into the entrance.
    ASSERT_TRUE(walk.To(x, entrance[1])) << "he was at" << walk.Seen;
    ASSERT_TRUE(run.Shoot(kStandSeconds).Valid());
    marks[3] = run.SoundSeconds();

    // The sound goes on for the last line's length.
    ASSERT_TRUE(run.Shoot(1.0).Valid());
    marks[4] = run.SoundSeconds();
    run.Stop();

    const std::vector<double> levels = apptest::VoiceToneLevels(run.Sound());
    EXPECT_EQ(BurstsBetween(levels, marks[0], marks[1]), 0) << "a line played while 7200's gate was closed";
    EXPECT_EQ(BurstsBetween(levels, marks[1], marks[2]), 1) << "7200's line must play once the gate is open";
    EXPECT_EQ(BurstsBetween(levels, marks[2], marks[4]), 2) << "7300's entering exchange (two lines) must play once";
}

// 7300 re-arms its first-time events once 7200's gate has cleared its flag.
// He enters 7300 by the side door with the gate never opened: the exchange
// plays and she is sent to 7300's spot 0. He crosses the second gate
// sector: 7200's gate run sends her to its own spot 0 and clears 7300's
// flag. Entering again sends her back to 7300's spot 0 (the first-time
// body again) without a second exchange (its lines play once).
TEST(GateYardRun, AfterTheGateOpens7300SendsTheCompanionAgainWithoutASecondExchange)
{
    apptest::GameFolder folder;
    // Timed against a game behind its sound: with the lines at the game's own
    // pace the spawner's SornMen reach and fell him before she takes her spots.
    apptest::SteppedRun run(folder, "GateYardRearmInput.txt", apptest::EveryFrameDrawn());
    run.RunFreely();
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed";
    ASSERT_TRUE(run.Shoot(1.0).Valid());
    YardWalk walk(run, 0.15);
    const auto& door = fix::kTrainingYardSideDoorCentre;
    const auto& gate = fix::kTrainingYardSideGateCentre;
    // The yard's spots lie in a row: 7200's three, then 7300's five.
    const auto spot = [](int k) { return std::array<float, 2>{-5.0f + 1.2f * static_cast<float>(k), -27.5f}; };
    const std::array<float, 2> spot7200 = spot(0), spot7300 = spot(3);
    std::string traced;
    const auto her = [&](const std::array<float, 2>& to)
    {
        std::array<float, 3> at{};
        int action = -1;
        if (!run.TracedObject(&at, &action))
            return 1e9f;
        char text[64];
        std::snprintf(text, sizeof text, " (%.1f %.1f %.1f a%d)", at[0], at[1], at[2], action);
        traced += text;
        return std::hypot(at[0] - to[0], at[1] - to[1]);
    };
    // A shot a game second until she stands by the spot, at most the
    // seconds given.
    const auto reaches = [&](const std::array<float, 2>& to, int seconds)
    {
        for (int i = 0; i < seconds; i++)
            if (!run.Shoot(1.0).Valid() || her(to) < 1.0f)
                break;
        return her(to) < 1.0f;
    };

    ASSERT_TRUE(walk.To(fix::kTrainingYardWayX, -10.0f)) << "he was at" << walk.Seen;
    ASSERT_TRUE(walk.To(fix::kTrainingYardWayX, -15.0f)) << "he was at" << walk.Seen;
    std::array<double, 4> marks{};
    marks[0] = run.SoundSeconds();
    ASSERT_TRUE(walk.To(door[0], door[1])) << "he was at" << walk.Seen;
    ASSERT_TRUE(reaches(spot7300, 15)) << "she never came to 7300's spot 0; she was at" << traced;
    marks[1] = run.SoundSeconds();

    ASSERT_TRUE(walk.To(gate[0], gate[1])) << "he was at" << walk.Seen;
    ASSERT_TRUE(reaches(spot7200, 15)) << "7200's gate run did not send her to its spot 0; she was at" << traced;
    marks[2] = run.SoundSeconds();

    // In again by the entrance.
    ASSERT_TRUE(walk.To(3.4f, fix::kTrainingYardEntranceCentre[1])) << "he was at" << walk.Seen;
    EXPECT_TRUE(reaches(spot7300, 15)) << "7300 did not send her back to its spot 0; she was at" << traced;
    ASSERT_TRUE(run.Shoot(kStandSeconds).Valid());
    marks[3] = run.SoundSeconds();
    ASSERT_TRUE(run.Shoot(1.0).Valid());
    run.Stop();

    const std::vector<double> levels = apptest::VoiceToneLevels(run.Sound());
    // Her walk to the spot may end before the exchange's second line: the exchange is counted up to the gate.
    EXPECT_EQ(BurstsBetween(levels, marks[0], marks[2]), 2) << "7300's entering exchange must play the first time";
    EXPECT_EQ(BurstsBetween(levels, marks[2], marks[3] + 1.0), 0) << "7300's exchange played again";
}
