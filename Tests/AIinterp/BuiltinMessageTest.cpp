// Script message built-ins: the box as scripts fill and empty it, the delayed
// list behind a full box, the broadcast, and both call forms agreeing.
#include "AIfunctions_msg.h"
#include "AImain.h"
#include "BuiltinObjectSupport.h"
#include "WORworldlist.h"

#include <random>

namespace
{
using namespace bt;

class BuiltinMessage : public ObjectTest
{
protected:
    void TearDown() override
    {
        // The delayed list, the owner and the current object are globals that outlive a test and
        // can refer to its objects, so they are reset before the base class tears down.
        AI_ClearDelayedMessages();
        AI_MSGResetOwner();
        AI_gpst_CurrentGameObject = nullptr;
        ObjectTest::TearDown();
    }
    // An object active this frame with a box.
    OBJ_tdst_GameObject* Listener(uint32_t identity = 0)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(identity);
        // Sends to an object without this flag are dropped, so a listener lacking it would receive
        // nothing.
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        AI_MSGAddMessageBox(o);
        return o;
    }
    static AI_tdst_MessageBox* Box(OBJ_tdst_GameObject* o)
    {
        // Valid only for an object that was given a box, as Listener does; those made by
        // MakeInWorld alone have none in these tests.
        return reinterpret_cast<AI_tdst_MessageBox*>(o->pst_Extended->pst_Msg.Get());
    }
    // The built-in through the interpreter with the script's message
    // variable pushed by reference before the other arguments' nodes.
    static void CallWith(OBJ_tdst_GameObject* o, uint32_t id, const Nodes& after = {})
    {
        AI_PushTypedRef({AI_C_TypeIdx_Message, reinterpret_cast<char*>(&g_Var)});
        Call(o, id, after);
    }
    // A script variable lives in the low address space.
    static inline AI_tdst_Message g_Var;
    static AI_tdst_Message* Ref(const Value& v)
    {
        // The popped value is used for its type only. The address is read from the bottom slot of
        // the stack, where it remains after the pop, so Ref works only if the result was the sole
        // entry and nothing has been pushed since.
        EXPECT_EQ(v.Type, AI_C_TypeIdx_Message);
        uint32_t w;
        std::memcpy(&w, &AI_gst_ValueStack.ast_Types[0].p_Value, 4);
        // The slot holds a 32-bit address, which must be turned back into a real pointer before it
        // can be compared with one.
        return reinterpret_cast<AI_tdst_Message*>(host::FromAddr32<char>(w));
    }
};

// The remaining fields are zero, so the byte comparisons and field checks start from a known
// record.
AI_tdst_Message Msg(int32_t type, int32_t id)
{
    AI_tdst_Message m = {};
    m.i_Type = type;
    m.i_Id = id;
    return m;
}

TEST_F(BuiltinMessage, SixthSendOfAFrameArrivesThroughTheDelayedListOnceASlotFrees)
{
    OBJ_tdst_GameObject* sender = MakeInWorld();
    OBJ_tdst_GameObject* o = Listener();
    AI_gpst_CurrentGameObject = sender;
    // The box holds five messages: ids 1 to 5 fill it and the sixth goes to the delayed list.
    for (int32_t id = 1; id <= 6; ++id)
        Call(o, 8054, {Int(2), Int(id)});
    EXPECT_EQ(Get(o, 8060).Int(), 5);
    EXPECT_EQ(AI_ul_DelayedMessageCount(), 1u);
    AI_ProcessDelayedMessages();
    EXPECT_EQ(Get(o, 8060).Int(), 5); // still no room
    // A pop takes the newest message, id 5 and not id 1, and frees the one slot that the next pass
    // over the delayed list fills.
    AI_tdst_Message* top = AI_MSGPop(o);
    EXPECT_EQ(top->i_Id, 5);
    EXPECT_EQ(top->pst_Sender.Get(), sender);
    AI_ProcessDelayedMessages();
    ASSERT_EQ(AI_MSGGetCount(o), 5);
    EXPECT_EQ(Box(o)->ast_Messages[4].i_Id, 6);
}

