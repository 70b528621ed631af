// A lever's linked object that takes no message: the lever refreshes it.
#include "LinkedObjects.h"
#include "ObjectVars.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"

namespace
{
constexpr SCR_tdst_Var Linked_Vars[] = {{"mi_Parts", 16, SCR_C_Int}, {"mi_Pending148", 148, SCR_C_Int}};
static_assert(!SCR_b_VarsOverlap(Linked_Vars));
} // namespace

void fn_RefreshLinkedObject(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    int32_t* pending = GameFlow_pObjectVar<int32_t>(self, Linked_Vars[1]);
    const int32_t* parts = GameFlow_pObjectVar<int32_t>(self, Linked_Vars[0]);
    // An object whose variables end before these is no linked object.
    if (!pending || !parts)
        return;
    *pending = 0;
    if (*parts)
        fn_SetPartsFlag(self, 1);
    else
        fn_UpdateLinkedState(self);
}
