/*
 * Checks the handle table: lookup by key or by address, reference counting, reuse of free slots
 * and the limit of 128 handles. A lookup that finds a match adds a reference, and the slot is free
 * again only after as many releases. The table is global, so the fixture empties it after each
 * test, which lets the tests rely on exact slot numbers. Debugger output is caught by a hook and
 * kept in a list for the test of a full table.
 */
#include "LOAhandle.h"

#include "Win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_DebugLines;

void CaptureDebugOutput(const char* text)
{
    g_DebugLines.emplace_back(text);
}

class Handles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_DebugLines.clear();
        host::SetDebugOutputHook(CaptureDebugOutput);
    }
    void TearDown() override
    {
        host::SetDebugOutputHook(nullptr);
        // A handle may hold several references, so each slot is released until its count is 0. The
        // releases can lower i_MaxIndex while the loop runs.
        for (int32_t i = 0; i <= LOA_gst_Handles.i_MaxIndex; ++i)
            while (LOA_gst_Handles.ast_Handles[i].ul_RefCount)
                LOA_Handle_Release(&LOA_gst_Handles.ast_Handles[i]);
        // Free handles below the highest index keep it up; start each test afresh.
        LOA_gst_Handles.i_MaxIndex = -1;
    }
};
} // namespace

TEST_F(Handles, SameKeyGivesTheSameHandleAndTwoReleasesFreeIt)
{
    LOA_tdst_Handle* a = LOA_Handle_GetByKey(0x1234);
    LOA_tdst_Handle* b = LOA_Handle_GetByKey(0x1234);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->ul_RefCount, 2u);
    EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, 1u);
    EXPECT_EQ(LOA_Handle_GetKey(a), 0x1234u);

    EXPECT_EQ(LOA_Handle_Release(a), 0);
    EXPECT_EQ(a->ul_RefCount, 1u);
    EXPECT_EQ(LOA_Handle_Release(a), 0);
    EXPECT_EQ(a->ul_RefCount, 0u);
    EXPECT_EQ(a->ul_Key, 0xFFFFFFFFu);
    EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, 0u);
    EXPECT_EQ(LOA_gst_Handles.i_MaxIndex, -1);
    // A third release of a free handle changes nothing.
    EXPECT_EQ(LOA_Handle_Release(a), 0);
    EXPECT_EQ(a->ul_RefCount, 0u);
    EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, 0u);
}

TEST_F(Handles, ByAddressHandlesAreSharedAndClearedByAddress)
{
    LOA_tdst_Handle* byKey = LOA_Handle_GetByKey(7);
    byKey->ul_Address = 0xA000; // as a resolve pass would
    LOA_tdst_Handle* byAddress = LOA_Handle_GetByAddress(0xB000);
    EXPECT_EQ(LOA_Handle_GetByAddress(0xB000), byAddress);
    EXPECT_EQ(byAddress->ul_RefCount, 2u);
    // A handle made from an address has no key and reports 0xFFFFFFFF, the same value a freed or
    // null handle gives.
    EXPECT_EQ(LOA_Handle_GetKey(byAddress), 0xFFFFFFFFu);
    EXPECT_EQ(LOA_Handle_GetByAddress(0xA000), byKey) << "any handle holding the address";
    EXPECT_EQ(LOA_Handle_GetByAddress(0), nullptr) << "0 is no address";

    LOA_Handle_ClearAddress(0xA000);
    // Starting from 1 shows that the call really writes the 0.
    uint32_t address = 1;
    LOA_Handle_GetAddress(byKey, &address);
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(LOA_Handle_GetKey(byKey), 7u) << "the key stays";
    LOA_Handle_GetAddress(byAddress, &address);
    EXPECT_EQ(address, 0xB000u);

    LOA_Handle_GetAddress(nullptr, &address);
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(LOA_Handle_GetKey(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(LOA_Handle_Release(nullptr), -1);
}

TEST_F(Handles, FreedHandlesAreReusedAndTheHighestIndexDropsByOneOnly)
{
    LOA_tdst_Handle* h[4];
    for (uint32_t i = 0; i < 4; ++i)
        h[i] = LOA_Handle_GetByKey(100 + i);
    EXPECT_EQ(LOA_gst_Handles.i_MaxIndex, 3);

    LOA_Handle_Release(h[1]);
    LOA_Handle_Release(h[2]);
    EXPECT_EQ(LOA_gst_Handles.i_MaxIndex, 3);
    LOA_Handle_Release(h[3]);
    // Slots 1 and 2 are free as well, but releasing slot 3 moves the index from 3 to 2 and no
    // further.
    EXPECT_EQ(LOA_gst_Handles.i_MaxIndex, 2) << "free handles below stay in the range";
    EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, 1u);

    // The last free handle the scan passes is taken.
    EXPECT_EQ(LOA_Handle_GetByKey(200), h[2]);
    EXPECT_EQ(LOA_Handle_GetByKey(201), h[1]);
    // Slots 0 to 2 are all taken again, so the range grows by one and slot 3 is used.
    EXPECT_EQ(LOA_Handle_GetByKey(202), h[3]);
    EXPECT_EQ(LOA_gst_Handles.i_MaxIndex, 3);
}

TEST_F(Handles, The129thKeyGetsNullAndADebuggerLine)
{
    // Keys 1 to 128 fill slots 0 to 127 in order, which is why key 5 is found in slot 4 below.
    for (uint32_t key = 1; key <= 128; ++key)
        ASSERT_NE(LOA_Handle_GetByKey(key), nullptr) << key;
    EXPECT_TRUE(g_DebugLines.empty());
    EXPECT_EQ(LOA_Handle_GetByKey(129), nullptr);
    EXPECT_EQ(g_DebugLines, std::vector<std::string>{"Too Many Handles, Cannot Allocate"});
    // A key already held still gets its handle.
    EXPECT_EQ(LOA_Handle_GetByKey(5), &LOA_gst_Handles.ast_Handles[4]);
}
