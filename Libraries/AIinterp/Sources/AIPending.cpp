// Operations of the script built-ins that later issues build.
#include "AIobject.h"

#include "AImain.h"

// No built-in holds a current object yet.
void AI_OBJResetCurrent() {}
