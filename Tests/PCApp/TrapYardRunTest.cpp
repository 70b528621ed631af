// The trap yard in the running program: the hero starts on its upper floor
// north of the box beside the ledge and pushes the box over it; below it
// the blade trap across his way west hurts him, as the life bar shows, and
// his sword breaks the jar.
#include "HintYardWalk.h"
#include "LifeBar.h"
#include "SampleSound.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingTrapYard.h"
#include "VoiceTone.h"
#include "YardStart.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The blade wall's blow: kind 6 with its second swing off.
constexpr float kBladeDamage = 75.0f;

// His reactions to the blade's blow (391, 392); the landed box's touch
// throws him into the hits' (409-419), which are not the blade's.
bool TrapYardHurt(int action)
{
    return action >= 391 && action <= 392;
}

bool TrapYardBlow(int action)
{
    return action >= 598 && action <= 603;
}

// Runs him in fixed strides as the yard walk does, the camera read from the
// view's trace, and reads the box's place with each shot.
class TrapYardWalk : public apptest::YardWalk
{
public:
    explicit TrapYardWalk(apptest::SteppedRun& run) : YardWalk(run) {}

    bool Look(double after) override
    {
        for (int i = 0; i < 100; i++)
        {
            Shot = m_Run.Shoot(after);
            if (!Shot.Valid())
                return false;
            if (m_Run.MainActor(&Place) && m_Run.TracedObject(&Box) && apptest::CameraFromTrace(m_Run, &Camera))
            {
                char text[160];
                std::snprintf(text, sizeof text,
                              " (%.2f %.2f %.2f a%d life %d cam %.1f %.1f %.1f box %.2f %.2f %.2f bar %.2f)",
                              Place.At[0], Place.At[1], Place.At[2], Place.Action, Place.Life, Camera[0], Camera[1],
                              Camera[2], Box[0], Box[1], Box[2], apptest::LifeBarFillSeen(Shot));
                Seen += text;
                return true;
            }
        }
        return false;
    }

    std::array<float, 3> Box{};
};

// The yard's start: the hero on the upper floor, north of the box.
void StartInTheTrapYard(apptest::SteppedRun& run, TrapYardWalk& walk)
{
    run.Shoot(1.0);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(0.5));

    ASSERT_LT(std::hypot(walk.Place.At[0] - fix::kTrapYardStart.HeroAt[0],
                         walk.Place.At[1] - fix::kTrapYardStart.HeroAt[1]),
              0.5f)
        << "he did not start in the trap yard:" << walk.SeenLast(5000);
}

// The box over the ledge, where it lands, and he below it after it.
void PushTheBoxOverTheLedge(apptest::SteppedRun& run, TrapYardWalk& walk, std::array<float, 3>* landed)
{
    // To the box's north face; he takes it by its handle (the right
    // button), and held with W the push carries it south over the ledge:
    // it tips over and lands on the floor below, and he comes down after
    // it. The box first: his sword is still sheathed.
    const auto& box = fix::kTrainingLedgeBoxAt;
    ASSERT_TRUE(walk.StrideTo(box[0], box[1] - 2.2f,
                              [&](const apptest::MainActorPlace& p)
                              { return std::abs(p.At[0] - box[0]) < 0.3f && p.At[1] < box[1] - 1.6f; }))
        << "he never got north of the box:" << walk.SeenLast(5000);
    ASSERT_TRUE(
        walk.StrideTo(box[0], box[1], [&](const apptest::MainActorPlace& p) { return p.At[1] > box[1] - 1.3f; }))
        << "he never got to the box:" << walk.SeenLast(5000);
    run.Keys("0 button down 1\n");
    ASSERT_TRUE(walk.Look(0.3));
    const size_t soundBefore = run.Sound().size();
    run.Keys("0 key down W\n+2.5 key up W\n+2.5 button up 1\n");
    for (int i = 0; i < 6; i++)
        ASSERT_TRUE(walk.Look(0.5));
    for (int i = 0; i < 15 && walk.Box[2] > fix::kTrainingTrapYardLowZ + 0.6f; i++)
        ASSERT_TRUE(walk.Look(0.2));
    ASSERT_TRUE(walk.Look(0.5));
    EXPECT_GT(walk.Box[1], fix::kTrainingTrapYardLedgeY) << "the box did not go over the ledge:" << walk.SeenLast(5000);
    EXPECT_NEAR(walk.Box[2], fix::kTrainingTrapYardLowZ + fix::kTrainingLedgeBoxHalf[2], 0.2f)
        << "the box is not on the floor below:" << walk.SeenLast(5000);
    *landed = walk.Box;
    // Its landing sound: not in the sound file before the push, there after.
    const std::string sound = run.Sound();
    const auto landing = [](const std::string& raw)
    { return apptest::CountToneBursts(apptest::ToneLevels(raw, fix::kSampleBoxLandingHz), 200.0).Count; };
    EXPECT_EQ(landing(sound.substr(0, soundBefore & ~size_t{3})), 0) << "a landing tone before the push";
    EXPECT_GE(landing(sound), 1) << "no landing sound in the run";
}

