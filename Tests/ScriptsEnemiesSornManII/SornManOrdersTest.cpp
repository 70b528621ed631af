// The order store, selection, taking and transition, and the ally list.
#include "SornManIIBench.h"

#include "AIcompiled.h"
#include "AIfunctions_ai.h"

namespace
{
// Fixture for the order tests. It builds order records by hand, passes them to the order code and
// reads the result back from the actor's variables, so a test can enter the chain at the store, at
// the pending order or at the current order.
class SornManOrders : public SornManIIBench
{
protected:
    // The default time of 100 matches the bench's clock, so an order built without a time counts
    // as just given. An older one needs an explicit smaller value, as in the expiry test.
    AI_tdst_Message Order(int32_t id, OBJ_tdst_GameObject* sender = nullptr, float time = 100.0f)
    {
        AI_tdst_Message m{};
        m.i_Type = SornMan_C_OrderType;
        m.i_Id = id;
        m.pst_Sender = sender;
        m.pst_Object = m_Hero;
        m.f_ValueA = time;
        return m;
    }
    static AI_tdst_Message& Stored(OBJ_tdst_GameObject* sm, uint32_t i)
    {
        // This returns a reference into the actor's own array. A test can therefore place a record
        // without fn_StoreOrder, but it must then set mi_OrderCount itself.
        return V<AI_tdst_Message>(sm, "mst_Orders", i);
    }
    static bool TrackRuns(OBJ_tdst_GameObject* sm, int32_t track, uint32_t key)
    {
        // AI_AITrackIs takes no object, so the guard has to make sm the running actor for the
        // length of the call.
        SCR_tdst_ProcGuard g(sm);
        return AI_AITrackIs(track, AI_pst_FunctionOfKey(key)) != 0;
    }
};
} // namespace

TEST_F(SornManOrders, MoveOrderIsNeverOverwrittenAndStopsTheSearch)
{
    OBJ_tdst_GameObject* sm = SornMan();
    OBJ_tdst_GameObject* a = m_Bench->Plain(m_NextKey++);
    OBJ_tdst_GameObject* b = m_Bench->Plain(m_NextKey++);
    AI_tdst_Message o = Order(1, a);
    fn_StoreOrder(sm, &o);
    o = Order(1, b);
    fn_StoreOrder(sm, &o);
    EXPECT_EQ(Int(sm, "mi_OrderCount"), 2);
    // Slot 0 still holds the first sender: the second move order was appended behind it and did
    // not replace it.
    EXPECT_EQ(Stored(sm, 0).pst_Sender.Get(), a);
    // An approach order after the move order is not replaced by a later one.
    o = Order(3, a);
    // The count goes from 2 to 3 here and to 4 with the next order. The move order in slot 0 ends
    // the search for a record to overwrite, so the order with id 2 never reaches the one with id
    // 3.
    fn_StoreOrder(sm, &o);
    o = Order(2, b);
    fn_StoreOrder(sm, &o);
    EXPECT_EQ(Int(sm, "mi_OrderCount"), 4);
    // Without a move order in front, an attack order is overwritten.
    OBJ_tdst_GameObject* sm2 = SornMan();
    // The same two orders, 3 and then 2, go into an empty store. The second now replaces the first
    // in slot 0, so the count stays at 1 and the id reads 2.
    o = Order(3, a);
    fn_StoreOrder(sm2, &o);
    o = Order(2, b);
    fn_StoreOrder(sm2, &o);
    EXPECT_EQ(Int(sm2, "mi_OrderCount"), 1);
    EXPECT_EQ(Stored(sm2, 0).i_Id, 2);
    EXPECT_EQ(Int(sm2, "mb_NewOrder"), 1);
}

TEST_F(SornManOrders, FullStoreAndForeignTypesAreReported)
{
    OBJ_tdst_GameObject* sm = SornMan();
    // Id 1 is used because move orders are appended, so six calls really ask for six places. Five
    // fit; the sixth is reported and leaves the count at 5.
    for (int i = 0; i < 6; i++)
    {
        AI_tdst_Message o = Order(1);
        fn_StoreOrder(sm, &o);
    }
    EXPECT_EQ(Int(sm, "mi_OrderCount"), 5);
    EXPECT_EQ(Reports("No more place for message"), 1u);
    // The store is still full at this point, and the wrong type is reported all the same.
    AI_tdst_Message foreign = Order(2);
    foreign.i_Type = 2;
    fn_StoreOrder(sm, &foreign);
    EXPECT_EQ(Reports("Invalid use of the Combat Order message"), 1u);
}

