// Small routines of the hero's table: the action-kit lending, the forced
// step, the hit stagger, the vault over an enemy, the effects and hand
// tracks, and the routine without effect.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_vecops.h"
#include "AIobject.h"
#include "AItime.h"
#include "HeroCombat.h"
#include "HeroKeys.h"
#include "HeroProcs.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// Holds short routines run for the hero, along with the one that lends him another object's action
// kit. Those that act on him first call Running for the hero and his variables, and do nothing
// when either is missing. Longer moves keep their progress in those variables, so each run picks
// up where the last one stopped. The step, the stagger and the vault end by handing him to
// movement or to a fall, while the effects and hand tracks just refresh what is attached to him.
constexpr int32_t GroundReport = 0x40;
constexpr int32_t WallReport = 0x80;
constexpr int32_t ParticlesHidden = 0x40000;

// Both outputs are written even when the result is false, so callers must test the result before
// using them.
bool Running(OBJ_tdst_GameObject*& hero, char*& v)
{
    hero = AI_gpst_CurrentGameObject;
    v = Hero_pc_CurrentVars();
    return hero && v;
}

// Shared by the vault's exits, which differ only in the action they fall with.
void Fall(OBJ_tdst_GameObject* hero, int32_t action)
{
    fn_TransitionToFall(hero, action, 0, 0, 59, 0x10, 10, 1);
}
} // namespace

int32_t Varek_LendActionKit()
{
    // The current object here is the lender; the hero is looked up by his key.
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject* hero = HeroCombat_pst_Object(Hero_C_Object);
    // The lender's empty places leave the hero's own actions.
    if (self && hero)
        AI_ACTImportKitActions(hero, self);
    return 1000;
}

int32_t Varek_DebugChecks()
{
    return 1000;
}

int32_t Varek_ForcedStep()
{
    OBJ_tdst_GameObject* hero;
    char* v;
    if (!Running(hero, v))
        return 1000;
    MATH_tdst_Vector along = HERO_VEC(v, "mv_FacingDirection");
    MATH_tdst_Vector normal;
    const bool wall = AI_COLGetReportNormalAlong(hero, WallReport, &along, 0.766044f, &normal) != 0;
    // The step ends when a wall is ahead and cannot be climbed, or when there is no wall and 0.25
    // seconds have passed since mt_WallStep. With mt_WallStep at 10.0, he is still pushed on at
    // 10.2 and goes to movement at 10.25.
    if ((wall && !fn_bTryClimbUpLedgeAhead(hero, 0x40101)) ||
        (!wall && AI_TIMEGetTime() - HERO_FLOAT(v, "mt_WallStep") >= 0.25f))
    {
        fn_TransitionToMovement(hero, 0, -2, 0, 0);
        return 1000;
    }
    // Reached only when the climb was taken up, so the speed must be left alone.
    if (wall)
        return 1000;
    MATH_tdst_Vector speed = Scaled(along, 5.0f);
    AI_DYNSetSpeed(hero, &speed);
    return 1000;
}

int32_t Varek_HitStagger()
{
    OBJ_tdst_GameObject* hero;
    char* v;
    if (!Running(hero, v))
        return 1000;
    // Action 385 keeps turning or moving him to his target and 388 holds him in place; other
    // actions are left to their own motion. This goes on until the animation is done.
    const int32_t recorded = HERO_INT(v, "mi_RecordedAction");
    if (recorded == 385)
        fn_MoveTowardOrientTarget(hero, 0.0f);
    else if (recorded == 388)
    {
        MATH_tdst_Vector still = {0, 0, 0};
        AI_DYNSetSpeed(hero, &still);
    }
    if (!AI_ANIIsMainPlayerDone(hero))
        return 1000;
    const MATH_tdst_Vector up = {0, 0, 1};
    // The sight is flattened and the up axis set to z, so he leaves the stagger upright.
    MATH_tdst_Vector sight = Hero_st_Flat(HeroCombat_st_Sight(hero));
    AI_OBJSetUpAndSight(hero, &sight, &up);
    if (AI_COLHasReport(hero, GroundReport))
    {
        fn_TransitionToMovement(hero, 0, -2, 0, 0);
        return 1000;
    }
    fn_TransitionToFall(hero, 399, 0, 0, -2, 0, 0, 1);
    // Cleared after the call, so the old direction is still in the variables while
    // fn_TransitionToFall runs.
    HERO_VEC(v, "mv_FacingDirection") = {0, 0, 0};
    return 1000;
}

