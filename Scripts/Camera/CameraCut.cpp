// The cut state of track 2: on a request's first frame it works out the
// goal of the cut reason, switches the cut effect on and plays the reason's
// sound; then it blends at the reason's speed and, once arrived, starts the
// state that follows.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_view.h"
#include "AIfunctions_wor.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CameraBlend.h"
#include "CameraCutPrivate.h"
#include "CameraKeys.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneProcs.h"
#include "CameraZoneVars.h"
#include "HeroVars.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"

#include <cmath>
#include <cstring>

namespace
{
// Values of mi_CutReason; EndCut writes -1 there when no further cut is to follow.
enum : int32_t
{
    Cut_HeadPoint = 0,
    Cut_LeaveHead = 1,
    Cut_Circle = 2,
    Cut_LookAroundExit = 3,
    Cut_HeadPointB = 4,
    Cut_Reference = 5,
    Cut_Sequence = 6,
    Cut_Hidden = 7,
    Cut_PullIn = 8,
    Cut_HoldLook = 9,
    Cut_Letterbox = 10,
    Cut_TriggerExit = 11,
    Cut_BackType2 = 12,
    Cut_ZoneReference = 13,
    Cut_Back = 14,
    Cut_Compass = 15,
    Cut_HiddenShadow = 16,
};
constexpr uint32_t SoundHead = 0xf006002f;
constexpr uint32_t SoundReference = 0xf006002d;
constexpr uint32_t SoundCut = 0xf006002e;
constexpr uint32_t SoundLookExit = 0xf0060030;
constexpr int32_t ScreenEffectCut = 4;
constexpr int32_t ZoneTypeReference = 2;
constexpr int32_t ZoneTypeFree = 4;
constexpr int32_t CompassCount = 8;
constexpr int32_t ActionToggle = 10;
constexpr int32_t HeroActionSnap = 59;
constexpr int32_t HeroClassShadow = 7;
// Has to agree with the constant of the same name in the compass placement, since both read
// mf_Distance as the part of the radius beyond it.
constexpr float OrbitBase = 8.0f;
constexpr float CurveGap = 0.2f;
constexpr float SequenceSlow = 0.25f;
constexpr float LetterboxHeight = 0.13964f;
constexpr uint32_t CombatSlowMotionFlag = 1032;
constexpr uint32_t ReferenceUsesPath = 32;
// Start of three consecutive floats at 200, 204 and 208; the look object's pointer follows
// directly at 212.
constexpr uint32_t ReferenceLookOffset = 200;
constexpr uint32_t ReferenceLookObject = 212;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

// Bundles the camera, its variables and its resolved zone for one call. It is rebuilt on each call
// and owns nothing; Camera_Cut leaves before using it when the zone is null.
struct Cut
{
    OBJ_tdst_GameObject* self;
    char* v;
    OBJ_tdst_GameObject* zone;
};

int32_t ZoneType(OBJ_tdst_GameObject* zone)
{
    int32_t type = 0;
    fn_iGetZoneType(zone, &type);
    return type;
}

float ZoneF(OBJ_tdst_GameObject* zone, std::string_view name)
{
    return Cam_f_VarAt(zone, CameraZone_Var(name).ul_Offset);
}

float ZoneFocal(OBJ_tdst_GameObject* zone)
{
    float focal = 0.0f;
    fn_GetZoneFocal(zone, &focal);
    return focal;
}

// Stores the goal with the height shift added and takes the focal from the current zone. Pass an
// unshifted position, such as mv_WantedPos, or the shift is applied twice.
void SetGoal(const Cut& c, MATH_tdst_Vector goal)
{
    float shift = 0.0f;
    fnf_ComputeZShift(c.self, &shift, goal.z, 0);
    goal.z += shift;
    CAM_VEC(c.v, "mv_CutGoalPos") = goal;
    CAM_FLOAT(c.v, "mf_CutGoalFocal") = ZoneFocal(c.zone);
}

// The goal sight towards the zone's look point, lifted by the zone's curve.
void ZoneGoalSight(const Cut& c)
{
    // Needs mv_CutGoalPos and mf_Distance to be final, because the look vector starts at the goal
    // and the lift depends on the distance. That is why its callers run it last.
    MATH_tdst_Vector look = Cam_Sub(Cam_ZoneLookPoint(c.self, c.v, c.zone), CAM_VEC(c.v, "mv_CutGoalPos"));
    float lift = 0.0f;
    fnf_GetZoneLookHeight(c.zone, &lift, CAM_FLOAT(c.v, "mf_Distance"), 1);
    look.z += lift;
    CAM_VEC(c.v, "mv_CutGoalSight") = Cam_Unit(look);
    Cam_TurnOppositeStart(c.v);
    // Copied after Cam_TurnOppositeStart so that mv_Sight receives whatever that call leaves in
    // the goal sight.
    CAM_VEC(c.v, "mv_Sight") = CAM_VEC(c.v, "mv_CutGoalSight");
}

// The compass point of a compass cut; reasons 7 and 15 avoid the point of
// the previous cut while another is free.
void CompassGoal(const Cut& c, int32_t reason)
{
    // A reference, so each assignment to index changes the camera's variable directly.
    int32_t& index = CAM_INT(c.v, "mi_CompassIndex");
    int32_t ok = 0;
    // An index chosen beforehand is used as given; -1 means that a point still has to be picked,
    // and EndCut puts the variable back to -1.
    if (index != -1)
        fn_bPlaceAtCompassPoint(c.self, &ok, index, 0, 1);
    else if (reason == Cut_LookAroundExit || reason == Cut_HiddenShadow)
        index = Cam_i_FirstFreeCompassPoint(c.self);
    else
    {
        fn_iPlaceAtNearestCompassPoint(c.self, &index);
        if (index == -1)
        {
            int32_t& last = CAM_INT(c.v, "mi_LastCompassIndex");
            int32_t only = -1;
            for (int32_t i = 0; i < CompassCount && index == -1; i++)
            {
                fn_bPlaceAtCompassPoint(c.self, &ok, i, 0, 1);
                if (ok && i != last)
                    index = i;
                else if (ok && only == -1)
                    only = i;
            }
            if (index == -1 && only != -1)
            {
                index = only;
                fn_bPlaceAtCompassPoint(c.self, &ok, only, 0, 1);
            }
            last = index;
        }
    }
    const MATH_tdst_Vector start = CAM_VEC(c.v, "mv_CutStartPos");
    SetGoal(c, CAM_VEC(c.v, "mv_WantedPos"));
    // Measured from the start position that StartCut recorded, so that has to happen first.
    const float away = Cam_Length(Cam_Sub(CAM_VEC(c.v, "mv_CutGoalPos"), start));
    int32_t& sound = CAM_INT(c.v, "mb_CutSound");
    // Mutes the sound of a cut that hardly moves the camera. A move of 0.5 is silent unless the
    // toggle action was just pressed, a move of 0.05 is silent either way, and beyond 1.0 the flag
    // is left as it was.
    if (away <= 1.0f && !(AI_INOIsJustPressed(0, ActionToggle) && away > 0.1f))
        sound = 0;
    ZoneGoalSight(c);
}

// A cut onto the zone's circle around the target.
void ZoneGoal(const Cut& c)
{
    const MATH_tdst_Vector t = Cam_ZoneCentre(c.self, c.v);
    const float dmin = ZoneF(c.zone, "mf_ZoneMinDistance"), dmax = ZoneF(c.zone, "mf_ZoneMaxDistance");
    // Without a fixed direction the distance is the middle of the zone's range, so 4 and 10 give
    // 7. Otherwise the zone's own distance is used and bounded, with the upper limit held 0.2
    // below the maximum.
    if (ZoneF(c.zone, "mf_ZoneFixedDirection") == 0.0f)
        CAM_FLOAT(c.v, "mf_Distance") = (dmin + dmax) / 2.0f;
    else
    {
        CAM_FLOAT(c.v, "mf_Distance") = ZoneF(c.zone, "mf_ZoneDistance");
        int32_t clamped = 0;
        fn_bClampDistance(c.self, &clamped, dmin, dmax - CurveGap);
    }
    const float reach = OrbitBase + CAM_FLOAT(c.v, "mf_Distance");
    MATH_tdst_Vector goal{};
    // A positive zone angle dictates the side the camera stands on; otherwise it keeps its present
    // side of the centre.
    if (ZoneF(c.zone, "mf_ZoneAngle") > 0.0f)
        goal = Cam_Add(t, Cam_ZoneDirection(c.zone, reach));
    else
    {
        // Fallback for a camera exactly above or below the centre, where no horizontal direction
        // exists and the division below would be by zero.
        goal = {t.x, t.y + reach, t.z};
        const MATH_tdst_Vector here = Cam_Position(c.self);
        const MATH_tdst_Vector flat{here.x - t.x, here.y - t.y, 0.0f};
        const float n = Cam_Length(flat);
        if (n > 0.0f)
        {
            // Scales the flat offset to the wanted radius: an offset of (3, 4) has length 5, so a
            // reach of 10 gives (6, 8) at the height of the centre.
            goal.x = t.x + flat.x * reach / n;
            goal.y = t.y + flat.y * reach / n;
        }
    }
    CAM_FLOAT(c.v, "mf_HorizontalDistance") = std::hypot(goal.x - t.x, goal.y - t.y);
    SetGoal(c, goal);
    // The test runs from the hero to the shifted goal, so it has to come after SetGoal.
    const MATH_tdst_Vector hero = CAM_VEC(c.v, "mv_HeroPos");
    const MATH_tdst_Vector toGoal = Cam_Sub(CAM_VEC(c.v, "mv_CutGoalPos"), hero);
    int32_t hit = 0;
    fn_bTestCameraRay(c.self, &hit, -1, &hero, &toGoal, -1, 0, 0, 0x6f);
    if (hit)
    {
        // A blocked goal is replaced by a free compass point. SetGoal then reads mv_WantedPos, so
        // the search must have left its placement there.
        CAM_INT(c.v, "mi_CompassIndex") = Cam_i_FirstFreeCompassPoint(c.self);
        SetGoal(c, CAM_VEC(c.v, "mv_WantedPos"));
    }
    ZoneGoalSight(c);
}

// A cut onto a reference object's view (the zone's reference or the zone).
void ReferenceGoal(const Cut& c, OBJ_tdst_GameObject* reference, bool zoneLook)
{
    MATH_tdst_Vector goal{};
    // Without the path flag the camera goes to the reference's own position; with it the goal
    // follows the target.
    if (!Cam_i_VarAt(reference, ReferenceUsesPath))
        goal = Cam_Position(reference);
    else
    {
        MATH_tdst_Vector target{}, offset{}, onPath{}, clamped{};
        fn_GetTargetPoint(c.self, &target, CAM_OBJ(c.v, "mg_Target").Get());
        fn_GetReferenceOffset(c.self, &offset);
        // fn_GetReferenceOffset adds zero and fn_GetPathPoint returns its input, so the goal comes
        // down to the target point after fn_ClampToZone.
        const MATH_tdst_Vector wanted = Cam_Add(target, offset);
        fn_GetPathPoint(reference, &onPath, &wanted);
        fn_ClampToZone(reference, &clamped, &onPath);
        goal = clamped;
    }
    // Stored without the height shift that SetGoal adds, and with the reference's focal rather
    // than the current zone's.
    CAM_VEC(c.v, "mv_CutGoalPos") = goal;
    CAM_FLOAT(c.v, "mf_CutGoalFocal") = ZoneFocal(reference);
    OBJ_tdst_GameObject* lookObject = Cam_pst_VarAt(reference, ReferenceLookObject);
    MATH_tdst_Vector look{};
    // The look point has three sources in this order: the reference's own look object, the zone's
    // centre when zoneLook is set, and otherwise a point above the hero.
    if (!lookObject && zoneLook)
    {
        MATH_tdst_Vector offset{};
        fn_GetZoneLookOffset(c.zone, &offset);
        OBJ_tdst_GameObject* target = AI_ActorCodeToObject(CAM_OBJ(c.v, "mg_Target").Get());
        // With this flag the offset is given in the target's axes and must be turned into world
        // axes before it is added to a world position.
        if (target && Cam_i_VarAt(c.zone, CameraZone_Var("mb_OffsetInTargetAxes").ul_Offset))
        {
            MATH_tdst_Vector world{};
            AI_MATHVecLocalToWorld(target, &offset, &world);
            offset = world;
        }
        look = Cam_Add(Cam_ZoneCentre(c.self, c.v), offset);
    }
    else if (!lookObject)
    {
        char* hero = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object)));
        // Without hero variables the class reads as 0, which selects the height of 1.45.
        const int32_t heroClass = hero ? *SCR_pVar<int32_t>(hero, Hero_Var("mi_BehaviourClass")) : 0;
        look = Cam_Add(CAM_VEC(c.v, "mv_HeroPos"), {0.0f, 0.0f, heroClass == HeroClassShadow ? 1.0f : 1.45f});
    }
    else
    {
        MATH_tdst_Vector offset{};
        fn_GetZoneLookOffset(reference, &offset);
        OBJ_tdst_GameObject* target = AI_ActorCodeToObject(CAM_OBJ(c.v, "mg_Target").Get());
        if (target && Cam_i_VarAt(reference, CameraZone_Var("mb_OffsetInTargetAxes").ul_Offset))
        {
            MATH_tdst_Vector world{};
            AI_MATHVecLocalToWorld(target, &offset, &world);
            offset = world;
        }
        const MATH_tdst_Vector extra{Cam_f_VarAt(reference, ReferenceLookOffset),
                                     Cam_f_VarAt(reference, ReferenceLookOffset + 4),
                                     Cam_f_VarAt(reference, ReferenceLookOffset + 8)};
        look = Cam_Add(Cam_Add(Cam_Position(lookObject), extra), offset);
    }
    // Here the sight is the plain direction from goal to look point, with neither the zone's lift
    // nor the turn that ZoneGoalSight applies.
    CAM_VEC(c.v, "mv_CutGoalSight") = Cam_Unit(Cam_Sub(look, goal));
    CAM_VEC(c.v, "mv_Sight") = CAM_VEC(c.v, "mv_CutGoalSight");
}

