// The area script 2500 in the running program, in the gate yard's west
// half. The hero walks in past the gate's east end along the straight way
// to the plate: the entry sector (the hero's line, she is sent to spot 1),
// the errand sector (she walks to the keyed spot 2506), the plate (its
// door, once open, runs 2500's run 19: she goes to spot 19, then to spot
// 20), then west off the plate event 32's sector (she is led to the keyed
// object 2519, the door). A second test saves at the west yard's save
// point between event 32 and the door, and loads the save.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "SaveBox.h"
#include "ShortShots.h"
#include "SteppedRun.h"
#include "TrainingArea2500.h"
#include "TrainingGateYard.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace run2500
{
// The lines on the companion play where she stands: quieter than a line at
// the listener.
constexpr double kFarLine = 100.0;
// A stride: the game seconds each steering key is held.
constexpr double kStride = 0.3;

// Walks the hero from point to point along the straight lines between them
// in short strides: W, with A or D while his heading is off to one side
// (the keys go by the view, which turns after him), each key let go by the
// game itself after a stride, so a busy machine that keeps this test from
// looking never leaves him running on.
class LineWalk
{
public:
    explicit LineWalk(apptest::SteppedRun& run) : m_Run(run) {}

    // False when he did not get there. With `stop`, a shot it holds of
    // ends the walk there (true).
    bool To(float x, float y, bool (*stop)(const apptest::Screenshot&) = nullptr)
    {
        bool there = false;
        for (int i = 0; i < 150 && !there; i++)
        {
            const apptest::Screenshot shot = m_Run.Shoot(kStride);
            if (!shot.Valid())
                break;
            if (stop && stop(shot))
                return true;
            apptest::MainActorPlace p;
            if (!m_Run.MainActor(&p))
                continue;
            char at[32];
            std::snprintf(at, sizeof at, " (%.1f %.1f)", p.At[0], p.At[1]);
            Seen += at;
            if (!m_Started)
            {
                m_From = {p.At[0], p.At[1]};
                m_Started = true;
            }
            const float lx = x - m_From[0], ly = y - m_From[1], length = std::hypot(lx, ly);
            const float off = std::hypot(x - p.At[0], y - p.At[1]);
            const float along =
                length < 1e-3f ? 0.0f : ((p.At[0] - m_From[0]) * lx + (p.At[1] - m_From[1]) * ly) / length;
            // A point he runs past near enough counts: a stride may carry
            // him over the half metre round it.
            there = off < 0.5f || (off < 1.5f && along > length);
            if (there)
                break;
            // Aim 1.5 m on from his foot on the line.
            const float t = length < 1e-3f ? 1.0f : std::clamp((along + 1.5f) / length, 0.0f, 1.0f);
            // W, with A or D while the aim lies a little to one side; A or D
            // alone, a sharper turn for a shorter stride, while it lies well
            // off (the view turns after him slowly, and W with A or D alone
            // would carry him along beside the line).
            const float ax = m_From[0] + t * lx, ay = m_From[1] + t * ly;
            const float dx = ax - p.At[0], dy = ay - p.At[1], d = std::hypot(dx, dy) + 1e-6f;
            const float side = (p.Facing[0] * dy - p.Facing[1] * dx) / d;
            const float ahead = (p.Facing[0] * dx + p.Facing[1] * dy) / d;
            const bool sharp = ahead < 0.8f;
            std::istringstream keys(sharp ? (side > 0.0f ? "A" : "D") : apptest::SteerKeys(p, ax, ay));
            std::string lines;
            char up[32];
            std::snprintf(up, sizeof up, "+%.2f key up ", sharp ? kStride / 2 : kStride);
            for (std::string k; keys >> k;)
                lines += "0 key down " + k + "\n" + up + k + "\n";
            m_Run.Keys(lines);
        }
        m_From = {x, y};
        return there;
    }

    std::string Seen;

private:
    apptest::SteppedRun& m_Run;
    std::array<float, 2> m_From{};
    bool m_Started = false;
};

// The companion's traced place, kept as text for the failure messages.
class Companion
{
public:
    explicit Companion(apptest::SteppedRun& run) : m_Run(run) {}
    // How far she stands from the point at the last shot.
    float From(const std::array<float, 3>& to)
    {
        std::array<float, 3> at{};
        if (!m_Run.TracedObject(&at))
            return 1e9f;
        char text[32];
        std::snprintf(text, sizeof text, " (%.1f %.1f)", at[0], at[1]);
        Seen += text;
        return std::hypot(at[0] - to[0], at[1] - to[1]);
    }
    // A shot a game second until she stands by the point, at most the
    // seconds given.
    bool Reaches(const std::array<float, 3>& to, int seconds)
    {
        for (int i = 0; i < seconds; i++)
            if (!apptest::ShootAfter(m_Run, 1.0).Valid() || From(to) < 1.0f)
                break;
        return From(to) < 1.0f;
    }

    std::string Seen;

private:
    apptest::SteppedRun& m_Run;
};

// Plays on (at most a minute of the game) until the sound reaches the mark.
double SoundUpTo(apptest::SteppedRun& run, double mark)
{
    for (int i = 0; i < 120 && run.SoundSeconds() < mark; i++)
        if (!run.Shoot(0.5).Valid())
            break;
    return run.SoundSeconds();
}

int BurstsBetween(const std::vector<double>& levels, double from, double to, double quietest)
{
    const auto at = [&](double s)
    { return std::min(levels.size(), static_cast<size_t>(std::max(s, 0.0) / apptest::kToneWindowSeconds)); };
    const std::vector<double> part(levels.begin() + static_cast<std::ptrdiff_t>(at(from)),
                                   levels.begin() + static_cast<std::ptrdiff_t>(at(to)));
    return apptest::CountToneBursts(part, quietest).Count;
}
} // namespace run2500

