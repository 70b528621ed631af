// The hero's pad procedures, his ground movement state (track 2) and his
// bookkeeping track (track 3) on the script bench. The stick variables are
// set as the controller track leaves them; the action and collision answers
// come from HeroMovementDoubles.h.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIobject.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroMovementDoubles.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "INOjoy.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace
{
using heroTest::g_Doubles;

constexpr float Pi = 3.14159265f;
constexpr float Frame = 1.0f / 60.0f;
constexpr uint32_t WallRunBit = 1u << 5;
// A ratio takes the last threshold it reaches: 0.2 gives index 0, 0.6 gives 1 and 1.0 gives 2. The
// tests below pick their stick ratios to match.
constexpr float Thresholds[3] = {0.0f, 0.25f, 0.99f};

// Gives a reference into the object's own variables, so the same call reads and writes. The name
// is looked up in the hero's table, so it does not fit the global object, whose variables are
// listed in Global_Vars.
template <class T> T& At(OBJ_tdst_GameObject* o, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(Hero_Vars, name), i);
}

// Builds a fresh bench with a global object and a hero for each test. A test sets variables and
// doubles, puts a behaviour on a track, then runs frames and reads back the variables, the actions
// started and the calls reported.
class HeroMovement : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {Hero_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 1));
        // The record is a global that outlives the fixture, so it goes back to its defaults:
        // action 1 current, no wall, no ground and no line event.
        g_Doubles = {};
        JoyActionMask = JoyLastActionMask = 0;
        // The clock is global too and Advance moves it, so it is saved here and put back in
        // TearDown.
        m_SavedClock = g_PCClock;
        m_Bench.emplace();
        AI_gul_WorldLoadCounter++;
        m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        m_Hero = m_Bench->Object(Hero_C_Object, Hero_Vars);
        // The model's data: wait, walk and run in the three modes, the
        // turn-arounds and the movement thresholds.
        const int32_t moves[9] = {1, 3, 4, 2, 3, 5, 1, 3, 6};
        // The table holds one mode after another, three moves each: running in the first mode is
        // entry 2, action 4, and running in the third is entry 8, action 6.
        for (uint32_t i = 0; i < 9; i++)
            At<int32_t>(m_Hero, "mi_MoveActions", i) = moves[i];
        for (uint32_t i = 0; i < 3; i++)
        {
            // The turn-arounds become actions 12, 13 and 14, indexed like the moves, so the
            // walking one is 13.
            At<int32_t>(m_Hero, "mi_TurnAroundActions", i) = 12 + static_cast<int32_t>(i);
            At<float>(m_Hero, "mf_MoveThresholds", i) = Thresholds[i];
        }
        MATH_tdst_Vector sight = {0, -1, 0};
        // The hero starts out wanting to face -y, the direction that stick angle 0 stands for in
        // these tests.
        At<MATH_tdst_Vector>(m_Hero, "mv_WantedSight") = sight;
    }
    void TearDown() override
    {
        // The pad masks are globals, so a button left held would otherwise reach the next test.
        JoyActionMask = JoyLastActionMask = 0;
        g_PCClock = m_SavedClock;
        // The bench and its objects go before the compiled scripts are replaced by an empty list
        // and before the base class cleans up.
        m_Bench.reset();
        AI_b_InstallCompiledScripts(nullptr, 0);
        LoaderTest::TearDown();
    }

    // The stick as the controller track leaves it: ratio and angle, both
    // raw and smoothed.
    void Stick(float ratio, float angle = 0.0f)
    {
        // With the raw and smoothed values equal, the result does not depend on which of the two a
        // procedure reads.
        At<float>(m_Hero, "mf_StickRatio") = At<float>(m_Hero, "mf_SmoothStickRatio") = ratio;
        At<float>(m_Hero, "mf_StickAngle") = At<float>(m_Hero, "mf_SmoothStickAngle") = angle;
    }
    // One frame with the game action bits held (last frame's as given).
    void Frames(uint32_t count, uint32_t held = 0, uint32_t last = 0, float seconds = Frame)
    {
        for (uint32_t i = 0; i < count; i++)
        {
            // The given last mask counts for the first frame alone; later frames see the button
            // held in both masks. Frames(3, bit) is therefore one fresh press followed by two
            // frames of holding.
            JoyLastActionMask = i == 0 ? last : held;
            JoyActionMask = held;
            Advance(seconds);
        }
    }
    // One script pass after the script clock moved on.
    void Advance(float seconds)
    {
        g_PCClock.m_f_FrameSeconds = seconds;
        g_PCClock.m_f_TotalSeconds += seconds;
        // The microsecond count is rounded to a whole number, so a frame of 1/60 s adds 16667. All
        // three clock fields move before the bench runs, so the scripts already see the new time.
        g_PCClock.m_ll_TotalMicroseconds += static_cast<int64_t>(std::lround(seconds * 1e6f));
        m_Bench->Frame(seconds);
    }
    void Track(int32_t track, uint32_t key) { fix::ScriptBench::SetTrack(m_Hero, track, key); }
    int32_t Int(std::string_view name) { return At<int32_t>(m_Hero, name); }
    std::vector<fix::BuiltinCall> Calls(const std::string& name) const { return m_Bench->CallsOf(name); }

    // Optional so that SetUp can build the bench after the base class is ready and TearDown can
    // destroy it before the base class is torn down.
    std::optional<fix::ScriptBench> m_Bench;
    PCClock m_SavedClock;
    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
};