TEST_F(SornManOrders, EqualIdsTheLaterRecordWinsAndOldOrdersExpire)
{
    OBJ_tdst_GameObject* sm = SornMan();
    OBJ_tdst_GameObject* a = m_Bench->Plain(m_NextKey++);
    OBJ_tdst_GameObject* b = m_Bench->Plain(m_NextKey++);
    // Slot 1 is left empty on purpose. Selection has to look past the gap: with a count of 2, a
    // search of the first two slots alone would miss the record in slot 2. Taking that record
    // clears its type to 0 and lowers the count, while the one from a stays stored.
    Stored(sm, 0) = Order(2, a);
    Stored(sm, 2) = Order(2, b);
    Int(sm, "mi_OrderCount") = 2;
    fn_SelectOrder(sm, 0, 0);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_PendingOrder").pst_Sender.Get(), b);
    EXPECT_EQ(Stored(sm, 2).i_Type, 0);
    EXPECT_EQ(Int(sm, "mi_OrderCount"), 1);

    for (int32_t expire : {0, 1})
    {
        OBJ_tdst_GameObject* s = SornMan();
        Int(s, "mb_OrdersExpire") = expire;
        // The order is stamped 89.5, which makes it 10.5 s old at time 100. With mb_OrdersExpire
        // set it is dropped and nothing becomes pending; without it the order is taken. Either way
        // it leaves the store, so the count ends at 0 in both rounds.
        Stored(s, 0) = Order(3, a, 100.0f - 10.5f);
        Int(s, "mi_OrderCount") = 1;
        fn_SelectOrder(s, 0, 0);
        EXPECT_EQ(V<AI_tdst_Message>(s, "mst_PendingOrder").i_Type, expire ? 0 : SornMan_C_OrderType);
        EXPECT_EQ(Int(s, "mi_OrderCount"), 0);
    }
}

// With nothing stored, the order the actor is handed back with is the first
// kind it may take: the walk to its node (1), the order on its target (2),
// the attack on the nearest actor (3). The manager's navigation orders are
// this program's stand-ins: the order code alone.
TEST_F(SornManOrders, DefaultOrderIsTheFirstKindTheActorMayTake)
{
    struct Case
    {
        int32_t allow1, allow2, allow3;
        int32_t id; // 0: none
    };
    for (const Case& c : {Case{1, 1, 1, 1}, Case{0, 1, 1, 2}, Case{0, 1, 0, 2}, Case{0, 0, 1, 3}, Case{0, 0, 0, 0}})
    {
        // Emptying the log lets the count of reports below speak for this case alone, whatever the
        // order of the table.
        m_Bench->Log.clear();
        OBJ_tdst_GameObject* sm = SornMan();
        // The actor gets a target because the order with id 2 is given on it, which the check of
        // pst_Object relies on.
        Aim(sm, m_Hero, {0, -3, 0});
        Int(sm, "mi_AllowOrder1") = c.allow1;
        Int(sm, "mi_AllowOrder2") = c.allow2;
        Int(sm, "mi_AllowOrder3") = c.allow3;
        fn_SelectOrder(sm, 1, 0);
        const AI_tdst_Message& pending = V<AI_tdst_Message>(sm, "mst_PendingOrder");
        EXPECT_EQ(pending.i_Type, c.id ? SornMan_C_OrderType : 0) << c.allow1 << c.allow2 << c.allow3;
        EXPECT_EQ(pending.i_Id, c.id) << c.allow1 << c.allow2 << c.allow3;
        if (c.id == 2)
            EXPECT_EQ(pending.pst_Object.Get(), m_Hero);
        EXPECT_EQ(Reports("No other acceptable behavior"), c.id ? 0u : 1u) << c.allow1 << c.allow2 << c.allow3;
    }
}

