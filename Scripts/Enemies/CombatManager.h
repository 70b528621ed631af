// The Combat_Manager's procedures that other models call.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    Combat_C_ManagerKey = 0x08002717,
};

// Registers an actor with the manager: kind 2 a target. 0 when refused
// (the list is full).
int32_t fn_RegisterCombatActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t kind);
// Records the actor that started slow motion and whether it runs.
void fn_SetSlowMotionActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t on);
// 1 while the manager's slow motion runs; 1 while a hero power runs.
int32_t fn_bIsSlowMotionActive(OBJ_tdst_GameObject* manager);
int32_t fn_bIsHeroPowerActive(OBJ_tdst_GameObject* manager);
