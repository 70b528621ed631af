// The camera's scripted sequences: Camera_RestoreMode runs a requested
// sequence (start, run, finish) on track 2 and gives the camera back in the
// sub-mode it had; the start and run steps of every type and the two
// placements they use.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_view.h"
#include "AItime.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraSequence.h"
#include "CameraZoneProcs.h"
#include "CinematicTriggerProcs.h"
#include "HeroVars.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr MATH_tdst_Vector Down{0.0f, 0.0f, -1.0f};
constexpr MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};
constexpr float CloseDistance = 1.75f;
constexpr float CloseLift = 1.2f;
// The three turn constants work out, read as radians, to round angles: 0.87265 is 50 degrees,
// 0.17453 is 10 and -2.79248 is -160.
constexpr float CloseTurn = 0.87265f;
constexpr float CloseSightTurn = 0.17453f;
constexpr float SecondShotTurn = -2.79248f;
constexpr float CloseFocal = 1.4f;
constexpr float SecondShotFocal = 1.7f;
constexpr float AlongFocal = 1.1f;
constexpr float SlowFactor = 0.25f;
constexpr float HeroCloseUpSlow = 0.75f;
constexpr int32_t HeroMessageId = 263;
constexpr int32_t HeroClassEndsNearShot = 21;
constexpr uint32_t HeroClassOffset = 1208;
constexpr int32_t FlashColour = 0xffffff;
constexpr uint32_t FlashSound = 0xf006009c;
constexpr int32_t ScreenEffectSaved = 4;
// 0x61 is Ray_SkipSoftCobs, Ray_SkipCameraOnly and Ray_KeepOwnZones together. Unlike ProbeFlags
// (0x6f) it lacks the three skips that cancel the second pass, so CloseShot can also be stopped by
// a see-through surface whose first collision object is not soft.
constexpr int32_t RayFlags = 0x61;

// Gives a + k * b. With k = -1 it is the difference a - b, so Add(p, focus, -1.0f) is the vector
// from focus to p; with an empty first argument it just scales b.
MATH_tdst_Vector Add(MATH_tdst_Vector a, MATH_tdst_Vector b, float k = 1.0f)
{
    return {a.x + k * b.x, a.y + k * b.y, a.z + k * b.z};
}

MATH_tdst_Vector Unit(MATH_tdst_Vector v)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by zero, so the result has
    // length 1 except in that case.
    return n > 0.0f ? MATH_tdst_Vector{v.x / n, v.y / n, v.z / n} : v;
}

// Rotates about the vertical, which leaves z as it was. The axis is Down, so a positive angle
// turns the opposite way from the same angle about Up.
MATH_tdst_Vector Turned(MATH_tdst_Vector v, float angle)
{
    MATH_tdst_Vector out{}, axis = Down;
    AI_MATHVecRotateAxis(&v, &axis, angle, &out);
    return out;
}

OBJ_tdst_GameObject* Hero()
{
    return AI_AIGetMainActor(0);
}

// Without a hero the action counts as 0, both when it is recorded and when it is compared, so a
// hero missing throughout reads as no change.
int32_t HeroAction()
{
    OBJ_tdst_GameObject* hero = Hero();
    return hero ? AI_ACTGetCurrentAction(hero) : 0;
}

// Measures from mf_SequenceStepTime, which the start step sets. A run step that needs a fresh
// count has to write the time again itself.
bool Elapsed(char* v, float seconds)
{
    return AI_TIMEGetTime() - CAM_FLOAT(v, "mf_SequenceStepTime") >= seconds;
}

// Looks from the position at the point, upright, at the focal value.
void Shoot(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector& at, const MATH_tdst_Vector& sight, float focal)
{
    fn_SetCameraPosition(camera, &at);
    // sight is a direction, not a point: callers pass the normalised aim minus position. The up
    // vector is reset to the vertical here, so a roll has to be applied after this call.
    AI_OBJSetSightAndUp(camera, &sight, &Up);
    AI_VIEWSetFocal(0, focal);
}

