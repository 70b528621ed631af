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

// The keys remembered for scopes, one per place picked by PlaceOf (a frame
// asks only a few; a key that takes another's place is asked again). Each
// answer carries the loader's change count it was found at and holds only
// while that count stays: a load, a free or a new bigfile asks again.
struct Remembered
{
    uint64_t ull_Change;
    uint32_t ul_Type, ul_Key, ul_Value;
};
constexpr uint32_t RememberedKeys = 32;
Remembered s_ast_Remembered[RememberedKeys];
uint32_t s_ul_ScopeDepth = 0;
// How a key missing from the bigfile is looked up (streaming, compiled
// scripts) when the answers were found; a switch forgets them all.
uint32_t s_ul_Mode = 0;

// A multiplicative hash: level keys share their high bits and differ in
// few low ones, so the product's top bits spread them.
uint32_t PlaceOf(uint32_t type, uint32_t key)
{
    return ((key ^ type) * 0x9E3779B1u) >> 27;
}
static_assert(RememberedKeys == 1u << 5, "PlaceOf takes five bits");

uint32_t LookUpMode()
{
    return (BIG_IsStreaming() ? 1u : 0u) | (AI_gul_CompiledScriptsEnable != 0 ? 2u : 0u);
}

// The loader's search, its answer remembered while a scope is open. Kept
// out of line: the remembered answer's path then saves no registers.
[[gnu::noinline]] uint32_t ResolveAndRemember(uint32_t type, uint32_t key)
{
    // The count read first: a change during the search cannot pass its
    // answer off as a later one.
    const uint64_t change = LOA_gull_TablesChange;
    const uint32_t value = ResolveOrNone(type, key);
    if (s_ul_ScopeDepth != 0)
        s_ast_Remembered[PlaceOf(type, key)] = {change, type, key, value};
    return value;
}

uint32_t Resolve(uint32_t type, uint32_t key)
{
    if (s_ul_ScopeDepth != 0)
    {
        const Remembered& r = s_ast_Remembered[PlaceOf(type, key)];
        if (r.ull_Change == LOA_gull_TablesChange && r.ul_Key == key && r.ul_Type == type)
            return r.ul_Value;
    }
    return ResolveAndRemember(type, key);
}
} // namespace

SCR_tdst_KeyScope::SCR_tdst_KeyScope()
{
    if (s_ul_ScopeDepth++ != 0)
        return;
    const uint32_t mode = LookUpMode();
    if (mode == s_ul_Mode)
        return;
    s_ul_Mode = mode;
    // Type 0 names no key: an emptied place matches nothing.
    for (Remembered& r : s_ast_Remembered)
        r = {};
}

SCR_tdst_KeyScope::~SCR_tdst_KeyScope()
{
    s_ul_ScopeDepth--;
}

OBJ_tdst_GameObject* SCR_pst_ObjectOfKey(uint32_t key)
{
    // The actor codes 1 and 2 are no level keys.
    if (key == 1 || key == 2)
        return nullptr;
    return host::FromAddr32<OBJ_tdst_GameObject>(Resolve(AI_C_Type_Object, key));
}

AI_tdst_Model* SCR_pst_ModelOfKey(uint32_t key)
{
    return host::FromAddr32<AI_tdst_Model>(Resolve(AI_C_Type_Model, key));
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