// Returns 0 for no sound, which the caller tests. Only the reasons grouped over mb_CutSound obey
// that flag; a look-around exit, for one, sounds even when CompassGoal has cleared it.
uint32_t CutSound(const Cut& c, int32_t reason)
{
    switch (reason)
    {
    case Cut_HeadPoint:
        return SoundHead;
    case Cut_LeaveHead:
    case Cut_Reference:
        return SoundReference;
    case Cut_LookAroundExit:
        return SoundLookExit;
    case Cut_Hidden:
    case Cut_Letterbox:
    case Cut_TriggerExit:
    case Cut_BackType2:
    case Cut_Compass:
    case Cut_HiddenShadow:
        return CAM_INT(c.v, "mb_CutSound") ? SoundCut : 0;
    default:
        return SoundCut;
    }
}

// The first frame's goal; false when it cannot be found yet.
bool StartCut(const Cut& c, int32_t reason)
{
    // Returning false leaves mb_CutStart set in Camera_Cut, so the whole start runs again on the
    // next call, with the start position, sight and focal recorded afresh.
    char* v = c.v;
    CAM_FLOAT(v, "mf_BlendWeight") = 0.0f;
    // The start must be recorded before a goal is computed, as CompassGoal measures the length of
    // the move from it.
    CAM_VEC(v, "mv_CutStartPos") = Cam_Position(c.self);
    AI_OBJGetSight(c.self, &CAM_VEC(v, "mv_CutSight"));
    CAM_FLOAT(v, "mf_SavedFocal") = AI_VIEWGetFocal(0);
    // These are the reasons whose speed BlendSpeed derives from mf_BlendTime. They leave
    // mi_CutKind alone and show the screen effect only when mb_CutEffect asks for it.
    const bool timed = reason == Cut_Letterbox || reason == Cut_TriggerExit || reason == Cut_Compass;
    if (!timed)
        CAM_INT(v, "mi_CutKind") = 1;
    if (!timed || CAM_INT(v, "mb_CutEffect"))
        AI_GFXSetScreenEffect(c.self, ScreenEffectCut, 1, 0, 0.0f);
    const int32_t type = ZoneType(c.zone);
    bool placed = false;
    if (reason == Cut_HeadPoint || reason == Cut_HeadPointB)
    {
        int32_t ok = 0;
        fn_bSetHeadPointDestination(c.self, &ok);
        if (!ok)
            return false;
    }
    else if (((reason == Cut_LookAroundExit || reason == Cut_Hidden || reason == Cut_HiddenShadow) &&
              type == ZoneTypeFree) ||
             reason == Cut_Compass)
    {
        CompassGoal(c, reason);
        placed = true;
    }
    else if (reason == Cut_Circle || (reason == Cut_TriggerExit && type != ZoneTypeReference))
    {
        if (!c.zone)
            return false;
        ZoneGoal(c);
        placed = true;
    }
    else if (reason == Cut_LeaveHead || reason == Cut_Reference ||
             ((reason == Cut_LookAroundExit || reason == Cut_TriggerExit) && type == ZoneTypeReference))
    {
        // Leaving the head and Cut_Reference go to the zone linked to the current one; the other
        // two reasons treat the current zone itself as the reference.
        OBJ_tdst_GameObject* reference = reason == Cut_LeaveHead || reason == Cut_Reference
                                             ? Cam_pst_VarAt(c.zone, CameraZone_Var("mo_LinkedZone").ul_Offset)
                                             : c.zone;
        if (reference == c.zone)
            CAM_VEC(v, "mv_CutVelocity") = {0, 0, 0};
        if (!reference)
            return false;
        ReferenceGoal(c, reference, false);
        placed = true;
    }
    else if (reason == Cut_ZoneReference)
    {
        CAM_VEC(v, "mv_CutVelocity") = {0, 0, 0};
        if (!c.zone)
            return false;
        ReferenceGoal(c, c.zone, true);
        placed = true;
    }
    else if (reason == Cut_Sequence)
    {
        // The goal must already have been prepared: fn_PlaceBehindTarget is one routine that
        // writes both variables copied here.
        CAM_VEC(v, "mv_CutGoalPos") = CAM_VEC(v, "mv_GoalPosNoShift");
        CAM_VEC(v, "mv_CutGoalSight") = CAM_VEC(v, "mv_GoalSight");
        CAM_FLOAT(v, "mf_CutGoalFocal") = CAM_FLOAT(v, "mf_SequenceFocal");
        char* hero = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object)));
        const int32_t heroClass = hero ? *SCR_pVar<int32_t>(hero, Hero_Var("mi_BehaviourClass")) : 0;
        // For these two hero classes the blend starts at full weight instead of 0.
        if (heroClass == 20 || heroClass == 21)
            CAM_FLOAT(v, "mf_BlendWeight") = 1.0f;
        EmptyRoutine("Camera_Cut: sequence cut");
    }
    else if (reason == Cut_PullIn || reason == Cut_Back)
        CAM_FLOAT(v, "mf_CutGoalFocal") = AI_VIEWGetFocal(0);
    else if (reason == Cut_BackType2)
    {
        // Brings back the sight that Cut_HoldLook saved when it began.
        CAM_VEC(v, "mv_CutGoalSight") = CAM_VEC(v, "mv_SavedSight");
        CAM_FLOAT(v, "mf_CutGoalFocal") = AI_VIEWGetFocal(0);
    }
    else if (reason == Cut_HoldLook)
    {
        CAM_INT(v, "mb_LookAtPos") = 1;
        // Remembers where the camera stood and looked, so that the cut following the release can
        // return there.
        CAM_VEC(v, "mv_SavedPos") = Cam_Position(c.self);
        AI_OBJGetSight(c.self, &CAM_VEC(v, "mv_SavedSight"));
        CAM_FLOAT(v, "mf_CutGoalFocal") = AI_VIEWGetFocal(0);
    }
    else if (reason == Cut_Letterbox)
        AI_OBJGetSight(c.self, &CAM_VEC(v, "mv_LetterboxVector"));
    // Applies only when one of the branches above worked out a goal placement; for the rest the
    // weight stays as it was set.
    if (placed && CAM_INT(v, "mi_HeroAction") == HeroActionSnap)
        CAM_FLOAT(v, "mf_BlendWeight") = 1.0f;
    return true;
}

