// The small models' routines under their own names: each is the routine of
// the model it is (SmallEnemyModels.cpp says which).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

int32_t SmallEnemyModels_A_Start();
int32_t SmallEnemyModels_A_Messages();
int32_t SmallEnemyModels_A_Wait();
// The state word into the record of its owner key (none for key -1).
void fn_SaveStateWord(OBJ_tdst_GameObject* object);

int32_t SmallEnemyModels_B_Messages();
int32_t SmallEnemyModels_B_State3();
int32_t SmallEnemyModels_B_State4();
int32_t SmallEnemyModels_B_TimedState();
int32_t SmallEnemyModels_B_SetHero();
int32_t SmallEnemyModels_B_Watch();
int32_t SmallEnemyModels_B_Unwatch();
