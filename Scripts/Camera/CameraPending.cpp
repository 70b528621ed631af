// Camera procedures of later work, with the least behaviour that keeps their
// callers correct.
#include "CameraBlend.h"
#include "CameraPlacement.h"

// No aim point is worked out yet: the origin.
void fn_GetHeroAimPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

// The blend to the zone camera is not built yet: nothing moves, not done.
int32_t fn_bBlendToZoneCamera(OBJ_tdst_GameObject*, float)
{
    return 0;
}
