// The bench world's collision for the manager's ring tests: a floor one
// metre under every downward ray's start and nothing else, so that slot
// places always have ground under them and no wall before them.
#include "AIfunctions_col.h"

namespace
{
MATH_tdst_Vector g_Hit{};
} // namespace

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray,
                                         int32_t, int32_t, int32_t, int32_t)
{
    if (ray->x != 0.0f || ray->y != 0.0f || ray->z > -1.0f)
        return nullptr;
    g_Hit = {origin->x, origin->y, origin->z - 1.0f};
    // The caster stands for the floor: any object will do.
    return caster;
}

MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_Hit;
    return out;
}
