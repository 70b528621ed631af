// Small questions about her and details of her: her kind of action, the
// fidget after a long idle, death, life points and the gauge, the first
// seconds after her start, and the items on her bones.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "SCRguard.h"

namespace
{
// Answers questions about her through out pointers, reading the playing action or her variables
// behind a guard and falling back to a fixed answer when there is no object or no variables. One
// list of fidget actions serves both the test and the choice of a fidget, so the two agree. The
// choice also resets the idle timer and is thus more than a query. The bone routines change the
// object attached to a bone and do nothing when the bone has none.
bool IsFidget(int32_t action)
{
    return (action >= 91 && action <= 94) || action == 105;
}

// Places the bone's object relative to its parent by overwriting its whole local matrix, so an
// earlier offset or turn is lost.
void SetBonePose(OBJ_tdst_GameObject* companion, int32_t bone, const MATH_tdst_Vector& position,
                 const MATH_tdst_Vector& axis, const MATH_tdst_Vector& sight, const MATH_tdst_Vector& up)
{
    SCR_tdst_ProcGuard guard(companion);
    if (!guard.pst_Object)
        return;
    if (OBJ_tdst_GameObject* item = AI_ACTGetBone(guard.pst_Object, bone))
        AI_OBJSetLocalMatrix(item, &position, &axis, &sight, &up);
}
} // namespace

void fn_bIsIdleAction(OBJ_tdst_GameObject* companion, int32_t* out)
{
    SCR_tdst_ProcGuard guard(companion);
    // Without an object -1 stands in for the action and matches neither idle action.
    const int32_t a = guard.pst_Object ? AI_ACTGetCurrentAction(guard.pst_Object) : -1;
    *out = a == 1 || a == 2;
}

void fn_bIsWalkAction(OBJ_tdst_GameObject* companion, int32_t* out)
{
    SCR_tdst_ProcGuard guard(companion);
    const int32_t a = guard.pst_Object ? AI_ACTGetCurrentAction(guard.pst_Object) : -1;
    *out = a == 3 || a == 4;
}

void fn_bIsFidgetAction(OBJ_tdst_GameObject*, int32_t* out, int32_t action)
{
    *out = IsFidget(action);
}

void fn_iGetFidgetAction(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = -1;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    const int32_t current = AI_ACTGetCurrentAction(guard.pst_Object);
    // A running fidget is answered again until its animation is done. The call that finds it done
    // answers -1 and leaves the idle timer alone.
    if (IsFidget(current))
    {
        *out = AI_ANIIsMainPlayerDone(guard.pst_Object) ? -1 : current;
        return;
    }
    if (TW_FLOAT(v, "mf_IdleTime") <= 20.0f)
        return;
    // Splits 0 to 1 into five equal parts, one for each fidget: 0.65 fails the first three tests,
    // passes r < 0.8 and gives 94.
    const float r = AI_MATHRandomFloat(0.0f, 1.0f);
    *out = r < 0.2f ? 91 : (r < 0.4f ? 92 : (r < 0.6f ? 93 : (r < 0.8f ? 94 : 105)));
    // The timer has to pass 20 again before another fidget is chosen.
    TW_FLOAT(v, "mf_IdleTime") = 0.0f;
}

void fn_bIsDead(OBJ_tdst_GameObject* companion, int32_t* out)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    *out = v && TW_INT(v, "mi_BehaviourClass") == Companion_C_ClassDead;
}

// Without variables the answer is 0, which a caller cannot tell from having no life points left.
void fn_iGetCounterValue(OBJ_tdst_GameObject* companion, int32_t* out)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    *out = v ? TW_INT(v, "mi_LifePoints") : 0;
}

void fn_bShowLifeGauge(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    // Five points are full life, and the gauge then stays off even while she fights or drains.
    if (!v || TW_INT(v, "mi_LifePoints") == 5)
        return;
    // A drain tick of exactly -1 means that no drain runs; any other value shows the gauge, as
    // does fighting.
    const bool fighting = AI_AITrackIs(2, Tw_pst_Function(Companion_C_Key_Taweli_Combat)) != 0;
    *out = TW_FLOAT(v, "mt_DrainTick") != -1.0f || fighting;
}

void fn_bIsCompanionGaugeShown(OBJ_tdst_GameObject* companion, int32_t* out)
{
    fn_bShowLifeGauge(companion, out);
}

// The limit is exclusive: started at 12, she answers 1 at 16 and 0 at 17.
void fn_bJustStarted(OBJ_tdst_GameObject* companion, int32_t* out)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    *out = v && Tw_f_Now() - TW_FLOAT(v, "mt_StartTime") < 5.0f;
}

void fn_ShowBone10Item(OBJ_tdst_GameObject* companion, int32_t shown)
{
    SCR_tdst_ProcGuard guard(companion);
    if (!guard.pst_Object)
        return;
    if (OBJ_tdst_GameObject* item = AI_ACTGetBone(guard.pst_Object, 10))
    {
        // Hidden and inactive change together, so an item out of sight is also out of action.
        AI_OBJSetHidden(item, !shown);
        AI_OBJSetInactive(item, !shown);
    }
}

void fn_SetBone8Pose(OBJ_tdst_GameObject* companion)
{
    // After the position come three perpendicular unit vectors, the third being the cross product
    // of the first two. Changing one alone would skew or scale the item.
    SetBonePose(companion, 8, {-0.037798f, 0.007401f, 0.005474f}, {0.97604f, 0.072798f, 0.205054f},
                {0.075725f, -0.997108f, -0.00645f}, {0.203991f, 0.021823f, -0.978729f});
}

void fn_SetBone7Pose(OBJ_tdst_GameObject* companion)
{
    // A turn of about 10 degrees around the sight axis: 0.9848 is its cosine and 0.1737 its sine.
    SetBonePose(companion, 7, {0.034144f, 0.001292f, 0.006549f}, {0.984806f, 0.0f, -0.17366f}, {0.0f, 1.0f, 0.0f},
                {0.17366f, 0.0f, 0.984806f});
}
