// Operations of the script built-ins that later issues build.
#include "AIobject.h"

#include "AImain.h"

// No built-in holds a current object yet; disabling world objects for a
// pause comes with the world built-ins.
void AI_WORDisableObjects(int32_t, uint32_t) {}
void AI_WOREnableObjects(int32_t, uint32_t) {}
void AI_OBJResetCurrent() {}
