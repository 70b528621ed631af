// Keys of level objects and models resolved for compiled routines.
#include "SCRresolve.h"

#include "AIcontext.h"
#include "AIload.h"
#include "AIlinktable.h"
#include "LOAdefs.h"
#include "Ptr32.h"

namespace
{
uint32_t ResolveOrNone(uint32_t type, uint32_t key)
{
    const uint32_t value = AI_ResolveReference(type, key);
    return value == LOA_C_NotLoaded ? 0 : value;
}

// The keys an open scope remembers, one per place by the key's bits (a
// frame asks only a few; a key that takes another's place is asked again).
// The scope's stamp marks the places filled since it opened.
struct Remembered
{
    uint32_t ul_Stamp, ul_Type, ul_Key, ul_Value;
};
constexpr uint32_t RememberedKeys = 16;
Remembered s_ast_Remembered[RememberedKeys];
uint32_t s_ul_Stamp = 0;
uint32_t s_ul_ScopeDepth = 0;

uint32_t Resolve(uint32_t type, uint32_t key)
{
    if (s_ul_ScopeDepth == 0)
        return ResolveOrNone(type, key);
    Remembered& r = s_ast_Remembered[(key ^ (key >> 4) ^ type) % RememberedKeys];
    if (r.ul_Stamp != s_ul_Stamp || r.ul_Key != key || r.ul_Type != type)
        r = {s_ul_Stamp, type, key, ResolveOrNone(type, key)};
    return r.ul_Value;
}
} // namespace

SCR_tdst_KeyScope::SCR_tdst_KeyScope()
{
    if (s_ul_ScopeDepth++ != 0)
        return;
    // A new stamp forgets every place; when the stamp wraps round to 0 the
    // places are emptied, so that no old stamp can match again.
    if (++s_ul_Stamp == 0)
    {
        for (Remembered& r : s_ast_Remembered)
            r = {};
        s_ul_Stamp = 1;
    }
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
