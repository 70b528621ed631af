// The finishing stab on a downed enemy (class 10, states 1143 and 1144):
// every step is announced to the target as an actor interaction so that
// its own script plays its side.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AIobject.h"
#include "AItime.h"
#include "HeroCombat.h"
#include "HeroKeys.h"
#include "HeroProcs.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// Plays the finishing stab over several frames, one step per run. State 1143 opens the move and
// passes on to 1144, which watches the distance, reports the hit once and waits for the animation
// to finish. Whether the stab or the plunge is running is read from the current action each time,
// and that selects the interaction numbers sent to the target. A move that breaks or finishes in
// 1144 goes through End, which sets state and track back to the sword fight together.
constexpr uint32_t SoundStab = 0xf00300ed;
constexpr uint32_t SoundBrokenOff = 0xf003010a;
constexpr int32_t Plunge = 591;

enum : int32_t
{
    StabStart = 3,
    StabBrokenOff = 5,
    PlungeStart = 7,
    PlungeBrokenOff = 8,
    PlungeDone = 10,
    StabDone = 11,
    StabHit = 12,
};

void Announce(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target, int32_t interaction)
{
    // The target's answer is dropped here; where a refusal matters, as for PlungeStart,
    // HeroCombat_b_Accepts is called directly.
    HeroCombat_b_Accepts(hero, target, interaction);
}

void TurnToward(OBJ_tdst_GameObject* hero, char* v, OBJ_tdst_GameObject* target)
{
    const MATH_tdst_Vector toward = HeroCombat_st_FlatToward(hero, HeroCombat_st_Pos(target));
    HERO_VEC(v, "mv_FacingDirection") = toward;
    const MATH_tdst_Vector sight = HeroCombat_st_Sight(hero);
    // Mixing 70 percent of the present sight with 30 percent of the wanted direction turns him in
    // steps: with the target 90 degrees off, one call turns him about 23 degrees.
    const MATH_tdst_Vector blended = Hero_st_Flat(Add(Scaled(sight, 0.7f), Scaled(toward, 0.3f)));
    HERO_VEC(v, "mv_MoveDirection") = blended;
    HeroCombat_Face(hero, blended);
}

void End(OBJ_tdst_GameObject* hero, char* v)
{
    fn_SetGlow(hero, 0, 0.0f);
    fn_PlayReaction(hero, 6, 1, 5.0f);
    AI_ACTSetAction(hero, 450);
    HERO_INT(v, "mi_AttackSlot") = -1;
    HERO_INT(v, "mi_ComboStep") = -1;
    HERO_FLOAT(v, "mf_AttackWindow") = 0.3f;
    HERO_FLOAT(v, "mf_AttackCountdown") = 15.0f;
    HERO_FLOAT(v, "mt_AttackStartTime") = AI_TIMEGetTime();
    HERO_INT(v, "mi_State") = 1106;
    AI_AITrackCurChange(HeroCombat_pst_Routine(Hero_C_Key_Varek_SwordFight));
}
} // namespace

int32_t Varek_FinishingStab()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    OBJ_tdst_GameObject* target = HeroCombat_pst_Target(v);
    const bool plunge = AI_ACTGetCurrentAction(hero) == Plunge;
    if (target && !AI_ACTTestCurrentItemFlags(hero, 4))
        TurnToward(hero, v, target);
    if (fn_bSlideOffUnstandable(hero, 1))
    {
        Announce(hero, target, plunge ? PlungeBrokenOff : StabBrokenOff);
        return 1000;
    }
    if (AI_ACTTestCurrentItemFlags(hero, 1) && !AI_ANIIsMainPlayerDone(hero))
        return 1000;
    HERO_INT(v, "mi_CombatFlags", 0) = HERO_INT(v, "mi_CombatFlags", 1) = 1;
    // A reference into the hero's variables: it holds the opening time while the hit is still owed
    // and -1 once StabHit was sent, so the hit goes out only once.
    float& start = HERO_FLOAT(v, "mt_StabInteraction");
    const float now = AI_TIMEGetTime();

    if (HERO_INT(v, "mi_State") == 1143)
    {
        start = now;
        if (plunge)
        {
            if (!HeroCombat_b_Accepts(hero, target, PlungeStart))
            {
                fn_TransitionToAttack(hero, 594);
                return 1000;
            }
        }
        else
            Announce(hero, target, StabStart);
        HeroCombat_Sound(hero, SoundStab);
        fn_SetGlow(hero, 1, 0.0f);
        fn_PlayExpression(hero, 1, 0.0f);
        HeroCombat_Pulse(0, 0.05f);
        HERO_INT(v, "mi_State") = 1144;
        return 1000;
    }
    bool broken = !target;
    if (target)
    {
        const float frames = static_cast<float>(std::max(1, AI_ACTGetPlayerFrameCount(hero, 0)));
        // Frame 15 of 60 gives progress 0.25 and strength 100; the frame count is raised to at
        // least 1 to avoid a division by zero.
        const float progress = std::clamp(AI_ACTGetPlayerFrame(hero, 0) / frames, 0.0f, 1.0f);
        const float strength = 80.0f + 80.0f * progress;
        HeroCombat_Pulse(1, 0.05f, strength, strength);
        const MATH_tdst_Vector d = Sub(HeroCombat_st_Pos(target), HeroCombat_st_Pos(hero));
        // Broken beyond 2 units on the ground plane (compared squared) or 1 unit in height:
        // offsets of 1.5 and 1.5 give 4.5 and break it.
        broken = d.x * d.x + d.y * d.y > 4.0f || std::fabs(d.z) > 1.0f;
        if (!broken && start >= 0.0f && now - start >= 0.3f)
        {
            Announce(hero, target, StabHit);
            start = -1.0f;
        }
    }
    if (broken)
    {
        Announce(hero, target, plunge ? PlungeBrokenOff : StabBrokenOff);
        HeroCombat_Sound(hero, SoundBrokenOff);
    }
    else if (AI_ANIIsMainPlayerDone(hero))
    {
        // Only a move played to its end reaches this grant; a broken one skips it.
        fn_GrantRewindCharge(hero);
        Announce(hero, target, plunge ? PlungeDone : StabDone);
    }
    else
        return 1000;
    End(hero, v);
    return 1000;
}
