// Procedures of the game interface manager (the heads-up display) that the
// menus, the map change, the hint manager and the hero's scripts call. Each
// takes the manager object first and runs on its instance.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The nested hide count: only the first hide and the last show act, and
// every hide wants one show.
void fn_ActivateInterface(OBJ_tdst_GameObject* manager);
void fn_DeactivateInterface(OBJ_tdst_GameObject* manager);
// Starts the animation or sound of a counter change of the kind 0-8.
void fn_UpdateHudGauges(OBJ_tdst_GameObject* manager, int32_t kind);
// Copies the hero's counters and draws every element; immediate writes the
// values at once instead of animating them.
void fn_RefreshInterface(OBJ_tdst_GameObject* manager, int32_t immediate);
// The opacity of the display for this frame, written to both effects.
void fn_UpdateInterfaceFade(OBJ_tdst_GameObject* manager);
// 1 when nothing hides the display and it is not waiting to come back.
void fn_bIsInterfaceActive(OBJ_tdst_GameObject* manager, int32_t* out);
// current moved by step toward target; the target once within a step.
void fn_fApproachValue(OBJ_tdst_GameObject* manager, float* out, float current, float target, float step);
float Interface_f_Approach(float current, float target, float step);

// The drawing procedures of the display's elements.
void fn_DrawLifeBar(OBJ_tdst_GameObject* manager, int32_t immediate);
void fn_DrawRewindGauge(OBJ_tdst_GameObject* manager);
void fn_DrawTankFrames(OBJ_tdst_GameObject* manager);
void fn_DrawTankFills(OBJ_tdst_GameObject* manager, int32_t immediate);
void fn_DrawIndicator(OBJ_tdst_GameObject* manager);
void fn_DrawStepCells(OBJ_tdst_GameObject* manager, int32_t immediate);
void fn_DrawStepCapacity(OBJ_tdst_GameObject* manager);
void fn_HideGauges(OBJ_tdst_GameObject* manager);
void fn_RestartGaugeAnimations(OBJ_tdst_GameObject* manager);

// A hero procedure: 1 when the hero asks for the display or stands beside
// an active save object.
void fn_bWantsInterfaceShown(OBJ_tdst_GameObject* hero, int32_t* out);
