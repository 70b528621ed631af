// Stand-ins for what the interactive objects ask of the engine: the
// objects a zone test collects, the fathers of the objects that hang from
// others, the world's portals and the objects' actions.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct OBJ_tdst_GameObject;

namespace worldstub
{
// What AI_COLCollectObjects answers, first object first.
extern std::vector<OBJ_tdst_GameObject*> Collected;
// Father of each child (AI_OBJGetFatherIfChild); null for the others.
extern std::map<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*> Fathers;
// Portals added (object, and the count of its list) and removed.
extern std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> PortalsAdded;
extern std::vector<OBJ_tdst_GameObject*> PortalsRemoved;
// The action each object plays (AI_ACTSetAction), whether its main player
// is done, and its current action item.
extern std::map<OBJ_tdst_GameObject*, int32_t> Actions;
// Every action set, in order.
extern std::vector<std::pair<OBJ_tdst_GameObject*, int32_t>> ActionsSet;
extern bool PlayerDone;
extern int32_t Item;
void Reset();
} // namespace worldstub
