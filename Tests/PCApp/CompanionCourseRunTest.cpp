// The companion's course in the running program (the world list
// "CompanionCourse"): she starts on the lower floor ahead of the hero, who
// stands on a high step in a pit below the floor a step higher, and
// follows him: she jumps the gap across the lower floor, at the step's face
// she climbs it, at the pit's edge she
// climbs down over it, drops and lands, at the high step's face she climbs up to
// a hang and over its top, and she stops beside him. On the ladder course
// (the world list "CompanionLadder") a lamp sends her to a switch on the
// floor, which she uses and which lights the lamp; then she follows the
// hero up the ladder of his tower, the only way up. On the way down (the
// world list "CompanionLadderDown") she starts on the tower's top and
// follows the hero down its ladder; then the lamp sends her to a busy
// switch, which she uses, waits by and uses again from in front of what
// stands by it before it lights the lamp. With the hero by the tower's rim
// over the ladder she still climbs to him. On the course's copy
// ("CompanionPit") she starts in the pit's north-east corner and finds her
// way to him, up the high step or on the pit's floor.
#include "ChildRun.h"
#include "CompanionCourse.h"
#include "SteppedRun.h"
#include "TrainingCompanion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr float kLowerTop = fix::kTrainingFloorZ;
constexpr float kUpperTop = fix::kTrainingFloorZ + fix::kCompanionCourseStepHeight;
constexpr float kPitTop = fix::kCompanionCoursePitTop;
constexpr float kHighTop = fix::kCompanionCourseHighStepTop;
constexpr float kGapSouth = fix::kCompanionCourseGapY;
constexpr float kGapNorth = fix::kCompanionCourseGapY + fix::kCompanionCourseGapWidth;

// The settings of a run that starts in the list and traces her place.
std::vector<std::pair<std::string, std::string>> TracingHer(const char* list)
{
    char her[16];
    std::snprintf(her, sizeof her, "%08x", fix::kTrainingCompanion);
    return {{"VAREK_START_LIST", list}, {"VAREK_TRACE_OBJECT", her}};
}
} // namespace

