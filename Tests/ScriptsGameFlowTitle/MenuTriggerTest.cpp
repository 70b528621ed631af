// The in-game menu trigger: the question with the hero inside, the answers
// that send the hero on, the vision path, the direction relay and the
// timed box.
#include "AIfunctions_msg.h"
#include "FlowModelsKeys.h"
#include "FlowModelsVars.h"
#include "MenuTriggerVars.h"
#include "MenusBench.h"
#include "TitleDoubles.h"
#include "VisionTrigger.h"

#include <algorithm>

namespace
{
// Fixture for the trigger, whose current state is the function on track 2. The doubles decide
// whether the hero is inside or settled, menus::g.Answers supplies the box answers, and the tests
// follow the track and the messages sent.
class MenuTrigger : public menus::MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        title::t = title::Doubles();
        Int("mt_GameTexts") = static_cast<int32_t>(Menus_C_GameBank);
        m_Trigger = m_Bench->Object(0x0e02d020, MenuTrigger_Vars);
        // Each object is stored twice: in the script's variable, for the trigger to use, and in
        // the fixture, for the checks.
        for (uint32_t i = 0; i < 3; i++)
            Obj("mo_Relays", i) = m_Relay[i] = Receiver(0x0e02d021 + i);
        // The targets and the sender are only compared as pointers, so plain objects without a
        // message box are enough for them.
        Obj("mo_Answer1Target") = m_Target1 = m_Bench->Plain(0x0e02d024);
        Obj("mo_OtherTarget") = m_Target2 = m_Bench->Plain(0x0e02d025);
        Obj("mo_DirectionSender") = m_Sender = m_Bench->Plain(0x0e02d026);
        Obj("mo_BoxReceiver") = m_Receiver = Receiver(0x0e02d027);
        // Set last, when the links are in place; the object was created without any functions on
        // its tracks.
        fix::ScriptBench::SetTrack(m_Trigger, 2, FlowModels_C_Key_MenuTrigger_Watch);
    }
    // A scripted object, so that it has a message box to read.
    OBJ_tdst_GameObject* Receiver(uint32_t key) { return m_Bench->Object(key, FrameCounters_Vars); }
    // A reference to the script's own 32-bit pointer, so that a test can link an object in by
    // assigning to it.
    Ptr32<OBJ_tdst_GameObject>& Obj(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m_Trigger), SCR_Var(MenuTrigger_Vars, name),
                                                      i);
    }
    int32_t& TInt(std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Trigger), SCR_Var(MenuTrigger_Vars, name));
    }
    AI_tdst_Function* Track2() { return fix::ScriptBench::Instance(m_Trigger)->apst_Tracks[2].Get(); }
    bool On(uint32_t key) { return Track2() == AI_pst_FunctionOfKey(key); }
    // The ids (206 on, 207 off) each relay received, in order.
    std::vector<std::vector<int32_t>> Relayed()
    {
        // Holds three lists even when a relay received nothing, so it compares directly with a
        // case's three lists.
        std::vector<std::vector<int32_t>> out(3);
        for (int i = 0; i < 3; i++)
            for (const AI_tdst_Message& m : fix::ScriptBench::Messages(m_Relay[i]))
                out[i].push_back(m.i_Id);
        return out;
    }
    std::vector<AI_tdst_Message> HeroCommands()
    {
        std::vector<AI_tdst_Message> out;
        // The hero's box may hold other messages too; only type 2 with id 241 counts as the
        // command that sends the hero on.
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(m_Hero))
            if (m.i_Type == 2 && m.i_Id == 241)
                out.push_back(m);
        return out;
    }
    // A failed ASSERT leaves this helper only, not the test that called it, so the caller's
    // remaining lines still run. The return type must be void for ASSERT to compile.
    void AskAndAnswer(int32_t answer, int32_t param, bool firstTarget, bool backToWatch);
    OBJ_tdst_GameObject* m_Trigger = nullptr;
    OBJ_tdst_GameObject* m_Relay[3] = {};
    OBJ_tdst_GameObject *m_Target1 = nullptr, *m_Target2 = nullptr, *m_Sender = nullptr, *m_Receiver = nullptr;
};

