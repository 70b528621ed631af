// Two short attack sequences on track 2: the jump that pushes off a wall
// (fly to it, kick off, vault, strike or drop) and the landing after a
// strike sent the hero through the air.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AIobject.h"
#include "AItime.h"
#include "CombatManager.h"
#include "HeroCombat.h"
#include "HeroKeys.h"
#include "HeroProcs.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// Drives two attack sequences by mi_State, one step per frame. Varek_WallAttack waits in 2201 for
// wall contact, and OnTheWall in 2202 chooses between a strike (2204), a kick-off (2203) and a
// drop. Strike ends in a fall, while KickOff raises the hero to the height worked out on the wall
// and hands the track to the vault routine. Varek_LandingRecovery takes him from flight in 1801
// through landing in 1802 to combat or movement, or back to a fall if there is no ground.
constexpr float Pi = 3.141593f;
constexpr int32_t GroundReport = 0x40;
constexpr int32_t WallReport = 0x80;

struct Routine
{
    OBJ_tdst_GameObject* hero;
    char* v;
    float now;
    float dt;

    int32_t& I(const char* name, uint32_t i = 0) const { return Hero_Ref<int32_t>(v, Hero_Var(name), i); }
    float& F(const char* name) const { return Hero_Ref<float>(v, Hero_Var(name)); }
    MATH_tdst_Vector& V(const char* name) const { return Hero_Ref<MATH_tdst_Vector>(v, Hero_Var(name)); }
    bool Within(int32_t action, float t) const { return HeroCombat_b_Within(hero, v, action, t); }
    bool Done() const { return AI_ANIIsMainPlayerDone(hero) != 0; }
    bool Ground() const { return AI_COLHasReport(hero, GroundReport) != 0; }
};

Routine Current()
{
    return {AI_gpst_CurrentGameObject, Hero_pc_CurrentVars(), AI_TIMEGetTime(), AI_TIMEGetObjectFrameTime()};
}

// The target along his sight for the strike or the kick.
OBJ_tdst_GameObject* ChooseTarget(const Routine& r)
{
    OBJ_tdst_GameObject* best = HeroCombat_pst_BestEnemy(r.hero, HeroCombat_st_Sight(r.hero), Pi, 6.0f, 1);
    // Written even when nobody is found, so an earlier target does not survive the search.
    HERO_OBJ(r.v, "mo_CombatTarget") = best;
    return best;
}

void Fall(const Routine& r, int32_t action)
{
    fn_TransitionToFall(r.hero, action, 0, 0, 59, 0x10, 10, 1);
}

// Decides once the wall animation is done. Strike input comes first, then the remembered jump, and
// without either he falls.
void OnTheWall(const Routine& r)
{
    if (!r.Done())
        return;
    const bool attack = r.Within(HeroCombat_C_Attack, 0.3f);
    const bool power = r.I("mi_HasPowerItem") && r.Within(HeroCombat_C_Power, 0.3f);
    if (attack || power)
    {
        if (OBJ_tdst_GameObject* target = ChooseTarget(r))
            HeroCombat_Face(r.hero, HeroCombat_st_FlatToward(r.hero, HeroCombat_st_Pos(target)));
        // Moves him 0.1 along his own negative y axis. This follows the turn to the target, so the
        // new facing sets the direction.
        const MATH_tdst_Vector back = {0, -0.1f, 0};
        MATH_tdst_Vector at;
        AI_MATHPointLocalToWorld(r.hero, &back, &at);
        AI_OBJSetPos(r.hero, &at);
        AI_ACTSetAction(r.hero, attack ? 523 : 524);
        r.I("mi_State") = 2204;
        return;
    }
    if (!r.I("mi_WallAttackJump"))
    {
        r.V("mv_MoveDirection") = {0, 0, 0};
        Fall(r, 520);
        return;
    }
    r.F("mf_KickHeight") = r.F("mf_KickRise") = 0.0f;
    OBJ_tdst_GameObject* target = ChooseTarget(r);
    // A target of category 3 is dropped, and the kick goes on as if there were none: no height to
    // gain and a weight of 0.5.
    if (target && HeroCombat_i_HitCategory(target) == 3)
    {
        HERO_OBJ(r.v, "mo_CombatTarget") = nullptr;
        target = nullptr;
    }
    float weight = 0.5f;
    if (target)
    {
        const MATH_tdst_Vector at = HeroCombat_st_Pos(target);
        HeroCombat_Face(r.hero, HeroCombat_st_FlatToward(r.hero, at));
        r.F("mf_KickHeight") = at.z - HeroCombat_st_Pos(r.hero).z + 0.5f;
        const float d = Length(Sub(at, HeroCombat_st_Pos(r.hero)));
        // Maps distance to a blend weight of 0..1. At 3.47 units, 2.97 less 1.27 is 1.7, and
        // divided by 3.4 that gives 0.5. Up to 1.77 the weight is 0, from 5.17 on it is 1.
        weight = (std::clamp(d - 0.5f, 1.27f, 4.67f) - 1.27f) / 3.4f;
        HeroCombat_b_Accepts(r.hero, target, 9);
    }
    AI_ACTResetChannels(r.hero);
    AI_ACTSetAction(r.hero, 521);
    AI_ACTSetChannelFlags(r.hero, 1, 1, 0);
    AI_ACTSetChannelWeight(r.hero, 1, weight);
    r.I("mi_QueuedAttackA") = r.I("mi_QueuedAttackB") = -1;
    r.V("mv_FallStartPosition") = HeroCombat_st_Pos(r.hero);
    r.I("mi_State") = 2203;
}