// The shot the finish puts back.
void RecordReturnShot(OBJ_tdst_GameObject* camera, char* v)
{
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    CAM_INT(v, "mi_SequenceHeroAction") = HeroAction();
    // For this switch kind the return shot is computed from the zone; otherwise it is the camera's
    // present position, sight and focal.
    if (CAM_INT(v, "mi_ZoneSwitchKind") == 2)
    {
        // The first compass index that reports success ends the search. If none of the eight does,
        // the code goes on with mv_WantedPos as it then stands.
        for (int32_t index = 0; index < 8; index++)
        {
            int32_t ok = 0;
            fn_bPlaceAtCompassPoint(camera, &ok, index, 0, 1);
            if (ok)
                break;
        }
        MATH_tdst_Vector pos = CAM_VEC(v, "mv_WantedPos");
        float shift = 0.0f;
        fnf_ComputeZShift(camera, &shift, pos.z, 0);
        pos.z += shift;
        CAM_VEC(v, "mv_CutGoalPos") = pos;
        MATH_tdst_Vector sight = Add(CAM_VEC(v, "mv_SequenceFocus"), pos, -1.0f);
        float lift = 0.0f;
        fnf_GetZoneLookHeight(zone, &lift, -1.0f, 1);
        // The lift is added before normalising, so it raises the aimed point by that height at the
        // focus, whatever the distance.
        sight.z += lift;
        CAM_VEC(v, "mv_CutGoalSight") = Unit(sight);
        CAM_VEC(v, "mv_SequenceReturnPos") = pos;
        CAM_VEC(v, "mv_SequenceReturnSight") = CAM_VEC(v, "mv_CutGoalSight");
        fn_GetZoneTargetFocal(zone, &CAM_FLOAT(v, "mf_SequenceReturnFocal"));
        return;
    }
    // These are live values, so this must run before any placement of the sequence moves the
    // camera.
    AI_OBJGetPos(camera, &CAM_VEC(v, "mv_SequenceReturnPos"));
    AI_OBJGetSight(camera, &CAM_VEC(v, "mv_SequenceReturnSight"));
    CAM_FLOAT(v, "mf_SequenceReturnFocal") = AI_VIEWGetFocal(0);
}

// The close shot of the focus (types 1 and 2): 2 when the way is blocked.
int32_t CloseShot(OBJ_tdst_GameObject* camera, char* v)
{
    const MATH_tdst_Vector focus = CAM_VEC(v, "mv_SequenceFocus");
    const MATH_tdst_Vector d = Turned(CAM_VEC(v, "mv_SequenceDirection"), CloseTurn);
    MATH_tdst_Vector p = Add(focus, d, CloseDistance);
    p.z += CloseLift;
    // The ray runs from the focus out to the wanted position, so it covers just the stretch
    // between them. The test comes before Shoot: a blocked shot leaves the camera where it was.
    const MATH_tdst_Vector ray = Add(p, focus, -1.0f);
    int32_t hit = 0;
    fn_bTestCameraRay(camera, &hit, -1, &focus, &ray, -1, 0, 0, RayFlags);
    if (hit)
        return Camera_C_SequenceFailed;
    MATH_tdst_Vector aim = focus;
    aim.z += 0.5f;
    // The camera aims half a unit above the focus, then turns 10 degrees sideways, which puts the
    // subject off the centre of the picture.
    const MATH_tdst_Vector sight = Turned(Unit(Add(aim, p, -1.0f)), CloseSightTurn);
    Shoot(camera, p, sight, CloseFocal);
    // A roll of the view: the up leans to the camera's side.
    MATH_tdst_Vector local = Unit({-0.4f, 0.0f, 1.0f}), world{};
    // The lean is given in the camera's own axes, so it can be converted only once Shoot has
    // oriented the camera. An offset of 0.4 against 1 tilts the up by about 22 degrees.
    AI_MATHVecLocalToWorld(camera, &local, &world);
    AI_OBJSetUp(camera, &world);
    return Camera_C_SequenceStarted;
}

