// The order chain the fight procedures use: an order handed to the combat
// manager reaches the SornMan's box, is stored, selected and applied; the
// zone orders come from the network link between two zones and the next
// zone is the node the network leads to; the fight is entered once.
#include "AIfunctions_ai.h"
#include "NavZoneVars.h"
#include "COLstruct.h"
#include "OBJgameobject.h"
#include "SCRguard.h"
#include "SornManBehaviours.h"
#include "SornManBench.h"
#include "SornManNeighbours.h"
#include "WORlists.h"

int32_t st_SornMan_Messages();
int32_t st_SornMan_OrderGoToNode();
int32_t SornMan_Engage();

namespace
{
class SornManOrderChain : public SornManBench
{
protected:
    void TearDown() override
    {
        for (OBJ_tdst_GameObject* o : m_Linked)
        {
            o->pst_Extended->pst_Links = nullptr;
            o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Links;
        }
        SornManBench::TearDown();
    }
    static int32_t Run(OBJ_tdst_GameObject* sm, int32_t (*routine)())
    {
        SCR_tdst_ProcGuard g(sm);
        return routine();
    }
    static bool TrackRuns(OBJ_tdst_GameObject* sm, int32_t track, uint32_t key)
    {
        SCR_tdst_ProcGuard g(sm);
        return AI_AITrackIs(track, AI_pst_FunctionOfKey(key)) != 0;
    }
    static AI_tdst_Message& Msg(OBJ_tdst_GameObject* sm, std::string_view name)
    {
        return V<AI_tdst_Message>(sm, name);
    }
    // A node network whose root is a waypoint zone.
    void Join(OBJ_tdst_GameObject* o)
    {
        const size_t i = m_Linked.size();
        ASSERT_LT(i, Most);
        m_Entries[i] = {&m_Network, m_Links[i], 0};
        m_Tables[i] = {reinterpret_cast<uint8_t*>(&m_Entries[i]), 1};
        o->pst_Extended->pst_Links = &m_Tables[i];
        o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Links;
        m_Linked.push_back(o);
        if (!m_Network.pst_FirstNode)
            m_Network.pst_FirstNode = o;
    }
    void Link(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to, uint16_t flags)
    {
        for (size_t i = 0; i < m_Linked.size(); i++)
            if (m_Linked[i] == from)
                m_Links[i][m_Entries[i].ul_NbLinks++] = {flags, flags, 1.0f, to, 0, 0, 0};
    }

    static constexpr size_t Most = 4;
    WOR_tdst_Network m_Network{};
    OBJ_tdst_Link m_Links[Most][2]{};
    OBJ_tdst_LinkEntry m_Entries[Most]{};
    OBJ_tdst_LinkTable m_Tables[Most]{};
    std::vector<OBJ_tdst_GameObject*> m_Linked;
};
} // namespace

TEST_F(SornManOrderChain, SubmittedMoveOrderIsTakenAndSetsTheDestination)
{
    OBJ_tdst_GameObject* sm = SornMan();
    OBJ_tdst_GameObject* node = m_Bench->Plain(m_NextKey++);
    AI_tdst_Message order{};
    order.i_Type = SornMan_C_OrderType;
    order.i_Id = 1;
    order.pst_Sender = node;
    order.st_VectorA = {3.0f, 4.0f, 0.0f};
    order.f_ValueA = 100.0f;

    // The manager passes it on with the node kept as the sender.
    fn_SubmitOrder(m_Manager, sm, &order);
    const std::vector<AI_tdst_Message> box = m_Bench->Messages(sm);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].pst_Sender.Get(), node);
    EXPECT_FALSE(fn_bHasOrder(sm));

    // The message track stores and selects it: pending until applied.
    Run(sm, st_SornMan_Messages);
    EXPECT_TRUE(fn_bHasOrder(sm));
    EXPECT_EQ(Msg(sm, "mst_PendingOrder").i_Id, 1);

    fn_ApplyOrder(sm);
    EXPECT_FALSE(fn_bHasOrder(sm));
    EXPECT_EQ(Msg(sm, "mst_CurrentOrder").i_Id, 1);
    EXPECT_TRUE(TrackRuns(sm, 4, SornMan_C_Key_st_SornMan_OrderGoToNode));

    // The order state walks toward the order's node and point, its body
    // zone (slot 2) switched on again for the blows that reach it.
    COL_tdst_DetectionZoneSet* zones = COL_AllocZoneSet(sm);
    ASSERT_NE(zones, nullptr);
    zones->uw_ActiveMask = 0;
    Int(sm, "mi_Presence") = 2;
    Int(sm, "mb_StateDone") = 1;
    Run(sm, st_SornMan_OrderGoToNode);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_CurrentNode").Get(), node);
    const MATH_tdst_Vector d = Vec(sm, "mv_Destination");
    EXPECT_EQ(d.x, 3.0f);
    EXPECT_EQ(d.y, 4.0f);
    EXPECT_TRUE(zones->uw_ActiveMask & 4);
}

TEST_F(SornManOrderChain, EmptyOrderIsNotSubmitted)
{
    OBJ_tdst_GameObject* sm = SornMan();
    const AI_tdst_Message empty{};
    fn_SubmitOrder(m_Manager, sm, &empty);
    EXPECT_TRUE(m_Bench->Messages(sm).empty());
    EXPECT_TRUE(Logged("AI Error: empty order not submitted"));
}

