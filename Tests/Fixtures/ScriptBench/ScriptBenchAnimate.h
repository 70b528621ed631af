// Actions on script-bench objects: an action kit of looping one-item
// actions (one skeleton bone), and the playing action marked as run out.
#pragma once

#include "ScriptBench.h"

#include <initializer_list>

namespace fix
{
// Gives the object the kit, the first action playing; false when the
// object takes no animation.
bool AnimateLooping(ScriptBench& bench, OBJ_tdst_GameObject* object, std::initializer_list<uint32_t> actions);
void FinishAction(OBJ_tdst_GameObject* object);
} // namespace fix
