// The area script 2200: its gate (bit 8), the values a run message carries,
// run 16's timed walk, event 2's counted lines, event 22's test of how close
// she is, and the errand to keyed object 2201 finished after a reload.
#include "ChainBench.h"

#include "AIfunctions_msg.h"
#include "AreaEventScripts.h"
#include "LevelKeys.h"

#include <gtest/gtest.h>

#include <cstring>

using areas::Line;
using chain::Area;

namespace
{
// Tests a script that takes messages only while its gate bit is set. SetUp opens the gate and lets
// the message routine make one pass before a test starts. After that On and RunMsg deliver full
// numbers such as 2230, RunWithValues adds two values to a run, and Tick moves the timed steps on
// once At has set the clock. Calls pile up until a test clears them, so expected lists hold the
// whole sequence.
constexpr uint32_t Owner = 0x0E02F2F0;

class Area2200 : public chain::ChainTest
{
protected:
    void SetUp() override
    {
        ChainTest::SetUp();
        State("mi_AreaNumber") = 0;
        SetGate(8, true);
        m_Area = Make(0x0E02F200, EventScript2200_Vars, Level_C_Key_EventScript2200_Messages,
                      Level_C_Key_EventScript2200_Update, Level_C_Key_EventScript2200_Register,
                      Level_C_Key_EventScript2200_Remove, Level_C_Key_EventScript2200_SaveNow);
        W("mk_owner") = Owner;
        Run(m_Area.Object, m_Area.Messages);
    }
    int32_t& W(const char* name) { return Word(m_Area, EventScript2200_Vars, name); }
    void RunWithValues(int32_t param, float a, int32_t b)
    {
        AI_tdst_Message m{};
        m.i_Type = 2;
        m.i_Id = 352;
        m.i_Param = param;
        m.f_ValueA = a;
        // The script reads the second value as an int from the same bytes, so the bits are copied;
        // an assignment would convert 77 to 77.0f and change them.
        std::memcpy(&m.f_ValueB, &b, sizeof b);
        AI_MSGSend(m_Area.Object, &m);
        Run(m_Area.Object, m_Area.Messages);
    }

    Area m_Area;
};
} // namespace

TEST_F(Area2200, EnteringWritesArea9AndItsGateIsBit8)
{
    EXPECT_EQ(State("mi_AreaNumber"), 9);
    SetGate(8, false);
    On(m_Area, 2230);
    EXPECT_EQ(W("mi_DoneBits"), 0);
    SetGate(8, true);
    // Event 2231 and run 2225 lie outside the ranges, so even with the gate open they leave no
    // bit; the OR below is 0 only if both words are.
    On(m_Area, 2231);
    RunMsg(m_Area, 2225);
    EXPECT_EQ(W("mi_DoneBits") | W("mi_RunBits"), 0);
    On(m_Area, 2230);
    On(m_Area, 2230);
    EXPECT_EQ(Hers(), (std::vector<Line>{{220302, 3, 0.1f}}));
}

TEST_F(Area2200, ARunMessageKeepsItsValuesOnlyWhenTheFirstIsNotZero)
{
    RunWithValues(2205, 0.05f, 77);
    EXPECT_FLOAT_EQ(Time(m_Area, EventScript2200_Vars, "mf_RunValue"), 0.05f);
    EXPECT_EQ(W("mi_RunValue2"), 77);
    // With a first value of 0 the second is dropped too: the 5 is not stored and the pair 0.05 and
    // 77 stays.
    RunWithValues(2205, 0.0f, 5);
    EXPECT_FLOAT_EQ(Time(m_Area, EventScript2200_Vars, "mf_RunValue"), 0.05f);
    EXPECT_EQ(W("mi_RunValue2"), 77);
    // Run 6 stamps the full value only.
    At(3.0f);
    RunWithValues(2206, 0.5f, 0);
    EXPECT_EQ(Time(m_Area, EventScript2200_Vars, "mf_StepTime3"), 0.0f);
    RunWithValues(2206, 1.0f, 0);
    EXPECT_FLOAT_EQ(Time(m_Area, EventScript2200_Vars, "mf_StepTime3"), 103.0f);
}

TEST_F(Area2200, Event25sLinesWaitForTheValueToFallTo0Point1)
{
    RunWithValues(2206, 1.0f, 0);
    On(m_Area, 2225);
    Tick(m_Area);
    EXPECT_EQ(AllLines(), 0u);
    RunWithValues(2205, 0.05f, 0); // 0.05 does not hold the line back
    Tick(m_Area);
    Tick(m_Area);
    EXPECT_EQ(Hers(), (std::vector<Line>{{220301, 7, 0.1f}}));
    EXPECT_EQ(His(), (std::vector<Line>{{220301, 8, 0.1f}}));
}

