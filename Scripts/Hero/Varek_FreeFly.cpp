// Free flight: the hero flies with the pads, without gravity or collision
// response (whatever put him here switched those off), until a fresh press
// of pad action 10 puts him back on the ground.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AImain.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"
#include "ActorManager.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
// Turns the two sticks into a speed written to the hero as he flies: the move stick gives the
// level part and his facing, the look stick the climb, and two held actions scale the sum.
// mi_FreeFlyEntered, set on entry, holds back the leaving press for one run. Land restores
// collision and body flags, messages the camera and hands him to the ground state.
constexpr float StickDeadZone = 0.25f;
constexpr float FlySpeed = 5.0f;
constexpr int32_t FastAction = 5, FasterAction = 7, LeaveAction = 10;
constexpr int32_t FlyZones = 0x17;
constexpr AI_tdst_MessageKind C_Msg_FollowHeroAgain{Hero_C_HurtType, 114};

SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_CameraManager}, {Actor_C_ManagerKey}};
uint32_t g_ul_ResolvedLoad = 0;

void Land(OBJ_tdst_GameObject* hero, char* v)
{
    // The two indices differ on purpose: a previous index of -2 makes the ground routine start a
    // fresh action instead of taking the wait as already running.
    HERO_INT(v, "mi_MoveIndex") = 0;
    HERO_INT(v, "mi_PrevMoveIndex") = -2;
    AI_COLActivateZones(hero, FlyZones, 0);
    AI_COLChangeActiveCobs(hero, -1, 0);
    AI_COLChangeZoneFlags(hero, 0x44, 0x200);
    AI_DYNSetFriction(hero, 0.0f);
    MATH_tdst_Vector still = {0, 0, 0};
    AI_DYNSetSpeed(hero, &still);
    AI_DYNChangeFlags(hero, 0x40000000, 0);
    MATH_tdst_Vector down = {0, 0, -1};
    AI_DYNSetUserVector(hero, &down);
    if (OBJ_tdst_GameObject* camera = g_Refs[0].pst_Object)
    {
        AI_tdst_Message m{};
        m.pst_Sender = camera;
        m.pst_Object = hero;
        m.i_Type = C_Msg_FollowHeroAgain.i_Type;
        m.i_Id = C_Msg_FollowHeroAgain.i_Id;
        AI_MSGDeliver(camera, &m);
    }
    fn_AddActor(g_Refs[1].pst_Object, hero, 0);
    fn_StartActionWithState(hero, AI_pst_FunctionOfKey(Hero_C_Key_Varek_MainState), 1, 3, 1031);
}
} // namespace

int32_t Varek_FreeFly()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad);
    const int32_t pad = HERO_INT(v, "mi_PadIndex");
    // Without player control this stays zero and he hangs in the air.
    MATH_tdst_Vector speed = {0, 0, 0};
    if (HERO_INT(v, "mi_PlayerControl"))
    {
        const float ratio = HERO_FLOAT(v, "mf_StickRatio");
        if (ratio > StickDeadZone)
        {
            MATH_tdst_Vector direction;
            fn_GetStickWorldDirection(hero, &direction);
            const MATH_tdst_Vector up = {0, 0, 1};
            if (direction.x != 0.0f || direction.y != 0.0f)
                AI_OBJSetSightAndUp(hero, &direction, &up);
            // Rescaled so that speed grows from 0 at the edge of the dead zone: 0.25 gives 0,
            // 0.625 gives 2.5 and 1 gives 5. The climb below is not rescaled and starts at about
            // 1.25.
            const float k = (ratio - StickDeadZone) / (1.0f - StickDeadZone) * FlySpeed;
            speed = {direction.x * k, direction.y * k, 0.0f};
        }
        MATH_tdst_Vector look;
        AI_INOGetLookStick(pad, &look);
        if (std::fabs(look.y) > StickDeadZone)
            speed.z = look.y * FlySpeed;
    }
    // Both actions held multiply to 30, so a full stick gives 150.
    float scale = 1.0f;
    if (fn_iIsActionHeld(hero, pad, FastAction))
        scale *= 3.0f;
    if (fn_iIsActionHeld(hero, pad, FasterAction))
        scale *= 10.0f;
    speed = {speed.x * scale, speed.y * scale, speed.z * scale};
    AI_DYNSetSpeed(hero, &speed);

    int32_t& blocked = HERO_INT(v, "mi_FreeFlyEntered");
    // The mark is cleared only at the end of a run, so a press of the entering frame is passed
    // over and a later one lands him.
    if (fn_bIsActionJustPressed(hero, pad, LeaveAction) && !blocked)
    {
        Land(hero, v);
        return 1000;
    }
    blocked = 0;
    return 1000;
}
