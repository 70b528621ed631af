// The in-game menu opened at a death and the companion's line.
#include "AIfunctions_ai.h"
#include "AIfunctions_gui.h"
#include "MenusBench.h"
#include "MenusKeys.h"
#include "MenusProcs.h"

namespace menus
{
namespace
{
class MenuLine : public MenusTest
{
protected:
    // Plays one line and returns its sound. The record is emptied first, and 0 stands for silence.
    uint32_t Line()
    {
        m_Bench->Calls.clear();
        fnv_Play_Menu_Line(m_Menu);
        const std::vector<uint32_t> s = Sounds();
        return s.empty() ? 0 : s.back();
    }
};

// The line waits for the dimmer: nothing is heard right after the call, and after seven frames the
// page is active and the line has been spoken.
TEST_F(MenuLine, TheFirstOpeningSpeaksWhenTheDimmerIsFull)
{
    BuildMenu();
    State("mi_AreaNumber") = 1;
    fn_OpenInGameMenu(m_Menu);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(Int("mb_MenuOpen"), 1);
    EXPECT_EQ(Int("mb_OpenRequest"), 1);
    EXPECT_FLOAT_EQ(Float("mf_OpenDelay"), 10.0f);
    EXPECT_EQ(Track(3), AI_pst_FunctionOfKey(Menus_C_Key_Menus_DeathOpening));
    fix::ScriptBench::SetTrack(m_Menu, 2, Menus_C_Key_Menus_FullState);
    for (int32_t i = 0; i < 7; i++)
        Step();
    EXPECT_TRUE(AI_GUIHasActivePage());
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{0xf00b001f}));
    // Marks the first-time line as spoken. It stays 0 in the next test, where that level has none.
    EXPECT_EQ(State("mi_MenuLinesFirst"), 1);
    EXPECT_EQ(Track(3), nullptr);
}

TEST_F(MenuLine, LinesByProgressLevelAndCounters)
{
    State("mi_AreaNumber") = 1;
    State("mi_CurrentMap") = 0x2200b5af;
    // No first-time line on that level: the general choice.
    EXPECT_EQ(Line(), 0xf00b0017u);
    EXPECT_EQ(State("mi_MenuLinesFirst"), 0);

    State("mi_AreaNumber") = 3;
    State("mi_CurrentMap") = 0x4d0006e2;
    // A negative counter selects its own lines. Two calls bring it from -2 to 0, after which the
    // choice is made by the random value.
    State("mi_Area1100CounterB") = -2;
    EXPECT_EQ(Line(), 0xf00b000fu);
    EXPECT_EQ(Line(), 0xf00b000du);
    EXPECT_EQ(State("mi_Area1100CounterB"), 0);
    // Fixes the random value so that the general choice is repeatable.
    g.Random = 0.1f;
    EXPECT_EQ(Line(), 0xf00b001du);

    State("mi_AreaNumber") = 8;
    // Area 8 has no line at all, so Line() returns 0.
    EXPECT_EQ(Line(), 0u);
    State("mi_AreaNumber") = 5;
    EXPECT_EQ(Line(), 0xf00b0021u);
    // With the flag set, the same area 5 gives a different line.
    State("mi_MenuLineFlag") = 1;
    EXPECT_EQ(Line(), 0xf00b001bu);
}

TEST_F(MenuLine, ASecondCallReopensAndSpeaksAtOnce)
{
    BuildMenu();
    State("mi_AreaNumber") = 2;
    // With the menu already open, the line is spoken within the call and the game is not paused a
    // second time.
    Int("mb_MenuOpen") = 1;
    fn_OpenInGameMenu(m_Menu);
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{0xf00b0017}));
    EXPECT_TRUE(Calls("AI_TIMEPause").empty());
}
} // namespace
} // namespace menus
