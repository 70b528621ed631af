// The area scripts 1100 and S140 in the running program. The hero walks
// through the beam room's west side into the north-east yard, into S140's
// sector (its line 8 s later, once a game), then into 1100's:
// the area enters and hides the cyan objects on the companion's bones 2, 7
// and 9, and its event 6 puts her on its spot 6, with the hero's line 1.5 s
// after and the camera's 3.5 s after he is free. He walks on to the save
// point and saves. A second run loads the save: walking into S140's sector again
// plays nothing.
// A test of its own walks east of that way, into the areas 1400 and S163.
#include "ChildRun.h"
#include "SampleSound.h"
#include "SampleTraining.h"
#include "SaveBox.h"
#include "ShortShots.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingArea1100.h"
#include "TrainingCompanion.h"
#include "TrainingNorthEastAreas.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr char kProfile[] = "Player";

// Pixels of the colour on a grid of 2 (in 800x600 units).
int Pixels(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    int n = 0;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
        {
            const auto bgr = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            n += std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
                         std::abs(bgr[0] - colour[2]) <= 24
                     ? 1
                     : 0;
        }
    return n;
}

// Where the sample voice's tone starts in the sound (seconds), its bursts
// told apart as CountToneBursts does (gaps under 0.3 s join).
std::vector<double> LineStarts(const std::vector<double>& levels)
{
    std::vector<double> starts;
    const int join = static_cast<int>(0.3 / apptest::kToneWindowSeconds);
    int quiet = join;
    for (size_t i = 0; i < levels.size(); i++)
    {
        if (levels[i] < 500.0)
        {
            quiet++;
            continue;
        }
        if (quiet >= join)
            starts.push_back(static_cast<double>(i) * apptest::kToneWindowSeconds);
        quiet = 0;
    }
    return starts;
}

// The tone's bursts from the given second on, joined as LineStarts joins
// them: each its start and its length (seconds).
std::vector<std::pair<double, double>> Bursts(const std::vector<double>& levels, double from)
{
    std::vector<std::pair<double, double>> bursts;
    const int join = static_cast<int>(0.3 / apptest::kToneWindowSeconds);
    int quiet = join;
    for (size_t i = static_cast<size_t>(from / apptest::kToneWindowSeconds); i < levels.size(); i++)
    {
        const double t = static_cast<double>(i) * apptest::kToneWindowSeconds;
        if (levels[i] < 500.0)
        {
            quiet++;
            continue;
        }
        if (quiet >= join)
            bursts.emplace_back(t, 0.0);
        bursts.back().second = t + apptest::kToneWindowSeconds - bursts.back().first;
        quiet = 0;
    }
    return bursts;
}

std::string Text(const std::vector<std::pair<double, double>>& bursts)
{
    std::string s;
    for (const auto& [at, length] : bursts)
        s += " " + std::to_string(at) + "+" + std::to_string(length);
    return s;
}

std::string Text(const std::vector<double>& starts)
{
    std::string s;
    for (double t : starts)
        s += " " + std::to_string(t);
    return s;
}

