// The ledge in the running program: in the Training world the hero turns
// toward the ledge, runs at it and jumps, hangs from its edge and climbs up
// onto it. Each step waits for the game's frames, and the checks read the
// hero's orange against the ledge's olive in the same shot, so a camera
// that follows him serves as well as a fixed one.
// Disabled for now: held D with the view turning after him does not bring
// him square to the ledge's face in every run (he can stall against the
// companion on the way), so the run is not yet steady enough to gate on.
#include "ChildRun.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingLedge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using LedgeClock = std::chrono::steady_clock;

// The bounds of the largest patch of the colour in a shot (4-neighbours on a
// grid of 2 pixels), in shot pixels; empty when the colour is not there.
struct LedgePatch
{
    int Left = 0, Top = 0, Right = -1, Bottom = -1, Cells = 0;
    bool Empty() const { return Cells == 0; }
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
    std::string Text() const
    {
        return Empty() ? "none"
                       : std::to_string(Left) + "," + std::to_string(Top) + "-" + std::to_string(Right) + "," +
                             std::to_string(Bottom);
    }
};

bool LedgeIsColour(const apptest::Screenshot& shot, int x, int y, const fix::TrainingColour& colour)
{
    const auto bgr = shot.Pixel(x, y);
    return std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
           std::abs(bgr[0] - colour[2]) <= 24;
}

LedgePatch LedgeLargestPatch(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    const int w = shot.Width() / 2, h = shot.Height() / 2;
    std::vector<char> in(size_t(w) * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            in[size_t(y) * w + x] = LedgeIsColour(shot, 2 * x, 2 * y, colour);
    LedgePatch best;
    std::vector<int> stack;
    for (int start = 0; start < w * h; start++)
    {
        if (!in[size_t(start)])
            continue;
        LedgePatch p{w, h, -1, -1, 0};
        stack.assign(1, start);
        in[size_t(start)] = 0;
        while (!stack.empty())
        {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            p.Left = std::min(p.Left, x), p.Right = std::max(p.Right, x);
            p.Top = std::min(p.Top, y), p.Bottom = std::max(p.Bottom, y);
            p.Cells++;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next)
                if (n[0] >= 0 && n[0] < w && n[1] >= 0 && n[1] < h && in[size_t(n[1]) * w + n[0]])
                {
                    in[size_t(n[1]) * w + n[0]] = 0;
                    stack.push_back(n[1] * w + n[0]);
                }
        }
        if (p.Cells > best.Cells)
            best = {2 * p.Left, 2 * p.Top, 2 * p.Right + 1, 2 * p.Bottom + 1, p.Cells};
    }
    return best;
}

// The ledge's face in the columns just beside the hero (his body hides it
// behind him): its top and bottom rows there, or none when it shows in
// neither.
struct LedgeFace
{
    int Top = -1, Bottom = -1;
    bool Found() const { return Bottom >= 0; }
};

LedgeFace LedgeFaceBeside(const apptest::Screenshot& shot, const LedgePatch& hero)
{
    LedgeFace face;
    for (const int x : {hero.Left - 6, hero.Right + 6})
    {
        if (x < 0 || x >= shot.Width())
            continue;
        for (int y = 0; y < shot.Height(); y++)
            if (LedgeIsColour(shot, x, y, fix::kTrainingLedgeColour))
            {
                face.Top = face.Top < 0 ? y : std::min(face.Top, y);
                face.Bottom = std::max(face.Bottom, y);
            }
    }
    return face;
}
} // namespace

TEST(LedgeRun, DISABLED_TheHeroRunsAtTheLedgeJumpsHangsFromItsEdgeAndClimbsUp)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "LedgeInput.txt");
    apptest::Screenshot shot;
    LedgePatch hero, ledge;
    LedgeFace face;
    std::string seen;
    // Shots until the test holds of the hero, the ledge and its face beside
    // him; false when the game ended or the time ran out.
    const auto until = [&](auto test)
    {
        for (const auto deadline = LedgeClock::now() + std::chrono::seconds(120); LedgeClock::now() < deadline;)
        {
            shot = run.Shoot();
            if (!shot.Valid())
                return false;
            hero = LedgeLargestPatch(shot, fix::kTrainingHeroColour);
            ledge = LedgeLargestPatch(shot, fix::kTrainingLedgeColour);
            face = hero.Empty() ? LedgeFace{} : LedgeFaceBeside(shot, hero);
            seen += " hero " + hero.Text() + " ledge " + ledge.Text() + " face " + std::to_string(face.Top) + "-" +
                    std::to_string(face.Bottom) + ";";
            if (!hero.Empty() && !ledge.Empty() && test())
                return true;
        }
        return false;
    };

    // D turns him (and the view after him) until the ledge stands behind
    // him across the shot.
    run.Keys("0 key down D\n");
    ASSERT_TRUE(until(
        [&]
        {
            return ledge.Left < hero.Left && ledge.Right > hero.Right && ledge.Width() > shot.Width() / 3 &&
                   face.Found();
        }))
        << "the hero never faced the ledge:" << seen;
    // Forward at it: the face beside him, farther from the view than he
    // is, looks nearly as tall as he does once he is close.
    run.Keys("0 key up D\n0 key down W\n");
    seen.clear();
    ASSERT_TRUE(until([&] { return face.Found() && (face.Bottom - face.Top) * 20 > hero.Height() * 17; }))
        << "the hero did not reach the ledge:" << seen;
    run.Keys("0 key down Space\n");
    shot = run.Shoot();
    run.Keys("0 key up Space\n0 key up W\n");

    // Hanging: his feet well above the foot of the face beside him, his
    // top near its top.
    seen.clear();
    const auto hanging = [&]
    {
        const int height = face.Bottom - face.Top;
        return face.Found() && face.Bottom - hero.Bottom > height / 5 && std::abs(hero.Top - face.Top) < height / 2;
    };
    EXPECT_TRUE(until(hanging)) << "the hero never hung from the ledge:" << seen;

    // Up: standing on top, his feet at the top of the face.
    run.Keys("0 key down W\n");
    seen.clear();
    EXPECT_TRUE(until([&] { return face.Found() && hero.Bottom <= face.Top + (face.Bottom - face.Top) / 8; }))
        << "the hero did not climb onto the ledge:" << seen;
    run.Keys("0 key up W\n");
}
