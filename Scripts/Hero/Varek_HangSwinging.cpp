// Swinging while hanging by the hands (actions 348-355 and the plain hang
// 152): the player pumps, lets go at the right moment and flies off with
// the body's momentum, or returns to the plain hang.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "HeroRope.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
// Moves the hanging hero through the swing actions, changing action at most once per call, until
// he falls or goes back to the hang function. Varek_HangSwinging serves a pending release first,
// then a new release press, then the stick, and last asks Hero_i_NextSwingAction what follows. The
// pending release, the pump request and the last pelvis position live in the hero's variables, so
// a choice made in one call can take effect in a later one.
constexpr int32_t PlainHang = 152;
} // namespace

// Pumping builds up 152, 349, 350, 348 and then repeats 348; without it the swing runs down 348,
// 351, 352, 152. A result of -1 means no successor, so the caller leaves the action playing, as
// for 152 without a pump.
int32_t Hero_i_NextSwingAction(int32_t action, bool pump)
{
    if (pump)
        switch (action)
        {
        case 152:
        case 352:
        case 353: return 349;
        case 349:
        case 351: return 350;
        case 350:
        case 348:
        case 355: return 348;
        default: return -1;
        }
    switch (action)
    {
    case 349: return 350;
    case 351: return 352;
    case 348: return 351;
    case 352:
    case 354: return 152;
    case 350:
    case 355: return 348;
    default: return -1;
    }
}

namespace
{
void StorePelvis(char* v)
{
    if (OBJ_tdst_GameObject* pelvis = HERO_OBJ(v, "mo_PelvisObject"))
        HERO_VEC(v, "mv_LastPelvisPosition") = Edge_st_Position(pelvis);
}
} // namespace

int32_t Varek_HangSwinging()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    const float angle = std::fabs(fn_fGetStickAngle(hero, 0));
    const int32_t current = AI_ACTGetCurrentAction(hero);
    int32_t& release = HERO_INT(v, "mi_ReleaseItem");
    // While a release is pending (-1 means none), every call ends in this block, so stick and pump
    // cannot divert the swing.
    if (release != -1)
    {
        // Letting go waits for the matching item of 348 or 351: a press under flag 4 stores 1 and
        // leaves through 356, one under flag 0x10 stores 2 and leaves through 357.
        if ((current == 348 || current == 351) && AI_ACTGetCurrentItem(hero) == release)
        {
            const int32_t action = release == 1 ? 356 : 357;
            release = -1;
            fn_TransitionToFall(hero, action, 0, 0, -2, 0, 0, 0);
        }
        else if (AI_ACTTestCurrentItemFlags(hero, 4) && AI_ANIIsMainPlayerDone(hero))
            AI_ACTSetAction(hero, 348);
        return 1000;
    }
    const int32_t pad = HERO_INT(v, "mi_PadRow");
    if (fn_bWasActionPressedWithin(hero, pad, 0, 0.3f))
    {
        if (AI_ACTTestCurrentItemFlags(hero, 4))
        {
            release = 1;
            return 1000;
        }
        if (AI_ACTTestCurrentItemFlags(hero, 0x10))
        {
            release = 2;
            return 1000;
        }
        // Under flag 0x20 or 0x40 the press does not drop the hero, but it still counts for 0.3
        // seconds and can be taken by a later item.
        if (!AI_ACTTestCurrentItemFlags(hero, 0x60))
        {
            MATH_tdst_Vector moved = {0, 0, 0};
            if (OBJ_tdst_GameObject* pelvis = HERO_OBJ(v, "mo_PelvisObject"))
                moved = Sub(Edge_st_Position(pelvis), HERO_VEC(v, "mv_LastPelvisPosition"));
            MATH_tdst_Vector speed = moved;
            const float length = Length(moved);
            // Without a pelvis or any movement the speed stays zero, and Unit never gets a zero
            // vector to normalise.
            if (length > 0.0f)
                speed = Scaled(Unit(moved), 1000.0f * AI_TIMEGetObjectFrameTime() * length);
            AI_DYNSetSpeed(hero, &speed);
            fn_TransitionToFall(hero, 59, 0, 0, -2, 0, 0, 0);
            return 1000;
        }
    }
    const float ratio = HERO_FLOAT(v, "mf_StickRatio");
    if (AI_ACTTestCurrentItemFlags(hero, 0x20) && ratio > 0.25f)
    {
        AI_ACTSetAction(hero, 355);
        return 1000;
    }
    // The request is latched, so a pump made in mid-item survives until a following action
    // consumes it.
    int32_t& pump = HERO_INT(v, "mi_PumpRequest");
    if (fn_iIsActionHeld(hero, pad, 3))
        pump = 1;
    if (AI_ACTTestCurrentItemFlags(hero, 1) && !AI_ANIIsMainPlayerDone(hero))
    {
        StorePelvis(v);
        return 1000;
    }
    if (ratio > 0.25f && (current == PlainHang || current == 353))
    {
        // The angle is absolute, so left and right act alike: 45 to 135 degrees returns to the
        // hang function, more than 135 starts 354, and less falls through to the normal
        // succession.
        if (angle > 0.785398f && angle < 2.356194f)
        {
            fn_StartActionWithState(hero, AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang), PlainHang, 7, 1073);
            HERO_FLOAT(v, "mt_GrabTime") = 0.0f;
            HERO_INT(v, "mi_HitWhileHanging") = 0;
            return 1000;
        }
        if (angle > 2.356194f)
        {
            AI_ACTSetAction(hero, 354);
            return 1000;
        }
    }
    if ((AI_ANIIsMainPlayerDone(hero) || !AI_ACTTestCurrentItemFlags(hero, 1)) &&
        !AI_ACTTestCurrentItemFlags(hero, 0x20))
    {
        const int32_t next = Hero_i_NextSwingAction(current, pump != 0);
        if (next >= 0)
            AI_ACTSetAction(hero, next);
        if (pump && next >= 0)
            pump = 0;
    }
    // Must stay after the release code, which needs the position from an earlier call to measure
    // the pelvis movement.
    StorePelvis(v);
    return 1000;
}
