// IO_Manager procedures whose model is not built yet: they report the call
// and answer "none".
#include "AIhook.h"
#include "IOManager.h"

void fn_FindNearestRegisteredObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, int32_t kind,
                                    int32_t flags, const MATH_tdst_Vector*, const MATH_tdst_Vector*, float maxLength,
                                    float, float minHeight, float maxHeight)
{
    AI_ReportBuiltin("fn_FindNearestRegisteredObject", manager,
                     {double(kind), double(flags), maxLength, minHeight, maxHeight});
    if (out)
        *out = nullptr;
}

void fn_fGetObjectIndex(OBJ_tdst_GameObject* object, float* out)
{
    AI_ReportBuiltin("fn_fGetObjectIndex", object, {});
    if (out)
        *out = 0.0f;
}

void fn_bAnyLinkedSwitchOn(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = 0;
}