// Looks steeply down on the focus from 3 units above and half a direction length to the side. It
// has no failure result, unlike CloseShot.
void SecondShot(OBJ_tdst_GameObject* camera, char* v)
{
    const MATH_tdst_Vector focus = CAM_VEC(v, "mv_SequenceFocus");
    const MATH_tdst_Vector d = Turned(CAM_VEC(v, "mv_SequenceDirection"), SecondShotTurn);
    MATH_tdst_Vector p = Add(focus, d, 0.5f);
    p.z += 3.0f;
    Shoot(camera, p, Unit(Add(focus, p, -1.0f)), SecondShotFocal);
}
} // namespace

// Used by the start step of type 7 and again on each run step, so the shot follows a moving focus.
// When ok stays 0 the camera has not been moved.
void fn_bPlaceCameraNearPoint(OBJ_tdst_GameObject* camera, int32_t* ok)
{
    *ok = 0;
    SCR_tdst_ProcGuard g(camera);
    char* v = g.Vars();
    if (!v)
        return;
    const MATH_tdst_Vector f = CAM_VEC(v, "mv_SequenceFocus");
    MATH_tdst_Vector q{}, sight{};
    float focal = CloseFocal;
    if (CAM_INT(v, "mi_SequenceVariant") != 0)
    {
        const MATH_tdst_Vector along = Add({}, CAM_VEC(v, "mv_SequenceDirection"), 1.5f);
        q = Add(f, along);
        q.z += 1.5f;
        // The sight is the reversed direction, not a line to the focus: with a level direction the
        // camera looks horizontally, 1.5 units above the focus.
        sight = Unit(Add({}, along, -1.0f));
        focal = AlongFocal;
    }
    else
    {
        // Tried in this order, the first with a clear segment from the focus wins: four corners 3
        // units up, then straight overhead.
        const MATH_tdst_Vector offsets[] = {{-2, -2, 3}, {2, -2, 3}, {-2, 2, 3}, {2, 2, 3}, {0, 0, 3}};
        bool found = false;
        for (const MATH_tdst_Vector& o : offsets)
        {
            const MATH_tdst_Vector candidate = Add(f, o);
            int32_t hit = 0;
            fn_bTestCameraSegment(g.pst_Object, &hit, -1, &f, &candidate);
            if (!hit)
            {
                q = candidate;
                found = true;
                break;
            }
        }
        if (!found)
            return;
        sight = Unit(Add(f, q, -1.0f));
    }
    Shoot(g.pst_Object, q, sight, focal);
    *ok = 1;
}

void fn_bPlaceFacingHero(OBJ_tdst_GameObject* camera, int32_t* ok)
{
    *ok = 0;
    SCR_tdst_ProcGuard g(camera);
    char* v = g.Vars();
    if (!v)
        return;
    const MATH_tdst_Vector hero = CAM_VEC(v, "mv_HeroPos");
    const MATH_tdst_Vector from = Add(hero, Up);
    // Both ends of the tested segment are one unit above the hero's position, the camera end being
    // moved out along mv_ZoneLookReference by 1.75 times its length.
    const MATH_tdst_Vector p = Add(Add(hero, CAM_VEC(v, "mv_ZoneLookReference"), CloseDistance), Up);
    int32_t hit = 0;
    fn_bTestCameraSegment(g.pst_Object, &hit, -1, &from, &p);
    if (hit)
        return;
    MATH_tdst_Vector aim = hero;
    aim.z += 0.9f;
    Shoot(g.pst_Object, p, Unit(Add(aim, p, -1.0f)), CloseFocal);
    *ok = 1;
}

