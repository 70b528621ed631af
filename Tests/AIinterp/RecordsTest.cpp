/*
 * Checks the script records and tables that need no file: array addressing, message layout, the
 * link table from ids to positions, and the table of compiled routines. The link table has to be
 * set up before a lookup, so the tests that use it call AI_InitLinkTable themselves and can run in
 * any order. The compiled routines and their enable switch are global state, which the tests put
 * back at their end.
 */
#include "AIcompiled.h"
#include "AIlinktable.h"
#include "AIstruct.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
int32_t Routine()
{
    return 1000;
}

// Its body differs from Routine's because the tests tell the two apart by address, and a linker
// that folds identical functions could give them one.
int32_t Other()
{
    return 2;
}

// Array of the given dimension words followed by room for its elements.
struct Array
{
    // Aligned for reading the dimension words in place. The furthest element asked for below
    // starts at byte 12 + 180 = 192, well inside the 256.
    alignas(4) char bytes[256] = {};
    explicit Array(std::initializer_list<uint32_t> dims)
    {
        int i = 0;
        for (uint32_t d : dims)
            std::memcpy(bytes + 4 * i++, &d, 4);
    }
};
} // namespace

TEST(ScriptRecords, ArrayElementsLieWhereTheDimensionWordsPutThem)
{
    AI_InitLinkTable();
    const int32_t integer = AI_w_IdToIndex(33);
    const int32_t vector = AI_w_IdToIndex(37);

    Array three({2, 3, 4});
    // The first index moves by one element, the second by the last dimension, the third by the
    // last two multiplied: 1 + 2 * 4 + 3 * 12 = 45 elements of 4 bytes, 180. In two dimensions it
    // is 2 + 1 * 7 = 9 elements, 36 bytes for integers and 108 for 12-byte vectors. The subtracted
    // 12, 8 and 4 are the dimension words.
    EXPECT_EQ(AI_GetArrayElement3(integer, three.bytes, 1, 2, 3) - (three.bytes + 12), 180);
    Array two({5, 7});
    EXPECT_EQ(AI_GetArrayElement2(integer, two.bytes, 2, 1) - (two.bytes + 8), 36);
    EXPECT_EQ(AI_GetArrayElement2(vector, two.bytes, 2, 1) - (two.bytes + 8), 108);
    Array one({9});
    EXPECT_EQ(AI_GetArrayElement1(vector, one.bytes, 3) - (one.bytes + 4), 36);
}

TEST(ScriptRecords, MessageBoxHoldsFiveMessagesAndItsCount)
{
    EXPECT_EQ(sizeof(AI_tdst_Message), 52u);
    EXPECT_EQ(offsetof(AI_tdst_Message, i_Type), 48u);
    // Five messages of 52 bytes come to 260, so the count follows them without padding.
    EXPECT_EQ(offsetof(AI_tdst_MessageBox, ul_Count), 260u);
    // The delayed-message list starts empty.
    EXPECT_EQ(AI_gst_DelayedMessages.pst_Next, &AI_gst_DelayedMessages);
    EXPECT_EQ(AI_gst_DelayedMessages.pst_Prev, &AI_gst_DelayedMessages);
}

