// The Actor_Manager's procedures that other models call.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    Actor_C_ManagerKey = 0x080003b6,
};

// Adds the actor to the active list of its type (0-2).
void fn_AddActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t type);
struct MATH_tdst_Vector;
// The nearest actor of the list (1 enemies) within the radius of the actor;
// none when there is none.
OBJ_tdst_GameObject* fno_GetNearestActor(OBJ_tdst_GameObject* manager, int32_t list, OBJ_tdst_GameObject* actor,
                                         float radius);
// The best actor of the list to target from the actor; none when there is none.
OBJ_tdst_GameObject* fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject* manager, int32_t list,
                                                    OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* current,
                                                    const MATH_tdst_Vector* direction, float halfAngle, float range,
                                                    int32_t context);