TEST(CompanionCourseRun, SheJumpsTheGapClimbsTheStepDownIntoThePitAndUpTheHighStepToTheHero)
{
    apptest::GameFolder folder;
    char her[16];
    std::snprintf(her, sizeof her, "%08x", fix::kTrainingCompanion);
    apptest::SteppedRun run(folder, "CompanionCourseInput.txt",
                            {{"VAREK_START_LIST", fix::kCompanionCourseName}, {"VAREK_TRACE_OBJECT", her}});
    ASSERT_TRUE(run.WorldShown().Valid()) << "the course never showed";
    apptest::MainActorPlace hero;
    ASSERT_TRUE(run.MainActor(&hero));
    EXPECT_NEAR(hero.At[1], fix::kCompanionCourseHeroAt[1], 0.1f) << "the course's start did not bring him in";

    // Her traced place (her feet) a quarter second apart, until she has
    // stood still beside him on the high step.
    std::string where;
    bool below = false, south = false, across = false, fellIn = false, climbed = false, down = false, up = false, stopped = false,
         throughStep = false, landed = false;
    int still = 0, action = -1, onPitFloor = -1;
    std::array<float, 3> at{}, last{};
    apptest::Screenshot shot;
    for (int i = 0; i < 140 && !stopped; i++)
    {
        shot = run.Shoot(0.25);
        ASSERT_TRUE(shot.Valid()) << "the game ended; she was at" << where;
        ASSERT_TRUE(run.TracedObject(&at, &action) && run.MainActor(&hero)) << "her place is not traced";
        char text[48];
        std::snprintf(text, sizeof text, " (%.2f %.2f %.2f a%d)", at[0], at[1], at[2], action);
        where += text;
        const bool overPit = at[0] < fix::kCompanionCoursePitX - 0.3f;
        const bool beyond = at[1] > fix::kCompanionCourseStepY + 0.3f && !overPit;
        const bool overHigh =
            at[0] < fix::kCompanionCourseHighStepX - 0.3f &&
            at[1] > fix::kCompanionCourseHighStepCentre[1] - fix::kCompanionCourseHighStepHalf[1] + 0.3f;
        const bool onLower = !beyond && std::abs(at[2] - kLowerTop) < 0.05f;
        below = below || onLower;
        // She starts south of the gap; the run may first show her over it.
        south = south || at[1] < kGapNorth;
        // Over the gap she is in the air, never below its sides' tops.
        fellIn = fellIn || (at[1] > kGapSouth && at[1] < kGapNorth && at[2] < kLowerTop - 0.1f);
        across = across || (south && onLower && at[1] > kGapNorth + 0.3f);
        // Past the face her feet are on the step's top, never inside it.
        throughStep = throughStep || (beyond && at[2] < kUpperTop - 0.1f) || (overHigh && at[2] < kHighTop - 0.1f);
        climbed = climbed || (across && beyond && std::abs(at[2] - kUpperTop) < 0.05f);
        // Down in the pit only after the step, and on its floor.
        down = down || (climbed && overPit && !overHigh && std::abs(at[2] - kPitTop) < 0.05f);
        // Her drop into the pit ends in her landing (109), which plays a
        // third of a second: the first shots on its floor show it.
        if (down && onPitFloor < 0)
            onPitFloor = i;
        landed = landed || (down && i <= onPitFloor + 1 && action == 109);
        // Then up onto the high step's top, 2.4 m above the pit's floor.
        up = up || (down && overHigh && std::abs(at[2] - kHighTop) < 0.05f);
        // Still for a second: her short pauses on the way (rising to her
        // feet over the high step) do not count.
        still = up && std::hypot(at[0] - last[0], at[1] - last[1]) < 0.01f ? still + 1 : 0;
        stopped = still >= 4;
        last = at;
    }
    run.Stop();
    ASSERT_TRUE(below) << "she never stood on the lower floor:" << where;
    EXPECT_FALSE(fellIn) << "she fell into the gap:" << where;
    ASSERT_TRUE(across) << "she never crossed the gap:" << where;
    EXPECT_FALSE(throughStep) << "she went through the step:" << where;
    ASSERT_TRUE(climbed) << "she never stood on the step's top:" << where;
    ASSERT_TRUE(down) << "she never came down into the pit:" << where;
    EXPECT_TRUE(landed) << "she did not land in the pit with her landing:" << where;
    ASSERT_TRUE(up) << "she never climbed the high step:" << where;
    ASSERT_TRUE(stopped) << "she never stopped:" << where;
    EXPECT_LT(std::hypot(at[0] - hero.At[0], at[1] - hero.At[1]), 3.5f) << "she stopped short of him:" << where;
    // The shot at the end shows her beside him.
    EXPECT_TRUE(apptest::Shows(shot, fix::kTrainingCompanionColour)) << "not in the picture beside him";
}