TEST_F(BuiltinMessage, ReadsOnAnEmptyBoxOrWithoutABoxGiveTheEmptyResults)
{
    OBJ_tdst_GameObject* o = Listener();
    // Plants a stale record without raising the count. The pop must answer type 0 from this very
    // slot, or a script looping until type 0 would handle an old message.
    Box(o)->ast_Messages[0] = Msg(9, 9);
    // The usual loop ends: the pop of an empty box answers type 0.
    EXPECT_EQ(AI_MSGPop(o)->i_Type, 0);
    EXPECT_EQ(AI_MSGPop(o), &Box(o)->ast_Messages[0]);
    OBJ_tdst_GameObject* mute = MakeInWorld();
    mute->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
    // With no box there is no slot to point to, so the answer is the shared spare record.
    EXPECT_EQ(AI_MSGPop(mute), AI_MSGSpare());
    EXPECT_EQ(AI_MSGSpare()->i_Type, 0);
    AI_MSGSendTypeId(mute, 2, 1);
    EXPECT_EQ(AI_MSGGetCount(mute), 0);
    EXPECT_EQ(AI_MSGFindMessage(mute, 2, -1), -1);
    EXPECT_EQ(AI_MSGHasMessage(mute, 2, -1), 0);
    // Not active this frame: lost, and not queued either.
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    AI_MSGSendTypeId(o, 2, 1);
    EXPECT_EQ(AI_MSGGetCount(o), 0);
    EXPECT_EQ(AI_ul_DelayedMessageCount(), 0u);
    const AI_tdst_Message zero = {};
    // The box is empty, so taking index 0 must give a record that is zero in each byte, not just
    // in its type.
    EXPECT_EQ(std::memcmp(AI_MSGTakeMessage(o, 0), &zero, sizeof zero), 0);
}

TEST_F(BuiltinMessage, SearchesScanFromTheOldest)
{
    OBJ_tdst_GameObject* o = Listener();
    for (const AI_tdst_Message& m : {Msg(2, 4), Msg(7, 1), Msg(2, 8)})
    {
        // AI_MSGSend wants a record it may write to, and the elements of the initializer list are
        // const.
        AI_tdst_Message copy = m;
        AI_MSGSend(o, &copy);
    }
    // Find wants the exact id, while Has tests its bits. Looking for 12 finds no such id, but 12 &
    // 4 is not zero, so Has answers 1; for type 7 with id 1, a mask of 2 shares no bit and gives
    // 0.
    struct
    {
        int32_t Type, Id, Find, Has;
    } cases[] = {
        {2, -1, 0, 1}, {2, 8, 2, 1}, {2, 12, -1, 1}, {7, 1, 1, 1}, {7, 2, -1, 0}, {2, 0, -1, 0}, {3, -1, -1, 1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Get(o, 8068, {Int(c.Type), Int(c.Id)}).Int(), c.Find) << c.Type << "/" << c.Id;
        // The id doubles as the mask: 0 never matches, -1 any id; type 3 has none.
        EXPECT_EQ(Get(o, 8057, {Int(c.Type), Int(c.Id)}).Int(), c.Type == 3 ? 0 : c.Has) << c.Type << "/" << c.Id;
    }
    // The same argument 2 means a type to 8059, which answers the oldest message of that type in
    // slot 0, and an index to 8058, which answers slot 2.
    EXPECT_EQ(Ref(Get(o, 8059, {Int(2)})), &Box(o)->ast_Messages[0]);
    EXPECT_EQ(Ref(Get(o, 8058, {Int(2)})), &Box(o)->ast_Messages[2]);
    // Index 3 equals the count and is already out of range, so the spare record comes back with
    // type 0.
    EXPECT_EQ(Ref(Get(o, 8058, {Int(3)})), AI_MSGSpare());
    EXPECT_EQ(AI_MSGSpare()->i_Type, 0);
}

