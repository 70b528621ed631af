// The world's object tables and its per-frame object passes.
#pragma once

#include <cstdint>

#include "Math/TABles.h"

struct WOR_tdst_World;
struct WOR_tdst_View;
struct OBJ_tdst_GameObject;

void WOR_AddObjectToTables(WOR_tdst_World* world, OBJ_tdst_GameObject* object, uint32_t value);
// The same without the search of the all-objects table, for callers that
// know the answer: an object the table lists already, or one it does not list.
void WOR_AddListedObjectToTables(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
void WOR_AddNewObjectToTables(WOR_tdst_World* world, OBJ_tdst_GameObject* object, uint32_t value);
void WOR_MarkObjectsPresent(WOR_tdst_World* world);
void WOR_ReleaseObjectsPresence(WOR_tdst_World* world);
void WOR_AddModifierObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void WOR_RebuildLateHierarchy(TAB_tdst_Table* table);
void WOR_SortScriptTable(TAB_tdst_Table* table);
void WOR_UpdateHierarchy(WOR_tdst_World* world);
void WOR_UpdateHierarchyLate(WOR_tdst_World* world);

// Views of every loaded world that film the object lose it (it is going).
void WOR_ForgetCamera(const OBJ_tdst_GameObject* object);

// Attaches an object made at run time, which no table of the world lists yet,
// to a world (its tables and its world pointer).
void WOR_AttachObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
