/*
 * Checks how links between objects are measured, looked up and reset. Each test builds a small
 * graph: Node makes an object with a link table, Network makes a network starting at a node, and
 * Link adds an entry with its targets. Lengths begin at a marker value, so a link that was not
 * walked can be told from a measured one. Tests that measure the whole world must install a
 * network list first and release it themselves at the end.
 */
#include "ObjTestSupport.h"

#include "OBJgameobject.h"
#include "OBJprivate.h"
#include "WORlists.h"
#include "WORnetworks.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Owns the networks made by Network and frees them in TearDown. The list made by SetWorldNetworks
// is not covered by that and needs TearDownList before the test ends.
class Networks : public WorldTest
{
protected:
    void TearDown() override
    {
        for (WOR_tdst_Network* n : m_networks)
            nok::Free(n);
        WorldTest::TearDown();
    }

    // The links bit is added by a change of identity, which creates the table that Link uses
    // unchecked. All nodes have z = 0, so lengths can be worked out in the plane.
    OBJ_tdst_GameObject* Node(float x, float y)
    {
        OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_ExtendedObject);
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Links, o->ul_IdentityFlags);
        OBJ_pst_GetGlobalMatrix(o)->st_T = {x, y, 0.0f};
        return o;
    }
    WOR_tdst_Network* Network(OBJ_tdst_GameObject* first)
    {
        auto* n = OBJ_New<WOR_tdst_Network>();
        n->pst_FirstNode = first;
        m_networks.push_back(n);
        return n;
    }
    // Appends an entry for the network with links to the targets (null ones included).
    static OBJ_tdst_LinkEntry* Link(OBJ_tdst_GameObject* from, WOR_tdst_Network* network,
                                    const std::vector<OBJ_tdst_GameObject*>& targets)
    {
        OBJ_tdst_LinkTable* t = from->pst_Extended->pst_Links;
        // The array grows by one through a new block, and the old one is freed. An entry pointer
        // returned earlier for the same object is therefore dead after another Link on it.
        auto* entries =
            static_cast<OBJ_tdst_LinkEntry*>(OBJ_p_AllocZero((t->ul_Count + 1) * sizeof(OBJ_tdst_LinkEntry)));
        if (t->p_Links)
        {
            std::memcpy(entries, t->p_Links.Get(), t->ul_Count * sizeof(OBJ_tdst_LinkEntry));
            nok::Free(t->p_Links.Get());
        }
        t->p_Links = reinterpret_cast<uint8_t*>(entries);
        // Takes the slot at the old count, then raises the count: with one entry present the new
        // one is entries[1] and the count becomes 2.
        OBJ_tdst_LinkEntry* e = entries + t->ul_Count++;
        e->pst_Network = network;
        e->ul_NbLinks = static_cast<uint32_t>(targets.size());
        e->pst_Links = static_cast<OBJ_tdst_Link*>(OBJ_p_AllocZero(e->ul_NbLinks * sizeof(OBJ_tdst_Link)));
        for (uint32_t i = 0; i < e->ul_NbLinks; ++i)
        {
            OBJ_tdst_Link& l = e->pst_Links.Get()[i];
            l.pst_Target = targets[i];
            // Values differ per link and match their initial copies, so a reset can be checked:
            // link 1 has flags 0x11 and value 1.
            l.uw_Flags = l.uw_InitFlags = static_cast<uint16_t>(0x10 + i);
            l.uc_Value = l.uc_InitValue = static_cast<uint8_t>(i);
            // A marker that equals none of the distances between linked nodes in these tests.
            l.f_Length = 7.0f;
        }
        return e;
    }
    void SetWorldNetworks(const std::vector<WOR_tdst_Network*>& networks)
    {
        auto* list = OBJ_New<WOR_tdst_Networks>();
        list->ul_Count = static_cast<uint32_t>(networks.size());
        // Four bytes per slot, because the list holds 32-bit pointers. Null networks are stored as
        // null slots.
        list->ppst_Networks = static_cast<Ptr32<uint8_t>*>(OBJ_p_AllocZero(list->ul_Count * 4));
        for (uint32_t i = 0; i < list->ul_Count; ++i)
            list->ppst_Networks.Get()[i] = reinterpret_cast<uint8_t*>(networks[i]);
        m_list = list;
        m_world->pst_Networks = list;
    }
    void TearDownList()
    {
        nok::Free(m_list->ppst_Networks.Get());
        nok::Free(m_list);
        // Cleared so that the world keeps no pointer to the freed list during teardown.
        m_world->pst_Networks = nullptr;
    }

    std::vector<WOR_tdst_Network*> m_networks;
    WOR_tdst_Networks* m_list = nullptr;
};

