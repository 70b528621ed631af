// The area script 200: its entering (area number 2, the IO_Manager only)
// and its one line on the camera manager, once per game.
#include "AreasVBench.h"

#include <gtest/gtest.h>

using areas::Line;

namespace
{
class Area200 : public areas_v::AreaVTest
{
protected:
    // Register is left to the tests, because the first one has to set the game state's link flags
    // before it. The zero among the keys stands where area 2600 gives its Update routine.
    void SetUp() override
    {
        AreaVTest::SetUp();
        m_Area = m_Bench->Object(0x0E032410, EventScript200_Vars);
        m_Vars = EventScript200_Vars;
        m_VarCount = 3;
        m_Keys = {200, Level_C_Key_EventScript200_Messages, 0, Level_C_Key_EventScript200_Register,
                  Level_C_Key_EventScript200_Remove, Level_C_Key_EventScript200_SaveNow};
    }
};
} // namespace

TEST_F(Area200, EnteringWritesArea2AndLinksWithTheIOManagerOnly)
{
    for (int32_t link : {0, 1})
    {
        m_Bench->Calls.clear();
        // A wrong area number is put in before each round, so the 2 is written anew each time. The
        // sector manager is present in both rounds and must still be ignored; only the
        // IO_Manager's flag varies.
        State("mi_AreaNumber") = 7;
        State("mi_SectorManagerPresent") = 1;
        State("mi_IOManagerPresent") = link;
        Register();
        EXPECT_EQ(State("mi_AreaNumber"), 2);
        EXPECT_EQ(Field<Ptr32<OBJ_tdst_GameObject>>(m_Area, 8).Get(), m_Hero);
        // The flag doubles as the expected number of calls: none for 0, one for 1, on entering as
        // on leaving.
        EXPECT_EQ(CallCount("fn_LinkObject"), size_t(link));
        EXPECT_EQ(CallCount("fn_AddSectorObject") + CallCount("fn_SetGlobalFlags"), 0u);
        Run(m_Area, m_Keys.remove);
        EXPECT_EQ(CallCount("fn_UnlinkObject"), size_t(link));
        EXPECT_EQ(CallCount("fn_RemoveSectorObject"), 0u);
    }
}

TEST_F(Area200, ItsLinePlaysOnceOnTheCameraManagerWhileGameStateBit4IsClear)
{
    Register();
    RunEvent(1);
    On(0);
    Off(0);
    EXPECT_EQ(AllLines(), 0u) << "201 and the switch messages are dropped";
    EXPECT_EQ(Int("mi_RunBits"), 0);
    RunEvent(0);
    RunEvent(0);
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{20101, 2, 1.5f}}));
    EXPECT_EQ(AllLines(), 1u);
    EXPECT_TRUE(StateBit(4));
    EXPECT_EQ(Int("mi_RunBits"), 1);

    // Another area set the bit first: no line.
    m_Bench->Calls.clear();
    // The area's own run bit is cleared but game state bit 4 stays set, so that bit alone keeps
    // the line back. The run is marked all the same.
    Int("mi_RunBits") = 0;
    RunEvent(0);
    EXPECT_EQ(AllLines(), 0u);
    EXPECT_EQ(Int("mi_RunBits"), 1);
}