// --- pad procedures ---

TEST_F(HeroMovement, WithoutPlayerControlEveryPadTestAnswersZero)
{
    // Every sector variable holds 1, so the sector questions answer yes until player control is
    // taken away.
    At<int32_t>(m_Hero, "mi_StickHeroQuadrant") = 1;
    At<int32_t>(m_Hero, "mi_StickCameraQuadrant") = 1;
    At<int32_t>(m_Hero, "mi_StickQuadrant") = At<int32_t>(m_Hero, "mi_PrevStickQuadrant") = 1;
    *SCR_pVar<float>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mf_PressTimes"), 3) = AI_TIMEGetTime();
    // Sets this frame's and last frame's masks, then asks the eight procedures in a fixed order
    // that the expected vectors below follow. Action 3 is bit 3, hence the mask 8.
    auto answers = [&](uint32_t mask, uint32_t last)
    {
        JoyActionMask = mask;
        JoyLastActionMask = last;
        return std::vector<int32_t>{fn_bIsActionJustPressed(m_Hero, 0, 3),
                                    fn_iIsActionHeld(m_Hero, 0, 3),
                                    fn_bIsActionJustReleased(m_Hero, 0, 3),
                                    fn_bWasActionPressedWithin(m_Hero, 0, 3, 1.0f),
                                    fn_bIsStickInCameraSector(m_Hero, 1),
                                    fn_bIsStickInHeroSector(m_Hero, 5),
                                    fn_bIsHeroSectorEnteredWithin(m_Hero, 1.0f, 1),
                                    fn_bIsHeroSectorDoubleTap(m_Hero, 1.0f, 1.0f, 1)};
    };
    // Down now and up before is a fresh press: just pressed is 1, held answers 255 and just
    // released is 0.
    EXPECT_EQ(answers(8, 0), (std::vector<int32_t>{1, 255, 0, 1, 1, 1, 1, 1}));
    // On the release the press still counts as recent, since that answer rests on the stamped
    // press time and not on the masks.
    EXPECT_EQ(answers(0, 8), (std::vector<int32_t>{0, 0, 1, 1, 1, 1, 1, 1}));
    At<int32_t>(m_Hero, "mi_PlayerControl") = 0;
    EXPECT_EQ(answers(8, 0), std::vector<int32_t>(8, 0));
    // Both edges are repeated without control, because just pressed and just released cannot both
    // answer 1 for the same pair of masks.
    EXPECT_EQ(answers(0, 8), std::vector<int32_t>(8, 0));
    // Another pad has no actions.
    At<int32_t>(m_Hero, "mi_PlayerControl") = 1;
    JoyActionMask = 8;
    EXPECT_EQ(fn_iIsActionHeld(m_Hero, 1, 3), 0);
}

TEST_F(HeroMovement, SectorFiveMeansAnySectorButNone)
{
    // Sector 0 means the stick is in no sector, so asking for 5 must accept 1 to 4 and refuse 0.
    for (int32_t sector = 0; sector <= 4; sector++)
    {
        At<int32_t>(m_Hero, "mi_StickHeroQuadrant") = sector;
        At<int32_t>(m_Hero, "mi_StickCameraQuadrant") = sector;
        EXPECT_EQ(fn_bIsStickInHeroSector(m_Hero, 5), sector != 0) << sector;
        EXPECT_EQ(fn_bIsStickInCameraSector(m_Hero, 5), sector != 0) << sector;
        EXPECT_EQ(fn_bIsStickInHeroSector(m_Hero, 2), sector == 2) << sector;
    }
}

