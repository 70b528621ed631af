// Pointer and pair tables, the compaction registry and linked lists.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Math/LSTlist.h"
#include "Math/TABles.h"

namespace
{
// Registered tables are kept in 4-byte fields: they live in static storage, below 4 GB.
TAB_tdst_Table g_ast_Tables[4];

// Gives each test a fresh registry over the shared static tables. The tables outlive a test, so
// whatever it leaves allocated has to be destroyed here before the next test initialises them
// again.
class TablesTest : public ::testing::Test
{
protected:
    void SetUp() override { TAB_Registry_Init(); }
    void TearDown() override
    {
        // Destroying also unlinks a table from the registry, so this runs while the registry still
        // exists. A null p_Table marks a table that was not used or is already destroyed.
        for (TAB_tdst_Table& t : g_ast_Tables)
            if (t.p_Table)
                TAB_Destroy(&t);
        TAB_Registry_Free();
    }
};

// Aligned words that stand for object addresses.
constexpr uint32_t Obj(uint32_t i)
{
    // Starts at 0x10000 so that no result can be mistaken for 0, the empty word, or 1, the mark of
    // a free slot. Obj(2) is 0x10080.
    return 0x10000u + i * 0x40u;
}

// Copies everything below the end, free slots included, so a hole shows up as a 1 in the expected
// vectors.
std::vector<uint32_t> PtrEntries(const TAB_tdst_Table& t)
{
    return std::vector<uint32_t>(TAB_PtrTable_First(&t), TAB_PtrTable_End(&t));
}

std::vector<uint32_t> ListValues(const LST_tdst_List& l)
{
    std::vector<uint32_t> v;
    for (LST_tdst_Node* n = l.pst_First; n; n = n->pst_Next)
        v.push_back(n->ul_Value);
    return v;
}

// Walks the registry nodes and compares addresses, so it tells whether this very table is
// registered, not one with equal contents.
bool IsRegistered(const TAB_tdst_Table* t)
{
    for (TAB_tdst_RegistryNode* n = TAB_gst_Registry.pst_First; n; n = n->pst_Next)
        if (n->pst_Table.Get() == t)
            return true;
    return false;
}
} // namespace

TEST_F(TablesTest, InitRegistersAndDestroyForgets)
{
    TAB_tdst_Table& p = g_ast_Tables[0];
    TAB_tdst_Table& q = g_ast_Tables[1];
    // A request for 0 entries still allocates 2 slots. The ratio 0.1 gets this table registered
    // for compaction.
    TAB_PtrTable_Init(&p, 0, 0.1f);
    TAB_PairTable_Init(&q, 10, 1.0f);

    EXPECT_EQ(TAB_Capacity(&p), 2u);
    EXPECT_EQ(p.uc_Kind, TAB_Cuc_PtrTable);
    EXPECT_EQ(p.p_NextElem, p.p_Table);
    // Both counts are unsigned and tiny, so a zero sum means that both are zero. The OR in the
    // loop below checks two words at once in the same way.
    EXPECT_EQ(p.ul_NbElems + p.ul_NbFree, 0u);
    EXPECT_EQ(TAB_Capacity(&q), 10u);
    EXPECT_EQ(q.uc_Kind, TAB_Cuc_PairTable);
    for (uint32_t i = 0; i < 10; i++)
        EXPECT_EQ(TAB_PairTable_First(&q)[i].ul_Ptr | TAB_PairTable_First(&q)[i].ul_Value, 0u);

    EXPECT_TRUE(IsRegistered(&p));
    EXPECT_FALSE(IsRegistered(&q)) << "a ratio of 1.0 asks for no compaction";
    EXPECT_EQ(TAB_gst_Registry.ul_Count, 1u);

    TAB_Destroy(&p);
    EXPECT_FALSE(IsRegistered(&p));
    EXPECT_EQ(TAB_gst_Registry.ul_Count, 0u);
    EXPECT_FALSE(p.p_Table);
    EXPECT_FALSE(p.p_NextElem);
    EXPECT_FALSE(p.p_LastPointer);
}

