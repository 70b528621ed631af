// The camera's supervisor beside the behaviour track: it watches the input,
// the hero and the zone, and asks the shot state on track 2 for every
// change of look mode, the event view, the fight camera and the occlusion
// cut. It never places the camera itself.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_wor.h"
#include "AIinterp.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CameraKeys.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneVars.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "SCRresolve.h"

#include <cmath>
#include <cstring>

namespace
{
// Kinds of shot the shot state plays next.
enum : int32_t
{
    Shot_EnterLook = 0,
    Shot_ReferenceFromLook = 1,
    Shot_NormalFromReference = 2,
    Shot_NormalFromLook = 3,
    Shot_LookFromReference = 4,
    Shot_ReferenceFromNormal = 5,
    Shot_Occlusion = 7,
    Shot_EventView = 9,
    Shot_NormalIntoType2 = 13,
    Shot_Instant = 16,
};
enum : int32_t
{
    Look_Normal = 0,
    Look_Free = 1,
    Look_Reference = 2,
    Look_NoZone = 3,
};
// Pad actions of the look modes.
constexpr int32_t ActionToggle = 10;
constexpr int32_t ActionLook = 7;
constexpr int32_t ActionReference = 6;
constexpr int32_t ActionShowHero = 5;
constexpr AI_tdst_MessageKind HeroLookEnds{2, 234};
constexpr float HeadHeight = 1.5f;
constexpr float HeadClear = 0.2f;
constexpr float StickCounts = 0.3f;
constexpr float CarriedAway = 0.1f;
constexpr float EventMoved = 0.01f;
constexpr float IdleLimit = 10.0f;
constexpr int32_t HeroClassNone = 1;
constexpr int32_t HeroClassShadow = 7;
constexpr int32_t HeroStateCarried = 1092;
constexpr int32_t ScreenEffectSaved = 4;
constexpr int32_t ScriptedShotKindFade = 7;
constexpr int32_t ZoneTypeFree = 4;
constexpr int32_t ZoneTypeFixed = 2;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

AI_tdst_Function* F(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

bool TrackRuns(uint32_t key)
{
    AI_tdst_Function* f = F(key);
    return f && AI_AITrackIs(2, f);
}

bool TrackRunsAny(std::initializer_list<uint32_t> keys)
{
    for (uint32_t key : keys)
        if (TrackRuns(key))
            return true;
    return false;
}

bool Pressed(int32_t action)
{
    return AI_INOIsJustPressed(0, action) != 0;
}

int32_t HeroInt(OBJ_tdst_GameObject* hero, std::string_view name)
{
    char* vars = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    return vars ? *SCR_pVar<int32_t>(vars, Hero_Var(name)) : 0;
}

float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

int32_t ManagerInt(std::string_view name)
{
    char* vars = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_Manager()));
    return vars ? *SCR_pVar<int32_t>(vars, CamManager_Var(name)) : 0;
}

int32_t ZoneInt(OBJ_tdst_GameObject* zone, std::string_view name)
{
    return Cam_i_VarAt(zone, CameraZone_Var(name).ul_Offset);
}

bool IsCameraZone(OBJ_tdst_GameObject* object)
{
    const AI_tdst_Instance* instance = AI_ActorCodeToInstance(object);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(Camera_C_ZoneModel);
    return object && instance && model && instance->pst_Model.Get() == model;
}

struct Frame
{
    OBJ_tdst_GameObject* self;
    char* v;
    OBJ_tdst_GameObject* hero;
    OBJ_tdst_GameObject* zone;
};

void RequestShot(const Frame& f, int32_t mode)
{
    CAM_INT(f.v, "mi_ShotMode") = mode;
    CAM_INT(f.v, "mb_ShotRequest") = 1;
    AI_AITrackSet(2, F(Camera_C_Key_Camera_Cut));
}

// The hero hears that the look ends; turned to the camera's sight when asked.
void EndHeroLook(const Frame& f, bool turn)
{
    if (!f.hero)
        return;
    AI_tdst_Message m{};
    m.i_Type = HeroLookEnds.i_Type;
    m.i_Id = HeroLookEnds.i_Id;
    m.i_Param = 1;
    AI_MSGSend(f.hero, &m);
    if (turn)
    {
        MATH_tdst_Vector sight{};
        AI_OBJGetSight(f.self, &sight);
        int32_t turned = 0;
        fn_bOrientHeroTo(f.hero, &turned, &sight);
    }
}