TEST(CompanionCourseRun, SheUsesTheSwitchThenClimbsTheLadderUpToTheHero)
{
    apptest::GameFolder folder;
    char her[16];
    std::snprintf(her, sizeof her, "%08x", fix::kTrainingCompanion);
    apptest::SteppedRun run(folder, "CompanionLadderInput.txt",
                            {{"VAREK_START_LIST", fix::kCompanionLadderName}, {"VAREK_TRACE_OBJECT", her}});
    ASSERT_TRUE(run.WorldShown().Valid()) << "the ladder course never showed";
    apptest::MainActorPlace hero;
    ASSERT_TRUE(run.MainActor(&hero));
    EXPECT_NEAR(hero.At[2], fix::kCompanionLadderTowerTop, 0.1f) << "the course's start did not bring him in";

    // Her traced place and action a quarter second apart, until she has
    // stood still on the tower's top.
    constexpr float kFloor = fix::kTrainingFloorZ, kTop = fix::kCompanionLadderTowerTop;
    std::string where;
    bool used = false, litEarly = false, lit = false, upBeforeUse = false, topBeforeLadder = false, onTop = false,
         stopped = false, shownOnLadder = false;
    bool climbs[2] = {false, false}; // actions 37 and 38 on the ladder
    float highestOnLadder = kFloor;
    int still = 0;
    std::array<float, 3> at{}, last{};
    int action = -1;
    for (int i = 0; i < 120 && !stopped; i++)
    {
        const apptest::Screenshot shot = run.Shoot(0.25);
        ASSERT_TRUE(shot.Valid()) << "the game ended; she was at" << where;
        ASSERT_TRUE(run.TracedObject(&at, &action) && run.MainActor(&hero)) << "her place is not traced";
        char text[48];
        std::snprintf(text, sizeof text, " (%.2f %.2f %.2f %d)", at[0], at[1], at[2], action);
        where += text;
        // The use: her use action, where the switch stands.
        const float fromSwitch =
            std::hypot(at[0] - fix::kCompanionLadderSwitchAt[0], at[1] - fix::kCompanionLadderSwitchAt[1]);
        used = used || ((action == 24 || action == 25) && fromSwitch < 1.0f);
        // The lamp is dark until she has used the switch, lit after.
        const bool shows = apptest::Shows(shot, fix::kCompanionLadderLampColour);
        litEarly = litEarly || (!used && shows);
        lit = lit || (used && shows);
        // On the ladder: against the face below the top, climbing.
        const bool atLadder = std::abs(at[0] - fix::kCompanionLadderX) < 0.3f && at[1] < fix::kCompanionLadderFaceY &&
                              at[1] > fix::kCompanionLadderFaceY - 1.0f;
        const bool up = atLadder && at[2] > kFloor + 0.5f && at[2] < kTop - 0.5f;
        upBeforeUse = upBeforeUse || (up && !used);
        if (up && (action == 37 || action == 38))
        {
            climbs[action - 37] = true;
            highestOnLadder = std::max(highestOnLadder, at[2]);
            // The view over the tower's top looks down its face.
            shownOnLadder = shownOnLadder || apptest::Shows(shot, fix::kTrainingCompanionColour);
        }
        const bool climbed = climbs[0] && climbs[1];
        const bool onTower = at[1] > fix::kCompanionLadderFaceY + 0.2f && std::abs(at[2] - kTop) < 0.05f;
        topBeforeLadder = topBeforeLadder || (onTower && !climbed);
        onTop = onTop || (climbed && onTower);
        still = onTop && std::hypot(at[0] - last[0], at[1] - last[1]) < 0.01f ? still + 1 : 0;
        stopped = still >= 4;
        last = at;
    }
    // Idle beside him she stays on the top, past the 20 s after which her
    // fidgets begin.
    std::string left;
    for (int i = 0; stopped && i < 30; i++)
    {
        ASSERT_TRUE(run.Shoot(1.0).Valid()) << "the game ended; she was at" << where;
        std::array<float, 3> idle{};
        int idleAction = -1;
        ASSERT_TRUE(run.TracedObject(&idle, &idleAction));
        if (std::abs(idle[2] - kTop) > 0.05f || std::hypot(idle[0] - at[0], idle[1] - at[1]) > 1.0f)
        {
            char text[48];
            std::snprintf(text, sizeof text, " (%.2f %.2f %.2f %d)", idle[0], idle[1], idle[2], idleAction);
            left += text;
        }
    }
    run.Stop();
    EXPECT_EQ(left, "") << "idle, she left her place on the top";
    ASSERT_TRUE(used) << "she never used the switch:" << where;
    EXPECT_FALSE(litEarly) << "the lamp was lit before she used the switch";
    EXPECT_TRUE(lit) << "the switch never lit the lamp";
    EXPECT_FALSE(upBeforeUse) << "she climbed before she used the switch:" << where;
    ASSERT_TRUE(climbs[0] && climbs[1]) << "she never climbed the ladder hand over hand:" << where;
    EXPECT_GT(highestOnLadder, kFloor + 2.5f) << "she never climbed far up the ladder:" << where;
    EXPECT_TRUE(shownOnLadder) << "no picture shows her on the ladder";
    EXPECT_FALSE(topBeforeLadder) << "she reached the top without the ladder:" << where;
    ASSERT_TRUE(onTop) << "she never came onto the tower's top:" << where;
    ASSERT_TRUE(stopped) << "she never stopped:" << where;
    EXPECT_LT(std::hypot(at[0] - hero.At[0], at[1] - hero.At[1]), 2.5f) << "she stopped short of him:" << where;
}

