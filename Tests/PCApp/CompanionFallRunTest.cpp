// The companion's fall in the running program: the "CompanionFall" list
// puts her a metre past the gate yard's north edge, over nothing. She falls
// into the death trap under the floors, which kills her at once and holds
// her there; five seconds after her death the death menu comes over the
// game though the hero lives. Its Retry starts the list again: the restart
// puts her back at her own place, alive, and she comes to him over the
// floors. Where she is comes from the game's trace of her with each
// screenshot.
#include "ChildRun.h"
#include "CompanionFall.h"
#include "MenuTitle.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingGateYard.h"
#include "TrainingRewind.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr const char* kDeathMenuLine = "Global: death menu requested";

// Shots a quarter of a game second apart, keeping where he and she are.
class FallWatch
{
public:
    explicit FallWatch(apptest::SteppedRun& run) : m_Run(run) {}

    bool Look(double after = 0.25)
    {
        for (int i = 0; i < 100; i++)
        {
            Shot = m_Run.Shoot(after);
            if (!Shot.Valid())
                return false;
            if (m_Run.MainActor(&Hero) && m_Run.TracedObject(&Her))
            {
                Seconds += after;
                char text[96];
                std::snprintf(text, sizeof text, " (%.1f s: her z %.2f, his life %d)", Seconds, Her[2], Hero.Life);
                Seen += text;
                return true;
            }
        }
        return false;
    }

    apptest::Screenshot Shot;
    apptest::MainActorPlace Hero;
    std::array<float, 3> Her{};
    double Seconds = 0.0; // game seconds of the shots so far
    std::string Seen;

private:
    apptest::SteppedRun& m_Run;
};
} // namespace

TEST(CompanionFallRun, HerFallEndsInTheDeathTrapHerDeathBringsTheDeathMenuAndRetryBringsHerBackToHim)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CompanionFallInput.txt", {{"VAREK_START_LIST", fix::kCompanionFallName}});
    FallWatch watch(run);
    const auto log = [&] { return apptest::ReadWhole(folder / "KVT.LOG"); };
    const float floorZ = fix::kTrainingFloorZ;
    const float trapTop = fix::kTrainingFallTrapCentre[2] + fix::kTrainingFallTrapHalf[2];

    // She goes over: well below the floor within a few seconds.
    bool falling = false;
    for (int i = 0; i < 40 && !falling && watch.Look(); i++)
        falling = watch.Her[2] < floorZ - 10.0f;
    ASSERT_TRUE(falling) << "she never fell:" << watch.Seen;

    // The trap catches her: she stops just inside its top and stays there.
    float last = watch.Her[2];
    bool stopped = false;
    for (int i = 0; i < 40 && !stopped && watch.Look(); i++)
    {
        stopped = std::abs(watch.Her[2] - last) < 0.01f;
        last = watch.Her[2];
    }
    ASSERT_TRUE(stopped) << "she never stopped falling:" << watch.Seen;
    EXPECT_LT(watch.Her[2], trapTop) << watch.Seen;
    EXPECT_GT(watch.Her[2], trapTop - 5.0f) << watch.Seen;
    const double died = watch.Seconds;
    ASSERT_TRUE(watch.Look(1.0));
    EXPECT_NEAR(watch.Her[2], last, 0.01f) << "she fell on:" << watch.Seen;

    // Her death asks for the death menu five seconds on, not before, and its
    // page comes over the game while he still lives.
    ASSERT_TRUE(watch.Look(2.5));
    EXPECT_EQ(log().find(kDeathMenuLine), std::string::npos) << "the menu came too soon:" << watch.Seen;
    bool shown = false;
    for (int i = 0; i < 24 && !shown && watch.Look(0.5); i++)
        shown = log().find(kDeathMenuLine) != std::string::npos && apptest::MenuTitlePixels(watch.Shot) >= 200;
    ASSERT_TRUE(shown) << "no death menu page after her death at " << died << " s:" << watch.Seen;
    EXPECT_GT(watch.Seconds - died, 4.5) << watch.Seen;
    EXPECT_GT(watch.Hero.Life, 0) << watch.Seen;

    // Retry: the list starts again, he at his start. The restart puts her
    // back at her own place in the Training world, alive (the list puts her
    // past the edge only in the game's first start): she runs to him over
    // the floors and stops beside him, on the yard's floor.
    run.Keys("0 key down Return\n+0.2 key up Return\n");
    const auto& start = fix::kCompanionFallStart.HeroAt;
    bool back = false;
    for (int i = 0; i < 24 && !back && watch.Look(0.5); i++)
        back = std::hypot(watch.Hero.At[0] - start[0], watch.Hero.At[1] - start[1]) < 0.3f;
    ASSERT_TRUE(back) << "Retry did not bring him back:" << watch.Seen;
    const auto apart = [&] { return std::hypot(watch.Her[0] - watch.Hero.At[0], watch.Her[1] - watch.Hero.At[1]); };
    bool beside = false;
    for (int i = 0; i < 40 && !beside && watch.Look(0.5); i++)
    {
        EXPECT_NEAR(watch.Her[2], floorZ, 0.05f) << "off the floor on her way:" << watch.Seen;
        beside = apart() < 3.0f;
    }
    ASSERT_TRUE(beside) << "she did not come to him:" << watch.Seen;

    // She stays there, short of the edge, and no second death comes.
    const float edgeY = fix::kTrainingYardFloorCentre[1] - fix::kTrainingYardFloorHalf[1];
    ASSERT_TRUE(watch.Look(6.0));
    EXPECT_NEAR(watch.Her[2], floorZ, 0.01f) << watch.Seen;
    EXPECT_GT(watch.Her[1], edgeY + 0.3f) << "she stands past the edge:" << watch.Seen;
    EXPECT_LT(apart(), 3.0f) << watch.Seen;
    const std::string seen = log();
    EXPECT_EQ(seen.find(kDeathMenuLine), seen.rfind(kDeathMenuLine)) << "a second death menu:" << watch.Seen;
    EXPECT_GT(watch.Hero.Life, 0) << watch.Seen;
}
