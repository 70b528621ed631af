// The actor registry as the hero's and the companion's tests see it: every
// call is recorded, nothing is kept, and the searches find nobody.
#include "AIhook.h"
#include "ActorManager.h"

void fn_AddActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, int32_t type)
{
    AI_ReportBuiltin("fn_AddActor", actor, {double(type)});
}

void fn_RemoveActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, int32_t type)
{
    AI_ReportBuiltin("fn_RemoveActor", actor, {double(type)});
}

void fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out, int32_t list,
                                    OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject*, const MATH_tdst_Vector*,
                                    float halfAngle, float range, int32_t context)
{
    AI_ReportBuiltin("fno_GetBestActorForMultiTarget", actor, {double(list), halfAngle, range, double(context)});
    *out = nullptr;
}
