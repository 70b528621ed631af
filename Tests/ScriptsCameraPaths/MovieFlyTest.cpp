// The movie trigger and the free-fly camera.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CinematicBench.h"
#include "CinematicModelsVars.h"
#include "GameFlowManagers.h"

#include <cmath>

namespace
{
// Each test here builds a trigger, queues messages on it with Send and runs single passes through
// Main. What the pass played is read back from PathDoubles::Movies, which the AI_VIDPlayMovie
// double fills, so no real movie is needed.
class MovieTrigger : public CinematicBench
{
protected:
    OBJ_tdst_GameObject* Movie(int32_t group, int32_t unit, int32_t kind, int32_t trigger)
    {
        // The key counter moves on with each call, so one test can hold several triggers with
        // different keys.
        OBJ_tdst_GameObject* m = m_Bench->Object(m_NextZoneKey++, MovieTrigger_Vars);
        Var(m, "mi_MovieGroup") = group;
        Var(m, "mi_MovieUnit") = unit;
        Var(m, "mi_MovieKind") = kind;
        Var(m, "mi_TriggerMessage") = trigger;
        return m;
    }
    static int32_t& Var(OBJ_tdst_GameObject* m, std::string_view name)
    {
        // The result is a reference into the trigger's own variable block, so the same helper sets
        // inputs before a pass and reads results after it. It handles int32_t variables only;
        // mo_NotifyB holds an object and needs its own cast.
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m), MovieTrigger_Var(name));
    }
    static int32_t Main(OBJ_tdst_GameObject* m) { return Run(m, Cinematic_C_Key_MovieTrigger_Main); }
};

TEST_F(MovieTrigger, AnyIdMatchesAndTwoMessagesPlayOneMovie)
{
    // The trigger message is 104 with nothing in the high 16 bits, so ids 33 and 34 both match,
    // while type 105 does not. All three messages wait for the same pass, which must request one
    // movie: group 1 and unit 2 give 1 * 10 + 2 = 12.
    OBJ_tdst_GameObject* m = Movie(1, 2, 0, 104);
    Send(m, 104, 33);
    Send(m, 104, 34);
    Send(m, 105, 0);
    Main(m);
    ASSERT_EQ(PathDoubles::Movies.size(), 1u);
    EXPECT_EQ(PathDoubles::Movies[0].Kind, 0);
    EXPECT_EQ(PathDoubles::Movies[0].Number, 12);
    // With an id in the high bits only that id plays.
    OBJ_tdst_GameObject* byId = Movie(2, 0, 2, (7 << 16) | 104);
    // Id 6 differs from the 7 packed above bit 16, so the list keeps its one earlier movie. Id 7
    // then adds number 2 * 10 + 0 = 20.
    Send(byId, 104, 6);
    Main(byId);
    EXPECT_EQ(PathDoubles::Movies.size(), 1u);
    Send(byId, 104, 7);
    Main(byId);
    ASSERT_EQ(PathDoubles::Movies.size(), 2u);
    EXPECT_EQ(PathDoubles::Movies[1].Number, 20);
}

TEST_F(MovieTrigger, SomeNumbersGoToTheGameFlowAndGroupZeroNeverPlays)
{
    // played says whether a movie was requested in the pass, and stored is mi_MapCinematic
    // afterwards. Since the loop puts -1 there first, a stored value of -1 means the trigger left
    // it alone.
    struct Case
    {
        int32_t group, unit, kind;
        bool played;
        int32_t stored;
    };
    const Case cases[] = {
        {1, 0, 0, true, -1},  // kind 0 plays number 10
        {1, 0, 1, false, 10}, // kind 1 keeps it for the game state
        {0, 5, 0, false, -1}, // no group: disabled
        {1, 0, 7, false, -1}, // no names for kind 7: refused
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.group << " " << c.unit << " kind " << c.kind);
        // Both the movie list and the game state outlive a case. Without these two resets the
        // movie of the first case would still be listed in the second, and the 10 stored by the
        // second would show up in the third.
        PathDoubles::Movies.clear();
        State("mi_MapCinematic") = -1;
        OBJ_tdst_GameObject* m = Movie(c.group, c.unit, c.kind, 104);
        Send(m, 104, 0);
        Main(m);
        EXPECT_EQ(!PathDoubles::Movies.empty(), c.played);
        EXPECT_EQ(State("mi_MapCinematic"), c.stored);
    }
    EXPECT_TRUE(Logged("MovieTrigger_Main : movie kind 7 refused"));
}