// The question with the hero inside, then the answer: the hero command's
// parameter and target, and whether the trigger watches again once the hero
// has settled.
void MenuTrigger::AskAndAnswer(int32_t answer, int32_t param, bool firstTarget, bool backToWatch)
{
    // The first step has the hero outside, to show that the box depends on the hero being inside
    // and not merely on the trigger running.
    Step();
    EXPECT_TRUE(title::t.Boxes.empty());
    title::t.HeroInside = true;
    Step();
    ASSERT_EQ(title::t.Boxes.size(), 1u);
    const title::Box& box = title::t.Boxes[0];
    // Slot 2 is the page whose two items answer 1 and 2, the answers passed in by the tests below.
    EXPECT_EQ(box.Slot, 2);
    EXPECT_EQ(box.Selected, 1);
    EXPECT_EQ(box.Text, "16");
    EXPECT_EQ(box.Choices[0], "12");
    EXPECT_EQ(box.Choices[1], "11");
    EXPECT_EQ(Calls("SOUND_PauseAll").size(), 1u);
    EXPECT_EQ(Calls("AI_TIMEPause").size(), 1u);
    ASSERT_TRUE(On(FlowModels_C_Key_MenuTrigger_AnswerWait));

    // No answer yet: it keeps asking the front end.
    Step();
    EXPECT_TRUE(HeroCommands().empty());
    // Queued only after one step without an answer, so that the waiting state is seen to send
    // nothing.
    menus::g.Answers.push_back(answer);
    Step();
    const auto commands = HeroCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].i_Param, param);
    EXPECT_EQ(commands[0].pst_Object.Get(), firstTarget ? m_Target1 : m_Target2);
    EXPECT_EQ(commands[0].pst_Sender.Get(), m_Trigger);
    EXPECT_EQ(Calls("SOUND_ResumeAll").size(), 1u);
    ASSERT_EQ(Calls("fn_SetPlayerControl").size(), 1u);
    // Control is taken from the player in the same step that sends the command, before the hero
    // starts to settle.
    EXPECT_EQ(Calls("fn_SetPlayerControl")[0].Args[0], 0.0);

    // Unsettled, the hero keeps waiting; settled, the trigger goes on.
    for (int i = 0; i < 6; i++)
        Step();
    EXPECT_EQ(Calls("fn_SetPlayerControl").size(), 1u);
    title::t.Settled = 1;
    Step();
    EXPECT_EQ(On(FlowModels_C_Key_MenuTrigger_Watch), backToWatch);
    EXPECT_EQ(Track2() == nullptr, !backToWatch);
    // A second control call comes only on the way back to watching. After answer 1 the track is
    // empty and control has not been given back by this point.
    EXPECT_EQ(Calls("fn_SetPlayerControl").size(), backToWatch ? 2u : 1u);
}

TEST_F(MenuTrigger, AnswerOneSendsTheHeroToTheFirstTargetForGood)
{
    AskAndAnswer(1, 2, true, false);
    // Inside the volume still, it never asks again.
    for (int i = 0; i < 5; i++)
        Step();
    // The empty track 2 is what prevents another question, as the hero has not left.
    EXPECT_EQ(title::t.Boxes.size(), 1u);
}

TEST_F(MenuTrigger, OtherAnswersSendTheHeroToTheOtherTargetAndWatchAgain)
{
    AskAndAnswer(2, 0, false, true);
}

TEST_F(MenuTrigger, VisionPlaysThenTheHeroIsSentOn)
{
    OBJ_tdst_GameObject* vision = m_Bench->Object(0x0e02d028, VisionTrigger_Vars);
    // With an object linked here, the trigger sends it message 110 and waits for its sequence,
    // showing no box.
    Obj("mo_Vision") = vision;
    title::t.HeroInside = true;
    Step();
    EXPECT_TRUE(title::t.Boxes.empty());
    ASSERT_TRUE(On(FlowModels_C_Key_MenuTrigger_VisionWait));
    ASSERT_EQ(fix::ScriptBench::Messages(vision).size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Messages(vision)[0].i_Type, 110);
    Step();
    // The sequence state is not yet the finished one, so the hero must still be waiting.
    EXPECT_TRUE(HeroCommands().empty());
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(vision), SCR_Var(VisionTrigger_Vars, "mi_SequenceState")) =
        VisionTrigger_C_Finished;
    Step();
    const auto commands = HeroCommands();
    ASSERT_EQ(commands.size(), 1u);
    // Ends like an answer other than 1: the other target and parameter 0, with the trigger then
    // waiting for the hero to settle.
    EXPECT_EQ(commands[0].pst_Object.Get(), m_Target2);
    EXPECT_EQ(commands[0].i_Param, 0);
    EXPECT_TRUE(On(FlowModels_C_Key_MenuTrigger_Settle));
}