void fn_iStartCameraSequence(OBJ_tdst_GameObject* camera, int32_t* result)
{
    *result = Camera_C_SequenceFailed;
    SCR_tdst_ProcGuard g(camera);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = g.pst_Object;
    // Must come first: it may read the live camera, which the placements below change.
    RecordReturnShot(self, v);
    CAM_FLOAT(v, "mf_SequenceStepTime") = AI_TIMEGetTime();
    CAM_INT(v, "mi_SequenceStep") = 1;
    fn_EndCinematicCut(self);
    *result = Camera_C_SequenceStarted;
    // The result is already Started, so types without a placement, such as 8 and 10, begin without
    // touching the camera here; types 1, 2 and 7 can turn it into a failure.
    switch (CAM_INT(v, "mi_SequenceType"))
    {
    case 1:
    case 2:
        *result = CloseShot(self, v);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        fn_StartCameraSlowMotion(self, SlowFactor, 0);
        break;
    case 7: {
        int32_t ok = 0;
        fn_bPlaceCameraNearPoint(self, &ok);
        if (!ok)
            *result = Camera_C_SequenceFailed;
        break;
    }
    case 9: {
        const MATH_tdst_Vector hero = CAM_VEC(v, "mv_HeroPos");
        // The 0.1 offsets keep the downward sight from being exactly vertical, which would make it
        // parallel to the up vector Shoot sets.
        const MATH_tdst_Vector p = Add(hero, {0.1f, 0.1f, 3.0f});
        MATH_tdst_Vector aim = hero;
        aim.z += 0.9f;
        Shoot(self, p, Unit(Add(aim, p, -1.0f)), CloseFocal);
        break;
    }
    default:
        break;
    }
}

void fn_iRunCameraSequence(OBJ_tdst_GameObject* camera, int32_t* result)
{
    *result = Camera_C_SequenceDone;
    SCR_tdst_ProcGuard g(camera);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = g.pst_Object;
    const auto actionChanged = [v] { return HeroAction() != CAM_INT(v, "mi_SequenceHeroAction"); };
    // A reference into the camera's variables, so a step reached here is still known on the next
    // call.
    int32_t& step = CAM_INT(v, "mi_SequenceStep");
    switch (CAM_INT(v, "mi_SequenceType"))
    {
    case 2:
        // Moving to step 2 makes the second shot happen once. Type 2 then ends by the rule of type
        // 1, so a hero action that changes before 1.5 seconds ends it without this shot.
        if (step == 1 && Elapsed(v, 1.5f))
        {
            step = 2;
            SecondShot(self, v);
        }
        [[fallthrough]];
    case 1:
        *result = actionChanged() ? Camera_C_SequenceDone : Camera_C_SequenceGoesOn;
        break;
    case 3:
    case 4:
    case 5:
    case 6: {
        int32_t over = 0;
        fn_bIsCameraSlowMotionOver(self, &over);
        *result = over ? Camera_C_SequenceDone : Camera_C_SequenceGoesOn;
        break;
    }
    case 7: {
        // Leaves with the result still Done, either on the hero's value or after 5 seconds.
        if (Cam_i_VarAt(Hero(), HeroClassOffset) == HeroClassEndsNearShot || Elapsed(v, 5.0f))
            break;
        if (OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1))
            AI_OBJGetPos(companion, &CAM_VEC(v, "mv_SequenceFocus"));
        // ok is not checked: if every candidate is blocked, the camera keeps its last position and
        // the sequence goes on.
        int32_t ok = 0;
        fn_bPlaceCameraNearPoint(self, &ok);
        AI_GFXSetScreenEffect(self, ScreenEffectSaved, 0, 0, 0.0f);
        if (CAM_INT(v, "mi_SequenceVariant") == 1)
        {
            const float since = AI_TIMEGetTime() - CAM_FLOAT(v, "mf_SequenceStepTime");
            // The placement above has just set the focal to 1.1, so the growth does not pile up
            // from call to call: after 2.5 seconds it is 1.1 + 0.05 = 1.15.
            AI_VIEWSetFocal(0, std::clamp(AI_VIEWGetFocal(0) + since / 5.0f * 0.1f, 0.0f, 2.25f));
        }
        *result = Camera_C_SequenceGoesOn;
        break;
    }
    // Three timed steps, each restarting the clock: 1.5 seconds to the shot facing the hero, 0.5
    // to the message and slow motion, 1.8 to the end, so at least 3.8 seconds in all.
    case 8:
        *result = Camera_C_SequenceGoesOn;
        if (step == 1)
        {
            if (!Elapsed(v, 1.5f))
                break;
            int32_t ok = 0;
            fn_bPlaceFacingHero(self, &ok);
            if (!ok)
            {
                *result = Camera_C_SequenceFailed;
                break;
            }
            AI_GFXResetEffect1023(self, FlashColour, 0.0f, 0.2f, 0.3f);
            AI_SNDPlay(self, 2, FlashSound);
            step = 2;
            CAM_FLOAT(v, "mf_SequenceStepTime") = AI_TIMEGetTime();
        }
        else if (step == 2)
        {
            if (!Elapsed(v, 0.5f))
                break;
            AI_tdst_Message m{};
            AI_MSGClear(self, &m);
            m.pst_Sender = AI_gpst_CurrentGameObject;
            m.i_Type = 2;
            m.i_Id = HeroMessageId;
            AI_MSGSend(Hero(), &m);
            step = 3;
            CAM_FLOAT(v, "mf_SequenceStepTime") = AI_TIMEGetTime();
            fn_StartCameraSlowMotion(self, HeroCloseUpSlow, 1);
        }
        else if (Elapsed(v, 1.8f))
            *result = Camera_C_SequenceDone;
        break;
    case 9:
        *result = Elapsed(v, 20.0f) ? Camera_C_SequenceDone : Camera_C_SequenceGoesOn;
        break;
    // Has no end condition of its own: it goes on for as long as this type is run.
    case 10:
        *result = Camera_C_SequenceGoesOn;
        break;
    default:
        break;
    }
}

