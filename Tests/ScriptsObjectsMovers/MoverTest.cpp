// The mover: objects on their own durations, repeated moves, the saved
// word and what a load re-applies.
#include "IOBench.h"
#include "MoverVars.h"

#include <cmath>

namespace
{
// The key of the saved word. The last test gives it to two movers in turn, so that the second one
// loads what the first one saved.
constexpr uint32_t OwnerKey = 0x0E018100;

// Each test sets up a mover and its objects, starts it by message and compares places, states and
// sounds after a given time. m_Events only serves as the sender.
class Mover : public iobench::IOTest
{
protected:
    // A mover of sliding objects along their x axis, one a distance and a
    // duration given.
    OBJ_tdst_GameObject* Make(uint32_t key, std::vector<std::pair<float, float>> slides, int32_t repeatable = 0)
    {
        // The objects take the keys right after the mover's: a mover 0x0E018030 with three slides
        // uses 0x0E018031 to 0x0E018033. Keys of movers in one test must leave room for that.
        OBJ_tdst_GameObject* m = m_Bench->Object(key, Mover_Vars);
        for (uint32_t i = 0; i < slides.size(); i++)
        {
            OBJ_tdst_GameObject* o = m_Bench->Plain(key + 1 + i);
            // Apart along y and all at x = 0, so the x read by X is the distance an object has
            // moved.
            const MATH_tdst_Vector at = {0.0f, 10.0f * static_cast<float>(i), 0.0f};
            AI_OBJSetPos(o, &at);
            m_Objects.push_back(o);
            Var<Ptr32<OBJ_tdst_GameObject>>(m, Mover_Vars, "mo_MovedObjects", i) = o;
            Var<float>(m, Mover_Vars, "mf_MoveDistance", i) = slides[i].first;
            Var<float>(m, Mover_Vars, "mf_MoveDuration", i) = slides[i].second;
            Var<int32_t>(m, Mover_Vars, "mi_AxisCode", i) = 1;
            Var<int32_t>(m, Mover_Vars, "mi_StartSoundGroupA", i) = 1;
            // Start and end sounds get a number for each object, 0x500 + i and 0x600 + i, so a
            // sound played on the wrong object is noticed.
            Var<int32_t>(m, Mover_Vars, "mi_StartSoundsA", i) = 0x500 + static_cast<int32_t>(i);
            Var<int32_t>(m, Mover_Vars, "mi_EndSoundGroup", i) = 1;
            Var<int32_t>(m, Mover_Vars, "mi_EndSounds", i) = 0x600 + static_cast<int32_t>(i);
        }
        Var<int32_t>(m, Mover_Vars, "mi_Repeatable") = repeatable;
        Var<int32_t>(m, Mover_Vars, "mk_owner") = static_cast<int32_t>(OwnerKey);
        // Both scripts run here, after all variables have been filled in. What a test changes on
        // the returned mover is changed after its start.
        Run(m, Objects_C_Key_IO_Mover_Init);
        Run(m, Objects_C_Key_IO_Mover_Start);
        return m;
    }
    static float X(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector p;
        AI_OBJGetPos(o, &p);
        return p.x;
    }
    static int32_t State(OBJ_tdst_GameObject* m, uint32_t i)
    {
        return Var<int32_t>(m, Mover_Vars, "mi_ObjectState", i);
    }
    // Each Make appends to the list, so an index equals that of the slide only after a single Make
    // or after the list has been cleared.
    std::vector<OBJ_tdst_GameObject*> m_Objects;
};
} // namespace

TEST_F(Mover, EachObjectStopsAtItsOwnEndAndTheMoverIsDoneWithTheLast)
{
    OBJ_tdst_GameObject* m = Make(0x0E018000, {{4.0f, 1.0f}, {2.0f, 2.0f}});
    Send(m, m_Events, 2, 207);
    Step();
    EXPECT_EQ(Sounds(m_Objects[0]), std::vector<uint32_t>{0x500});
    EXPECT_EQ(Sounds(m_Objects[1]), std::vector<uint32_t>{0x501});
    Frames(0.5f);
    // Half way through its second, the first object has gone 2 of 4 units; the other has gone a
    // quarter of its 2 units. The margins allow for the frames by which the start and the time can
    // be off.
    EXPECT_NEAR(X(m_Objects[0]), 2.0f, 0.25f);
    EXPECT_NEAR(X(m_Objects[1]), 0.5f, 0.15f);
    Frames(0.6f);
    // Compared exactly: 1.1 seconds have passed, and an object whose end falls between two frames
    // must be put on its end and not beyond it.
    EXPECT_FLOAT_EQ(X(m_Objects[0]), 4.0f);
    EXPECT_EQ(State(m, 0), Mover_C_Finished);
    EXPECT_EQ(State(m, 1), Mover_C_Moving);
    EXPECT_EQ(Sounds(m_Objects[0]), (std::vector<uint32_t>{0x500, 0x600}));
    EXPECT_EQ(Var<int32_t>(m, Mover_Vars, "mi_MoveDone"), 0);
    Frames(1.0f);
    EXPECT_FLOAT_EQ(X(m_Objects[1]), 2.0f);
    EXPECT_EQ(Var<int32_t>(m, Mover_Vars, "mi_MoveDone"), 1);
    EXPECT_EQ(Sounds(m_Objects[1]), (std::vector<uint32_t>{0x501, 0x601}));
    EXPECT_TRUE(AI_OBJTestExtFlagsA(m, 0x4000));
    // A mover that is not repeatable moves once.
    Send(m, m_Events, 110, 0);
    Frames(2.5f);
    EXPECT_FLOAT_EQ(X(m_Objects[0]), 4.0f);
}