// A -> B -> C -> A is a cycle; A also links to nothing. Every link is
// measured once, the null link keeps its value, and the pass ends.
TEST_F(Networks, CyclicNetworkIsMeasuredAndTerminates)
{
    OBJ_tdst_GameObject* a = Node(0, 0);
    OBJ_tdst_GameObject* b = Node(3, 0);
    // The nodes form a 3-4-5 triangle, so each link of the cycle has its own expected length.
    OBJ_tdst_GameObject* c = Node(3, 4);
    OBJ_tdst_GameObject* lone = Node(9, 9);
    WOR_tdst_Network* n = Network(a);
    WOR_tdst_Network* other = Network(nullptr);
    OBJ_tdst_LinkEntry* ea = Link(a, n, {b, nullptr});
    Link(b, n, {c});
    OBJ_tdst_LinkEntry* ec = Link(c, n, {a});
    // A link of another network is not walked by this one.
    Link(b, other, {lone});
    // Looked up after the last Link on b, since that call moved b's entries.
    OBJ_tdst_LinkEntry* eb = OBJ_Links_FindList(b, n);
    OBJ_tdst_LinkEntry* elsewhere = OBJ_Links_FindList(b, other);
    // The list also holds a null slot and a network without a first node; neither may disturb the
    // pass.
    SetWorldNetworks({n, nullptr, other});

    NET_ComputeLinkLengths(m_world);
    EXPECT_FLOAT_EQ(ea->pst_Links.Get()[0].f_Length, 3.0f);
    EXPECT_FLOAT_EQ(ea->pst_Links.Get()[1].f_Length, 7.0f) << "a null target keeps its value";
    EXPECT_FLOAT_EQ(eb->pst_Links.Get()[0].f_Length, 4.0f);
    EXPECT_FLOAT_EQ(ec->pst_Links.Get()[0].f_Length, 5.0f);
    EXPECT_FLOAT_EQ(elsewhere->pst_Links.Get()[0].f_Length, 7.0f);
    TearDownList();
}

// The walk of an object's links ends at a link to the stop object.
TEST_F(Networks, StopObjectEndsTheWalkOfItsSource)
{
    OBJ_tdst_GameObject* a = Node(0, 0);
    OBJ_tdst_GameObject* b = Node(1, 0);
    OBJ_tdst_GameObject* c = Node(0, 2);
    WOR_tdst_Network* n = Network(a);
    OBJ_tdst_LinkEntry* ea = Link(a, n, {b, c});
    OBJ_tdst_LinkEntry* eb = Link(b, n, {c});
    // A direct call to NET_PropagateLengths is bracketed by setting up and closing the visited
    // state.
    NET_InitVisited();
    // With b as the stop object, the link a to b is still measured as 1, but the walk ends there:
    // a to c stays at 7 instead of becoming 2.
    NET_PropagateLengths(n, a, b);
    EXPECT_FLOAT_EQ(ea->pst_Links.Get()[0].f_Length, 1.0f);
    EXPECT_FLOAT_EQ(ea->pst_Links.Get()[1].f_Length, 7.0f);
    EXPECT_FLOAT_EQ(eb->pst_Links.Get()[0].f_Length, 7.0f) << "b is not walked";
    NET_CloseVisited();
}

TEST_F(Networks, FindAndResetKeepLengths)
{
    OBJ_tdst_GameObject* a = Node(0, 0);
    OBJ_tdst_GameObject* b = Node(2, 0);
    OBJ_tdst_GameObject* plain = Make(0);
    WOR_tdst_Network* n = Network(a);
    WOR_tdst_Network* other = Network(nullptr);
    OBJ_tdst_LinkEntry* ea = Link(a, n, {nullptr, b});

    EXPECT_EQ(OBJ_Links_FindList(a, n), ea);
    EXPECT_EQ(OBJ_Links_FindList(a, other), nullptr);
    EXPECT_EQ(OBJ_Links_FindList(plain, n), nullptr) << "no identity 0x40000";
    EXPECT_EQ(OBJ_Links_FindList(b, n), nullptr) << "an empty link table";
    EXPECT_EQ(OBJ_Links_FindTarget(ea, b), ea->pst_Links.Get() + 1);
    EXPECT_EQ(OBJ_Links_FindTarget(ea, a), nullptr);
    EXPECT_EQ(OBJ_Links_FindTarget(nullptr, a), nullptr);

    OBJ_tdst_Link& l = ea->pst_Links.Get()[1];
    l.uw_Flags = 0xFFFF;
    l.uc_Value = 99;
    l.f_Length = 12.5f;
    // Flags and value return to their initial copies. The length has no such copy and keeps the
    // 12.5.
    OBJ_Links_ResetValues(a->pst_Extended->pst_Links);
    EXPECT_EQ(l.uw_Flags, 0x11);
    EXPECT_EQ(l.uc_Value, 1);
    EXPECT_FLOAT_EQ(l.f_Length, 12.5f);
    OBJ_Links_ResetValues(nullptr);
}
} // namespace
