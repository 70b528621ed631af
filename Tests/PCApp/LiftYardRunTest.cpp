// The lift yard in the running program: the hero starts on the walkway
// north of the yard (its world list) and runs into it, takes the lever by its
// arm and turns it to its stop (the fountain's debris flies, the use point
// beside the lift is used and gone 2.5 s later), then steps onto the lift,
// which carries him up its shaft to the ledge high above the Training world.
#include "ChildRun.h"
#include "HintYardWalk.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingCamera.h"
#include "TrainingLiftYard.h"
#include "YardStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr int kLiftYardLeverPush = 278;

// Pixels of the colour in the shot (within the driver's filtering). With
// `shaded`, also the colour darkened down to 0.6 of itself: each face of a
// lit box takes its own share of the light, and from the side only its
// darker faces may show.
int LiftYardPixels(const apptest::Screenshot& shot, const fix::TrainingColour& rgb, bool shaded = false)
{
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    const float norm = r * r + g * g + b * b;
    int n = 0;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
        {
            // Blue, green, red.
            const auto p = shot.Pixel(x, y);
            float k = 1.0f;
            if (shaded)
                k = std::clamp((p[2] * r + p[1] * g + p[0] * b) / norm, 0.6f, 1.0f);
            if (std::abs(p[2] - k * r) <= 12.0f && std::abs(p[1] - k * g) <= 12.0f && std::abs(p[0] - k * b) <= 12.0f)
                n++;
        }
    return n;
}

// The yard walk, asking again for a shot a busy machine gave too late
// rather than taking the game for gone; the actions seen go in the trace.
class LiftYardWalk : public apptest::YardWalk
{
public:
    explicit LiftYardWalk(apptest::SteppedRun& run) : YardWalk(run), m_Keys(run) {}
    bool Look(double after) override
    {
        for (int misses = 0; misses <= 4; misses++, after = 0.0)
        {
            Clock += after;
            if (YardWalk::Look(after))
            {
                char camera[48];
                std::snprintf(camera, sizeof camera, " a%d c(%.1f %.1f)", Place.Action, Camera[0], Camera[1]);
                Seen += camera;
                Glow = LiftYardPixels(Shot, fix::kTrainingLiftUsePointColour, true);
                if (UsePointInView())
                {
                    Seen += " glow " + std::to_string(Glow);
                    if (Clock >= GoneFrom)
                        LateViews++, LateGlows += Glow >= 3;
                }
                return true;
            }
        }
        return false;
    }
    // Whether the use point lies well inside the view (the camera looks at
    // him) and not just behind him.
    bool UsePointInView() const
    {
        const auto& u = fix::kTrainingLiftUsePointAt;
        const float fx = Place.At[0] - Camera[0], fy = Place.At[1] - Camera[1];
        const float ux = u[0] - Camera[0], uy = u[1] - Camera[1];
        const float f = std::hypot(fx, fy), d = std::hypot(ux, uy);
        // Risen more than a metre over it on the lift, he looks past it.
        if (f < 0.5f || d < 1.0f || d > 20.0f || Place.At[2] > u[2] + 1.0f)
            return false;
        const float cosine = (fx * ux + fy * uy) / (f * d);
        return cosine > std::cos(0.4f) && (d < f || cosine < std::cos(0.1f));
    }
    // The grab is the pad's action 5: the right mouse button.
    void Grab(bool held) { m_Run.Keys(held ? "0 button down 1\n" : "0 button up 1\n"); }
    // Holds the keys that push the stick the way he faces, as the view
    // stands (they go by the view); none when `push` is false.
    void PushAhead(bool push)
    {
        const float x = Place.At[0] + 2.0f * Place.Facing[0], y = Place.At[1] + 2.0f * Place.Facing[1];
        m_Keys.Hold(push ? apptest::YardStrideKeys(Place, Camera, x, y) : "");
    }

    // Game seconds asked for since the start, and the use point's pixels
    // in the last shot.
    double Clock = 0.0;
    int Glow = 0;
    // From this clock on, shots with the use point in view are counted,
    // and those it still glows in.
    double GoneFrom = 1e9;
    int LateViews = 0, LateGlows = 0;

private:
    apptest::HeldKeys m_Keys;
};

