// The SornMan's acts in the world: its weapons and their hits, its grid
// cell and places, its paths, ground and teleport, its movement, its body
// effects, cut down and death, its defence help and the answers it gives
// the Combat_Manager. Each takes the SornMan object first; a query answers
// through its result.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Model of the small breakable objects a body or a blow crushes, and of
// the combat navigation zones.
inline constexpr uint32_t SornMan_C_CrushModel = 0x0800146e;
inline constexpr uint32_t Combat_NavZone = 0x08002881;
// Level objects: the slice beam, the death particle generators.
inline constexpr uint32_t SornMan_C_SliceBeamKey = 0x32003524;
inline constexpr uint32_t SornMan_C_DeathParticlesKey = 0x33000baa;
inline constexpr uint32_t SornMan_C_DeathParticlesKeyA = 0x2e004ed2;
inline constexpr uint32_t SornMan_C_DeathParticlesKeyB = 0x2e004edb;
// Grid cell costs: a wall, and the two bits of a reserved place.
inline constexpr int32_t SornMan_C_CellWall = 0x20;
inline constexpr int32_t SornMan_C_CellPlace = 0x18;
// The largest collections of body contacts and weapon segment contacts.
inline constexpr int32_t SornMan_C_MaxContacts = 25;
// The most objects a collision collection writes.
inline constexpr uint32_t SornMan_C_CollectCapacity = 255;

// Weapons and body contacts.
void fn_CreateWeapons(OBJ_tdst_GameObject* sornMan);
void fn_RemoveWeapons(OBJ_tdst_GameObject* sornMan, int32_t destroy);
void fn_ArmWeaponHits(OBJ_tdst_GameObject* sornMan);
void fn_DisarmWeaponHits(OBJ_tdst_GameObject* sornMan);
void fn_SetWeaponTrails(OBJ_tdst_GameObject* sornMan, int32_t on);
int32_t fn_iGetWeaponChannel(OBJ_tdst_GameObject* sornMan, int32_t bone);
void fn_FeedEffectGenerator(OBJ_tdst_GameObject* sornMan);
int32_t fn_bCrushTouchingObjects(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* reference);
void fn_SetStaggerLieTime(OBJ_tdst_GameObject* sornMan);
void fn_ClearStrikeTargets(OBJ_tdst_GameObject* sornMan);

// Weapon hits.
int32_t fn_CheckWeaponZoneHits(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* weapon,
                               const MATH_tdst_Vector* localPoint);
void fn_ProcessWeaponHit(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object);
void fn_PlayHitSound(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* struck, int32_t kind);
uint32_t SornMan_ul_HitSound(int32_t kind, bool companion);

// Grid occupancy and places.
void fn_UpdateOwnGridCell(OBJ_tdst_GameObject* sornMan);
void fn_MarkOwnGridCell(OBJ_tdst_GameObject* sornMan);
void fn_UnmarkOwnGridCell(OBJ_tdst_GameObject* sornMan);
MATH_tdst_Vector fn_GetBestTargetPosition(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object);
MATH_tdst_Vector fn_FindFreePlaceToward(OBJ_tdst_GameObject* sornMan, float range, const MATH_tdst_Vector* from,
                                        const MATH_tdst_Vector* to);
int32_t fn_bIsMainActorCellReserved(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor);
int32_t fn_bTestMainActorCell(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor);