TEST_F(TablesTest, ResizeSteps)
{
    struct Case
    {
        uint32_t request, capacity;
    };
    // A request from the capacity to 49 above it grows by 50; a smaller one shrinks the table.
    const Case cases[] = {{120, 150}, {100, 150}, {149, 150}, {150, 150}, {200, 200},
                          {60, 60},   {99, 99},   {50, 50},   {1, 2}};
    for (const Case& c : cases)
    {
        TAB_tdst_Table& t = g_ast_Tables[0];
        TAB_PairTable_Init(&t, 100, 0.1f);
        TAB_PairTable_Append(&t, Obj(1), 11);
        TAB_PairTable_Append(&t, Obj(2), 22);
        // The first of two entries is removed, so a hole stays below the end. The resize must
        // carry it over as it is: end index 2, one used, one free.
        TAB_PairTable_RemoveAt(&t, TAB_PairTable_First(&t));
        TAB_PairTable_Resize(&t, c.request);
        EXPECT_EQ(TAB_Capacity(&t), c.capacity) << c.request;
        // ASSERT, because the slots read below are only meaningful when the end is where it should
        // be.
        ASSERT_EQ(TAB_EndIndex(&t), 2u);
        EXPECT_EQ(t.ul_NbElems, 1u);
        EXPECT_EQ(t.ul_NbFree, 1u);
        EXPECT_EQ(TAB_PairTable_First(&t)[0].ul_Ptr, 1u);
        EXPECT_EQ(TAB_PairTable_First(&t)[1].ul_Ptr, Obj(2));
        EXPECT_EQ(TAB_PairTable_First(&t)[1].ul_Value, 22u);
        // At capacity 2 the last slot holds the second entry, so there is no unused slot to look
        // at.
        if (c.capacity > 2)
        {
            EXPECT_EQ(TAB_PairTable_First(&t)[c.capacity - 1].ul_Ptr, 0u) << "slots past the end are zero";
        }
        // The next case initialises the same table again, so its storage and registry entry are
        // given up first.
        TAB_Destroy(&t);
    }
}

TEST_F(TablesTest, ResizeNeverDropsEntriesInUse)
{
    TAB_tdst_Table& t = g_ast_Tables[0];
    TAB_PtrTable_Init(&t, 100, 0.1f);
    for (uint32_t i = 0; i < 80; i++)
        TAB_PtrTable_Append(&t, Obj(i));
    // The request is below the 80 entries in use, so the table shrinks from 100 only to 80 and is
    // then exactly full.
    TAB_PtrTable_Resize(&t, 10);
    EXPECT_EQ(TAB_Capacity(&t), 80u);
    ASSERT_EQ(TAB_EndIndex(&t), 80u);
    EXPECT_EQ(TAB_PtrTable_First(&t)[79], Obj(79));

    // Appending to the full table grows it by a step of 50.
    TAB_PtrTable_Append(&t, Obj(80));
    EXPECT_EQ(TAB_Capacity(&t), 130u);
    EXPECT_EQ(t.ul_NbElems, 81u);
    EXPECT_EQ(TAB_PtrTable_First(&t)[80], Obj(80));
}

TEST_F(TablesTest, RemovalLeavesFreeSlotsOrMovesTheEnd)
{
    TAB_tdst_Table& t = g_ast_Tables[0];
    TAB_PtrTable_Init(&t, 8, 0.1f);
    for (uint32_t i = 0; i < 3; i++)
        TAB_PtrTable_Append(&t, Obj(i));

    // An entry in the middle is overwritten with 1 and its neighbours keep their positions, so
    // indices held elsewhere stay valid until a compaction.
    TAB_PtrTable_RemoveValue(&t, Obj(1));
    EXPECT_EQ(PtrEntries(t), (std::vector<uint32_t>{Obj(0), 1, Obj(2)}));
    EXPECT_EQ(t.ul_NbElems, 2u);
    EXPECT_EQ(t.ul_NbFree, 1u);

    TAB_PtrTable_RemoveValue(&t, Obj(7));
    EXPECT_EQ(TAB_EndIndex(&t), 3u) << "an absent value changes nothing";

    // The last entry leaves no mark: the end moves from 3 to 2. The hole at index 1 is not
    // swallowed with it, so the free count stays 1.
    TAB_PtrTable_RemoveAt(&t, TAB_PtrTable_Find(&t, Obj(2)));
    EXPECT_EQ(TAB_EndIndex(&t), 2u);
    EXPECT_EQ(t.ul_NbElems, 1u);
    EXPECT_EQ(t.ul_NbFree, 1u);

    // The free slot is now the last one: removing it moves the end and drops the free count.
    TAB_PtrTable_RemoveAt(&t, TAB_PtrTable_First(&t) + 1);
    EXPECT_EQ(PtrEntries(t), (std::vector<uint32_t>{Obj(0)}));
    EXPECT_EQ(t.ul_NbFree, 0u);

    // Pairs: the value word is cleared; the last pair becomes {1, 0}.
    TAB_tdst_Table& p = g_ast_Tables[1];
    TAB_PairTable_Init(&p, 8, 0.1f);
    for (uint32_t i = 0; i < 3; i++)
        TAB_PairTable_Append(&p, Obj(i), 100 + i);
    // The index is signed, so that -1 can stand for a key that is not there.
    EXPECT_EQ(TAB_PairTable_IndexOf(&p, Obj(2)), 2);
    EXPECT_EQ(TAB_PairTable_IndexOf(&p, Obj(9)), -1);
    TAB_PairTable_RemoveKey(&p, Obj(1));
    // The array is read through this pointer to the end of the test. Only removals follow; an
    // append could reallocate the array.
    TAB_tdst_PairElem* e = TAB_PairTable_First(&p);
    EXPECT_EQ(e[1].ul_Ptr, 1u);
    EXPECT_EQ(e[1].ul_Value, 0u);
    TAB_PairTable_RemoveAt(&p, &e[2]);
    EXPECT_EQ(TAB_EndIndex(&p), 2u);
    // Slot 2 is now past the end but within the capacity of 8, so it can still be read.
    EXPECT_EQ(e[2].ul_Ptr, 1u);
    EXPECT_EQ(e[2].ul_Value, 0u);
    EXPECT_EQ(p.ul_NbElems, 1u);
    EXPECT_EQ(p.ul_NbFree, 1u);
}

