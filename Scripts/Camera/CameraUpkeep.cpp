// The camera's upkeep beside track 2 (also known as the wall watch): every
// frame, whatever behaviour runs, it holds the camera still while the rewind
// plays backwards, takes the field of view as the focal target, keeps the
// free camera's framing in check (back to its placement when it was pushed
// through a wall), plays a running shake, and offers the debug key that
// cycles the manager's camera mode.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_view.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "CamManagerProcs.h"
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

#include <cmath>

namespace
{
constexpr int32_t ModeZones = 1;
constexpr uint32_t MenuObjectKey = 0x0e0001f6;
constexpr uint32_t MenuHoldsCamera = 28; // the in-game menu's variable: the debug key is ignored
constexpr uint32_t GameStateDebugSwitch = 216;
constexpr int32_t DebugKeyAction = 12;
constexpr int32_t DebugKeyBlocker = 7;
constexpr int32_t ManagerModeMessage = 114;
const MATH_tdst_Vector Up{0.0f, 0.0f, 1.0f};

// The null check matters because the key may resolve to no function; that case reads as not
// running.
bool TrackRuns(uint32_t key)
{
    AI_tdst_Function* f = AI_pst_FunctionOfKey(key);
    return f && AI_AITrackIs(2, f);
}

// Mode starts at 0, which matches none of the modes tested here, so a lookup that writes nothing
// leaves both KeepFreeCamera and the debug key idle.
int32_t ManagerMode()
{
    int32_t mode = 0;
    fn_iGetCameraMode(Cam_pst_Manager(), &mode);
    return mode;
}

int32_t ZoneType(OBJ_tdst_GameObject* zone)
{
    return Cam_i_VarAt(zone, CameraZone_Var("mi_ZoneType").ul_Offset);
}

// The framing direction of the free camera, as the follow state frames.
void Frame(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* zone, bool fight)
{
    int32_t applied = 0;
    fn_bKeepAboveTarget(self, &applied);
    // The position is read after fn_bKeepAboveTarget has run, so a correction it makes is part of
    // the comparison and framing below.
    const MATH_tdst_Vector here = Cam_Position(self);
    const MATH_tdst_Vector followed = CAM_VEC(v, "mv_FollowPos");
    // If the camera stands exactly at the followed position, the new direction and the stick
    // handling are skipped and the close look alone is applied.
    if (here.x == followed.x && here.y == followed.y && here.z == followed.z)
    {
        fn_bLookAtTargetWhenClose(self, &applied);
        return;
    }
    MATH_tdst_Vector offset{}, look{};
    fn_GetZoneTargetOffset(self, &offset, &CAM_VEC(v, "mv_TargetOffset"));
    fnv_GetLookOffsetAtDistance(zone, &look);
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CameraActor").Get());
    // The zone may give its look offset in the actor's axes; it has to be in world axes before it
    // joins the anchor, which is a world point.
    if (actor && Cam_i_VarAt(zone, CameraZone_Var("mb_OffsetInTargetAxes").ul_Offset))
    {
        MATH_tdst_Vector world{};
        AI_MATHVecLocalToWorld(actor, &look, &world);
        look = world;
    }
    // The framed point is the anchor less the target offset plus the look offset: heights of 3, 1
    // and 0.5 give 2.5.
    MATH_tdst_Vector p = Cam_Add(Cam_Sub(CAM_VEC(v, "mv_AimAnchor"), offset), look);
    char* hero = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object)));
    const int32_t heroClass = hero ? *SCR_pVar<int32_t>(hero, Hero_Var("mi_BehaviourClass")) : 0;
    if (heroClass == 4 || heroClass == 5)
        p.z += CAM_FLOAT(v, "mf_AimLift");
    if (p.x != 0.0f)
    {
        MATH_tdst_Vector direction{};
        float lift = 0.0f;
        if (fight)
        {
            // The fight aims at the anchor less the stored offset, and leaves out the zone's look
            // offset and the lift by behaviour class that went into p.
            direction = Cam_Sub(Cam_Sub(CAM_VEC(v, "mv_AimAnchor"), here), CAM_VEC(v, "mv_Combat_Offset"));
            const MATH_tdst_Vector none{};
            fnf_GetTrajectoryValue(self, &lift, &none);
        }
        else
        {
            direction = Cam_Sub(p, here);
            fnf_GetValueAtDistance(zone, &lift, -1.0f, 1);
        }
        // The lift is added before the vector is scaled to unit length, so it tilts more at close
        // range: on a level line, a lift of 1 tilts about 6 degrees at 10 units and about 27
        // degrees at 2.
        direction.z += lift;
        direction = Cam_Unit(direction);
        // Without this flag the direction is worked out but neither stored nor applied, and the
        // sight stays as it was.
        if (CAM_INT(v, "mb_AimAtFraming"))
        {
            CAM_VEC(v, "mv_Sight") = direction;
            AI_OBJSetSightAndUp(self, &direction, &Up);
            fn_bLookAtTargetWhenClose(self, &applied);
        }
    }
    // Pulling the camera stick brings the camera in to where it stands.
    MATH_tdst_Vector m = Cam_st_PadStick(CamGlobalVar("mv_CameraSticks"), CAM_INT(v, "mi_PadIndex"));
    // With collision report 0x80 present, a positive stick y is dropped, so it cannot trigger the
    // distance change below; the x axis and a negative y still count.
    if (AI_COLHasReport(self, 0x80) && m.y > 0.0f)
        m.y = 0.0f;
    if (!Camera_b_StickCentred(m.x) || !Camera_b_StickCentred(m.y))
    {
        // The stored value can go down here but not up. Standing 12 units away horizontally gives
        // 4: an mf_TrajPos of 6 becomes 4, and one of 3 stays.
        const float d = std::sqrt((here.x - p.x) * (here.x - p.x) + (here.y - p.y) * (here.y - p.y)) - 8.0f;
        float& position = CAM_FLOAT(v, "mf_TrajPos");
        if (d < position)
            position = d;
    }
}