// Collects attack input while it shifts his height, and passes to the vault when the animation is
// done, whether or not the full height was reached.
void KickOff(const Routine& r)
{
    fn_QueueAttackInput(r.hero);
    const float goal = r.F("mf_KickHeight");
    float& rise = r.F("mf_KickRise");
    const float left = goal - rise;
    // Moves 3 units per second up or down and stops exactly at the goal: with 0.05 left and a
    // frame of 0.03 seconds the step is 0.05, not 0.09.
    const float step = std::copysign(std::min(std::fabs(left), 3.0f * r.dt), left);
    if (step != 0.0f)
    {
        MATH_tdst_Vector at = HeroCombat_st_Pos(r.hero);
        at.z += step;
        AI_OBJSetPos(r.hero, &at);
        rise += step;
    }
    if (!r.Done())
        return;
    r.I("mi_WallAttackSide") = 0;
    AI_ACTSetAction(r.hero, 522);
    r.I("mi_BehaviourClass") = HeroCombat_C_ClassWalling;
    r.I("mi_State") = 1603;
    AI_AITrackCurChange(HeroCombat_pst_Routine(Hero_C_Key_Varek_VaultOverEnemy));
}

void Strike(const Routine& r)
{
    // Up to frame 6 the strike plays undisturbed; after that he is passed to a fall that starts
    // from his present position.
    if (AI_ACTGetPlayerFrame(r.hero, 0) <= 6.0f)
        return;
    const MATH_tdst_Vector at = HeroCombat_st_Pos(r.hero);
    r.V("mv_FallStartPosition") = at;
    r.I("mi_FallTracked") = 1;
    r.F("mf_JumpStartHeight") = at.z;
    AI_DYNChangeFlags(r.hero, 0, 0x40000);
    r.V("mv_MoveDirection") = {0, 0, 0};
    fn_TransitionToFall(r.hero, -2, 0, 0, -2, 0, 0, 1);
}

// The landing of each flying hurt action.
int32_t LandingOf(int32_t action)
{
    switch (action)
    {
    case 409:
        return 410;
    case 411:
        return 412;
    case 413:
        return 414;
    case 415:
        return 416;
    default:
        // Stands for no landing, and the caller then leaves the current action running.
        return -1;
    }
}
} // namespace

int32_t Varek_WallAttack()
{
    const Routine r = Current();
    if (!r.hero || !r.v)
        return 1000;
    // Remembered rather than tested on the wall, so a jump pressed at any earlier step of this
    // routine still leads to the kick-off.
    if (HeroCombat_b_Pressed(r.hero, r.v, HeroCombat_C_Jump))
        r.I("mi_WallAttackJump") = 1;
    switch (r.I("mi_State"))
    {
    case 2201:
        if (AI_COLHasReport(r.hero, WallReport))
        {
            const int32_t material = AI_COLGetReportMaterialByte(r.hero, WallReport);
            if (material != -1)
            {
                MATH_tdst_Vector axis;
                AI_OBJGetHorizontal(r.hero, &axis);
                HeroCombat_Particles(0, material, HeroCombat_st_Pos(r.hero), axis);
            }
            // The side is clamped to 0..3 and picks entries 4 to 7 of the action array, so a bad
            // side value cannot read past them.
            AI_ACTSetAction(r.hero, r.I("mi_WallAttackActions",
                                        4 + static_cast<uint32_t>(std::clamp(r.I("mi_WallAttackSide"), 0, 3))));
            r.I("mi_State") = 2202;
        }
        else if (r.Ground())
            Fall(r, 59);
        break;
    case 2202:
        OnTheWall(r);
        break;
    case 2203:
        KickOff(r);
        break;
    case 2204:
        Strike(r);
        break;
    default:
        break;
    }
    return 1000;
}

int32_t Varek_LandingRecovery()
{
    const Routine r = Current();
    if (!r.hero || !r.v)
        return 1000;
    const int32_t state = r.I("mi_State");
    if (state == 1801)
    {
        if (AI_ACTGetCurrentItem(r.hero) != 1)
            return 1000;
        const float frames = static_cast<float>(AI_ACTGetPlayerFrameCount(r.hero, 0));
        // The landing test starts at a set share of the animation: with a fraction of 0.5 and 40
        // frames, from frame 20.
        if (AI_ACTGetPlayerFrame(r.hero, 0) < r.F("mf_LandingFrameFraction") * frames)
            return 1000;
        if (r.Ground())
        {
            const int32_t landing = LandingOf(AI_ACTGetCurrentAction(r.hero));
            if (landing >= 0)
                AI_ACTSetAction(r.hero, landing);
            // Set even if no landing action matched; state 1802 then waits for the end of whatever
            // is playing.
            r.I("mi_State") = 1802;
        }
        else
        {
            fn_TransitionToFall(r.hero, 59, 0, 0, 59, 0x10, 4, 1);
            r.V("mv_MoveDirection") = {0, 0, 0};
        }
        return 1000;
    }
    if (state == 1802)
    {
        // The ground can be lost again during the landing, for instance at an edge, so it is
        // tested before the end of the animation.
        if (!r.Ground())
        {
            fn_TransitionToFall(r.hero, 59, 0, 0, 59, 0x10, 4, 1);
            r.V("mv_MoveDirection") = {0, 0, 0};
        }
        else if (r.Done())
        {
            // With the sword in hand he returns to the fight, otherwise to plain movement.
            if (r.I("mi_SwordInHand"))
                fn_TransitionToCombat(r.hero, 450);
            else
                fn_TransitionToMovement(r.hero, 0, -2, 0, 0);
        }
    }
    return 1000;
}
