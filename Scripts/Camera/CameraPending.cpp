// Camera routines and procedures whose behaviour is not built yet. A
// pending routine keeps its track and does nothing; a pending procedure
// reports the call and changes nothing (its queries answer none). Each goes
// when its behaviour is built.
#include "AIhook.h"
#include "CameraBlend.h"
#include "CameraKeys.h"
#include "CameraProcs.h"
#include "AIfunctions_act.h"
#include "ScriptedPathPrivate.h"
#include "ScriptedPathProcs.h"

void fn_DebugDrawZone(OBJ_tdst_GameObject* zone)
{
    AI_ReportBuiltin("fn_DebugDrawZone", zone, {});
}

// Goals from a zone's reference object get no offset yet.
void fn_GetReferenceOffset(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

// Paths do not bend goals yet: the goal itself.
void fn_GetPathPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out, const MATH_tdst_Vector* goal)
{
    *out = *goal;
}

// The hero's held objects are not handed by scripts yet: reported.
void fn_SetHeroHeldObject(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object, int32_t kind)
{
    AI_ReportBuiltin("fn_SetHeroHeldObject", hero, {double(reinterpret_cast<uintptr_t>(object)), double(kind)});
}
