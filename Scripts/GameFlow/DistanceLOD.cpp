// DistanceLOD: the visual of every bone chosen by the camera's distance.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_view.h"
#include "AIinterp.h"
#include "WORskeleton.h"
#include "VisibilityKeys.h"
#include "VisibilityPrivate.h"
#include "VisibilityVars.h"

int32_t DistanceLOD_Update()
{
    OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    OBJ_tdst_GameObject* camera = AI_VIEWGetCamera(0);
    if (!object || !v || !camera)
        return AI_C_Code_CompiledEnd;
    const float d = Visibility_f_CameraDistance(camera, object);
    int32_t passed = 0;
    for (uint32_t i = 0; i < VisLOD_C_Distances; i++)
    {
        const float limit = *SCR_pVar<float>(v, VisLOD_Var("mf_Distances"), i);
        if (limit == 0.0f || d < limit)
            break;
        passed++;
    }
    // The count comes from data: never past the bones an actor can have.
    const int32_t bones = *SCR_pVar<int32_t>(v, VisLOD_Var("mi_BoneCount"));
    for (int32_t bone = 0; bone < bones && bone < static_cast<int32_t>(ANI_C_MaxBones); bone++)
        AI_ACTSetBoneVisual(object, bone, passed - 1);
    return AI_C_Code_CompiledEnd;
}
