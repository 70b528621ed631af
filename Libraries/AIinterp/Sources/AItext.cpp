// Text references of scripts name a loaded text group by its key.
#include "AIinterpprivate.h"

#include "TEXTload.h"

const AI_tdst_TextTable* AI_pst_FindTextTable(uint32_t key)
{
    // Callers read the answer at once; one record serves every lookup.
    static AI_tdst_TextTable s_st_Table;
    const TEXT_tdst_Group* g = TEXT_pst_FindGroup(key);
    if (!g)
        return nullptr;
    s_st_Table = {g->ul_NbTexts, g->pul_Entries.Get(), g->pc_Data.Get(), TEXT_ul_DataLength(g)};
    return &s_st_Table;
}