TEST_F(Area2200, Run16WalksHerToSpot9ThenSaysTheLinesOfTheDistanceAndGoesOnAt7Seconds)
{
    Place(m_Hero, 0.0f, 0.0f, 0.0f);
    Place(m_Companion, 30.0f, 0.0f, 0.0f);
    At(0.0f);
    RunMsg(m_Area, 2216);
    // 1.4 and 1.6 lie on either side of the 1.5 s limit: three walks in all, the run's own and
    // those of 0.5 and 1.4.
    for (float t : {0.5f, 1.4f, 1.6f})
    {
        At(t);
        Tick(m_Area);
    }
    EXPECT_EQ(Targets("fn_GoToObject"), (std::vector<OBJ_tdst_GameObject*>(3, m_Area.Spots[9])))
        << "at once, and every frame before 1.5 s";
    At(2.1f);
    Tick(m_Area);
    EXPECT_EQ(Hers(), (std::vector<Line>{{220201, 3, 0.1f}, {220201, 5, 0.1f}})) << "far from the hero";
    // Moved between two steps, because the later one measures the distance again: 30 units apart
    // gave her lines, 3 units give his.
    Place(m_Companion, 3.0f, 0.0f, 0.0f);
    At(4.6f);
    Tick(m_Area);
    EXPECT_EQ(His(), (std::vector<Line>{{220201, 6, 0.1f}})) << "near him now";
    At(7.1f);
    Tick(m_Area);
    EXPECT_TRUE(Bit(m_Area, EventScript2200_Vars, "mi_RunWaitBits", 16)) << "keyed object 2205 is missing";
    // The wait stays open while 2205 cannot be found, so the next tick after it appears sends her
    // on without a new run message.
    chain::g.Keyed = {{2205, m_Area.Spots[14]}};
    Tick(m_Area);
    EXPECT_EQ(Targets("fn_GoToObject").back(), m_Area.Spots[14]);
    EXPECT_FALSE(Bit(m_Area, EventScript2200_Vars, "mi_RunWaitBits", 16));
}

TEST_F(Area2200, Event2AfterRun17SaysItsCountedLinesTwice)
{
    RunMsg(m_Area, 2217);
    m_Bench->Calls.clear();
    // Three switch-ons share three lines: the first plays 3 and 4, the second plays 5, and the
    // third plays none.
    On(m_Area, 2202);
    EXPECT_EQ(Hers(), (std::vector<Line>{{220101, 3, 0.1f}}));
    EXPECT_EQ(His(), (std::vector<Line>{{220101, 4, 0.1f}}));
    On(m_Area, 2202);
    On(m_Area, 2202);
    EXPECT_EQ(His(), (std::vector<Line>{{220101, 4, 0.1f}, {220101, 5, 0.1f}}));
    EXPECT_EQ(AllLines(), 3u);
}

TEST_F(Area2200, Event22StartsHerErrandOnlyWithHerLessThanHalfAUnitAboveTheHero)
{
    for (int32_t p : {2203, 2211, 2219})
        RunMsg(m_Area, p);
    chain::g.Keyed = {{2216, m_Area.Spots[14]}};
    m_Bench->Calls.clear();
    Place(m_Hero, 0.0f, 0.0f, 0.0f);
    Place(m_Companion, 1.0f, 0.0f, 0.5f);
    On(m_Area, 2222);
    EXPECT_EQ(CallCount("fn_GoToInteractionObject"), 0u);
    // Only the height changes, from 0.5 to 0.4; the 1.0 along x stays. The refused first try does
    // not use the event up.
    Place(m_Companion, 1.0f, 0.0f, 0.4f);
    On(m_Area, 2222);
    EXPECT_EQ(Targets("fn_GoToInteractionObject"), (std::vector<OBJ_tdst_GameObject*>{m_Area.Spots[14]}));
}

TEST_F(Area2200, TheErrandToKeyedObject2201ASaveInterruptedIsFinishedAfterTheReload)
{
    OBJ_tdst_GameObject* keyed = m_Bench->Plain(0x0E02F2E0);
    AI_MSGAddMessageBox(keyed);
    chain::g.Keyed = {{2201, keyed}};
    // Puts the errand under way without playing it. The word is wiped after the commit, so what
    // the resumed pass sees has come back from the store.
    W("mi_StepBits") = 1 << 16;
    Run(m_Area.Object, m_Area.SaveNow);
    AI_FactoryCommitAll();
    W("mi_StepBits") = 0;
    AI_FactoryRestoreAll();
    Run(m_Area.Object, m_Area.Register);
    m_Bench->Calls.clear();
    W("mi_ResumePending") = 1;
    Run(m_Area.Object, m_Area.Messages);
    EXPECT_EQ(Targets("fn_TeleportToObject"), (std::vector<OBJ_tdst_GameObject*>{m_Area.Spots[6]}));
    EXPECT_EQ(Waiting(keyed, LEV_C_MsgKeyedStart), 1u);
    EXPECT_EQ(Hers(), (std::vector<Line>{{220101, 27, 0.1f}}));
    EXPECT_TRUE(Bit(m_Area, EventScript2200_Vars, "mi_RunBits", 14));
    EXPECT_FALSE(Bit(m_Area, EventScript2200_Vars, "mi_StepBits", 27));
}

TEST_F(Area2200, WithoutTheCompanionNoBodyCommandsHer)
{
    AI_AIClearMainActor(1);
    Run(m_Area.Object, m_Area.Register);
    // Both keyed objects exist, so it is the missing companion and not a missing target that keeps
    // the commands out.
    chain::g.Keyed = {{2201, m_Area.Spots[14]}, {2214, m_Area.Spots[13]}};
    for (int32_t p : {2200, 2203, 2204, 2217, 2226, 2227})
        On(m_Area, p);
    OffMsg(m_Area, 2203);
    for (int32_t p : {2201, 2202, 2203, 2209, 2212, 2214, 2216, 2217})
        RunMsg(m_Area, p);
    // 8 s lies beyond the last step of run 16 at 7 s, so its timed part is tried as well.
    At(8.0f);
    Tick(m_Area);
    for (const char* command : {"fn_GoToObject", "fn_GoToInteractionObject", "fn_TeleportToObject", "fn_FollowHero",
                                "fn_CancelAllInteractions", "fn_SetCombatAllowed"})
        EXPECT_EQ(CallCount(command), 0u) << command;
}
