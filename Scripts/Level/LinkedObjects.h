// Level objects made of two parts (their objects at byte offsets 396 and
// 368), as levers and puzzle objects link them.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Sets (on) or clears flag 0x20 of the flag word (offset 16) of the
// object's two parts.
void fn_SetPartsFlag(OBJ_tdst_GameObject* object, int32_t on);
// Evaluates the linked object's state again.
void fn_UpdateLinkedState(OBJ_tdst_GameObject* object);
