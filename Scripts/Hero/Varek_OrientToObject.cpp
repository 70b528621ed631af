// The hero's timed transition steps on track 2: he is carried from where he
// stands to a step's position, sight and up in its time, one or two steps
// in turn, and then goes on in the routine the last step names. A hero
// riding a father keeps the path relative to it.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

namespace
{
// Carries the hero along timed steps by blending from a recorded start to each step's target.
// fn_RecordTransitionStart stores where he stands and the time, applies the step's start settings
// and puts the routine on track 2. The routine then places him every frame, and at the end of a
// step it either records the start of the next or changes to the routine stored with the last.
// Both rely on the step index and the step arrays in his variables, which must be filled before
// the start is recorded.
constexpr int32_t C_MaxTransitionSteps = 2;
// As a step's end action this is replaced by one chosen from the stick, while NoAction leaves the
// present action running.
constexpr int32_t MovementAction = -1;
constexpr int32_t NoAction = -2;
constexpr int32_t WallEntryState = 1051;
constexpr int32_t WallReport = 128;
constexpr int32_t SlipperyWall = 0x10000;
constexpr int32_t WallRunAction = 47;
constexpr int32_t WallFallAction = 59;
// cos 30 degrees: how far the wall may turn from the entry's direction.
constexpr float WallTurnCos = 0.866025f;
constexpr MATH_tdst_Vector Up = {0, 0, 1};

// The far point marks a value as not given. The comparison is exact, so such a vector must never
// be rotated or blended before it is tested.
bool IsFarPoint(const MATH_tdst_Vector& p)
{
    return p.x == Hero_f_FarPoint && p.y == Hero_f_FarPoint && p.z == Hero_f_FarPoint;
}

// The wall run takes over when the wall turned away from (or, on a side
// entry, toward) the direction the entry started with.
bool WallEntry(OBJ_tdst_GameObject* hero, char* v, float duration, int32_t& result)
{
    // A slippery wall goes before all else: he falls at once, whatever the time or direction.
    if (AI_COLHasReport(hero, WallReport) && (AI_COLGetReportMaterialFlags(hero, WallReport) & SlipperyWall))
    {
        HERO_INT(v, "mi_WallFallFlag") = 0;
        fn_TransitionToFall(hero, WallFallAction, 0, 0, -2, 0, 0, 0);
        result = 1000;
        return true;
    }
    const float now = AI_TIMEGetTime();
    // Stamped for as long as the wall run action plays, so the duration below counts from its last
    // frame.
    if (AI_ACTGetCurrentAction(hero) == WallRunAction)
        HERO_FLOAT(v, "mt_WallContact") = now;
    if (now - HERO_FLOAT(v, "mt_WallContact") < duration || !AI_COLHasReport(hero, WallReport))
        return false;
    MATH_tdst_Vector normal;
    AI_COLGetReportNormal(hero, WallReport, &normal);
    normal.z = 0.0f;
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y);
    // A normal that points straight up or down has no flat part to compare, and dividing by its
    // length would fail.
    if (length <= 0.0f)
        return false;
    const MATH_tdst_Vector& wall = HERO_VEC(v, "mv_WallDirection");
    // This is the cosine between the reversed normal and the starting direction. Facing the wall
    // squarely gives 1; a wall turned by 40 degrees gives about 0.77, which is below the limit and
    // hands over a front entry, while a side entry waits until the value rises above it.
    const float dot = -(normal.x * wall.x + normal.y * wall.y) / length;
    const bool turned = HERO_INT(v, "mi_WallSide") ? dot > WallTurnCos : dot < WallTurnCos;
    if (!turned)
        return false;
    result = AI_AITrackCurChangeNow(AI_pst_FunctionOfKey(Hero_C_Key_Varek_Walling));
    return true;
}

// The sight or up of a step at t: the current one for the far point.
MATH_tdst_Vector Turned(const MATH_tdst_Vector& from, const MATH_tdst_Vector& to, float t,
                        const MATH_tdst_Vector& current)
{
    if (IsFarPoint(to))
        return current;
    MATH_tdst_Vector out;
    AI_MATHVecSlerp(&from, &to, t, &out);
    return out;
}

