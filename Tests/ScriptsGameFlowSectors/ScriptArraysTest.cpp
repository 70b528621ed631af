// Script arrays in the flow models' buffers: a count word, then the
// elements, unless the next variable leaves no room for the word.
#include "FlowModelsVars.h"
#include "SavePointVars.h"
#include "SectorVars.h"
#include "SpawnerVars.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{
// One case of the layout test: a variable table with its length, a variable's name, and the byte
// offset at which its element 0 must lie. The test finds the row by name and computes that offset
// from the row.
struct FirstElement
{
    const SCR_tdst_Var* Table;
    uint32_t Count;
    std::string_view Name;
    uint32_t Offset; // of element 0
};

template <uint32_t N> constexpr FirstElement At(const SCR_tdst_Var (&table)[N], std::string_view name, uint32_t offset)
{
    // N comes from the array's type, so the count cannot disagree with the table.
    return {table, N, name, offset};
}
} // namespace

TEST(ScriptArrays, ElementsStartWhereTheLevelDataPutsThem)
{
    const FirstElement cases[] = {
        At(Sector_Vars, "mf_Delays", 216),
        At(Sector_Vars, "ms_RestoreSounds", 436),
        At(Sector_Vars, "mi_EnterKinds", 88),
        At(SequenceManager_Vars, "mf_SpawnerProgress", 24),
        At(SequenceManager_Vars, "mf_PathDelays", 124),
        At(SoundsOnMessage_Vars, "mk_Sounds", 24),
        At(OneShotSounds_Vars, "mk_Sounds", 4),
        At(OneShotSounds_Vars, "mi_Groups", 28),
        At(Spawner_Vars, "mf_ListenerDelay", 1440),
        At(Spawner_Vars, "mi_ListenerKind", 1488),
    };
    for (const FirstElement& c : cases)
    {
        const SCR_tdst_Var* row = nullptr;
        for (uint32_t i = 0; i < c.Count; i++)
            if (c.Name == c.Table[i].sz_Name)
                row = &c.Table[i];
        // Stops here on an unknown name, before the null row would be read.
        ASSERT_NE(row, nullptr) << c.Name;
        // Each dimension puts one 4-byte count word ahead of the elements: a row at 212 with one
        // dimension has element 0 at 216. With uc_Dims 0 the elements start at the row's own
        // offset.
        EXPECT_EQ(row->ul_Offset + 4u * row->uc_Dims, c.Offset) << c.Name;
    }
}