TEST_F(TablesTest, CompactionIsStable)
{
    TAB_tdst_Table& t = g_ast_Tables[0];
    TAB_PtrTable_Init(&t, 8, 0.1f);
    for (uint32_t i = 0; i < 5; i++)
        TAB_PtrTable_Append(&t, Obj(i));
    TAB_PtrTable_RemoveValue(&t, Obj(1));
    TAB_PtrTable_RemoveValue(&t, Obj(3));
    // The holes at 1 and 3 close up and the rest keep their order. Free slots leave the count,
    // used ones do not change.
    TAB_PtrTable_Compact(&t);
    EXPECT_EQ(PtrEntries(t), (std::vector<uint32_t>{Obj(0), Obj(2), Obj(4)}));
    EXPECT_EQ(t.ul_NbFree, 0u);
    EXPECT_EQ(t.ul_NbElems, 3u);

    // A table with nothing free stays as it is.
    TAB_PtrTable_Compact(&t);
    EXPECT_EQ(PtrEntries(t), (std::vector<uint32_t>{Obj(0), Obj(2), Obj(4)}));

    // Pairs move with their values; leading and trailing holes go too.
    TAB_tdst_Table& p = g_ast_Tables[1];
    TAB_PairTable_Init(&p, 8, 0.1f);
    for (uint32_t i = 0; i < 6; i++)
        TAB_PairTable_Append(&p, Obj(i), i + 1);
    TAB_PairTable_First(&p)[4].ul_Ptr = 0; // an empty word counts as free
    // The word was cleared by hand, so the counts are moved by hand too. With the two removals
    // below, 3 used and 3 free remain.
    p.ul_NbElems--;
    p.ul_NbFree++;
    TAB_PairTable_RemoveKey(&p, Obj(0));
    TAB_PairTable_RemoveKey(&p, Obj(2));
    // Holes at 0, 2 and 4 leave keys 1, 3 and 5, which must still carry their values 2, 4 and 6.
    TAB_PairTable_Compact(&p);
    ASSERT_EQ(TAB_EndIndex(&p), 3u);
    const TAB_tdst_PairElem* e = TAB_PairTable_First(&p);
    EXPECT_EQ(e[0].ul_Ptr, Obj(1));
    EXPECT_EQ(e[0].ul_Value, 2u);
    EXPECT_EQ(e[1].ul_Ptr, Obj(3));
    EXPECT_EQ(e[1].ul_Value, 4u);
    EXPECT_EQ(e[2].ul_Ptr, Obj(5));
    EXPECT_EQ(e[2].ul_Value, 6u);
}