apptest::SteppedRun TrapYardRunStarted(const apptest::GameFolder& folder, char (&traced)[16], bool listens = true)
{
    std::snprintf(traced, sizeof traced, "%08x", fix::kTrainingLedgeBox);
    std::vector<std::pair<std::string, std::string>> settings = {
        {"VAREK_START_LIST", fix::kTrapYardStart.Name}, {"VAREK_TRACE_OBJECT", traced}, {"VAREK_TRACE_CAMERA", "1"}};
    return apptest::SteppedRun(folder, "TrapYardInput.txt", listens ? apptest::SoundByGameClock(settings) : settings);
}
} // namespace

// The box tips over the ledge, lands on the floor below with its sound and
// stays there.
TEST(TrapYardRun, HePushesTheBoxOverTheLedgeAndItLandsBelow)
{
    char traced[16];
    apptest::GameFolder folder;
    apptest::SteppedRun run = TrapYardRunStarted(folder, traced);
    TrapYardWalk walk(run);
    ASSERT_NO_FATAL_FAILURE(StartInTheTrapYard(run, walk));
    std::array<float, 3> landed{};
    ASSERT_NO_FATAL_FAILURE(PushTheBoxOverTheLedge(run, walk, &landed));
    ASSERT_TRUE(walk.Look(2.0));
    EXPECT_NEAR(walk.Box[1], landed[1], 0.05f) << walk.SeenLast(5000);
    EXPECT_NEAR(walk.Box[2], landed[2], 0.05f) << walk.SeenLast(5000);
}

// Below the ledge the blade hurts him, as the life bar shows, and he is
// back on his feet and out of its reach before it strikes again.
TEST(TrapYardRun, BelowTheLedgeTheBladeHurtsHim)
{
    char traced[16];
    apptest::GameFolder folder;
    apptest::SteppedRun run = TrapYardRunStarted(folder, traced);
    TrapYardWalk walk(run);
    ASSERT_NO_FATAL_FAILURE(StartInTheTrapYard(run, walk));
    std::array<float, 3> landed{};
    ASSERT_NO_FATAL_FAILURE(PushTheBoxOverTheLedge(run, walk, &landed));
    // Past where the jar stands, then west.
    const auto& jar = fix::kTrainingYardJarAt;
    // West into the blade: its blow throws him into a hurt, and two seconds
    // on (its flash over) the life bar is shorter by the blow's damage.
    const auto& trap = fix::kTrainingYardTrapAt;
    // South of the jar first, clear of the landed box.
    ASSERT_TRUE(walk.StrideTo(jar[0] - 1.5f, jar[1] + 1.0f,
                              [&](const apptest::MainActorPlace& p) { return p.At[1] > jar[1] + 0.6f; }))
        << "he never got south of the jar:" << walk.SeenLast(5000);
    bool hurt = false;
    walk.StrideTo(trap[0], trap[1],
                  [&](const apptest::MainActorPlace& p)
                  { return (hurt = hurt || TrapYardHurt(p.Action)) || std::abs(p.At[0] - trap[0]) < 0.2f; });
    for (int i = 0; i < 30 && !hurt && walk.Look(0.1); i++)
        hurt = TrapYardHurt(walk.Place.Action);
    ASSERT_TRUE(hurt) << "the blade never hurt him:" << walk.SeenLast(5000);
    // Out of the blade's reach as soon as he is on his feet, before it
    // strikes again (it forgets him after 5 s).
    for (int i = 0; i < 20 && TrapYardHurt(walk.Place.Action); i++)
        ASSERT_TRUE(walk.Look(0.1));
    walk.StrideTo(trap[0] + 4.0f, trap[1], [&](const apptest::MainActorPlace& p) { return p.At[0] > trap[0] + 2.5f; });
    ASSERT_TRUE(walk.Look(2.0));
    const float life = 1.0f - kBladeDamage / 100.0f;
    EXPECT_NEAR(apptest::LifeBarFillSeen(walk.Shot), apptest::LifeBarFillEnd(life), 0.04f)
        << "the life bar does not show the blade's blow:" << walk.SeenLast(12000);
    EXPECT_FALSE(TrapYardHurt(walk.Place.Action)) << "he never got over the blow:" << walk.SeenLast(5000);
    // The box still stands where it landed, below the ledge.
    EXPECT_NEAR(walk.Box[1], landed[1], 0.05f) << walk.SeenLast(5000);
    EXPECT_NEAR(walk.Box[2], landed[2], 0.05f) << walk.SeenLast(5000);
}

