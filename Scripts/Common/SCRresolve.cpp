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
} // namespace

OBJ_tdst_GameObject* SCR_pst_ObjectOfKey(uint32_t key)
{
    // The actor codes 1 and 2 are no level keys.
    if (key == 1 || key == 2)
        return nullptr;
    return host::FromAddr32<OBJ_tdst_GameObject>(ResolveOrNone(AI_C_Type_Object, key));
}

AI_tdst_Model* SCR_pst_ModelOfKey(uint32_t key)
{
    return host::FromAddr32<AI_tdst_Model>(ResolveOrNone(AI_C_Type_Model, key));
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
