// The death trap in the running program: in the Training world the hero
// runs round into the yard behind his start, crosses the power font (his
// rewind charges fill) and runs into the trap, which kills him; holding the
// power key (R, game action 4) rewinds him out of it. With no charge the
// death ends in the death menu, whose Retry takes him to the checkpoint; a
// rewind held while he lives shows the display's gauge. Where he is and
// what he plays come from the game's own report with each screenshot.
#include "BeamYard.h"
#include "ChildRun.h"
#include "HintYardWalk.h"
#include "LifeBar.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "TrainingArea1100.h"
#include "TrainingCamera.h"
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
constexpr int kRunAction = 4;
constexpr const char* kDeathMenuLine = "Global: death menu requested";
// The death menu's title ("Game over") is wider than the pause's and the
// save page's.
constexpr int kDeathTitleWidth = 200;
// The checkpoint sector lies on his way to the hero's left.
constexpr float kCheckpointX = -2.5f;

bool InBox(const apptest::MainActorPlace& p, const std::array<float, 3>& centre, const std::array<float, 3>& half)
{
    return std::abs(p.At[0] - centre[0]) < half[0] && std::abs(p.At[1] - centre[1]) < half[1];
}

// The actions of his death: the fall, the dying and the body on the ground.
bool Dead(const apptest::MainActorPlace& p)
{
    return p.Action >= kDeathAction && p.Action <= 65;
}