TEST(LinkTable, IdsMapToTheirPositionWithinTheirSection)
{
    AI_InitLinkTable();
    // Positions do not follow the order of the ids: 20 is at 8 and 16 at 16. An unknown id such as
    // 9999 gives 0, the same as the first record of a section, so 0 alone does not prove that an
    // id exists.
    const struct
    {
        uint32_t id;
        int16_t index;
    } cases[] = {
        {2048, 0}, {2600, 74}, {564, 26}, {133, 25},  {31, 21},  {1, 0},     {20, 8},  {16, 16},
        {32, 0},   {37, 3},    {41, 7},   {50, 15},   {2053, 9}, {2200, 21}, {512, 0}, {516, 4},
        {563, 25}, {3, 2},     {4096, 0}, {4122, 26}, {9999, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AI_w_IdToIndex(c.id), c.index) << c.id;
    // The last id is a built-in; one past it is unknown.
    EXPECT_EQ(AI_pst_LinkSection(AI_C_Section_Functions)[AI_w_IdToIndex(16505)].ul_Id, 16505u);
    EXPECT_EQ(AI_w_IdToIndex(16506), 0);
}

TEST(LinkTable, SectionsFollowOneAnotherAndEndWithTheEndRecord)
{
    AI_InitLinkTable();
    uint32_t total = 0;
    for (int s = 0; s < AI_C_NumSections; s++)
    {
        const auto section = static_cast<AI_tde_LinkSection>(s);
        EXPECT_EQ(AI_pst_LinkSection(section), AI_gast_LinkTable + total);
        total += AI_ul_LinkSectionCount(section);
    }
    // After the loop, total is the index just past the last section.
    EXPECT_EQ(AI_gast_LinkTable[total].ul_Id, 1u);
    EXPECT_EQ(AI_ul_LinkSectionCount(AI_C_Section_Categories), 22u);
    EXPECT_EQ(AI_ul_LinkSectionCount(AI_C_Section_Types), 26u);
    EXPECT_EQ(AI_ul_LinkSectionCount(AI_C_Section_Keywords), 75u);
    EXPECT_EQ(AI_ul_LinkSectionCount(AI_C_Section_Fields), 27u);
    // Type records carry the value size in their high half.
    const struct
    {
        uint32_t id, size;
    } types[] = {{32, 4}, {37, 12}, {41, 52}, {44, 8}, {50, 8}, {124, 12}, {132, 4}, {133, 12}};
    for (const auto& t : types)
    {
        // Size and id are looked up by position, so the id goes through AI_w_IdToIndex first.
        EXPECT_EQ(AI_ul_TypeSize(AI_w_IdToIndex(t.id)), t.size) << t.id;
        EXPECT_EQ(AI_ul_TypeId(AI_w_IdToIndex(t.id)), t.id);
    }
}

TEST(CompiledScripts, AnInstalledTableIsSortedAndSearchedByKey)
{
    // Until something is installed, the table holds its end record alone.
    EXPECT_EQ(AI_GetCompiledScriptCount(), 1);
    EXPECT_EQ(AI_pfni_FindCompiledScript(0x0A000001), nullptr);
    // The end record can be found by its own key, the largest 32-bit value, which also keeps it
    // last after sorting. Its routine returns 0.
    ASSERT_NE(AI_pfni_FindCompiledScript(0xFFFFFFFF), nullptr);
    EXPECT_EQ(AI_pfni_FindCompiledScript(0xFFFFFFFF)(), 0);

    const AI_tdst_CompiledScript table[] = {{0x0A000009, Other}, {0x0A000001, Routine}, {0x0A000005, Routine}};
    ASSERT_TRUE(AI_b_InstallCompiledScripts(table, 3));
    // Three routines and the end record. The loop below compares up to index 3, so it covers the
    // end record's place too.
    EXPECT_EQ(AI_GetCompiledScriptCount(), 4);
    for (int i = 0; i < 3; i++)
        EXPECT_LT(AI_gast_CompiledScripts[i].ul_Key, AI_gast_CompiledScripts[i + 1].ul_Key);
    EXPECT_EQ(AI_pfni_FindCompiledScript(0x0A000009), Other);
    EXPECT_EQ(AI_pfni_FindCompiledScript(0x0A000001), Routine);
    // One missing key falls in a gap between entries, the next one between the largest entry and
    // the end record.
    EXPECT_EQ(AI_pfni_FindCompiledScript(0x0A000003), nullptr);
    EXPECT_EQ(AI_pfni_FindCompiledScript(0x0A00000A), nullptr);

    // A key given twice refuses the whole table; the one in place stays.
    const AI_tdst_CompiledScript twice[] = {{0x0B000001, Routine}, {0x0A000002, Other}, {0x0B000001, Other}};
    uint32_t refused = 0;
    EXPECT_FALSE(AI_b_InstallCompiledScripts(twice, 3, &refused));
    EXPECT_EQ(refused, 0x0B000001u);
    EXPECT_EQ(AI_pfni_FindCompiledScript(0x0A000009), Other);
    EXPECT_EQ(AI_pfni_FindCompiledScript(0x0A000002), nullptr);

    // An empty install is valid and brings back the starting state that the first checks of this
    // test rely on.
    ASSERT_TRUE(AI_b_InstallCompiledScripts(nullptr, 0));
    EXPECT_EQ(AI_GetCompiledScriptCount(), 1);
}

TEST(CompiledScripts, ARoutineRunsInPlaceOfTheNodesWhileTheTableIsOn)
{
    AI_tdst_Function withRoutine{};
    withRoutine.pfni_Compiled = Routine;
    const AI_tdst_Function nodesOnly{};
    AI_gul_CompiledScriptsEnable = 1;
    EXPECT_EQ(AI_pfni_RoutineToRun(&withRoutine), Routine);
    // Null tells the caller to run the nodes, whether the function has no routine or the switch is
    // off.
    EXPECT_EQ(AI_pfni_RoutineToRun(&nodesOnly), nullptr);
    AI_gul_CompiledScriptsEnable = 0;
    EXPECT_EQ(AI_pfni_RoutineToRun(&withRoutine), nullptr);
    AI_gul_CompiledScriptsEnable = 1;
}