// The shot back to normal from the reference look: instant for the shadow
// class in a zone that does not keep its blend.
int32_t BackFromReference(const Frame& f, bool heroState1093)
{
    if ((HeroInt(f.hero, "mi_BehaviourClass") == HeroClassShadow && !ZoneInt(f.zone, "mb_KeepBlend")) || heroState1093)
    {
        CAM_INT(f.v, "mb_ShotInstant") = 1;
        return Shot_Instant;
    }
    return ZoneInt(f.zone, "mi_ZoneType") == ZoneTypeFixed ? Shot_NormalIntoType2 : Shot_NormalFromReference;
}

bool MoveStickHeld(char* v)
{
    char* global = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey)));
    const MATH_tdst_Vector* s =
        global ? SCR_pVarAt<MATH_tdst_Vector>(global, SCR_Var(Global_Vars, "mv_MoveSticks"), CAM_INT(v, "mi_PadIndex"))
               : nullptr;
    return s && (std::fabs(s->x) >= StickCounts || std::fabs(s->y) >= StickCounts);
}

// Step 2: the model was (re)started.
void Restart(const Frame& f)
{
    if (CAM_INT(f.v, "mi_LookMode") == Look_Free)
        CAM_INT(f.v, "mb_HeroShownByCamera") = 1;
    else
        fn_SetHeroVisible(f.self, 1);
    CAM_INT(f.v, "mi_LookMode") = Look_Normal;
    for (uint32_t i = 0; i < CameraVar("mo_CandidateZones").ul_Elements; i++)
        CAM_OBJ(f.v, "mo_CandidateZones", i) = nullptr;
    CAM_OBJ(f.v, "mo_CurrentZone") = nullptr;
    fnv_UpdateActiveZones(Cam_pst_Manager(), 0);
    AI_AITrackSet(2, F(Camera_C_Key_SelectZone));
}

// Step 9: the look toggle.
bool LookToggle(const Frame& f)
{
    const char* state = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_GameState()));
    const bool debug =
        state && *SCR_pVar<int32_t>(const_cast<char*>(state), SCR_Var(GameState_Vars, "mi_DebugAllowed"));
    if (debug || !Pressed(ActionToggle) || CAM_INT(f.v, "mb_FramingHold") ||
        TrackRunsAny({Camera_C_Key_Camera_RestoreMode, Camera_C_Key_LookExit, Camera_C_Key_Camera_Cut,
                      Camera_C_Key_Camera_Mode4, Camera_C_Key_Camera_ZoneFollow}))
        return false;
    CAM_INT(f.v, "mi_ShotMode") = Shot_Instant;
    CAM_INT(f.v, "mb_ShotRequest") = 1;
    CAM_INT(f.v, "mb_ShotInstant") = 1;
    fn_SetHeroVisible(f.self, 1);
    const int32_t look = CAM_INT(f.v, "mi_LookMode");
    if (look == Look_Free)
    {
        CAM_INT(f.v, "mi_ShotMode") = Shot_NormalFromLook;
        EndHeroLook(f, true);
    }
    else if (look == Look_Reference)
    {
        CAM_FLOAT(f.v, "mf_IdleTime") = 0.0f;
        EndHeroLook(f, false);
        CAM_INT(f.v, "mi_ShotMode") = Shot_NormalFromReference;
        if (HeroInt(f.hero, "mi_BehaviourClass") == HeroClassShadow && !ZoneInt(f.zone, "mb_KeepBlend"))
            CAM_INT(f.v, "mi_ShotMode") = Shot_Instant;
    }
    CAM_INT(f.v, "mi_LookMode") = Look_Normal;
    AI_AITrackSet(2, F(Camera_C_Key_Camera_Cut));
    return true;
}

