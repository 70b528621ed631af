// Level references of compiled routines. A routine keeps the keys it uses
// in a cache of its own and resolves them again only when a world list was
// loaded since its last call. A key that the loaded worlds lack reads as
// none, never as the loader's "not loaded" word.
#pragma once

#include <cstdint>

struct AI_tdst_Function;
struct AI_tdst_Model;
struct OBJ_tdst_GameObject;

// The level object of the key; null when no loaded world holds it.
OBJ_tdst_GameObject* SCR_pst_ObjectOfKey(uint32_t key);
// The loaded script model of the key; null when none.
AI_tdst_Model* SCR_pst_ModelOfKey(uint32_t key);

// While a key scope is open, the two look-ups above remember what they
// found and answer the same key again without the loader's search, in this
// scope and the next ones, until the loader's tables change (a file loaded
// or freed, a bigfile opened or closed). A routine whose procedures ask the
// same few keys over and over opens one for its frame. Scopes nest.
struct SCR_tdst_KeyScope
{
    SCR_tdst_KeyScope();
    ~SCR_tdst_KeyScope();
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
