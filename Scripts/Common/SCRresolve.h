// Level references of compiled routines. A routine keeps the keys it uses
// in a cache of its own and resolves them again only when a world list was
// loaded since its last call. A key that the loaded worlds lack reads as
// none, never as the loader's "not loaded" word.
#pragma once

#include "AIlinktable.h"
#include "LOAdefs.h"
#include "Ptr32.h"

#include <cstdint>

struct AI_tdst_Function;
struct AI_tdst_Model;
struct OBJ_tdst_GameObject;

// The answers remembered for key scopes, one per place picked by
// SCR_ul_KeyPlace (a frame asks only a few; a key that takes another's place
// is asked again). Each carries the loader's change count it was found at
// and holds only while that count stays: a load, a free or a new bigfile
// asks again. Type 0 names no key: an emptied place matches nothing.
struct SCR_tdst_RememberedKey
{
    uint64_t ull_Change;
    uint32_t ul_Type, ul_Key, ul_Value;
};
inline constexpr uint32_t SCR_C_RememberedKeys = 32;
extern SCR_tdst_RememberedKey SCR_gast_RememberedKeys[SCR_C_RememberedKeys];
// Open key scopes.
extern uint32_t SCR_gul_KeyScopeDepth;

// A multiplicative hash: level keys share their high bits and differ in
// few low ones, so the product's top bits spread them.
constexpr uint32_t SCR_ul_KeyPlace(uint32_t type, uint32_t key)
{
    return ((key ^ type) * 0x9E3779B1u) >> 27;
}
static_assert(SCR_C_RememberedKeys == 1u << 5, "SCR_ul_KeyPlace takes five bits");

// The loader's answer for the key (0 when none), remembered while a scope
// is open.
uint32_t SCR_ul_ResolveAndRemember(uint32_t type, uint32_t key);

// A remembered answer is read inline: the scripts ask the same few keys,
// most often constants, several times a frame.
inline uint32_t SCR_ul_ResolveKey(uint32_t type, uint32_t key)
{
    if (SCR_gul_KeyScopeDepth != 0)
    {
        const SCR_tdst_RememberedKey& r = SCR_gast_RememberedKeys[SCR_ul_KeyPlace(type, key)];
        if (r.ull_Change == LOA_gull_TablesChange && r.ul_Key == key && r.ul_Type == type)
            return r.ul_Value;
    }
    return SCR_ul_ResolveAndRemember(type, key);
}

// The level object of the key; null when no loaded world holds it.
inline OBJ_tdst_GameObject* SCR_pst_ObjectOfKey(uint32_t key)
{
    // The actor codes 1 and 2 are no level keys.
    if (key == 1 || key == 2)
        return nullptr;
    return host::FromAddr32<OBJ_tdst_GameObject>(SCR_ul_ResolveKey(AI_C_Type_Object, key));
}
// The loaded script model of the key; null when none.
inline AI_tdst_Model* SCR_pst_ModelOfKey(uint32_t key)
{
    return host::FromAddr32<AI_tdst_Model>(SCR_ul_ResolveKey(AI_C_Type_Model, key));
}

// Called when the outermost scope opens: a switch of the look-up mode
// (streaming, compiled scripts) forgets every answer.
void SCR_KeyScopeOpened();

// While a key scope is open, the two look-ups above remember what they
// found and answer the same key again without the loader's search, in this
// scope and the next ones, until the loader's tables change (a file loaded
// or freed, a bigfile opened or closed). A routine whose procedures ask the
// same few keys over and over opens one for its frame. Scopes nest.
struct SCR_tdst_KeyScope
{
    SCR_tdst_KeyScope()
    {
        if (SCR_gul_KeyScopeDepth++ == 0)
            SCR_KeyScopeOpened();
    }
    ~SCR_tdst_KeyScope() { SCR_gul_KeyScopeDepth--; }
    SCR_tdst_KeyScope(const SCR_tdst_KeyScope&) = delete;
    SCR_tdst_KeyScope& operator=(const SCR_tdst_KeyScope&) = delete;
};

struct SCR_tdst_ObjectRef
{
    uint32_t ul_Key;
    OBJ_tdst_GameObject* pst_Object = nullptr;
};

// Resolves the routine's references when the running function has not
// resolved them since the last world load. True when it did.
bool SCR_b_RefreshObjects(SCR_tdst_ObjectRef* refs, uint32_t count);
template <uint32_t N> bool SCR_b_RefreshObjects(SCR_tdst_ObjectRef (&refs)[N])
{
    return SCR_b_RefreshObjects(refs, N);
}
