// The ledge in the running program: in the Training world the hero turns
// toward the ledge, runs at it and jumps up to its edge. Each step waits for
// the game's frames; where he is comes from the game's own report with each
// screenshot, and the picture is read against the ledge beside him in the
// same shot, so a camera that follows him serves as well as a fixed one.
#include "ChildRun.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingLedge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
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

namespace
{
// The keys held.
class LedgeKeys
{
public:
    explicit LedgeKeys(apptest::SteppedRun& run) : m_Run(run) {}
    // The keys named (separated by spaces) held, the others let go.
    void Hold(const std::string& keys)
    {
        std::istringstream words(keys);
        std::set<std::string> wanted{std::istream_iterator<std::string>(words), {}};
        std::string lines;
        for (const std::string& k : m_Held)
            if (!wanted.count(k))
                lines += "0 key up " + k + "\n";
        for (const std::string& k : wanted)
            if (!m_Held.count(k))
                lines += "0 key down " + k + "\n";
        if (!lines.empty())
            m_Run.Keys(lines);
        m_Held = wanted;
    }

private:
    apptest::SteppedRun& m_Run;
    std::set<std::string> m_Held;
};

std::string LedgePlaceText(const apptest::MainActorPlace& p)
{
    char text[96];
    std::snprintf(text, sizeof text, " (%.2f %.2f %.2f facing %.2f %.2f)", p.At[0], p.At[1], p.At[2], p.Facing[0],
                  p.Facing[1]);
    return text;
}
} // namespace

TEST(LedgeRun, TheHeroRunsAtTheLedgeAndJumpsUpToItsEdge)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "LedgeInput.txt");
    LedgeKeys keys(run);
    apptest::MainActorPlace place;
    apptest::Screenshot shot;
    std::string seen;
    // A shot with the hero's place; false when the game ended.
    const auto look = [&]
    {
        for (int i = 0; i < 100; i++)
        {
            shot = run.Shoot();
            if (!shot.Valid())
                return false;
            if (run.MainActor(&place))
            {
                seen += LedgePlaceText(place);
                return true;
            }
        }
        return false;
    };
    const float faceX = fix::kTrainingLedgeCentre[0] + fix::kTrainingLedgeHalf[0];
    const float edgeZ = fix::kTrainingLedgeCentre[2] + fix::kTrainingLedgeHalf[2];
    // Keys held before the world runs are dropped with its first pad read.
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    // He runs at the middle of its face: W, with A or D while his heading
    // is off to one side (the keys go by the view, which turns after him
    // as he runs).
    const float rowY = fix::kTrainingLedgeCentre[1];
    bool there = false;
    for (int i = 0; i < 400 && !there && look(); i++)
    {
        there = place.At[0] < faceX + 1.3f;
        const float dx = faceX + 1.0f - place.At[0], dy = rowY - place.At[1], d = std::hypot(dx, dy);
        const float fx = place.Facing[0], fy = place.Facing[1];
        const float side = (fx * dy - fy * dx) / (d + 1e-6f), ahead = (fx * dx + fy * dy) / (d + 1e-6f);
        keys.Hold(there ? "" : ahead > 0.97f ? "W" : side > 0.0f ? "W A" : "W D");
    }
    keys.Hold("");
    ASSERT_TRUE(there) << "he never got to the ledge:" << seen;
    for (int i = 0; i < 3; i++)
        look();
    // Space: the jump to the edge ahead. At its top his hands take the edge
    // and he is put at the hang point, half a metre out from the face and
    // his hang length below the edge.
    keys.Hold("Space");
    look();
    keys.Hold("");
    seen.clear();
    const auto atHangPoint = [&]
    {
        return std::abs(place.At[0] - (faceX + 0.5f)) < 0.05f && std::abs(place.At[2] - (edgeZ - 1.4f)) < 0.2f;
    };
    bool reached = false;
    for (int i = 0; i < 60 && !reached && look(); i++)
        reached = atHangPoint();
    ASSERT_TRUE(reached) << "his hands never took the edge:" << seen;
    // The picture agrees: his top at the ledge's top beside him, his feet
    // well above its foot. Hanging his hang length below the edge, his head
    // rises 0.4 m over it, a seventh of the 2.8 m face, and more or less
    // with the camera's height: within a fifth of the face.
    const LedgePatch hero = LedgeLargestPatch(shot, fix::kTrainingHeroColour);
    const LedgeFace face = LedgeFaceBeside(shot, hero);
    ASSERT_FALSE(hero.Empty());
    ASSERT_TRUE(face.Found()) << "no ledge beside him: hero " << hero.Text();
    EXPECT_LT(std::abs(hero.Top - face.Top), (face.Bottom - face.Top) / 5)
        << "hero " << hero.Text() << ", face " << face.Top << "-" << face.Bottom;
    EXPECT_LT(hero.Bottom, face.Bottom - (face.Bottom - face.Top) / 4)
        << "hero " << hero.Text() << ", face " << face.Top << "-" << face.Bottom;
}
