// The boss room in the running program (the world list "BossRoom"): the
// villain's encounter opens with his voice line, and his two copies, each
// registered with their drone manager, walk to their places on the ring
// round the hero, one on either side of him, about 2.5 m out.
#include "BossRoom.h"
#include "ChildRun.h"
#include "SteppedRun.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr float kRing = 2.5f;

float FlatDistance(const std::array<float, 3>& a, const float (&b)[3])
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

struct Sides
{
    int Left = 0, Right = 0;
};

// Pixels of the colour below the horizon, left and right of the columns of
// the other colour (the hero's body).
Sides ColourBeside(const apptest::Screenshot& shot, const fix::TrainingColour& colour,
                   const fix::TrainingColour& middle)
{
    int lo = shot.Width(), hi = -1;
    const int top = shot.Height() / 2;
    for (int y = top; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            if (apptest::NearColour(shot.Pixel(x, y), middle))
            {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    Sides sides;
    if (hi < 0)
        return sides;
    for (int y = top; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            if (apptest::NearColour(shot.Pixel(x, y), colour))
            {
                if (x < lo)
                    sides.Left++;
                else if (x > hi)
                    sides.Right++;
            }
    return sides;
}
} // namespace

TEST(BossRoomRun, TheVillainSpeaksAndHisCopiesTakeTheirRingPlacesRoundTheHero)
{
    apptest::GameFolder folder;
    char copy[16];
    std::snprintf(copy, sizeof copy, "%08x", fix::kBossRoomCopies[0]);
    apptest::SteppedRun run(folder, "BossRoomInput.txt",
                            {{"VAREK_START_LIST", fix::kBossRoomName}, {"VAREK_TRACE_OBJECT", copy}});
    ASSERT_TRUE(run.WorldShown().Valid()) << "the room never showed";

    // The room's start point brought him in.
    apptest::MainActorPlace hero;
    ASSERT_TRUE(run.MainActor(&hero));
    EXPECT_NEAR(hero.At[0], fix::kBossRoomHeroAt[0], 0.1f);
    EXPECT_NEAR(hero.At[1], fix::kBossRoomHeroAt[1], 0.1f);

    // The first copy walks from its corner to the ring and stays there.
    std::string where;
    float last = -1.0f;
    bool placed = false;
    apptest::Screenshot shot;
    for (int i = 0; i < 30 && !placed; i++)
    {
        shot = run.Shoot(0.5);
        ASSERT_TRUE(shot.Valid()) << "the game ended; the copy was at" << where;
        std::array<float, 3> at{};
        ASSERT_TRUE(run.TracedObject(&at) && run.MainActor(&hero));
        const float d = FlatDistance(at, hero.At);
        char text[48];
        std::snprintf(text, sizeof text, " (%.2f %.2f: %.2f m)", at[0], at[1], d);
        where += text;
        placed = std::abs(d - kRing) < 0.3f && std::abs(d - last) < 0.05f;
        last = d;
    }
    ASSERT_TRUE(placed) << "the copy never stood on the ring; it was at" << where;
    const float start = FlatDistance(fix::kBossRoomCopyAt[0], hero.At);
    EXPECT_GT(start - last, 1.5f) << "the copy did not walk to him";

    // Both copies in the shot, one on either side of him.
    const Sides sides = ColourBeside(shot, fix::kBossRoomCopyColour, fix::kTrainingHeroColour);
    EXPECT_GT(sides.Left, 200) << "no copy left of him";
    EXPECT_GT(sides.Right, 200) << "no copy right of him";

    // The first phase's line, the villain's voice list's line 1, once.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    apptest::ToneBursts tone;
    while (Clock::now() < deadline)
    {
        tone = apptest::CountToneBursts(apptest::VoiceToneLevels(run.Sound()));
        if (tone.Count > 0 && run.SoundSeconds() > 2.0 + tone.Windows * apptest::kToneWindowSeconds)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    run.Stop();
    const std::vector<double> levels = apptest::VoiceToneLevels(run.Sound());
    tone = apptest::CountToneBursts(levels);
    std::string heard;
    for (size_t i = 0; i < levels.size(); i++)
        if (levels[i] >= 500.0)
            heard += " " + std::to_string(i) + ":" + std::to_string(static_cast<int>(levels[i]));
    ASSERT_EQ(tone.Count, 1) << "the villain's first line must play once; heard in windows" << heard;
    EXPECT_GE(tone.Windows, 16) << "the line is 1.2 s long; heard in windows" << heard;
    // A loaded machine's mixer that runs dry plays its buffer again: the
    // one line then reads up to twice its length, still as one run.
    EXPECT_LE(tone.Windows, 60) << "the line played more than once; heard in windows" << heard;
}
