// Modifiers and groups are built by a later issue: no list holds a modifier
// until then.
#include "MDFmodifier.h"

uint32_t MDF_ul_ListFlags(const MDF_tdst_Modifier*)
{
    return 0;
}
void MDF_CopyModifierList(OBJ_tdst_GameObject*, const OBJ_tdst_GameObject*) {}
void MDF_DestroyModifierList(OBJ_tdst_GameObject*) {}
void GRP_ObjDetachGroup(OBJ_tdst_GameObject*) {}
