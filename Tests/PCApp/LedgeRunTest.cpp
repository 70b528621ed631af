// The ledge in the running program: in the Training world the hero turns
// toward the ledge, runs at it and jumps up to its edge, hangs there,
// shimmies along it, climbs up, and walks off its back down the 6 m drop
// to the lower floor and over the pool's water edge. Each step waits for
// the game's frames; where he is comes from the game's own report with
// each screenshot, and the picture is read against the ledge beside him in
// the same shot, so a camera that follows him serves as well as a fixed one.
#include "ChildRun.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingDrop.h"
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

LedgeFace LedgeFaceBeside(const apptest::Screenshot& shot, const LedgePatch& hero, int reach = 6)
{
    LedgeFace face;
    for (const int x : {hero.Left - reach, hero.Right + reach})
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
// Whether the colour shows within a few rows under his feet, across his
// width: what he stands on (the small objects he carries at his feet may
// hide some of it).
bool LedgeUnderFeet(const apptest::Screenshot& shot, const LedgePatch& hero, const fix::TrainingColour& colour)
{
    for (int y = hero.Bottom + 1; y < std::min(hero.Bottom + 16, shot.Height()); y++)
        for (int x = std::max(hero.Left, 0); x <= std::min(hero.Right, shot.Width() - 1); x++)
            if (LedgeIsColour(shot, x, y, colour))
                return true;
    return false;
}
// The picture of him hanging: he reaches over the ledge's top beside him,
// his feet below it and well above its foot. (How far his head shows over
// the top goes with the camera's height: he hangs half a metre nearer to
// it than the face.)
void LedgeHangsInThePicture(const apptest::Screenshot& shot, const char* when, int reach = 6)
{
    const LedgePatch hero = LedgeLargestPatch(shot, fix::kTrainingHeroColour);
    // The nearest columns beside him (within the reach) that show the face:
    // at a corner the camera may see him past its edge.
    LedgeFace face = LedgeFaceBeside(shot, hero);
    for (int r = 8; r <= reach && !face.Found(); r += 2)
        face = LedgeFaceBeside(shot, hero, r);
    ASSERT_FALSE(hero.Empty()) << when;
    ASSERT_TRUE(face.Found()) << when << ": no ledge beside him: hero " << hero.Text();
    EXPECT_LT(hero.Top, face.Top) << when << ": hero " << hero.Text() << ", face " << face.Top << "-" << face.Bottom;
    EXPECT_GT(hero.Bottom, face.Top) << when << ": hero " << hero.Text() << ", face " << face.Top << "-"
                                     << face.Bottom;
    EXPECT_LT(hero.Bottom, face.Bottom - (face.Bottom - face.Top) / 4)
        << when << ": hero " << hero.Text() << ", face " << face.Top << "-" << face.Bottom;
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

TEST(LedgeRun, TheHeroHangsShimmiesClimbsUpAndDropsOffTheBack)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "LedgeInput.txt");
    LedgeKeys keys(run);
    apptest::MainActorPlace place;
    apptest::Screenshot shot;
    std::string seen;
    // A shot with the hero's place, `after` game seconds on; false when the
    // game ended.
    const auto look = [&](double after = 0.0)
    {
        for (int i = 0; i < 100; i++)
        {
            shot = run.Shoot(after);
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
    // Steers him (W, with A or D while his heading is off to one side: the
    // keys go by the view, which turns after him) toward the point until he
    // is within reach of it or `done` holds; false when neither came.
    const auto steer = [&](float x, float y, float reach, const auto& done, double step = 0.0)
    {
        for (int i = 0; i < 400 && look(step); i++)
        {
            const float dx = x - place.At[0], dy = y - place.At[1], d = std::hypot(dx, dy);
            if (d < reach || done())
            {
                keys.Hold("");
                return true;
            }
            const float fx = place.Facing[0], fy = place.Facing[1];
            const float side = (fx * dy - fy * dx) / (d + 1e-6f), ahead = (fx * dx + fy * dy) / (d + 1e-6f);
            keys.Hold(ahead > 0.97f ? "W" : side > 0.0f ? "W A" : "W D");
        }
        keys.Hold("");
        return false;
    };
    const float faceX = fix::kTrainingLedgeCentre[0] + fix::kTrainingLedgeHalf[0];
    const float edgeZ = fix::kTrainingLedgeCentre[2] + fix::kTrainingLedgeHalf[2];
    // Keys held before the world runs are dropped with its first pad read.
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    // He runs at the middle of its face.
    const float rowY = fix::kTrainingLedgeCentre[1];
    ASSERT_TRUE(steer(faceX + 1.0f, rowY, 0.3f, [&] { return place.At[0] < faceX + 1.3f; }))
        << "he never got to the ledge:" << seen;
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
    // His hang actions switch his gravity off: a second later he still
    // hangs there.
    ASSERT_TRUE(look(1.0));
    ASSERT_TRUE(atHangPoint()) << "he did not stay hanging:" << seen;
    const auto hangsInThePicture = [&](const char* when) { LedgeHangsInThePicture(shot, when); };
    hangsInThePicture("hanging");
    // A held to one side: he shimmies along the edge, his hands on it.
    const float hangY = place.At[1];
    seen.clear();
    keys.Hold("A");
    bool moved = false;
    for (int i = 0; i < 60 && !moved && look(0.1); i++)
        moved = std::abs(place.At[1] - hangY) > 0.6f;
    keys.Hold("");
    ASSERT_TRUE(moved) << "he did not shimmy along the edge:" << seen;
    ASSERT_TRUE(look(0.5));
    EXPECT_TRUE(atHangPoint()) << "he left the edge as he shimmied:" << seen;
    EXPECT_GT(std::abs(place.At[1] - hangY), 0.6f) << seen;
    hangsInThePicture("after the shimmy");
    // W, the stick toward the wall, then Space with it: he climbs up and
    // stands on top, in from the edge. (Space with the stick away from the
    // wall kicks him off backwards; a stick let go may still count as that
    // for a moment.)
    seen.clear();
    keys.Hold("W");
    ASSERT_TRUE(look(0.3));
    keys.Hold("W Space");
    look();
    keys.Hold("");
    bool onTop = false;
    for (int i = 0; i < 60 && !onTop && look(0.1); i++)
        onTop = std::abs(place.At[2] - edgeZ) < 0.1f && place.At[0] < faceX - 0.2f;
    ASSERT_TRUE(onTop) << "he never stood on top:" << seen;
    ASSERT_TRUE(look(0.5));
    EXPECT_LT(std::abs(place.At[2] - edgeZ), 0.1f) << "he did not stay on top:" << seen;
    {
        // The picture: the ledge's top under his feet, and most of him above
        // the olive beside him (hanging, his top was level with it).
        const LedgePatch hero = LedgeLargestPatch(shot, fix::kTrainingHeroColour);
        ASSERT_FALSE(hero.Empty());
        const LedgeFace face = LedgeFaceBeside(shot, hero);
        ASSERT_TRUE(face.Found()) << "no ledge beside him on top: hero " << hero.Text();
        EXPECT_TRUE(LedgeUnderFeet(shot, hero, fix::kTrainingLedgeColour)) << "hero " << hero.Text();
        EXPECT_LT(hero.Top, face.Top - hero.Height() / 2) << "hero " << hero.Text() << ", olive from " << face.Top;
    }
    // West over the back of the ledge: a 6 m drop to the lower floor, where
    // he lands, stays on his feet and walks on to the pool's shore and over
    // its water edge, which holds nothing for a hero who is not hurt.
    seen.clear();
    const float backX = fix::kTrainingLedgeCentre[0] - fix::kTrainingLedgeHalf[0];
    ASSERT_TRUE(steer(
        fix::kTrainingDropShoreX + 1.0f, place.At[1], 0.5f,
        [&] { return place.At[0] < backX && std::abs(place.At[2] - fix::kTrainingDropZ) < 0.05f; }, 0.1))
        << "he never came down on the lower floor:" << seen;
    ASSERT_TRUE(look(1.0));
    EXPECT_LT(std::abs(place.At[2] - fix::kTrainingDropZ), 0.05f) << "he did not stay down there:" << seen;
    {
        const LedgePatch hero = LedgeLargestPatch(shot, fix::kTrainingHeroColour);
        ASSERT_FALSE(hero.Empty()) << "he is gone after the fall";
        EXPECT_TRUE(LedgeUnderFeet(shot, hero, fix::kTrainingDropFloorColour)) << "hero " << hero.Text();
    }
    // Over the shore in strides the game itself ends after 0.4 s: the pool
    // ends 4 m on with nothing beyond, and keys held until this test next
    // looks would walk him off the world should a busy machine keep it
    // from looking for some game seconds.
    seen.clear();
    keys.Hold("");
    const float shoreY = place.At[1];
    bool over = false;
    for (int i = 0; i < 60 && !over && look(0.4); i++)
    {
        over = place.At[0] < fix::kTrainingDropShoreX - 1.0f;
        if (over)
            break;
        std::istringstream stride(apptest::SteerKeys(place, fix::kTrainingDropShoreX - 1.5f, shoreY));
        std::string lines;
        for (std::string k; stride >> k;)
            lines += "0 key down " + k + "\n+0.4 key up " + k + "\n";
        run.Keys(lines);
    }
    ASSERT_TRUE(over) << "he never walked over the shore:" << seen;
    EXPECT_LT(std::abs(place.At[2] - fix::kTrainingDropZ), 0.05f) << "the water edge took him:" << seen;
    // Hanging, shimmying and climbing, the edge's sound value went to his
    // sound record without a word on standard error (the launcher's word on
    // a game slowed by a loaded machine aside).
    EXPECT_EQ(run.Err().find("SoundParam"), std::string::npos) << run.Err().substr(0, 400);
}

// The ledge's corner: he hangs a little short of the end of its face, and
// held to that side he shimmies to the corner, turns round it and hangs
// from the edge of the end face, facing it.
TEST(LedgeRun, TheHeroShimmiesRoundTheLedgesCorner)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "LedgeCornerInput.txt");
    LedgeKeys keys(run);
    apptest::MainActorPlace place;
    apptest::Screenshot shot;
    std::string seen;
    const auto look = [&](double after = 0.0)
    {
        for (int i = 0; i < 100; i++)
        {
            shot = run.Shoot(after);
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
    const float backX = fix::kTrainingLedgeCentre[0] - fix::kTrainingLedgeHalf[0];
    const float endY = fix::kTrainingLedgeCentre[1] - fix::kTrainingLedgeHalf[1];
    const float hangZ = fix::kTrainingLedgeCentre[2] + fix::kTrainingLedgeHalf[2] - 1.4f;
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    // He runs at the face a little short of its end.
    const float toX = faceX + 1.0f, toY = endY + 1.2f;
    bool there = false;
    for (int i = 0; i < 200 && !there && look(0.1); i++)
    {
        there = std::hypot(toX - place.At[0], toY - place.At[1]) < 0.3f || place.At[0] < faceX + 1.3f;
        keys.Hold(there ? "" : apptest::SteerKeys(place, toX, toY));
    }
    ASSERT_TRUE(there) << "he never got to the ledge's end:" << seen;
    for (int i = 0; i < 3; i++)
        look();
    // Space: the jump up to the edge; pressed again should he still stand
    // after a second (a press in the last steps of his stop goes unseen).
    seen.clear();
    const auto hangs = [&] { return std::abs(place.At[2] - hangZ) < 0.2f; };
    bool reached = false;
    for (int press = 0; press < 3 && !reached; press++)
    {
        if (std::abs(place.At[2] - fix::kTrainingFloorZ) < 0.05f)
        {
            keys.Hold("Space");
            look();
            keys.Hold("");
        }
        for (int i = 0; i < 15 && !reached && look(0.1); i++)
            reached = hangs() && std::abs(place.At[0] - (faceX + 0.5f)) < 0.05f;
    }
    ASSERT_TRUE(reached) << "his hands never took the edge:" << seen;
    const float startY = place.At[1];
    ASSERT_GT(startY, endY + 0.5f) << "he hangs too near the corner to shimmy to it:" << seen;
    // A, to his left: along the face to the corner and round it. He hangs
    // all the way (never lower than his hang height by much).
    seen.clear();
    keys.Hold("A");
    bool round = false, held = true;
    for (int i = 0; i < 80 && !round && look(0.1); i++)
    {
        held = held && hangs();
        round = place.At[1] < endY - 0.3f && place.At[0] < faceX - 0.2f;
    }
    keys.Hold("");
    ASSERT_TRUE(round) << "he did not go round the corner:" << seen;
    EXPECT_TRUE(held) << "he left his hang height on the way:" << seen;
    // Let go of the stick, he stays on the end face's edge: half a metre
    // out from it, over the block, facing it (+y).
    ASSERT_TRUE(look(1.0));
    EXPECT_TRUE(hangs()) << seen;
    EXPECT_NEAR(place.At[1], endY - 0.5f, 0.1f) << seen;
    EXPECT_GT(place.At[0], backX) << seen;
    EXPECT_LT(place.At[0], faceX - 0.2f) << seen;
    EXPECT_GT(place.Facing[1], 0.9f) << seen;
    LedgeHangsInThePicture(shot, "round the corner", 40);
}
