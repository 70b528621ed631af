// Two short track-2 routines that end a move: the turn-out, which turns
// the hero to the stick and hands him back to ground movement, and the
// settle, which brings him to rest and ends the track.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_obj.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"

#include <cmath>

namespace
{
// Just under 135 degrees: a stick at this angle or more turns the hero round.
constexpr float TurnRoundAngle = 2.356155f;
constexpr int32_t TurnOutAction = 4;
constexpr uint16_t TurnOutAhead = 162;
constexpr uint16_t TurnOutRound = 163;
constexpr int32_t GroundClass = 3;
constexpr int32_t GroundState = 1031;
constexpr int32_t RestAction = 1;
constexpr int32_t SheatheOnSettle = 0x10;
constexpr int32_t StopOnSettle = 2;
} // namespace

int32_t Varek_TurnOut()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v || !AI_ANIIsMainPlayerDone(hero))
        return 1000;
    MATH_tdst_Vector sight;
    AI_OBJGetSight(hero, &sight);
    MATH_tdst_Vector& facing = HERO_VEC(v, "mv_FacingDirection");
    if (std::fabs(HERO_FLOAT(v, "mf_StickAngle")) < TurnRoundAngle)
    {
        facing = sight;
        AI_ACTSetActionEx(hero, TurnOutAction, TurnOutAhead, 0, 0);
    }
    else
    {
        facing = {-sight.x, -sight.y, -sight.z};
        AI_ACTSetActionEx(hero, TurnOutAction, TurnOutRound, 0, 0);
    }
    HERO_INT(v, "mi_PendingMove") = 2;
    HERO_INT(v, "mi_MoveMode") = 2;
    HERO_INT(v, "mi_MoveSubMode") = 0;
    HERO_INT(v, "mi_BehaviourClass") = GroundClass;
    HERO_INT(v, "mi_State") = GroundState;
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Hero_C_Key_Varek_MainState));
    return 1000;
}

int32_t Varek_Settle()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    HERO_INT(v, "mi_HandedOver") = 0;
    HERO_INT(v, "mi_Settled") = 1;
    HERO_OBJ(v, "mo_HangObject") = nullptr;
    const int32_t flags = HERO_INT(v, "mi_HandOverFlags");
    if (flags & SheatheOnSettle)
    {
        AI_ACTStopSecondaryAction(hero, 0);
        fn_SnapSword(hero, 0, 3);
    }
    if (flags & StopOnSettle)
        AI_AITrackCurStop();
    HERO_INT(v, "mi_PendingMove") = 0;
    HERO_INT(v, "mi_MoveMode") = 0;
    AI_ACTSetAction(hero, RestAction);
    MATH_tdst_Vector still = {0, 0, 0};
    AI_DYNSetSpeed(hero, &still);
    AI_AITrackCurStop();
    return 1000;
}
