// The boss room in the running program (the world list "BossRoom"): the
// villain's encounter opens with his voice line, and has him make his two
// copies; each, registered with their drone manager, walks to its place on
// the ring round the hero, one on either side of him, about 2.5 m out, and
// they strike at him one at a time. A copy his sword knocks down is struck
// again where it lies, dies, fades out and leaves the drone list.
#include "BossRoom.h"
#include "ChildRun.h"
#include "SteppedRun.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr float kRing = 2.5f;
// Columns (of an 800-wide picture) between a copy and the hero: a copy
// lunging at him comes within the first, one on its place stays beyond the
// second.
constexpr int kLungeGap = 60;
constexpr int kPlaceGap = 70;

float FlatDistance(const std::array<float, 3>& a, const float (&b)[3])
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

struct Sides
{
    int Left = 0, Right = 0;
};

// Each side's copy: its pixels from the top of the hero's body (the other
// colour) down, and the columns between it and his body, -1 with no copy on
// that side. The rows above his head hold the room's far end; where they
// begin in the picture depends on how high the camera stands and how far
// down it looks, which the fight camera changes.
struct Gaps
{
    Sides Pixels;
    int Left = -1, Right = -1;
};

Gaps GapsBeside(const apptest::Screenshot& shot, const fix::TrainingColour& colour, const fix::TrainingColour& middle)
{
    int lo = shot.Width(), hi = -1, top = shot.Height();
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            if (apptest::NearColour(shot.Pixel(x, y), middle))
            {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
                top = std::min(top, y);
            }
    Gaps gaps;
    if (hi < 0)
        return gaps;
    for (int y = top; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            if (apptest::NearColour(shot.Pixel(x, y), colour))
            {
                if (x < lo)
                {
                    gaps.Pixels.Left++;
                    gaps.Left = gaps.Left < 0 ? lo - x : std::min(gaps.Left, lo - x);
                }
                else if (x > hi)
                {
                    gaps.Pixels.Right++;
                    gaps.Right = gaps.Right < 0 ? x - hi : std::min(gaps.Right, x - hi);
                }
            }
    return gaps;
}

// His blow at a foe lying on the ground, close by.
constexpr int kBlowAtTheDowned = 604;
// Fewer of a copy's pixels than this on a side: no copy there.
constexpr int kNoCopy = 20;

} // namespace

