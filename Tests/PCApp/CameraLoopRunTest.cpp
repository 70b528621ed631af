// The follow camera in the running program: the hero walks a loop on the
// Training main floor, steered by his traced place and the camera's in
// fixed strides. The camera keeps him in the middle third of the picture,
// clears its view when the plain wall comes between them (turning round
// him, or cutting to a free point), and cuts with its sound when he walks
// into the gate's camera zone.
#include "SampleSound.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"
#include "VoiceTone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr double kStride = 0.5; // game seconds between steering looks

struct Box
{
    int Left = 800, Top = 600, Right = -1, Bottom = -1;
    bool Any() const { return Right >= 0; }
    int CentreX() const { return (Left + Right) / 2; }
    int Height() const { return Bottom - Top + 1; }
    std::string Text() const
    {
        return "(" + std::to_string(Left) + ", " + std::to_string(Top) + ")-(" + std::to_string(Right) + ", " +
               std::to_string(Bottom) + ")";
    }
};

// Where the colour shows, in 800x600 units on a grid of 2.
Box Find(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    Box box;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            if (apptest::NearColour(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600), colour))
            {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

// The keys that run him toward (x, y): the keys go by the view, which looks
// from the camera toward him; of W, S, A, D and their pairs the one whose
// way lies nearest the aim.
std::string ViewKeys(const apptest::MainActorPlace& hero, const std::array<float, 3>& camera, float x, float y)
{
    float fx = hero.At[0] - camera[0], fy = hero.At[1] - camera[1];
    const float f = std::hypot(fx, fy);
    if (f < 1e-3f)
        return "W";
    fx /= f, fy /= f;
    const float ax = -fy, ay = fx; // A's way: the view's left
    const float dx = x - hero.At[0], dy = y - hero.At[1];
    struct Choice
    {
        const char* Keys;
        float X, Y;
    };
    const Choice choices[] = {{"W", fx, fy},           {"W A", fx + ax, fy + ay}, {"W D", fx - ax, fy - ay},
                              {"A", ax, ay},           {"D", -ax, -ay},           {"S", -fx, -fy},
                              {"S A", ax - fx, ay - fy}, {"S D", -ax - fx, -ay - fy}};
    const Choice* best = &choices[0];
    float bestCos = -2.0f;
    for (const Choice& c : choices)
    {
        const float cosine = (c.X * dx + c.Y * dy) / (std::hypot(c.X, c.Y) * std::hypot(dx, dy) + 1e-6f);
        if (cosine > bestCos)
            bestCos = cosine, best = &c;
    }
    return best->Keys;
}

struct Step
{
    double At; // game seconds since the walk began
    apptest::MainActorPlace Hero;
    std::array<float, 3> Camera{};
    double Sound = 0.0; // seconds of the run's sound mixed by then
    Box Seen;           // where his colour shows
};

// Whether the line from the camera to the hero crosses the plain wall (seen
// from above: the wall is taller than both), his shoulders counted.
bool WallBetween(const Step& s)
{
    const float x0 = s.Camera[0], y0 = s.Camera[1], x1 = s.Hero.At[0], y1 = s.Hero.At[1];
    const float yWall = fix::kTrainingWallY - 0.25f;
    if ((y0 - yWall) * (y1 - yWall) >= 0.0f)
        return false;
    const float x = x0 + (x1 - x0) * (yWall - y0) / (y1 - y0);
    return std::abs(x) < 2.3f;
}

// A shot the stride after the last. On a machine so loaded that the game
// stalls past a shot's wait, the late shot is asked for again; once the game
// has ended each ask fails at once.
apptest::Screenshot Look(apptest::SteppedRun& run, double after)
{
    apptest::Screenshot shot = run.Shoot(after);
    for (int retry = 0; retry < 3 && !shot.Valid(); retry++)
        shot = run.Shoot(0.0);
    return shot;
}

bool InGateZone(const Step& s)
{
    return std::abs(s.Hero.At[0]) < 2.0f && s.Hero.At[1] < fix::kTrainingWallY + 3.0f &&
           s.Hero.At[1] > fix::kTrainingWallY;
}
} // namespace

