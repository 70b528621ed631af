// The interactive objects in the running program: in the Training world
// the hero walks onto the pressure plate, the door behind it turns open,
// and when he walks off again it closes; the handle he carries drives the
// lever to its limit on his way, which opens the lever's door, and the
// run's sound file holds the lever's reach before the door's opening. A
// world list that places him elsewhere as it starts leaves the lever alone.
#include "ChildRun.h"
#include "CompanionCourse.h"
#include "SteppedRun.h"
#include "SampleSound.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "TrainingObjects.h"
#include "VoiceTone.h"
#include "YardStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The largest patch of the colour in a shot (4-neighbours on a grid of 2
// pixels): a door leaf is one patch, so other things of a like colour
// elsewhere in the view (the level's cyan block in its shade) do not count.
struct DoorPatch
{
    int Width = 0, Height = 0, Cells = 0;
    // Width over height: a closed leaf faces the view, an open one shows
    // its edge, however near the camera stands.
    double Shape() const { return Height > 0 ? double(Width) / Height : 0.0; }
};

DoorPatch DoorLargestPatch(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    const int w = shot.Width() / 2, h = shot.Height() / 2;
    std::vector<char> in(size_t(w) * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const auto bgr = shot.Pixel(2 * x, 2 * y);
            in[size_t(y) * w + x] = std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
                                    std::abs(bgr[0] - colour[2]) <= 24;
        }
    DoorPatch best;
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
            best = {2 * (right - left + 1), 2 * (bottom - top + 1), cells};
    }
    return best;
}

// The first 10 ms window of the run's sound file (16-bit stereo at 44100
// Hz, both channels) in which the tone is heard; -1 when it never is.
int DoorFirstWindowOf(const std::string& raw, double hz)
{
    // Windows of 10 ms: the sound follows the game's frames, and the door's
    // sound starts a frame or two after the lever's.
    constexpr size_t kFrameBytes = 4, kRate = 44100, kWindow = kRate / 100;
    constexpr double kHeard = 500.0; // a tone of the sample plays at some thousands
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    int window = 0;
    for (size_t start = 0; (start + kWindow) * kFrameBytes <= raw.size(); start += kWindow, window++)
    {
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = start; i < start + kWindow; ++i)
        {
            double x = 0.0;
            for (size_t c = 0; c < 2; c++)
            {
                const auto lo = static_cast<uint8_t>(raw[i * kFrameBytes + 2 * c]);
                const auto hi = static_cast<uint8_t>(raw[i * kFrameBytes + 2 * c + 1]);
                x += static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8)) / 2.0;
            }
            const double s = x + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        if (std::sqrt(std::max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) / kWindow >= kHeard)
            return window;
    }
    return -1;
}
} // namespace