TEST(CompanionCourseRun, SheClimbsDownTheLadderToTheHeroThenWaitsOutTheBusySwitch)
{
    apptest::GameFolder folder;
    char her[16];
    std::snprintf(her, sizeof her, "%08x", fix::kTrainingCompanion);
    apptest::SteppedRun run(folder, "CompanionLadderDownInput.txt",
                            {{"VAREK_START_LIST", fix::kCompanionLadderDownName}, {"VAREK_TRACE_OBJECT", her}});
    ASSERT_TRUE(run.WorldShown().Valid()) << "the way down never showed";
    apptest::MainActorPlace hero;
    ASSERT_TRUE(run.MainActor(&hero));
    EXPECT_NEAR(hero.At[2], fix::kTrainingFloorZ, 0.1f) << "the course's start did not bring him in";

    // Her traced place and action a quarter second apart, until the lamp
    // is lit and she has stood still near him again.
    constexpr float kFloor = fix::kTrainingFloorZ, kTop = fix::kCompanionLadderTowerTop;
    const float standY = fix::kCompanionLadderDownStandAt[1] - 2.0f;
    std::string where;
    bool startedOnTop = false, mounted = false, down = false, offLadder = false, firstUse = false, secondUse = false,
         litEarly = false, lit = false, shownOnLadder = false, stopped = false;
    float lowestOnLadder = kTop, firstUseAt = -1.0f, secondUseAt = -1.0f;
    int still = 0;
    std::array<float, 3> at{}, last{};
    int action = -1;
    for (int i = 0; i < 160 && !stopped; i++)
    {
        const apptest::Screenshot shot = run.Shoot(0.25);
        ASSERT_TRUE(shot.Valid()) << "the game ended; she was at" << where;
        ASSERT_TRUE(run.TracedObject(&at, &action) && run.MainActor(&hero)) << "her place is not traced";
        const float t = 0.25f * static_cast<float>(i + 1);
        char text[48];
        std::snprintf(text, sizeof text, " (%.2f %.2f %.2f %d)", at[0], at[1], at[2], action);
        where += text;
        startedOnTop = startedOnTop || (i < 4 && std::abs(at[2] - kTop) < 0.05f);
        // On the ladder: by its line below the top.
        const bool atLadder = std::abs(at[0] - fix::kCompanionLadderX) < 0.3f &&
                              std::abs(at[1] - (fix::kCompanionLadderFaceY - fix::kCompanionLadderDownOff)) < 0.6f;
        const bool onLadder = atLadder && at[2] < kTop - 0.3f && at[2] > kFloor + 0.2f;
        mounted = mounted || (atLadder && action == 42);
        if (mounted && onLadder && action == 39)
        {
            down = true;
            lowestOnLadder = std::min(lowestOnLadder, at[2]);
            shownOnLadder = shownOnLadder || apptest::Shows(shot, fix::kTrainingCompanionColour);
        }
        offLadder = offLadder || (down && action == 41);
        // The first use at the switch, the second in front of what stands
        // by it.
        const bool using_ = action == 24 || action == 25;
        const float fromSwitch =
            std::hypot(at[0] - fix::kCompanionLadderSwitchAt[0], at[1] - fix::kCompanionLadderSwitchAt[1]);
        const float fromStand = std::hypot(at[0] - fix::kCompanionLadderDownStandAt[0], at[1] - standY);
        if (using_ && fromSwitch < 1.0f && !firstUse)
            firstUse = true, firstUseAt = t;
        if (using_ && firstUse && fromStand < 0.3f && !secondUse)
            secondUse = true, secondUseAt = t;
        // The lamp stays dark until the second use.
        const bool shows = apptest::Shows(shot, fix::kCompanionLadderLampColour);
        litEarly = litEarly || (!secondUse && shows);
        lit = lit || (secondUse && shows);
        still = lit && std::hypot(at[0] - last[0], at[1] - last[1]) < 0.01f ? still + 1 : 0;
        stopped = still >= 4;
        last = at;
    }
    run.Stop();
    EXPECT_TRUE(startedOnTop) << "she did not start on the tower's top:" << where;
    ASSERT_TRUE(mounted) << "she never mounted the ladder at its top:" << where;
    ASSERT_TRUE(down) << "she never climbed down the ladder:" << where;
    EXPECT_LT(lowestOnLadder, kFloor + 1.5f) << "she never climbed far down it:" << where;
    EXPECT_TRUE(shownOnLadder) << "no picture shows her on the ladder";
    ASSERT_TRUE(offLadder) << "she never stepped off at its foot:" << where;
    ASSERT_TRUE(firstUse) << "she never used the switch:" << where;
    ASSERT_TRUE(secondUse) << "she never used it again in front of what stands by it:" << where;
    EXPECT_GE(secondUseAt - firstUseAt, fix::kCompanionLadderDownWait) << "she did not wait out the busy switch";
    EXPECT_FALSE(litEarly) << "the lamp was lit before her second use:" << where;
    EXPECT_TRUE(lit) << "the switch never lit the lamp";
    ASSERT_TRUE(stopped) << "she never stopped:" << where;
    EXPECT_NEAR(at[2], kFloor, 0.05f) << "she is not on the floor:" << where;
    EXPECT_LT(std::hypot(at[0] - hero.At[0], at[1] - hero.At[1]), 3.5f) << "she stopped short of him:" << where;
}

