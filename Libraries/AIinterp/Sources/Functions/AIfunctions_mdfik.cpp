// Limb IK placement: moving the end of a limb re-solves it at once, so the
// bones above it follow in the same frame.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"

#include "MDFik.h"
#include "MDFmodifier.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"

namespace
{
MDF_tdst_LimbIK* LimbOf(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Modifier* m = o && o->pst_Extended ? MDF_FindModifier(o, 25, MDF_C_Find_ByOrdinal, 0) : nullptr;
    return m ? static_cast<MDF_tdst_LimbIK*>(m->p_Data) : nullptr;
}

// The target is not moved.
void AI_OBJSetPosOf(OBJ_tdst_GameObject* o, MATH_tdst_Vector* position)
{
    if (o)
        AI_OBJSetPos(o, position);
}
} // namespace

void AI_MDFLimbIKSetPosition(OBJ_tdst_GameObject* o, MATH_tdst_Vector* position)
{
    if (!o)
        return;
    OBJ_ComputeGlobalMatrixRecursive(o);
    OBJ_SetPosition(o, position);
    OBJ_ComputeLocalMatrix(o);
    MDF_tdst_LimbIK* d = LimbOf(o);
    if (!d)
        return;
    if (!d->pst_End)
        MDF_LimbIK_FindBones(o, d);
    MDF_LimbIK_Solve(d);
}

MATH_tdst_Vector* AI_MDFLimbIKGetPosition(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out)
{
    const MDF_tdst_LimbIK* d = LimbOf(o);
    *out = d ? d->st_EndPose.st_T : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    return out;
}

OBJ_tdst_GameObject* AI_OBJGetInitialFather(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = o ? OBJ_pst_GetHierarchy(o) : nullptr;
    return h ? h->pst_FatherInit.Get() : nullptr;
}

AI_FUNCTIONS_LIMBIK(AI_DEFINE_EVALUATOR, AI_NO_ROW)