TEST_F(MovieTrigger, TheNotificationGoesOutInTheNextFrame)
{
    OBJ_tdst_GameObject* m = Movie(3, 0, 0, 104);
    OBJ_tdst_GameObject* told = m_Bench->Object(0x0E02C3F0, Zone_Vars);
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m), MovieTrigger_Var("mo_NotifyB")) = told;
    // Type and id share one word: 120 sits in the low 16 bits and 9 above them, and the message
    // that arrives must have them split again.
    Var(m, "mi_DoneMessage") = (9 << 16) | 120;
    Send(m, 104, 0);
    Main(m);
    // The first pass only marks the movie as played. No further trigger message is sent before the
    // second pass, so the notification there comes from the mb_Played state kept between passes,
    // which that pass also clears.
    EXPECT_TRUE(fix::ScriptBench::Messages(told).empty());
    EXPECT_EQ(Var(m, "mb_Played"), 1);
    Main(m);
    const auto messages = fix::ScriptBench::Messages(told);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].i_Type, 120);
    EXPECT_EQ(messages[0].i_Id, 9);
    EXPECT_EQ(messages[0].pst_Sender.Get(), m);
    EXPECT_EQ(Var(m, "mb_Played"), 0);
    // This flag remains set after mb_Played has gone back to 0, so the two must not be treated as
    // the same state.
    EXPECT_TRUE(AI_OBJTestExtFlagsA(m, Movie_C_PlayedExtFlag));
}

class FlyCamera : public CinematicBench
{
protected:
    // The round speeds keep the expected distances easy to work out: with the 0.1 s step, 10 * 0.1
    // is one unit per pass.
    OBJ_tdst_GameObject* Fly()
    {
        OBJ_tdst_GameObject* f = m_Bench->Object(0x0E02C3F1, FlyCamera_Vars);
        *SCR_pVar<float>(fix::ScriptBench::Vars(f), FlyCamera_Var("mf_FlySpeed")) = 10.0f;
        *SCR_pVar<float>(fix::ScriptBench::Vars(f), FlyCamera_Var("mf_FlyTurnSpeed")) = 1.0f;
        return f;
    }
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector p{};
        AI_OBJGetPos(o, &p);
        return p;
    }
};

// Held action 7 calms the camera: no fast factor, no roll, no vertical move;
// the sticks still move it.
TEST_F(FlyCamera, TheCalmButtonTakesTheFastFactorRollAndLiftAway)
{
    // moved is the distance in the ground plane and lifted the signed change in z. For {14, 6} the
    // fast factor applies to both: 10 * 0.1 * 4 gives 4 units along the ground and 4 down.
    struct Case
    {
        std::set<int32_t> held;
        float moved, lifted;
    };
    // 0.1 s at speed 10 moves 1 unit with the stick full; 4 with the fast factor.
    const Case cases[] = {
        {{}, 1.0f, 0.0f},
        {{6}, 4.0f, 0.0f},
        {{6, 7}, 1.0f, 0.0f},
        {{12}, 1.0f, 1.0f},
        {{12, 7}, 1.0f, 0.0f},
        {{14, 6}, 4.0f, -4.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.held.size());
        OBJ_tdst_GameObject* f = Fly();
        PathDoubles::Held = c.held;
        // Only the look stick is pushed, fully along one axis, so the ground movement expected
        // below comes from that stick and not from the move stick.
        PathDoubles::LookStick = {0.0f, -1.0f, 0.0f};
        const MATH_tdst_Vector before = Pos(f);
        Run(f, Cinematic_C_Key_FlyCamera_Fly);
        const MATH_tdst_Vector after = Pos(f);
        const float dx = after.x - before.x, dy = after.y - before.y;
        // Taking the length of the x and y change makes the check independent of the direction the
        // camera faces.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), c.moved, 1e-3f);
        EXPECT_NEAR(after.z - before.z, c.lifted, 1e-3f);
    }
}

