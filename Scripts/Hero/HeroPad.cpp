// The hero's pad procedures: action tests, stick sectors and angles, and the
// movement choice. The controller track fills the stick variables once a
// frame; these read them and never the pad while player control is off.
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
// Answers questions about buttons and the stick, mostly from variables kept on the hero. The
// button and sector tests give 0 while player control is off; the angle, direction and push tests
// do not look at that switch. The stick angle carries state between calls: the last camera axes, a
// lock and the last angle, which hold the hero's course when the camera changes under a held
// stick. Giving control back clears the stick values and takes the camera axes afresh.
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
// Any of the four sectors.
constexpr int32_t AnySector = 5;
// Below this magnitude the stick counts as let go, which also ends a camera lock.
constexpr float ReleasedRatio = 0.25f;

bool Control(char* v)
{
    return HERO_INT(v, "mi_PlayerControl") != 0;
}

bool SectorMatches(int32_t sector, int32_t wanted)
{
    // Sector 0 means that the stick is in none, so the wildcard refuses it; asking for 0 itself
    // matches a stick in no sector.
    return wanted == AnySector ? sector != 0 : sector == wanted;
}

// Less than `seconds` old by the script clock. A rewind takes the clock
// back: a stamp from after the time reached was never pressed there.
bool Recent(float stamp, float seconds)
{
    return stamp <= AI_TIMEGetTime() && !AI_TIMEIsElapsed(stamp, seconds);
}
} // namespace

int32_t fn_bIsActionJustPressed(OBJ_tdst_GameObject* hero, int32_t pad, int32_t action)
{
    SCR_tdst_ProcGuard g(hero);
    // The guard is tested first, so the variables are read only for a hero it accepts.
    return g && Control(g.Vars()) ? AI_INOIsJustPressed(pad, action) : 0;
}

int32_t fn_iIsActionHeld(OBJ_tdst_GameObject* hero, int32_t pad, int32_t action)
{
    SCR_tdst_ProcGuard g(hero);
    return g && Control(g.Vars()) ? AI_INOIsPressed(pad, action) : 0;
}

int32_t fn_bIsActionJustReleased(OBJ_tdst_GameObject* hero, int32_t pad, int32_t action)
{
    SCR_tdst_ProcGuard g(hero);
    return g && Control(g.Vars()) ? AI_INOIsJustReleased(pad, action) : 0;
}

int32_t fn_bWasActionPressedWithin(OBJ_tdst_GameObject* hero, int32_t pad, int32_t action, float f_Time)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !Control(g.Vars()))
        return 0;
    // The Global stamps a press when its own routine runs in the frame; the
    // hero may run before it, and a press of this frame is recent all the same.
    if (f_Time > 0.0f && AI_INOIsJustPressed(pad, action))
        return 1;
    OBJ_tdst_GameObject* global = SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey);
    // The press times are kept by the Global object; without it, only a press of this very frame
    // can count.
    return global && Recent(fn_fGetButtonPressTime(global, pad, action), f_Time) ? 1 : 0;
}

int32_t fn_bIsStickInCameraSector(OBJ_tdst_GameObject* hero, int32_t sector)
{
    SCR_tdst_ProcGuard g(hero);
    return g && Control(g.Vars()) && SectorMatches(HERO_INT(g.Vars(), "mi_StickCameraQuadrant"), sector) ? 1 : 0;
}

int32_t fn_bIsStickInCameraSectorSince(OBJ_tdst_GameObject* hero, float f_Time, int32_t sector)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !Control(g.Vars()) || !SectorMatches(HERO_INT(g.Vars(), "mi_StickCameraQuadrant"), sector))
        return 0;
    const float entered = HERO_FLOAT(g.Vars(), "mt_StickQuadrantChanged");
    if (f_Time > 0.0f)
        return Recent(entered, f_Time) ? 1 : 0;
    // With no time span given, only a sector entered at this exact clock reading counts.
    return entered == AI_TIMEGetTime() ? 1 : 0;
}

int32_t fn_bIsStickInHeroSector(OBJ_tdst_GameObject* hero, int32_t sector)
{
    SCR_tdst_ProcGuard g(hero);
    return g && Control(g.Vars()) && SectorMatches(HERO_INT(g.Vars(), "mi_StickHeroQuadrant"), sector) ? 1 : 0;
}

int32_t fn_bIsHeroSectorEnteredWithin(OBJ_tdst_GameObject* hero, float f_Time, int32_t sector)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !Control(g.Vars()))
        return 0;
    char* v = g.Vars();
    // The first turn time belongs to the latest sector entry, so sector and time describe the same
    // push.
    return SectorMatches(HERO_INT(v, "mi_StickQuadrant"), sector) &&
                   Recent(HERO_FLOAT(v, "mt_StickTurnTimes", 0), f_Time)
               ? 1
               : 0;
}