// The blend lasts 1 / (2 x speed) seconds, so 2.0 means 0.25 s, 1.0 means 0.5 s and 0.75 about
// 0.67 s.
float BlendSpeed(char* v, int32_t reason)
{
    switch (reason)
    {
    case Cut_HeadPoint:
    case Cut_HeadPointB:
    case Cut_Hidden:
    case Cut_HiddenShadow:
        return 2.0f;
    case Cut_PullIn:
    case Cut_Back:
        return 0.75f;
    case Cut_HoldLook:
        return 1.5f;
    case Cut_Sequence:
        // Any global time factor other than 1 lowers the speed to a quarter, stretching the blend
        // from 0.5 s to 2 s.
        return AI_TIMEGetGlobalFactor() != 1.0f ? SequenceSlow : 1.0f;
    case Cut_Letterbox:
    case Cut_TriggerExit:
    case Cut_Compass:
    {
        const float time = CAM_FLOAT(v, "mf_BlendTime");
        // Inverts the duration formula: a time of 0.8 gives speed 0.625 and so a blend of 0.8 s. A
        // time of zero would divide by zero and gets 2.0 instead.
        return time != 0.0f ? 1.0f / (2.0f * time) : 2.0f;
    }
    default:
        return 1.0f;
    }
}

int32_t fn_iGetLifePoints(OBJ_tdst_GameObject* hero)
{
    char* vars = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    return vars ? *SCR_pVar<int32_t>(vars, Hero_Var("mi_LifePoints")) : 0;
}

