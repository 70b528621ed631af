// Companion procedures that other models call on the companion object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// 1 while the companion's countdown gauge is to be shown.
void fn_bIsCompanionGaugeShown(OBJ_tdst_GameObject* companion, int32_t* out);
// The companion's counter (counts down from 5 while her countdown runs).
void fn_iGetCounterValue(OBJ_tdst_GameObject* companion, int32_t* out);
// The companion drops the object as her combat target.
void fn_ForgetCombatTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