TEST_F(BuiltinMessage, RemoveByTypeMovesTheLastIntoTheGap)
{
    // The box holds ids 1, 2 and 3 with types 2, 7 and 2. Removing type 7 moves id 3 into slot 1
    // and leaves 1, 3; removing type 2 takes the older match, id 1, and leaves 3, 2, so the order
    // of arrival is lost.
    struct
    {
        int32_t Type, RemovedId;
        int32_t Left[2];
    } cases[] = {{7, 2, {1, 3}}, {2, 1, {3, 2}}};
    for (const auto& c : cases)
    {
        OBJ_tdst_GameObject* o = Listener();
        for (const AI_tdst_Message& m : {Msg(2, 1), Msg(7, 2), Msg(2, 3)})
        {
            AI_tdst_Message copy = m;
            AI_MSGSend(o, &copy);
        }
        AI_tdst_Message* removed = Ref(Get(o, 8055, {Int(c.Type)}));
        EXPECT_EQ(removed->i_Id, c.RemovedId);
        EXPECT_EQ(removed, &Box(o)->ast_Messages[2]); // readable past the count
        ASSERT_EQ(AI_MSGGetCount(o), 2);
        EXPECT_EQ(Box(o)->ast_Messages[0].i_Id, c.Left[0]);
        EXPECT_EQ(Box(o)->ast_Messages[1].i_Id, c.Left[1]);
        // A type that is not in the box answers a record of type 0, which the caller can test.
        EXPECT_EQ(AI_MSGRemoveByType(o, 5)->i_Type, 0);
    }
}

TEST_F(BuiltinMessage, TakeCopiesOutAndClosesTheGapInOrder)
{
    OBJ_tdst_GameObject* o = Listener();
    for (int32_t id = 1; id <= 3; ++id)
        AI_MSGSendTypeIdParam(o, 2, id, id * 10);
    AI_tdst_Message* taken = Ref(Get(o, 8069, {Int(0)}));
    // The answer is the shared spare record and not a slot of the box, so it should be read before
    // another message call reuses it.
    EXPECT_EQ(taken, AI_MSGSpare());
    EXPECT_EQ(taken->i_Id, 1);
    EXPECT_EQ(taken->i_Param, 10);
    ASSERT_EQ(AI_MSGGetCount(o), 2);
    // Unlike removal by type, the later messages move down one slot each and stay in order of
    // arrival; the slot freed at the end is zeroed.
    EXPECT_EQ(Box(o)->ast_Messages[0].i_Id, 2);
    EXPECT_EQ(Box(o)->ast_Messages[1].i_Id, 3);
    EXPECT_EQ(Box(o)->ast_Messages[2].i_Type, 0);
    EXPECT_EQ(Box(o)->ast_Messages[2].i_Id, 0);
}

TEST_F(BuiltinMessage, SendFillsTheCallersSenderAndClearsTheWaitingBit)
{
    OBJ_tdst_GameObject* me = MakeInWorld();
    OBJ_tdst_GameObject* o = Listener();
    // Sets the waiting bit 0x4000 together with bit 0, to show that a send clears the first and
    // leaves the second alone.
    o->pst_Extended->uw_FlagsA = 0x4001;
    AI_gpst_CurrentGameObject = me;
    // The reference m names g_Var itself, so what the built-ins write into the script's variable
    // shows up in m.
    AI_tdst_Message& m = g_Var = Msg(110, 3);
    m.f_ValueA = 2.5f;
    CallWith(o, 8050);
    EXPECT_EQ(m.pst_Sender.Get(), me);
    EXPECT_EQ(o->pst_Extended->uw_FlagsA, 0x0001);
    EXPECT_EQ(Box(o)->ast_Messages[0].f_ValueA, 2.5f);
    // Clear through the interpreter zeroes the caller's record.
    CallWith(o, 8063);
    const AI_tdst_Message zero = {};
    EXPECT_EQ(std::memcmp(&m, &zero, sizeof m), 0);
    // Every field given.
    const MATH_tdst_Vector a = {1, 2, 3}, b = {4, 5, 6};
    // The sender is given here and is o, although the current object is me: this form does not
    // fill it in. The id 4 comes before the parameter 5.
    Call(o, 8056, Join({{Int(111)}, Obj(o), Obj(me), Vec(a), Vec(b), {Float(0.5f), Float(1.5f), Int(4), Int(5)}}));
    // Slot 1, because 8063 cleared only the script's record and the first message still occupies
    // slot 0.
    const AI_tdst_Message& full = Box(o)->ast_Messages[1];
    EXPECT_EQ(full.i_Type, 111);
    EXPECT_EQ(full.pst_Sender.Get(), o);
    EXPECT_EQ(full.pst_Object.Get(), me);
    EXPECT_EQ(full.st_VectorB.z, 6.0f);
    EXPECT_EQ(full.f_ValueB, 1.5f);
    EXPECT_EQ(full.i_Param, 5);
}