// The raised floor's west face is the pit's east wall: off the high step
// and down into the pit, he runs east into that face and stays on the pit's
// floor, where he used to run on under the raised floor and fall to his
// death.
TEST(CompanionCourseRun, InThePitTheRaisedFloorsFaceHoldsHimOnItsFloor)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CompanionPitInput.txt", {{"VAREK_START_LIST", fix::kCompanionCourseName}});
    ASSERT_TRUE(run.WorldShown().Valid()) << "the course never showed";
    apptest::HeldKeys keys(run);
    apptest::MainActorPlace hero;
    std::string where;
    const auto look = [&](double after)
    {
        if (!run.Shoot(after).Valid() || !run.MainActor(&hero))
            return false;
        char text[64];
        std::snprintf(text, sizeof text, " (%.2f %.2f %.2f %d)", hero.At[0], hero.At[1], hero.At[2], hero.Action);
        where += text;
        return true;
    };
    // East off the high step (the view's left at the start): he catches its
    // edge and hangs; C lets go and he drops into the pit.
    keys.Hold("A");
    bool inPit = false;
    for (int i = 0; i < 24 && !inPit; i++)
    {
        ASSERT_TRUE(look(0.25)) << where;
        if (hero.At[2] < kHighTop - 0.5f)
        {
            keys.Hold("");
            run.Keys("+0.3 key down C\n+0.5 key up C\n");
            for (int j = 0; j < 12 && !inPit; j++)
            {
                ASSERT_TRUE(look(0.25)) << where;
                inPit = std::abs(hero.At[2] - kPitTop) < 0.05f;
            }
        }
    }
    ASSERT_TRUE(inPit) << "he never came down into the pit:" << where;
    // On east for four seconds, at the face.
    keys.Hold("A");
    float lowest = hero.At[2], eastmost = hero.At[0];
    for (int i = 0; i < 16; i++)
    {
        ASSERT_TRUE(look(0.25)) << where;
        lowest = std::min(lowest, hero.At[2]);
        eastmost = std::max(eastmost, hero.At[0]);
    }
    keys.Hold("");
    run.Stop();
    EXPECT_GT(eastmost, fix::kCompanionCoursePitX - 2.0f) << "he never ran east to the face:" << where;
    EXPECT_LT(eastmost, fix::kCompanionCoursePitX) << "he went under the raised floor:" << where;
    EXPECT_GT(lowest, kPitTop - 0.1f) << "he fell from the pit's floor:" << where;
    EXPECT_GT(hero.Life, 0) << where;
}

