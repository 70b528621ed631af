// Private to the level scripts' routines.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Enables or disables every modifier of the type on the object (type -1:
// every type).
void LEV_SetModifiersOfType(OBJ_tdst_GameObject* object, int32_t type, bool enable);

// The pulse-request object's variables when its buffer holds the whole
// table (its size comes from level data); null otherwise.
char* LEV_pc_PulseVars(OBJ_tdst_GameObject* object);
