// The wall watch beside track 2: in free-camera zones, a camera that was
// pushed through a wall since its last placement goes back to where it was
// placed, so the view never shows the far side of a wall.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIinterp.h"
#include "CameraKeys.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraZoneProcs.h"
#include "CameraZoneVars.h"

int32_t Camera_WallWatch()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    if (!zone)
        return AI_C_Code_CompiledEnd;
    int32_t type = 0;
    fn_iGetZoneType(zone, &type);
    // mb_FramingHold is the other description's mi_InsertKind: an insert runs.
    if (type != CameraZone_C_TypeFree || CAM_INT(v, "mb_FramingHold") != 0)
        return AI_C_Code_CompiledEnd;
    int32_t crossed = 0;
    fn_bHasCameraCrossedWall(self, &crossed);
    // mv_PlacedPos is the other description's mv_PrevCameraPos.
    if (crossed)
    {
        const MATH_tdst_Vector placed = CAM_VEC(v, "mv_PlacedPos");
        fn_SetCameraPosition(self, &placed);
    }
    return AI_C_Code_CompiledEnd;
}
