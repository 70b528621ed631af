// Operations of the script built-ins that later issues build.
#include "AIobject.h"

// No script object list exists until the script runtime does.
void AI_RemoveFromObjectList(OBJ_tdst_GameObject*) {}

// Without the script runtime no filter is set up: every object passes.
int32_t AI_OBJTestFlagSet(const OBJ_tdst_GameObject*, uint32_t, uint32_t, uint32_t)
{
    return 1;
}

// Zones come with the built-ins: no object belongs to one before.
#include "AImain.h"

void AI_UpdateObjectZone(OBJ_tdst_GameObject*) {}

// No built-in holds a current object yet; disabling world objects for a
// pause comes with the world built-ins.
void AI_WORDisableObjects(int32_t, uint32_t) {}
void AI_WOREnableObjects(int32_t, uint32_t) {}
void AI_OBJResetCurrent() {}