// Step 11: the event view asked for by a message; false when it starts.
bool EventView(const Frame& f)
{
    fn_SetHeroVisible(f.self, 1);
    CAM_INT(f.v, "mb_EventViewRequest") = 0;
    if (CAM_INT(f.v, "mi_TargetCount") || CAM_INT(f.v, "mi_LookMode") || TrackRuns(Camera_C_Key_Camera_Combat))
        return true;
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(f.self, &sight);
    const MATH_tdst_Vector dir = CAM_VEC(f.v, "mv_EventViewDir");
    const bool left = AI_MATHVecAngleSigned(&sight, &dir, &Up) >= 0.0f;
    CAM_VEC(f.v, "mv_EventViewSide") = {0.0f, 0.0f, left ? 30.0f : -30.0f};
    MATH_tdst_Vector scaled{}, side{}, axis = Up;
    AI_MATHVecNormalize(&dir, &scaled);
    scaled = {scaled.x * 0.8f, scaled.y * 0.8f, scaled.z * 0.8f};
    AI_MATHVecRotateAxis(&scaled, &axis, left ? 0.5f : -0.8f, &side);
    MATH_tdst_Vector from = CAM_VEC(f.v, "mv_EventViewPoint");
    from.z += 0.75f;
    int32_t hit = 0;
    fnb_CastCameraRay(f.self, &hit, -1, &from, &side, -1, 0, 0, 97);
    if (hit)
        return true;
    const MATH_tdst_Vector shot{from.x + side.x, from.y + side.y, from.z + side.z};
    const MATH_tdst_Vector here = Cam_Position(f.self);
    const MATH_tdst_Vector toShot{shot.x - here.x, shot.y - here.y, shot.z - here.z};
    fnb_CastCameraRay(f.self, &hit, -1, &here, &toShot, -1, 0, 0, 99);
    if (hit)
        return true;
    CAM_VEC(f.v, "mv_ShotPos") = shot;
    RequestShot(f, Shot_EventView);
    return false;
}

// Step 15: entering look mode 1.
bool EnterLook(const Frame& f, bool moved)
{
    if (!Pressed(ActionLook) || moved || !f.zone || ZoneInt(f.zone, "mb_NoLook") ||
        CAM_INT(f.v, "mi_LookMode") == Look_Free || ManagerInt("mb_ZoneForced") ||
        TrackRunsAny({Camera_C_Key_Camera_Mode4, Camera_C_Key_LookExit, Camera_C_Key_Camera_RestoreMode,
                      Camera_C_Key_Camera_Cut}))
        return false;
    int32_t allowed = 0;
    fn_bHeroAllowsLook(f.hero, &allowed);
    if (!allowed)
        return false;
    const int32_t look = CAM_INT(f.v, "mi_LookMode");
    if (look == Look_NoZone)
    {
        EndHeroLook(f, true);
        CAM_INT(f.v, "mi_LookMode") = Look_Normal;
        RequestShot(f, Shot_NormalFromLook);
        return true;
    }
    CAM_VEC(f.v, "mv_LookAnchor") = Cam_Position(f.hero);
    CAM_INT(f.v, "mi_LookMode") = Look_Free;
    CAM_INT(f.v, "mi_LookStep") = 0;
    RequestShot(f, look == Look_Reference ? Shot_LookFromReference : Shot_EnterLook);
    return true;
}

// Step 16.1: the reference look; true when it ends the frame.
bool ReferenceLook(const Frame& f)
{
    const bool pathBlocks = TrackRuns(Camera_C_Key_Camera_Mode4) && !ManagerInt("mb_FocalRestored");
    if (!Pressed(ActionReference) || pathBlocks ||
        TrackRunsAny({Camera_C_Key_LookExit, Camera_C_Key_Camera_RestoreMode, Camera_C_Key_Camera_Cut}))
        return false;
    OBJ_tdst_GameObject* linked = Cam_pst_VarAt(f.zone, CameraZone_Var("mo_LinkedZone").ul_Offset);
    const bool hasLinked = IsCameraZone(linked);
    const int32_t look = CAM_INT(f.v, "mi_LookMode");
    if (look == Look_Free && hasLinked)
    {
        EndHeroLook(f, true);
        CAM_INT(f.v, "mi_LookMode") = Look_Reference;
        RequestShot(f, Shot_ReferenceFromLook);
        return true;
    }
    if (look == Look_Reference || look == Look_NoZone)
    {
        CAM_INT(f.v, "mi_LookMode") = Look_Normal;
        RequestShot(f, BackFromReference(f, HeroInt(f.hero, "mi_State") == 1093));
        return true;
    }
    if (look == Look_Normal && hasLinked)
    {
        CAM_INT(f.v, "mi_LookMode") = Look_Reference;
        RequestShot(f, Shot_ReferenceFromNormal);
        return true;
    }
    return false;
}