void KeepFreeCamera(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CurrentZone").Get());
    OBJ_tdst_GameObject* previous = AI_ActorCodeToObject(CAM_OBJ(v, "mo_PreviousZone").Get());
    // While the blend restarts, a previous zone of the free type still governs the camera, so the
    // framing goes on even if the current zone is of another type.
    if (CAM_INT(v, "mb_RestartBlend") && previous && ZoneType(previous) == CamZone_C_TypeFree)
        zone = previous;
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CameraActor").Get());
    if (!actor || ZoneType(zone) != CamZone_C_TypeFree)
        return;
    if (!CAM_INT(v, "mb_FramingHold"))
    {
        int32_t back = 0;
        fnb_CheckFreeView(self, &back);
        if (back)
        {
            // The position is copied first, so the argument stays fixed even if placing the camera
            // writes mv_PlacedPos.
            const MATH_tdst_Vector placed = CAM_VEC(v, "mv_PlacedPos");
            fn_PlaceCamera(self, &placed);
        }
    }
    const bool follow = TrackRuns(Camera_C_Key_Camera_Follow) && !CAM_INT(v, "mb_ClampTrajectory");
    const bool fight = TrackRuns(Camera_C_Key_Camera_Combat) && !CAM_INT(v, "mb_CombatSettingsChanged");
    const MATH_tdst_Vector anchor = CAM_VEC(v, "mv_AimAnchor");
    // An anchor of exactly (0, 0, 0) counts as not yet set. During a restart a previous zone is
    // needed as well, otherwise the framing waits.
    if ((follow || fight) && !CAM_INT(v, "mb_FramingHold") && (!CAM_INT(v, "mb_RestartBlend") || previous) &&
        (anchor.x != 0.0f || anchor.y != 0.0f || anchor.z != 0.0f))
        Frame(self, v, zone, fight);
}

void DebugKey(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* state = Cam_pst_GameState();
    OBJ_tdst_GameObject* menu = SCR_pst_ObjectOfKey(MenuObjectKey);
    // The key acts on the frame it goes down, with the debug switch on, the blocking action not
    // held and the menu not claiming the camera.
    if (!Cam_i_VarAt(state, GameStateDebugSwitch) || !AI_INOIsJustPressed(0, DebugKeyAction) ||
        AI_INOIsPressed(0, DebugKeyBlocker) || Cam_i_VarAt(menu, MenuHoldsCamera))
        return;
    const int32_t mode = ManagerMode();
    // The modes cycle 1, 2, 3 and back to 1. Another mode gives 0, and the return below then sends
    // nothing.
    const int32_t next = mode == 1 ? 2 : mode == 2 ? 3 : mode == 3 ? 1 : 0;
    if (next == 0)
        return;
    EmptyRoutine("Camera: debug key, camera mode %d", next);
    OBJ_tdst_GameObject* manager = Cam_pst_Manager();
    // The empty braces zero the whole message, so fields not filled in below do not carry stray
    // values.
    AI_tdst_Message m{};
    m.i_Type = ManagerModeMessage;
    m.i_Id = next;
    m.pst_Sender = manager;
    m.pst_Object = self;
    AI_MSGSend(manager, &m);
    // The hero gets 0 when the new mode is 3 and 1 for modes 1 and 2, so he has to be told on each
    // change.
    if (OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object))
        AI_MSGSendTypeIdParam(hero, 2, 234, next == 3 ? 0 : 1);
}
} // namespace

// The steps run in a fixed order: hold during a rewind, focal values, framing, shake, debug key.
// The last two run even when the framing is skipped.
int32_t Camera_WallWatch()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (AI_VCRIsRewinding())
    {
        // Placing the camera back at its last stored position each frame is what holds it still
        // while time runs backwards.
        const MATH_tdst_Vector placed = CAM_VEC(v, "mv_PlacedPos");
        fn_PlaceCamera(self, &placed);
    }
    // Target and current focal are both set to what the view shows, with the blend at 1, so no
    // leftover focal blend pulls against a value set directly on the view.
    const float focal = AI_VIEWGetFocal(0);
    CAM_FLOAT(v, "mf_FocalTarget") = focal;
    CAM_FLOAT(v, "mf_Focal") = focal;
    CAM_FLOAT(v, "mf_FocalBlend") = 1.0f;
    // The lift belongs to the follow behaviour; clearing it here keeps an old value from raising
    // the framed point under another behaviour.
    if (!TrackRuns(Camera_C_Key_Camera_Follow))
        CAM_FLOAT(v, "mf_AimLift") = 0.0f;
    // Look mode 1, a cut and a scripted shot each take the camera over, so the free framing has to
    // stay out of their way.
    if (CAM_INT(v, "mi_LookMode") != 1 && CAM_OBJ(v, "mo_CurrentZone").Get() && ManagerMode() == ModeZones &&
        !TrackRuns(Camera_C_Key_Camera_Cut) && !CAM_INT(v, "mb_ScriptedShot"))
        KeepFreeCamera(self, v);
    // The shake follows KeepFreeCamera, which can place the camera and turn its sight; played
    // earlier, its effect could be overwritten.
    fn_PlayCameraShake(self);
    DebugKey(self);
    return AI_C_Code_CompiledEnd;
}
