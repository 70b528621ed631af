// The object launcher: its first launch makes the pool, the launch message,
// copies coming back to the pool, and the place along the reference's sight.
#include "AItime.h"
#include "IOBench.h"
#include "LauncherVars.h"
#include "MoversNeighbours.h"

#include <cmath>

namespace
{
using Obj = Ptr32<OBJ_tdst_GameObject>;
// Name, place and type of the variables a copy needs here. The copies have no script of their own,
// so a test writes the state that would tell the launcher a flight is over.
inline constexpr SCR_tdst_Var CopyVars[] = {
    {"mi_CopyState", 28, SCR_C_Int}, {"mf_FlightOver", 48, SCR_C_Float}, {"mi_Trails", 148, SCR_C_Int}};

// Copies are kept in the order in which they were made, and launches are counted from the messages
// left in their boxes.
class Launcher : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        movers::Reset();
        movers::Copier = [this](OBJ_tdst_GameObject*) {
            OBJ_tdst_GameObject* c = m_Bench->Object(m_NextCopy++, CopyVars);
            m_Copies.push_back(c);
            return c;
        };
        m_Hero = m_Bench->Plain(0x0E018400);
        // Has to come before Init: no reference is set on the launcher, so it takes the main actor
        // for it, as the first test checks.
        AI_AISetMainActor(m_Hero, 0);
        m_Template = m_Bench->Plain(0x0E018401);
        m_Launcher = m_Bench->Object(0x0E018402, Launcher_Vars);
        Var<Obj>(m_Launcher, Launcher_Vars, "mo_Template") = m_Template;
        // At a rate of 1 the launches come one second apart, which the times in the tests build
        // on.
        Var<float>(m_Launcher, Launcher_Vars, "mf_LaunchRate") = 1.0f;
        Var<float>(m_Launcher, Launcher_Vars, "mf_FrontDistance") = 2.0f;
        // Unusual values, so that the two can be recognised in the x and y of the launch message's
        // first vector.
        Var<float>(m_Launcher, Launcher_Vars, "mf_LaunchValueA") = 7.0f;
        Var<float>(m_Launcher, Launcher_Vars, "mf_LaunchValueB") = 8.0f;
    }
    // Initialised and switched on now: the first launch comes 1 s later.
    void Begin()
    {
        Run(m_Launcher, Objects_C_Key_ObjectLauncher_Init);
        Var<int32_t>(m_Launcher, Launcher_Vars, "mi_Running") = 1;
        // The interval is counted from the last launch. Set to the present, it puts launches at 1,
        // 2, 3 seconds and so on; the tests run 0.05 seconds past such a point to be sure that it
        // was reached.
        Var<float>(m_Launcher, Launcher_Vars, "mf_LastLaunch") = AI_TIMEGetTime();
        fix::ScriptBench::SetTrack(m_Launcher, 2, Objects_C_Key_ObjectLauncher_Run);
    }
    void TearDown() override
    {
        movers::Reset();
        IOTest::TearDown();
    }
    // The launch messages waiting at a copy.
    static std::vector<AI_tdst_Message> Launches(OBJ_tdst_GameObject* copy)
    {
        // Returns copies of the messages and leaves the box as it is, so a copy launched twice
        // shows two of them.
        std::vector<AI_tdst_Message> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(copy))
            if (m.i_Type == 2 && m.i_Id == Launcher_C_IdLaunch)
                out.push_back(m);
        return out;
    }
    size_t Launched() const
    {
        // Counts launches and not copies: a copy that came back and was launched again adds 2.
        size_t n = 0;
        for (OBJ_tdst_GameObject* c : m_Copies)
            n += Launches(c).size();
        return n;
    }
    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_Template = nullptr;
    OBJ_tdst_GameObject* m_Launcher = nullptr;
    std::vector<OBJ_tdst_GameObject*> m_Copies;
    uint32_t m_NextCopy = 0x0E018410;
};
} // namespace