// Paths, ground and teleport.
int32_t fn_SimplifyPath(OBJ_tdst_GameObject* sornMan, int32_t count);
int32_t fn_bIsCellCrowded(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsPathDone(OBJ_tdst_GameObject* sornMan);
int32_t fn_bCanFollowLayout(OBJ_tdst_GameObject* sornMan);
int32_t fn_SnapToGround(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point,
                        float depth);
int32_t fn_bRayToGroundPoint(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* offset, float height, float factor);
void fn_RequestTeleport(OBJ_tdst_GameObject* sornMan);
void fn_CancelTeleportRequest(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsAwayOrTeleporting(OBJ_tdst_GameObject* sornMan);
void fn_UpdateTeleportRequest(OBJ_tdst_GameObject* sornMan);
int32_t fn_bEngageNearestActor(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object);
void fn_ComputePath(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* destination);
void fn_FollowPath(OBJ_tdst_GameObject* sornMan);
void fn_ComputeTeleportTarget(OBJ_tdst_GameObject* sornMan);
void fn_KeepOffGridWalls(OBJ_tdst_GameObject* sornMan);

// Movement.
void fn_UpdateMoveStatus(OBJ_tdst_GameObject* sornMan);
void fn_UpdateSideStep(OBJ_tdst_GameObject* sornMan);
void fn_UpdateDestination(OBJ_tdst_GameObject* sornMan);

// Behaviour helpers of the states.
void fn_ShowActor(OBJ_tdst_GameObject* sornMan);
// Into a cinematic (the short one keeps the fight's state) and back out.
void fn_StartCinematic(OBJ_tdst_GameObject* sornMan);
void fn_StartShortCinematic(OBJ_tdst_GameObject* sornMan);
void fn_EndCinematic(OBJ_tdst_GameObject* sornMan);
void fn_SetSightBlend(OBJ_tdst_GameObject* sornMan, float blend);
void fn_Appear(OBJ_tdst_GameObject* sornMan);

// Body effects.
void fn_ArmBodyHit(OBJ_tdst_GameObject* sornMan);
void fn_OpenWound(OBJ_tdst_GameObject* sornMan, int32_t kind);
void fn_UpdateWoundChannels(OBJ_tdst_GameObject* sornMan);
void fn_StopWoundChannels(OBJ_tdst_GameObject* sornMan);
void fn_ResetFinishedChannels(OBJ_tdst_GameObject* sornMan);
void fn_SetWeaponGlowMode(OBJ_tdst_GameObject* sornMan, int32_t channel, int32_t mode);
void fn_UpdateWeaponGlow(OBJ_tdst_GameObject* sornMan);
void fn_StopWeaponGlow(OBJ_tdst_GameObject* sornMan);
void fn_SetDissolveBand(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone, float t);
void fn_SetClampedDissolveBand(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone, float t);
void fn_ClearDissolveBand(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone);
void fn_StartDissolveDeath(OBJ_tdst_GameObject* sornMan);
void fn_StartAbsorbedDeath(OBJ_tdst_GameObject* sornMan);
void fn_UpdateAppearEffect(OBJ_tdst_GameObject* sornMan);
void fn_StopAppearEffect(OBJ_tdst_GameObject* sornMan);
void fn_StartGhost(OBJ_tdst_GameObject* sornMan);
void fn_UpdateGhost(OBJ_tdst_GameObject* sornMan);
void fn_EndGhost(OBJ_tdst_GameObject* sornMan);
void fn_ShortenGhost(OBJ_tdst_GameObject* sornMan);
void fn_StartTeleportFlash(OBJ_tdst_GameObject* sornMan);
void fn_UpdateScreenFlash(OBJ_tdst_GameObject* sornMan);
void fn_ClearScreenFlash(OBJ_tdst_GameObject* sornMan);
void fn_SpawnLandingDust(OBJ_tdst_GameObject* sornMan, float speed, float radius);
void fn_UpdateBodySway(OBJ_tdst_GameObject* sornMan);
void fn_ShowStanceAura(OBJ_tdst_GameObject* sornMan);
void fn_HideStanceAura(OBJ_tdst_GameObject* sornMan);

// Cut down, body shapes and death effects.
void fn_ShareBoneMaterials(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
void fn_HideShapeBones(OBJ_tdst_GameObject* sornMan, int32_t set, OBJ_tdst_GameObject* object);
void fn_StartSliceBeam(OBJ_tdst_GameObject* sornMan, int32_t kind);
void fn_UpdateSliceBeam(OBJ_tdst_GameObject* sornMan);
void fn_StopSliceBeam(OBJ_tdst_GameObject* sornMan);
void fn_SetupSliceDissolve(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone);
void fn_SpawnDeathParticles(OBJ_tdst_GameObject* sornMan, int32_t channel);
void fn_DieInPlace(OBJ_tdst_GameObject* sornMan);
// 1000 when every destruction let the frame go on.
int32_t fn_DestroyAttachedObjects(OBJ_tdst_GameObject* sornMan);
// The cut kind of a cut down: 3 for the behaviours cut upright, else by
// the attacker's side (5 from straight ahead or behind).
int32_t SornMan_i_CutKind(int32_t behaviourId, const MATH_tdst_Vector& sight, const MATH_tdst_Vector& toAttacker);

// Defence help and the model's answers.
int32_t fn_bIsHelpAvailable(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsHelping(OBJ_tdst_GameObject* sornMan);
void fn_SetHelpAvailable(OBJ_tdst_GameObject* sornMan);
void fn_SetHelpBusy(OBJ_tdst_GameObject* sornMan);
void fn_ClearHelp(OBJ_tdst_GameObject* sornMan);
void fn_StartDefenceHelp(OBJ_tdst_GameObject* sornMan, int32_t mask);
void fn_ResetComboStep(OBJ_tdst_GameObject* sornMan);
void fn_StartNoBlockTime(OBJ_tdst_GameObject* sornMan, float seconds);
int32_t fn_iGetNearZoneMark(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsTargetInMoveWay(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetDefenceFlags(OBJ_tdst_GameObject* sornMan);
MATH_tdst_Vector fn_GetHoldOffset(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsTargetAlive(OBJ_tdst_GameObject* sornMan);
void fn_ClearStatusBit40000(OBJ_tdst_GameObject* sornMan);
void fn_ClearStatusBits48000(OBJ_tdst_GameObject* sornMan);
int32_t fn_bCanApproachTarget(OBJ_tdst_GameObject* sornMan);
int32_t fn_iGetSornManSide(OBJ_tdst_GameObject* sornMan);
int32_t fn_iGetSornManReactionCode(OBJ_tdst_GameObject* sornMan);
MATH_tdst_Vector fn_GetSornManAimPosition(OBJ_tdst_GameObject* sornMan);
int32_t fn_iGetSornManLifePoints(OBJ_tdst_GameObject* sornMan);
int32_t fn_iGetSornManCombatFlags(OBJ_tdst_GameObject* sornMan);

// The deactivation: dormant, forceless, zones off, hidden unless at once,
// the attached objects destroyed, the tracks stopped and the removal state
// on track 2 (at once: its removal time set 15 s back).
void fn_Deactivate(OBJ_tdst_GameObject* sornMan, int32_t atOnce);
// Seconds a teleport keeps the actor hidden at the target distance.
float SornMan_f_HiddenTime(float targetDistance);
