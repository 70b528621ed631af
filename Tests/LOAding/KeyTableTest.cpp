/*
 * Checks a table of key and value pairs through insert, find, remove, sort and free. The tests
 * work on a table owned by a small wrapper that initialises and frees it, and many read the pairs
 * back as one vector so that order and content are compared together. Keys are normally kept in
 * unsigned order as they go in. A global switch turns that off, after which inserts append and the
 * table has to be sorted before look-ups are tried.
 */
#include "LOAkeytable.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Frees the table in its destructor, so a failed ASSERT, which returns from the test early, still
// releases the pairs. A test may also free the table itself; the destructor then frees an emptied
// one.
struct KeyTable
{
    LOA_tdst_KeyTable t{};
    explicit KeyTable(uint32_t capacity) { LOA_KeyTable_Init(&t, capacity); }
    ~KeyTable() { LOA_KeyTable_Free(&t); }

    std::vector<std::pair<uint32_t, uint32_t>> Pairs() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t i = 0; i < t.ul_Count; ++i)
            out.emplace_back(t.p_Pairs[i].ul_Key, t.p_Pairs[i].ul_Value);
        return out;
    }
};

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

struct SortSwitchOff
{
    // The destructor sets the switch to true instead of the value found here, so two of these must
    // not be nested.
    SortSwitchOff() { LOA_gb_SortKeyTables = false; }
    ~SortSwitchOff() { LOA_gb_SortKeyTables = true; }
};
} // namespace