int32_t fn_bIsHeroSectorDoubleTap(OBJ_tdst_GameObject* hero, float f_MaxGap, float f_Window, int32_t sector)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !Control(g.Vars()))
        return 0;
    char* v = g.Vars();
    const int32_t last = HERO_INT(v, "mi_StickQuadrant");
    const float newest = HERO_FLOAT(v, "mt_StickTurnTimes", 0);
    // Both entries must be in the same sector, close together and recent. Entries at 10.0 and 10.2
    // seen at 10.3 pass with a gap of 0.3 and a window of 0.25, since 0.2 and 0.1 are below them.
    return last == HERO_INT(v, "mi_PrevStickQuadrant") && SectorMatches(last, sector) &&
                   newest - HERO_FLOAT(v, "mt_StickTurnTimes", 1) < f_MaxGap && AI_TIMEGetTime() - newest < f_Window
               ? 1
               : 0;
}

int32_t fn_bIsStickPushedTowardSight(OBJ_tdst_GameObject* hero, float f_MaxAngle, float f_MinRatio, int32_t smoothed)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return 0;
    char* v = g.Vars();
    const float ratio = smoothed ? HERO_FLOAT(v, "mf_SmoothedStickMagnitude") : HERO_FLOAT(v, "mf_StickMagnitude");
    const float angle = smoothed ? HERO_FLOAT(v, "mf_StickAngle2") : HERO_FLOAT(v, "mf_StickAngle");
    // Both limits are strict: a ratio or an angle equal to its limit fails.
    return ratio > f_MinRatio && std::fabs(angle) < f_MaxAngle ? 1 : 0;
}

float fn_fGetStickAngle(OBJ_tdst_GameObject* hero, int32_t smoothed)
{
    SCR_tdst_ProcGuard g(hero);
    OBJ_tdst_GameObject* camera = AI_VIEWGetCamera(0);
    if (!g || !camera)
        return 0.0f;
    char* v = g.Vars();
    const MATH_tdst_Vector stick = smoothed ? HERO_VEC(v, "mv_SmoothedStick") : HERO_VEC(v, "mv_Stick");
    const float ratio = smoothed ? HERO_FLOAT(v, "mf_SmoothedStickMagnitude") : HERO_FLOAT(v, "mf_StickMagnitude");
    MATH_tdst_Vector& storedHorizontal = HERO_VEC(v, "mv_CameraHorizontal");
    MATH_tdst_Vector& storedSight = HERO_VEC(v, "mv_CameraSight");
    int32_t& locked = HERO_INT(v, "mi_CameraFrameLocked");
    const float last = HERO_FLOAT(v, "mf_LastStickAngle");

    MATH_tdst_Vector horizontal, sight;
    AI_OBJGetHorizontal(camera, &horizontal);
    AI_OBJGetSight(camera, &sight);
    if (ratio < ReleasedRatio)
    {
        // With the stick let go the stored axes follow the camera, so the next push is measured
        // against the latest view and not taken for a camera change.
        storedHorizontal = horizontal;
        storedSight = sight;
        locked = 0;
        return 0.0f;
    }
    // A camera that turns while the stick is held keeps the hero on the
    // world direction he had: the frame locks until the stick moves.
    if (AI_TIMEIsElapsed(HERO_FLOAT(v, "mt_ControlReset"), 0.5f) && !locked &&
        (!AI_MATHVecEqual(&horizontal, &storedHorizontal, 0.5f) || !AI_MATHVecEqual(&sight, &storedSight, 0.5f)))
    {
        // Remembers the stick as it was at the lock; later calls compare against it to see whether
        // the player has moved it.
        HERO_VEC(v, "mv_LockedStick") = stick;
        locked = 1;
        HERO_FLOAT(v, "mf_TurnScale") = 0.0f;
        return last;
    }
    // While the stick stays within the tolerance the old angle is returned. A larger change falls
    // through, measures a new angle and releases the lock.
    if (locked && AI_MATHVecEqual(&stick, &HERO_VEC(v, "mv_LockedStick"), 0.1f))
        return last;

    MATH_tdst_Vector direction, cameraUp;
    AI_MATHVecLocalToWorld(camera, &stick, &direction);
    AI_OBJGetUp(camera, &cameraUp);
    // The angle between the camera's up and the world's up is its tilt. Turning the direction by
    // it about the camera's horizontal axis levels the push, so a camera looking down does not
    // send it into the ground.
    const float pitch = AI_MATHVecAngleSigned(&cameraUp, &Up, &horizontal);
    MATH_tdst_Vector axis = horizontal;
    AI_MATHVecRotateAxis(&direction, &axis, pitch, &direction);
    locked = 0;
    // The next call compares with the axes of this one, so the change since the last measured
    // angle counts and not the sum of a slow turn.
    storedHorizontal = horizontal;
    storedSight = sight;
    MATH_tdst_Vector heroSight;
    AI_OBJGetSight(g.pst_Object, &heroSight);
    // Both directions must lie in the ground plane, or a slope in the hero's sight would alter the
    // angle.
    heroSight.z = 0.0f;
    AI_MATHVecNormalizeXY(&heroSight);
    const float angle = AI_MATHVecAngleSigned(&direction, &heroSight, &Up);
    HERO_FLOAT(v, "mf_LastStickAngle") = angle;
    return angle;
}

