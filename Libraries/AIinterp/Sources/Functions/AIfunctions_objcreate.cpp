// Objects: run-time copies, destruction and the return to the initial state.
#include "AIfunctions_objcreate.h"
#include "AIhook.h"

#include "AIcontext.h"
#include "AIdynfunc.h"
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIinterpprivate.h"
#include "AImain.h"
#include "AIobject.h"
#include "COLstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "PCApp.h"
#include "WORreset.h"
#include "WORstruct.h"

// Copies objects at run time, destroys them and puts them back to their initial state for scripts.
// Destruction and the query about it share one list: AI_OBJDestroy appends to it,
// AI_OBJIsDestroyed scans it and AI_ClearObjectFrameState empties it. Objects flagged as generated
// are removed outright, while others are hidden and made inactive so that they stay in existence.
// A copy, and a reinit with certain codes, ends by running the start callbacks of objects that
// have AI.
#define AIFUNCTIONS_OBJCREATE_SOURCE "Libraries/AIinterp/Sources/Functions/AIfunctions_objcreate.cpp"

namespace
{
OBJ_tdst_GameObject* g_Destroyed[AI_C_MaxDestroyed];
uint32_t g_NbDestroyed;

// Callback 5 runs before callback 4, the same order AI_OBJSetInactive uses when it wakes an
// object. An object without the AI flag is skipped.
void RunStartCallbacks(OBJ_tdst_GameObject* o)
{
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI)
    {
        AI_RunCallback(o, 5);
        AI_RunCallback(o, 4);
    }
}
} // namespace

void AI_ClearObjectFrameState()
{
    // Resetting the count is enough: old pointers stay in the array, but the scan stops at the
    // count and does not reach them.
    g_NbDestroyed = 0;
}

OBJ_tdst_GameObject* AI_OBJCreateCopy(OBJ_tdst_GameObject* s, MATH_tdst_Vector* p, OBJ_tdst_GameObject* r)
{
    AI_ReportBuiltin("AI_OBJCreateCopy", s, {p ? p->x : 0.0, p ? p->y : 0.0, p ? p->z : 0.0});
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    OBJ_tdst_GameObject* c = OBJ_GameObject_Duplicate(w, s, 1, 0, p);
    // The position goes into the initial matrix when the copy has one, else into the global
    // matrix. This comes before OBJ_RestoreInitialMatrix, so that the restore starts from the new
    // place.
    MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(c);
    (initial ? initial : OBJ_pst_GetGlobalMatrix(c))->st_T = *p;
    OBJ_tdst_GameObject* father = AI_OBJGetFather(c);
    // The position given is in world space, but a child's initial matrix is relative to its
    // father, so it is multiplied by the inverse of the father's global matrix. With an unrotated,
    // unscaled father at (10, 0, 0) and a position of (12, 0, 0), the translation kept is (2, 0,
    // 0). The matrix is copied to world first because it is also the destination.
    if (initial && father && OBJ_pst_GetHierarchy(c))
    {
        MATH_tdst_Matrix inverse, world = *initial;
        MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(father));
        MATH_MulMatrix(initial, &world, &inverse);
    }
    OBJ_RestoreInitialMatrix(c);
    if (w)
        COL_BroadPhase_Add(w->pst_BroadPhase, c);
    OBJ_GameObject_Reinit(c, 13);
    RunStartCallbacks(c);
    if (r)
        OBJ_SetWorldFromObject(c, r);
    return c;
}

int32_t AI_OBJDestroy(OBJ_tdst_GameObject* o)
{
    AI_ReportBuiltin("AI_OBJDestroy", o, {});
    // The object is listed before it is taken apart. Once 200 are listed, further objects are
    // still destroyed but no longer reported by AI_OBJIsDestroyed.
    if (g_NbDestroyed < AI_C_MaxDestroyed)
        g_Destroyed[g_NbDestroyed++] = o;
    const bool self = o == AI_gpst_CurrentGameObject;
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated)
    {
        if (w)
        {
            OBJ_DetachFromWorld(w, o);
            COL_BroadPhase_Remove(w->pst_BroadPhase, o);
        }
        // The owner can differ from the current world, for example after AI_OBJSetWorldFromObject,
        // so its tables are left as well before the object is removed.
        if (WOR_tdst_World* owner = o->pst_World; owner && owner != w)
            OBJ_DetachFromWorld(owner, o);
        OBJ_GameObject_Remove(o, 0);
    }
    else
    {
        OBJ_SetStatusFlags(o, (o->ul_StatusFlags & 0xFFFF0000u) | OBJ_C_StatusFlag_Hidden);
        AI_OBJSetInactive(o, 1);
        if (w)
        {
            OBJ_RemoveFromDisplay(o, w);
            OBJ_Deactivate(o, w);
        }
    }
    return self ? AI_C_Code_Halt : AI_C_Code_CompiledEnd;
}

AI_tdst_Node* AI_EvalFunc_OBJDestroy(AI_tdst_Node* node)
{
    OBJ_tdst_GameObject* o = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    // Destroying the current object yields the halt code, which is not accepted inside a script
    // function. Destroying another object from there passes this check.
    if (AI_gi_FunctionStackLevel != 0 && o == AI_gpst_CurrentGameObject)
        PCApp_Assert(0, AIFUNCTIONS_OBJCREATE_SOURCE, __LINE__,
                     "AI_gi_FunctionStackLevel == 0 || pst_GO != AI_gpst_CurrentGameObject",
                     "The function [OBJ_Destroy] cannot be use inside a function", nullptr, 1);
    return AI_NextOrCode(node, AI_OBJDestroy(o));
}

int32_t AI_OBJIsDestroyed(OBJ_tdst_GameObject* o)
{
    // Addresses are compared without being followed, so the query also works for an object that
    // has already been removed.
    for (uint32_t i = 0; i < g_NbDestroyed; ++i)
        if (g_Destroyed[i] == o)
            return 1;
    return 0;
}

void AI_OBJReinit(OBJ_tdst_GameObject* o, int32_t code)
{
    OBJ_GameObject_Reinit(o, code);
    // The low byte alone decides: 0x1FF runs the start callbacks again, 13 does not.
    if ((code & 0xFF) == 0xFE || (code & 0xFF) == 0xFF)
        RunStartCallbacks(o);
}

void AI_OBJDiscardTwo(OBJ_tdst_GameObject*, uint32_t, uint32_t) {}

AI_FUNCTIONS_OBJCREATE(AI_DEFINE_EVALUATOR, AI_NO_ROW)
