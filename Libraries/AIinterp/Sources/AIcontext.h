// The interpreter's context: what runs now and on which object.
#pragma once

#include <cstdint>

struct AI_tdst_Function;
struct AI_tdst_Instance;
struct OBJ_tdst_GameObject;

extern AI_tdst_Function* AI_gpst_CurrentFunction;
extern AI_tdst_Instance* AI_gpst_CurrentInstance;
extern AI_tdst_Instance* AI_gpst_TargetInstance;
extern OBJ_tdst_GameObject* AI_gpst_CurrentGameObject;
extern OBJ_tdst_GameObject* AI_gpst_TargetGameObject;
