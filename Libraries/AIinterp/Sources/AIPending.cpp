// Operations of the script built-ins that later issues build.
#include "AIobject.h"

// No script object list exists until the script runtime does.
void AI_RemoveFromObjectList(OBJ_tdst_GameObject*) {}


// Zones come with the built-ins: no object belongs to one before.
#include "AImain.h"

void AI_UpdateObjectZone(OBJ_tdst_GameObject*) {}

// No built-in holds a current object yet; disabling world objects for a
// pause comes with the world built-ins.
void AI_WORDisableObjects(int32_t, uint32_t) {}
void AI_WOREnableObjects(int32_t, uint32_t) {}
void AI_OBJResetCurrent() {}
