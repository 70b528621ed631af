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