TEST_F(Launcher, TheFirstLaunchMakesFiveCopiesAndLaunchesTheLastAlongTheHerosNegatedSight)
{
    Begin();
    EXPECT_EQ(Var<Obj>(m_Launcher, Launcher_Vars, "mo_Reference").Get(), m_Hero);
    Frames(1.05f);
    ASSERT_EQ(m_Copies.size(), 5u);
    // The pool is emptied from its end, so the first to fly is the fifth copy and the other four
    // have heard nothing.
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_TRUE(Launches(m_Copies[i]).empty());
    const std::vector<AI_tdst_Message> launch = Launches(m_Copies[4]);
    ASSERT_EQ(launch.size(), 1u);
    EXPECT_EQ(launch[0].i_Param, Launcher_C_LaunchParam);
    // These two values are not among the variables set by the fixture; the 7 and 8 that are set
    // arrive in st_VectorA.
    EXPECT_EQ(launch[0].f_ValueA, 10.0f);
    EXPECT_EQ(launch[0].f_ValueB, 4.5f);
    EXPECT_EQ(launch[0].st_VectorA.x, 7.0f);
    EXPECT_EQ(launch[0].st_VectorA.y, 8.0f);
    EXPECT_EQ(launch[0].pst_Sender.Get(), m_Launcher);
    EXPECT_EQ(Var<Obj>(m_Launcher, Launcher_Vars, "mo_InFlight", 0).Get(), m_Copies[4]);
    // The hero looks along -y (identity axes): the copy is 2 units along +y
    // from the launch point, 1 unit above it, and looks back at it.
    MATH_tdst_Vector at, sight;
    AI_OBJGetPos(m_Copies[4], &at);
    AI_OBJGetSight(m_Copies[4], &sight);
    // The message's second vector carries the launch point, against which the place of the copy is
    // measured.
    const MATH_tdst_Vector& o = launch[0].st_VectorB;
    EXPECT_NEAR(at.x, o.x, 1e-4f);
    EXPECT_NEAR(at.y - o.y, 2.0f, 1e-4f);
    EXPECT_NEAR(at.z - o.z, 1.0f, 1e-4f);
    EXPECT_NEAR(sight.y, -1.0f, 1e-4f);
}

TEST_F(Launcher, WithEveryCopyInFlightNothingIsLaunchedUntilOneComesBack)
{
    Begin();
    // Launches at 1, 2, 3, 4 and 5 seconds use up the five copies. Those due at 6 and 7 seconds,
    // in the wait below, find the pool empty.
    Frames(5.05f);
    EXPECT_EQ(Launched(), 5u);
    Frames(2.0f);
    EXPECT_EQ(Launched(), 5u) << "all five are flying";
    // Plays the part of a copy whose flight has ended. The launcher takes it back, sets both
    // variables to 0 again and uses it for the next launch, so no sixth copy is made.
    Var<float>(m_Copies[2], CopyVars, "mf_FlightOver") = 1.0f;
    Var<int32_t>(m_Copies[2], CopyVars, "mi_CopyState") = 4;
    Frames(1.0f);
    EXPECT_EQ(Launches(m_Copies[2]).size(), 2u);
    EXPECT_EQ(Var<float>(m_Copies[2], CopyVars, "mf_FlightOver"), 0.0f);
    EXPECT_EQ(Var<int32_t>(m_Copies[2], CopyVars, "mi_CopyState"), 0);
    EXPECT_EQ(m_Copies.size(), 5u);
}

TEST_F(Launcher, AStopRequestEndsTheLoopAndTheRemovalDestroysEveryCopy)
{
    Begin();
    Frames(2.05f);
    Var<int32_t>(m_Launcher, Launcher_Vars, "mi_StopRequest") = 1;
    // Three more launches would fall into this time, so a count that stays at 2 shows that the
    // loop has ended.
    Frames(3.0f);
    EXPECT_EQ(Launched(), 2u);
    EXPECT_EQ(Var<int32_t>(m_Launcher, Launcher_Vars, "mi_Running"), 0);
    Run(m_Launcher, Objects_C_Key_ObjectLauncher_Remove);
    // Two copies are in flight and three in the pool; the removal has to go through both lists to
    // reach all five.
    EXPECT_EQ(m_Bench->ObjectsDestroyed().size(), 5u);
    for (uint32_t i = 0; i < Launcher_C_Copies; i++)
    {
        EXPECT_EQ(Var<Obj>(m_Launcher, Launcher_Vars, "mo_Pool", i).Get(), nullptr);
        EXPECT_EQ(Var<Obj>(m_Launcher, Launcher_Vars, "mo_InFlight", i).Get(), nullptr);
    }
}

TEST_F(Launcher, WithoutATemplateNothingIsMadeOrLaunched)
{
    Var<Obj>(m_Launcher, Launcher_Vars, "mo_Template") = nullptr;
    // Makes Init start the loop by itself, so Begin is not needed. The loop then runs without a
    // template, and two launches fall due without making a copy.
    Var<int32_t>(m_Launcher, Launcher_Vars, "mi_StartAtInit") = 1;
    Run(m_Launcher, Objects_C_Key_ObjectLauncher_Init);
    EXPECT_EQ(Var<int32_t>(m_Launcher, Launcher_Vars, "mi_Running"), 1);
    Frames(2.05f);
    EXPECT_TRUE(m_Copies.empty());
    EXPECT_EQ(Var<int32_t>(m_Launcher, Launcher_Vars, "mi_CopiesMade"), 0);
}
