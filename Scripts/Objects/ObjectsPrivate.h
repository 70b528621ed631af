// Private to the interactive objects' routines: bounded access to another
// object's variables (offsets come from other models' data).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The bytes at the offset of the object's variables buffer; null without an
// instance or when the buffer ends before them. Actor codes are resolved.
char* IO_pc_ObjectVar(OBJ_tdst_GameObject* object, uint32_t offset, uint32_t bytes);
