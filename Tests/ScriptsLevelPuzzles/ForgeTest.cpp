// The forge puzzle: the start, the valve states' wrap, the steady flow to
// the end and its completion messages, the timed pipes' shut-off and the
// bounds of the open-flow count and of the timed-pipe array.
#include "AIcompiled.h"
#include "AIfunctions_msg.h"
#include "Puzzles/ForgePuzzle.h"
#include "LevelBench.h"
#include "PCClock.h"
#include "PuzzleDoubles.h"
#include "Puzzles/PuzzleKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace
{
constexpr SCR_tdst_Var SmallVars[] = {{"mi_Word", 0, SCR_C_Int}};
constexpr int32_t PipeOffsets[] = {0, 48, 52, 84, 92, 164, 168, 176, 180, 188, 192, 212, 220, 248, 252, 256, 260};

class Forge : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        puzzles::Reset();
        m_Forge = m_Bench->Object(0x0d010400, Forge_Vars);
        uint32_t key = 0x0d010401;
        for (int32_t offset : PipeOffsets)
        {
            m_Pipes[offset] = m_Bench->Plain(key++);
            At<Ptr32<OBJ_tdst_GameObject>>(m_Forge, static_cast<uint32_t>(offset)) = m_Pipes[offset];
        }
        for (const char* name : {"mo_Lever0", "mo_Lever1", "mo_Lever2", "mo_Lever3", "mo_Lamp0", "mo_Lamp1",
                                 "mo_Lamp2", "mo_Lamp3", "mo_DoneTargetA", "mo_DoneTargetB"})
        {
            m_Named[name] = m_Bench->Object(key++, SmallVars);
            O(name) = m_Named[name];
        }
        Run(m_Forge, Level_C_Key_GP73_Forges_Init);
        fix::ScriptBench::SetTrack(m_Forge, 0, Level_C_Key_GP73_Forges_Messages);
    }
    void TearDown() override
    {
        puzzles::Reset();
        LevelTest::TearDown();
    }
    char* V() { return fix::ScriptBench::Vars(m_Forge); }
    int32_t& I(const char* name, uint32_t i = 0) { return *SCR_pVar<int32_t>(V(), SCR_Var(Forge_Vars, name), i); }
    Ptr32<OBJ_tdst_GameObject>& O(const char* name, uint32_t i = 0)
    {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(V(), SCR_Var(Forge_Vars, name), i);
    }
    bool On(int32_t pipe) const
    {
        const int32_t f = puzzles::GeneratorFlags(m_Pipes.at(pipe));
        return (f & Forge_C_PipeShown) && !(f & Forge_C_PipeOff);
    }
    void Step(float seconds = 0.1f)
    {
        g_PCClock.m_f_TotalSeconds += seconds;
        m_Bench->Frame(seconds);
    }
    void Lever(int32_t valve, int32_t id)
    {
        AI_tdst_Message m{};
        m.pst_Sender = m_Named["mo_Lever" + std::to_string(valve)];
        m.i_Type = Forge_C_MsgLever;
        m.i_Id = id;
        AI_MSGSend(m_Forge, &m);
        Step();
    }
    size_t Received(const char* name, int32_t type) const
    {
        size_t n = 0;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(m_Named.at(name)))
            n += m.i_Type == type && m.pst_Sender.Get() == m_Forge ? 1 : 0;
        return n;
    }
    bool Shutting() const
    {
        return fix::ScriptBench::Instance(m_Forge)->apst_Tracks[4].Get() ==
               AI_pst_FunctionOfKey(Level_C_Key_GP73_Forges_ShutTimedPipes);
    }

    OBJ_tdst_GameObject* m_Forge = nullptr;
    std::map<int32_t, OBJ_tdst_GameObject*> m_Pipes;
    std::map<std::string, OBJ_tdst_GameObject*> m_Named;
};
} // namespace

TEST_F(Forge, InitShowsTheFlowToThePipeOfPositionOne)
{
    const int32_t start[Forge_C_Valves] = {3, 3, 2, 2};
    for (uint32_t k = 0; k < Forge_C_Valves; k++)
        EXPECT_EQ(I("mi_ValveState", k), start[k]);
    EXPECT_EQ(I("mi_Position"), 1);
    for (int32_t offset : PipeOffsets)
        EXPECT_EQ(On(offset), offset == 52) << offset;
    EXPECT_EQ(O("mo_EndPipe", 8).Get(), m_Pipes[192]);
}

TEST_F(Forge, ValveStatesWrapBothWays)
{
    struct Case
    {
        int32_t From, Id, To;
    };
    for (const Case& c : {Case{4, Forge_C_IdUp, 1}, Case{1, Forge_C_IdDown, 4}, Case{2, Forge_C_IdUp, 3},
                          Case{2, 207, 2}})
    {
        I("mi_ValveState", 1) = c.From;
        fn_TurnValve(m_Forge, 1, c.Id);
        EXPECT_EQ(I("mi_ValveState", 1), c.To);
        EXPECT_EQ(I("mi_PreviousState", 1), c.From);
    }
}