void RotateAboutUp(MATH_tdst_Vector& v, float angle)
{
    if (IsFarPoint(v))
        return;
    MATH_tdst_Vector axis = Up;
    MATH_tdst_Vector out;
    AI_MATHVecRotateAxis(&v, &axis, angle, &out);
    v = out;
}

// The stored positions are offsets from the father when he has one and world positions otherwise,
// for which the base stays zero.
void Place(OBJ_tdst_GameObject* hero, char* v, int32_t step, float t)
{
    // These are references, so the rotation below is written back into the stored path.
    MATH_tdst_Vector& startPosition = HERO_VEC(v, "mv_StepStartPosition");
    MATH_tdst_Vector& position = HERO_VEC(v, "mv_StepPosition", step);
    MATH_tdst_Vector& startSight = HERO_VEC(v, "mv_StepStartSight");
    MATH_tdst_Vector& sight = HERO_VEC(v, "mv_StepSight", step);
    MATH_tdst_Vector base = {0, 0, 0};
    if (OBJ_tdst_GameObject* father = Hero_pst_FatherIfChild(hero))
    {
        // The path turns with the father.
        MATH_tdst_Vector fatherSight;
        AI_OBJGetSight(father, &fatherSight);
        const float turn = AI_MATHVecAngleSigned(&HERO_VEC(v, "mv_FatherSight"), &fatherSight, &Up);
        for (MATH_tdst_Vector* p : {&startPosition, &position, &startSight, &sight})
            RotateAboutUp(*p, turn);
        // Kept for the next frame, so that only the father's further turn is added. A father
        // turning 5 degrees a frame rotates the path by 5 each time, not by 5, 10 and 15.
        HERO_VEC(v, "mv_FatherSight") = fatherSight;
        AI_OBJGetPos(father, &base);
    }
    if (!IsFarPoint(position))
    {
        MATH_tdst_Vector offset;
        AI_MATHVecLerp(&startPosition, &position, t, &offset);
        const MATH_tdst_Vector at = {base.x + offset.x, base.y + offset.y, base.z + offset.z};
        AI_OBJSetPos(hero, &at);
    }
    MATH_tdst_Vector currentSight, currentUp;
    AI_OBJGetSight(hero, &currentSight);
    AI_OBJGetUp(hero, &currentUp);
    const MATH_tdst_Vector newSight = Turned(startSight, sight, t, currentSight);
    const MATH_tdst_Vector newUp = Turned(HERO_VEC(v, "mv_StepStartUp"), HERO_VEC(v, "mv_StepUp", step), t, currentUp);
    AI_OBJSetSightAndUp(hero, &newSight, &newUp);
}

// The wait, walk or run action of the present move mode for the stick.
int32_t MovementActionForStick(OBJ_tdst_GameObject* hero, char* v)
{
    const int32_t index = std::clamp(fn_iGetMovementActionBasedOnJoy(hero, HERO_FLOAT(v, "mf_StickMagnitude")), 0, 2);
    const int32_t mode = std::clamp(HERO_INT(v, "mi_GroundMoveMode"), 0, 2);
    // The actions lie in rows of three, one row for each mode: index 1 in mode 2 is entry 7. Both
    // numbers are clamped above, so the entry stays within 0 to 8.
    return HERO_INT(v, "mi_MoveActions", static_cast<uint32_t>(index + 3 * mode));
}

} // namespace

