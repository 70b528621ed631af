// Private to the Spawner's routines: variable access and the level objects
// they share.
#pragma once

#include "Ptr32.h"
#include "SpawnerVars.h"

struct OBJ_tdst_GameObject;

#define SPW_INT(vars, name, ...) (*SCR_pVar<int32_t>(vars, SpawnerVar(name) __VA_OPT__(, ) __VA_ARGS__))
#define SPW_FLOAT(vars, name, ...) (*SCR_pVar<float>(vars, SpawnerVar(name) __VA_OPT__(, ) __VA_ARGS__))
#define SPW_OBJ(vars, name, ...) (*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(vars, SpawnerVar(name) __VA_OPT__(, ) __VA_ARGS__))

// The combat manager, the Global object and the camera, resolved once per
// world load.
OBJ_tdst_GameObject* Spawner_pst_CombatManager();
OBJ_tdst_GameObject* Spawner_pst_Global();
OBJ_tdst_GameObject* Spawner_pst_Camera();
// The entry count from the data, bounded by the entry arrays.
int32_t Spawner_i_Entries(char* vars);
// The saved-state integer of the spawner's variables.
int32_t Spawner_i_StateWord(char* vars);
// The end-of-fight shot when no entry is left.
void fn_SpawnerEndCamera(OBJ_tdst_GameObject* spawner);