// One run of the Training world, the hero steered by his traced place.
class Walk
{
public:
    Walk(const apptest::GameFolder& folder, const std::string& input,
         const std::vector<std::pair<std::string, std::string>>& settings)
        : m_Run(folder, input, apptest::SoundByGameClock(settings))
    {
    }
    // The keys pressed for a stride of game seconds and let go by the game
    // itself, so a busy machine that keeps this test from looking never
    // leaves him running on.
    void Stride(const std::string& keys, double seconds)
    {
        char up[32];
        std::snprintf(up, sizeof up, "+%.2f key up ", seconds);
        std::string lines;
        std::istringstream names(keys);
        for (std::string k; names >> k;)
            lines += "0 key down " + k + "\n" + up + k + "\n";
        m_Run.Keys(lines);
    }
    // A shot a tenth of a game second on (or the seconds given), with the
    // hero's place.
    bool Look(double seconds = 0.1)
    {
        for (int i = 0; i < 100; i++)
        {
            m_Shot = m_Run.Shoot(seconds);
            if (!m_Shot.Valid())
                return false;
            if (m_Run.MainActor(&m_Place))
            {
                char at[48];
                std::snprintf(at, sizeof at, " (%.1f %.1f)", m_Place.At[0], m_Place.At[1]);
                m_Seen += at;
                return true;
            }
        }
        return false;
    }
    // How far he stands out of a sector's box on the floor (negative: in).
    float Out(const std::array<float, 3>& centre, const std::array<float, 3>& h) const
    {
        return std::max(std::abs(m_Place.At[0] - centre[0]) - h[0], std::abs(m_Place.At[1] - centre[1]) - h[1]);
    }
    // Runs him past the point (within `reach`) in strides of a fifth of a
    // second.
    bool Via(float x, float y, float reach = 1.2f)
    {
        for (int i = 0; i < 100 && Look(0.2); i++)
        {
            if (std::hypot(m_Place.At[0] - x, m_Place.At[1] - y) < reach)
                return true;
            Stride(apptest::SteerKeys(m_Place, x, y), 0.2);
        }
        return false;
    }
    // The way to the north-east yard: past the spawner's sector, east along
    // the placeholders' row into the beam room's west side, then north to
    // the yard's edge (anywhere near it: the view turns after him slowly and
    // a tight point may be circled); clear of the gate yard's ways and of
    // the beam puzzle.
    bool ToTheYard()
    {
        return Via(3.0f, -8.5f) && Via(fix::kTrainingNorthEastWayX - 0.2f, -9.0f) &&
               Via(fix::kTrainingNorthEastWayX, -15.5f, 2.0f);
    }
    // Runs him into the sector and stops him there; the seconds of sound
    // mixed at the last shot before he stood in it. The sector counts him in
    // once his whole body is: his middle 0.35 m inside its sides.
    double Into(const std::array<float, 3>& centre, const std::array<float, 3>& half)
    {
        double outside = m_Run.SoundSeconds();
        for (int i = 0; i < 150 && Look(); i++)
        {
            if (Out(centre, half) < -0.35f)
                return outside;
            outside = m_Run.SoundSeconds();
            Stride(apptest::SteerKeys(m_Place, centre[0], centre[1]), 0.1);
        }
        return -1.0;
    }
    // Shots half a game second apart until the sound holds a line start
    // after the given second and has been mixed a second and a half past
    // it (at most five minutes: a busy machine may give a game second a
    // minute).
    bool HeardWhole(double from)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(300);
        constexpr size_t kWindowBytes = 44100 / 20 * 4;
        const auto window = static_cast<size_t>(from / apptest::kToneWindowSeconds);
        while (Clock::now() < deadline && m_Run.Shoot(0.5).Valid())
        {
            const std::string sound = m_Run.Sound();
            if (sound.size() <= window * kWindowBytes)
                continue;
            const std::vector<double> starts =
                LineStarts(apptest::VoiceToneLevels(sound.substr(window * kWindowBytes)));
            if (!starts.empty() &&
                m_Run.SoundSeconds() > static_cast<double>(window) * apptest::kToneWindowSeconds + starts[0] + 1.5)
                return true;
        }
        return false;
    }
    // Shots half a game second apart until the sound holds `n` bursts from
    // the given second on and has been mixed two seconds past the last one's
    // end (at most five minutes); the bursts heard.
    std::vector<std::pair<double, double>> BurstsFrom(double from, size_t n)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(300);
        std::vector<std::pair<double, double>> bursts;
        while (Clock::now() < deadline && m_Run.Shoot(0.5).Valid())
        {
            bursts = Bursts(apptest::VoiceToneLevels(m_Run.Sound()), from);
            if (bursts.size() >= n && m_Run.SoundSeconds() > bursts.back().first + bursts.back().second + 2.0)
                break;
        }
        return bursts;
    }
    // The sound's line starts from the given second on, once the sound has
    // been mixed three seconds past the game's last shot.
    std::vector<double> StartsFrom(double from)
    {
        m_Run.Shoot(3.0);
        m_Run.Stop();
        std::vector<double> starts = LineStarts(apptest::VoiceToneLevels(m_Run.Sound()));
        starts.erase(std::remove_if(starts.begin(), starts.end(), [&](double t) { return t < from; }), starts.end());
        return starts;
    }

    apptest::SteppedRun m_Run;
    apptest::MainActorPlace m_Place;
    apptest::Screenshot m_Shot;
    std::string m_Seen;
};
} // namespace

