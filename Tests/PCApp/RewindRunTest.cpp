// The death trap in the running program: in the Training world the hero
// runs round into the yard behind his start, crosses the power font (his
// rewind charges fill) and runs into the trap, which kills him; holding the
// power key (R, game action 4) rewinds him out of it. Where he is and what
// he plays come from the game's own report with each screenshot.
#include "ChildRun.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingRewind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kDeathAction = 59;
constexpr const char* kDeathMenuLine = "Global: death menu requested";

bool InBox(const apptest::MainActorPlace& p, const std::array<float, 3>& centre, const std::array<float, 3>& half)
{
    return std::abs(p.At[0] - centre[0]) < half[0] && std::abs(p.At[1] - centre[1]) < half[1];
}

// The actions of his death: the fall, the dying and the body on the ground.
bool Dead(const apptest::MainActorPlace& p)
{
    return p.Action >= kDeathAction && p.Action <= 65;
}

// Drives the hero by the keys, one screenshot a step, and keeps every
// place the game reports.
class RewindDrive
{
public:
    explicit RewindDrive(apptest::SteppedRun& run) : m_Run(run), m_Keys(run) {}

    // The keys named (separated by spaces) held, the others let go.
    void Hold(const std::string& keys) { m_Keys.Hold(keys); }

    // A shot with the hero's place, `after` game seconds on; false when the
    // game ended.
    bool Look(double after = 0.0)
    {
        for (int i = 0; i < 100; i++)
        {
            Shot = m_Run.Shoot(after);
            if (!Shot.Valid())
                return false;
            if (m_Run.MainActor(&Place))
            {
                Trail.push_back(Place);
                char text[96];
                std::snprintf(text, sizeof text, " (%.2f %.2f, %d)", Place.At[0], Place.At[1], Place.Action);
                Seen += text;
                return true;
            }
        }
        return false;
    }

    // Shots `step` game seconds apart until `there` holds of his place.
    template <class There> bool Until(There there, int shots, double step)
    {
        for (int i = 0; i < shots && Look(step); i++)
            if (there(Place))
                return true;
        return false;
    }

    apptest::MainActorPlace Place;
    apptest::Screenshot Shot;
    std::vector<apptest::MainActorPlace> Trail;
    std::string Seen;

private:
    apptest::SteppedRun& m_Run;
    apptest::HeldKeys m_Keys;
};

bool InTrap(const apptest::MainActorPlace& p)
{
    return InBox(p, fix::kTrainingRewindTrapCentre, fix::kTrainingRewindTrapHalf);
}

bool InFont(const apptest::MainActorPlace& p)
{
    return InBox(p, fix::kTrainingRewindFontCentre, fix::kTrainingRewindFontHalf);
}

float Apart(const apptest::MainActorPlace& a, const apptest::MainActorPlace& b)
{
    return std::hypot(a.At[0] - b.At[0], a.At[1] - b.At[1]);
}

// How far the place is from the nearest of the places.
float FromTrail(const apptest::MainActorPlace& p, const std::vector<apptest::MainActorPlace>& trail)
{
    float best = 1e9f;
    for (const apptest::MainActorPlace& t : trail)
        best = std::min(best, Apart(p, t));
    return best;
}
} // namespace

