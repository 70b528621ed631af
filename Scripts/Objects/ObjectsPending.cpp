// Interactive-object procedures whose models are not built yet: they
// answer as with no linked object and keep nothing.
#include "IOManager.h"

void fn_bAnyLinkedSwitchOn(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = 0;
}