int32_t Varek_OrientToObject()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    // Limits the count to the two slots, so that a larger stored value cannot index past the step
    // arrays.
    const int32_t count = std::min(HERO_INT(v, "mi_StepCount"), C_MaxTransitionSteps);
    int32_t& step = HERO_INT(v, "mi_StepIndex");
    if (step < 0 || step >= count)
    {
        EmptyRoutine("Varek_OrientToObject : no step %d of %d", step, count);
        return 1000;
    }
    const float duration = HERO_FLOAT(v, "mf_StepDuration", static_cast<uint32_t>(step));
    // Asked before the hero is placed, so that a wall run or fall that takes over is not moved by
    // this step any more.
    if (HERO_INT(v, "mi_State") == WallEntryState)
    {
        int32_t result = 1000;
        if (WallEntry(hero, v, duration, result))
            return result;
    }

    const float elapsed = AI_TIMEGetTime() - HERO_FLOAT(v, "mt_StepStart");
    // A step without a positive time is over at once: it lands on its end
    // values instead of dividing by its time.
    float t = 1.0f;
    if (duration > 0.0f)
        t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    else
        EmptyRoutine("Varek->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0.");
    // Placed before the end is tested, so the last frame still lands him exactly on the target at
    // t = 1.
    Place(hero, v, step, t);
    if (HERO_INT(v, "mi_StepStopSpeed"))
    {
        MATH_tdst_Vector still = {0, 0, 0};
        AI_DYNSetSpeed(hero, &still);
    }
    if (duration > 0.0f && elapsed < duration)
        return 1000;

    if (t < 1.0f)
        EmptyRoutine("Varek_OrientToObject : step %d ended at %f", step, static_cast<double>(t));
    int32_t action = HERO_INT(v, "mi_StepAction", static_cast<uint32_t>(step));
    if (action == MovementAction)
        action = MovementActionForStick(hero, v);
    if (action != NoAction)
        AI_ACTSetAction(hero, action);
    // The step variable is a reference and is counted on next, so the index of the finished step
    // has to be kept.
    const int32_t last = step;
    step += 1;
    if (step < count)
    {
        // Reads the index just raised, so the next step starts from where he stands now and with
        // its own start action.
        fn_RecordTransitionStart(hero, 0, HERO_INT(v, "mi_StepStopSpeed"));
        return 1000;
    }
    // With two steps this is the second one's routine. The index now equals the count, so it must
    // be reset before the steps are used again.
    AI_AITrackCurChange(Hero_Ref<Ptr32<AI_tdst_Function>>(v, HeroVar("mk_StepNextState"), static_cast<uint32_t>(last)));
    return 1000;
}

void fn_RecordTransitionStart(OBJ_tdst_GameObject* hero, int32_t zeroSpeed, int32_t value)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    hero = guard.pst_Object;
    char* v = guard.Vars();
    MATH_tdst_Vector position;
    AI_OBJGetPos(hero, &position);
    if (OBJ_tdst_GameObject* father = Hero_pst_FatherIfChild(hero))
    {
        MATH_tdst_Vector base;
        AI_OBJGetPos(father, &base);
        // Made relative in the same way as Place adds the father back: hero (5, 2, 0) on a father
        // at (4, 2, 0) is stored as (1, 0, 0).
        position = {position.x - base.x, position.y - base.y, position.z - base.z};
        // This sight is the reference from which Place measures the father's turn.
        AI_OBJGetSight(father, &HERO_VEC(v, "mv_FatherSight"));
    }
    HERO_VEC(v, "mv_StepStartPosition") = position;
    AI_OBJGetSight(hero, &HERO_VEC(v, "mv_StepStartSight"));
    AI_OBJGetUp(hero, &HERO_VEC(v, "mv_StepStartUp"));
    HERO_FLOAT(v, "mt_StepStart") = AI_TIMEGetTime();

    const int32_t step = HERO_INT(v, "mi_StepIndex");
    // An index outside the slots skips the start settings, but the start is still recorded and the
    // track still set.
    if (step >= 0 && step < C_MaxTransitionSteps)
    {
        const int32_t action = HERO_INT(v, "mi_StepStartAction", static_cast<uint32_t>(step));
        if (action != NoAction)
            AI_ACTSetAction(hero, action);
        if (HERO_INT(v, "mi_StepFrequencyFlag", static_cast<uint32_t>(step)))
            fn_SetPlayerFrequencyForDuration(hero, 0, HERO_FLOAT(v, "mf_StepDuration", static_cast<uint32_t>(step)));
    }
    // This stops him once at the start, whereas the value stored below makes the routine clear his
    // speed on every frame of the step.
    if (zeroSpeed == 1)
    {
        MATH_tdst_Vector still = {0, 0, 0};
        AI_DYNSetSpeed(hero, &still);
    }
    HERO_INT(v, "mi_StepStopSpeed") = value;
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_OrientToObject));
}
