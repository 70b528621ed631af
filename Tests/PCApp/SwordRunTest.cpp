// The hero's sword in the running program: in the Training world he wears
// it sheathed, and a left click draws it into his hand, which shows as a
// pose of its own. The camera follows him, so every
// check reads him against himself in the same shot: his joints' places
// relative to his body, the sword's colour beside it.
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "TrainingSword.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using SwordClock = std::chrono::steady_clock;

bool SwordColourNear(const std::array<uint8_t, 3>& bgr, const fix::TrainingColour& colour)
{
    return std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
           std::abs(bgr[0] - colour[2]) <= 24;
}

// The picture's glow blends neighbouring colours: a joint shows as any
// dark pixel, the sword as a strong green (the level's green wall is
// darker and bluer). A few blended pixels do not make a sword.
constexpr int kSwordSeen = 20;
bool SwordJointPixel(const std::array<uint8_t, 3>& bgr)
{
    return std::max({bgr[0], bgr[1], bgr[2]}) <= 90 && bgr[0] + bgr[1] + bgr[2] <= 220;
}

bool SwordBladePixel(const std::array<uint8_t, 3>& bgr)
{
    return bgr[1] >= 205 && bgr[2] <= 120 && bgr[0] <= 50;
}

// The hero in a shot: his body's box on the screen, his joints' cells (on
// a grid of 8 pixels, from his body's top left) within a body width
// beside it and half a width above and below, and how many sword pixels
// show there.
struct SwordHeroView
{
    int Left = 1 << 20, Right = -1, Top = 1 << 20, Bottom = -1;
    std::set<std::pair<int, int>> Joints;
    int SwordPixels = 0;
    std::vector<int> SwordRows; // of its pixels, top to bottom
    bool Any() const { return Right >= 0; }
    // How far down his body the sword's middle row lies, in parts of his
    // height (a few stray pixels of the glow do not move it).
    double SwordDrop() const
    {
        return SwordRows.empty() ? 0.0
                                 : double(SwordRows[SwordRows.size() / 2] - Top) / double(Bottom - Top + 1);
    }
};

SwordHeroView SwordLookAtHero(const apptest::Screenshot& shot)
{
    SwordHeroView v;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            if (SwordColourNear(shot.Pixel(x, y), fix::kTrainingHeroColour))
            {
                v.Left = std::min(v.Left, x), v.Right = std::max(v.Right, x);
                v.Top = std::min(v.Top, y), v.Bottom = std::max(v.Bottom, y);
            }
    if (!v.Any())
        return v;
    const int width = v.Right - v.Left + 1;
    for (int y = std::max(0, v.Top - width / 2); y < std::min(shot.Height(), v.Bottom + width / 2); y += 2)
        for (int x = std::max(0, v.Left - width); x < std::min(shot.Width(), v.Right + width); x += 2)
        {
            const auto bgr = shot.Pixel(x, y);
            if (SwordJointPixel(bgr))
                v.Joints.insert({(x - v.Left) / 8, (y - v.Top) / 8});
            if (SwordBladePixel(bgr))
            {
                v.SwordPixels++;
                v.SwordRows.push_back(y);
            }
        }
    return v;
}

// The action the game told with its last shot; -1 when it told none.
int SwordActionSeen(const apptest::SteppedRun& run)
{
    apptest::MainActorPlace place;
    return run.MainActor(&place) ? place.Action : -1;
}

// The dummy's log lines: the id and the damage of each hurt it took.
struct SwordHurt
{
    unsigned Id = 0;
    double Damage = 0.0;
};

std::vector<SwordHurt> SwordDummyHurts(const apptest::GameFolder& folder)
{
    std::vector<SwordHurt> hurts;
    std::istringstream log(apptest::ReadWhole(folder / "KVT.LOG"));
    for (std::string line; std::getline(log, line);)
    {
        SwordHurt h;
        if (std::sscanf(line.c_str(), "TrainingDummy: hurt id 0x%x damage %lf", &h.Id, &h.Damage) == 2)
            hurts.push_back(h);
    }
    return hurts;
}

// How many joint cells of one view the other lacks, both ways.
size_t SwordPoseDifference(const SwordHeroView& a, const SwordHeroView& b)
{
    size_t n = 0;
    for (const auto& cell : a.Joints)
        n += b.Joints.count(cell) == 0;
    for (const auto& cell : b.Joints)
        n += a.Joints.count(cell) == 0;
    return n;
}
} // namespace