TEST(BossRoomRun, TheVillainSpeaksAndHisCopiesTakeTheirRingPlacesRoundTheHeroAndStrikeInTurn)
{
    apptest::GameFolder folder;
    // The copies are made at run time: the mark of the drone list's second
    // place stands where the second of them stands once it is listed.
    char copy[16];
    std::snprintf(copy, sizeof copy, "%08x", fix::kBossRoomDroneMarks[1]);
    apptest::SteppedRun run(
        folder, "BossRoomInput.txt",
        apptest::SoundByGameClock({{"VAREK_START_LIST", fix::kBossRoomName}, {"VAREK_TRACE_OBJECT", copy}}));
    ASSERT_TRUE(run.WorldShown().Valid()) << "the room never showed";

    // The room's start point brought him in.
    apptest::MainActorPlace hero;
    ASSERT_TRUE(run.MainActor(&hero));
    EXPECT_NEAR(hero.At[0], fix::kBossRoomHeroAt[0], 0.1f);
    EXPECT_NEAR(hero.At[1], fix::kBossRoomHeroAt[1], 0.1f);

    // The second copy, made a few seconds after the first, walks from where
    // it was made to the ring and stays there.
    std::string where;
    float last = -1.0f;
    bool placed = false;
    apptest::Screenshot shot;
    for (int i = 0; i < 40 && !placed; i++)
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
    const float start = FlatDistance(fix::kBossRoomCopyAt[1], hero.At);
    EXPECT_GT(start - last, 1.5f) << "the copy did not walk to him";

    // Both copies in the shot, one on either side of him.
    const Sides sides = GapsBeside(shot, fix::kBossRoomCopyColour, fix::kTrainingHeroColour).Pixels;
    EXPECT_GT(sides.Left, 200) << "no copy left of him";
    EXPECT_GT(sides.Right, 200) << "no copy right of him";

    // They strike in turn: a striking copy lunges at him from its place, up
    // to his side in the picture, while the other holds its place; never
    // both at once, and the turn goes to each side.
    const int width = shot.Width();
    const auto striking = [&](int gap) { return gap >= 0 && gap < width * kLungeGap / 800; };
    const auto holding = [&](int gap) { return gap > width * kPlaceGap / 800; };
    int leftTurns = 0, rightTurns = 0, both = 0;
    std::string poses;
    for (int i = 0; i < 48 && !(leftTurns > 0 && rightTurns > 0 && i >= 24); i++)
    {
        const apptest::Screenshot at = run.Shoot(0.25);
        ASSERT_TRUE(at.Valid()) << "the game ended; gaps (left/right):" << poses;
        const Gaps g = GapsBeside(at, fix::kBossRoomCopyColour, fix::kTrainingHeroColour);
        poses += " " + std::to_string(g.Left) + "/" + std::to_string(g.Right);
        if (g.Pixels.Left < 200 || g.Pixels.Right < 200)
            continue;
        leftTurns += striking(g.Left) && holding(g.Right);
        rightTurns += striking(g.Right) && holding(g.Left);
        both += striking(g.Left) && striking(g.Right);
    }
    EXPECT_EQ(both, 0) << "both copies struck at once; gaps (left/right):" << poses;
    EXPECT_GT(leftTurns, 0) << "the left copy never struck while the right one held; gaps (left/right):" << poses;
    EXPECT_GT(rightTurns, 0) << "the right copy never struck while the left one held; gaps (left/right):" << poses;

    // The first phase's line, the villain's voice list's line 1, once.
    apptest::ToneBursts tone;
    for (int i = 0; i < 60; i++)
    {
        tone = apptest::CountToneBursts(apptest::VoiceToneLevels(run.Sound()));
        if (tone.Count > 0 && run.SoundSeconds() > 2.0 + tone.Windows * apptest::kToneWindowSeconds)
            break;
        if (!run.Shoot(0.5).Valid())
            break;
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

TEST(BossRoomRun, ACopyStruckAgainWhileItIsDownDiesAndVanishes)
{
    // The mark of the drone list's second place: at a copy while two are
    // listed, at its rest once one has left the list.
    apptest::GameFolder folder;
    char mark[16];
    std::snprintf(mark, sizeof mark, "%08x", fix::kBossRoomDroneMarks[1]);
    apptest::SteppedRun run(
        folder, "BossRoomStrikeInput.txt",
        std::vector<std::pair<std::string, std::string>>{{"VAREK_START_LIST", fix::kBossRoomName},
                                                         {"VAREK_TRACE_OBJECT", mark}});
    ASSERT_TRUE(run.WorldShown().Valid()) << "the room never showed";
    const auto atRest = [&](const std::array<float, 3>& at) {
        return FlatDistance(at, {fix::kBossRoomDroneMarkRest[1][0], fix::kBossRoomDroneMarkRest[1][1], 0.0f}) < 0.2f;
    };

    // Both copies come up beside him, both in the drone list.
    Sides sides;
    for (int i = 0; i < 60 && (sides.Left < 200 || sides.Right < 200); i++)
    {
        const apptest::Screenshot shot = run.Shoot(0.5);
        ASSERT_TRUE(shot.Valid()) << "the game ended before the copies came";
        sides = GapsBeside(shot, fix::kBossRoomCopyColour, fix::kTrainingHeroColour).Pixels;
    }
    ASSERT_TRUE(sides.Left >= 200 && sides.Right >= 200) << "the copies never stood beside him";
    std::array<float, 3> second{};
    ASSERT_TRUE(run.TracedObject(&second));
    EXPECT_FALSE(atRest(second)) << "the drone list had no second copy";

    // He strikes on and on. The first blow that empties a copy's life knocks
    // it down; the next, at it lying there, kills it; it fades out over a
    // second, texel by texel, and is gone.
    std::string lines;
    char line[64];
    for (int i = 0; i < 60; i++)
    {
        std::snprintf(line, sizeof line, "+%.1f button down 0\n+%.1f button up 0\n", 0.4 * i + 0.1, 0.4 * i + 0.2);
        lines += line;
    }
    run.Keys(lines);
    struct Seen
    {
        double Time;
        Sides Copies;
    };
    std::vector<Seen> history;
    bool downBlow = false;
    int gone = -1;
    std::string seen;
    apptest::MainActorPlace hero;
    for (int i = 0; i < 120 && gone < 0; i++)
    {
        const apptest::Screenshot shot = run.Shoot(0.25);
        ASSERT_TRUE(shot.Valid()) << "the game ended; copies (left/right):" << seen;
        ASSERT_TRUE(run.MainActor(&hero));
        downBlow = downBlow || hero.Action == kBlowAtTheDowned;
        if (!apptest::Shows(shot, fix::kTrainingHeroColour))
            continue;
        sides = GapsBeside(shot, fix::kBossRoomCopyColour, fix::kTrainingHeroColour).Pixels;
        seen += " " + std::to_string(sides.Left) + "/" + std::to_string(sides.Right);
        // Neither beside him: the view swung or both lunged through him; a
        // death takes one copy at a time.
        if (sides.Left < kNoCopy && sides.Right < kNoCopy)
            continue;
        history.push_back({0.25 * i, sides});
        if (sides.Left < kNoCopy)
            gone = 0;
        else if (sides.Right < kNoCopy)
            gone = 1;
    }
    EXPECT_TRUE(downBlow) << "he never struck at a copy lying down";
    ASSERT_GE(gone, 0) << "no copy vanished; copies (left/right):" << seen;

    // It faded: in the second before it was gone it showed, but with less
    // than half of what it showed before its fade began.
    const double goneAt = history.back().Time;
    const auto count = [&](const Seen& s) { return gone == 0 ? s.Copies.Left : s.Copies.Right; };
    int whole = 0;
    bool partly = false;
    for (const Seen& s : history)
    {
        if (s.Time >= goneAt - 3.0 && s.Time <= goneAt - 1.25)
            whole = std::max(whole, count(s));
        else if (s.Time > goneAt - 1.25 && s.Time < goneAt)
            partly = partly || (count(s) >= kNoCopy && 2 * count(s) < whole);
    }
    EXPECT_GE(whole, 200) << "the copy was not beside him before its fade; copies (left/right):" << seen;
    EXPECT_TRUE(partly) << "the copy went at once, not fading; copies (left/right):" << seen;

    // It is gone for good: not down behind him, not walked off and back; and
    // once its body is removed it leaves the drone list.
    bool left = false;
    std::string marks;
    for (int i = 0; i < 20 && !left; i++)
    {
        const apptest::Screenshot shot = run.Shoot(0.5);
        ASSERT_TRUE(shot.Valid()) << "the game ended; copies (left/right):" << seen;
        if (i < 6)
        {
            ASSERT_TRUE(apptest::Shows(shot, fix::kTrainingHeroColour)) << "he went out of the picture";
            sides = GapsBeside(shot, fix::kBossRoomCopyColour, fix::kTrainingHeroColour).Pixels;
            seen += " " + std::to_string(sides.Left) + "/" + std::to_string(sides.Right);
            EXPECT_LT(gone == 0 ? sides.Left : sides.Right, kNoCopy)
                << "the copy came back; copies (left/right):" << seen;
        }
        ASSERT_TRUE(run.TracedObject(&second));
        char text[40];
        std::snprintf(text, sizeof text, " (%.2f %.2f)", second[0], second[1]);
        marks += text;
        left = atRest(second);
    }
    EXPECT_TRUE(left) << "the dead copy stayed in the drone list; its second place was at" << marks;
    run.Stop();
}
