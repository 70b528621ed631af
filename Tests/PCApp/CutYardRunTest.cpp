// The cut yard in the running program: the hero draws his sword, takes the
// fight stance and starts his power in the font; a power strike with the
// stick toward the SornMan ahead leaps him to it and stuns it, the next one
// cuts it in two. The copy that keeps the lower half dissolves first (the
// SornMan's colour is left above its waist only), then the upper half.
#include "Screenshot.h"
#include "ShortShots.h"
#include "SteppedRun.h"
#include "TrainingCutYard.h"
#include "TrainingSpawner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The rows the SornMan's colour spans in the middle of the view (the
// hero's own colour and the walkway's far edges left aside); -1 when none.
struct Rows
{
    int Top = -1, Bottom = -1;
};

Rows SornManRows(const apptest::Screenshot& shot)
{
    Rows r;
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = shot.Width() / 4; x < shot.Width() * 3 / 4; x += 2)
            if (apptest::NearColour(shot.Pixel(x, y), fix::kTrainingSpawnSornManColour))
            {
                if (r.Top < 0)
                    r.Top = y;
                r.Bottom = y;
            }
    return r;
}

std::string Describe(const Rows& r)
{
    return " rows " + std::to_string(r.Top) + ".." + std::to_string(r.Bottom);
}

// A power strike with W and A held: the view looks past him to his right,
// so the two keys point him east along the walkway at the SornMan.
constexpr char kStrike[] = "0 key down W\n0 key down A\n+0.1 button down 0\n+0.3 button up 0\n+0.4 key up W\n"
                           "+0.4 key up A\n";
} // namespace

TEST(CutYardRun, AStunnedSornManIsCutInTwoAndItsHalvesDissolveInTurn)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CutYardInput.txt", {{"VAREK_START_LIST", fix::kCutYardStart.Name}});
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero: " << run.Err();

    // The sword drawn, the stance, then R held with the guard: his power.
    run.Keys("0 button down 0\n+0.2 button up 0\n+1 button down 0\n+1.2 button up 0\n+2 button down 1\n"
             "+2.5 key down R\n+2.7 key up R\n+3.5 button up 1\n");
    apptest::Screenshot shot = apptest::ShootAfter(run, 4.0);
    ASSERT_TRUE(shot.Valid());
    apptest::MainActorPlace him;
    ASSERT_TRUE(run.MainActor(&him));
    EXPECT_EQ(him.Action, 528) << "his power did not start";
    ASSERT_GE(SornManRows(shot).Top, 0) << "no SornMan stands ahead";

    // The first strike leaps him to 1.25 m short of it.
    run.Keys(kStrike);
    shot = apptest::ShootAfter(run, 1.5);
    ASSERT_TRUE(shot.Valid());
    const Rows whole = SornManRows(shot);
    ASSERT_TRUE(run.MainActor(&him));
    EXPECT_NEAR(him.At[0], fix::kCutYardSpotAt[0] - 1.25f, 0.1f) << "no power strike";

    // The second cuts it: both halves show at first, the copy's lower half
    // dissolves within a second, the upper half soon after.
    run.Keys(kStrike);
    shot = apptest::ShootAfter(run, 0.2);
    ASSERT_TRUE(shot.Valid());
    const Rows cut = SornManRows(shot);
    shot = apptest::ShootAfter(run, 0.55);
    ASSERT_TRUE(shot.Valid());
    const Rows upper = SornManRows(shot);
    shot = apptest::ShootAfter(run, 2.0);
    ASSERT_TRUE(shot.Valid());
    const Rows gone = SornManRows(shot);
    run.Stop();

    const std::string seen = Describe(whole) + Describe(cut) + Describe(upper) + Describe(gone);
    const int height = whole.Bottom - whole.Top;
    ASSERT_GT(height, 20) << seen;
    EXPECT_NEAR(cut.Bottom, whole.Bottom, height / 8) << "the lower half was not drawn at the cut:" << seen;
    EXPECT_GE(upper.Top, 0) << "the upper half went with the lower:" << seen;
    EXPECT_LT(upper.Bottom, whole.Bottom - height / 4) << "the lower half did not dissolve first:" << seen;
    EXPECT_LT(gone.Top, 0) << "the upper half did not dissolve:" << seen;
}
