// The three chained areas together on one Actor_Manager flag word: 2200's
// event 9 retires S198 (bit 7), 2400's event 24 retires 2200 (bit 8), and
// whoever clears bit 9 retires 2400; each keeps polling what it had begun.
#include "ChainBench.h"

#include "LevelKeys.h"

#include <gtest/gtest.h>

using areas::Line;
using chain::Area;

namespace
{
class Chain : public chain::ChainTest
{
protected:
    void SetUp() override
    {
        ChainTest::SetUp();
        for (int32_t bit : {7, 8, 9})
            SetGate(bit, true);
        m_S198 = Make(0x0E02F500, EventScriptS198_Vars, Level_C_Key_EventScript_S198_Messages,
                      Level_C_Key_EventScript_S198_Update, Level_C_Key_EventScript_S198_Register,
                      Level_C_Key_EventScript_S198_Remove, Level_C_Key_EventScript_S198_SaveNow);
        m_2400 = Make(0x0E02F600, EventScript2400_Vars, Level_C_Key_EventScript2400_Messages,
                      Level_C_Key_EventScript2400_Update, Level_C_Key_EventScript2400_Register,
                      Level_C_Key_EventScript2400_Remove, Level_C_Key_EventScript2400_SaveNow);
        m_2200 = Make(0x0E02F700, EventScript2200_Vars, Level_C_Key_EventScript2200_Messages,
                      Level_C_Key_EventScript2200_Update, Level_C_Key_EventScript2200_Register,
                      Level_C_Key_EventScript2200_Remove, Level_C_Key_EventScript2200_SaveNow);
        for (const Area* a : {&m_S198, &m_2400, &m_2200})
            Run(a->Object, a->Messages);
    }

    Area m_S198, m_2400, m_2200;
};
} // namespace

TEST_F(Chain, EachAreaRetiresTheOneBeforeItThroughTheFlagWord)
{
    // S198 starts its event 13 follow-up before it is retired.
    On(m_S198, 13);
    RunMsg(m_S198, 19);
    On(m_S198, 13);
    ASSERT_TRUE(Bit(m_S198, EventScriptS198_Vars, "mi_OnWaitBits", 13));

    On(m_2200, 2209);
    EXPECT_FALSE(Gate(7));
    EXPECT_TRUE(Gate(8));
    const int32_t s198Done = Word(m_S198, EventScriptS198_Vars, "mi_DoneBits");
    On(m_S198, 0);
    EXPECT_EQ(Word(m_S198, EventScriptS198_Vars, "mi_DoneBits"), s198Done) << "S198 takes nothing now";
    At(20.0f);
    Tick(m_S198);
    EXPECT_FALSE(Bit(m_S198, EventScriptS198_Vars, "mi_OnWaitBits", 13)) << "but finishes what it began";
    EXPECT_EQ(Lines(m_Camera).back(), (Line{210401, 8, 0.1f}));

    // 2400's event 24 after its run 0 closes 2200's gate.
    RunMsg(m_2400, 2400);
    On(m_2400, 2424);
    Tick(m_2400);
    EXPECT_FALSE(Gate(8));
    EXPECT_TRUE(Gate(9));
    On(m_2200, 2200);
    EXPECT_FALSE(Bit(m_2200, EventScript2200_Vars, "mi_DoneBits", 0));
    On(m_2400, 2410);
    EXPECT_TRUE(Bit(m_2400, EventScript2400_Vars, "mi_DoneBits", 10));

    // The next area closes bit 9: 2400 takes nothing more, and saves still.
    SetGate(9, false);
    On(m_2400, 2412);
    EXPECT_FALSE(Bit(m_2400, EventScript2400_Vars, "mi_DoneBits", 12));
    Word(m_2400, EventScript2400_Vars, "mk_owner") = 0x0E02F6F0;
    Send(m_2400.Object, m_2400.Messages, 7, 1, 0);
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(0x0E02F6F0));
}
