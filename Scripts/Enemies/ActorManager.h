// The Actor_Manager's procedures that other models call.
#pragma once

#include "Math/MATHstruct.h"
#include "Ptr32.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    Actor_C_ManagerKey = 0x080003b6,
};

// Adds the actor to the active list of its type (0-2): never twice, and
// not beyond the 50 entries of a list.
void fn_AddActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t type);
// Takes the actor off the list of its type; the last entry fills its place.
void fn_RemoveActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t type);
// The level's flag word: flag n is bit n modulo 32. Loaded from and saved
// into the record of the registry's owner key (none for key -1).
void fn_SetActorManagerFlag(OBJ_tdst_GameObject* manager, int32_t bit, int32_t value);
void fn_LoadActorManagerFlags(OBJ_tdst_GameObject* manager);
void fn_SaveActorManagerFlags(OBJ_tdst_GameObject* manager);
// The active list of the type (0-2): how many, and entry i (none outside).
int32_t fn_iGetActiveActorCount(OBJ_tdst_GameObject* manager, int32_t type);
OBJ_tdst_GameObject* fn_pst_GetActiveActor(OBJ_tdst_GameObject* manager, int32_t type, int32_t i);
// The same list in place, for a caller that reads every entry: *count
// entries as stored; none and 0 where the count would be 0. Valid until
// the list changes.
const Ptr32<OBJ_tdst_GameObject>* fn_pst_ActiveActors(OBJ_tdst_GameObject* manager, int32_t type, int32_t* count);
// The nearest actor of the type (type 1: enemies not out of the fight).
OBJ_tdst_GameObject* fn_GetNearestActor(OBJ_tdst_GameObject* manager, int32_t type, OBJ_tdst_GameObject* actor);
// The nearest visible actor within the distance and the angle of the
// direction.
OBJ_tdst_GameObject* fn_GetBestActorInCone(OBJ_tdst_GameObject* manager, int32_t type, OBJ_tdst_GameObject* actor,
                                           const MATH_tdst_Vector* direction, float angle, float distance);
// The nearest visible actor within the distance, a busy one only when no
// idle one qualifies nearer.
OBJ_tdst_GameObject* fn_GetBestActorInRange(OBJ_tdst_GameObject* manager, int32_t type, OBJ_tdst_GameObject* actor,
                                            float distance);
// The enemy the companion is to fight; none when there is none.
OBJ_tdst_GameObject* fno_ChooseCompanionTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* companion);
// The enemy the companion (main actor 1) should deal with: none, an enemy,
// or the companion herself to keep her current choice.
OBJ_tdst_GameObject* fn_GetCompanionTarget(OBJ_tdst_GameObject* registry);
// The best actor of the list to aim at from the actor along the direction,
// within the half angle and range; out = none when there is none.
void fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, int32_t list,
                                    OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* current,
                                    const MATH_tdst_Vector* direction, float halfAngle, float range, int32_t context);
// The nearest actor of the list (1 enemies) within the radius of the actor;
// none when there is none.
OBJ_tdst_GameObject* fno_GetNearestActor(OBJ_tdst_GameObject* manager, int32_t list, OBJ_tdst_GameObject* actor,
                                         float radius);

// Writes the manager's flag word masked with the bit (nonzero when set).
void fn_bTestActorManagerFlag(OBJ_tdst_GameObject* manager, int32_t* out, int32_t bit);
// Sends every active actor of the three lists whose position lies inside
// the source's bounding volume the message the source's
// fn_BuildHurtMessage builds for it; answers how many were hit.
int32_t fn_iHurtActorsInVolume(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* source);
// The same under the name the hurt zone uses, the count written out.
inline void fn_HitActorsInVolume(OBJ_tdst_GameObject* manager, int32_t* count, OBJ_tdst_GameObject* source)
{
    *count = fn_iHurtActorsInVolume(manager, source);
}
// Pushes the enemies (list 1) other than the excluded actor away from the
// point: those whose height above it lies between low and high and whose
// horizontal distance is below the radius, with the push values c and d.
void fn_Repulse_At(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* excluded, const MATH_tdst_Vector* point,
                   float radius, float c, float d, float low, float high);