TEST_F(BuiltinMessage, BroadcastReachesOnlyActiveScriptedListeners)
{
    // The other listeners each lack one condition: the script identity, being activated, or being
    // present this frame.
    OBJ_tdst_GameObject* scripted = Listener(OBJ_C_IdentityFlag_AI);
    OBJ_tdst_GameObject* unscripted = Listener();
    OBJ_tdst_GameObject* deactivated = Listener(OBJ_C_IdentityFlag_AI);
    deactivated->ul_StatusFlags |= OBJ_C_StatusFlag_Deactivated;
    OBJ_tdst_GameObject* absent = Listener(OBJ_C_IdentityFlag_AI);
    absent->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
    OBJ_tdst_GameObject* second = Listener(OBJ_C_IdentityFlag_AI);
    AI_gpst_CurrentGameObject = unscripted;
    // The broadcast walks the global world table, so a temporary one holding just this test's
    // world takes its place. It starts from an empty table so that the destroy frees only the
    // temporary, and the saved one is put back before the checks.
    const TAB_tdst_Table savedTable = WOR_WorldTable;
    WOR_WorldTable = TAB_tdst_Table{};
    TAB_PairTable_Init(&WOR_WorldTable, 4, 1.0f);
    TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(m_World), 1);
    g_Var = Msg(2, 6);
    CallWith(nullptr, 8065);
    TAB_Destroy(&WOR_WorldTable);
    WOR_WorldTable = savedTable;
    EXPECT_EQ(AI_MSGGetCount(scripted), 1);
    EXPECT_EQ(AI_MSGGetCount(second), 1);
    EXPECT_EQ(Box(second)->ast_Messages[0].pst_Sender.Get(), unscripted);
    for (OBJ_tdst_GameObject* o : {unscripted, deactivated, absent})
        EXPECT_EQ(AI_MSGGetCount(o), 0);
}

TEST_F(BuiltinMessage, DelayedSendAndTheOwnersGuard)
{
    OBJ_tdst_GameObject* o = Listener();
    AI_gull_ScriptTime = 0;
    g_Var = Msg(2, 1);
    CallWith(o, 8066, {Int(1)}); // an int delay is seconds too
    // Script time counts in microseconds: a delay of 1 second is not due at 999999 and is due at
    // 1000000.
    AI_gull_ScriptTime = 999999;
    AI_ProcessDelayedMessages();
    EXPECT_EQ(AI_MSGGetCount(o), 0);
    AI_gull_ScriptTime = 1000000;
    AI_ProcessDelayedMessages();
    EXPECT_EQ(AI_MSGGetCount(o), 1);
    AI_gull_ScriptTime = 0;

    // No owner, or an owner without a box: nothing.
    const Nodes args = Join({{Int(7)}, Obj(nullptr), Vec(0, 0, 0), Vec(0, 0, 0), {Float(0), Float(0), Int(3), Int(0)}});
    // The call is made on o, which has a box, yet nothing arrives: the owner set through 8062
    // decides who receives, not the object the call runs on.
    Call(o, 8061, args);
    OBJ_tdst_GameObject* mute = MakeInWorld();
    Call(mute, 8062, {});
    EXPECT_EQ(AI_MSGOwner(), mute);
    Call(o, 8061, args);
    // The single message is still the delayed one from above.
    EXPECT_EQ(AI_MSGGetCount(o), 1);
    Call(o, 8062, {});
    Call(o, 8061, args);
    ASSERT_EQ(AI_MSGGetCount(o), 2);
    EXPECT_EQ(Box(o)->ast_Messages[1].i_Type, 7);
    EXPECT_EQ(Box(o)->ast_Messages[1].i_Id, 3);
}

