// Level procedures whose behaviour is not built yet: each reports the call
// and changes nothing. Each goes when its behaviour is built.
#include "AIhook.h"
#include "LinkedObjects.h"

// The linked objects' own states (puzzle models) are not built.
void fn_UpdateLinkedState(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_UpdateLinkedState", object, {});
}
