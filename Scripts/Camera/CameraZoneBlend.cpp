// The reference look: the camera shows the current zone's linked zone. The
// camera stick's forward axis widens or narrows the view within the linked
// zone's focal, the camera stands at the linked zone when that zone says
// so, and the sight turns towards the hero's head as the view narrows. The
// idle time counted here ends the look in the supervisor.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIfunctions_view.h"
#include "CamManagerVars.h"
#include "CameraKeys.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneProcs.h"
#include "CameraZoneVars.h"
#include "HeroVars.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DeadZone = 0.3f;
constexpr float NarrowestFocal = 0.1f;
constexpr float HeadHeight = 1.85f;
constexpr float HeadBandTop = 0.05f;
constexpr float HeroHead = 1.45f;
constexpr float ShadowHead = 1.0f;
constexpr int32_t HeroClassShadow = 7;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

bool Counts(float value)
{
    return std::fabs(value) >= DeadZone;
}

consteval uint32_t ZoneAt(std::string_view name)
{
    return CameraZone_Var(name).ul_Offset;
}

// The linked zone's look offset, in the camera actor's axes when it asks.
MATH_tdst_Vector LookOffset(OBJ_tdst_GameObject* linked, char* v)
{
    MATH_tdst_Vector offset{};
    fnv_GetLookOffsetAtDistance(linked, &offset);
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CameraActor").Get());
    if (actor && Cam_i_VarAt(linked, ZoneAt("mb_OffsetInTargetAxes")))
    {
        MATH_tdst_Vector world{};
        AI_MATHVecLocalToWorld(actor, &offset, &world);
        offset = world;
    }
    return offset;
}

MATH_tdst_Vector AimPoint(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* linked)
{
    if (OBJ_tdst_GameObject* look = Cam_pst_VarAt(linked, ZoneAt("mo_LookObject")))
    {
        MATH_tdst_Vector aim{};
        fnv_GetZoneAimOffset(linked, &aim);
        return Cam_Add(Cam_Add(Cam_Position(look), aim), LookOffset(linked, v));
    }
    MATH_tdst_Vector offset{};
    fn_GetZoneTargetOffset(self, &offset, &CAM_VEC(v, "mv_TargetOffset"));
    return Cam_Add(Cam_Add(CAM_VEC(v, "mv_TargetPoint"), offset), LookOffset(linked, v));
}

// Narrowing only goes on while the hero's head still shows above the
// bottom band of the view.
bool HeadAboveBand(char* v)
{
    const MATH_tdst_Vector head = Cam_Add(CAM_VEC(v, "mv_TargetPoint"), {0.0f, 0.0f, HeadHeight});
    MATH_tdst_Vector screen{};
    AI_VIEWWorldToScreen(0, &head, &screen);
    return screen.y > HeadBandTop;
}

int32_t HeroClass()
{
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object)));
    return hv ? *SCR_pVar<int32_t>(hv, Hero_Var("mi_BehaviourClass")) : 0;
}
} // namespace

int32_t Camera_ZoneBlend()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    int32_t waiting = 0;
    fn_bHasPendingZones(self, &waiting);
    if (waiting)
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Camera_C_Key_SelectZone));

    const int32_t pad = CAM_INT(v, "mi_PadIndex");
    MATH_tdst_Vector c{}, m{};
    Cam_PadSticks(pad, &c, &m);
    float dt = 0.0f;
    fn_fGetCameraFrameTime(self, &dt);
    int32_t viewInput = 0;
    fn_bViewInputPressed(self, &viewInput);
    float& idle = CAM_FLOAT(v, "mf_IdleTime");
    if (!Counts(c.x) && !Counts(c.y) && !Counts(c.z) && !Counts(m.x) && !Counts(m.y) && !Counts(m.z) && !viewInput)
        idle += dt;
    else
        idle = 0.0f;

    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CurrentZone").Get());
    OBJ_tdst_GameObject* linked = Cam_pst_VarAt(zone, ZoneAt("mo_LinkedZone"));
    if (!zone || !linked)
        return AI_C_Code_CompiledEnd;

    if (Counts(c.y))
    {
        float f = AI_VIEWGetFocal(0);
        if (c.y > 0.0f)
            f += (c.y - DeadZone) * dt;
        else if (HeadAboveBand(v))
            f += (c.y + DeadZone) * dt;
        float widest = 0.0f;
        fnf_GetZoneFocal(linked, &widest);
        AI_VIEWSetFocal(0, std::clamp(f, NarrowestFocal, std::max(NarrowestFocal, widest)));
    }

    if (Cam_i_VarAt(linked, ZoneAt("mb_CameraAtZone")))
    {
        MATH_tdst_Vector& shotPos = CAM_VEC(v, "mv_ShotPos");
        shotPos = Cam_Position(linked);
        MATH_tdst_Vector placed{};
        fn_StepBlendTo(self, &placed, 0.0f, &shotPos);
        const MATH_tdst_Vector sight = Cam_Unit(Cam_Sub(AimPoint(self, v, linked), shotPos));
        CAM_VEC(v, "mv_ShotDir") = sight;
        CAM_VEC(v, "mv_Sight") = sight;
        if (sight.x != 0.0f || sight.y != 0.0f || sight.z != 0.0f)
        {
            AI_OBJSetSightAndUp(self, &sight, &Up);
            CAM_VEC(v, "mv_LinkedSight") = sight;
        }
    }

    // As the view narrows the sight turns from the linked zone's towards the
    // hero's head, reaching it at the narrowest view.
    const float f = AI_VIEWGetFocal(0);
    const float widest = CAM_FLOAT(v, "mf_ViewFocal");
    const float narrowest = CAM_FLOAT(v, "mf_FocalLimit");
    int32_t tracking = 0;
    fnb_IsTrackingTarget(linked, &tracking);
    char* manager = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_Manager()));
    const int32_t requested = manager ? MGR_INT(manager, "mi_RequestedMode") : 0;
    if (requested != CamManager_C_ModePath && narrowest != -1.0f && CAM_FLOAT(v, "mf_ShotBlendProgress") >= 1.0f &&
        (f <= widest || tracking))
    {
        const float h = HeroClass() == HeroClassShadow ? ShadowHead : HeroHead;
        const MATH_tdst_Vector goal =
            Cam_Unit(Cam_Sub(Cam_Add(CAM_VEC(v, "mv_TargetPoint"), {0.0f, 0.0f, h}), Cam_Position(self)));
        const float k = tracking || widest == narrowest ? 1.0f : 1.0f - (f - narrowest) / (widest - narrowest);
        const MATH_tdst_Vector sight = Cam_Lerp(CAM_VEC(v, "mv_LinkedSight"), goal, k);
        AI_OBJSetSightAndUp(self, &sight, &Up);
    }
    return AI_C_Code_CompiledEnd;
}