TEST_F(MenuTrigger, DirectionRelay)
{
    struct Case
    {
        float Angle;
        bool FromSender;
        std::vector<std::vector<int32_t>> Relayed;
    };
    // The angle picks a relay: near 0 the first, near 1.5 the second, near 3.0 the third. That
    // relay gets 206 and its direct neighbours get 207, so at 0.2 the third hears nothing.
    // 1.221730 (about 70 degrees) and 2.0 fall between the ranges, and a message from another
    // sender is ignored whatever its angle.
    const Case cases[] = {
        {0.2f, true, {{206}, {207}, {}}},
        {-0.1f, true, {{206}, {207}, {}}},
        {1.5f, true, {{207}, {206}, {207}}},
        {3.0f, true, {{}, {207}, {206}}},
        {1.221730f, true, {{}, {}, {}}},
        {2.0f, true, {{}, {}, {}}},
        {0.2f, false, {{}, {}, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Angle);
        // The bench is kept across the cases, so the ids of the previous case must be removed
        // before the next is sent.
        for (OBJ_tdst_GameObject* r : m_Relay)
            AI_MSGClearBox(r);
        MATH_tdst_Vector none = {0.0f, 0.0f, 0.0f};
        AI_MSGSendFull(m_Trigger, 2, c.FromSender ? m_Sender : m_Target1, nullptr, &none, &none, c.Angle, 0.0f,
                       206, 0);
        Run(m_Trigger, FlowModels_C_Key_MenuTrigger_DirectionRelay);
        EXPECT_EQ(Relayed(), c.Relayed);
    }
}

TEST_F(MenuTrigger, TimedBoxRunsOnceWhenItsSourceLosesItsCollision)
{
    Obj("mo_TimedBoxSource") = m_Bench->Plain(0x0e02d029);
    *SCR_pVar<float>(fix::ScriptBench::Vars(m_Trigger), SCR_Var(MenuTrigger_Vars, "mf_TimerStart")) = 1.0f;
    // While the source still has its collision, a step must not show the box.
    Step();
    EXPECT_TRUE(title::t.Boxes.empty());
    title::t.ActiveCobs = 0;
    Step();
    // The box shows in the same frame as the flag is set.
    EXPECT_TRUE(State("mi_StateFlagWord") & MenuTrigger_C_FlagTimedBoxDone);
    ASSERT_EQ(title::t.Boxes.size(), 1u);
    // Slot 1 is the page with a single item answering 1, hence the 1 queued below.
    EXPECT_EQ(title::t.Boxes[0].Slot, 1);
    EXPECT_EQ(title::t.Boxes[0].Text, "18");
    ASSERT_EQ(fix::ScriptBench::Messages(m_Receiver).size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Messages(m_Receiver)[0].i_Type, 110);
    menus::g.Answers.push_back(1);
    Step();
    // The receiver gets 110 when the box appears and 111 when it is answered. The first message is
    // still in its box, so the newest is read with back().
    EXPECT_EQ(fix::ScriptBench::Messages(m_Receiver).back().i_Type, 111);
    EXPECT_TRUE(On(FlowModels_C_Key_MenuTrigger_Watch));
    // The collision stays lost during these steps; only the flag set earlier keeps the box from
    // coming back.
    for (int i = 0; i < 5; i++)
        Step();
    EXPECT_EQ(title::t.Boxes.size(), 1u);
}
} // namespace

namespace
{
TEST_F(MenuTrigger, HiddenMovieOnlyWithTheDebugCombinationsAllowed)
{
    for (bool allowed : {false, true})
    {
        SCOPED_TRACE(allowed);
        m_Bench->Calls.clear();
        State("mi_DebugAllowed") = allowed;
        // Set again on each pass, so that both settings start from the same state.
        fix::ScriptBench::SetTrack(m_Trigger, 2, FlowModels_C_Key_MenuTrigger_SettleAfterAnswer1);
        constexpr uint32_t Held = 1u << 11 | 1u << 7;
        for (int i = 0; i < 6; i++)
        {
            // Bit 3 goes down and up on every round while bits 11 and 7 stay held, which gives six
            // separate presses. Leaving bit 3 down would be one long press.
            Press(Held | 1u << 3);
            Step();
            Press(Held);
            Step();
        }
        EXPECT_EQ(m_Bench->CallsOf("AI_VIDPlayMovieFile").size(), allowed ? 1u : 0u);
    }
    // Letting go of a held action starts the count again.
    m_Bench->Calls.clear();
    // Here bit 7 is let go together with bit 3, so each round starts the count afresh and six
    // presses never add up. The debug setting is still on from the loop's last pass, so it is not
    // what holds the movie back.
    for (int i = 0; i < 6; i++)
    {
        Press(1u << 11 | 1u << 7 | 1u << 3);
        Step();
        Press(1u << 11);
        Step();
    }
    EXPECT_TRUE(m_Bench->CallsOf("AI_VIDPlayMovieFile").empty());
}
} // namespace