TEST_F(HeroMovement, ACameraSectorSinceZeroHoldsOnlyInTheFrameItWasEntered)
{
    At<int32_t>(m_Hero, "mi_StickCameraQuadrant") = 4;
    // The sector change is stamped with the current time, so its age is zero and even a window of
    // zero seconds holds. One frame later the age is 1/60 s, which fails that window but passes
    // one of half a second.
    At<float>(m_Hero, "mt_StickQuadrantChanged") = AI_TIMEGetTime();
    EXPECT_EQ(fn_bIsStickInCameraSectorSince(m_Hero, 0.0f, 4), 1);
    EXPECT_EQ(fn_bIsStickInCameraSectorSince(m_Hero, 0.0f, 3), 0);
    Advance(Frame);
    EXPECT_EQ(fn_bIsStickInCameraSectorSince(m_Hero, 0.0f, 4), 0);
    EXPECT_EQ(fn_bIsStickInCameraSectorSince(m_Hero, 0.5f, 4), 1);
    // The change is now about 0.517 s old, just past the half second asked for.
    Advance(0.5f);
    EXPECT_EQ(fn_bIsStickInCameraSectorSince(m_Hero, 0.5f, 4), 0);
}

TEST_F(HeroMovement, ADoubleTapNeedsTheSameSectorTwiceWithinTheGapAndTheWindow)
{
    // Moves the clock well away from zero, so that the stamps taken back from now, by up to 0.7 s,
    // stay positive times.
    Advance(10.0f);
    const float now = AI_TIMEGetTime();
    struct Case
    {
        int32_t Last, Prev;
        float Newest, Older;
        int32_t Asked, Expected;
    };
    // Turns 0.1 and 0.3 s old lie 0.2 s apart and pass the limits of 0.4 and 0.5. Ages 0.1 and 0.6
    // lie too far apart, while 0.6 and 0.7 are close together but both too old. Sector 0 twice is
    // no double tap, even when any sector is asked for.
    for (const Case& c : {Case{3, 3, now - 0.1f, now - 0.3f, 3, 1}, Case{3, 3, now - 0.1f, now - 0.3f, 5, 1},
                          Case{3, 4, now - 0.1f, now - 0.3f, 3, 0}, Case{3, 3, now - 0.1f, now - 0.6f, 3, 0},
                          Case{3, 3, now - 0.6f, now - 0.7f, 3, 0}, Case{0, 0, now - 0.1f, now - 0.3f, 5, 0}})
    {
        At<int32_t>(m_Hero, "mi_StickQuadrant") = c.Last;
        At<int32_t>(m_Hero, "mi_PrevStickQuadrant") = c.Prev;
        // Element 0 holds the newest turn and element 1 the one before it; the gap is the
        // difference between them.
        At<float>(m_Hero, "mt_StickTurnTimes", 0) = c.Newest;
        At<float>(m_Hero, "mt_StickTurnTimes", 1) = c.Older;
        EXPECT_EQ(fn_bIsHeroSectorDoubleTap(m_Hero, 0.4f, 0.5f, c.Asked), c.Expected)
            << c.Last << c.Prev << " " << now - c.Newest << " " << now - c.Older << " " << c.Asked;
    }
}

TEST_F(HeroMovement, TheMovementChoiceTakesTheLastThresholdReached)
{
    struct Case
    {
        float T0, T1, T2, Ratio;
        int32_t Index;
    };
    // The thresholds need not rise. With 0.2, 0.9 and 0.5 a ratio of 0.7 misses the second but
    // reaches the third, so the answer is 2: the search must not stop at the first threshold
    // missed. A ratio below all three gives 0, and one above 1 still gives 2.
    for (const Case& c : {Case{0.2f, 0.5f, 0.9f, 0.1f, 0}, Case{0.2f, 0.5f, 0.9f, 0.5f, 1},
                          Case{0.2f, 0.5f, 0.9f, 1.0f, 2}, Case{0.2f, 0.9f, 0.5f, 0.95f, 2},
                          Case{0.2f, 0.9f, 0.5f, 0.7f, 2}, Case{0.2f, 0.5f, 0.9f, 1.5f, 2}})
    {
        At<float>(m_Hero, "mf_MoveThresholds", 0) = c.T0;
        At<float>(m_Hero, "mf_MoveThresholds", 1) = c.T1;
        At<float>(m_Hero, "mf_MoveThresholds", 2) = c.T2;
        EXPECT_EQ(fn_iGetMovementActionBasedOnJoy(m_Hero, c.Ratio), c.Index) << c.T1 << " " << c.T2 << " " << c.Ratio;
    }
}