// Standing on the lift, he rides it to the top: carried, he stays over it
// all the way; from up there, with the camera swung round behind him by
// the mouse, it looks down over the ledge on the Training world's floors.
void RideUp(apptest::SteppedRun& run, LiftYardWalk& walk)
{
    const auto& lift = fix::kTrainingLiftAt;
    const float start = walk.Place.At[2];
    const float top = fix::kTrainingLiftTop + fix::kTrainingLiftFinalRise;
    for (int i = 0; i < 16 && walk.Place.At[2] < top - 0.3f; i++)
    {
        ASSERT_TRUE(walk.Look(1.0));
        ASSERT_TRUE(apptest::YardWalk::Near(walk.Place, lift[0], lift[1], 1.5f))
            << "he left the lift:" << walk.SeenLast();
    }
    ASSERT_NEAR(walk.Place.At[2], top, 0.3f) << "the lift did not carry him up (from " << start
                                             << "):" << walk.SeenLast();
    int floor = 0;
    std::string seen;
    for (int i = 0; i < 4 && floor < 100; i++)
    {
        run.Keys("0 move 150 0\n");
        ASSERT_TRUE(walk.Look(0.5));
        EXPECT_NEAR(walk.Place.At[2], top, 0.3f) << walk.SeenLast();
        EXPECT_GT(walk.Camera[2], top) << "the camera is not up with him";
        floor = LiftYardPixels(walk.Shot, fix::kTrainingFloorColour) +
                LiftYardPixels(walk.Shot, fix::kTrainingLiftYardFloorColour);
        seen += " " + std::to_string(floor) + " from (" + std::to_string(walk.Camera[0]) + " " +
                std::to_string(walk.Camera[1]) + ")";
    }
    EXPECT_GE(floor, 100) << "the world's floors are not in view below:" << seen;
}
} // namespace

// He walks south down the yard onto the lift, and it carries him up.
TEST(LiftYardRun, HeStepsOntoTheLiftAndItCarriesHimUpToTheLedge)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "LiftYardInput.txt",
                            {{"VAREK_START_LIST", fix::kLiftYardStart.Name},
                             apptest::YardCameraTrace(fix::kTrainingCamera)});
    LiftYardWalk walk(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero: " << run.Err();
    ASSERT_TRUE(walk.Look(1.0));
    const auto& lift = fix::kTrainingLiftAt;
    const float northY = lift[1] - 5.0f;
    ASSERT_TRUE(walk.StrideTo(lift[0], northY, [&](const apptest::MainActorPlace& p) { return p.At[1] > northY; }))
        << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(lift[0], lift[1], [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, lift[0], lift[1] - 0.3f, 0.7f); },
                              30))
        << walk.SeenLast();
    RideUp(run, walk);
}