bool HeroInstantState(int32_t state)
{
    return state >= 1093 && state <= 1095;
}
} // namespace

void fnb_CastCameraRay(OBJ_tdst_GameObject* camera, int32_t* out, int32_t slot, const MATH_tdst_Vector* origin,
                       const MATH_tdst_Vector* vector, int32_t a, int32_t b, int32_t c, int32_t flags)
{
    fn_bTestCameraRay(camera, out, slot, origin, vector, a, b, c, flags);
}

int32_t Camera_Watch()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    Frame f{self, v, hero, AI_ActorCodeToObject(CAM_OBJ(v, "mo_CurrentZone").Get())};

    fn_GetHeroAimPoint(self, &CAM_VEC(v, "mv_TargetPoint"));
    if (hero)
    {
        AI_OBJGetSight(hero, &CAM_VEC(v, "mv_HeroSight"));
        CAM_INT(v, "mi_HeroAction") = AI_ACTGetCurrentAction(hero);
    }
    const MATH_tdst_Vector here = Cam_Position(self);
    CAM_VEC(v, "mv_PlacedPos") = here;
    CAM_INT(v, "mb_ShakeHold") = 0;

    if (CAM_INT(v, "mb_Started"))
    {
        Restart(f);
        return AI_C_Code_CompiledEnd;
    }
    const MATH_tdst_Vector heroPos = hero ? Cam_Position(hero) : MATH_tdst_Vector{};
    if (CAM_INT(v, "mb_HeroShownByCamera") &&
        Distance(here, {heroPos.x, heroPos.y, heroPos.z + HeadHeight}) > HeadClear)
        fn_SetHeroVisible(self, 1);

    fnv_UpdateTargetList(self);
    for (uint32_t i = 0; i < CameraVar("mi_TargetOffscreen").ul_Elements; i++)
        CAM_INT(v, "mi_TargetOffscreen", i) = 0;
    fn_ResetCollisionSize(self);

    const int32_t zoneType = ZoneInt(f.zone, "mi_ZoneType");
    const bool collide =
        CAM_INT(v, "mi_Behaviour") == 1 && HeroInt(hero, "mi_BehaviourClass") != HeroClassNone &&
        !CAM_INT(v, "mb_ZoneCollisionOff") && f.zone &&
        (zoneType == ZoneTypeFree || (zoneType == ZoneTypeFixed && ZoneInt(f.zone, "mb_CollideInType2") == 1));
    AI_COLActivateZones(self, collide ? -1 : 0, collide ? 0 : -1);

    const bool fadeShot = CAM_INT(v, "mb_ScriptedShot") && CAM_INT(v, "mi_ScriptedShotKind") == ScriptedShotKindFade;
    if (!TrackRuns(Camera_C_Key_Camera_Cut) && AI_WORGetLetterbox() == 0.0f && !fadeShot)
        AI_GFXSetScreenEffect(self, ScreenEffectSaved, 0, 0, 0.0f);

    if (CAM_INT(v, "mb_ScriptedShot"))
    {
        AI_AITrackSet(2, F(Camera_C_Key_Camera_RestoreMode));
        return AI_C_Code_CompiledEnd;
    }
    int32_t flag = 0;
    fn_bIsCameraSlowMotionActive(self, &flag);
    if (flag)
    {
        fn_bCameraSlowMotionOver(self, &flag);
        if (flag)
            fn_StopCameraSlowMotion(self);
    }
    fn_CheckSlowMotionRequests(self, &flag);

    LookToggle(f);

    const MATH_tdst_Vector stored = CAM_VEC(v, "mv_HeroPosStored");
    const bool moved =
        MoveStickHeld(v) || (HeroInt(hero, "mi_State") != HeroStateCarried && f.zone &&
                             Distance(heroPos, stored) > CarriedAway && !ZoneInt(f.zone, "mb_CameraAtZone"));

    if (CAM_INT(v, "mb_EventViewRequest") && !EventView(f))
        return AI_C_Code_CompiledEnd;
    if (CAM_INT(v, "mi_ShotMode") == Shot_EventView && Distance(heroPos, stored) > EventMoved)
        CAM_INT(v, "mb_EventViewEnd") = 1;

    if (CAM_INT(v, "mi_LookMode") == Look_Free)
    {
        int32_t view = 0;
        fn_bViewInputPressed(self, &view);
        if (moved || view || Pressed(ActionLook))
        {
            EndHeroLook(f, true);
            if (Pressed(ActionShowHero))
                fn_SetHeroVisible(self, 1);
            CAM_INT(v, "mi_LookMode") = Look_Normal;
            RequestShot(f, Shot_NormalFromLook);
            return AI_C_Code_CompiledEnd;
        }
    }
    if (CAM_INT(v, "mi_LookMode") == Look_Reference &&
        (CAM_FLOAT(v, "mf_IdleTime") > IdleLimit || CAM_INT(v, "mb_RestartBlend")) &&
        !TrackRuns(Camera_C_Key_Camera_RestoreMode))
    {
        CAM_FLOAT(v, "mf_IdleTime") = 0.0f;
        EndHeroLook(f, false);
        CAM_INT(v, "mi_LookMode") = Look_Normal;
        RequestShot(f, BackFromReference(f, false));
        return AI_C_Code_CompiledEnd;
    }
    if (EnterLook(f, moved) || ReferenceLook(f))
        return AI_C_Code_CompiledEnd;

    fnb_ShouldEnterFightCamera(self, &flag);
    if (flag)
    {
        CAM_INT(v, "mb_CombatSettingsChanged") = 1;
        AI_AITrackSet(2, F(Camera_C_Key_Camera_Combat));
    }
    CAM_VEC(v, "mv_HeroPosStored") = heroPos;
    if (!f.zone)
    {
        CAM_INT(v, "mi_LookMode") = Look_NoZone;
        CAM_INT(v, "mb_Behaviour2Start") = 1;
        if (!TrackRuns(Camera_C_Key_Camera_Orbit))
            AI_AITrackSet(2, F(Camera_C_Key_Camera_Orbit));
    }
    fnb_CheckOcclusionCut(self, &flag);
    if (flag)
    {
        const int32_t action = CAM_INT(v, "mi_HeroAction");
        const bool instant = (action >= 149 && action <= 177) || HeroInstantState(HeroInt(hero, "mi_State"));
        CAM_INT(v, "mi_ShotMode") = instant ? Shot_Instant : Shot_Occlusion;
        CAM_INT(v, "mb_ShotRequest") = 1;
        CAM_INT(v, "mb_ShotInstant") = 1;
        CAM_INT(v, "mi_ShotParam") = 1;
        AI_AITrackSet(2, F(Camera_C_Key_Camera_Cut));
    }
    if (!f.zone)
        return AI_C_Code_CompiledEnd;
    if (!AI_gpst_CurrentInstance->apst_Tracks[2].Get())
    {
        CAM_INT(v, "mi_Behaviour") = 0;
        fn_ApplyBehaviourRequest(self, 2);
        if (!AI_ActorCodeToObject(CAM_OBJ(v, "mo_CurrentZone").Get()))
            return AI_C_Code_CompiledEnd;
    }
    // The other description's mv_LastCameraPos: the follow state's last position.
    const MATH_tdst_Vector last = CAM_VEC(v, "mv_TrackLastPos");
    if (last.x != 0.0f || last.y != 0.0f || last.z != 0.0f)
        CAM_VEC(v, "mv_MoveDelta") = {std::fabs(here.x - last.x), std::fabs(here.y - last.y),
                                      std::fabs(here.z - last.z)};
    return AI_C_Code_CompiledEnd;
}