TEST(Area1100Run, EnteringHidesHerBoneObjectsItsLinesComeOnTimeAndS140SpeaksOnceAcrossASave)
{
    apptest::GameFolder folder;
    const std::filesystem::path save = folder / "Profiles" / kProfile / "Save0.SAV";
    // Five minutes of the wall clock do not always hold a whole game on a
    // busy machine; the test ends the game itself.
    const std::pair<std::string, std::string> longRun{"VAREK_RUN_SECONDS", "1200"};
    {
        Walk play(folder, "Area1100Input.txt", {{"VAREK_PROFILE", kProfile}, longRun});
        ASSERT_TRUE(play.m_Run.WorldShown().Valid()) << "the world never showed";
        // Once the world has faded in she stands to his right with her three
        // marks.
        int herPixels = 0, marks = 0;
        for (int i = 0; i < 40 && marks <= 20; i++)
        {
            const apptest::Screenshot before = play.m_Run.Shoot(0.2);
            herPixels = Pixels(before, fix::kTrainingCompanionColour);
            marks = Pixels(before, fix::kTrainingCompanionBoneMarkColour);
        }
        ASSERT_GT(herPixels, 100) << "she is not in view";
        ASSERT_GT(marks, 20) << "no objects on her bones";

        // S140's line comes 8 s after he walks in; lines queue, so it is
        // heard before 1100's are asked for.
        ASSERT_TRUE(play.ToTheYard()) << "he never came to the yard's way; he was at" << play.m_Seen;
        const double inS140 = play.Into(fix::kTrainingS140SectorCentre, fix::kTrainingS140SectorHalf);
        ASSERT_GE(inS140, 0.0) << "he never came into S140's sector; he was at" << play.m_Seen;
        // A game second short of the line: on a busy machine the sound's
        // length may be read well after the shot, the game gone on.
        apptest::ShootAfter(play.m_Run, fix::kTrainingS140LineDelay - 1.5);
        const double beforeS140Line = play.m_Run.SoundSeconds();
        // On a busy machine the sound is mixed behind the game: he stays
        // until the line is heard whole, so that 1100's lines are not
        // skipped for a queue still holding it.
        ASSERT_TRUE(play.HeardWhole(inS140)) << "S140's line was never heard";

        const double in1100 = play.Into(fix::kTrainingArea1100SectorCentre, fix::kTrainingArea1100SectorHalf);
        ASSERT_GE(in1100, 0.0) << "he never came into 1100's sector; he was at" << play.m_Seen;
        // Game seconds after the entry, each a second before a line: the
        // hero's, then the camera's.
        apptest::ShootAfter(play.m_Run, 0.5);
        const double atHeroLine = play.m_Run.SoundSeconds();
        apptest::ShootAfter(play.m_Run, 2.0);
        const double atCameraLine = play.m_Run.SoundSeconds();
        // Event 6 put her on spot 6, ahead of him: in view, unmarked.
        herPixels = 0;
        for (int i = 0; i < 20 && herPixels <= 100 && play.Look(); i++)
        {
            herPixels = Pixels(play.m_Shot, fix::kTrainingCompanionColour);
            marks = Pixels(play.m_Shot, fix::kTrainingCompanionBoneMarkColour);
        }
        ASSERT_GT(herPixels, 100) << "she is not in view after the entry";
        EXPECT_EQ(marks, 0) << "the objects on her bones still show";

        // On to the save point until it asks: "Save the game?", Yes; the
        // save page, its new-save row.
        const auto& to = fix::kTrainingS140SaveSectorCentre;
        bool asked = false;
        for (int i = 0; i < 150 && !asked && play.Look(); i++)
        {
            asked = apptest::SaveBoxShows(play.m_Shot);
            if (!asked)
                play.Stride(apptest::SteerKeys(play.m_Place, to[0], to[1]), 0.1);
        }
        ASSERT_TRUE(asked) << "the save point asked nothing; he was at" << play.m_Seen;
        ASSERT_TRUE(apptest::SaveAtTheBox(play.m_Run, save)) << "no save written, or the game did not go on";

        // S140's line, then the hero's; the camera's waits for the hero to be
        // free (not while he stands idle) and may come after the save.
        const std::vector<double> starts = play.StartsFrom(inS140);
        ASSERT_GE(starts.size(), 2u) << "S140's line and the hero's, from " << inS140 << " s:" << Text(starts)
                                      << "; marks " << beforeS140Line << " " << in1100 << " " << atHeroLine << " "
                                      << atCameraLine;
        EXPECT_LE(starts.size(), 3u) << "a line played twice:" << Text(starts);
        EXPECT_GT(starts[0], beforeS140Line - 0.2) << "S140's line came early:" << Text(starts);
        EXPECT_LT(starts[0], in1100) << Text(starts);
        // The marks are the sound mixed by a game time: a line may be mixed
        // later than the mark after it when the sound runs behind, so they
        // bound the lines from below only.
        EXPECT_GT(starts[1], atHeroLine - 0.2) << "the hero's line came early:" << Text(starts);
        if (starts.size() == 3)
        {
            EXPECT_GT(starts[2], atCameraLine - 0.2) << "the camera's line came early:" << Text(starts);
        }
    }
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        if (e.path().extension() == ".BMP")
            std::filesystem::remove(e.path());

    Walk again(folder, "Area1100Again.txt", {{"VAREK_PROFILE", kProfile}, {"VAREK_LOAD_SAVE", "0"}, longRun});
    ASSERT_TRUE(again.m_Run.WorldShown().Valid()) << "the world never showed after the load";
    EXPECT_NE(again.m_Run.Out().find("Varek: loaded save 0"), std::string::npos) << again.m_Run.Out();
    ASSERT_TRUE(again.ToTheYard()) << "he never came to the yard's way; he was at" << again.m_Seen;
    const double inS140 = again.Into(fix::kTrainingS140SectorCentre, fix::kTrainingS140SectorHalf);
    ASSERT_GE(inS140, 0.0) << "he never came into S140's sector; he was at" << again.m_Seen;
    apptest::ShootAfter(again.m_Run, fix::kTrainingS140LineDelay + 1.5);
    EXPECT_EQ(again.StartsFrom(inS140), std::vector<double>{}) << "S140's line played a second time in the game";
}