TEST_F(TablesTest, CompactAllFollowsTheRatio)
{
    struct Case
    {
        uint32_t used, freed;
        float ratio;
        bool compacted;
    };
    // 2 free beside 10 used is over the ratio 0.1, 1 beside 20 is under it, and free slots with
    // nothing used are compacted too. The last table has ratio 1.0 and is not registered, so
    // compaction does not reach it.
    const Case cases[] = {{10, 2, 0.1f, true}, {20, 1, 0.1f, false}, {0, 1, 0.1f, true}, {4, 3, 1.0f, false}};
    for (uint32_t i = 0; i < 4; i++)
    {
        TAB_tdst_Table& t = g_ast_Tables[i];
        TAB_PtrTable_Init(&t, 30, cases[i].ratio);
        // One entry more than needed, taken off the end last, so that even a table with no
        // used entry keeps its free slots below the end.
        const uint32_t total = cases[i].used + cases[i].freed;
        // For the case with 0 used and 1 freed, two entries go in, slot 0 is freed, and slot 1 is
        // then taken off the end. That leaves end index 1 with one free slot.
        for (uint32_t k = 0; k <= total; k++)
            TAB_PtrTable_Append(&t, Obj(k));
        // Removal below the end does not shift anything, so First plus k keeps naming the k-th
        // entry.
        for (uint32_t k = 0; k < cases[i].freed; k++)
            TAB_PtrTable_RemoveAt(&t, TAB_PtrTable_First(&t) + k);
        TAB_PtrTable_RemoveAt(&t, TAB_PtrTable_End(&t) - 1);
        ASSERT_EQ(t.ul_NbElems, cases[i].used);
        ASSERT_EQ(t.ul_NbFree, cases[i].freed);
    }
    TAB_CompactAll();
    for (uint32_t i = 0; i < 4; i++)
    {
        const TAB_tdst_Table& t = g_ast_Tables[i];
        const uint32_t total = cases[i].used + cases[i].freed;
        // End indices go from 12 to 10 and from 1 to 0 in the compacted tables, and stay at 21 and
        // 7 in the others.
        EXPECT_EQ(TAB_EndIndex(&t), cases[i].compacted ? cases[i].used : total) << i;
        EXPECT_EQ(t.ul_NbFree, cases[i].compacted ? 0u : cases[i].freed) << i;
    }
}

TEST_F(TablesTest, WalkReReadsTheTableAfterEachCall)
{
    TAB_tdst_Table& t = g_ast_Tables[0];
    TAB_PairTable_Init(&t, 2, 0.1f);
    TAB_PairTable_Append(&t, Obj(0), 0);
    TAB_PairTable_Append(&t, Obj(1), 1);
    // Leaves a free slot in front, which the walk must skip: the first value seen is 1, not 0.
    TAB_PairTable_RemoveKey(&t, Obj(0));

    // Each visit appends an entry while fewer than 5 were seen: the full table is
    // reallocated under the walk, which must keep going on the new array.
    struct Ctx
    {
        TAB_tdst_Table* table;
        std::vector<uint32_t> seen;
    } ctx{&t, {}};
    // The lambda captures nothing, so its state travels through the void pointer.
    TAB_PairTable_Walk(
        &t,
        [](uint32_t ptr, uint32_t value, void* c)
        {
            Ctx* x = static_cast<Ctx*>(c);
            x->seen.push_back(value);
            EXPECT_EQ(ptr, Obj(value));
            // The size is tested after the push, so visits 1 to 4 append and the fifth does not,
            // which ends the walk at value 5.
            if (x->seen.size() < 5)
                TAB_PairTable_Append(x->table, Obj(value + 1), value + 1);
        },
        &ctx);
    EXPECT_EQ(ctx.seen, (std::vector<uint32_t>{1, 2, 3, 4, 5}));

    TAB_tdst_Table& p = g_ast_Tables[1];
    TAB_PtrTable_Init(&p, 2, 0.1f);
    TAB_PtrTable_Append(&p, Obj(0));
    TAB_PtrTable_Append(&p, Obj(1));
    struct PCtx
    {
        TAB_tdst_Table* table;
        uint32_t count;
    } pctx{&p, 0};
    TAB_PtrTable_Walk(
        &p,
        [](uint32_t, void* c)
        {
            PCtx* x = static_cast<PCtx*>(c);
            // Resized only on the first visit. The second entry must then be visited once, from
            // the new array, giving a count of 2.
            if (++x->count == 1)
                TAB_PtrTable_Resize(x->table, 500);
        },
        &pctx);
    EXPECT_EQ(pctx.count, 2u);
    EXPECT_EQ(TAB_Capacity(&p), 500u);
}