// Without a target the actor heads for its default order's place; an order
// without one leaves it where it stands, not at the world's origin.
TEST_F(SornManOrders, WithoutAPlaceToGoBackToTheActorStays)
{
    // The actor's place, the old destination and the world's origin are three different points, so
    // the check can tell staying put from keeping a stale destination or falling back to zero.
    OBJ_tdst_GameObject* sm = SornMan({4.0f, 5.0f, 0.0f});
    Vec(sm, "mv_Destination") = {9.0f, 9.0f, 0.0f};
    fn_UpdateDestination(sm);
    EXPECT_EQ(Reports("Bad Destination for actor"), 1u);
    const MATH_tdst_Vector dest = Vec(sm, "mv_Destination");
    EXPECT_EQ(dest.x, 4.0f);
    EXPECT_EQ(dest.y, 5.0f);
}

TEST_F(SornManOrders, TakenOrderStartsItsTransitionEveryTime)
{
    OBJ_tdst_GameObject* sm = SornMan();
    // The pending order is written directly, which leaves storing and selecting out of this test.
    // Taking it moves the record to mst_CurrentOrder, empties the pending one, makes the order's
    // object the target and starts the transition on track 4.
    V<AI_tdst_Message>(sm, "mst_PendingOrder") = Order(3);
    fn_TakeOrder(sm);
    EXPECT_EQ(Int(sm, "mb_OrderChanged"), 1);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_CurrentOrder").i_Id, 3);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_PendingOrder").i_Type, 0);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_OrderTarget").Get(), m_Hero);
    EXPECT_TRUE(TrackRuns(sm, 4, SornMan_C_Key_SornMan_Engage));
    // Track 4 is emptied first. Otherwise the function left there by fn_TakeOrder would satisfy
    // the next check even if a repeated id started nothing.
    fix::ScriptBench::SetTrack(sm, 4, 0);
    const AI_tdst_Message same = Order(3);
    fn_ApplyTransition(sm, &same);
    EXPECT_TRUE(TrackRuns(sm, 4, SornMan_C_Key_SornMan_Engage));
    const AI_tdst_Message approach = Order(2);
    fn_ApplyTransition(sm, &approach);
    EXPECT_TRUE(TrackRuns(sm, 4, SornMan_C_Key_st_SornMan_OrderApproach));
    // An id with no transition is reported and leaves track 4 as it was, still running the
    // function started for id 2.
    const AI_tdst_Message unknown = Order(7);
    fn_ApplyTransition(sm, &unknown);
    EXPECT_EQ(Reports("Unknown Transition Behavior to used"), 1u);
    EXPECT_TRUE(TrackRuns(sm, 4, SornMan_C_Key_st_SornMan_OrderApproach));
    // Nothing pending with an order in force: nothing changes.
    fn_TakeOrder(sm);
    // The flag drops from 1 back to 0, so it marks just the call that took an order and does not
    // stay up while the order is in force.
    EXPECT_EQ(Int(sm, "mb_OrderChanged"), 0);
}

TEST_F(SornManOrders, AlliesKeepTwentyAndNoticeOneOnTheSameSpot)
{
    OBJ_tdst_GameObject* sm = SornMan({1, 2, 0});
    // This ally stands 3 units away, so it is counted without raising the overlap.
    OBJ_tdst_GameObject* away = SornMan({4, 2, 0});
    SornManIIStandIns::ZoneObjects = {away};
    fn_CollectAllies(sm);
    EXPECT_EQ(Int(sm, "mi_AllyCount"), 1);
    EXPECT_EQ(Int(sm, "mi_AllyOverlap"), 0);
    EXPECT_EQ(Int(sm, "mb_AllySeen", 0), 1);
    OBJ_tdst_GameObject* onTop = SornMan({1, 2, 0});
    SornManIIStandIns::ZoneObjects = {away, onTop};
    fn_CollectAllies(sm);
    EXPECT_EQ(Int(sm, "mi_AllyOverlap"), 1);
    // The same object 25 times is enough to fill the list, since repeats are not merged. Twenty
    // are kept, and the five left over give a single report, not one each.
    SornManIIStandIns::ZoneObjects.assign(25, away);
    fn_CollectAllies(sm);
    EXPECT_EQ(Int(sm, "mi_AllyCount"), 20);
    EXPECT_EQ(Reports("Communication Stack is too small"), 1u);
    // The word after the list is untouched.
    EXPECT_EQ(Int(sm, "mi_RegisteredActions", 0), 0);
    SornManIIStandIns::ZoneObjects = {};
    fn_CollectAllies(sm);
    // Slot 19 was filled by the round before, so a null here shows that collecting clears the old
    // entries even when the zone is empty.
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Allies", 19).Get(), nullptr);
}