TEST(HeroPadArithmetic, OutOfRangeArgumentsAnswerZero)
{
    // Halfway between 2 and 4 is 2 + 0.5 * 2 = 3. The object is null, so the result must come from
    // the numbers alone.
    EXPECT_FLOAT_EQ(fn_fGetCoefNormWithBoundary(nullptr, 0.5f, 2.0f, 4.0f), 3.0f);
    EXPECT_EQ(fn_fGetCoefNormWithBoundary(nullptr, 1.2f, 2.0f, 4.0f), 0.0f);
    EXPECT_EQ(fn_fGetCoefNormWithBoundary(nullptr, -0.1f, 2.0f, 4.0f), 0.0f);
    // Bounds in falling order answer 0 and not the 3 that plain interpolation would give.
    EXPECT_EQ(fn_fGetCoefNormWithBoundary(nullptr, 0.5f, 4.0f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(fn_fGetTimeToTravelAtSpeed(nullptr, 10.0f, 5.0f), 2.0f);
    // A speed this near zero answers 0, where the plain division would give over 11000 seconds.
    EXPECT_EQ(fn_fGetTimeToTravelAtSpeed(nullptr, 10.0f, 0.0009f), 0.0f);
    EXPECT_EQ(fn_fGetTimeToTravelAtSpeed(nullptr, -1.0f, 5.0f), 0.0f);
}

TEST_F(HeroMovement, ResettingTheControlStateClearsTheStickAndStampsTheTime)
{
    // Time must have passed, so that the two stamps checked at the end cannot match by being left
    // at zero.
    Advance(3.0f);
    Stick(0.8f, 1.0f);
    At<int32_t>(m_Hero, "mi_StickHeroQuadrant") = 4;
    At<int32_t>(m_Hero, "mi_RewindArmed") = 1;
    // The turn scale is the odd one out: the reset puts it to 1 while the other values set here go
    // to 0, so it starts from 0 to make the change visible.
    At<float>(m_Hero, "mf_TurnScale") = 0.0f;
    At<float>(m_Hero, "mt_StickTurnTimes", 1) = 2.0f;
    fn_ResetControlState(m_Hero);
    EXPECT_EQ(At<float>(m_Hero, "mf_StickRatio"), 0.0f);
    EXPECT_EQ(At<float>(m_Hero, "mf_SmoothStickAngle"), 0.0f);
    EXPECT_EQ(Int("mi_StickHeroQuadrant"), 0);
    EXPECT_EQ(Int("mi_RewindArmed"), 0);
    EXPECT_EQ(At<float>(m_Hero, "mt_StickTurnTimes", 1), 0.0f);
    EXPECT_EQ(At<float>(m_Hero, "mf_TurnScale"), 1.0f);
    EXPECT_EQ(At<float>(m_Hero, "mt_ControlReset"), AI_TIMEGetTime());
    EXPECT_EQ(At<float>(m_Hero, "mt_StickReleased"), AI_TIMEGetTime());
}

TEST_F(HeroMovement, ATurningCameraLocksTheStickAngleOnlyHalfASecondAfterAReset)
{
    OBJ_tdst_GameObject* camera = m_Bench->Plain(0xcc000779);
    AI_VIEWSetCamera(camera, 0);
    ASSERT_EQ(AI_VIEWGetCamera(0), camera);
    // Turns the camera about the vertical: 0 degrees looks along -y and 90 degrees along +x.
    auto turnCamera = [&](float degrees)
    {
        const float a = degrees * Pi / 180.0f;
        const MATH_tdst_Vector sight = {std::sin(a), -std::cos(a), 0}, up = {0, 0, 1};
        AI_OBJSetUpAndSight(camera, &sight, &up);
    };
    // The stick pushed ahead, seen through a camera behind the hero.
    fn_ResetControlState(m_Hero);
    // The stick vector and the camera's sight both point along -y, so the angle between them
    // starts at zero.
    At<MATH_tdst_Vector>(m_Hero, "mv_Stick") = {0, -1, 0};
    At<float>(m_Hero, "mf_StickRatio") = 1.0f;
    EXPECT_NEAR(fn_fGetStickAngle(m_Hero, 0), 0.0f, 1e-5f);

    // Within half a second of the reset a camera turn is followed at once.
    turnCamera(90.0f);
    Advance(0.2f);
    const float followed = fn_fGetStickAngle(m_Hero, 0);
    // The size of the angle is what matters here, a quarter turn for a camera turned by 90
    // degrees; its sign is left open.
    EXPECT_NEAR(std::fabs(followed), Pi / 2, 1e-4f);
    EXPECT_EQ(Int("mi_CameraFrameLocked"), 0);

    // Later, a turn with the stick held keeps the last angle and locks.
    Advance(0.5f);
    // The reset is now 0.7 s old, past the half second in which a camera turn is followed.
    turnCamera(180.0f);
    // Compared exactly, because the locked angle is the stored one handed back and not a new
    // calculation.
    EXPECT_EQ(fn_fGetStickAngle(m_Hero, 0), followed);
    EXPECT_EQ(Int("mi_CameraFrameLocked"), 1);
    EXPECT_EQ(At<float>(m_Hero, "mf_TurnScale"), 0.0f);
    // A second call with the camera and the stick unchanged must keep the lock and the angle.
    EXPECT_EQ(fn_fGetStickAngle(m_Hero, 0), followed);
    // Moving the stick ends the lock.
    At<MATH_tdst_Vector>(m_Hero, "mv_Stick") = {1, 0, 0};
    EXPECT_NE(fn_fGetStickAngle(m_Hero, 0), followed);
    EXPECT_EQ(Int("mi_CameraFrameLocked"), 0);
}

// --- ground movement ---

TEST_F(HeroMovement, AStickInTheDeadZoneLeavesNoTargetAndTheHeroWaits)
{
    Track(2, Hero_C_Key_Varek_MainState);
    // Starting from the walk makes the fall to index 0 visible; a ratio of 0.2 is below the 0.25
    // that walking needs.
    At<int32_t>(m_Hero, "mi_MoveIndex") = 1;
    Stick(0.2f, 1.0f);
    Frames(1);
    // A reference into the hero's variables, so the checks after the second push read the new
    // target through it.
    const MATH_tdst_Vector& target = At<MATH_tdst_Vector>(m_Hero, "mv_OrientationTarget");
    EXPECT_EQ(target.x, 0.0f);
    EXPECT_EQ(target.y, 0.0f);
    EXPECT_EQ(Int("mi_MoveIndex"), 0);
    EXPECT_EQ(g_Doubles.Started, std::vector<int32_t>{1});

    // Pushed right (a quarter turn) the hero aims right and runs.
    Stick(1.0f, Pi / 2);
    Frames(1);
    // Facing -y with z up, the hero's right is -x, so a quarter turn aims at (-1, 0).
    EXPECT_NEAR(target.x, -1.0f, 1e-5f);
    EXPECT_NEAR(target.y, 0.0f, 1e-5f);
    EXPECT_EQ(Int("mi_MoveIndex"), 2);
    EXPECT_EQ(g_Doubles.Started.back(), 4);
}

TEST_F(HeroMovement, OnlyATurnOfMoreThan125DegreesTurnsAround)
{
    Track(2, Hero_C_Key_Varek_MainState);
    // The current and the previous index both say walking, so the turn is judged as one made on
    // the move.
    At<int32_t>(m_Hero, "mi_MoveIndex") = At<int32_t>(m_Hero, "mi_PrevMoveIndex") = 1;
    Stick(0.6f, 125.0f * Pi / 180.0f);
    Frames(1);
    EXPECT_NE(Int("mi_MoveIndex"), -2);
    EXPECT_EQ(std::count(g_Doubles.Started.begin(), g_Doubles.Started.end(), 13), 0);

    // The first frame may have moved the wanted sight, so it is put back to measure 125.1 degrees
    // from -y again.
    At<MATH_tdst_Vector>(m_Hero, "mv_WantedSight") = {0, -1, 0};
    At<int32_t>(m_Hero, "mi_MoveIndex") = At<int32_t>(m_Hero, "mi_PrevMoveIndex") = 1;
    Stick(0.6f, 125.1f * Pi / 180.0f);
    g_Doubles.Started.clear();
    Frames(1);
    EXPECT_EQ(g_Doubles.Started, std::vector<int32_t>{13}); // the walking turn-around
    // While he turns around, -2 stands in both indices in place of a row of the move table.
    EXPECT_EQ(Int("mi_MoveIndex"), -2);
    EXPECT_EQ(Int("mi_PrevMoveIndex"), -2);
}

TEST_F(HeroMovement, RunningIntoAWallHeadOnSlowsToAWalkThenStops)
{
    Track(2, Hero_C_Key_Varek_MainState);
    g_Doubles.Wall = true;
    // The normal points back at the hero, straight against his aim along -y.
    g_Doubles.WallNormal = {0, 1, 0}; // the wall stands ahead, along -y
    Stick(1.0f);
    struct Step
    {
        uint32_t Frames;
        int32_t Index;
    };
    // 0.5 s, 1.5 s, 2.5 s into the wall.
    for (const Step& s : {Step{30, 2}, Step{60, 1}, Step{60, 0}})
    {
        // The frames add up over the steps to 30, 90 and 150, and the wall is reported throughout,
        // so the time against it is not restarted.
        Frames(s.Frames);
        EXPECT_EQ(Int("mi_MoveIndex"), s.Index);
    }
    // A wall of material flag 0x20 does not stop him.
    g_Doubles.WallFlags = 0x20;
    // The wall is still reported head on; the material flag alone lets him run again, and within a
    // single frame.
    Frames(1);
    EXPECT_EQ(Int("mi_MoveIndex"), 2);
}

TEST_F(HeroMovement, AWallAtAnAngleTurnsTheTargetAlongIt)
{
    Track(2, Hero_C_Key_Varek_MainState);
    g_Doubles.Wall = true;
    struct Case
    {
        float WallAngle; // of the wall's normal from +x, degrees
        bool Slides;
    };
    // The hero aims along -y; the normal's angle puts the wall 60, 80 and
    // 100 degrees off his aim.
    for (const Case& c : {Case{30.0f, true}, Case{10.0f, true}, Case{-10.0f, false}})
    {
        // At 30 degrees the normal is about (0.87, 0.5) and the target becomes (0.5, -0.87) along
        // the wall. At -10 degrees the normal is about (0.98, -0.17), so his aim already leads
        // away from the wall and stays as it is.
        const float a = c.WallAngle * Pi / 180.0f;
        g_Doubles.WallNormal = {std::cos(a), std::sin(a), 0};
        const MATH_tdst_Vector sight = {0, -1, 0}, up = {0, 0, 1};
        // The case before may have turned the hero, so his sight and wanted sight are both set
        // back to -y.
        AI_OBJSetUpAndSight(m_Hero, &sight, &up);
        At<MATH_tdst_Vector>(m_Hero, "mv_WantedSight") = sight;
        Stick(1.0f);
        Frames(1);
        const MATH_tdst_Vector& t = At<MATH_tdst_Vector>(m_Hero, "mv_OrientationTarget");
        if (c.Slides)
        {
            // Along the wall (square to its normal), on the side he aimed at.
            EXPECT_NEAR(t.x * g_Doubles.WallNormal.x + t.y * g_Doubles.WallNormal.y, 0.0f, 1e-5f) << c.WallAngle;
            // Two directions are square to the normal; this rules out the one that would send him
            // backwards.
            EXPECT_GT(-t.y, 0.0f) << c.WallAngle;
        }
        else
            EXPECT_NEAR(t.y, -1.0f, 1e-4f) << c.WallAngle;
        EXPECT_EQ(Int("mi_FacingWall"), 0);
    }
}

TEST_F(HeroMovement, AJumpWhileRunningRollsStepsToAnEdgeOrJumpsOnTheSpot)
{
    OBJ_tdst_GameObject* wall = m_Bench->Plain(0xcc000777);
    struct Case
    {
        const char* What;
        OBJ_tdst_GameObject* Hit;
        int32_t LineEvent;
    };
    for (const Case& c : {Case{"nothing ahead", nullptr, -1}, Case{"an edge ahead", wall, 0},
                          Case{"a plain wall", wall, -1}})
    {
        SCOPED_TRACE(c.What);
        // Set again for each case, because the edge case leaves another behaviour on track 2.
        Track(2, Hero_C_Key_Varek_MainState);
        g_Doubles = {};
        g_Doubles.RayHit = c.Hit;
        g_Doubles.NearestLineEvent = c.LineEvent;
        m_Bench->Calls.clear();
        Stick(1.0f);
        // Two frames bring him to a run before the button goes down, so the press meets a running
        // hero.
        Frames(2);
        Frames(1, 1u << 0);
        const auto falls = Calls("fn_TransitionToFall");
        // Read after the frames, so it shows which behaviour the jump left on the track.
        AI_tdst_Function* behaviour = fix::ScriptBench::Instance(m_Hero)->apst_Tracks[2].Get();
        if (!c.Hit)
        {
            // With nothing hit he starts action 42 and keeps the run index, while the previous
            // index becomes -2.
            EXPECT_EQ(g_Doubles.Started.back(), 42);
            EXPECT_EQ(Int("mi_MoveIndex"), 2);
            EXPECT_EQ(Int("mi_PrevMoveIndex"), -2);
            EXPECT_TRUE(falls.empty());
        }
        else if (c.LineEvent >= 0)
        {
            EXPECT_EQ(g_Doubles.LineEventMask, 0x40101);
            EXPECT_EQ(behaviour, AI_pst_FunctionOfKey(0x33000f20));
            EXPECT_EQ(At<float>(m_Hero, "mt_WallStep"), AI_TIMEGetTime());
            EXPECT_TRUE(falls.empty());
        }
        else
        {
            // A fatal check, since the next one reads the first element.
            ASSERT_EQ(falls.size(), 1u);
            // The call reports its first six arguments.
            EXPECT_EQ(falls[0].Args, (std::vector<double>{48, 1, 0, -2, 0, 0}));
            // The double reports the fall without changing the track, so the ground state is still
            // there.
            EXPECT_EQ(behaviour, AI_pst_FunctionOfKey(Hero_C_Key_Varek_MainState));
        }
    }
}

TEST_F(HeroMovement, AJumpStandingStillJumpsOnTheSpot)
{
    Track(2, Hero_C_Key_Varek_MainState);
    Stick(0.0f);
    Frames(1);
    // Bit 0 goes from up to down in this frame, which makes it a fresh press.
    Frames(1, 1u << 0);
    const auto falls = Calls("fn_TransitionToFall");
    ASSERT_EQ(falls.size(), 1u);
    EXPECT_EQ(falls[0].Args[0], 48);
    // Without player control the press is not seen.
    At<int32_t>(m_Hero, "mi_PlayerControl") = 0;
    // The last mask is zero again, so this would be a second fresh press; the count staying at one
    // is due to the missing player control.
    Frames(1, 1u << 0);
    EXPECT_EQ(Calls("fn_TransitionToFall").size(), 1u);
}

TEST_F(HeroMovement, AWalkToAVanishedObjectEndsSettled)
{
    Track(2, Hero_C_Key_Varek_MainState);
    At<int32_t>(m_Hero, "mi_WalkToActive") = 1;
    At<int32_t>(m_Hero, "mi_Settled") = 0;
    // The walk is marked active but has no object to go to, so it must end instead of waiting for
    // an arrival.
    At<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_GrabbedObject") = nullptr;
    Frames(1);
    EXPECT_EQ(Int("mi_WalkToActive"), 0);
    EXPECT_EQ(Int("mi_Settled"), 1);
}

TEST_F(HeroMovement, AWalkToAnObjectArrivesAndSnapsOnFlag8)
{
    Track(2, Hero_C_Key_Varek_MainState);
    OBJ_tdst_GameObject* spot = m_Bench->Plain(0xcc000778);
    // Near enough for the hero to arrive in the first frame.
    OBJ_pst_GetGlobalMatrix(spot)->st_T = {0.3f, 0.0f, 0.0f};
    At<int32_t>(m_Hero, "mi_WalkToActive") = 1;
    At<int32_t>(m_Hero, "mi_WalkToFlags") = 8;
    At<MATH_tdst_Vector>(m_Hero, "mv_WalkToSight") = {1, 0, 0};
    At<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_GrabbedObject") = spot;
    Frames(1);
    EXPECT_EQ(Int("mi_Settled"), 1);
    EXPECT_EQ(Int("mi_WalkToActive"), 0);
    // Compared exactly, since flag 8 puts him on the object's position instead of leaving him
    // where he stopped.
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Hero)->st_T.x, 0.3f);
    EXPECT_EQ(g_Doubles.Started.back(), 1);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_GrabbedObject").Get(), nullptr);
}