TEST_F(Forge, TheRightStatesLeadTheFlowToTheEndAndSendTheCompletion)
{
    // Each turn then release; the flow's end after each release.
    struct Move
    {
        int32_t Valve, Id, EndPipe, Position;
    };
    for (const Move& m : {Move{0, Forge_C_IdDown, 0, 3}, Move{1, Forge_C_IdUp, 260, 5},
                          Move{2, Forge_C_IdUp, 252, 7}, Move{3, Forge_C_IdDown, 192, 8}})
    {
        SCOPED_TRACE(m.Valve);
        Lever(m.Valve, m.Id);
        EXPECT_EQ(Received(("mo_Lamp" + std::to_string(m.Valve)).c_str(), Forge_C_MsgOn), 1u);
        Lever(m.Valve, Forge_C_IdReleased);
        EXPECT_EQ(I("mi_Position"), m.Position);
        EXPECT_TRUE(On(m.EndPipe));
        EXPECT_EQ(I("mi_OpenFlows"), 0);
    }
    // The last turn's timed pipes went off with its release.
    EXPECT_FALSE(On(252));
    EXPECT_FALSE(On(180));
    for (int k = 0; k < Forge_C_Valves; k++)
        EXPECT_EQ(Received(("mo_Lever" + std::to_string(k)).c_str(), Forge_C_MsgOff), 1u);
    EXPECT_EQ(Received("mo_DoneTargetA", Forge_C_MsgOn), 1u);
    EXPECT_EQ(Received("mo_DoneTargetB", Forge_C_MsgOn), 1u);
}

TEST_F(Forge, TimedPipesGoOffASecondAfterTheLastTurn)
{
    // Valve 0 in state 3 lights 52 and 84 while it turns; a second turn
    // opens a second flow, which starts the shut-off.
    Lever(0, Forge_C_IdUp);
    EXPECT_TRUE(On(84));
    EXPECT_FALSE(Shutting()) << "one open flow starts no timer";
    Lever(0, Forge_C_IdUp);
    EXPECT_TRUE(Shutting());
    for (int k = 0; k < 8; k++)
        Step();
    // A turn within the second moves the shut-off on.
    Lever(0, Forge_C_IdUp);
    for (int k = 0; k < 8; k++)
        Step();
    EXPECT_TRUE(On(84));
    for (int k = 0; k < 4; k++)
        Step();
    EXPECT_FALSE(On(84));
    EXPECT_FALSE(Shutting());
}

TEST_F(Forge, TenEntriesAreAllShutAndNoTurnWritesBeyondThem)
{
    // Turns of valve 0 in state 3 record two pipes each: the sixth finds
    // the array full.
    for (int k = 0; k < 6; k++)
    {
        I("mi_ValveState", 0) = 3;
        fn_OpenValveFlow(m_Forge, 0);
    }
    EXPECT_EQ(I("mi_OpenFlows"), 6);
    for (uint32_t k = 0; k < Forge_C_TimedPipes; k++)
        EXPECT_TRUE(O("mo_TimedPipes", k)) << k;
    EXPECT_EQ(I("mi_OpenFlows", 0), 6) << "the count still rises";
    EXPECT_NE(std::find(m_Bench->Log.begin(), m_Bench->Log.end(),
                        "GP73_Forges : _GP63_70_Forges : Out of space in TimedPipes"),
              m_Bench->Log.end());
    // The word after the array (the first lamp) is untouched.
    EXPECT_EQ(O("mo_Lamp1").Get(), m_Named["mo_Lamp1"]);
    for (int32_t pipe : {52, 84})
        EXPECT_TRUE(On(pipe));
    g_PCClock.m_f_TotalSeconds += 2.0f;
    Run(m_Forge, Level_C_Key_GP73_Forges_ShutTimedPipes);
    for (int32_t pipe : {52, 84})
        EXPECT_EQ(puzzles::GeneratorFlags(m_Pipes[pipe]) & Forge_C_PipeOff, Forge_C_PipeOff);
}

TEST_F(Forge, AReleaseWithNoOpenFlowKeepsTheCountAtZero)
{
    Lever(1, Forge_C_IdReleased);
    EXPECT_EQ(I("mi_OpenFlows"), 0);
    // The flow is rebuilt all the same: valve 0 in state 3 ends it at 52.
    EXPECT_EQ(I("mi_Position"), 1);
    Lever(1, Forge_C_IdUp);
    EXPECT_EQ(I("mi_OpenFlows"), 1);
    // A turn of valve 1 while the flow ends before it lights nothing.
    EXPECT_FALSE(On(92));
    Lever(1, Forge_C_IdReleased);
    // Valve 0 turned from 3 to 4: the turn moved the flow's end to its own
    // pipe (48), which the release keeps; the timed pipes go off.
    Lever(0, Forge_C_IdUp);
    EXPECT_TRUE(On(84));
    Lever(0, Forge_C_IdReleased);
    EXPECT_EQ(I("mi_Position"), 0);
    EXPECT_TRUE(On(48));
    EXPECT_FALSE(On(52));
    EXPECT_FALSE(On(84));
    // A message from any other sender is ignored.
    AI_MSGSendTypeId(m_Forge, Forge_C_MsgLever, Forge_C_IdUp);
    Step();
    EXPECT_EQ(I("mi_OpenFlows"), 0);
}