TEST_F(TablesTest, RegistryFreeReleasesEveryNode)
{
    for (TAB_tdst_Table& t : g_ast_Tables)
        TAB_PtrTable_Init(&t, 4, 0.1f);
    EXPECT_EQ(TAB_gst_Registry.ul_Count, 4u);
    TAB_Destroy(&g_ast_Tables[1]);
    EXPECT_EQ(TAB_gst_Registry.ul_Count, 3u);
    // Nodes stand in order of registration. With table 1 gone from the middle, table 2 must be
    // reached both forward from the first node and backward from the last, so both links were
    // mended.
    EXPECT_EQ(TAB_gst_Registry.pst_First->pst_Next->pst_Table.Get(), &g_ast_Tables[2]);
    EXPECT_EQ(TAB_gst_Registry.pst_Last->pst_Prev->pst_Table.Get(), &g_ast_Tables[2]);
    // Called with three tables still registered, so the nodes must go without their tables being
    // destroyed first.
    TAB_Registry_Free();
    EXPECT_EQ(TAB_gst_Registry.ul_Initialised, 0u);
    EXPECT_FALSE(TAB_gst_Registry.pst_First);
    EXPECT_EQ(TAB_gst_Registry.ul_Count, 0u);
    // Tables outlive the registry; destroying them later is harmless.
    TAB_Destroy(&g_ast_Tables[0]);
    // Set up again because TearDown still destroys tables 2 and 3 and frees the registry.
    TAB_Registry_Init();
    EXPECT_EQ(TAB_gst_Registry.ul_Initialised, 1u);
}

TEST(ListsTest, AppendOrderAndRemoval)
{
    LST_tdst_List l;
    // Without a comparison callback, nodes are appended. Each insert returns the new number of
    // nodes.
    LST_Init(&l, nullptr);
    EXPECT_EQ(LST_Insert(&l, 5), 1u);
    EXPECT_EQ(LST_Insert(&l, 3), 2u);
    EXPECT_EQ(LST_Insert(&l, 8), 3u);
    EXPECT_EQ(ListValues(l), (std::vector<uint32_t>{5, 3, 8}));

    LST_RemoveValue(&l, 8);
    EXPECT_EQ(l.pst_Last->ul_Value, 3u) << "the last pointer follows";
    LST_RemoveValue(&l, 42);
    EXPECT_EQ(l.ul_Count, 2u);
    LST_RemoveValue(&l, 5);
    // With one node left, both end pointers must name it. Removing that node has to clear both.
    EXPECT_EQ(l.pst_First, l.pst_Last);
    LST_RemoveValue(&l, 3);
    EXPECT_FALSE(l.pst_First);
    EXPECT_FALSE(l.pst_Last);
    EXPECT_EQ(l.ul_Count, 0u);

    // A list emptied by removals must accept nodes again, which fails if either end pointer was
    // left behind.
    LST_Insert(&l, 1);
    EXPECT_EQ(l.pst_First->ul_Value, 1u);
    LST_Insert(&l, 2);
    LST_Free(&l);
    EXPECT_FALSE(l.pst_First);
    EXPECT_EQ(l.ul_Count, 0u);
}

TEST(ListsTest, SortedInsertGoesBeforeEqualNodes)
{
    // value = key << 8 | order of insertion; the callback compares keys only.
    LST_tdst_List l;
    // The shift drops the insertion number in the low byte, so nodes with the same key compare as
    // 0 while their values still tell them apart.
    LST_Init(&l, [](const LST_tdst_Node* n, const LST_tdst_Node* o)
             { return int32_t(n->ul_Value >> 8) - int32_t(o->ul_Value >> 8); });
    const uint32_t keys[] = {5, 3, 8, 3};
    for (uint32_t i = 0; i < 4; i++)
        LST_Insert(&l, keys[i] << 8 | i);
    // Keys 5, 3, 8, 3 carry the numbers 0 to 3. The second 3 lands before the first one, so number
    // 3 comes ahead of number 1.
    EXPECT_EQ(ListValues(l), (std::vector<uint32_t>{3 << 8 | 3, 3 << 8 | 1, 5 << 8 | 0, 8 << 8 | 2}));
    EXPECT_EQ(l.pst_Last->ul_Value, 8u << 8 | 2);
    LST_Insert(&l, 9u << 8);
    EXPECT_EQ(l.pst_Last->ul_Value, 9u << 8);
    // Equal to the last node: before it, not appended.
    LST_Insert(&l, 9u << 8 | 7);
    EXPECT_EQ(l.pst_Last->ul_Value, 9u << 8);
    // Smaller than every node, so it becomes the new first one.
    LST_Insert(&l, 1u << 8);
    EXPECT_EQ(l.pst_First->ul_Value, 1u << 8);
    EXPECT_EQ(ListValues(l),
              (std::vector<uint32_t>{1 << 8, 3 << 8 | 3, 3 << 8 | 1, 5 << 8 | 0, 8 << 8 | 2, 9 << 8 | 7, 9 << 8}));
    EXPECT_EQ(l.ul_Count, 7u);
    LST_Free(&l);
}