TEST_F(SornManOrderChain, QueuedTargetOrderIsSwitchedToAndApplied)
{
    // The hurt reaction's chain: queue, select above the current id, apply.
    OBJ_tdst_GameObject* sm = SornMan();
    OBJ_tdst_GameObject* attacker = m_Bench->Plain(m_NextKey++);
    const AI_tdst_Message order = fn_MakeTargetOrder(m_Manager, attacker);
    fn_QueueOrder(sm, &order);
    EXPECT_EQ(Int(sm, "mi_OrderCount"), 1);
    EXPECT_TRUE(fn_bHasOrder(sm));

    fn_SetOrderState(sm, 0, 1);
    EXPECT_EQ(Int(sm, "mi_OrderCount"), 0);
    EXPECT_EQ(Msg(sm, "mst_PendingOrder").pst_Object.Get(), attacker);
    fn_ApplyOrder(sm);
    EXPECT_EQ(Msg(sm, "mst_CurrentOrder").i_Id, order.i_Id);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_OrderTarget").Get(), attacker);
    EXPECT_FALSE(fn_bHasOrder(sm));

    // A record without a type queues nothing and is not counted.
    const AI_tdst_Message empty{};
    fn_QueueOrder(sm, &empty);
    EXPECT_EQ(Int(sm, "mi_OrderCount"), 0);
    EXPECT_FALSE(fn_bHasOrder(sm));
}

TEST_F(SornManOrderChain, ZoneOrdersComeFromTheLinkBetweenTheZones)
{
    OBJ_tdst_GameObject* root = m_Bench->Object(m_NextKey++, NavZone_Vars);
    OBJ_tdst_GameObject* a = m_Bench->Plain(m_NextKey++);
    OBJ_tdst_GameObject* b = m_Bench->Plain(m_NextKey++);
    OBJ_tdst_GameObject* c = m_Bench->Plain(m_NextKey++);
    for (OBJ_tdst_GameObject* o : {root, a, b, c})
        Join(o);
    // Hold, with bits 10 and 11 adding 2 and 5 s.
    Link(a, b, 1 | 0x400 | 0x800);
    Link(b, c, 0x400);
    {
        SCR_tdst_ProcGuard g(root);
        NavZone_Init();
    }
    OBJ_tdst_GameObject* sm = SornMan();

    struct Case
    {
        const char* what;
        OBJ_tdst_GameObject *from, *to;
        int32_t orders, hold;
    };
    const Case cases[] = {
        {"a hold link", a, b, 1 | 0x400 | 0x800, 1},
        {"a link without hold", b, c, 0x400, 0},
        {"no link back", b, a, 0, 0},
        {"first zone", nullptr, b, 0, 0},
        {"no new zone", a, nullptr, 0, 0},
    };
    for (const Case& k : cases)
    {
        Int(sm, "mi_ZoneOrders") = Int(sm, "mi_ZoneHold") = 99;
        fn_ReadZoneOrders(sm, k.from, k.to);
        EXPECT_EQ(Int(sm, "mi_ZoneOrders"), k.orders) << k.what;
        EXPECT_EQ(Int(sm, "mi_ZoneHold"), k.hold) << k.what;
        EXPECT_EQ(Float(sm, "mt_ZoneOrders"), 100.0f) << k.what;
    }

    // The hold read from a link runs its seven seconds, then ends.
    fn_ReadZoneOrders(sm, a, b);
    SetClock(106.5f, 1.0f / 60.0f);
    EXPECT_TRUE(fn_bIsZoneHoldRunning(sm));
    SetClock(107.5f, 1.0f / 60.0f);
    EXPECT_FALSE(fn_bIsZoneHoldRunning(sm));
}

TEST_F(SornManOrderChain, TheNextZoneIsTheNodeItsNetworkLeadsTo)
{
    OBJ_tdst_GameObject* root = m_Bench->Object(m_NextKey++, NavZone_Vars);
    OBJ_tdst_GameObject* a = m_Bench->Plain(m_NextKey++);
    OBJ_tdst_GameObject* b = m_Bench->Plain(m_NextKey++);
    for (OBJ_tdst_GameObject* o : {root, a, b})
        Join(o);
    Link(a, b, 0);
    {
        SCR_tdst_ProcGuard g(root);
        NavZone_Init();
    }
    OBJ_tdst_GameObject* sm = SornMan();
    EXPECT_EQ(fn_GetNextZone(sm, a), b);
    OBJ_tdst_GameObject* alone = m_Bench->Plain(m_NextKey++);
    EXPECT_EQ(fn_GetNextZone(sm, alone), alone) << "no network: the zone stays";
}

TEST_F(SornManOrderChain, FightIsEnteredOnce)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_PresenceState") = 2;
    Int(sm, "mi_StateDone") = 1;
    Run(sm, SornMan_Engage);
    EXPECT_EQ(Int(sm, "mi_Engaged"), 1);
    EXPECT_EQ(Int(sm, "mb_WeaponsOut"), 1) << "entering the fight draws the weapons";

    // Put away again, they are not drawn by the next frame of the fight.
    Int(sm, "mb_WeaponsOut") = 0;
    Run(sm, SornMan_Engage);
    EXPECT_EQ(Int(sm, "mb_WeaponsOut"), 0);
}
