// The area script 2600: its per-event ints, the first-switch stamps, event
// 2's lead to the keyed object after run 0, run 1's timed walk, and nothing
// asked of a missing companion.
#include "AreasVBench.h"
#include "IOManager.h"

#include <gtest/gtest.h>

using areas::Line;
using areas_v::Objects;

namespace
{
class Area2600 : public areas_v::AreaVTest
{
protected:
    // The clock is set before Register, and the calls are cleared after it so that the tests count
    // only what their own messages cause.
    void SetUp() override
    {
        AreaVTest::SetUp();
        MakeArea(0x0E032510, EventScript2600_Vars,
                 {2600, Level_C_Key_EventScript2600_Messages, Level_C_Key_EventScript2600_Update,
                  Level_C_Key_EventScript2600_Register, Level_C_Key_EventScript2600_Remove, 0},
                 0);
        m_Bench->Plain(IO_C_ManagerKey);
        At(0.0f);
        Register();
        m_Bench->Calls.clear();
    }
};
} // namespace

TEST_F(Area2600, EverySwitchMessageUpToTheFirstSwitchOnStampsItsEvent)
{
    At(1.0f);
    Off(3);
    // The bench clock runs 100 s ahead of the value given to At, so 1 s is stamped as 101.
    EXPECT_FLOAT_EQ(Float("mf_FirstTime", 3), 101.0f) << "a switch-off of a never-on event";
    At(2.0f);
    On(3);
    EXPECT_FLOAT_EQ(Float("mf_FirstTime", 3), 102.0f);
    // A stamp renewed here would read 105; the one from the first switch-on at 2 s has to stay.
    At(5.0f);
    Off(3);
    On(3);
    EXPECT_FLOAT_EQ(Float("mf_FirstTime", 3), 102.0f) << "not after the first switch-on";
    EXPECT_EQ(Int("mi_On", 3), 1);
    EXPECT_EQ(Int("mi_Done", 3), 1);
    Off(3);
    EXPECT_EQ(Int("mi_On", 3), 0);
}

TEST_F(Area2600, MessagesOutsideItsEventsAndTheSaveMessageAreDropped)
{
    SaveMessage();
    // 2606 is one past the last event and 2599 one below the first. The type 3 message carries a
    // valid id and number, so only its type can get it dropped.
    Send(m_Area, m_Keys.messages, 2, 350, 2606);
    Send(m_Area, m_Keys.messages, 2, 352, 2599);
    Send(m_Area, m_Keys.messages, 3, 350, 2600);
    for (const char* array : {"mi_On", "mi_Run", "mi_Done"})
        for (uint32_t n = 0; n < 6; n++)
            EXPECT_EQ(Int(array, n), 0) << array << " " << n;
    EXPECT_EQ(m_Bench->Calls.size(), 0u);
}

TEST_F(Area2600, FirstSwitchOnsSendHerAndSetHerLeaveToFight)
{
    On(0);
    On(4);
    On(5);
    On(1);
    // The same four events again: the expected lists hold the first round only, so any repeat
    // would lengthen them.
    for (int32_t n : {0, 4, 5, 1})
        On(n);
    EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots[1], m_Spots[0]}));
    std::vector<double> combat;
    for (const fix::BuiltinCall& c : m_Bench->CallsOf("fn_SetCombatAllowed"))
        combat.push_back(c.Args[0]);
    // Leave to fight is taken away first and then given back, in the order of the switch-ons.
    EXPECT_EQ(combat, (std::vector<double>{0, 1}));
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{260101, 0, 0.1f}}));
    EXPECT_EQ(Lines(m_Companion), (std::vector<Line>{{260101, 1, 0.1f}}));
}

TEST_F(Area2600, Event2LeadsHerToKeyedObject2601OnceAfterRun0)
{
    OBJ_tdst_GameObject* keyed = m_Bench->Plain(0x0E032501);
    areas::g.KeyedObject = keyed;
    On(2);
    EXPECT_TRUE(TargetsOf("fn_GoToInteractionObject").empty()) << "before run 0";
    RunEvent(0);
    // An attempt without the object must not use up the step, or the switch-on that follows, with
    // the object back, would lead her nowhere.
    areas::g.KeyedObject = nullptr;
    On(2);
    EXPECT_TRUE(TargetsOf("fn_GoToInteractionObject").empty()) << "the object is missing";
    areas::g.KeyedObject = keyed;
    On(2);
    // The step has been done by now, so this one adds neither a walk nor a line.
    On(2);
    EXPECT_EQ(TargetsOf("fn_GoToInteractionObject"), (Objects{keyed}));
    EXPECT_EQ(Lines(m_Companion), (std::vector<Line>{{260101, 2, 0.1f}}));
    EXPECT_EQ(CallCount("fn_CancelAllInteractions"), 0u) << "no cancel first";
}

TEST_F(Area2600, Run1WalksHerToSpot2ThenSpot3At3sAndSpot1At15s)
{
    RunEvent(1);
    EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots[2]}));
    EXPECT_EQ(Lines(m_Companion), (std::vector<Line>{{260101, 3, 3.0f}, {260101, 5, 0.1f}, {260101, 7, 0.1f}}));
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{260101, 4, 0.1f}, {260101, 6, 5.0f}}));
    // Each time mark is checked from both sides: at 2.9 s she has only the first walk, by 3.05 s
    // the second, at 14.9 s still two, and by 20 s the third.
    PollTo(2.9f);
    EXPECT_EQ(TargetsOf("fn_GoToObject").size(), 1u);
    PollTo(3.05f);
    // The number given to TargetsOf passes over that many earlier walks, so only the newest is
    // compared.
    EXPECT_EQ(TargetsOf("fn_GoToObject", 1), (Objects{m_Spots[3]}));
    PollTo(14.9f);
    EXPECT_EQ(TargetsOf("fn_GoToObject").size(), 2u);
    PollTo(20.0f);
    EXPECT_EQ(TargetsOf("fn_GoToObject", 2), (Objects{m_Spots[1]}));
    EXPECT_EQ(Int("mi_RunWait", 1), 0);
    // A second run 1 skips the step to spot 3.
    m_Bench->Calls.clear();
    RunEvent(1);
    // The second run begins at 20 s, so its 15 s mark falls at 35 s, inside this poll.
    PollTo(40.0f);
    EXPECT_EQ(TargetsOf("fn_GoToObject"), (Objects{m_Spots[2], m_Spots[1]}));
}

TEST_F(Area2600, NothingIsAskedOfAMissingCompanion)
{
    AI_AIClearMainActor(1);
    // Entered again with her already gone, so the script does not go on with what it found at the
    // first Register.
    Register();
    areas::g.KeyedObject = m_Bench->Plain(0x0E032502);
    RunEvent(0);
    for (int32_t n : {0, 1, 2, 4, 5})
        On(n);
    RunEvent(1);
    PollTo(10.0f);
    EXPECT_FALSE(AnythingOnNoObject());
    // Run 1's own hero lines, 4 and 6 in the walk above, are absent as well: without her that
    // exchange does not play at all.
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{260101, 0, 0.1f}}));
    EXPECT_EQ(Int("mi_KeyedStepDone"), 0) << "event 2 tries again once she is there";
    // 10 s is well past the step at 3 s, yet the wait is still set and has not been dropped.
    EXPECT_EQ(Int("mi_RunWait", 1), 1) << "the walk waits for her";
}