// A left click, held and then let go for a fifth of a second of the game
// (the steps wait for its frames), draws the sword: drawn, he holds a pose
// unlike his standing one, seen against his body; the sword shows beside
// him before, and once drawn it hangs from his hand, lower on his body
// than from the bone high at his side it was sheathed on.
TEST(SwordRun, ALeftClickDrawsTheSword)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "SwordInput.txt");
    // Shots until the world runs with him and his sword in view.
    SwordHeroView idle;
    for (const auto deadline = SwordClock::now() + std::chrono::seconds(120);
         SwordClock::now() < deadline && !(idle.Any() && idle.SwordPixels >= kSwordSeen);)
    {
        const apptest::Screenshot shot = run.Shoot();
        ASSERT_TRUE(shot.Valid()) << "the game ended or gave no picture";
        idle = SwordLookAtHero(shot);
    }
    ASSERT_TRUE(idle.Any()) << "no hero in view";
    ASSERT_GE(idle.SwordPixels, kSwordSeen) << "no sword beside the hero";
    // A shot the seconds given of the game's clock later.
    const auto wait = [&](double seconds) { return run.Shoot(seconds); };
    // The camera settles behind him and he takes orders; standing, he
    // keeps his pose.
    idle = SwordLookAtHero(wait(1.5));
    const SwordHeroView still = SwordLookAtHero(wait(0.2));
    ASSERT_TRUE(idle.Any() && still.Any()) << "no hero in view";
    ASSERT_GE(idle.Joints.size(), 8u) << "his joints do not show";
    EXPECT_LE(SwordPoseDifference(idle, still), idle.Joints.size() / 4) << "he moves while standing";

    run.Keys("0 button down 0\n");
    wait(0.2);
    run.Keys("0 button up 0\n");
    const apptest::Screenshot shot = wait(0.2);
    ASSERT_TRUE(shot.Valid()) << "no picture after the click";
    const SwordHeroView drawn = SwordLookAtHero(shot);
    ASSERT_TRUE(drawn.Any()) << "no hero in view after the click";
    EXPECT_GT(SwordPoseDifference(drawn, idle), idle.Joints.size() / 2) << "the click brought no new pose";
    // His hand takes it a moment into the draw (until then his body may hide
    // it): shots a twentieth of a game second apart, a second at most.
    SwordHeroView inHand = drawn;
    for (int i = 0; i < 20 && inHand.SwordDrop() <= idle.SwordDrop() + 0.15; ++i)
    {
        const apptest::Screenshot next = run.Shoot(0.05);
        ASSERT_TRUE(next.Valid()) << "the game ended or gave no picture";
        if (const SwordHeroView view = SwordLookAtHero(next); view.Any() && view.SwordPixels >= kSwordSeen)
            inHand = view;
    }
    EXPECT_GE(inHand.SwordPixels, kSwordSeen) << "no sword beside the hero after the click";
    EXPECT_GT(inHand.SwordDrop(), idle.SwordDrop() + 0.15)
        << "the sword did not go to his hand: its middle at " << inHand.SwordDrop() << " of his height, sheathed at "
        << idle.SwordDrop();
}

