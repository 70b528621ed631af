// Companion procedures whose behaviour is not built yet: they change
// nothing.
#include "CompanionProcs.h"

void fn_SetCombatAllowed(OBJ_tdst_GameObject*, int32_t) {}
