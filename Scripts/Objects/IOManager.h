// The IO_Manager's procedures that other models call.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    IO_C_ManagerKey = 0xb60024a9,
};

// 1 when one of the manager's linked objects has its switch on, else 0.
void fn_bAnyLinkedSwitchOn(OBJ_tdst_GameObject* manager, int32_t* out);