// The hero walks back from his start toward the tower's rim over the ladder
// while she is sent to the switch: about a metre in from the rim, or to the
// very rim, where he stops at the ladder's head. Her way's end lies on the
// tower's top, within a few metres of the ladder's foot: she climbs to him
// all the same and comes off the ladder over the top.
TEST(CompanionCourseRun, SheClimbsToTheHeroByTheTowersRimAndComesOffTheLadderOnTop)
{
    constexpr float kFloor = fix::kTrainingFloorZ, kTop = fix::kCompanionLadderTowerTop;
    constexpr float kRim = fix::kCompanionLadderFaceY;
    const struct
    {
        const char* what;
        const char* walk;          // the keys that walk him back
        float nearestY, farthestY; // where he then stands
    } cases[] = {
        {"a metre in from the rim", "+0.5 key down Left Shift\n+0.5 key down S\n+3 key up S\n+3 key up Left Shift\n",
         kRim + 0.5f, kRim + 1.3f},
        {"at the very rim", "+0.5 key down Left Shift\n+0.5 key down S\n+3.5 key up S\n+3.5 key up Left Shift\n", kRim,
         kRim + 0.5f},
    };
    for (const auto& c : cases)
    {
        apptest::GameFolder folder;
        apptest::SteppedRun run(folder, "CompanionLadderRimInput.txt", TracingHer(fix::kCompanionLadderName));
        ASSERT_TRUE(run.WorldShown().Valid()) << c.what << ": the ladder course never showed";
        run.Keys(c.walk);
        std::string where;
        apptest::MainActorPlace hero;
        std::array<float, 3> at{}, last{};
        int action = -1, still = 0;
        float highest = kFloor;
        for (int i = 0; i < 200 && still < 4; i++)
        {
            ASSERT_TRUE(run.Shoot(0.25).Valid()) << c.what << ": the game ended; she was at" << where;
            ASSERT_TRUE(run.TracedObject(&at, &action) && run.MainActor(&hero)) << c.what;
            char text[48];
            std::snprintf(text, sizeof text, " (%.2f %.2f %.2f %d)", at[0], at[1], at[2], action);
            where += text;
            highest = std::max(highest, at[2]);
            // Past the rim on the top, still for a second; else the run goes
            // on to its end.
            const bool onTop = at[1] > kRim && std::abs(at[2] - kTop) < 0.05f;
            still = onTop && std::hypot(at[0] - last[0], at[1] - last[1]) < 0.01f ? still + 1 : 0;
            last = at;
        }
        run.Stop();
        EXPECT_GT(hero.At[1], c.nearestY) << c.what << ": he is not where he was walked to";
        EXPECT_LT(hero.At[1], c.farthestY) << c.what << ": he is not where he was walked to";
        EXPECT_NEAR(hero.At[2], kTop, 0.05f) << c.what << ": he left the top";
        EXPECT_FALSE(at[2] > kFloor + 0.3f && at[2] < kTop - 0.3f) << c.what << ": she stays on the ladder:" << where;
        EXPECT_EQ(still, 4) << c.what << ": she never came onto the tower's top (highest " << highest << "):" << where;
        EXPECT_LT(std::hypot(at[0] - hero.At[0], at[1] - hero.At[1]), 2.5f)
            << c.what << ": she stopped short of him:" << where;
    }
}

