// The Actor_Manager's procedures that other models call.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    Actor_C_ManagerKey = 0x080003b6,
};

// Adds the actor to the active list of its type (0-2).
void fn_AddActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t type);
// Takes the actor off the list of its type.
void fn_RemoveActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t type);
// The enemy the companion is to fight; none when there is none.
OBJ_tdst_GameObject* fno_ChooseCompanionTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* companion);
// The best actor of the list to aim at from the actor along the direction,
// within the half angle and range; out = none when there is none.
void fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, int32_t list,
                                    OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* current,
                                    const MATH_tdst_Vector* direction, float halfAngle, float range, int32_t context);
struct MATH_tdst_Vector;
// The nearest actor of the list (1 enemies) within the radius of the actor;
// none when there is none.
OBJ_tdst_GameObject* fno_GetNearestActor(OBJ_tdst_GameObject* manager, int32_t list, OBJ_tdst_GameObject* actor,
                                         float radius);

// Writes the manager's flag word masked with the bit (nonzero when set).
void fn_bTestActorManagerFlag(OBJ_tdst_GameObject* manager, int32_t* out, int32_t bit);
// Sends every active actor of the three lists whose position lies inside
// the source's bounding volume the message the source's
// fn_BuildHurtMessage builds for it; out = how many were hit.
void fn_HitActorsInVolume(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject* source);
// Pushes the actors near the point out of the mover's way: within the radius
// and the vertical band, with the push's strength and its limit.
void fn_Repulse_At(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mover, const MATH_tdst_Vector* point,
                   float radius, float low, float high, float strength, float limit);
