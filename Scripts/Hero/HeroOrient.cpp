// The orient-to-object steps: up to two timed steps that bring the hero to
// an exact spot and facing before a move starts its own state (the orient
// routine plays them), and small geometric helpers of such moves.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
// Stores up to two orient steps in the hero's variables and starts the routine that plays them. A
// move fills a slot for each step, sets the count, which also puts the index back to 0, and then
// starts; the start reads its action and duration from the slot at that index, so slots and count
// must be set first. Starting records the pose the hero leaves from and changes the routine on
// track 2. The remaining helpers pick directions and adjust the speed of the playing action.
constexpr int32_t MaxTransitionSteps = 2;
// As a step's start action, leaves the action that is already playing untouched.
constexpr int32_t NoAction = -2;
constexpr float MaxFrequency = 255.0f;
constexpr float Diagonal = 0.785398f;
constexpr float BackDiagonal = 2.356194f;

bool IsFarPoint(const MATH_tdst_Vector& p)
{
    // An exact match on all three coordinates, so the marker must be passed on without any
    // arithmetic done to it.
    return p.x == Hero_f_FarPoint && p.y == Hero_f_FarPoint && p.z == Hero_f_FarPoint;
}

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p;
    return *AI_OBJGetPos(o, &p);
}
} // namespace

MATH_tdst_Vector Hero_st_Flat(const MATH_tdst_Vector& v)
{
    MATH_tdst_Vector flat = v;
    AI_MATHVecNormalizeXY(&flat);
    return flat;
}

float Hero_f_FrequencyForDuration(float frequency, float duration, float f_Time)
{
    // Written as a negated test so that NaN is turned away along with zero and negative times.
    if (!(f_Time > 0.0f))
        return frequency;
    // An item lasting 2 s at frequency 30 needs 120 to fit into 0.5 s; for 0.2 s the result would
    // be 300 and is held at 255.
    return std::fmin(frequency * duration / f_Time, MaxFrequency);
}

int32_t Hero_i_NearestAxis(float angle)
{
    // The diagonals themselves fall to the last choice; the margin covers
    // the rounding of an angle computed at 45 degrees.
    if (std::fabs(std::fabs(angle) - Diagonal) <= 2e-6f)
        return 3;
    // Angles are in radians, split at 45 and 135 degrees: 0.5 gives 0, 1.0 gives 1, -1.0 gives 2
    // and 3.0 gives 3.
    if (std::fabs(angle) < Diagonal)
        return 0;
    if (angle > Diagonal && angle < BackDiagonal)
        return 1;
    if (angle < -Diagonal && angle > -BackDiagonal)
        return 2;
    return 3;
}

void fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* hero, int32_t i_Step, const MATH_tdst_Vector* position,
                                       const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, float f_Time,
                                       int32_t action, int32_t frequencyFlag, AI_tdst_Function* state,
                                       int32_t endAction)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    // The index selects a slot in the step arrays, so one outside 0 and 1 would write past them.
    if (i_Step < 0 || i_Step >= MaxTransitionSteps)
    {
        EmptyRoutine("Varek->fn_TransitionToBhv_OrientToObject : invalid step index %d", i_Step);
        return;
    }
    // The orient routine divides by the step's time.
    if (!(f_Time > 0.0f))
    {
        EmptyRoutine("Varek->fn_TransitionToBhv_OrientToObject : invalid step time %f", static_cast<double>(f_Time));
        return;
    }
    char* v = guard.Vars();
    const uint32_t i = static_cast<uint32_t>(i_Step);
    MATH_tdst_Vector target = *position;
    // With a father the spot is kept as an offset from the father's position, so it follows when
    // the father moves. The far point is left as it is, or it would no longer compare equal.
    if (OBJ_tdst_GameObject* father = AI_OBJGetFather(hero); father && !IsFarPoint(target))
        target = AI_VecOps::Sub(target, Pos(father));
    HERO_VEC(v, "mv_StepPosition", i) = target;
    HERO_VEC(v, "mv_StepSight", i) = *sight;
    HERO_VEC(v, "mv_StepUp", i) = *up;
    HERO_FLOAT(v, "mf_StepDuration", i) = f_Time;
    HERO_INT(v, "mi_StepStartAction", i) = action;
    HERO_INT(v, "mi_StepAdaptFrequency", i) = frequencyFlag;
    HERO_INT(v, "mi_StepAction", i) = endAction;
    Hero_Ref<Ptr32<AI_tdst_Function>>(v, HeroVar("mk_StepNextState"), i) = state;
}

void fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* hero, int32_t i_NbTransitions)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    if (i_NbTransitions < 1 || i_NbTransitions > MaxTransitionSteps)
    {
        EmptyRoutine("Varek->fn_SetNbBhv_OrientToObjectTransitions : invalid number of transitions %d",
                     i_NbTransitions);
        return;
    }
    char* v = guard.Vars();
    HERO_INT(v, "mi_StepCount") = i_NbTransitions;
    // Playback begins at the first slot again, whatever an earlier sequence had reached.
    HERO_INT(v, "mi_StepIndex") = 0;
}