TEST(RewindRun, TheTrapKillsHimAndHoldingTheRewindTakesHimBackAlongHisWay)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "RewindInput.txt");
    RewindDrive drive(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    // D alone: he runs round in a circle that crosses the font and then
    // the trap.
    drive.Hold("D");
    // A quarter of a second is half a metre of his run: less than the
    // font's and the trap's widths across his way.
    ASSERT_TRUE(drive.Until(InFont, 120, 0.25)) << "he never got to the font:" << drive.Seen;
    ASSERT_TRUE(drive.Until(InTrap, 120, 0.25)) << "he never got to the trap:" << drive.Seen;
    drive.Hold("");
    // The death trap's fall (59) turns into the fatal landing (62) the
    // frame his feet are found on the ground.
    bool dying = false;
    for (int i = 0; i < 60 && !dying && drive.Look(); i++)
        dying = Dead(drive.Place);
    ASSERT_TRUE(dying) << "the trap did not kill him:" << drive.Seen;
    EXPECT_TRUE(drive.Place.Action == kDeathAction || drive.Place.Action == 62) << drive.Seen;
    EXPECT_TRUE(InTrap(drive.Place)) << drive.Seen;

    const apptest::MainActorPlace death = drive.Place;
    const std::vector<apptest::MainActorPlace> before(drive.Trail.begin(), drive.Trail.end() - 1);

    // Nothing takes it back by itself: a second on he still lies there.
    ASSERT_TRUE(drive.Look(1.0));
    EXPECT_TRUE(Dead(drive.Place)) << drive.Seen;
    EXPECT_TRUE(InTrap(drive.Place)) << drive.Seen;

    // The power key (a press is enough) rewinds: the recorder plays his way
    // back, the body rising into the run that brought him.
    drive.Hold("R");
    ASSERT_TRUE(drive.Look(1.5));
    drive.Hold("");
    EXPECT_FALSE(Dead(drive.Place)) << drive.Seen;
    EXPECT_GT(Apart(drive.Place, death), 0.5f) << drive.Seen;
    EXPECT_LT(FromTrail(drive.Place, before), 0.6f) << drive.Seen;

    // The rewind goes on back along the way he came, out of the trap, and
    // he lives through it. How far it has gone after a given time varies
    // from run to run: three seconds more leave room for that.
    ASSERT_TRUE(drive.Look(3.0));
    EXPECT_FALSE(Dead(drive.Place)) << drive.Seen;
    EXPECT_FALSE(InTrap(drive.Place)) << drive.Seen;
    EXPECT_GT(Apart(drive.Place, death), 1.5f) << drive.Seen;
    EXPECT_LT(FromTrail(drive.Place, before), 0.6f) << drive.Seen;
    // A charge was left: no death menu.
    EXPECT_EQ(apptest::ReadWhole(folder / "KVT.LOG").find(kDeathMenuLine), std::string::npos);
}

// Holding A he runs the mirror of the circle: round the other side of the
// yard, never through the font, so he comes to the trap with no rewind
// charge. The body falls, lands and lies still, the recorder's history
// drains away and the death menu comes over the world.
TEST(RewindRun, WithNoChargeLeftTheDeathEndsInTheDeathMenu)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "RewindInput.txt");
    RewindDrive drive(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    const auto log = [&] { return apptest::ReadWhole(folder / "KVT.LOG"); };
    drive.Hold("A");
    ASSERT_TRUE(drive.Until(InTrap, 120, 0.25)) << "he never got to the trap:" << drive.Seen;
    drive.Hold("");
    for (const apptest::MainActorPlace& p : drive.Trail)
        ASSERT_FALSE(InFont(p)) << "he went through the font:" << drive.Seen;
    bool dying = false;
    for (int i = 0; i < 60 && !dying && drive.Look(); i++)
        dying = Dead(drive.Place);
    ASSERT_TRUE(dying) << "the trap did not kill him:" << drive.Seen;
    EXPECT_EQ(log().find(kDeathMenuLine), std::string::npos) << "the menu came before he was down";

    // R has nothing to spend: he stays dead.
    drive.Hold("R");
    ASSERT_TRUE(drive.Look(0.5));
    drive.Hold("");
    EXPECT_TRUE(Dead(drive.Place)) << drive.Seen;
    EXPECT_TRUE(InTrap(drive.Place)) << drive.Seen;

    bool asked = false;
    for (int i = 0; i < 16 && !asked && drive.Look(0.5); i++)
        asked = log().find(kDeathMenuLine) != std::string::npos;
    ASSERT_TRUE(asked) << "no death menu:" << drive.Seen;
    // The landing and the dead body's pose played to their ends.
    EXPECT_GE(drive.Place.Action, 63) << drive.Seen;
    // The menu's page covers the world: the hero no longer shows.
    ASSERT_TRUE(drive.Look(0.5));
    EXPECT_FALSE(apptest::Shows(drive.Shot, fix::kTrainingHeroColour));
}