// The north-east yard's areas 1400 and S163, entered as the world starts.
// He walks into 1400's sector: its run 0 (the camera's line) and its event
// 0 (the hero's two lines). Then into S163's: event 0 puts her ahead of
// him, event 1 hides the objects on her bones, sends her to the object
// keyed 0 and the hero says three lines, the second 3 s after the first,
// the third 1 s after the second. Line delays count game seconds and the
// sound is mixed by the wall clock: on a busy machine the gaps only grow,
// so they are bounded from below.
TEST(Area1100Run, TheYardsAreas1400AndS163PlayTheirLinesAndS163PutsHerAheadWithoutHerBoneObjects)
{
    apptest::GameFolder folder;
    Walk play(folder, "NorthEastAreasInput.txt", {{"VAREK_RUN_SECONDS", "1200"}});
    ASSERT_TRUE(play.m_Run.WorldShown().Valid()) << "the world never showed";
    int marks = 0;
    for (int i = 0; i < 40 && marks <= 20; i++)
        marks = Pixels(play.m_Run.Shoot(0.2), fix::kTrainingCompanionBoneMarkColour);
    ASSERT_GT(marks, 20) << "no objects on her bones";

    const auto& half = fix::kTrainingNorthEastAreaSectorHalf;
    ASSERT_TRUE(play.ToTheYard() && play.Via(12.5f, -16.5f)) << "he never came to the yard; he was at" << play.m_Seen;
    const double in1400 = play.Into(fix::kTrainingArea1400SectorCentre, half);
    ASSERT_GE(in1400, 0.0) << "he never came into 1400's sector; he was at" << play.m_Seen;
    // A busy machine may join two lines or cut one short: at least two.
    const auto lines1400 = play.BurstsFrom(in1400, 2);
    EXPECT_GE(lines1400.size(), 2u) << "1400's lines from " << in1400 << " s:" << Text(lines1400);

    const double inS163 = play.Into(fix::kTrainingS163SectorCentre, half);
    ASSERT_GE(inS163, 0.0) << "he never came into S163's sector; he was at" << play.m_Seen;
    const auto linesS163 = play.BurstsFrom(inS163, 3);
    ASSERT_EQ(linesS163.size(), 3u) << "S163's lines from " << inS163 << " s:" << Text(linesS163);
    EXPECT_GT(linesS163[1].first - (linesS163[0].first + linesS163[0].second), 2.5) << Text(linesS163);
    EXPECT_GT(linesS163[2].first - (linesS163[1].first + linesS163[1].second), 0.5) << Text(linesS163);

    // She stands ahead of him, put on spot 0 and sent on to the keyed
    // object, her marks gone.
    std::array<float, 3> her{};
    int herPixels = 0;
    for (int i = 0; i < 20 && herPixels <= 100 && play.Look(); i++)
    {
        herPixels = Pixels(play.m_Shot, fix::kTrainingCompanionColour);
        marks = Pixels(play.m_Shot, fix::kTrainingCompanionBoneMarkColour);
    }
    ASSERT_TRUE(play.m_Run.TracedObject(&her)) << "she is not traced";
    const auto& keyed = fix::kTrainingS163KeyedSpotAt;
    EXPECT_LT(std::hypot(her[0] - keyed[0], her[1] - keyed[1]), 2.5f) << "she is at " << her[0] << " " << her[1];
    ASSERT_GT(herPixels, 100) << "she is not in view";
    EXPECT_EQ(marks, 0) << "the objects on her bones still show";
}

