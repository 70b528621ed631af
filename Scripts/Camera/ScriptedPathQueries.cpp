// The Scripted Path queries the CAM_Manager asks.
#include "ScriptedPathProcs.h"

#include "CameraPrivate.h"

void fn_bPathStarted(OBJ_tdst_GameObject* path, int32_t* out)
{
    *out = Cam_i_VarAt(path, Path_C_Started);
}

void fn_bPathFinished(OBJ_tdst_GameObject* path, int32_t* out)
{
    *out = Cam_i_VarAt(path, Path_C_Finished);
}

void fn_bPathReady(OBJ_tdst_GameObject* path, int32_t* out)
{
    *out = AI_ActorCodeToObject(path) && Cam_i_VarAt(path, Path_C_Blocked) == 0 &&
                   Cam_i_VarAt(path, Path_C_Finished) != 1 && Cam_i_VarAt(path, Path_C_Pending) != 0
               ? 1
               : 0;
}
