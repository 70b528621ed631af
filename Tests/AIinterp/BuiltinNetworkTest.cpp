// Node-network built-ins over a small hand-made network: collecting,
// choosing, cheapest paths with link filters and link values.
#include "AIfunctions_net.h"
#include "BuiltinObjectSupport.h"
#include "WORlists.h"

namespace
{
using namespace bt;

// Sizes each table below and the ring in the first test, where node 3 links back to node 0.
constexpr int c_Nodes = 4;

// Link records and tables are read through 4-byte fields: kept out of the stack.
WOR_tdst_Network g_Network;
// Row i holds the links that leave node i. Three slots let a node reach each of the other three
// once; Link appends without a bounds check, so a test needing more must widen the row.
OBJ_tdst_Link g_Links[c_Nodes][3];
OBJ_tdst_LinkEntry g_Entries[c_Nodes];
OBJ_tdst_LinkTable g_Tables[c_Nodes];
uint32_t g_Array[8];

class BuiltinNetwork : public ObjectTest
{
protected:
    // The base set-up comes first because MakeInWorld needs its world. Each node then gets a
    // one-entry table that points at its row of g_Links, with a link count of 0 so that Link fills
    // from slot 0 in every test.
    void SetUp() override
    {
        ObjectTest::SetUp();
        std::memset(g_Links, 0, sizeof g_Links);
        std::memset(g_Array, 0, sizeof g_Array);
        for (int i = 0; i < c_Nodes; i++)
        {
            m_Node[i] = MakeInWorld();
            Place(m_Node[i], {static_cast<float>(i) * 10.0f, 0.0f, 0.0f});
            g_Entries[i] = {&g_Network, g_Links[i], 0};
            g_Tables[i] = {reinterpret_cast<uint8_t*>(&g_Entries[i]), 1};
            m_Node[i]->pst_Extended->pst_Links = &g_Tables[i];
            m_Node[i]->ul_IdentityFlags |= OBJ_C_IdentityFlag_Links;
        }
        g_Network.pst_FirstNode = m_Node[0];
    }
    // The tables are static storage, so they are unhooked and the identity flag cleared before the
    // base class removes the objects.
    void TearDown() override
    {
        for (OBJ_tdst_GameObject* o : m_Node)
        {
            o->pst_Extended->pst_Links = nullptr;
            o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Links;
        }
        ObjectTest::TearDown();
    }
    // Adds a one-way link: the count picks the free slot and grows in the same step. The flags go
    // into both flag fields.
    void Link(int from, int to, float value, uint16_t flags = 0)
    {
        OBJ_tdst_LinkEntry& e = g_Entries[from];
        g_Links[from][e.ul_NbLinks++] = {flags, flags, value, m_Node[to], 0, 0, 0};
    }
    static Nodes Net()
    {
        return {Word(host::Addr32(&g_Network), 9)};
    }
    OBJ_tdst_GameObject* m_Node[c_Nodes] = {};
};

TEST_F(BuiltinNetwork, ARingIsCollectedWholeFromAnyNode)
{
    for (int i = 0; i < c_Nodes; i++)
        Link(i, (i + 1) % c_Nodes, 1.0f);
    EXPECT_EQ(Get(m_Node[0], 9501, Join({Net(), Obj(m_Node[2]), {LocalRef(0, AI_C_TypeIdx_Int)}})).Int(), 4);
    for (int start = 0; start < c_Nodes; start++)
    {
        EXPECT_EQ(AI_NETCollectNodes(&g_Network, m_Node[start], g_Array), 4) << start;
        EXPECT_EQ(g_Array[0], host::Addr32(m_Node[start]));
        EXPECT_EQ(g_Array[1], host::Addr32(m_Node[(start + 1) % c_Nodes]));
    }
    // No start: the network's first node.
    EXPECT_EQ(AI_NETCollectNodes(&g_Network, nullptr, g_Array), 4);
    EXPECT_EQ(g_Array[0], host::Addr32(m_Node[0]));
}

TEST_F(BuiltinNetwork, CheapestPathKeepsToTheLinksTheWalkerMayUse)
{
    // The direct link costs 1 but carries flag 0x0004; the detour over node 2 costs 5 + 1 = 6 and
    // carries no flags.
    Link(0, 1, 1.0f, 0x0004);
    Link(0, 2, 5.0f);
    Link(2, 1, 1.0f);
    OBJ_tdst_GameObject* walker = MakeInWorld();

    // 0x0003 shares no bit with 0x0004, so the direct link is closed and the detour wins. The path
    // is written from the goal back to the start: 1, 2, 0.
    walker->pst_Extended->uw_FlagsA = 0x0003;
    EXPECT_EQ(AI_NETShortestPath(walker, &g_Network, g_Array, m_Node[0], m_Node[1]), 3);
    EXPECT_EQ(g_Array[0], host::Addr32(m_Node[1]));
    EXPECT_EQ(g_Array[1], host::Addr32(m_Node[2]));
    EXPECT_EQ(g_Array[2], host::Addr32(m_Node[0]));

    // Now the direct link is open and beats the detour, 1 against 6, leaving a path of two nodes.
    walker->pst_Extended->uw_FlagsA = 0x0004;
    EXPECT_EQ(Get(walker, 9503, Join({Net(), {LocalRef(0, AI_C_TypeIdx_Int)}, Obj(m_Node[0]), Obj(m_Node[1])})).Int(),
              2);
    EXPECT_EQ(AI_NETShortestPath(walker, &g_Network, g_Array, m_Node[2], m_Node[2]), 1);
    EXPECT_EQ(g_Array[0], host::Addr32(m_Node[2]));
    EXPECT_EQ(AI_NETShortestPath(walker, &g_Network, g_Array, m_Node[1], m_Node[0]), 0); // no way back
}

TEST_F(BuiltinNetwork, NextNodeByRule)
{
    Link(0, 1, 3.0f);
    Link(0, 2, 1.0f);
    Link(0, 3, 1.0f);
    OBJ_tdst_GameObject* t = MakeInWorld();
    // With a null current node the choice starts at node 0. Rule 2 expects node 2, the earlier of
    // the two links valued 1. Rule 6 takes Value as a zero-based link index: 2 gives node 3, and 3
    // is past the last link.
    const struct
    {
        int32_t Rule, Value;
        int Expected; // node index, -1 none
    } cases[] = {{0, 0, 1}, {2, 0, 2}, {6, 2, 3}, {6, 3, -1}, {7, 0, -1}};
    for (const auto& c : cases)
    {
        OBJ_tdst_GameObject* want = c.Expected < 0 ? nullptr : m_Node[c.Expected];
        EXPECT_EQ(AI_NETChooseNextNode(t, &g_Network, nullptr, c.Rule, c.Value), want) << c.Rule << " " << c.Value;
    }
    const Value v = Get(t, 9500, Join({Net(), Obj(m_Node[0]), {Int(6), Int(1)}}));
    EXPECT_EQ(static_cast<uint32_t>(v.Int()), host::Addr32(m_Node[2]));
    // Rule 1 stays within the links.
    for (int i = 0; i < 20; i++)
        EXPECT_NE(AI_NETChooseNextNode(t, &g_Network, m_Node[0], 1, 0), nullptr);
}

TEST_F(BuiltinNetwork, LinkValuesFlagsAndBytes)
{
    Link(1, 0, 2.5f, 0x00F0);
    EXPECT_EQ(AI_NETGetLinkValue(&g_Network, m_Node[0], m_Node[1]), 2.5f); // only from 1 to 0
    AI_NETSetLinkValue(&g_Network, m_Node[0], m_Node[1], 4.0f);
    EXPECT_EQ(g_Links[1][0].f_Length, 4.0f);
    // Sets 0x0001 and clears 0x0030: 0xF0 becomes 0xC0, then 0xC1.
    AI_NETChangeLinkFlags(&g_Network, m_Node[1], m_Node[0], 0x0001, 0x0030);
    EXPECT_EQ(AI_NETGetLinkFlags(&g_Network, m_Node[1], m_Node[0]), 0x00C1);
    Call(m_Node[0], 9508, Join({Net(), Obj(m_Node[1]), Obj(m_Node[0]), {Int(0x80), Int(0)}}));
    // The link byte reads back signed, so 0x80 comes out as -128.
    EXPECT_EQ(Get(m_Node[0], 9509, Join({Net(), Obj(m_Node[1]), Obj(m_Node[0])})).Int(), -128);
    // Unlike the value calls above, which find the link with its ends swapped, this question
    // depends on direction.
    EXPECT_EQ(AI_NETHasLink(&g_Network, m_Node[0], m_Node[1]), 0);
    EXPECT_EQ(AI_NETHasLink(&g_Network, m_Node[1], m_Node[0]), 1);
    EXPECT_EQ(AI_NETGetObjectNetwork(m_Node[3]), &g_Network);
    EXPECT_EQ(AI_NETGetObjectNetwork(MakeInWorld()), nullptr);
}
} // namespace
