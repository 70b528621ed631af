// The compiled-script table made from the families' key lists.
#include "SCRkeys.h"

#include "AIcompiled.h"
#include "PCApp.h"

#include <cstdio>

// Key lists are flattened into one table and installed in a single call, with a start-up form that
// raises an assertion naming the refused key. The same lists also yield their bare keys, in list
// order.
#define SCRKEYS_SOURCE "Scripts/Common/SCRkeys.cpp"

bool SCR_b_InstallKeyLists(const SCR_tdst_KeyList* lists, uint32_t count, uint32_t* refused)
{
    // All lists go into one array, so a key repeated across two families meets its twin in the
    // same install.
    std::vector<AI_tdst_CompiledScript> rows;
    for (uint32_t l = 0; l < count; l++)
        for (uint32_t k = 0; k < lists[l].ul_Count; k++)
            rows.push_back({lists[l].pst_Keys[k].ul_Key, lists[l].pst_Keys[k].pfni_Routine});
    return AI_b_InstallCompiledScripts(rows.data(), static_cast<uint32_t>(rows.size()), refused);
}

void SCR_InstallAtStartUp(const SCR_tdst_KeyList* lists, uint32_t count)
{
    uint32_t refused = 0;
    if (SCR_b_InstallKeyLists(lists, count, &refused))
        return;
    // Eight hex digits and the terminator take 9 of the 16 bytes.
    char key[16];
    std::snprintf(key, sizeof key, "%08X", refused);
    PCApp_Assert(0, SCRKEYS_SOURCE, __LINE__, "SCR_b_InstallKeyLists",
                 "A compiled script key is registered twice (or has no routine)", key, 1);
}

std::vector<uint32_t> SCR_OfcKeys(const SCR_tdst_KeyList& list)
{
    std::vector<uint32_t> keys;
    for (uint32_t k = 0; k < list.ul_Count; k++)
        keys.push_back(list.pst_Keys[k].ul_Key);
    return keys;
}