void fn_StartBhv_OrientToObject(OBJ_tdst_GameObject* hero, int32_t stop, int32_t value)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    HERO_FLOAT(v, "mt_StepStart") = AI_TIMEGetTime();
    const MATH_tdst_Vector position = Pos(hero);
    if (OBJ_tdst_GameObject* father = AI_OBJGetFather(hero))
    {
        // Measured from the father just as the step's target is, so that start and target can be
        // compared.
        HERO_VEC(v, "mv_StepStartPosition") = AI_VecOps::Sub(position, Pos(father));
        AI_OBJGetSight(father, &HERO_VEC(v, "mv_FatherSight"));
    }
    else
        HERO_VEC(v, "mv_StepStartPosition") = position;
    AI_OBJGetSight(hero, &HERO_VEC(v, "mv_StepStartSight"));
    AI_OBJGetUp(hero, &HERO_VEC(v, "mv_StepStartUp"));

    // The step index was checked when the count was set; a stray one plays step 0.
    const int32_t index = HERO_INT(v, "mi_StepIndex");
    const uint32_t step = index >= 0 && index < MaxTransitionSteps ? static_cast<uint32_t>(index) : 0u;
    if (HERO_INT(v, "mi_StepStartAction", step) != NoAction)
        AI_ACTSetAction(hero, HERO_INT(v, "mi_StepStartAction", step));
    // Has to follow the action change, because the frequency is worked out from the duration of
    // the item playing at that moment.
    if (HERO_INT(v, "mi_StepAdaptFrequency", step))
        fn_SetPlayerFrequencyForDuration(hero, 0, HERO_FLOAT(v, "mf_StepDuration", step));

    HERO_INT(v, "mi_StepStopSpeed") = stop;
    if (stop == 1)
    {
        MATH_tdst_Vector still = {0, 0, 0};
        AI_DYNSetSpeed(hero, &still);
    }
    HERO_INT(v, "mi_OrientValue") = value;
    // Comes last, once the start pose, the action and the stop choice are stored.
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_OrientToObject));
}

void fn_SetPlayerFrequencyForDuration(OBJ_tdst_GameObject* hero, int32_t player, float f_Time)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    if (!(f_Time > 0.0f))
    {
        EmptyRoutine("Varek->fn_SetPlayerFrequencyForDuration : invalid duration %f", static_cast<double>(f_Time));
        return;
    }
    // The duration belongs to the hero's current item, so call this only after the wanted action
    // has been set.
    const float duration =
        AI_ACTGetItemDuration(hero, AI_ACTGetCurrentAction(hero), AI_ACTGetCurrentItem(hero));
    AI_ACTSetPlayerFrequency(hero, player,
                             Hero_f_FrequencyForDuration(AI_ACTGetPlayerFrequency(hero, player), duration, f_Time));
}

void fn_MoveTowardOrientTarget(OBJ_tdst_GameObject* hero, float speed)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard || AI_ACTGetCurrentItem(hero) != 0)
        return;
    char* v = guard.Vars();
    // Each call closes a share of the distance left: speed 5 and a frame of 0.02 s cover a tenth,
    // so 2 units become 1.8 and the approach slows near the target.
    const float t = AI_TIMEGetObjectFrameTime() * speed;
    const MATH_tdst_Vector& target = HERO_VEC(v, "mv_StepPosition", 0);
    MATH_tdst_Vector position = Pos(hero);
    position.x = AI_MATHLerp(position.x, target.x, t);
    position.y = AI_MATHLerp(position.y, target.y, t);
    // Only the climb of action 405 follows the target's height.
    if (HERO_INT(v, "mi_RecordedAction") == 405)
        position.z = AI_MATHLerp(position.z, target.z, t);
    AI_OBJSetPos(hero, &position);
}

void fn_GetNearestAxisDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, OBJ_tdst_GameObject* reference,
                                const MATH_tdst_Vector* direction)
{
    SCR_tdst_ProcGuard guard(hero);
    // Without a reference there are no axes to choose from, and the caller gets the zero vector.
    if (!reference)
    {
        *out = {0, 0, 0};
        return;
    }
    const MATH_tdst_Vector flat = Hero_st_Flat(*direction);
    MATH_tdst_Vector sight, up, horizontal;
    AI_OBJGetSight(reference, &sight);
    AI_OBJGetUp(reference, &up);
    AI_OBJGetHorizontal(reference, &horizontal);
    // The result is one of the reference's own axes, not the direction itself: 30 degrees off its
    // sight gives the sight, 60 gives the horizontal axis or its reverse by the sign, and 170
    // gives the reversed sight.
    switch (Hero_i_NearestAxis(AI_MATHVecAngleSigned(&flat, &sight, &up)))
    {
    case 0:
        *out = sight;
        break;
    case 1:
        *out = AI_VecOps::Scaled(horizontal, -1.0f);
        break;
    case 2:
        *out = horizontal;
        break;
    default:
        *out = AI_VecOps::Scaled(sight, -1.0f);
        break;
    }
}

MATH_tdst_Vector* fn_vGetFacingBetweenPoints(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                             const MATH_tdst_Vector* from, const MATH_tdst_Vector* to)
{
    SCR_tdst_ProcGuard guard(hero);
    const MATH_tdst_Vector along = {to->x - from->x, to->y - from->y, 0.0f};
    MATH_tdst_Vector axis = {0, 0, 1};
    MATH_tdst_Vector side;
    // A quarter turn about the vertical gives the level direction at right angles to the line.
    // Swapping the two points reverses it.
    AI_MATHVecRotateAxis(&along, &axis, -1.570796f, &side);
    AI_MATHVecNormalize(&side, out);
    return out;
}

// Callers of this name get their points flattened as well.
void fn_GetSideDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, MATH_tdst_Vector* from,
                         MATH_tdst_Vector* to)
{
    // This changes the caller's own points; their heights are lost after the call.
    from->z = 0.0f;
    to->z = 0.0f;
    fn_vGetFacingBetweenPoints(hero, out, from, to);
}
