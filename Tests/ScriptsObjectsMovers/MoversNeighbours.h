// Recording stand-ins for what the movers and zones ask of the hero, the
// rewind manager, the world and the screen effects.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>
#include <utility>
#include <vector>

struct OBJ_tdst_GameObject;

namespace movers
{
// What AI_COLCollectObjectsInZone answers.
extern std::vector<OBJ_tdst_GameObject*> InZone;
// Holds of each rewind cut, oldest first.
extern std::vector<float> RewindCuts;
// Heroes teleported and where to.
extern std::vector<std::pair<OBJ_tdst_GameObject*, MATH_tdst_Vector>> Teleports;
// Objects moved into the world of another.
extern std::vector<std::pair<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>> WorldChanges;
// First values of the screen effects restarted.
extern std::vector<int32_t> EffectResets;
void Reset();
} // namespace movers