TEST_F(Mover, ARepeatableMoverMovesTheDistanceAgainAtEachActivationButNotDuringAMove)
{
    OBJ_tdst_GameObject* m = Make(0x0E018010, {{3.0f, 0.5f}}, 1);
    for (int32_t k = 0; k < 3; k++)
    {
        Send(m, m_Events, 2, 206);
        Step();
        Send(m, m_Events, 2, 206); // during the move: dropped
        Frames(0.7f);
    }
    // Three rounds of 3 units. Had the message sent during a move been kept for later, the
    // distance would be greater than 9.
    EXPECT_FLOAT_EQ(X(m_Objects[0]), 9.0f);
    // Counts the moves after the first, so three moves give 2. The reload in the last test uses
    // the same rule when it applies count + 1 distances.
    EXPECT_EQ(Var<int32_t>(m, Mover_Vars, "mi_MoveCount"), 2);
}

TEST_F(Mover, ATurningObjectTurnsItsAmountAboutItsOwnAxis)
{
    OBJ_tdst_GameObject* m = m_Bench->Object(0x0E018020, Mover_Vars);
    OBJ_tdst_GameObject* o = m_Bench->Plain(0x0E018021);
    Var<Ptr32<OBJ_tdst_GameObject>>(m, Mover_Vars, "mo_MovedObjects", 0) = o;
    // Mode 1 turns the object instead of sliding it: the amount is in degrees and the axis code 3
    // stands for z. The distance is not used.
    Var<int32_t>(m, Mover_Vars, "mi_MoveMode", 0) = 1;
    Var<int32_t>(m, Mover_Vars, "mi_AxisCode", 0) = 3;
    Var<float>(m, Mover_Vars, "mf_TurnAmount", 0) = 90.0f;
    Var<float>(m, Mover_Vars, "mf_MoveDuration", 0) = 1.0f;
    Run(m, Objects_C_Key_IO_Mover_Init);
    Run(m, Objects_C_Key_IO_Mover_Start);
    MATH_tdst_Vector before, after;
    AI_OBJGetSight(o, &before);
    Send(m, m_Events, 110, 0);
    Frames(1.3f);
    AI_OBJGetSight(o, &after);
    // The product of the two directions is 0 when they stand at right angles, so this holds for a
    // quarter turn either way. The check of z below shows that the turn was about the upright
    // axis.
    EXPECT_NEAR(before.x * after.x + before.y * after.y + before.z * after.z, 0.0f, 1e-3f) << "a quarter turn";
    EXPECT_NEAR(std::fabs(after.z), 0.0f, 1e-4f);
    EXPECT_EQ(Var<int32_t>(m, Mover_Vars, "mi_MoveDone"), 1);
}

// Turned a quarter about the world's z first, its own x lies along the
// world's y: a turn about its own x keeps that axis where it is.
TEST_F(Mover, AnObjectStandingTurnedTurnsAboutItsOwnAxisNotTheWorlds)
{
    OBJ_tdst_GameObject* m = m_Bench->Object(0x0E018040, Mover_Vars);
    OBJ_tdst_GameObject* o = m_Bench->Plain(0x0E018041);
    // This call takes radians, whereas mf_TurnAmount is in degrees; both are a quarter turn here.
    AI_OBJRotateZ(o, 1.5707963f);
    Var<Ptr32<OBJ_tdst_GameObject>>(m, Mover_Vars, "mo_MovedObjects", 0) = o;
    Var<int32_t>(m, Mover_Vars, "mi_MoveMode", 0) = 1;
    Var<int32_t>(m, Mover_Vars, "mi_AxisCode", 0) = 1;
    Var<float>(m, Mover_Vars, "mf_TurnAmount", 0) = 90.0f;
    Var<float>(m, Mover_Vars, "mf_MoveDuration", 0) = 0.5f;
    Run(m, Objects_C_Key_IO_Mover_Init);
    Run(m, Objects_C_Key_IO_Mover_Start);
    MATH_tdst_Vector axisBefore, axisAfter, sight;
    AI_OBJGetHorizontal(o, &axisBefore);
    Send(m, m_Events, 2, 206);
    Frames(0.8f);
    AI_OBJGetHorizontal(o, &axisAfter);
    AI_OBJGetSight(o, &sight);
    EXPECT_NEAR(axisAfter.x, axisBefore.x, 1e-4f);
    EXPECT_NEAR(axisAfter.y, axisBefore.y, 1e-4f);
    EXPECT_NEAR(axisAfter.z, axisBefore.z, 1e-4f);
    // The sight lies along the world's x after the first turn. About the object's own axis, the
    // world's y, it swings up or down to |z| = 1; about the world's x it would not have moved.
    EXPECT_NEAR(std::fabs(sight.z), 1.0f, 1e-3f) << "its sight turned up or down";
}

