// The light-beam room in the running program: the hero walks to the source
// carrier east of the main floor and turns it a quarter with the use key;
// its beam then falls on the mirror, whose reflection lights the receiver,
// and the receiver's door turns open. The beams are line effects of the
// room's lime material.
#include "ChildRun.h"
#include "HintYardWalk.h"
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
// White pixels of a menu page's title (a band across the top middle of the
// screen, 800x600 units): the save box and the save page show one.
int BeamTitlePixels(const apptest::Screenshot& shot)
{
    int n = 0;
    for (int y = 55; y < 95; y += 2)
        for (int x = 280; x < 520; x += 2)
        {
            const auto [b, g, r] = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            n += b >= 240 && g >= 240 && r >= 240 ? 1 : 0;
        }
    return n;
}

// Whether the file holds the 32-bit word (little-endian).
bool BeamFileHolds(const std::filesystem::path& path, uint32_t word)
{
    const std::string bytes = apptest::ReadWhole(path);
    const char w[4] = {char(word & 0xFF), char(word >> 8 & 0xFF), char(word >> 16 & 0xFF), char(word >> 24)};
    return bytes.find(std::string(w, 4)) != std::string::npos;
}

// One run of the Training world, the hero's place read with each shot.
class BeamRoomRun
{
public:
    BeamRoomRun(const apptest::GameFolder& folder, const std::string& input,
                const std::vector<std::pair<std::string, std::string>>& settings)
        : m_Run(folder, input, WithCameraTrace(settings)), m_Keys(m_Run)
    {
    }
    static std::vector<std::pair<std::string, std::string>>
    WithCameraTrace(std::vector<std::pair<std::string, std::string>> settings)
    {
        settings.emplace_back("VAREK_TRACE_CAMERA", "1");
        return settings;
    }
    // The view's bearing from east (radians), read with a shot a tenth of a
    // second on.
    bool ViewBearing(float* bearing)
    {
        std::array<float, 3> sight{};
        if (!Look() || !apptest::CameraSightFromTrace(m_Run, &sight))
            return false;
        *bearing = std::atan2(sight[1], sight[0]);
        return true;
    }
    // The mouse swings the view round him until it looks east, as the room's
    // door faces: the shut leaf across the view, the open one edge on, and
    // neither behind him. How far a step of the mouse turns it is measured
    // first.
    void LookEast()
    {
        float bearing = 0.0f, after = 0.0f, perStep = 0.0f;
        std::string seen;
        for (int i = 0; i < 12 && ViewBearing(&bearing) && std::fabs(bearing) > 0.05f; i++)
        {
            const int steps = perStep == 0.0f ? 40 : std::clamp(static_cast<int>(-bearing / perStep), -200, 200);
            m_Run.Keys("0 move " + std::to_string(steps) + " 0\n");
            for (int k = 0; k < 4; k++)
                Look();
            if (!ViewBearing(&after))
                break;
            if (perStep == 0.0f && std::fabs(after - bearing) > 0.01f)
                perStep = (after - bearing) / static_cast<float>(steps);
            seen += " " + std::to_string(after);
        }
        ASSERT_TRUE(ViewBearing(&bearing));
        ASSERT_LT(std::fabs(bearing), 0.1f) << "the view does not look east:" << seen;
    }
    // A shot a tenth of a game second on, with the hero's place.
    bool Look()
    {
        for (int i = 0; i < 100; i++)
        {
            m_Shot = m_Run.Shoot(0.1);
            if (!m_Shot.Valid())
                return false;
            if (m_Run.MainActor(&m_Place))
            {
                m_Seen = BeamPlaceText(m_Place);
                return true;
            }
        }
        return false;
    }
    // He walks from the start to the stand point beside the source (the
    // keys go by the view, which turns after him) and stops.
    void WalkToTheSource()
    {
        ASSERT_TRUE(m_Run.WorldShown().Valid()) << "the world did not show the hero";
        const float standX = fix::kTrainingBeamSourceAt[0] - 1.5f,
                    standY = fix::kTrainingBeamSourceAt[1] - 1.5f; // on his way east
        // He starts facing away from the room, the view behind him: the key
        // to the view's left turns him east first, so that no wide arc takes
        // him over the plate at the gate.
        m_Keys.Hold("A");
        m_Run.Shoot(0.8);
        bool there = false;
        for (int i = 0; i < 300 && !there && Look(); i++)
        {
            // Anywhere within the turner's reach (2.5 m) of the source will do.
            there = std::hypot(fix::kTrainingBeamSourceAt[0] - m_Place.At[0],
                               fix::kTrainingBeamSourceAt[1] - m_Place.At[1]) < 2.0f;
            m_Keys.Hold(there ? "" : apptest::SteerKeys(m_Place, standX, standY));
            ASSERT_GT(m_Place.At[2], fix::kTrainingFloorZ - 1.0f) << "he fell:" << m_Seen;
        }
        m_Keys.Hold("");
        ASSERT_TRUE(there) << "he never got to the source: last at" << m_Seen;
        for (int i = 0; i < 10; i++)
            Look();
        // Stopping, he may have run on out of the turner's reach: a few
        // steps back toward the source.
        for (int i = 0; i < 60 && Distance() > 2.2f && Look(); i++)
            m_Keys.Hold(Distance() > 2.2f ? apptest::SteerKeys(m_Place, fix::kTrainingBeamSourceAt[0],
                                                                fix::kTrainingBeamSourceAt[1])
                                          : "");
        m_Keys.Hold("");
        for (int i = 0; i < 5; i++)
            Look();
        ASSERT_LT(Distance(), 2.5f) << "he stopped out of the turner's reach:" << m_Seen;
        LookEast();
    }
    float Distance() const
    {
        return std::hypot(fix::kTrainingBeamSourceAt[0] - m_Place.At[0], fix::kTrainingBeamSourceAt[1] - m_Place.At[1]);
    }
    // Return pressed and let go at the next frame read.
    void PressReturn() { m_Run.Keys("0 key down Return\n0 key up Return\n"); }

