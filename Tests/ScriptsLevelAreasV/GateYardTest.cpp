// The areas 7200 and 7300 together over the Actor_Manager's flags 18 and
// 25: 7200's gate and its opener, 7300's event 0 closing it and 7300's
// first-time events re-armed after it opened; then each area's own events.
#include "AreasVBench.h"

#include <gtest/gtest.h>

using areas::Line;
using areas_v::Objects;

namespace
{
constexpr int32_t Gate = 18, Armed = 25;
constexpr SCR_tdst_Var CompanionMark[] = {{"mi_Mark", 120, SCR_C_Int}};

class GateYard : public areas_v::AreaVTest
{
protected:
    void SetUp() override
    {
        AreaVTest::SetUp();
        m_7300 = MakeArea(0x0E032310, EventScript7300_Vars,
                          {7300, Level_C_Key_EventScript7300_Messages, Level_C_Key_EventScript7300_Update,
                           Level_C_Key_EventScript7300_Register, Level_C_Key_EventScript7300_Remove,
                           Level_C_Key_EventScript7300_SaveNow},
                          0);
        m_Spots7300 = m_Spots;
        Register();
        m_7200 = MakeArea(0x0E032210, EventScript7200_Vars,
                          {7200, Level_C_Key_EventScript7200_Messages, 0, Level_C_Key_EventScript7200_Register,
                           Level_C_Key_EventScript7200_Remove, Level_C_Key_EventScript7200_SaveNow},
                          0);
        Register();
        m_Bench->Calls.clear();
    }
    void Send7300(int32_t id, int32_t n) { Send(m_7300, Level_C_Key_EventScript7300_Messages, 2, id, 7300 + n); }
    void Send7200(int32_t id, int32_t n) { Send(m_7200, Level_C_Key_EventScript7200_Messages, 2, id, 7200 + n); }
    int32_t& Of(OBJ_tdst_GameObject* o, uint32_t offset) { return Field(o, offset); }

    OBJ_tdst_GameObject *m_7200 = nullptr, *m_7300 = nullptr;
    Objects m_Spots7300;
};
} // namespace

TEST_F(GateYard, TheTwoAreasHandTheGateBackAndForth)
{
    // 7300's first pass finds flag 25 clear: it re-arms and sets it.
    Of(m_7300, 24) = 0b100001;
    Send7300(351, 1);
    EXPECT_EQ(Of(m_7300, 24), 0);
    EXPECT_TRUE(Flag(Armed));

    // 7300's event 0 sends her to its spot 2 and closes 7200's gate.
    SetFlag(Gate, true);
    Send7300(350, 0);
    EXPECT_FALSE(Flag(Gate));
    EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots7300[2]}));

    // With the gate closed 7200 drops its messages, run 3 excepted.
    Send7200(350, 2);
    Send7200(352, 1);
    EXPECT_EQ(Of(m_7200, 0) | Of(m_7200, 12), 0);
    Send7200(352, 3);
    EXPECT_TRUE(Flag(Gate));
    EXPECT_FALSE(Flag(Armed));
    EXPECT_EQ(Of(m_7200, 0), 1 << 3);
    EXPECT_EQ(TargetsOf("fn_GoToObject", 1), (Objects{m_Spots[0]})) << "run 3 sends her to 7200's spot 0";

    // Back in 7300: event 0 plays its first-time body again and closes the
    // gate on every switch-on.
    Send7300(350, 0);
    EXPECT_TRUE(Flag(Armed));
    EXPECT_FALSE(Flag(Gate));
    EXPECT_EQ(TargetsOf("fn_GoToObject", 2), (Objects{m_Spots7300[2]}));
    SetFlag(Gate, true);
    Send7300(350, 0);
    EXPECT_FALSE(Flag(Gate));
    EXPECT_EQ(TargetsOf("fn_GoToObject").size(), 3u);

    // Run 3 no longer opens the gate once it has run.
    Send7200(352, 3);
    EXPECT_FALSE(Flag(Gate));
    EXPECT_EQ(TargetsOf("fn_GoToObject").size(), 3u);
}

