// The companion's orient transitions: one step that moves and turns her
// into a set pose over a time, relative to her father when she has one,
// and hands track 2 to the next state when it ends.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIlog.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
// A target vector with this in all three components leaves that part of her pose out of the blend.
constexpr float Unset = 100000.0f;
constexpr MATH_tdst_Vector AxisZ = {0, 0, 1};

bool IsUnset(const MATH_tdst_Vector& v)
{
    // All three must match exactly; a vector with the mark in one component is played as a real
    // target.
    return v.x == Unset && v.y == Unset && v.z == Unset;
}

MATH_tdst_Vector Up(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector up = AxisZ;
    AI_OBJGetUp(o, &up);
    return up;
}

MATH_tdst_Vector Rotated(const MATH_tdst_Vector& v, float angle)
{
    // The turn is about the world z axis only, so a father's tilt is not followed. The result is
    // copied out before the local it is written to goes away.
    MATH_tdst_Vector axis = AxisZ, out;
    return *AI_MATHVecRotateAxis(&v, &axis, angle, &out);
}

MATH_tdst_Vector Minus(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
} // namespace

void Taweli::fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* companion, int32_t i_NbTransitions)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    if (i_NbTransitions <= 0 || i_NbTransitions > static_cast<int32_t>(C_MaxTransitionSteps))
        EmptyRoutine("Taweli->fn_SetNbBhv_OrientToObjectTransitions : i_NbTransitions > 0 && i_NbTransitions <= "
                     "C_MaxTransitionSteps");
    // The number of steps to play, against which the step index is compared as each one ends.
    // Resetting that index makes the next start begin at step 0, so call this before
    // fn_StartOrientTransition.
    TW_INT(v, "mi_NbTransitions") = i_NbTransitions;
    TW_INT(v, "mi_TransitionStep") = 0;
}

// Stores one step and moves nothing until fn_StartOrientTransition. The three vectors are read
// without a test and must not be null; the next state may be.
void Taweli::fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* companion, int32_t i_Step,
                                       const MATH_tdst_Vector* v_Position, const MATH_tdst_Vector* v_Sight,
                                       const MATH_tdst_Vector* v_Up, float f_Time, int32_t i_StartAction,
                                       int32_t i_Timed, AI_tdst_Function* k_NextState, int32_t i_EndAction)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    // One step only: a step past the arrays is not stored.
    if (!v || i_Step < 0 || i_Step >= static_cast<int32_t>(C_MaxTransitionSteps))
        return;
    // A step of no time would divide by zero as it plays: refused.
    if (!(f_Time > 0.0f))
    {
        EmptyRoutine("Taweli->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0.");
        return;
    }
    const uint32_t s = static_cast<uint32_t>(i_Step);
    MATH_tdst_Vector position = *v_Position;
    // For a child the target is kept as an offset from the father: with him at (10, 0, 0), a
    // target of (12, 1, 0) is stored as (2, 1, 0).
    if (OBJ_tdst_GameObject* father = AI_OBJGetFatherIfChild(guard.pst_Object))
        position = Minus(position, Tw_st_Pos(father));
    TW_VEC(v, "mv_TransitionPos", s) = position;
    TW_VEC(v, "mv_TransitionSight", s) = *v_Sight;
    TW_VEC(v, "mv_TransitionUp", s) = *v_Up;
    TW_FLOAT(v, "mf_TransitionTime", s) = f_Time;
    TW_INT(v, "mi_TransitionStartAction", s) = i_StartAction;
    TW_INT(v, "mi_TransitionTimed", s) = i_Timed;
    TW_INT(v, "mi_TransitionEndAction", s) = i_EndAction;
    TW_FN(v, "mk_TransitionNextState", s) = k_NextState;
}