TEST(KeyTable, SortedInsertKeepsUnsignedOrderAndReplacesExistingKeys)
{
    KeyTable k(2);
    // As signed numbers 0x80000000 and 0xFFFFFFFE would sort before 0. Six keys in a table made
    // for two also force it to grow on the way.
    for (uint32_t key : {50u, 0x80000000u, 7u, 0xFFFFFFFEu, 0u, 51u})
        LOA_KeyTable_Insert(key, key + 1, &k.t);
    EXPECT_EQ(k.Pairs(),
              (Pairs{{0, 1}, {7, 8}, {50, 51}, {51, 52}, {0x80000000u, 0x80000001u}, {0xFFFFFFFEu, 0xFFFFFFFFu}}));

    LOA_KeyTable_Insert(50, 999, &k.t);
    EXPECT_EQ(k.t.ul_Count, 6u);
    EXPECT_EQ(LOA_KeyTable_Find(50, &k.t), 999u);
    // These sit right beside stored keys: 49 and 52 around the pair 50, 51, and 0x7FFFFFFF just
    // below 0x80000000.
    for (uint32_t missing : {1u, 49u, 52u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(LOA_KeyTable_Find(missing, &k.t), LOA_KeyTable_NotFound) << missing;
}

TEST(KeyTable, GrowsByItsStepAndAReplacingInsertIntoAFullTableGrowsToo)
{
    KeyTable k(3);
    EXPECT_EQ(k.t.ul_Step, 3u);
    for (uint32_t key = 1; key <= 3; ++key)
        LOA_KeyTable_Insert(key, key, &k.t);
    EXPECT_EQ(k.t.ul_Capacity, 3u);
    // Key 2 is already stored and needs no new slot, yet the full table still grows by its step, 3
    // + 3 = 6.
    LOA_KeyTable_Insert(2, 20, &k.t);
    EXPECT_EQ(k.t.ul_Capacity, 6u);
    EXPECT_EQ(k.Pairs(), (Pairs{{1, 1}, {2, 20}, {3, 3}}));
}

TEST(KeyTable, TableOfCapacityZeroHasNoPairsAndStillAcceptsInserts)
{
    KeyTable k(0);
    EXPECT_TRUE(k.t.p_Pairs.IsNull());
    EXPECT_EQ(k.t.ul_Step, 0u);
    EXPECT_EQ(LOA_KeyTable_Find(5, &k.t), LOA_KeyTable_NotFound);
    // Adding a step of 0 would leave the capacity at 0, so growth can't rest on the step alone.
    // Falling keys make each new pair the first one, which moves the pairs already there.
    for (uint32_t key = 100; key > 0; --key)
        LOA_KeyTable_Insert(key, key * 2, &k.t);
    ASSERT_EQ(k.t.ul_Count, 100u);
    for (uint32_t key = 1; key <= 100; ++key)
        ASSERT_EQ(LOA_KeyTable_Find(key, &k.t), key * 2);
}

TEST(KeyTable, CapacityGivenAfterCreationIsAllocatedAtTheFirstInsert)
{
    // The FAT's table: created empty, then given a capacity and a step
    // without any pairs behind them.
    KeyTable k(0);
    k.t.ul_Capacity = 3;
    k.t.ul_Step = 200;
    LOA_KeyTable_Insert(9, 90, &k.t);
    LOA_KeyTable_Insert(4, 40, &k.t);
    ASSERT_FALSE(k.t.p_Pairs.IsNull());
    EXPECT_GE(k.t.ul_Capacity, 3u);
    EXPECT_EQ(k.Pairs(), (Pairs{{4, 40}, {9, 90}}));
}

TEST(KeyTable, WithTheSwitchOffDuplicatesStayAndSortingMakesThemFindable)
{
    KeyTable k(4);
    {
        SortSwitchOff off;
        for (auto [key, value] : Pairs{{9, 1}, {0x90000000u, 2}, {3, 3}, {9, 4}, {1, 5}})
            LOA_KeyTable_Insert(key, value, &k.t);
        EXPECT_EQ(k.t.ul_Count, 5u);
        EXPECT_EQ(k.t.p_Pairs[4].ul_Key, 1u) << "appended at the end";
    }
    LOA_KeyTable_Sort(&k.t);
    const Pairs sorted = k.Pairs();
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_EQ(sorted[0].first, 1u);
    EXPECT_EQ(sorted[1].first, 3u);
    EXPECT_EQ(sorted[2].first, 9u);
    EXPECT_EQ(sorted[3].first, 9u);
    EXPECT_EQ(sorted[4].first, 0x90000000u);
    // Sorting may leave the two pairs with key 9 in either order, so the value of either one is
    // accepted.
    const uint32_t nine = LOA_KeyTable_Find(9, &k.t);
    EXPECT_TRUE(nine == 1u || nine == 4u) << nine;
    EXPECT_EQ(LOA_KeyTable_Find(0x90000000u, &k.t), 2u);
}

TEST(KeyTable, RemoveMovesLaterPairsDownAndReportsTheValue)
{
    struct Case
    {
        uint32_t key;
        uint32_t value;
        Pairs left;
    };
    const Case cases[] = {
        {10, 100, {{20, 200}, {30, 0xFFFFFFFFu}}},
        {30, 0xFFFFFFFFu, {{10, 100}, {20, 200}}}, // a value that looks like "not found"
        {20, 200, {{10, 100}, {30, 0xFFFFFFFFu}}},
        {25, 0, {{10, 100}, {20, 200}, {30, 0xFFFFFFFFu}}},
        {5, 0, {{10, 100}, {20, 200}, {30, 0xFFFFFFFFu}}},
        {40, 0, {{10, 100}, {20, 200}, {30, 0xFFFFFFFFu}}},
    };
    for (const Case& c : cases)
    {
        KeyTable k(3);
        LOA_KeyTable_Insert(20, 200, &k.t);
        LOA_KeyTable_Insert(30, 0xFFFFFFFFu, &k.t);
        LOA_KeyTable_Insert(10, 100, &k.t);
        // A start value that no case expects shows that 0 is really written for the absent keys
        // 25, 5 and 40.
        uint32_t value = 12345;
        LOA_KeyTable_Remove(c.key, &k.t, &value);
        EXPECT_EQ(value, c.value) << c.key;
        EXPECT_EQ(k.Pairs(), c.left) << c.key;
    }

    KeyTable empty(0);
    uint32_t value = 7;
    LOA_KeyTable_Remove(1, &empty.t, &value);
    EXPECT_EQ(value, 0u);
}

TEST(KeyTable, FreeLeavesAnEmptyTable)
{
    KeyTable k(5);
    LOA_KeyTable_Insert(1, 2, &k.t);
    LOA_KeyTable_Free(&k.t);
    EXPECT_TRUE(k.t.p_Pairs.IsNull());
    EXPECT_EQ(k.t.ul_Count, 0u);
    EXPECT_EQ(k.t.ul_Capacity, 0u);
    EXPECT_EQ(LOA_KeyTable_Find(1, &k.t), LOA_KeyTable_NotFound);
}