TEST_F(HeroMovement, OnMaterial53GroundTheModeIs2AndTheWalkBlendFalls)
{
    Track(2, Hero_C_Key_Varek_MainState);
    g_Doubles.ChannelUsed = true;
    At<int32_t>(m_Hero, "mi_SwordInHand") = 1;
    At<int32_t>(m_Hero, "mi_GroundMoveMode") = 1;
    Stick(0.6f); // a walk, whose blend target off the patch is 0.5
    // The patch comes first, so that the first action logged, checked after the loop, belongs to
    // it.
    for (const bool patch : {true, false})
    {
        At<int32_t>(m_Hero, "mi_OnMaterial53") = patch ? 1 : 0;
        // The blend starts below the 0.5 it rises to off the patch, so its direction after ten
        // frames tells the two cases apart.
        At<float>(m_Hero, "mf_WalkBlend") = 0.3f;
        Frames(10);
        EXPECT_EQ(Int("mi_GroundMoveMode"), patch ? 2 : 1);
        EXPECT_EQ(Int("mi_MoveIndex"), 1);
        if (patch)
            EXPECT_LT(At<float>(m_Hero, "mf_WalkBlend"), 0.3f);
        else
            EXPECT_GT(At<float>(m_Hero, "mf_WalkBlend"), 0.3f);
    }
    // The patch's walk (table row 1, column 2) is action 3, its run 6.
    EXPECT_EQ(g_Doubles.Started.front(), 3);
}