TEST(Area2500Run, EnteringPlaysTheHerosLineTheErrandSendsHerTo2506AndThePlatesDoorRunsRun19)
{
    apptest::GameFolder folder;
    // Timed against a game behind its sound: the line's marks are read where
    // the sound ran ahead of the game.
    apptest::SteppedRun run(folder, "Area2500Input.txt", apptest::EveryFrameDrawn());
    run.RunFreely();
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed";
    ASSERT_TRUE(apptest::ShootAfter(run, 1.0).Valid());
    run2500::LineWalk walk(run);
    run2500::Companion her(run);
    const auto& entry = fix::kTrainingArea2500EntryCentre;
    const auto& errand = fix::kTrainingArea2500ErrandCentre;

    ASSERT_TRUE(walk.To(fix::kTrainingYardWayX, -10.0f)) << "he was at" << walk.Seen;
    ASSERT_TRUE(walk.To(fix::kTrainingYardWayX, -14.8f)) << "he was at" << walk.Seen;
    std::array<double, 2> marks{};
    marks[0] = run.SoundSeconds();
    ASSERT_TRUE(walk.To(entry[0], entry[1])) << "he was at" << walk.Seen;
    ASSERT_TRUE(apptest::ShootAfter(run, 2.0).Valid());
    marks[1] = run.SoundSeconds();
    ASSERT_TRUE(walk.To(errand[0], errand[1])) << "he was at" << walk.Seen;
    // Run 6 sends her to 2506; five seconds on the area has no spot 16 to
    // send her on to, and she walks on to 2506.
    EXPECT_TRUE(her.Reaches(fix::kTrainingArea2500KeyedSpotAt, 12)) << "she never came to 2506; she was at" << her.Seen;
    // On the plate: its door opens, and once open its event runs 2500's
    // run 19: she goes to spot 19, and 3 s on to spot 20.
    const auto& plate = fix::kTrainingArea2500PlateAt;
    ASSERT_TRUE(walk.To(plate[0], plate[1])) << "he was at" << walk.Seen;
    EXPECT_TRUE(her.Reaches(fix::kTrainingArea2500SpotAt[1], 8)) << "she never came to spot 19; she was at" << her.Seen;
    EXPECT_TRUE(her.Reaches(fix::kTrainingArea2500SpotAt[2], 12))
        << "she never came to spot 20; she was at" << her.Seen;
    // West off the plate: event 32 leads her to the keyed object 2519, the
    // door.
    const auto& event32 = fix::kTrainingArea2500Event32Centre;
    ASSERT_TRUE(walk.To(event32[0], event32[1])) << "he was at" << walk.Seen;
    EXPECT_TRUE(her.Reaches(fix::kTrainingArea2500DoorAt, 10)) << "she never came to the door; she was at" << her.Seen;
    run2500::SoundUpTo(run, marks[1]);
    run.Stop();

    const std::vector<double> levels = apptest::VoiceToneLevels(run.Sound());
    EXPECT_EQ(run2500::BurstsBetween(levels, marks[0], marks[1], run2500::kFarLine), 1)
        << "entering must play the hero's line once";
}