// Below the ledge his sword breaks the jar: he runs off the ledge east
// of the box, and three seconds after his blow the jar is gone.
TEST(TrapYardRun, HisSwordBreaksTheJarBelowTheLedge)
{
    char traced[16];
    apptest::GameFolder folder;
    apptest::SteppedRun run = TrapYardRunStarted(folder, traced, false);
    TrapYardWalk walk(run);
    ASSERT_NO_FATAL_FAILURE(StartInTheTrapYard(run, walk));
    // Down off the ledge north of the jar, then south at it; he is let go
    // short of it (walking, his stop carries him on half a metre, into his
    // blade's reach of it).
    const auto& jar = fix::kTrainingYardJarAt;
    const auto toJar = [&](const apptest::MainActorPlace& p) { return std::hypot(p.At[0] - jar[0], p.At[1] - jar[1]); };
    ASSERT_TRUE(walk.StrideTo(jar[0], fix::kTrainingTrapYardLedgeY - 1.0f,
                              [&](const apptest::MainActorPlace& p) { return std::abs(p.At[0] - jar[0]) < 0.35f; }))
        << "he never got north of the jar:" << walk.SeenLast(5000);
    ASSERT_TRUE(walk.StrideTo(jar[0], jar[1] - 2.9f,
                              [&](const apptest::MainActorPlace& p)
                              { return p.At[2] < fix::kTrainingTrapYardLowZ + 0.3f && p.At[1] > jar[1] - 3.4f; }))
        << "he never got down below the ledge:" << walk.SeenLast(5000);
    ASSERT_TRUE(walk.StrideTo(jar[0], jar[1], [&](const apptest::MainActorPlace& p) { return toJar(p) < 1.7f; }))
        << "he never got to the jar:" << walk.SeenLast(5000);
    ASSERT_TRUE(walk.Look(0.4));
    EXPECT_GT(toJar(walk.Place), 0.5f) << "he ran into the jar:" << walk.SeenLast(5000);
    EXPECT_TRUE(apptest::Shows(walk.Shot, fix::kTrainingYardJarColour)) << "no jar before the blow";

    // A click draws the sword (C does not), the next puts him on guard
    // facing the jar, and a click on guard strikes. Three seconds after the
    // blow the jar is gone (the blade meets it within the swing's first
    // third of a second). A tap of the button holds for half a second (a
    // click within it is no new press), so each click comes later than that
    // after the one before.
    run.Keys("0 button down 0\n+0.1 button up 0\n+0.6 button down 0\n+0.7 button up 0\n");
    bool guard = false;
    for (int i = 0; i < 40 && !guard && walk.Look(0.1); i++)
        guard = walk.Place.Action == 450;
    ASSERT_TRUE(guard) << "he never stood on guard:" << walk.SeenLast(5000);
    run.Keys("+0.6 button down 0\n+0.7 button up 0\n");
    bool struck = false;
    for (int i = 0; i < 60 && !struck && walk.Look(0.05); i++)
        struck = TrapYardBlow(walk.Place.Action);
    ASSERT_TRUE(struck) << "he never struck:" << walk.SeenLast(5000);
    ASSERT_TRUE(walk.Look(3.5));
    EXPECT_FALSE(apptest::Shows(walk.Shot, fix::kTrainingYardJarColour))
        << "the jar is still there 3 s after the blow:" << walk.SeenLast(5000);
}