// --- bookkeeping ---

TEST_F(HeroMovement, FifteenSecondsInADeathFallOpenTheDeathMenu)
{
    Track(3, Hero_C_Key_Varek_FrameBookkeeping);
    // Action 1 is the control case that must not open the menu; 59 and 399 are the death falls.
    for (const int32_t action : {1, 59, 399})
    {
        SCOPED_TRACE(action);
        g_Doubles.CurrentAction = action;
        m_Bench->Calls.clear();
        Frames(2);
        // Fourteen frames of one second bring the fall to just over 14 s, still short of fifteen;
        // the two that follow take it past.
        Frames(14, 0, 0, 1.0f);
        EXPECT_TRUE(Calls("fn_OpenDeathMenu").empty());
        Frames(2, 0, 0, 1.0f);
        EXPECT_EQ(Calls("fn_OpenDeathMenu").empty(), action == 1);
        // A frame in an ordinary action ends the fall, so the next case counts from zero.
        g_Doubles.CurrentAction = 1;
        Frames(1);
    }
}

TEST_F(HeroMovement, TheWallRunButtonLatchesOnAPressAndFallsOnRelease)
{
    Track(3, Hero_C_Key_Varek_FrameBookkeeping);
    Frames(1, WallRunBit, WallRunBit); // held from before: no fresh press
    EXPECT_EQ(Int("mi_WallRunHeld"), 0);
    Frames(1);
    Frames(1, WallRunBit, 0);
    EXPECT_EQ(Int("mi_WallRunHeld"), 1);
    // Holding on gives no new press, yet the latch must stay up until the release.
    Frames(3, WallRunBit, WallRunBit);
    EXPECT_EQ(Int("mi_WallRunHeld"), 1);
    Frames(1, 0, WallRunBit);
    EXPECT_EQ(Int("mi_WallRunHeld"), 0);
}

