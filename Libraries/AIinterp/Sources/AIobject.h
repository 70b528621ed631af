// What the object code asks of the script runtime.
#pragma once

#include <cstdint>

struct AI_tdst_Instance;
struct OBJ_tdst_GameObject;

// The two main actors (hero and companion); null when none.
extern OBJ_tdst_GameObject* AI_gapst_MainActors[2];

void AI_FreeInstance(AI_tdst_Instance* instance);
AI_tdst_Instance* AI_DuplicateInstance(AI_tdst_Instance* source, OBJ_tdst_GameObject* owner);
// Callback 0-8 of the object; 1 when it ran.
int32_t AI_RunCallback(OBJ_tdst_GameObject* object, int32_t callback);
void AI_RemoveDelayedMessages(OBJ_tdst_GameObject* object);
// Takes the object out of the script object list that holds it.
void AI_RemoveFromObjectList(OBJ_tdst_GameObject* object);
// Forgets every script sector (a world list loaded, a world reset).
void AI_ClearSectors();

// Loader callback of script instances.
uint32_t AI_ul_CallbackLoadInstance(uint32_t position);
void AI_PrepareInstance(AI_tdst_Instance* instance);
void AI_ReinitInstance(AI_tdst_Instance* instance, int32_t code);

// Raised by every world-list load and merge; compiled scripts re-resolve
// their keys against it.
extern uint32_t AI_gul_WorldLoadCounter;
// Loads the script instance of the key (the universe at boot); null when none.
AI_tdst_Instance* AI_LoadInstanceByKey(uint32_t key);

// The script object filter: 1 when the object's flag set of the kind passes
// the mask and the exclusion mask.
int32_t AI_OBJTestFlagSet(const OBJ_tdst_GameObject* object, uint32_t kind, uint32_t mask, uint32_t exclusion);