// Track 2 is the one the cut itself runs on, so setting it replaces the cut with the next state.
void SetTrack(uint32_t key)
{
    AI_AITrackSet(2, AI_pst_FunctionOfKey(key));
}

// The exit of the reason once the blend arrived.
void EndCut(const Cut& c, int32_t reason)
{
    // Works from the reason passed in, because most cases overwrite mi_CutReason on the way.
    char* v = c.v;
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    const int32_t type = ZoneType(c.zone);
    switch (reason)
    {
    case Cut_HeadPoint:
    case Cut_HeadPointB:
        CAM_FLOAT(v, "mf_LookFocal") = AI_VIEWGetFocal(0);
        CAM_FLOAT(v, "mf_FittedFocal") = -1.0f;
        // Notes the life points as the look-around state begins; without hero variables the value
        // is 0.
        CAM_INT(v, "mi_LookLifePoints") = fn_iGetLifePoints(hero);
        CAM_VEC(v, "mv_LookReference") = CAM_VEC(v, "mv_ZoneLookReference");
        CAM_INT(v, "mi_CutReason") = -1;
        SetTrack(Camera_C_Key_Camera_LookAround);
        break;
    case Cut_LeaveHead:
    case Cut_Reference:
        if (reason == Cut_LeaveHead)
            fn_ShowHero(c.self, 1);
        CAM_FLOAT(v, "mf_ZoneBlendTime") = 0.0f;
        // The present focal has to be saved before AI_VIEWSetFocal below replaces it with the
        // linked zone's.
        CAM_FLOAT(v, "mf_LookFocal") = AI_VIEWGetFocal(0);
        AI_OBJGetSight(c.self, &CAM_VEC(v, "mv_LookReference"));
        CAM_FLOAT(v, "mf_FittedFocal") = -1.0f;
        AI_VIEWSetFocal(0, ZoneFocal(Cam_pst_VarAt(c.zone, CameraZone_Var("mo_LinkedZone").ul_Offset)));
        // Runs after the linked zone's focal is set and mf_FittedFocal is back at -1, so the fit
        // starts from those values.
        fn_FitFocalOnHero(c.self);
        CAM_INT(v, "mi_CutReason") = -1;
        SetTrack(Camera_C_Key_Camera_ZoneBlend);
        break;
    case Cut_TriggerExit:
        // Outside a reference zone the exit goes straight to the follow state, with the camera's
        // present position as its goal. In a reference zone it shares the ending of the cases
        // below.
        if (type != ZoneTypeReference)
        {
            CAM_INT(v, "mi_CutReason") = -1;
            AI_VIEWSetFocal(0, ZoneFocal(c.zone));
            CAM_VEC(v, "mv_PrevTargetPoint") = {0, 0, 0};
            CAM_VEC(v, "mv_GoalPos") = Cam_Position(c.self);
            AI_OBJGetSight(c.self, &CAM_VEC(v, "mv_Sight"));
            SetTrack(Camera_C_Key_Camera_Follow);
            break;
        }
        [[fallthrough]];
    case Cut_LookAroundExit:
    case Cut_Circle:
    case Cut_Hidden:
    case Cut_Compass:
    case Cut_HiddenShadow:
        if (reason == Cut_LookAroundExit)
            fn_ShowHero(c.self, 1);
        CAM_INT(v, "mb_LookAtPos") = 0;
        AI_VIEWSetFocal(0, ZoneFocal(c.zone));
        CAM_VEC(v, "mv_PrevTargetPoint") = {0, 0, 0};
        CAM_INT(v, "mi_Mode") = 0;
        CAM_INT(v, "mi_CutReason") = -1;
        // A compass cut hands over to the follow state with a forced reposition. The other reasons
        // go through fn_ApplyCameraMode, after mode and reason have been cleared above.
        if (reason == Cut_Compass)
        {
            CAM_INT(v, "mb_ForceReposition") = 1;
            SetTrack(Camera_C_Key_Camera_Follow);
        }
        else
            fn_ApplyCameraMode(c.self, 2);
        break;
    case Cut_Sequence:
        // Returns time to normal speed before the combat state takes over.
        fn_SetTimeScale(c.self, 1.0f, 0);
        EmptyRoutine("Camera_Cut: sequence cut ends");
        CAM_INT(v, "mb_SlowMotionCut") = 0;
        CAM_INT(v, "mi_CutReason") = -1;
        CAM_INT(v, "mb_SlowMotionLook") = 0;
        SetTrack(Camera_C_Key_Camera_Combat);
        break;
    case Cut_PullIn:
    case Cut_Back:
    case Cut_BackType2:
    case Cut_ZoneReference:
        CAM_INT(v, "mi_CutReason") = -1;
        CAM_INT(v, "mi_Mode") = 0;
        fn_ApplyCameraMode(c.self, 2);
        break;
    case Cut_HoldLook:
        // Holds the arrived cut: reason and compass index stay untouched, so each later call ends
        // up here again until mb_LookReleased is set.
        if (!CAM_INT(v, "mb_LookReleased"))
            return;
        CAM_VEC(v, "mv_CutGoalPos") = CAM_VEC(v, "mv_SavedPos");
        CAM_VEC(v, "mv_HoldPos") = {0, 0, 0};
        CAM_VEC(v, "mv_CutUp") = Up;
        // Chains a second cut back to the saved position. The start flag makes the next call run
        // StartCut with the reason chosen below; in a reference zone that is the one which also
        // restores the saved sight.
        CAM_INT(v, "mb_CutStart") = 1;
        CAM_INT(v, "mb_LookAtPos") = 0;
        CAM_INT(v, "mi_CutReason") = type == ZoneTypeReference ? Cut_BackType2 : Cut_Back;
        break;
    case Cut_Letterbox:
    {
        CAM_INT(v, "mi_CutReason") = -1;
        OBJ_tdst_GameObject* source = CAM_OBJ(v, "mg_LetterboxZone").Get();
        // A missing source zone counts as one without a letterbox and gives height 0. No track is
        // set in this case.
        AI_WORSetLetterbox(source && Cam_i_VarAt(source, CamZone_C_Letterbox) ? LetterboxHeight : 0.0f);
        break;
    }
    default:
        CAM_INT(v, "mi_CutReason") = -1;
        break;
    }
    // Clears the chosen point so that the next compass cut searches anew instead of reusing this
    // one.
    CAM_INT(v, "mi_CompassIndex") = -1;
}
} // namespace