TEST_F(Mover, TheSavedWordHoldsTheMovedObjectsTheCountAndDoneAndALoadPutsThemAtTheirEnds)
{
    OBJ_tdst_GameObject* m = Make(0x0E018030, {{2.0f, 0.5f}, {2.0f, 5.0f}, {1.0f, 0.5f}}, 1);
    // Taken out after Init and Start have run, which leaves a gap in the list. The saved words
    // below have bits for the first two objects only.
    Var<Ptr32<OBJ_tdst_GameObject>>(m, Mover_Vars, "mo_MovedObjects", 2) = nullptr;
    Send(m, m_Events, 110, 0);
    // Both remaining objects are still under way, as their moves last 0.5 and 5 seconds.
    Frames(0.2f);
    Send(m, m_Events, 7, 1);
    Step();
    // Object i has the bit 4 + i, so objects 0 and 1 give 0x30.
    EXPECT_EQ(SavedWord(m, OwnerKey), (1 << 5) | (1 << 4)) << "both set objects moving, nothing done";

    // Lets the slower object finish, then makes a second complete move, so that the count is 1 and
    // the mover is done when it saves again.
    Frames(5.0f);
    Send(m, m_Events, 110, 0);
    Frames(5.5f);
    Send(m, m_Events, 7, 1);
    Step();
    // The bits of the two objects are as before; done and the count of 1 add the two high bits.
    EXPECT_EQ(SavedWord(m, OwnerKey), 0x40000000 | 0x20000000 | (1 << 5) | (1 << 4));

    // A new mover under the same key over objects at their data places:
    // each takes (count + 1) distances at once and is finished.
    m_Objects.clear();
    OBJ_tdst_GameObject* again = m_Bench->Object(0x0E018040, Mover_Vars);
    for (uint32_t i = 0; i < 2; i++)
    {
        OBJ_tdst_GameObject* o = m_Bench->Plain(0x0E018041 + i);
        m_Objects.push_back(o);
        Var<Ptr32<OBJ_tdst_GameObject>>(again, Mover_Vars, "mo_MovedObjects", i) = o;
        // No duration is given. The load puts the objects at their ends without one, and the move
        // at the end of the test is over within its 0.2 seconds.
        Var<float>(again, Mover_Vars, "mf_MoveDistance", i) = 2.0f;
        Var<int32_t>(again, Mover_Vars, "mi_AxisCode", i) = 1;
    }
    Var<int32_t>(again, Mover_Vars, "mi_KeepMatrix") = 1;
    Var<int32_t>(again, Mover_Vars, "mi_Repeatable") = 1;
    Var<int32_t>(again, Mover_Vars, "mk_owner") = static_cast<int32_t>(OwnerKey);
    Run(again, Objects_C_Key_IO_Mover_Init);
    Run(again, Objects_C_Key_IO_Mover_Start);
    // The loaded count of 1 means two moves were made: (1 + 1) · 2 = 4, reached in Start without a
    // frame passing.
    EXPECT_FLOAT_EQ(X(m_Objects[0]), 4.0f);
    EXPECT_FLOAT_EQ(X(m_Objects[1]), 4.0f);
    EXPECT_EQ(State(again, 0), Mover_C_Finished);
    EXPECT_EQ(Var<int32_t>(again, Mover_Vars, "mi_MoveCount"), 1);
    EXPECT_EQ(Var<int32_t>(again, Mover_Vars, "mi_MoveDone"), 1);
    // Done and repeatable: the next move starts from where they stand.
    Send(again, m_Events, 110, 0);
    Frames(0.2f);
    // One more distance from where the load left it, 4 + 2. Starting from the data place would
    // give 2.
    EXPECT_FLOAT_EQ(X(m_Objects[0]), 6.0f);
}