TEST_F(FlyCamera, AStickUnderTheThresholdNeitherMovesNorTurns)
{
    OBJ_tdst_GameObject* f = Fly();
    // Both axes stand at 0.29 together, a combined length of about 0.41, and this must still count
    // as rest.
    PathDoubles::LookStick = {0.29f, -0.29f, 0.0f};
    PathDoubles::MoveStick = {0.29f, 0.29f, 0.0f};
    MATH_tdst_Vector sight{}, before{};
    // The sight is read before the pass because it is compared with its own earlier value, whereas
    // the position is compared with the origin, where the camera is expected to start.
    AI_OBJGetSight(f, &before);
    Run(f, Cinematic_C_Key_FlyCamera_Fly);
    AI_OBJGetSight(f, &sight);
    EXPECT_FLOAT_EQ(Pos(f).x, 0.0f);
    EXPECT_FLOAT_EQ(Pos(f).y, 0.0f);
    EXPECT_FLOAT_EQ(sight.x, before.x);
    EXPECT_FLOAT_EQ(sight.y, before.y);
}
} // namespace

namespace
{
class DebugCamera : public CinematicBench
{
protected:
    // This camera reads its sticks from variables of the global object, so the tests write them
    // there and not into the PathDoubles sticks.
    void Stick(std::string_view name, MATH_tdst_Vector value)
    {
        *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, name), 0) = value;
    }
    // The angle is in radians, from -pi to pi, and ignores any tilt because z is left out.
    float Heading()
    {
        MATH_tdst_Vector s{};
        AI_OBJGetSight(m_Camera, &s);
        return std::atan2(s.y, s.x);
    }
};

// The turn is measured from 0.3 as the stick reads: -0.5 turns by -0.8
// times the speed; under 0.3 nothing moves.
TEST_F(DebugCamera, TheSticksTurnFromTheDeadZoneEdge)
{
    Cam<float>("mf_DebugSpeedFactor") = 2.0f;
    Cam<float>("mf_PadTurnSpeed") = 0.1f;
    Cam<float>("mf_DebugMoveSpeed") = 1.0f;
    for (float x : {-0.5f, 0.29f})
    {
        SCOPED_TRACE(x);
        Stick("mv_MoveSticks", {x, 0.0f, 0.0f});
        // The camera keeps its heading from one stick value to the next, so each turn is measured
        // from a fresh reading. For -0.5 the amount is 2 * 0.1 * (-0.5 - 0.3) = -0.16 radians.
        const float before = Heading();
        Run(m_Camera, Camera_C_Key_Camera_Mode3);
        const float expected = x == -0.5f ? 2.0f * 0.1f * -0.8f : 0.0f;
        // Only the size of the turn is compared, so this check does not fix its direction.
        EXPECT_NEAR(std::fabs(Heading() - before), std::fabs(expected), 1e-4f);
    }
}

TEST_F(DebugCamera, TheResetPutsTheCameraBesideTheActorAndDoesNothingElse)
{
    const MATH_tdst_Vector at{1.0f, 2.0f, 0.0f};
    AI_OBJSetPos(m_Hero, &at);
    Cam<float>("mf_DebugSpeedFactor") = 1.0f;
    Cam<float>("mf_DebugMoveSpeed") = 5.0f;
    // A full stick and held action 12 are set along with the reset press. The exact position
    // expected below, the actor's (1, 2, 0) plus (6, 3, 4.5), leaves no room for any movement from
    // them in the same pass.
    Stick("mv_CameraSticks", {0.0f, 1.0f, 0.0f});
    PathDoubles::JustPressed = {1};
    PathDoubles::Held = {12};
    Run(m_Camera, Camera_C_Key_Camera_Mode3);
    MATH_tdst_Vector p{};
    AI_OBJGetPos(m_Camera, &p);
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
    EXPECT_FLOAT_EQ(p.z, 4.5f);
}
} // namespace