TEST_F(HeroMovement, Material53GroundShowsOneGeneratorAndLeavingItStopsBoth)
{
    Track(3, Hero_C_Key_Varek_FrameBookkeeping);
    // The bookkeeping finds the two generators by these keys, so plain objects under the same keys
    // stand in for them.
    OBJ_tdst_GameObject* fast = m_Bench->Plain(0x2e005b8b);
    OBJ_tdst_GameObject* slow = m_Bench->Plain(0x2e005b8d);
    OBJ_pst_GetGlobalMatrix(m_Hero)->st_T = {1.0f, 2.0f, 3.0f};
    // A generator is stopped while this bit is set in its flag word, so zero under the mask means
    // it runs.
    constexpr uint32_t Off = 0x40000;
    g_Doubles.Ground = true;
    g_Doubles.GroundMaterial = 53;
    Frames(1);
    // Standing still: the slow one runs at his feet, raised by 0.4.
    EXPECT_EQ(g_Doubles.GeneratorFlags[slow] & Off, 0u);
    EXPECT_EQ(g_Doubles.GeneratorFlags[fast] & Off, Off);
    EXPECT_FLOAT_EQ(OBJ_pst_GetGlobalMatrix(slow)->st_T.z, 3.4f);
    // Any material but 53 counts as having left the patch, and both generators must then carry the
    // stop bit.
    g_Doubles.GroundMaterial = 1;
    Frames(1);
    EXPECT_EQ(g_Doubles.GeneratorFlags[slow] & Off, Off);
    EXPECT_EQ(g_Doubles.GeneratorFlags[fast] & Off, Off);
}

TEST_F(HeroMovement, TheBookkeepingRecordsTheFrameForTheNext)
{
    Track(3, Hero_C_Key_Varek_FrameBookkeeping);
    OBJ_pst_GetGlobalMatrix(m_Hero)->st_T = {1.0f, 2.0f, 3.0f};
    g_Doubles.CurrentAction = 4;
    At<float>(m_Hero, "mf_StickRatio") = 0.7f;
    Frames(1);
    // Changing the action between the two frames shows the shift: 4 is recorded first, then moves
    // to the previous value when 5 comes in.
    g_Doubles.CurrentAction = 5;
    Frames(1);
    EXPECT_EQ(Int("mi_RecordedAction"), 5);
    EXPECT_EQ(Int("mi_PrevRecordedAction"), 4);
    EXPECT_EQ(At<float>(m_Hero, "mf_StickMagnitudePrev"), 0.7f);
    EXPECT_EQ(At<MATH_tdst_Vector>(m_Hero, "mv_RecordedPosition").y, 2.0f);
}
} // namespace