// Beside the dummy with his sword drawn he takes it as his target and
// stands on guard; three left clicks 0.6 s apart then play the first
// three blows of his combo (the game tells the action with each shot),
// and each blow reaches
// the dummy: it logs three hurts of his sword (kind 4, sub-kind 1), with
// the damage of his first sword's front blow. Then the combo ends: he
// goes back to his fight stance, the dummy takes no further blow, and a
// click a while later starts the combo over at its first blow.
TEST(SwordRun, TheComboHitsTheDummyThreeTimes)
{
    apptest::GameFolder folder;
    // Its clicks and shots are timed for a game that plays on between them
    // (from the click that draws the sword); the way to the dummy goes a
    // shot at a time, so that where he stops does not hang on how fast the
    // machine draws.
    apptest::SteppedRun run(folder, "SwordComboInput.txt", apptest::EveryFrameDrawn());
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    apptest::MainActorPlace place;
    const auto look = [&]
    {
        for (int i = 0; i < 100; i++)
        {
            if (!run.Shoot().Valid())
                return false;
            if (run.MainActor(&place))
                return true;
        }
        return false;
    };
    const auto toDummy = [&]
    {
        const float dx = fix::kTrainingDummyX - place.At[0], dy = fix::kTrainingDummyY - place.At[1];
        return std::hypot(dx, dy);
    };
    // He runs at the dummy, steered by where he says he stands (the keys
    // go by the view, which turns after him), and is let go short of it:
    // his stop carries him on. Within 1.2 m his blows reach it; let go at
    // 1.3 m, they fell short.
    std::string held;
    const auto hold = [&](const std::string& keys)
    {
        std::string lines;
        for (const char* k : {"W", "A", "D"})
        {
            const bool was = held.find(k) != std::string::npos, is = keys.find(k) != std::string::npos;
            if (was != is)
                lines += std::string("0 key ") + (is ? "down " : "up ") + k + "\n";
        }
        if (!lines.empty())
            run.Keys(lines);
        held = keys;
    };
    bool near = false;
    std::string seen;
    for (int i = 0; i < 400 && !near && look(); i++)
    {
        char at[48];
        std::snprintf(at, sizeof at, " (%.1f %.1f)", place.At[0], place.At[1]);
        seen += at;
        near = toDummy() < 1.2f;
        const float dx = fix::kTrainingDummyX - place.At[0], dy = fix::kTrainingDummyY - place.At[1], d = toDummy();
        const float side = (place.Facing[0] * dy - place.Facing[1] * dx) / (d + 1e-6f);
        const float ahead = (place.Facing[0] * dx + place.Facing[1] * dy) / (d + 1e-6f);
        // Off to a side, he is sent that way alone and turns to it.
        const std::string turn = side > 0.0f ? "A" : "D";
        hold(near ? "" : ahead > 0.9f ? "W" : turn);
    }
    hold("");
    ASSERT_TRUE(near) << "he never got to the dummy:" << seen << "\n" << run.Err().substr(run.Err().size() > 3000 ? run.Err().size() - 3000 : 0) << run.Out().substr(run.Out().size() > 1500 ? run.Out().size() - 1500 : 0);
    // A click draws the sword; with the dummy near he turns to it on guard.
    run.RunFreely();
    run.Keys("0 button down 0\n+0.1 button up 0\n");
    bool guard = false;
    for (int i = 0; i < 60 && !guard && look(); i++)
        guard = SwordActionSeen(run) == 450;
    ASSERT_TRUE(guard) << "he never stood on guard; action " << SwordActionSeen(run);
    ASSERT_TRUE(look());
    const float distance = toDummy();
    ASSERT_GT(distance, 0.4f) << "he ran into the dummy";
    ASSERT_LT(distance, 1.5f) << "he stopped short of the dummy";
    ASSERT_TRUE(SwordDummyHurts(folder).empty()) << "the dummy was hurt before a blow";

    // The clicks at 1.0, 1.6 and 2.2 s (a tap of the button holds for half
    // a second: a click within it is no new press); a shot in the middle of
    // each blow.
    run.Keys("+1.0 button down 0\n+1.1 button up 0\n+1.6 button down 0\n+1.7 button up 0\n"
             "+2.2 button down 0\n+2.3 button up 0\n");
    const double after[3] = {1.2, 0.6, 0.6};
    for (int blow = 0; blow < 3; blow++)
    {
        const apptest::Screenshot shot = run.Shoot(after[blow]);
        ASSERT_TRUE(shot.Valid()) << "no picture of blow " << blow;
        EXPECT_EQ(SwordActionSeen(run), 598 + blow) << "blow " << blow;
        EXPECT_TRUE(SwordLookAtHero(shot).Any()) << "no hero in view at blow " << blow;
    }

    // The third blow's swing ends (a second and its way back): he stands
    // on guard again and strikes no more until clicked.
    const apptest::Screenshot after3 = run.Shoot(1.6);
    ASSERT_TRUE(after3.Valid()) << "no picture after the combo";
    const int settled = SwordActionSeen(run);
    EXPECT_TRUE(settled < 598 || settled > 603) << "still in the combo: action " << settled;
    const std::vector<SwordHurt> hurts = SwordDummyHurts(folder);
    ASSERT_EQ(hurts.size(), 3u);
    // Each blow's damage: his first sword's front column (a combo blow
    // always strikes from the front sector).
    for (const SwordHurt& h : hurts)
    {
        EXPECT_EQ(h.Id & 0xFF, 0x14u);
        EXPECT_EQ(h.Damage, 20.0);
    }
    ASSERT_TRUE(run.Shoot(2.0).Valid()) << "no picture 2 s after the combo";
    const int later = SwordActionSeen(run);
    EXPECT_EQ(later, 450) << "not back in his fight stance";
    EXPECT_EQ(SwordDummyHurts(folder).size(), 3u) << "he struck again without a click";
    // Long after the stance came back, a click starts the combo over.
    run.Keys("+0.1 button down 0\n+0.2 button up 0\n");
    ASSERT_TRUE(run.Shoot(0.6).Valid()) << "no picture of the new blow";
    EXPECT_EQ(SwordActionSeen(run), 598) << "the combo did not start over";
}

