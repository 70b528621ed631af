// Stand-ins for what the interactive objects ask of the collision and
// object hierarchy: the objects a zone test collects, and the fathers of
// the objects that hang from others.
#pragma once

#include <map>
#include <vector>

struct OBJ_tdst_GameObject;

namespace worldstub
{
// What AI_COLCollectObjects answers, first object first.
extern std::vector<OBJ_tdst_GameObject*> Collected;
// Father of each child (AI_OBJGetFatherIfChild); null for the others.
extern std::map<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*> Fathers;
void Reset();
} // namespace worldstub
