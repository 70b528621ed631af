// What the record, registry, behaviours, orders, time factors and tests
// call of their neighbours: the SornMan's movement, grid, weapon and
// body-effect procedures, the model's services and the Combat_Manager's
// stamps, each built in the file of its own part. The few that nothing
// describes further keep a placeholder in SornManPending.cpp that answers
// the neutral value.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Enemy movement and body.
void fn_ArmWeaponHits(OBJ_tdst_GameObject* sornMan);
void fn_DisarmWeaponHits(OBJ_tdst_GameObject* sornMan);
void fn_CreateWeapons(OBJ_tdst_GameObject* sornMan);
void fn_SetStaggerLieTime(OBJ_tdst_GameObject* sornMan);
void fn_SetWeaponGlowMode(OBJ_tdst_GameObject* sornMan, int32_t channel, int32_t mode);
void fn_OpenWound(OBJ_tdst_GameObject* sornMan, int32_t kind);
void fn_StartDeathBodyEffect(OBJ_tdst_GameObject* sornMan);
void fn_ShowStanceAura(OBJ_tdst_GameObject* sornMan);
void fn_SetDissolveBand(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone, float t);
void fn_ClearDissolveBand(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone);
void fn_StartDissolveDeath(OBJ_tdst_GameObject* sornMan);
void fn_StartAbsorbedDeath(OBJ_tdst_GameObject* sornMan);
void fn_SpawnLandingDust(OBJ_tdst_GameObject* sornMan, float speed, float radius);
void fn_PrepareBodyShapes(OBJ_tdst_GameObject* sornMan);
void fn_CancelTeleportRequest(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsPathDone(OBJ_tdst_GameObject* sornMan);
void fn_ComputePath(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* place);
void fn_FollowPath(OBJ_tdst_GameObject* sornMan);
MATH_tdst_Vector fn_PlaceAtNode(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* node);
void fn_MarkOwnGridCell(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsHelping(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsAwayOrTeleporting(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsMainActorCellReserved(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target);
MATH_tdst_Vector fn_GetHoldOffset(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetDefenceFlags(OBJ_tdst_GameObject* sornMan);
void fn_UpdateDestination(OBJ_tdst_GameObject* sornMan);
int32_t fn_bCanFollowLayout(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsTargetAlive(OBJ_tdst_GameObject* sornMan);

// The model's services and the cinematic procedures.
void fn_OnActionItemStart(OBJ_tdst_GameObject* sornMan, int32_t flag);
int32_t fn_bIsCombatBusy(OBJ_tdst_GameObject* sornMan);
int32_t fn_iChooseWaitAction(OBJ_tdst_GameObject* sornMan);
void fn_SetLookPoint(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* point);
void fn_Deactivate(OBJ_tdst_GameObject* sornMan, int32_t atOnce);
int32_t fnb_IsCinematicActor(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* actor);

// The Combat_Manager's target choice (the manager first).
OBJ_tdst_GameObject* fn_FindCombatTarget(OBJ_tdst_GameObject* manager, int32_t zone, OBJ_tdst_GameObject* actor,
                                         const MATH_tdst_Vector* pos, const MATH_tdst_Vector* hold, float angle,
                                         float minZ, float maxZ, int32_t defenceFlags);