// From his start he runs to the right of the spawner's sector and on
// between the plain wall and the red one, turns into the gate's camera zone
// and stands there, then runs on past the plain wall and round behind it,
// where he stands with the wall between him and where the camera was.
// Steered by his traced place and the camera's in strides of half a game
// second; the sound file is read between the strides' marks.
TEST(CameraLoopRun, TheCameraKeepsHimInViewPastTheWallAndCutsWithItsSoundIntoTheGate)
{
    apptest::GameFolder folder;
    char camera[16];
    std::snprintf(camera, sizeof camera, "%08x", fix::kTrainingCamera);
    apptest::SteppedRun run(folder, "CameraLoopInput.txt", apptest::SoundByGameClock({{"VAREK_TRACE_OBJECT", camera}}));
    apptest::HeldKeys keys(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";

    struct Waypoint
    {
        float X, Y;
        int Rest; // strides he stands there
    };
    const Waypoint way[] = {{2.8f, -9.2f, 0},  {2.6f, -12.4f, 0}, {1.0f, -12.7f, 2},
                            {2.6f, -13.3f, 0}, {2.6f, -15.0f, 0}, {0.4f, -15.6f, 3}};
    std::vector<Step> steps;
    std::string trail;
    size_t next = 0;
    int resting = 0;
    for (double at = 0.0; next < std::size(way) && at < 16.0; at += kStride)
    {
        const apptest::Screenshot shot = Look(run, at == 0.0 ? 0.0 : kStride);
        ASSERT_TRUE(shot.Valid()) << "no shot at " << at << " s";
        Step step{at, {}, {}, run.SoundSeconds(), Find(shot, fix::kTrainingHeroColour)};
        ASSERT_TRUE(run.MainActor(&step.Hero));
        ASSERT_TRUE(run.TracedObject(&step.Camera)) << "the camera's place is not traced";
        const apptest::MainActorPlace& p = step.Hero;
        char text[96];
        std::snprintf(text, sizeof text, " %.1f:(%.1f %.1f|%.1f %.1f)%s", at, p.At[0], p.At[1], step.Camera[0],
                      step.Camera[1], step.Seen.Text().c_str());
        trail += text;
        if (resting > 0 && --resting == 0)
            next++;
        else if (resting == 0 && std::hypot(way[next].X - p.At[0], way[next].Y - p.At[1]) < 0.9f)
        {
            resting = way[next].Rest;
            if (resting == 0)
                next++;
        }
        keys.Hold(resting == 0 && next < std::size(way) ? ViewKeys(p, step.Camera, way[next].X, way[next].Y) : "");
        steps.push_back(step);
    }
    keys.Hold("");
    const std::string sound = run.Sound();
    run.Stop();
    ASSERT_EQ(next, std::size(way)) << "he did not walk the loop:" << trail;

    // At 2, 4 and 6 s of the walk: in the middle third of the picture.
    for (const double t : {2.0, 4.0, 6.0})
    {
        const Step& s = steps[static_cast<size_t>(t / kStride)];
        EXPECT_TRUE(s.Seen.Any()) << "no hero at " << t << " s:" << trail;
        EXPECT_GE(s.Seen.CentreX(), 800 / 3) << t << " s: " << s.Seen.Text();
        EXPECT_LE(s.Seen.CentreX(), 2 * 800 / 3) << t << " s: " << s.Seen.Text();
    }

    // The plain wall: whenever it hides him the camera clears its view
    // within a second and a half (the hidden-hero turn, the cut after 0.75 s
    // and its blend, seen at half-second strides), and where he stands
    // behind it at the end he shows over the floor, the wall not between.
    int hiddenStrides = 0, mostHidden = 0;
    bool wasBetween = false;
    for (const Step& s : steps)
    {
        hiddenStrides = WallBetween(s) && s.Seen.Height() < 60 ? hiddenStrides + 1 : 0;
        mostHidden = std::max(mostHidden, hiddenStrides);
        wasBetween = wasBetween || WallBetween(s);
    }
    EXPECT_TRUE(wasBetween) << "the plain wall never came between them:" << trail;
    EXPECT_LE(mostHidden, 3) << "the view stayed through the wall:" << trail;
    const Step& behind = steps.back();
    EXPECT_LT(behind.Hero.At[1], fix::kTrainingWallY - 0.5f) << trail;
    EXPECT_FALSE(WallBetween(behind)) << trail;
    // What he carries may cross his trunk when he stands side-on; the wall,
    // taller than he is, would hide all of him.
    EXPECT_GT(behind.Seen.Height(), 60) << "hidden behind the wall: " << behind.Seen.Text();
    EXPECT_GE(behind.Seen.CentreX(), 800 / 3) << behind.Seen.Text();
    EXPECT_LE(behind.Seen.CentreX(), 2 * 800 / 3) << behind.Seen.Text();

    // The gate: the cut's sound is heard once he walks into the gate's zone,
    // within two seconds, and not before.
    size_t entry = 0;
    while (entry < steps.size() && !InGateZone(steps[entry]))
        entry++;
    ASSERT_LT(entry, steps.size()) << "he never walked into the gate's zone:" << trail;
    ASSERT_GT(entry, 0u);
    const std::vector<double> cut = apptest::ToneLevels(sound, fix::kSampleCameraCutHz);
    const auto window = [&](double seconds)
    { return std::min(cut.size(), static_cast<size_t>(seconds / apptest::kToneWindowSeconds)); };
    const size_t before = window(steps[entry - 1].Sound);
    const size_t after = window(steps[std::min(entry + 4, steps.size() - 1)].Sound);
    const double earlier = *std::max_element(cut.begin(), cut.begin() + before);
    const double then = *std::max_element(cut.begin() + before, cut.begin() + after);
    EXPECT_LT(earlier, 500.0) << "a cut was heard before the gate";
    EXPECT_GT(then, 2000.0) << "no cut heard at the gate (sound " << steps[entry - 1].Sound << " to "
                            << steps[std::min(entry + 4, steps.size() - 1)].Sound << " s)";
}
