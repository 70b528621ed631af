// Operations of modifier types that are not built yet.
#include "MDFprivate.h"

// Graphic types have no after-load entry yet: nothing to run on the
// materials of particle generators.
void MDF_AfterLoadAttachedObjects(OBJ_tdst_GameObject*) {}
