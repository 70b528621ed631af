// Keys of level objects and models resolved for compiled routines.
#include "SCRresolve.h"

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIload.h"
#include "AIlinktable.h"
#include "BIGio.h"
#include "LOAdefs.h"
#include "Ptr32.h"

namespace
{
uint32_t ResolveOrNone(uint32_t type, uint32_t key)
{
    const uint32_t value = AI_ResolveReference(type, key);
    return value == LOA_C_NotLoaded ? 0 : value;
}

// How a key missing from the bigfile is looked up (streaming, compiled
// scripts) when the answers were found; a switch forgets them all.
uint32_t s_ul_Mode = 0;

uint32_t LookUpMode()
{
    return (BIG_IsStreaming() ? 1u : 0u) | (AI_gul_CompiledScriptsEnable != 0 ? 2u : 0u);
}
} // namespace

SCR_tdst_RememberedKey SCR_gast_RememberedKeys[SCR_C_RememberedKeys];
uint32_t SCR_gul_KeyScopeDepth = 0;

// Kept out of line: the remembered answer's path then saves no registers.
uint32_t SCR_ul_ResolveAndRemember(uint32_t type, uint32_t key)
{
    // The count read first: a change during the search cannot pass its
    // answer off as a later one.
    const uint64_t change = LOA_gull_TablesChange;
    const uint32_t value = ResolveOrNone(type, key);
    if (SCR_gul_KeyScopeDepth != 0)
        SCR_gast_RememberedKeys[SCR_ul_KeyPlace(type, key)] = {change, type, key, value};
    return value;
}

void SCR_KeyScopeOpened()
{
    const uint32_t mode = LookUpMode();
    if (mode == s_ul_Mode)
        return;
    s_ul_Mode = mode;
    for (SCR_tdst_RememberedKey& r : SCR_gast_RememberedKeys)
        r = {};
}

bool SCR_b_RefreshObjects(SCR_tdst_ObjectRef* refs, uint32_t count)
{
    // Outside a script run there is no function to hold the stamp.
    if (AI_gpst_CurrentFunction && !AI_b_ResolveAgain(AI_gpst_CurrentFunction))
        return false;
    for (uint32_t i = 0; i < count; i++)
        refs[i].pst_Object = SCR_pst_ObjectOfKey(refs[i].ul_Key);
    return true;
}
