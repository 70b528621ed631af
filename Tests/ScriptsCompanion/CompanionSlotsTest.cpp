// Interaction slots chosen by priority, released when done, and the side
// models' triggers and delayed commands.
#include "CompanionBench.h"

#include "AIcompiled.h"
#include "AIfunctions_msg.h"
#include "CompanionProcs.h"

namespace
{
using CompanionSlots = CompanionTest;

TEST_F(CompanionSlots, EqualPrioritiesServeTheLowerIndexAndAHigherOneWinsNextFrame)
{
    MakeGrid();
    OBJ_tdst_GameObject* a = m_Bench->Plain(0);
    OBJ_tdst_GameObject* b = m_Bench->Plain(0);
    Place(a, 6.5f, 5.5f);
    Place(b, 9.5f, 5.5f);
    // Both requests have priority 3, so only the index decides: slot 1 is served before slot 3.
    Obj("mo_InteractionSlots", 1) = SideObject(Companion_C_SlotGoTo, 3, a);
    OBJ_tdst_GameObject* second = SideObject(Companion_C_SlotGoTo, 3, b);
    Obj("mo_InteractionSlots", 3) = second;
    fn_UpdatePendingInteractions(m_Her);
    EXPECT_EQ(Int("mi_CurrentSlot"), 1);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), a);

    // The choice is made anew on each update, so a request already being served can be displaced
    // by a higher priority without being done first.
    Side<int32_t>(second, "mi_Priority") = 4;
    fn_UpdatePendingInteractions(m_Her);
    EXPECT_EQ(Int("mi_CurrentSlot"), 3);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), b);
}

TEST_F(CompanionSlots, ADoneSlotIsEmptiedAndTheNextBestStarts)
{
    MakeGrid();
    OBJ_tdst_GameObject* a = m_Bench->Plain(0);
    Place(a, 6.5f, 5.5f);
    OBJ_tdst_GameObject* first = SideObject(Companion_C_SlotGoTo, 5, a);
    Obj("mo_InteractionSlots", 0) = first;
    Obj("mo_InteractionSlots", 1) = SideObject(Companion_C_SlotFollow, 1, m_Hero);
    fn_UpdatePendingInteractions(m_Her);
    ASSERT_EQ(Int("mi_CurrentSlot"), 0);

    // The request itself reports that it is finished. The next update empties the slot, puts the
    // mark back to 0 so that the object can be used again, and picks the next request, all in one
    // call.
    Side<int32_t>(first, "mi_Done") = 1;
    fn_UpdatePendingInteractions(m_Her);
    EXPECT_EQ(Obj("mo_InteractionSlots", 0).Get(), nullptr);
    EXPECT_EQ(Side<int32_t>(first, "mi_Done"), 0);
    EXPECT_EQ(Int("mi_CurrentSlot"), 1);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), m_Hero);
    // The follow kind sets the follow flag as well as the target, which later decides the arrival
    // distance.
    EXPECT_TRUE(Int("mi_Flags") & Companion_C_FlagFollow);
}

// The release leaves the served index at -1, the same as the best choice:
// the release mark still starts the follow.
TEST_F(CompanionSlots, AllSlotsEmptyFollowsTheHeroOnce)
{
    MakeGrid();
    OBJ_tdst_GameObject* only = SideObject(Companion_C_SlotGoTo, 0, m_Bench->Plain(0));
    Obj("mo_InteractionSlots", 4) = only;
    fn_UpdatePendingInteractions(m_Her);
    // Releasing the only request leaves nothing to choose, and she goes back to the hero.
    Side<int32_t>(only, "mi_Done") = 1;
    fn_UpdatePendingInteractions(m_Her);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), m_Hero);
    EXPECT_EQ(Obj("mo_InteractionSlots", 4).Get(), nullptr);

    // Cleared by hand to show that the return to the hero belongs to the release. An update with
    // empty slots and nothing released leaves the target alone, so other code can set it without
    // being overruled each frame.
    Obj("mo_GoToTarget") = nullptr;
    fn_UpdatePendingInteractions(m_Her);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), nullptr) << "not again every frame";
}

