// Procedures of the flying creature, its dissolving copy and the network
// glider, run on the object given first.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Set-up: shown, and on the first call its defaults and the ambient light
// of the ground below.
void fn_SornFlyerSetupAmbient(OBJ_tdst_GameObject* flyer);
// Steering: the new speed toward the point (also written into *speed), the
// plain seek step, the wing beat, the flat squared distance (999.0 unless
// the hero is on a rope or ledge).
void fn_SornFlyerSteerTo(OBJ_tdst_GameObject* flyer, MATH_tdst_Vector* out, const MATH_tdst_Vector* target,
                         MATH_tdst_Vector* speed);
void fn_SornFlyerSeekVector(OBJ_tdst_GameObject* flyer, MATH_tdst_Vector* out, const MATH_tdst_Vector* target);
void fn_SornFlyerUpdateWingBeat(OBJ_tdst_GameObject* flyer);
void fn_SornFlyerFlatDistance2(OBJ_tdst_GameObject* flyer, float* out, const MATH_tdst_Vector* point);
// Into another state, with its mode, code, timers and action.
void fn_SornFlyerStartNetFlight(OBJ_tdst_GameObject* flyer);
void fn_SornFlyerStartApproach(OBJ_tdst_GameObject* flyer);
void fn_SornFlyerResumeNetFlight(OBJ_tdst_GameObject* flyer);
void fn_SornFlyerStartHarass(OBJ_tdst_GameObject* flyer);
void fn_SornFlyerStartStrikeBack(OBJ_tdst_GameObject* flyer);
void fn_SornFlyerStartCircle(OBJ_tdst_GameObject* flyer);
void fn_SornFlyerStartStrikeFront(OBJ_tdst_GameObject* flyer);
// Thrown back by a counter.
void fn_SornFlyerRepulse(OBJ_tdst_GameObject* flyer);
// Places near the hero: the group's (zero when none is the actor's) and
// the creature's own choice.
void fn_GetGroupPlace(OBJ_tdst_GameObject* group, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor);
void fn_GetGroupPlaceByHeroClass(OBJ_tdst_GameObject* group, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor);
void fn_SornFlyerGetAttackPlace(OBJ_tdst_GameObject* flyer, MATH_tdst_Vector* out);
// The owning group told and forgotten; out of play for good.
void fn_SornFlyerRelease(OBJ_tdst_GameObject* flyer);
void fnv_Flyer_Remove(OBJ_tdst_GameObject* flyer);
// Wounds and impact particles by impact kind; the per-frame fades; the
// effects' set-up (answers the dissolve flag call).
void fn_SornFlyerImpactParticles(OBJ_tdst_GameObject* flyer, int32_t kind);
void fn_SornFlyerOpenWound(OBJ_tdst_GameObject* flyer, int32_t kind);
void fn_SornFlyerUpdateWounds(OBJ_tdst_GameObject* flyer);
int32_t fn_SornFlyerInitEffects(OBJ_tdst_GameObject* flyer);
// Messages: hits, spawn commands, switch messages.
void fn_SornFlyerHurt(OBJ_tdst_GameObject* flyer, int32_t* handled, const AI_tdst_Message* message);
void fn_SornFlyerSpawnerMessage(OBJ_tdst_GameObject* flyer, int32_t* out, const AI_tdst_Message* message);
void fn_AcceptSwitchMessage(OBJ_tdst_GameObject* object, int32_t* handled, const AI_tdst_Message* message);
// The objects hit by the current attack: cleared, and the attack zone's
// test (out = the count).
void fn_ResetWeaponHits(OBJ_tdst_GameObject* flyer);
void fn_CheckForWeaponCollision(OBJ_tdst_GameObject* flyer, int32_t* out);
// Whether the hero stands in the trigger zones of the flyer's group.
void fn_bIsHeroInGroupZones(OBJ_tdst_GameObject* flyer, int32_t* out);

// The copy: variable +4 of any instance, and the time-factor requests.
void fn_SetInstanceVar4(OBJ_tdst_GameObject* object, float value);
void fn_UpdateCorpseTimeFactors(OBJ_tdst_GameObject* corpse);

// The glider's orders (550 and 527), its steering step and its flight action and flap rate.
void fn_FlyerProcessOrder(OBJ_tdst_GameObject* glider, int32_t* out, const AI_tdst_Message* message);
void fn_FlyerSteer(OBJ_tdst_GameObject* glider, MATH_tdst_Vector* out, const MATH_tdst_Vector* target);
void fn_FlyerAnimate(OBJ_tdst_GameObject* glider);