TEST_F(BuiltinMessage, SendWithSoundStillSendsWhileSoundIsOff)
{
    OBJ_tdst_GameObject* o = Listener();
    Call(o, 8064, {Int(2), Int(0x1234), Int(2), Int(9)});
    // The message must arrive, with the last argument as its id, even though no sound can be
    // played.
    ASSERT_EQ(AI_MSGGetCount(o), 1);
    EXPECT_EQ(Box(o)->ast_Messages[0].i_Id, 9);
}

// Twin objects: one driven through the interpreter, one directly, by the
// same random operations; their boxes and answers stay the same.
TEST_F(BuiltinMessage, EvaluatorsAndDirectFormsAgreeOnTwinBoxes)
{
    OBJ_tdst_GameObject* twin[2] = {Listener(), Listener()};
    // The fixed seed repeats the same operations on each run, so the step number in a failure is
    // enough to find it again.
    std::mt19937 rng(5150);
    for (int step = 0; step < 400; ++step)
    {
        // a runs from 0 to 3 and b from -1 to 4, so b covers any id, the mask 0, an index below
        // the box and its last slot.
        const int32_t a = static_cast<int32_t>(rng() % 4), b = static_cast<int32_t>(rng() % 6) - 1;
        int32_t r[2] = {};
        AI_tdst_Message* ref[2] = {};
        // The two boxes lie at different addresses, so references are compared as slot numbers,
        // with -1 for the spare record.
        auto index = [&](AI_tdst_Message* p, int k) {
            return p == AI_MSGSpare() ? -1 : static_cast<int32_t>(p - Box(twin[k])->ast_Messages);
        };
        switch (rng() % 9)
        {
        case 0:
            Call(twin[0], 8054, {Int(a), Int(b)});
            AI_MSGSendTypeId(twin[1], a, b);
            break;
        case 1:
            Call(twin[0], 8067, {Int(a), Int(b), Int(step)});
            AI_MSGSendTypeIdParam(twin[1], a, b, step);
            break;
        case 2:
            ref[0] = Ref(Get(twin[0], 8051));
            ref[1] = AI_MSGPop(twin[1]);
            break;
        case 3:
            ref[0] = Ref(Get(twin[0], 8055, {Int(a)}));
            ref[1] = AI_MSGRemoveByType(twin[1], a);
            break;
        case 4:
            ref[0] = Ref(Get(twin[0], 8069, {Int(b)}));
            ref[1] = AI_MSGTakeMessage(twin[1], b);
            break;
        case 5:
            r[0] = Get(twin[0], 8068, {Int(a), Int(b)}).Int();
            r[1] = AI_MSGFindMessage(twin[1], a, b);
            break;
        case 6:
            r[0] = Get(twin[0], 8057, {Int(a), Int(b)}).Int();
            r[1] = AI_MSGHasMessage(twin[1], a, b);
            break;
        case 7:
            ref[0] = Ref(Get(twin[0], 8058, {Int(b)}));
            ref[1] = AI_MSGGetMessage(twin[1], b);
            break;
        default:
            // Clearing happens in one step out of 36 on average, which gives the boxes time to
            // fill up and overflow.
            if (rng() % 4 == 0)
            {
                Call(twin[0], 8052, {});
                AI_MSGClearBox(twin[1]);
            }
            break;
        }
        ASSERT_EQ(r[0], r[1]) << step;
        // Only the operations that answer a message set the references; for the others both stay
        // null.
        if (ref[0])
        {
            ASSERT_EQ(index(ref[0], 0), index(ref[1], 1)) << step;
            ASSERT_EQ(ref[0]->i_Type, ref[1]->i_Type) << step;
        }
        // Compares whole boxes, including the slots past the count, so a difference in what a
        // removal leaves behind is found in the step that caused it.
        ASSERT_EQ(std::memcmp(Box(twin[0]), Box(twin[1]), sizeof(AI_tdst_MessageBox)), 0) << step;
        // The delayed list takes the overflow of both; empty it alike.
        AI_ClearDelayedMessages();
    }
}
} // namespace
