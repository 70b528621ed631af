// Private to the pulse-request object's routines.
#pragma once

struct OBJ_tdst_GameObject;

// Level effect id 3: every modifier of the target, by the built-in's flag 1.
void LEV_EnableAllModifiers(OBJ_tdst_GameObject* target);
