// The IO_Manager's procedures that other models call: the registered
// interactive objects.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    IO_C_ManagerKey = 0xb60024a9,
};

// Kinds of registered objects.
enum : int32_t
{
    IO_C_KindSaveObject = 12,
};

// Filter flags of the nearest-object search.
enum : int32_t
{
    IO_C_FilterHeight = 2,
    IO_C_FilterLength = 4,
    IO_C_FilterInFront = 8,
};

// The nearest registered object of the kind that passes the filters; null
// when none.
void fn_FindNearestRegisteredObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, int32_t kind,
                                    int32_t flags, const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction,
                                    float maxLength, float minInFront, float minHeight, float maxHeight);
// The float index variable of a registered kind-12 object.
void fn_fGetObjectIndex(OBJ_tdst_GameObject* object, float* out);
// 1 when one of the manager's linked objects has its switch on, else 0.
void fn_bAnyLinkedSwitchOn(OBJ_tdst_GameObject* manager, int32_t* out);