// Does one step of the cut per call and returns the same code whether the blend is still running
// or has finished. Progress therefore lives in the camera's variables: mb_CutStart marks a request
// not yet started, and mi_CutReason selects goal, speed and exit.
int32_t Camera_Cut()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    Cut c{self, v, AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get())};
    int32_t managerMode = 0;
    fn_iGetCameraMode(Cam_pst_Manager(), &managerMode);
    char* mgr = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_Manager()));
    const bool focalRestored = mgr && MGR_INT(mgr, "mb_FocalRestored");
    // Leaves the cut variables alone, apart from mi_ZoneSwitchKind, so a pending start request
    // survives until the path mode or the missing zone no longer stands in the way.
    if ((managerMode == CamManager_C_ModePath && !focalRestored) || !c.zone)
    {
        CAM_INT(v, "mi_ZoneSwitchKind") = 0;
        return AI_C_Code_CompiledEnd;
    }
    // Repeated on each call, so no placement blend runs beside the cut and the camera rays are due
    // again rather than answered from the cache.
    fn_ResetBlend(self);
    fn_ResetCameraRayCache(self);
    OBJ_tdst_GameObject* combat = Cam_pst_CombatManager();
    OBJ_tdst_GameObject* slowing = nullptr;
    fn_GetSlowMotionActor(combat, &slowing);
    // Slow motion is ended only when this camera is the actor behind it; one started by another
    // actor goes on.
    if (Cam_i_VarAt(combat, CombatSlowMotionFlag) && Cam_b_Same(slowing, self))
        fn_EndCameraSlowMotion(self);

    // Read once up front, since EndCut changes the variable while this call still needs the old
    // value.
    const int32_t reason = CAM_INT(v, "mi_CutReason");
    if (CAM_INT(v, "mb_CutStart"))
    {
        if (!StartCut(c, reason))
            return AI_C_Code_CompiledEnd;
        // Must follow StartCut, which may clear mb_CutSound for a short move.
        if (const uint32_t sound = CutSound(c, reason))
            AI_SNDPlay(self, SOUND_C_GroupEffects, static_cast<SoundEventEditorId>(sound));
        // Cleared only after a successful start, which is what makes a failed one repeat.
        CAM_INT(v, "mb_CutStart") = 0;
    }
    // Also runs in the call that started the cut, so a blend set to full weight need not wait for
    // another frame.
    if (!fn_bBlendToZoneCamera(self, BlendSpeed(v, reason)))
        return AI_C_Code_CompiledEnd;
    AI_GFXSetScreenEffect(self, ScreenEffectCut, 0, 0, 0.0f);
    EndCut(c, reason);
    return AI_C_Code_CompiledEnd;
}

// The camera adds nothing of its own to goals built from a zone's reference
// object: they stand where the reference puts them.
void fn_GetReferenceOffset(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

// A zone's path takes a goal as its own point: the goal unchanged.
void fn_GetPathPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out, const MATH_tdst_Vector* goal)
{
    *out = *goal;
}