// A save between event 32 (which marks her errand to the door) and the
// door's opening, then a load: the area's first pass puts her back at spot
// 19 and runs run 19 again, so 3 s on she walks to spot 20.
TEST(Area2500Run, ASaveBeforeTheDoorOpensIsTakenUpAgainAtRun19AfterTheLoad)
{
    apptest::GameFolder folder;
    const std::filesystem::path save = folder / "Profiles" / "Player" / "Save0.SAV";
    // Five minutes of the wall clock do not always hold a whole game on a
    // busy machine; the test ends the game itself.
    const std::pair<std::string, std::string> longRun{"VAREK_RUN_SECONDS", "1200"};
    {
        apptest::SteppedRun run(folder, "Area2500SaveInput.txt",
                                {{"VAREK_PROFILE", "Player"}, longRun});
        ASSERT_TRUE(run.WorldShown().Valid()) << "the world never showed";
        ASSERT_TRUE(apptest::ShootAfter(run, 1.0).Valid());
        run2500::LineWalk walk(run);
        const auto& entry = fix::kTrainingArea2500EntryCentre;
        const auto& event32 = fix::kTrainingArea2500Event32Centre;
        const auto& point = fix::kTrainingArea2500SaveSectorCentre;
        ASSERT_TRUE(walk.To(fix::kTrainingYardWayX, -10.0f)) << "he was at" << walk.Seen;
        ASSERT_TRUE(walk.To(fix::kTrainingYardWayX, -14.8f)) << "he was at" << walk.Seen;
        ASSERT_TRUE(walk.To(entry[0], entry[1])) << "he was at" << walk.Seen;
        ASSERT_TRUE(walk.To(event32[0], event32[1])) << "he was at" << walk.Seen;
        // On to the save point until it asks.
        walk.To(point[0], point[1], apptest::SaveBoxShows);
        bool asked = false;
        for (int k = 0; k < 10 && !asked; k++)
            asked = apptest::SaveBoxShows(run.Shoot(0.3));
        ASSERT_TRUE(asked) << "the save point asked nothing; he was at" << walk.Seen;
        ASSERT_TRUE(apptest::SaveAtTheBox(run, save)) << "no save written, or the game did not go on";
        run.Stop();
    }
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        if (e.path().extension() == ".BMP")
            std::filesystem::remove(e.path());

    apptest::SteppedRun again(folder, "Area2500Load.txt",
                              {{"VAREK_PROFILE", "Player"}, {"VAREK_LOAD_SAVE", "0"}, longRun});
    ASSERT_TRUE(again.WorldShown().Valid()) << "the world never showed after the load";
    EXPECT_NE(again.Out().find("Varek: loaded save 0"), std::string::npos) << again.Out();
    run2500::Companion her(again);
    bool at19 = false;
    for (int i = 0; i < 20 && !at19; i++)
        at19 = again.Shoot(0.2).Valid() && her.From(fix::kTrainingArea2500SpotAt[1]) < 1.0f;
    EXPECT_TRUE(at19) << "she was never put back at spot 19; she was at" << her.Seen;
    EXPECT_TRUE(her.Reaches(fix::kTrainingArea2500SpotAt[2], 12)) << "she never came to spot 20; she was at" << her.Seen;
}