TEST_F(CompanionSlots, ATeleportSlotIsDoneAtOnceAndReleasedOnTheNextUpdate)
{
    MakeGrid();
    OBJ_tdst_GameObject* spot = m_Bench->Plain(0);
    Place(spot, 14.5f, 3.5f);
    // Priority 9 against 1, so the teleport is served first although its slot has the higher
    // index.
    Obj("mo_InteractionSlots", 2) = SideObject(Companion_C_SlotTeleport, 9, spot);
    Obj("mo_InteractionSlots", 0) = SideObject(Companion_C_SlotGoTo, 1, m_Hero);
    fn_UpdatePendingInteractions(m_Her);
    EXPECT_VEC_NEAR(Pos(m_Her), Pos(spot), 1e-5f);
    EXPECT_EQ(Int("mi_SkipUpdate"), 1);
    // The move has already happened, but the slot stays current for this frame. Only the next
    // update finds it done, empties it and goes on to slot 0.
    EXPECT_EQ(Int("mi_CurrentSlot"), 2);
    fn_UpdatePendingInteractions(m_Her);
    EXPECT_EQ(Obj("mo_InteractionSlots", 2).Get(), nullptr);
    EXPECT_EQ(Int("mi_CurrentSlot"), 0);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), m_Hero);
}

TEST_F(CompanionSlots, AUseSlotOfAnotherKindIsReportedAndSearchesNoWay)
{
    MakeGrid();
    OBJ_tdst_GameObject* dest = m_Bench->Plain(0);
    OBJ_tdst_GameObject* request = SideObject(Companion_C_SlotUse, 0, dest);
    // The object to use is a plain one, which matches no known interaction.
    Side<Ptr32<OBJ_tdst_GameObject>>(request, "mo_UseObject") = m_Bench->Plain(0);
    Obj("mo_InteractionSlots", 0) = request;
    fn_UpdatePendingInteractions(m_Her);
    EXPECT_TRUE(Logged("Taweli : Unknow interaction type"));
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), dest);
    // The destination is stored before the kind is checked, but no search follows. This differs
    // from event 300 without a second object, which logs the same text and still finds a way.
    EXPECT_EQ(Int("mi_PathLength"), 0);
}

class SideModels : public CompanionTest
{
protected:
    // Makes a side model aimed at the hero. Its limit and delay are set before its own
    // initialisation runs, in the order a placed object would have them. A limit of -1 means no
    // limit, as the test with three triggers shows.
    OBJ_tdst_GameObject* Trigger(int32_t type, int32_t maxTriggers, float delay)
    {
        OBJ_tdst_GameObject* o = SideObject(type, 0, m_Hero);
        Side<int32_t>(o, "mi_MaxTriggers") = maxTriggers;
        Side<float>(o, "mf_Delay") = delay;
        RunAs(o, TaweliSideModels_Init);
        return o;
    }
    static void Send(OBJ_tdst_GameObject* o, int32_t type, int32_t id)
    {
        AI_MSGSendTypeId(o, type, id);
    }
};

TEST_F(SideModels, AtMostTheirTriggerCountAndReleaseTriggersAlways)
{
    MakeGrid();
    OBJ_tdst_GameObject* o = Trigger(0, 1, 0.0f);
    Send(o, 2, 206);
    RunAs(o, TaweliSideModels_ProcessMessages);
    EXPECT_EQ(Side<int32_t>(o, "mi_TriggerCount"), 1);
    EXPECT_EQ(Track(o, 2), AI_pst_FunctionOfKey(Companion_C_Key_TaweliSideModels_SendCommand));

    // Clears the track so that a refused trigger can be told from one that starts the command
    // again.
    fix::ScriptBench::SetTrack(o, 2, 0);
    Send(o, 110, 0);
    SetClock(11.0f);
    RunAs(o, TaweliSideModels_ProcessMessages);
    EXPECT_EQ(Side<int32_t>(o, "mi_TriggerCount"), 1);
    EXPECT_EQ(Track(o, 2), nullptr);
    // The refused trigger left the old time of 10 in place, so it does not restart the delay of a
    // command either.
    EXPECT_EQ(Side<float>(o, "mt_Triggered"), 10.0f);

    // The limit of 1 is used up, yet type 111 still goes through and stores the current time, 11.
    Send(o, 111, 0);
    RunAs(o, TaweliSideModels_ProcessMessages);
    EXPECT_EQ(Side<float>(o, "mt_Triggered"), 11.0f);
}