// Records the pose and time from which the current step is blended, then puts the playing routine
// on track 1. Callers use it for the first step; the routine calls it again for later ones.
void Taweli::fn_StartOrientTransition(OBJ_tdst_GameObject* companion, int32_t i_ZeroSpeed, int32_t i_HoldStill)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    const int32_t step = TW_INT(v, "mi_TransitionStep");
    if (step < 0 || step >= static_cast<int32_t>(C_MaxTransitionSteps))
        return;
    const uint32_t s = static_cast<uint32_t>(step);
    TW_INT(v, "mi_Flags") |= Companion_C_FlagTransition;
    TW_FLOAT(v, "mt_TransitionStart") = Tw_f_Now();
    if (OBJ_tdst_GameObject* father = AI_OBJGetFatherIfChild(self))
    {
        TW_VEC(v, "mv_TransitionStartPos") = Minus(Tw_st_Pos(self), Tw_st_Pos(father));
        // The father's sight is the baseline from which his later turning is measured.
        TW_VEC(v, "mv_TransitionFatherSight") = Tw_st_Sight(father);
    }
    else
        TW_VEC(v, "mv_TransitionStartPos") = Tw_st_Pos(self);
    TW_VEC(v, "mv_TransitionStartSight") = Tw_st_Sight(self);
    TW_VEC(v, "mv_TransitionStartUp") = Up(self);
    // An action of -1 leaves the current one playing.
    if (TW_INT(v, "mi_TransitionStartAction", s) != -1)
        AI_ACTSetAction(self, TW_INT(v, "mi_TransitionStartAction", s));
    // This must follow the action change, because the fitting reads whichever action is current.
    if (TW_INT(v, "mi_TransitionTimed", s))
        Taweli::fn_FitActionToDuration(self, TW_FLOAT(v, "mf_TransitionTime", s));
    if (i_ZeroSpeed == 1)
    {
        MATH_tdst_Vector none = {0, 0, 0};
        AI_DYNSetSpeed(self, &none);
    }
    TW_INT(v, "mi_TransitionHoldStill") = i_HoldStill;
    AI_AITrackSet(1, Tw_pst_Function(Companion_C_Key_Taweli_OrientTransition));
}

// Sets player 0's frequency from its present value, the length of the current action item and the
// time wanted, so the action has to be set already.
void Taweli::fn_FitActionToDuration(OBJ_tdst_GameObject* companion, float f_Duration)
{
    SCR_tdst_ProcGuard guard(companion);
    if (!guard)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    const float duration = AI_ACTGetItemDuration(self, AI_ACTGetCurrentAction(self), AI_ACTGetCurrentItem(self));
    AI_ACTSetPlayerFrequency(self, 0,
                             Tw_f_FittedFrequency(AI_ACTGetPlayerFrequency(self, 0), duration, f_Duration));
}

