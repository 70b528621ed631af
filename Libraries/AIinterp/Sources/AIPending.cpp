// Operations of the script built-ins that later issues build.
#include "AIobject.h"

// No script object list exists until the script runtime does.
void AI_RemoveFromObjectList(OBJ_tdst_GameObject*) {}

// Message boxes come with the script messages: until then nothing listens.
#include "AImsg.h"
void AI_MSGSendTypeIdParam(OBJ_tdst_GameObject*, int32_t, int32_t, int32_t) {}

// Zones come with the built-ins: no object belongs to one before.
#include "AImain.h"

void AI_UpdateObjectZone(OBJ_tdst_GameObject*) {}

// The object built-ins keep no per-frame state before they exist.
void AI_ClearObjectFrameState() {}

// No built-in holds a current object yet; disabling world objects for a
// pause comes with the world built-ins.
void AI_WORDisableObjects(int32_t, uint32_t) {}
void AI_WOREnableObjects(int32_t, uint32_t) {}
void AI_OBJResetCurrent() {}
