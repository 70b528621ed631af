// The supervisor's tests of whether track 2 must change: the switch to the
// fight camera, a blocked camera that a cut must re-place, and a camera
// pushed through a wall. mb_WallTurnDone hands over between them: the
// crossing test and the orbit set it, the blocked-camera test consumes it.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "CameraKeys.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneProcs.h"
#include "CameraZoneVars.h"
#include "HeroVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cstring>

namespace
{
// Both offsets bypass the name tables and count bytes into a variable block, the hero's here and
// the manager's on the next line, so they have to move together with those layouts.
constexpr uint32_t HeroFightingOffset = 108;
constexpr uint32_t CombatSlowMotionActorOffset = 1184;
constexpr int32_t ZoneTypeFree = 4;

// A null block reads as 0, the same as a variable that is not set. The bytes are copied rather
// than read through a cast pointer, which keeps to the alignment and aliasing rules.
int32_t HeroVar(char* hero, uint32_t offset)
{
    int32_t value = 0;
    if (hero)
        std::memcpy(&value, hero + offset, sizeof value);
    return value;
}

// A key that finds no function is passed over, so a behaviour that cannot be resolved counts as
// not running. The first match ends the search.
bool TrackRunsAny(std::initializer_list<uint32_t> keys)
{
    for (uint32_t key : keys)
        if (AI_tdst_Function* f = AI_pst_FunctionOfKey(key); f && AI_AITrackIs(2, f))
            return true;
    return false;
}

// The ranges include both ends: 1113 is a fight state while 1114 is not, and 1132 is one while
// 1133 is not.
bool FightState(int32_t state)
{
    return state == 1101 || (state >= 1110 && state <= 1113) || state == 1120 || state == 1121 ||
           (state >= 1124 && state <= 1132) || state == 1136 || (state >= 1139 && state <= 1145) || state == 1502 ||
           (state >= 1601 && state <= 1603);
}

// These actions raise the head point of the blocked-camera test from 1.5 to 2.5 units above
// mv_HeroPos.
bool HighAction(int32_t action)
{
    return action >= 149 && action <= 177;
}

// The crossing test reads mi_RayHitCobFlags and mi_RayHitMaterialFlags right after a hit from
// here, so another ray test put between the two could change what it judges.
bool RayHits(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& origin, const MATH_tdst_Vector& ray, int32_t flags)
{
    int32_t hit = 0;
    fn_bTestCameraRay(self, &hit, -1, &origin, &ray, -1, 0, 0, flags);
    return hit != 0;
}
} // namespace

// The answer starts as no and turns to yes after the vetoes have passed: the hero must be marked
// as fighting and targets must be framed, and then either his state is a fight state or
// mi_HeroAction is 140.
void fn_bCanStartCombatCamera(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    if (!g || !hv || !HeroVar(hv, HeroFightingOffset))
        return;
    char* v = g.Vars();
    int32_t framing = 0;
    fn_bIsFramingTargets(g.pst_Object, &framing);
    // The combat behaviour is in the list too, so a fight camera that already runs is not started
    // a second time.
    if (!framing || TrackRunsAny({Camera_C_Key_Camera_Combat, Camera_C_Key_Camera_Mode3, Camera_C_Key_Camera_Orbit,
                                  Camera_C_Key_Camera_Cut, Camera_C_Key_Camera_ZoneCut, Camera_C_Key_SelectZone,
                                  Camera_C_Key_Camera_Mode4, Camera_C_Key_Camera_ZoneFollow}))
        return;
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    // Having no zone refuses the fight camera. A zone refuses it when both flags are set, so a
    // disabled zone with mb_EndFightOnEntry does not.
    if (!zone || (Cam_i_VarAt(zone, CamZoneVar("mb_ZoneEnabled").ul_Offset) &&
                  Cam_i_VarAt(zone, CamZoneVar("mb_EndFightOnEntry").ul_Offset)))
        return;
    const int32_t kind = CAM_INT(v, "mi_ZoneSwitchKind");
    if (kind == 1 || kind == 2)
        return;
    *out = FightState(*SCR_pVar<int32_t>(hv, CamHeroVar("mi_State"))) || CAM_INT(v, "mi_HeroAction") == 140 ? 1 : 0;
}

