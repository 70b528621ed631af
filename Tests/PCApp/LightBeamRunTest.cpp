// The light-beam room in the running program: the hero walks to the source
// carrier east of the main floor and turns it a quarter with the use key;
// its beam then falls on the mirror, whose reflection lights the receiver,
// and the receiver's door turns open. The beams are line effects of the
// room's lime material.
#include "ChildRun.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "TrainingBeamRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
bool BeamNear(const std::array<uint8_t, 3>& bgr, const fix::TrainingColour& rgb, int margin)
{
    return std::abs(bgr[2] - rgb[0]) <= margin && std::abs(bgr[1] - rgb[1]) <= margin &&
           std::abs(bgr[0] - rgb[2]) <= margin;
}

// The largest patch of the colour (4-neighbours on a grid of 2 pixels):
// its width and height in pixels.
struct BeamPatch
{
    int Width = 0, Height = 0, Cells = 0;
    int Left = 0, Top = 0;
    std::string Text() const { return std::to_string(Width) + "x" + std::to_string(Height); }
};

BeamPatch BeamLargestPatch(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    const int w = shot.Width() / 2, h = shot.Height() / 2;
    std::vector<char> in(size_t(w) * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            in[size_t(y) * w + x] = BeamNear(shot.Pixel(2 * x, 2 * y), colour, 24);
    BeamPatch best;
    std::vector<int> stack;
    for (int start = 0; start < w * h; start++)
    {
        if (!in[size_t(start)])
            continue;
        int left = w, right = -1, top = h, bottom = -1, cells = 0;
        stack.assign(1, start);
        in[size_t(start)] = 0;
        while (!stack.empty())
        {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            cells++;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next)
                if (n[0] >= 0 && n[0] < w && n[1] >= 0 && n[1] < h && in[size_t(n[1]) * w + n[0]])
                {
                    in[size_t(n[1]) * w + n[0]] = 0;
                    stack.push_back(n[1] * w + n[0]);
                }
        }
        if (cells > best.Cells)
            best = {2 * (right - left + 1), 2 * (bottom - top + 1), cells, 2 * left, 2 * top};
    }
    return best;
}

// Pixels of the colour on a grid of 2 in the rectangle (clipped to the
// shot).
int BeamCount(const apptest::Screenshot& shot, const fix::TrainingColour& rgb, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, shot.Height()); y += 2)
        for (int x = std::max(left, 0); x < std::min(right, shot.Width()); x += 2)
            n += BeamNear(shot.Pixel(x, y), rgb, 40);
    return n;
}

// Beam pixels in the strip just left of the receiver, over its height:
// where a beam from the mirror meets its face.
int BeamAtReceiver(const apptest::Screenshot& shot)
{
    const BeamPatch receiver = BeamLargestPatch(shot, fix::kTrainingBeamReceiverColour);
    if (!receiver.Cells)
        return -1;
    return BeamCount(shot, fix::kTrainingBeamColour, receiver.Left - 40, receiver.Top, receiver.Left + 4,
                     receiver.Top + receiver.Height);
}

std::string BeamPlaceText(const apptest::MainActorPlace& p)
{
    char text[96];
    std::snprintf(text, sizeof text, " (%.2f %.2f %.2f facing %.2f %.2f)", p.At[0], p.At[1], p.At[2], p.Facing[0],
                  p.Facing[1]);
    return text;
}
} // namespace

TEST(LightBeamRun, TheHeroTurnsTheSourceAndTheReflectedBeamOpensTheDoor)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "LightBeamInput.txt");
    apptest::HeldKeys keys(run);
    apptest::MainActorPlace place;
    apptest::Screenshot shot;
    std::string seen;
    // A shot a tenth of a game second on, with the hero's place.
    const auto look = [&]
    {
        for (int i = 0; i < 100; i++)
        {
            shot = run.Shoot(0.1);
            if (!shot.Valid())
                return false;
            if (run.MainActor(&place))
            {
                seen = BeamPlaceText(place);
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    // He walks to the stand point beside the source (the keys go by the
    // view, which turns after him).
    const float standX = fix::kTrainingBeamSourceAt[0] - 1.5f,
                standY = fix::kTrainingBeamSourceAt[1] - 1.5f; // on his way east
    // He starts facing away from the room, the view behind him: the key
    // to the view's left turns him east first, so that no wide arc takes
    // him over the plate at the gate.
    keys.Hold("A");
    run.Shoot(0.8);
    bool there = false;
    for (int i = 0; i < 300 && !there && look(); i++)
    {
        // Anywhere within the turner's reach (2.5 m) of the source will do.
        there =
            std::hypot(fix::kTrainingBeamSourceAt[0] - place.At[0], fix::kTrainingBeamSourceAt[1] - place.At[1]) < 2.0f;
        keys.Hold(there ? "" : apptest::SteerKeys(place, standX, standY));
        ASSERT_GT(place.At[2], fix::kTrainingFloorZ - 1.0f) << "he fell:" << seen;
    }
    keys.Hold("");
    ASSERT_TRUE(there) << "he never got to the source: last at" << seen;
    for (int i = 0; i < 10; i++)
        look();
    // Before the turn the source's beam leaves north, toward the view's
    // left: none reaches the receiver, and the door stands shut, its leaf
    // across the view.
    EXPECT_EQ(BeamAtReceiver(shot), 0);
    const BeamPatch shut = BeamLargestPatch(shot, fix::kTrainingBeamDoorColour);
    ASSERT_GT(shut.Height, 40) << "the door is not in view";
    keys.Hold("E");
    look();
    keys.Hold("");
    // The quarter turn takes half a second, the door's a second: the
    // beam from the mirror meets the receiver's face, and the leaf shows
    // its edge.
    int beam = 0;
    BeamPatch open;
    for (int i = 0; i < 40 && (beam < 20 || open.Width > shut.Width / 2) && look(); i++)
    {
        beam = BeamAtReceiver(shot);
        open = BeamLargestPatch(shot, fix::kTrainingBeamDoorColour);
    }
    EXPECT_GE(beam, 20) << "no beam reaches the receiver";
    EXPECT_LE(open.Width, shut.Width / 2) << "the door did not open: " << shut.Text() << " then " << open.Text();
}