MATH_tdst_Vector* fn_GetStickWorldDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out)
{
    *out = Zero;
    SCR_tdst_ProcGuard g(hero);
    OBJ_tdst_GameObject* camera = AI_VIEWGetCamera(0);
    if (!g || !camera)
        return out;
    AI_MATHVecLocalToWorld(camera, &HERO_VEC(g.Vars(), "mv_Stick"), out);
    // Drops the height and restores unit length, so the result tells where the stick points and
    // not how far it is pushed.
    out->z = 0.0f;
    AI_MATHVecNormalizeXY(out);
    return out;
}

int32_t fn_iGetMovementActionBasedOnJoy(OBJ_tdst_GameObject* hero, float Ratio)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return 0;
    // The last threshold passed wins, whatever their order.
    int32_t index = 0;
    // With thresholds 0.1, 0.5 and 0.9 a ratio of 0.6 gives 1; with 0.1, 0.9 and 0.5 it gives 2. A
    // ratio below all three gives 0, the same as passing only the first.
    for (int32_t i = 0; i < 3; i++)
        if (Ratio >= HERO_FLOAT(g.Vars(), "mf_MoveThresholds", static_cast<uint32_t>(i)))
            index = i;
    return index;
}

void fn_ResetControlState(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return;
    char* v = g.Vars();
    for (const char* name :
         {"mv_Stick", "mv_SmoothedStick", "mv_RememberedStick", "mv_SmoothedStickCopy", "mv_SmoothedStickPrev"})
        Hero_Ref<MATH_tdst_Vector>(v, Hero_Var(name)) = Zero;
    for (const char* name : {"mf_StickMagnitude", "mf_SmoothedStickMagnitude", "mf_StickAngle", "mf_StickAngle2",
                             "mf_StickAngleFromForward", "mf_StickMagnitudeCopy", "mf_StickMagnitudeCopyPrev",
                             "mf_StickMagnitudePrev", "mf_StickQuadrantAngle", "mt_StickQuadrantChanged"})
        Hero_Ref<float>(v, Hero_Var(name)) = 0.0f;
    for (const char* name :
         {"mi_StickHeroQuadrant", "mi_StickCameraQuadrant", "mi_StickQuadrant", "mi_StickMoved", "mi_RewindArmed"})
        Hero_Ref<int32_t>(v, Hero_Var(name)) = 0;
    HERO_FLOAT(v, "mt_StickTurnTimes", 0) = 0.0f;
    HERO_FLOAT(v, "mt_StickTurnTimes", 1) = 0.0f;
    const float now = AI_TIMEGetTime();
    HERO_FLOAT(v, "mt_StickReleased") = now;
    HERO_FLOAT(v, "mf_TurnScale") = 1.0f;
    if (OBJ_tdst_GameObject* camera = AI_VIEWGetCamera(0))
    {
        // Taking the present axes keeps the first angle after a reset from seeing an old view as a
        // camera change.
        AI_OBJGetHorizontal(camera, &HERO_VEC(v, "mv_CameraHorizontal"));
        AI_OBJGetSight(camera, &HERO_VEC(v, "mv_CameraSight"));
    }
    // For half a second from this time fn_fGetStickAngle does not lock the camera frame.
    HERO_FLOAT(v, "mt_ControlReset") = now;
}

void fn_SetPlayerControl(OBJ_tdst_GameObject* hero, int32_t control)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !g.Vars())
        return;
    HERO_INT(g.Vars(), "mi_PlayerControl") = control;
    // Control given back starts from a released stick.
    if (control)
        fn_ResetControlState(g.pst_Object);
}

float fn_fGetCoefNormWithBoundary(OBJ_tdst_GameObject*, float f_NormCoef, float f_Min, float f_Max)
{
    // Values out of range are refused, not clamped, and the 0 returned may lie outside the bounds.
    // A coefficient of 0.25 between 2 and 10 gives 4.
    if (f_NormCoef < 0.0f || f_NormCoef > 1.0f || f_Min > f_Max)
        return 0.0f;
    return f_Min + f_NormCoef * (f_Max - f_Min);
}

float fn_fGetTimeToTravelAtSpeed(OBJ_tdst_GameObject*, float f_Distance, float f_Speed)
{
    // The lower limit on the speed keeps the division from zero. A result of 0 therefore means
    // either no distance or refused input; 6 units at speed 1.5 give 4.
    if (f_Distance < 0.0f || f_Speed < 0.001f)
        return 0.0f;
    return f_Distance / f_Speed;
}

// The frame controller's name for the same angle.
float fn_fGetStickAngleToHero(OBJ_tdst_GameObject* hero, int32_t index)
{
    return fn_fGetStickAngle(hero, index);
}