// On guard near the dummy, the stick strafes him at a walk while he keeps
// facing it: W, A and D each take him the way the view gives the key, more
// than a metre in 2.5 s, and he ends each facing it. C then
// puts the sword away: he leaves the fight stance, and W runs him again.
TEST(SwordRun, OnGuardTheStickStrafesHimAndCPutsTheSwordAway)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "SwordStrafeInput.txt", {{"VAREK_TRACE_CAMERA", "1"}});
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    apptest::MainActorPlace place;
    const auto at = [&](double after) { return run.Shoot(after).Valid() && run.MainActor(&place); };
    // The view's sight, flat, at the last shot.
    const auto sight = [&]
    {
        const std::string out = run.Out();
        const size_t line = out.rfind("Varek: camera at ");
        float x = 0.0f, y = 0.0f;
        if (line != std::string::npos)
            std::sscanf(out.c_str() + line, "Varek: camera at %*f %*f %*f facing %f %f", &x, &y);
        const float n = std::hypot(x, y) + 1e-6f;
        return std::array<float, 2>{x / n, y / n};
    };
    const auto toDummy = [&]
    {
        const float dx = fix::kTrainingDummyX - place.At[0], dy = fix::kTrainingDummyY - place.At[1];
        const float d = std::hypot(dx, dy);
        // How straight he faces it: 1 head on.
        return std::make_pair(d, (place.Facing[0] * dx + place.Facing[1] * dy) / (d + 1e-6f));
    };
    // A runs him east, toward the dummy, and he stops short of it; a click
    // draws the sword, a second puts him on guard facing it.
    run.Keys("0 key down A\n+2.2 key up A\n");
    ASSERT_TRUE(at(3.5)) << "he told no place";
    ASSERT_LT(toDummy().first, 3.0f) << "he did not get near the dummy: at " << place.At[0] << " " << place.At[1];
    ASSERT_GT(toDummy().first, 0.8f) << "he ran into the dummy: at " << place.At[0] << " " << place.At[1];
    run.Keys("0 button down 0\n+0.1 button up 0\n+1.0 button down 0\n+1.1 button up 0\n");
    ASSERT_TRUE(at(2.0));
    ASSERT_EQ(place.Action, 450) << "he is not on guard";

    // Each key in turn: the way the view gives it (W its sight, A a quarter
    // turn to its left, D to its right) against where a second of it took
    // him (within 60 degrees: the view and he turn as he goes round the
    // dummy), and how far 2.5 s did.
    const struct
    {
        const char* Key;
        float Cos, Sin; // of the turn from the view's sight
    } keys[] = {{"W", 1.0f, 0.0f}, {"A", 0.0f, 1.0f}, {"D", 0.0f, -1.0f}};
    for (const auto& k : keys)
    {
        const auto view = sight();
        const float wantX = view[0] * k.Cos - view[1] * k.Sin, wantY = view[0] * k.Sin + view[1] * k.Cos;
        const float x0 = place.At[0], y0 = place.At[1];
        run.Keys(std::string("0 key down ") + k.Key + "\n+2.5 key up " + k.Key + "\n");
        ASSERT_TRUE(at(1.0)) << k.Key;
        EXPECT_EQ(place.Action, 452) << k.Key << " does not strafe him";
        const float dx = place.At[0] - x0, dy = place.At[1] - y0;
        EXPECT_GT((dx * wantX + dy * wantY) / (std::hypot(dx, dy) + 1e-6f), 0.5f)
            << k.Key << " took him " << dx << " " << dy << ", the view gives " << wantX << " " << wantY;
        ASSERT_TRUE(at(1.5)) << k.Key;
        EXPECT_GT(std::hypot(place.At[0] - x0, place.At[1] - y0), 1.0f)
            << k.Key << " took him from " << x0 << " " << y0 << " only to " << place.At[0] << " " << place.At[1];
        const auto [distance, facing] = toDummy();
        EXPECT_LT(distance, 6.0f) << k.Key << " took him away from the dummy";
        EXPECT_GT(facing, 0.9f) << k.Key << ": he does not face the dummy";
        ASSERT_TRUE(at(0.5)) << k.Key;
    }

    // C: the sword goes away and he leaves the fight stance; W runs him.
    run.Keys("0 key down C\n+0.1 key up C\n");
    ASSERT_TRUE(at(1.0));
    EXPECT_TRUE(place.Action < 450 || place.Action > 453) << "still in the fight stance: action " << place.Action;
    const float x0 = place.At[0], y0 = place.At[1];
    run.Keys("0 key down W\n+1.5 key up W\n");
    ASSERT_TRUE(at(1.4));
    EXPECT_TRUE(place.Action < 450 || place.Action > 453) << "back in the fight stance: action " << place.Action;
    EXPECT_GT(std::hypot(place.At[0] - x0, place.At[1] - y0), 1.5f) << "W does not run him after C";
}