void fn_ResetBlockedTime(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (g)
        CAM_FLOAT(g.Vars(), "mf_BlockedTime") = 0.0f;
}

void fn_bIsCameraBlocked(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    // The flag is used up here: one crossing gives one flip of the turn side and one yes. This
    // comes before the insert and zone checks, so they cannot hold the answer back.
    if (CAM_INT(v, "mb_WallTurnDone"))
    {
        CAM_INT(v, "mb_WallTurnDone") = 0;
        fn_ToggleTurnSide(self);
        *out = 1;
        return;
    }
    // This exit leaves mf_BlockedTime as it was, unlike the two further down that reset it, so
    // time gathered before an insert or a cut is kept.
    if (CAM_INT(v, "mi_InsertKind") != 0 || TrackRunsAny({Camera_C_Key_Camera_Cut}))
        return;
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    int32_t type = 0;
    if (zone)
        fn_iGetZoneType(zone, &type);
    // Blocked time counts in a free zone with no zone switch and with at least one of the three
    // collision reports. When one of these fails, the run is broken and the time starts again from
    // 0.
    if (!zone || type != ZoneTypeFree || CAM_INT(v, "mi_ZoneSwitchKind") != 0 ||
        (!AI_COLHasReport(self, 0x80) && !AI_COLHasReport(self, 0x100000) && !AI_COLHasReport(self, 0x40)))
    {
        fn_ResetBlockedTime(self);
        return;
    }
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(Hero_C_Object)));
    MATH_tdst_Vector head = CAM_VEC(v, "mv_HeroPos");
    head.z += HighAction(CAM_INT(v, "mi_HeroAction")) ? 2.5f : 1.5f;
    const MATH_tdst_Vector to = Cam_Sub(Cam_Position(self), head);
    const float gap = hv && *SCR_pVar<int32_t>(hv, CamHeroVar("mi_State")) == 1091 ? 1.0f : 0.1f;
    const MATH_tdst_Vector origin = Cam_Add(head, Cam_Scaled(to, gap));
    if (!RayHits(self, origin, Cam_Scaled(to, Cam_Length(to) - gap), 0x60))
    {
        fn_ResetBlockedTime(self);
        return;
    }
    float dt = 0.0f;
    fn_fGetCameraFrameTime(self, &dt);
    // Taken by reference, so the sum stays in the camera's variables from one call to the next
    // until a reset.
    float& blocked = CAM_FLOAT(v, "mf_BlockedTime");
    blocked += dt;
    if (blocked >= 0.0f)
    {
        fn_ToggleTurnSide(self);
        *out = 1;
    }
}

void fn_bHasCameraCrossedWall(OBJ_tdst_GameObject* camera, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    // The flag is read but not cleared, so the answer stays yes on each call until
    // fn_bIsCameraBlocked clears it.
    if (CAM_INT(v, "mb_WallTurnDone"))
    {
        *out = 1;
        return;
    }
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    if ((hero && AI_ACTGetCurrentAction(hero) == 21) || CAM_INT(v, "mi_InsertKind") != 0)
        return;
    const MATH_tdst_Vector from = CAM_VEC(v, "mv_PrevCameraPos");
    const MATH_tdst_Vector moved = Cam_Sub(Cam_Position(self), from);
    // Without movement there is no path to test, and the ray would have no direction.
    if (moved.x == 0.0f && moved.y == 0.0f && moved.z == 0.0f)
        return;
    if (!RayHits(self, from, moved, 0x43))
        return;
    // Either bit lets the camera through: cob flag 0x10 or material flag 0x04 is enough to keep
    // the answer at no although the ray hit.
    if (!(CAM_INT(v, "mi_RayHitCobFlags") & 0x10) && !(CAM_INT(v, "mi_RayHitMaterialFlags") & 0x04))
    {
        CAM_INT(v, "mb_WallTurnDone") = 1;
        *out = 1;
    }
}

void fn_GetSlowMotionActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out)
{
    *out = Cam_pst_VarAt(manager, CombatSlowMotionActorOffset);
}