// Advances a pending sequence by one call. The phases are tested in turn, not as alternatives, so
// one call can start, run and finish it; a failed start goes straight to the finish.
int32_t Camera_RestoreMode()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v || !CAM_INT(v, "mi_SavedModePending"))
        return AI_C_Code_CompiledEnd;
    int32_t& phase = CAM_INT(v, "mi_SequencePhase");
    // The mode is saved only on leaving the idle phase, so a change of mi_Mode during the sequence
    // does not replace the one to return to.
    if (phase == Camera_C_PhaseIdle)
    {
        phase = Camera_C_PhaseStart;
        CAM_INT(v, "mi_SavedCameraMode") = CAM_INT(v, "mi_Mode");
    }
    int32_t result = 0;
    if (phase == Camera_C_PhaseStart)
    {
        fn_iStartCameraSequence(self, &result);
        phase = result == Camera_C_SequenceStarted ? Camera_C_PhaseRun : Camera_C_PhaseFinish;
    }
    if (phase == Camera_C_PhaseRun)
    {
        fn_iRunCameraSequence(self, &result);
        // Done and Failed are treated alike: both lead to the finish in this same call.
        if (result != Camera_C_SequenceGoesOn)
            phase = Camera_C_PhaseFinish;
    }
    if (phase == Camera_C_PhaseFinish)
    {
        fn_FinishCameraSequence(self, &result);
        // Idle phase and cleared request together let the next request start afresh and save its
        // own mode.
        phase = Camera_C_PhaseIdle;
        CAM_INT(v, "mi_SavedModePending") = 0;
        // Sub-mode 0 would start no state and leave this one on track 2:
        // the camera comes back in the zone sub-mode instead.
        const int32_t saved = CAM_INT(v, "mi_SavedCameraMode");
        CAM_INT(v, "mi_RequestedMode") = saved == 0 ? 1 : saved;
        CAM_INT(v, "mi_Mode") = 0;
        fn_ApplyCameraMode(self, 2);
    }
    return AI_C_Code_CompiledEnd;
}
