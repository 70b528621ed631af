/*
 * Storage for the five pointers of the running context, null until something sets them.
 */
#include "AIcontext.h"

AI_tdst_Function* AI_gpst_CurrentFunction = nullptr;
AI_tdst_Instance* AI_gpst_CurrentInstance = nullptr;
AI_tdst_Instance* AI_gpst_TargetInstance = nullptr;
OBJ_tdst_GameObject* AI_gpst_CurrentGameObject = nullptr;
OBJ_tdst_GameObject* AI_gpst_TargetGameObject = nullptr;