// Steps wait for the game's frames (a busy machine runs the world's clock
// well behind the wall's), and nothing is asked of the view but to show
// both doors: a camera that follows the hero serves as well.
TEST(DoorRun, ThePlateOpensTheDoorBehindItAndTheCarriedHandleOpensTheLeversDoor)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "DoorInput.txt", apptest::SoundByGameClock());
    const auto size = [](const DoorPatch& p) { return std::to_string(p.Width) + "x" + std::to_string(p.Height); };
    apptest::Screenshot shot;
    // Shots until the test holds of the plate's door; false when the game
    // ended or the shots ran out. Its shapes so far for the failure message.
    // A shot is a game frame: the budget counts frames, not the wall's
    // seconds, which a loaded machine spends many more of on each frame.
    constexpr int kMostShots = 3000;
    std::string seen;
    const auto until = [&](auto test)
    {
        for (int shots = 0; shots < kMostShots; shots++)
        {
            shot = run.Shoot();
            if (!shot.Valid())
                return false;
            const DoorPatch door = DoorLargestPatch(shot, fix::kTrainingPlateDoorColour);
            seen += " " + size(door);
            if (test(door))
                return true;
        }
        return false;
    };

    // A leaf's own proportions, width over height: a closed one shows about
    // them (its top half, when the hero stands before it), an open one its
    // edge only.
    constexpr double kLeaf = fix::kTrainingLeafWidth / fix::kTrainingLeafHeight;
    // Both doors shut once the world shows.
    ASSERT_TRUE(until([](const DoorPatch& door) { return door.Height > 40; })) << "the plate's door never shows";
    const DoorPatch door = DoorLargestPatch(shot, fix::kTrainingPlateDoorColour);
    const DoorPatch leverDoor = DoorLargestPatch(shot, fix::kTrainingLeverDoorColour);
    ASSERT_GT(door.Shape(), kLeaf / 2) << size(door);
    ASSERT_GT(leverDoor.Height, 40) << "the lever's door is not in view";

    // Forward onto the plate: its door turns open.
    run.Keys("0 key down W\n");
    EXPECT_TRUE(until([&](const DoorPatch& d) { return d.Shape() < kLeaf / 4; }))
        << "the plate's door did not open: " << size(door) << " then" << seen;
    // Back off it: the door closes again.
    run.Keys("0 key up W\n0 key down S\n");
    seen.clear();
    EXPECT_TRUE(until([&](const DoorPatch& d) { return d.Shape() > kLeaf / 2; }))
        << "the plate's door did not close: " << size(door) << " then" << seen;
    run.Keys("0 key up S\n");

    // The handle fired a metre into the walk: the lever's door stays open,
    // seen edge on, and the lever's reach sounded before the door's opening.
    const DoorPatch leverOpen = DoorLargestPatch(run.Shoot(), fix::kTrainingLeverDoorColour);
    // Seen from aside, an open leaf shows some of its face: less than 60%
    // of the shape it had shut.
    EXPECT_LT(leverOpen.Shape(), leverDoor.Shape() * 0.6)
        << "the lever's door is not open: " << size(leverDoor) << " then " << size(leverOpen);
    const std::string mix = run.Sound();
    const int reach = DoorFirstWindowOf(mix, fix::kSampleChimeHz), opens = DoorFirstWindowOf(mix, fix::kSampleBellHz);
    EXPECT_GE(reach, 0) << "no reach sound of the lever";
    EXPECT_GT(opens, reach) << "the door's sound (window " << opens << ") does not follow the lever's (" << reach
                            << ")";
}

// A world list that starts him away from the Training start (a yard's
// start point, the companion course's) places him there: that is no walk,
// and the handle he carries must not drive the lever. The first seconds'
// sound holds neither the lever's reach nor its door's opening, however
// far off (a sound far off still reads well above no tone's level).
TEST(DoorRun, BeingPlacedAtAYardsStartLeavesTheLeverAlone)
{
    for (const char* list : {fix::kLiftYardStart.Name, fix::kCompanionCourseName})
    {
        apptest::GameFolder folder;
        apptest::SteppedRun run(folder, "DoorYardInput.txt",
                                apptest::SoundByGameClock({{"VAREK_START_LIST", list}}));
        ASSERT_TRUE(run.WorldShown().Valid()) << list << ": the world never showed";
        ASSERT_TRUE(run.Shoot(3.0).Valid()) << list;
        run.Stop();
        const std::string sound = run.Sound();
        ASSERT_GT(sound.size(), 44100u * 4u * 2u) << list << ": too little sound";
        constexpr double kAnyTone = 100.0;
        EXPECT_LT(apptest::FirstHeld(apptest::ToneLevels(sound, fix::kSampleChimeHz), kAnyTone), 0.0)
            << list << ": the lever sounded its reach";
        EXPECT_LT(apptest::FirstHeld(apptest::ToneLevels(sound, fix::kSampleBellHz), kAnyTone), 0.0)
            << list << ": the lever's door sounded its opening";
    }
}