// Over an edge: his life is gone on the way down, well short of the depth
// at which a fall is given up (z -200), though not before he is well below.
void DiesOnTheWayDown(apptest::YardWalk& walk)
{
    bool dead = false;
    for (int i = 0; i < 40 && !dead && walk.Look(0.25); i++)
        dead = walk.Place.Life == 0;
    ASSERT_TRUE(dead) << "nothing caught his fall:" << walk.SeenLast();
    EXPECT_LT(walk.Place.At[2], fix::kTrainingFloorZ - 20.0f) << walk.SeenLast();
    EXPECT_GT(walk.Place.At[2], -120.0f) << walk.SeenLast();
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

bool InCheckpoint(const apptest::MainActorPlace& p)
{
    return InBox(p, {kCheckpointX, fix::kTrainingHeroY, 0.0f}, {0.8f, 0.8f, 1.0f});
}

// The share of black pixels (the sample gives its display no textures but
// the life bar's) in a rectangle of the screen given in screen fractions, a
// pixel in from each side.
float BlackShare(const apptest::Screenshot& shot, float left, float top, float right, float bottom)
{
    const float w = static_cast<float>(shot.Width()), h = static_cast<float>(shot.Height());
    int black = 0, all = 0;
    for (int y = static_cast<int>(top * h) + 2; y <= static_cast<int>(bottom * h) - 2; y++)
        for (int x = static_cast<int>(left * w) + 2; x <= static_cast<int>(right * w) - 2; x++, all++)
        {
            const auto [b, g, r] = shot.Pixel(x, y);
            black += b <= 8 && g <= 8 && r <= 8;
        }
    return all ? static_cast<float>(black) / static_cast<float>(all) : 0.0f;
}

// The display's rectangles: its overlay's corner plus each part's own
// rectangle. The life bar along the top, the first tank cell under the
// rewind gauge's picture, and the part of the rewind gauge (a pie filled
// clockwise from the top by the recorder's fill) right of its centre and
// below the life bar, which any fill above a quarter covers.
constexpr float kHudX = 0.015625f, kHudY = 0.02083f;
struct HudRect
{
    float Left, Top, Right, Bottom;
};
constexpr HudRect kLifeBar{kHudX, kHudY, kHudX + 0.106667f, kHudY + 0.066667f};
constexpr HudRect kFirstTank{kHudX + 0.005f, kHudY + 0.141667f, kHudX + 0.005f + 0.0533336f, kHudY + 0.141667f + 0.04375f};
constexpr HudRect kGaugeFirstQuarter{kHudX + 0.0453336f + 0.0266668f, kLifeBar.Bottom, kHudX + 0.0453336f + 0.0533336f,
                                     kHudY + 0.062f + 0.0333335f};

float Share(const apptest::Screenshot& shot, const HudRect& r)
{
    return BlackShare(shot, r.Left, r.Top, r.Right, r.Bottom);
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
// How far the place is from the way through the places, each step a
// straight line.
float FromWay(const apptest::MainActorPlace& p, const std::vector<apptest::MainActorPlace>& way)
{
    float best = FromTrail(p, way);
    for (size_t i = 1; i < way.size(); i++)
    {
        const float ax = way[i - 1].At[0], ay = way[i - 1].At[1];
        const float dx = way[i].At[0] - ax, dy = way[i].At[1] - ay;
        const float length = dx * dx + dy * dy;
        if (length <= 0.0f)
            continue;
        const float t = std::clamp(((p.At[0] - ax) * dx + (p.At[1] - ay) * dy) / length, 0.0f, 1.0f);
        best = std::min(best, std::hypot(p.At[0] - (ax + t * dx), p.At[1] - (ay + t * dy)));
    }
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
    // he lives through it. How far it goes varies from run to run (it
    // ends where the recorder's first frame is: 1.35 m back in one run, more
    // in most): out of the trap and over a metre back.
    ASSERT_TRUE(drive.Look(3.0));
    EXPECT_FALSE(Dead(drive.Place)) << drive.Seen;
    EXPECT_FALSE(InTrap(drive.Place)) << drive.Seen;
    EXPECT_GT(Apart(drive.Place, death), 1.0f) << drive.Seen;
    EXPECT_LT(FromTrail(drive.Place, before), 0.6f) << drive.Seen;
    // A charge was left: no death menu.
    EXPECT_EQ(apptest::ReadWhole(folder / "KVT.LOG").find(kDeathMenuLine), std::string::npos);
}

// Holding A he runs the mirror of the circle: round the other side of the
// yard, never through the font, so he comes to the trap with no rewind
// charge. The body falls, lands and lies still, the recorder's history
// drains away and the death menu comes over the world. Its Retry takes
// him back to the checkpoint where the world starts.
TEST(RewindRun, WithNoChargeLeftTheDeathEndsInTheDeathMenuAndRetryTakesHimToTheCheckpoint)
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

    // Retry (the menu's first choice): after the fade he stands alive at the
    // checkpoint's start point.
    run.Keys("0 key down Return\n+0.2 key up Return\n");
    const auto atStart = [](const apptest::MainActorPlace& p)
    { return std::hypot(p.At[0], p.At[1] - fix::kTrainingHeroY) < 0.3f && !Dead(p); };
    ASSERT_TRUE(drive.Until(atStart, 12, 0.5)) << "Retry did not take him back:" << drive.Seen;
    ASSERT_TRUE(drive.Look(2.5));
    EXPECT_TRUE(atStart(drive.Place)) << drive.Seen;
    EXPECT_TRUE(apptest::Shows(drive.Shot, fix::kTrainingHeroColour));
}

// Off the edge of a floor (the beam yard's, just behind his start there):
// he falls into the death trap below the floors and dies on the way down,
// and with no charge the death ends in the death menu, whose page shows in
// this list as in Training. Its Retry brings him back alive at the yard's
// start.
TEST(RewindRun, AFallOffAFloorsEdgeEndsInTheDeathBelow)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "FallOffInput.txt",
                            {{"VAREK_START_LIST", fix::kBeamYardName}, apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    ASSERT_TRUE(walk.Look(0.5));
    const float edgeY = fix::kBeamYardFloorCentre[1] + fix::kBeamYardFloorHalf[1];
    const float floorZ = fix::kTrainingFloorZ;
    const bool off = walk.StrideTo(fix::kBeamYardFloorCentre[0], edgeY + 3.0f,
                                   [&](const apptest::MainActorPlace& p) { return p.At[2] < floorZ - 1.0f; });
    ASSERT_TRUE(off) << "he never went over the edge:" << walk.SeenLast();
    ASSERT_NO_FATAL_FAILURE(DiesOnTheWayDown(walk));
    bool asked = false;
    for (int i = 0; i < 30 && !asked && walk.Look(0.5); i++)
        asked = apptest::ReadWhole(folder / "KVT.LOG").find(kDeathMenuLine) != std::string::npos;
    ASSERT_TRUE(asked) << "no death menu:" << walk.SeenLast();
    // The page's title, "Game over", is wider than any other page's.
    bool shown = false;
    for (int i = 0; i < 12 && !shown && walk.Look(0.5); i++)
        shown = apptest::TitleWidth(walk.Shot) > kDeathTitleWidth;
    ASSERT_TRUE(shown) << "the death menu's page did not show: title " << apptest::TitleWidth(walk.Shot) << " wide";

    run.Keys("0 key down Return\n+0.2 key up Return\n");
    const auto atStart = [](const apptest::MainActorPlace& p)
    {
        return std::hypot(p.At[0] - fix::kBeamYardHeroAt[0], p.At[1] - fix::kBeamYardHeroAt[1]) < 0.3f &&
               std::abs(p.At[2] - fix::kBeamYardHeroAt[2]) < 0.5f && !Dead(p) && p.Life > 0;
    };
    bool back = false;
    for (int i = 0; i < 12 && !back && walk.Look(0.5); i++)
        back = atStart(walk.Place);
    ASSERT_TRUE(back) << "Retry did not bring him back:" << walk.SeenLast();
    EXPECT_LE(apptest::TitleWidth(walk.Shot), kDeathTitleWidth) << "the page stayed";
    // And he plays on: W runs him up the yard.
    const apptest::MainActorPlace start = walk.Place;
    run.Keys("0 key down W\n+1.0 key up W\n");
    ASSERT_TRUE(walk.Look(1.0));
    EXPECT_GT(start.At[1] - walk.Place.At[1], 0.5f) << walk.SeenLast();
}

// Off the north-east yard's east side, far from where he starts: the death
// below catches him there too, and he does not fall on for ever.
TEST(RewindRun, OffTheNorthEastYardsEastSideHeDiesBelowToo)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "FallOffYardInput.txt",
                            {{"VAREK_START_LIST", fix::kTrainingName}, apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    ASSERT_TRUE(walk.Look(0.5));
    // The way into the yard the area 1100 run takes, then east.
    const float wayX = fix::kTrainingNorthEastWayX;
    const float via[][3] = {{3.0f, -8.5f, 1.0f}, {wayX - 0.2f, -9.0f, 1.0f}, {wayX, -15.5f, 2.0f}};
    for (const auto& v : via)
        ASSERT_TRUE(walk.StrideTo(v[0], v[1], [&](const apptest::MainActorPlace& p)
                                  { return apptest::YardWalk::Near(p, v[0], v[1], v[2]); }))
            << "he never came by (" << v[0] << " " << v[1] << "):" << walk.SeenLast();
    const float edgeX = fix::kTrainingNorthEastFloorCentre[0] + fix::kTrainingNorthEastFloorHalf[0];
    const float floorZ = fix::kTrainingFloorZ;
    const bool off = walk.StrideTo(edgeX + 4.0f, fix::kTrainingNorthEastFloorCentre[1] + 3.0f,
                                   [&](const apptest::MainActorPlace& p) { return p.At[2] < floorZ - 1.0f; });
    ASSERT_TRUE(off) << "he never went over the edge:" << walk.SeenLast();
    EXPECT_GT(walk.Place.At[0], edgeX - 0.5f) << "he fell short of the east side:" << walk.SeenLast();
    ASSERT_NO_FATAL_FAILURE(DiesOnTheWayDown(walk));
}

// Holding D he runs through the checkpoint sector and the font; then R (the
// power key) is held for two seconds: the recorder plays his run back while
// the display's rewind gauge shows the history it holds, and when R is let
// go he stands on the way he came, well back from where he was, and stays
// there with no key held. The life bar and the tank cells show in every
// shot once the display runs.
TEST(RewindRun, HeldInTheYardItShowsTheGaugeAndTakesHimBackAlongHisWay)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "RewindInput.txt");
    RewindDrive drive(run);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    drive.Hold("D");
    ASSERT_TRUE(drive.Until(InCheckpoint, 40, 0.25)) << "he never got to the checkpoint:" << drive.Seen;
    ASSERT_TRUE(drive.Until(InFont, 120, 0.25)) << "he never got to the font:" << drive.Seen;
    // The display waits two seconds after the world starts: it runs by now.
    std::vector<apptest::Screenshot> shots;
    ASSERT_TRUE(drive.Look(0.5));
    shots.push_back(drive.Shot);
    const std::vector<apptest::MainActorPlace> before(drive.Trail.begin(), drive.Trail.end());

    // With D let go he walks on a step while the rewind starts: it takes
    // him back from there.
    drive.Hold("R");
    ASSERT_TRUE(drive.Look(1.0));
    shots.push_back(drive.Shot);
    EXPECT_GT(Share(drive.Shot, kGaugeFirstQuarter), 0.9f) << "the rewind gauge does not show the history held";
    const apptest::MainActorPlace turned = drive.Place;
    ASSERT_TRUE(drive.Look(1.0));
    shots.push_back(drive.Shot);
    drive.Hold("");
    ASSERT_TRUE(drive.Look(0.1));
    shots.push_back(drive.Shot);
    EXPECT_FALSE(Dead(drive.Place)) << drive.Seen;
    // Back on the way he ran, more than a metre from where the rewind
    // began. The rewind starts slowly and how far it gets in two seconds
    // varies from run to run (about where he stood when R went down).
    EXPECT_LT(FromWay(drive.Place, before), 0.4f) << drive.Seen;
    EXPECT_GT(Apart(drive.Place, turned), 1.0f) << drive.Seen;

    // Let go, the replay still plays back to the end of its half-second
    // step; then, with no key held, he stays where it left him: he does
    // not run on in the move he had when the replay stopped.
    ASSERT_TRUE(drive.Look(1.0));
    EXPECT_NE(drive.Place.Action, kRunAction) << drive.Seen;
    const apptest::MainActorPlace settled = drive.Place;
    ASSERT_TRUE(drive.Look(0.5));
    EXPECT_LT(Apart(drive.Place, settled), 0.2f) << drive.Seen;
    EXPECT_NE(drive.Place.Action, kRunAction) << drive.Seen;

    for (size_t i = 0; i < shots.size(); i++)
    {
        EXPECT_GT(apptest::LifeBarShare(shots[i]), 0.9f) << "no life bar in shot " << i;
        EXPECT_GT(Share(shots[i], kFirstTank), 0.9f) << "no tank cell in shot " << i;
    }
}