// The course's copy puts her in the pit's north-east corner, where she may
// come down off the high step's north side. With the hero on the high step
// she finds its face, climbs it and stops beside him; with him dropped into
// the pit she comes to him there.
TEST(CompanionCourseRun, FromThePitsCornerSheFindsHerWayToTheHero)
{
    const struct
    {
        const char* what;
        bool drops; // he goes east off the high step and drops into the pit
        float top;  // the floor she ends on beside him
    } cases[] = {
        {"him on the high step", false, kHighTop},
        {"him in the pit", true, kPitTop},
    };
    for (const auto& c : cases)
    {
        apptest::GameFolder folder;
        apptest::SteppedRun run(folder, "CompanionPitCornerInput.txt", TracingHer(fix::kCompanionPitName));
        ASSERT_TRUE(run.WorldShown().Valid()) << c.what << ": the course never showed";
        apptest::HeldKeys keys(run);
        apptest::MainActorPlace hero;
        std::string where;
        std::array<float, 3> at{}, last{};
        int action = -1;
        const auto look = [&]
        {
            if (!run.Shoot(0.25).Valid() || !run.TracedObject(&at, &action) || !run.MainActor(&hero))
                return false;
            char text[64];
            std::snprintf(text, sizeof text, " (%.2f %.2f %.2f a%d)", at[0], at[1], at[2], action);
            where += text;
            return true;
        };
        ASSERT_TRUE(look()) << c.what;
        const auto& corner = fix::kCompanionPitHerAt;
        // The first shot may show her a second on from it.
        EXPECT_LT(std::hypot(at[0] - corner[0], at[1] - corner[1]), 3.0f) << c.what << ": not by the corner:" << where;
        EXPECT_NEAR(at[2], kPitTop, 0.05f) << c.what << ": not on the pit's floor:" << where;
        // East off the high step (the view's left at the start) he catches its
        // edge and hangs; C lets go and he drops into the pit.
        bool inPit = !c.drops;
        if (c.drops)
        {
            keys.Hold("A");
            for (int i = 0; i < 24 && !inPit; i++)
            {
                ASSERT_TRUE(look()) << c.what << ": " << where;
                if (hero.At[2] < kHighTop - 0.5f)
                {
                    keys.Hold("");
                    run.Keys("+0.3 key down C\n+0.5 key up C\n");
                    for (int j = 0; j < 12 && !inPit; j++)
                    {
                        ASSERT_TRUE(look()) << c.what << ": " << where;
                        inPit = std::abs(hero.At[2] - kPitTop) < 0.05f;
                    }
                }
            }
            keys.Hold("");
        }
        ASSERT_TRUE(inPit) << c.what << ": he never came down into the pit";
        // She stands still for a second on his floor beside him.
        int still = 0;
        for (int i = 0; i < 160 && still < 4; i++)
        {
            ASSERT_TRUE(look()) << c.what << ": the game ended; she was at" << where;
            const bool beside =
                std::abs(at[2] - c.top) < 0.05f && std::hypot(at[0] - hero.At[0], at[1] - hero.At[1]) < 3.5f;
            still = beside && std::hypot(at[0] - last[0], at[1] - last[1]) < 0.01f ? still + 1 : 0;
            last = at;
        }
        run.Stop();
        EXPECT_EQ(still, 4) << c.what << ": she never stood beside him on his floor:" << where;
    }
}
