// Placeholders of the engine loop and world module, which a later issue
// builds; they keep their load values meanwhile.
#include "ANImain.h"
#include "ENGloop.h"
#include "WORload.h"
#include "WORobjects.h"
#include "WORstruct.h"

#include "OBJstruct.h"

#include "WORloading.h"

uint32_t WOR_gul_TextKey = 0xFFFFFFFF;

// Without skeleton display no bone is drawn.
#include "WORskeleton.h"
void OBJ_UpdateSkeletonDisplay(OBJ_tdst_GameObject*) {}

// The skeleton pose is built by a later issue: the bones keep the matrices
// the animation wrote.
void OBJ_ComputeSkeletonPose(OBJ_tdst_GameObject* object)
{
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(object))
        ANI_MarkPoseComputed(a);
}
void OBJ_BlendSkeletonPlayers(OBJ_tdst_GameObject*) {}
