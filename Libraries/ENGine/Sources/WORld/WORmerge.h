// Turning freshly read worlds into working ones: loading a world by key,
// preparing and attaching its objects, merging it into the super world,
// removing it again and starting the loaded objects.
#pragma once

#include <cstdint>

struct WOR_tdst_World;
struct OBJ_tdst_GameObject;

// A world of its own, its objects prepared and attached (and started when
// asked): the loaded world when the key is loaded already, null for key -1
// or a rejected world file.
WOR_tdst_World* WOR_LoadWorld(uint32_t key, int32_t initObjects);
// A world whose objects are prepared and attached to it for a later merge;
// null for a rejected world file.
WOR_tdst_World* WOR_LoadWorldForMerge(uint32_t key);
void WOR_PrepareLoadedObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object, int32_t init, int32_t attach);
// With add set the object first enters the world's tables.
void WOR_AttachObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object, int32_t add);
// An attach or add value for an object the world's all-objects table lists
// already: it joins the other tables without a search of that one.
constexpr int32_t WOR_C_AddListed = 2;
// An add value for an object that no table of the world lists yet (one made at
// run time): it joins every table without a search.
constexpr int32_t WOR_C_AddNew = 3;
void MergeWorld(WOR_tdst_World* superWorld, WOR_tdst_World* world);
void WOR_RemoveWorld(WOR_tdst_World* superWorld, WOR_tdst_World* world);
// Starts every object of the world not started yet.
void WOR_InitLoadedObjects(WOR_tdst_World* world);
void WOR_ReleaseDisplayRefs(WOR_tdst_World* world);