// Plays the current step on track 1: each pass works out the fraction t, sets the blended pose,
// and at the end of the step starts the next one or finishes.
int32_t Taweli_OrientTransition()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    const int32_t step = TW_INT(v, "mi_TransitionStep");
    if (step < 0 || step >= static_cast<int32_t>(C_MaxTransitionSteps))
    {
        AI_AITrackStop(1);
        return 1000;
    }
    const uint32_t s = static_cast<uint32_t>(step);
    const float length = TW_FLOAT(v, "mf_TransitionTime", s);
    const float elapsed = Tw_f_Now() - TW_FLOAT(v, "mt_TransitionStart");
    float t = length > 0.0f ? elapsed / length : 1.0f;
    // With a length of 0.1, an elapsed time of 0.025 gives t = 0.25, and 0.13 is cut to 1, so a
    // late last pass still lands on the target.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);

    // These are references into her variables, not copies. The rotations below are therefore kept,
    // and each pass adds only what the father has turned since the pass before.
    MATH_tdst_Vector& startPos = TW_VEC(v, "mv_TransitionStartPos");
    MATH_tdst_Vector& targetPos = TW_VEC(v, "mv_TransitionPos", s);
    MATH_tdst_Vector& startSight = TW_VEC(v, "mv_TransitionStartSight");
    MATH_tdst_Vector& targetSight = TW_VEC(v, "mv_TransitionSight", s);
    const MATH_tdst_Vector& targetUp = TW_VEC(v, "mv_TransitionUp", s);
    OBJ_tdst_GameObject* father = AI_OBJGetFatherIfChild(self);
    float turn = 0.0f;
    MATH_tdst_Vector base = {0, 0, 0};
    if (father)
    {
        const MATH_tdst_Vector fatherSight = Tw_st_Sight(father);
        turn = AI_MATHVecAngleSigned(&TW_VEC(v, "mv_TransitionFatherSight"), &fatherSight, &AxisZ);
        base = Tw_st_Pos(father);
    }
    if (!IsUnset(targetPos))
    {
        if (father)
        {
            // Start and target turn by the same angle, so the path between them swings round with
            // the father.
            startPos = Rotated(startPos, turn);
            targetPos = Rotated(targetPos, turn);
        }
        MATH_tdst_Vector at;
        AI_MATHVecLerp(&startPos, &targetPos, t, &at);
        // Without a father the base is zero and the blended point is already a world position.
        at = {base.x + at.x, base.y + at.y, base.z + at.z};
        AI_OBJSetPos(self, &at);
    }
    // Her present sight is the default, so an unset target sight leaves it unchanged.
    MATH_tdst_Vector sight = Tw_st_Sight(self);
    if (!IsUnset(targetSight))
    {
        if (father)
        {
            startSight = Rotated(startSight, turn);
            targetSight = Rotated(targetSight, turn);
        }
        AI_MATHVecSlerp(&startSight, &targetSight, t, &sight);
    }
    MATH_tdst_Vector up = Up(self);
    if (!IsUnset(targetUp))
        AI_MATHVecSlerp(&TW_VEC(v, "mv_TransitionStartUp"), &targetUp, t, &up);
    // The baseline moves up to the present sight after its use; left behind, the same turn would
    // be added again on each pass.
    if (father)
        TW_VEC(v, "mv_TransitionFatherSight") = Tw_st_Sight(father);
    AI_OBJSetSightAndUp(self, &sight, &up);
    if (TW_INT(v, "mi_TransitionHoldStill"))
    {
        MATH_tdst_Vector none = {0, 0, 0};
        AI_DYNSetSpeed(self, &none);
    }
    // The test comes after the pose is set, so the last pass applies t = 1 before the step ends.
    if (elapsed < length)
        return 1000;

    if (TW_INT(v, "mi_TransitionEndAction", s) != -1)
        AI_ACTSetAction(self, TW_INT(v, "mi_TransitionEndAction", s));
    // With one step the index goes from 0 to 1 and the transition is over; with two it goes on to
    // step 1. s still names the step just ended, whose next state is the one used.
    if (++TW_INT(v, "mi_TransitionStep") >= TW_INT(v, "mi_NbTransitions"))
    {
        TW_INT(v, "mi_Flags") &= ~Companion_C_FlagTransition;
        if (AI_tdst_Function* next = TW_FN(v, "mk_TransitionNextState", s))
            AI_AITrackSet(2, next);
        AI_AITrackStop(1);
        return 1000;
    }
    // The next step starts from the pose just reached; speed is not zeroed by the start itself,
    // and the hold-still choice carries over.
    Taweli::fn_StartOrientTransition(self, 0, TW_INT(v, "mi_TransitionHoldStill"));
    return 1000;
}

OBJ_tdst_GameObject* Tw_pst_Father(OBJ_tdst_GameObject* object)
{
    return object ? AI_OBJGetFatherIfChild(object) : nullptr;
}

void Tw_Detach(OBJ_tdst_GameObject* object)
{
    if (object)
        AI_OBJDetachFromFather(object);
}

// Does nothing when either is null or both already share a world.
void Tw_JoinWorldOf(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other)
{
    if (object && other && !AI_OBJIsSameWorld(object, other))
        AI_OBJSetWorldFromObject(object, other);
}

// A null father does not detach the object; Tw_Detach does that.
void Tw_AttachTo(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father)
{
    if (object && father)
        AI_OBJSetFather(object, father);
}