// One run: the lever turned to its stop throws the debris and uses the
// point (gone 2.5 s on, seen beside the lift as he steps onto it), then the
// lift carries him up. He steps on near its south-east corner, which the
// half turn swings out past the platform's unturned square.
TEST(LiftYardRun, TheLeverThrowsTheDebrisAndUsesThePointAndTheLiftCarriesHimUpToTheLedge)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "LiftYardInput.txt",
                            {{"VAREK_START_LIST", fix::kLiftYardStart.Name},
                             apptest::YardCameraTrace(fix::kTrainingCamera),
                             {"VAREK_TRACE_CAMERA", "1"}});
    LiftYardWalk walk(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero: " << run.Err();
    ASSERT_TRUE(walk.Look(1.0));
    ASSERT_LT(std::hypot(walk.Place.At[0] - fix::kLiftYardStart.HeroAt[0],
                         walk.Place.At[1] - fix::kLiftYardStart.HeroAt[1]),
              0.5f)
        << "he did not start at the yard's way in:" << walk.SeenLast();

    // South down the yard's east side, and west to the lever's grip:
    // turning west from his way south he swings some 3 m south before the
    // view is behind him again, so he turns 3 m short of the grip; the long
    // straight stretch after brings him to the arm's long grip line, facing
    // it.
    const auto& lever = fix::kTrainingLiftLeverAt;
    const float gripY = lever[1] - fix::kTrainingLiftLeverGrip;
    int glowBefore = 0;
    ASSERT_TRUE(walk.StrideTo(17.5f, gripY, [&](const apptest::MainActorPlace& p) { return p.At[1] > gripY - 3.3f; }))
        << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(lever[0], gripY, [&](const apptest::MainActorPlace& p)
                              {
                                  glowBefore = std::max(glowBefore, walk.Glow);
                                  return p.At[0] < lever[0] + 0.8f;
                              }))
        << walk.SeenLast();
    EXPECT_GE(glowBefore, 3) << "the use point never glowed on his way:" << walk.SeenLast();
    ASSERT_GT(walk.Place.At[1], lever[1] - fix::kTrainingLiftLeverLine[1]) << "he missed the grip:" << walk.SeenLast();
    ASSERT_LT(walk.Place.At[1], lever[1] - fix::kTrainingLiftLeverLine[0]) << "he missed the grip:" << walk.SeenLast();
    const int debrisBefore = LiftYardPixels(walk.Shot, fix::kTrainingLiftDebrisColour);
    ASSERT_TRUE(walk.Look(0.3));
    const apptest::MainActorPlace atGrip = walk.Place;
    walk.Grab(true);
    ASSERT_TRUE(walk.Look(0.3));
    // Pushed on the way he faces, turning with the arm.
    bool turning = false;
    for (int i = 0; i < 14; i++)
    {
        walk.PushAhead(true);
        ASSERT_TRUE(walk.Look(0.25));
        turning = turning || walk.Place.Action == kLiftYardLeverPush;
    }
    walk.PushAhead(false);
    walk.Grab(false);
    ASSERT_TRUE(turning) << "he never pushed the lever:" << walk.SeenLast();
    const float radius = std::hypot(walk.Place.At[0] - lever[0], walk.Place.At[1] - lever[1]);
    EXPECT_GT(std::hypot(walk.Place.At[0] - atGrip.At[0], walk.Place.At[1] - atGrip.At[1]), 1.0f) << walk.SeenLast();
    EXPECT_NEAR(radius, std::hypot(fix::kTrainingLiftLeverGrip, 0.6f), 0.4f) << walk.SeenLast();
    int debris = 0;
    for (int i = 0; i < 8 && debris < 10; i++)
        if (walk.Look(0.25))
            debris = LiftYardPixels(walk.Shot, fix::kTrainingLiftDebrisColour);
    // The set-up that throws the debris used the point as it started, no
    // later than the first debris seen: hidden 2.5 s on from there.
    if (debris >= 10)
        walk.GoneFrom = walk.Clock + 2.5;
    EXPECT_GE(debris, 10) << "no debris after the lever (" << debrisBefore << " before):" << walk.SeenLast();

    // Back east clear of the turned arm, then onto the lift: his weight on
    // it starts it a moment later.
    const auto& lift = fix::kTrainingLiftAt;
    // The half turn leaves the arm south of the pivot, across his way east,
    // with him at its west face: he goes round its tip, away from the view.
    const float tipY = lever[1] + fix::kTrainingLiftLeverLine[1] + 0.6f;
    ASSERT_TRUE(walk.StrideTo(lever[0] - 0.6f, tipY, [&](const apptest::MainActorPlace& p) { return p.At[1] > tipY - 0.3f; }))
        << walk.SeenLast();
    ASSERT_TRUE(walk.StrideTo(lever[0] + 1.5f, tipY,
                              [&](const apptest::MainActorPlace& p) { return p.At[0] > lever[0] + 1.0f; }))
        << walk.SeenLast();
    // Straight at the lift, stopping once over its platform: from south of
    // it the way runs back toward the view, which stands where it is, so the
    // strides steer by its sight (the camera's own trace).
    walk.SteerBySight = true;
    ASSERT_TRUE(walk.StrideTo(lift[0], lift[1], [&](const apptest::MainActorPlace& p)
                              { return apptest::YardWalk::Near(p, lift[0], lift[1], fix::kTrainingLiftHalf[0] - 0.05f); },
                              40))
        << walk.SeenLast();
    // From 2.5 s after the use on, the point beside the lift is hidden in
    // every shot it would show in: looked for while the lift starts. The
    // yard's view looks south from its north side, so the point shows
    // beside him.
    ASSERT_TRUE(walk.Look(0.5));
    for (int i = 0; i < 6 && walk.LateViews == 0 && walk.Place.At[2] < fix::kTrainingLiftUsePointAt[2] + 1.0f; i++)
        ASSERT_TRUE(walk.Look(0.2));
    EXPECT_GE(walk.LateViews, 1) << "the use point's place was never in view:" << walk.SeenLast();
    EXPECT_EQ(walk.LateGlows, 0) << "the use point still glows:" << walk.SeenLast();
    RideUp(run, walk);
}