// With no line waiting in the voice queue (S140's sector passed by on its
// east side), 1100's lines come as their delays say: the hero's 1.5 s after
// he walks in, and the camera's 3.5 s after the hero's line ends (each delay
// counts from the end of the line before it, and the sample's line lasts
// 1.2 s), so about 4.7 s after the hero's line starts.
TEST(Area1100Run, WithNothingQueuedTheHerosLineComesAfterItsDelayAndTheCamerasAfterItsDelayPastTheHerosEnd)
{
    apptest::GameFolder folder;
    Walk play(folder, "Area1100Timing.txt", {{"VAREK_RUN_SECONDS", "1200"}});
    ASSERT_TRUE(play.m_Run.WorldShown().Valid()) << "the world never showed";
    ASSERT_TRUE(play.ToTheYard() && play.Via(11.8f, -17.5f, 0.8f) && play.Via(11.8f, -21.0f, 0.8f))
        << "he never came to the yard's east side; he was at" << play.m_Seen;
    const double in1100 = play.Into(fix::kTrainingArea1100SectorCentre, fix::kTrainingArea1100SectorHalf);
    ASSERT_GE(in1100, 0.0) << "he never came into 1100's sector; he was at" << play.m_Seen;
    const auto lines = play.BurstsFrom(in1100, 2);
    ASSERT_EQ(lines.size(), 2u) << "1100's lines from " << in1100 << " s:" << Text(lines);
    // The sound is mixed by the frame clock, so game seconds are sound
    // seconds here; the sector takes him in within a few frames of the last
    // shot outside, and the mix runs a little ahead of the shots.
    EXPECT_NEAR(lines[0].first - in1100, fix::kTrainingArea1100HeroLineDelay, 0.4)
        << "the hero's line after he walked in:" << Text(lines);
    // The hero's line is heard whole before the camera's wait begins.
    EXPECT_NEAR(lines[0].second, fix::kSampleVoiceSeconds, 0.15) << Text(lines);
    const double gap = lines[1].first - (lines[0].first + lines[0].second);
    EXPECT_NEAR(gap, fix::kTrainingArea1100CameraLineDelay, 0.2)
        << "the camera's wait after the hero's line:" << Text(lines);
}