TEST_F(GateYard, Area7200sEventsWithTheGateOpen)
{
    SetFlag(Gate, true);
    Send7200(352, 4);
    Send7200(350, 5);
    EXPECT_EQ(Of(m_7200, 0) | Of(m_7200, 12), 0) << "7204 is no run, 7205 no event";
    // Run 0 before run 2 to spot 0, after it to spot 1; run 2's line once.
    Send7200(352, 0);
    Send7200(352, 2);
    Send7200(352, 2);
    Send7200(352, 0);
    EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots[0], m_Spots[1], m_Spots[1]}));
    EXPECT_EQ(Lines(m_Companion), (std::vector<Line>{{720101, 2, 1.5f}}));
    // Run 1 waits for run 3.
    Send7200(352, 1);
    EXPECT_EQ(TargetsOf("fn_GoToObject").size(), 3u);
    // Event 1 after run 0 marks progress bit 0.
    Send7200(350, 1);
    EXPECT_EQ(Of(m_7200, 8), 1);
    // Event 3 places her at spot 2 only while event 0 never came on.
    Send7200(350, 0);
    Send7200(350, 3);
    EXPECT_TRUE(TargetsOf("fn_TeleportToObject").empty());
    EXPECT_EQ(Lines(m_Companion).back(), (Line{720101, 0, 0.1f}));
}

TEST_F(GateYard, Area7200sSwitchOffsFollowTheHerosHeading)
{
    SetFlag(Gate, true);
    struct Case
    {
        float x;
        int32_t event;
        bool toSpot1;
        size_t follows;
        std::vector<double> combat;
    };
    const Case cases[] = {
        {1.0f, 2, true, 0, {}}, {-1.0f, 2, false, 1, {}}, {0.0f, 2, false, 1, {}},
        {2.0f, 4, false, 0, {1}}, {-2.0f, 4, false, 1, {0}}, {0.0f, 4, false, 1, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " event " << c.event);
        m_Bench->Calls.clear();
        areas::g.HeroSpeed = {c.x, 3.0f, 0.0f};
        Send7200(351, c.event);
        EXPECT_EQ(TargetsOf("fn_GoToObject"), c.toSpot1 ? Objects{m_Spots[1]} : Objects{});
        EXPECT_EQ(CallCount("fn_FollowHero"), c.follows);
        EXPECT_EQ(CallCount("fn_CancelAllInteractions"), 1u);
        std::vector<double> combat;
        for (const fix::BuiltinCall& call : m_Bench->CallsOf("fn_SetCombatAllowed"))
            combat.push_back(call.Args[0]);
        EXPECT_EQ(combat, c.combat);
    }
}

TEST_F(GateYard, Area7300sExchangesAndEvent3sFollowUp)
{
    SetFlag(Armed, true);
    OBJ_tdst_GameObject* companion = m_Bench->Object(0x0E032301, CompanionMark);
    AI_AISetMainActor(companion, 1);
    Send7300(350, 2);
    EXPECT_EQ(Field(companion, 120), 1);
    Send7300(350, 5);
    Send7300(350, 5);
    EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots7300[0]}));
    EXPECT_EQ(CallCount("fn_SetAutonomyAllowed"), 1u);
    EXPECT_EQ(Lines(companion), (std::vector<Line>{{730103, 4, 0.5f}, {730102, 0, 0.5f}}));
    // 7306 is dropped for every id.
    for (int32_t id : {350, 351, 352})
        Send7300(id, 6);
    EXPECT_EQ(Of(m_7300, 0), 0);
    EXPECT_EQ(Of(m_7300, 24), 0b100100);

    // Event 3's line 20 s later, unless run 2 came: then it is never heard.
    for (bool run2 : {false, true})
    {
        SCOPED_TRACE(run2);
        Of(m_7300, 24) = Of(m_7300, 0) = Of(m_7300, 12) = 0;
        m_Bench->Calls.clear();
        m_Area = m_7300;
        m_Keys.update = Level_C_Key_EventScript7300_Update;
        At(0.0f);
        Send7300(350, 3);
        if (run2)
            Send7300(352, 2);
        PollTo(19.8f);
        const size_t before = Lines(companion).size();
        PollTo(40.0f);
        EXPECT_EQ(Lines(companion).size() - before, run2 ? 0u : 1u);
        EXPECT_EQ(Of(m_7300, 12), run2 ? 8 : 0) << "the poll goes on after run 2";
    }
    // Run 5's exchange the first time only, her leave to fight each time.
    m_Bench->Calls.clear();
    Send7300(352, 5);
    Send7300(352, 5);
    EXPECT_EQ(CallCount("fn_SetCombatAllowed"), 2u);
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{730101, 3, 2.0f}, {730101, 5, 0.1f}}));
}