    apptest::SteppedRun m_Run;
    apptest::HeldKeys m_Keys;
    apptest::MainActorPlace m_Place;
    apptest::Screenshot m_Shot;
    std::string m_Seen;
};

constexpr char kBeamProfile[] = "Player";
} // namespace

// The hero solves the room; its save point then asks to save, and the
// player saves into a new slot of the run's profile: the file holds the
// puzzle's solved word. A second run goes on from that save: the beam
// reaches the receiver and the door stands open, with no turn of the
// source in that run.
TEST(LightBeamRun, TheHeroTurnsTheSourceTheReflectedBeamOpensTheDoorAndASaveKeepsItSolved)
{
    apptest::GameFolder folder;
    const std::filesystem::path save = folder / "Profiles" / kBeamProfile / "Save0.SAV";
    BeamPatch shut;
    {
        BeamRoomRun play(folder, "LightBeamInput.txt", {{"VAREK_PROFILE", kBeamProfile}});
        ASSERT_NO_FATAL_FAILURE(play.WalkToTheSource());
        // Before the turn the source's beam leaves north, toward the view's
        // left: none reaches the receiver, and the door stands shut, its
        // leaf across the view.
        EXPECT_EQ(BeamAtReceiver(play.m_Shot), 0);
        shut = BeamLargestPatch(play.m_Shot, fix::kTrainingBeamDoorColour);
        ASSERT_GT(shut.Height, 40) << "the door is not in view";
        play.m_Keys.Hold("E");
        play.Look();
        play.m_Keys.Hold("");
        // The quarter turn takes half a second, the door's a second: the
        // beam from the mirror meets the receiver's face, and the leaf shows
        // its edge.
        int beam = 0;
        BeamPatch open;
        for (int i = 0; i < 40 && (beam < 20 || open.Width > shut.Width / 2) && play.Look(); i++)
        {
            beam = BeamAtReceiver(play.m_Shot);
            open = BeamLargestPatch(play.m_Shot, fix::kTrainingBeamDoorColour);
        }
        EXPECT_GE(beam, 20) << "no beam reaches the receiver";
        ASSERT_LE(open.Width, shut.Width / 2) << "the door did not open: " << shut.Text() << " then " << open.Text()
                                              << "; he stood at" << play.m_Seen;

        // The save point's box over the game ("Save the game?", Yes first),
        // then the save page, its new-save row first.
        bool asked = false;
        for (int i = 0; i < 20 && !asked; i++)
            asked = BeamTitlePixels(play.m_Run.Shoot(0.5)) >= 100;
        ASSERT_TRUE(asked) << "the save point asked nothing";
        play.PressReturn();
        play.m_Run.Shoot(0.5);
        play.m_Run.Shoot(0.5);
        play.PressReturn();
        // A Return the page let go by is pressed again, as a player would.
        bool saved = false;
        for (int i = 0; i < 20 && !saved; i++)
        {
            const bool page = BeamTitlePixels(play.m_Run.Shoot(0.5)) >= 100;
            saved = !page && std::filesystem::exists(save);
            if (page && i % 4 == 3)
                play.PressReturn();
        }
        ASSERT_TRUE(saved) << "no save written, or the game did not go on";
        // Running, receiver 0 activated and hit, carriers 0 and 1 lit.
        EXPECT_TRUE(BeamFileHolds(save, 0x80300088u)) << "the save lacks the solved puzzle";
    }
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        if (e.path().extension() == ".BMP")
            std::filesystem::remove(e.path());

    BeamRoomRun again(folder, "LightBeamAgain.txt", {{"VAREK_PROFILE", kBeamProfile}, {"VAREK_LOAD_SAVE", "0"}});
    ASSERT_NO_FATAL_FAILURE(again.WalkToTheSource());
    EXPECT_NE(again.m_Run.Out().find("Varek: loaded save 0"), std::string::npos) << again.m_Run.Out();
    int beam = 0;
    BeamPatch door;
    for (int i = 0; i < 10 && (beam < 20 || door.Width > shut.Width / 2) && again.Look(); i++)
    {
        beam = BeamAtReceiver(again.m_Shot);
        door = BeamLargestPatch(again.m_Shot, fix::kTrainingBeamDoorColour);
    }
    EXPECT_GE(beam, 20) << "after the load no beam reaches the receiver";
    EXPECT_LE(door.Width, shut.Width / 2) << "after the load the door is shut: " << shut.Text() << " then "
                                          << door.Text() << "; he stood at" << again.m_Seen;
}