// Goes through three states: 1601 waits for the wall, 1602 carries the hero over to the target,
// and 1603 waits for a follow-up or the end of the animation.
int32_t Varek_VaultOverEnemy()
{
    OBJ_tdst_GameObject* hero;
    char* v;
    if (!Running(hero, v))
        return 1000;
    // Runs in all states, so input is already being taken in before 1603 looks at
    // mi_QueuedAttackA.
    fn_QueueAttackInput(hero);
    OBJ_tdst_GameObject* target = HeroCombat_pst_Target(v);
    // The clamp keeps the column inside its row of four, as a larger value would read the next
    // phase's action. Phase 2 with kind 1 reads entry 9.
    const int32_t kind = std::clamp(HERO_INT(v, "mi_WallAttackSide"), 0, 3);
    // The walling actions by phase (row) and kind (column).
    const auto phase = [&](uint32_t p) { return HERO_INT(v, "mi_WallingAttackActions", 4 * p + kind); };
    switch (HERO_INT(v, "mi_State"))
    {
    case 1601:
        // The wall is tested first, so touching wall and ground together still starts the vault.
        if (AI_COLHasReport(hero, WallReport))
        {
            HeroCombat_b_Accepts(hero, target, 2);
            // State 1602 measures its whole path from this point, so it is stored once, before the
            // state changes.
            HERO_VEC(v, "mv_StepStartPosition") = HeroCombat_st_Pos(hero);
            AI_ACTSetAction(hero, phase(1));
            HERO_INT(v, "mi_State") = 1602;
        }
        else if (AI_COLHasReport(hero, GroundReport))
            Fall(hero, 59);
        break;
    case 1602:
    {
        if (target)
        {
            const MATH_tdst_Vector turned =
                HeroCombat_st_Turned(HeroCombat_st_Sight(hero), -HERO_FLOAT(v, "mf_AttackTurnAngle"));
            // The goal lies 1.25 behind the target along the turned sight and 1.62 above its
            // position. For a target at (10, 0, 2) and a turned sight of (1, 0, 0) it is (8.75, 0,
            // 3.62).
            MATH_tdst_Vector aim = Sub(HeroCombat_st_Pos(target), Scaled(turned, 1.25f));
            aim.z = HeroCombat_st_Pos(target).z + 1.62f;
            // At least 1, so an action without frames does not divide by zero.
            const float frames = static_cast<float>(std::max(1, AI_ACTGetPlayerFrameCount(hero, 0)));
            const float t = std::clamp(AI_ACTGetPlayerFrame(hero, 0) / frames, 0.0f, 1.0f);
            const MATH_tdst_Vector from = HERO_VEC(v, "mv_StepStartPosition");
            // Blends by animation progress, so frame 15 of 30 puts him halfway. The goal is worked
            // out anew on each run and so follows a moving target.
            MATH_tdst_Vector at = Add(from, Scaled(Sub(aim, from), t));
            AI_OBJSetPos(hero, &at);
        }
        // Outside the target test, so the vault also moves on when the target is gone.
        if (AI_ANIIsMainPlayerDone(hero))
        {
            AI_ACTSetAction(hero, phase(2));
            MATH_tdst_Vector still = {0, 0, 0};
            AI_DYNSetSpeed(hero, &still);
            HERO_INT(v, "mi_State") = 1603;
        }
        break;
    }
    case 1603:
    {
        const int32_t action = AI_ACTGetCurrentAction(hero);
        // Follow-ups are open only during item 1 or action 522. A queued attack wins over a power,
        // and each leaves the switch at once so that the ordinary fall below does not run as well.
        if (AI_ACTGetCurrentItem(hero) == 1 || action == 522)
        {
            if (HERO_INT(v, "mi_QueuedAttackA") == 2)
            {
                Fall(hero, 506);
                HERO_VEC(v, "mv_FacingDirection") = {0, 0, 0};
                break;
            }
            if (HERO_INT(v, "mi_PowersEnabled") && HeroCombat_b_Within(hero, v, HeroCombat_C_Power, 0.3f))
            {
                // Action 508 needs the target's state flags to be exactly 2; other values give
                // 507.
                Fall(hero, HeroCombat_i_StateFlags(target) == 2 ? 508 : 507);
                HERO_VEC(v, "mv_FacingDirection") = {0, 0, 0};
                break;
            }
        }
        if (AI_ANIIsMainPlayerDone(hero))
        {
            Fall(hero, phase(3));
            HERO_VEC(v, "mv_FacingDirection") = {0, 0, 0};
        }
        break;
    }
    default:
        break;
    }
    return 1000;
}

int32_t Varek_EffectsTrack()
{
    OBJ_tdst_GameObject* hero;
    char* v;
    if (!Running(hero, v))
        return 1000;
    if (HERO_INT(v, "mi_RefBlendEnabled"))
        fn_UpdateFootPlacement(hero);
    if (HERO_INT(v, "mi_HandPlacementEnabled"))
        fn_UpdateHandPlacement(hero);
    fn_UpdatePowerGlow(hero);
    OBJ_tdst_GameObject* generator = HeroCombat_pst_Object(Hero_C_ParticleObject);
    // The generator is put on bone 4 again on each run to follow the hero, unless its hidden flag
    // is set.
    if (generator && !(AI_OBJGeneratorGetFlags(generator) & ParticlesHidden))
        Hero_PlaceOnBone(generator, AI_ACTGetBone(hero, 4));
    fn_EmitFootTrail(hero);
    fn_EmitArcs(hero);
    return 1000;
}

int32_t Varek_HandPlacement()
{
    OBJ_tdst_GameObject* hero;
    char* v;
    if (!Running(hero, v))
        return 1000;
    float& blend = HERO_FLOAT(v, "mf_HandBlend");
    // Raised before the placement, so this run already uses the new value. At a rate of 4 and a
    // frame of 0.05 seconds it gains 0.2 a run, and it is capped at 1.
    blend = std::min(1.0f, blend + AI_TIMEGetObjectFrameTime() * HERO_FLOAT(v, "mf_HandBlendRate"));
    fn_UpdateHandPlacement(hero);
    return 1000;
}
