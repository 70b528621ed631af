// Rope built-ins: the hero's scripts reach the rope through the object that
// hangs on it, whose initial father carries the rope modifier.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_mdf.h"

#include "MDFmodifier.h"
#include "MDFrope.h"
#include "OBJstruct.h"

namespace
{
constexpr uint32_t c_RopeType = 20;

MDF_tdst_Rope* OwnRope(OBJ_tdst_GameObject* o)
{
    if (!o || !o->pst_Extended)
        return nullptr;
    MDF_tdst_Modifier* m = MDF_FindModifier(o, c_RopeType, MDF_C_Find_ByOrdinal, 0);
    return m ? static_cast<MDF_tdst_Rope*>(m->p_Data) : nullptr;
}

// The rope of the object's initial father, or none.
MDF_tdst_Rope* RopeOf(OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = o ? OBJ_pst_GetHierarchy(o) : nullptr;
    return h ? OwnRope(h->pst_FatherInit) : nullptr;
}

void AI_MDFRopeStartSwing(OBJ_tdst_GameObject* o, float direction)
{
    if (MDF_tdst_Rope* r = RopeOf(o))
        MDF_Rope_StartSwing(r, direction);
}

int32_t AI_MDFRopeHasTurned(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Rope* r = RopeOf(o);
    return r ? static_cast<int32_t>(MDF_Rope_HasSwingTurned(r)) : 0;
}

int32_t AI_MDFRopeReturnZero(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t AI_MDFRopeReturnZeroWithVector(OBJ_tdst_GameObject*, MATH_tdst_Vector*)
{
    return 0;
}
} // namespace

void AI_MDFRopeInitSwing(OBJ_tdst_GameObject* o, int32_t direction, float accelTime, float startFactor, float period)
{
    if (MDF_tdst_Rope* r = RopeOf(o))
        MDF_Rope_InitSwing(r, direction, accelTime, startFactor, period);
}

float AI_MDFRopeGetAmplitude(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Rope* r = RopeOf(o);
    return r ? MDF_Rope_GetSwingAmplitude(r) : 0.0f;
}

float AI_MDFRopeGetSwingRatio(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Rope* r = RopeOf(o);
    return r ? MDF_Rope_GetSwingRatio(r) : 0.0f;
}

float AI_MDFRopeGetAmplitudeFactor(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Rope* r = RopeOf(o);
    return r ? MDF_Rope_GetSwingRamp(r) : 0.0f;
}

float AI_MDFRopeGetSpeed(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Rope* r = RopeOf(o);
    return r ? MDF_Rope_GetSwingSpeed(r) : 0.0f;
}

void AI_MDFRopeSetPush(OBJ_tdst_GameObject* o, MATH_tdst_Vector* push, float totalTime, float rampTime)
{
    if (MDF_tdst_Rope* r = RopeOf(o))
        MDF_Rope_Push(r, push, totalTime, rampTime);
}

void AI_MDFRopeGrab(OBJ_tdst_GameObject* o, MATH_tdst_Vector* push)
{
    if (MDF_tdst_Rope* r = RopeOf(o))
        MDF_Rope_Grab(r, o, push);
}

void AI_MDFRopeDetachAll(OBJ_tdst_GameObject* o)
{
    if (MDF_tdst_Rope* r = RopeOf(o))
        MDF_Rope_DetachAll(r);
}

int32_t AI_MDFRopeIsSetUp(OBJ_tdst_GameObject* o)
{
    const MDF_tdst_Rope* r = RopeOf(o);
    return r ? static_cast<int32_t>(r->ul_Flags & MDF_C_Rope_Turning) : 0;
}

int32_t AI_MDFRopeGetObjectState(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Rope* r = RopeOf(o);
    return r ? MDF_Rope_IsFixedBelow(r, o) : 0;
}

void AI_MDFRopeActivate(OBJ_tdst_GameObject* o)
{
    if (MDF_tdst_Rope* r = RopeOf(o))
        MDF_Rope_Release(r);
}

float AI_MDFRopeGetLength(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Rope* r = RopeOf(o);
    if (!r)
        r = OwnRope(o);
    return r ? MDF_Rope_GetLength(r) : 0.0f;
}

OBJ_tdst_GameObject* AI_MDFRopeFindObjectPoint(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Rope* r = RopeOf(o);
    return r ? MDF_Rope_GetPointAnchor(r, o) : nullptr;
}

void AI_MDFRopeSetPushScale(OBJ_tdst_GameObject* o, float scale)
{
    if (MDF_tdst_Rope* r = RopeOf(o))
        MDF_Rope_SetTurnFactor(r, scale);
}

int32_t AI_MDFRopeIsHangingPointNear(OBJ_tdst_GameObject* o, float distance)
{
    MDF_tdst_Rope* r = RopeOf(o);
    return r ? MDF_Rope_IsGripSettled(r, distance) : 0;
}

void AI_MDFRopeHold(OBJ_tdst_GameObject* o, int32_t hold)
{
    if (MDF_tdst_Rope* r = RopeOf(o))
        MDF_Rope_HoldSwing(r, hold);
}

float AI_MDFRopeGetPushTime(OBJ_tdst_GameObject* o)
{
    MDF_tdst_Rope* r = RopeOf(o);
    return r ? MDF_Rope_GetTurnSpeed(r) : 0.0f;
}

void AI_MDFRopePushObjectPoint(OBJ_tdst_GameObject* o, MATH_tdst_Vector* impulse)
{
    if (MDF_tdst_Rope* r = RopeOf(o))
        MDF_Rope_AddPointAccel(r, o, impulse);
}

AI_FUNCTIONS_MDFROPE(AI_DEFINE_EVALUATOR, AI_NO_ROW)