TEST_F(SideModels, ThreeWaitingTriggersTakeTwoFrames)
{
    MakeGrid();
    OBJ_tdst_GameObject* o = Trigger(0, -1, 0.0f);
    for (int i = 0; i < 3; i++)
        Send(o, 2, 206);
    // One run takes at most two triggers and leaves the rest in the box, so the third is counted
    // on the next run and not lost.
    RunAs(o, TaweliSideModels_ProcessMessages);
    EXPECT_EQ(Side<int32_t>(o, "mi_TriggerCount"), 2);
    RunAs(o, TaweliSideModels_ProcessMessages);
    EXPECT_EQ(Side<int32_t>(o, "mi_TriggerCount"), 3);
}

TEST_F(SideModels, TheCommandReachesHerAfterTheDelayByType)
{
    MakeGrid();
    struct Case
    {
        int32_t Type;
        int32_t Id;
        bool FromSelf;
    };
    // The side model's type decides the event id and who is named as sender. Types 3 and 4 name
    // the side model itself, the others with an id name the hero it is aimed at. Types 6 and 7
    // still send a message, with id 0.
    for (const Case& c : {Case{0, 300, false}, Case{2, 301, false}, Case{3, 110, true}, Case{4, 111, true},
                          Case{5, 303, false}, Case{6, 0, false}, Case{7, 0, false}})
    {
        // Without this the message of the previous case would still be in her box, and the checks
        // for an empty box and for exactly one message would fail.
        AI_MSGClearBox(m_Her);
        OBJ_tdst_GameObject* o = Trigger(c.Type, -1, 2.0f);
        // The previous case left the clock at 12, so it goes back to 10 to make each delay of 2 s
        // end at 12 again. At 11.9 nothing has been sent; at 12.0 the command goes out.
        SetClock(10.0f);
        Send(o, 2, 206);
        RunAs(o, TaweliSideModels_ProcessMessages);
        SetClock(11.9f);
        RunAs(o, TaweliSideModels_SendCommand);
        EXPECT_TRUE(fix::ScriptBench::Messages(m_Her).empty()) << c.Type;
        SetClock(12.0f);
        RunAs(o, TaweliSideModels_SendCommand);
        const auto messages = fix::ScriptBench::Messages(m_Her);
        ASSERT_EQ(messages.size(), 1u) << c.Type;
        EXPECT_EQ(messages[0].i_Type, 2);
        EXPECT_EQ(messages[0].i_Id, c.Id) << c.Type;
        if (c.Id)
        {
            EXPECT_EQ(messages[0].pst_Sender.Get(), c.FromSelf ? o : m_Hero) << c.Type;
        }
        // The state ends itself after sending, so one trigger gives one command.
        EXPECT_EQ(Track(o, 2), nullptr);
    }
}

TEST_F(SideModels, ReleaseEmptiesEverySlotHoldingTheObject)
{
    MakeGrid();
    OBJ_tdst_GameObject* o = Trigger(0, -1, 0.0f);
    Obj("mo_InteractionSlots", 1) = o;
    // The same object in two slots: the release must go through all of them and not stop at the
    // first match, while the other object in slot 4 is kept.
    Obj("mo_InteractionSlots", 3) = o;
    OBJ_tdst_GameObject* other = SideObject(0, 0);
    Obj("mo_InteractionSlots", 4) = other;
    RunAs(o, TaweliSideModels_Release);
    EXPECT_EQ(Obj("mo_InteractionSlots", 1).Get(), nullptr);
    EXPECT_EQ(Obj("mo_InteractionSlots", 3).Get(), nullptr);
    EXPECT_EQ(Obj("mo_InteractionSlots", 4).Get(), other);
}
} // namespace
