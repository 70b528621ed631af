// The fight's decision on the pad's buttons: targeted attacks, jumps and
// dodges, the power button and the sword combo; the queued presses, the
// combo reset and the fight target.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "CombatManager.h"
#include "HeroCombat.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// Turns the pad's buttons into at most one started move per call, tried in a fixed order: targeted
// attack, jump button, attack out of a side dodge, power button, sword combo. fn_ProcessSwordInput
// drives the helpers through Input, whose references write straight into the hero's script
// variables, so a change made by one helper is seen by the next. The combo step, the state and the
// time stamps live in those variables between calls. The remaining procedures queue presses, reset
// the combo and test or drop the fight target.
constexpr int32_t Forced = Hero_C_ForcedRestart;
// A blow without a target turns to the nearest breakable within reach in
// front of him, about his height: no model registers under another kind
// he could strike.
constexpr int32_t AttackObjectKind = IO_C_KindBreakable;
constexpr int32_t AttackObjectFilters = IO_C_FilterHeight | IO_C_FilterLength | IO_C_FilterInFront;

struct Input
{
    OBJ_tdst_GameObject* hero;
    char* v;
    // Read once by the caller, so the stamps and comparisons made through this struct share one
    // moment.
    float now;

    int32_t& I(const char* name, uint32_t i = 0) const { return Hero_Ref<int32_t>(v, Hero_Var(name), i); }
    float& F(const char* name) const { return Hero_Ref<float>(v, Hero_Var(name)); }
    bool Within(int32_t action, float t) const { return HeroCombat_b_Within(hero, v, action, t); }
    bool ItemFlag(int32_t flag) const { return AI_ACTTestCurrentItemFlags(hero, flag) != 0; }
    void Start(int32_t state, int32_t action) const
    {
        I("mi_State") = state;
        AI_ACTSetAction(hero, action);
    }
    void StopGuard() const { I("mi_Blocking") = I("mi_HeldAttackPress") = 0; }
};

// The jump button's moves; true when handled, and `next` false when the
// input ends here unhandled.
bool JumpMoves(const Input& in, float stickAngle, bool* next)
{
    *next = false;
    // A stick at 0.25 or less counts as neutral. The jump goes through fn_TransitionToFall with
    // jump set and transition -2, which starts action 479 plainly.
    if (in.F("mf_StickMagnitude") <= 0.25f)
    {
        in.StopGuard();
        in.I("mi_State") = 1113;
        fn_TransitionToFall(in.hero, 479, 1, 0, -2, 0, 0, 0);
        fn_SetReferenceBlendMode(in.hero, 0, 5.0f, 0);
        return true;
    }
    in.StopGuard();
    // When the wall attack has started, the directional moves below must not replace it.
    int32_t started = 0;
    fn_bStartWallAttack(in.hero, &started);
    if (started)
        return true;
    // Two angles are used: the caller's stickAngle picks front and back, the signed mf_StickAngle
    // picks the side. With stickAngle 1.2, a signed -1.2 gives state 1110 and action 469, and +1.2
    // gives 1111 and 474.
    const float signedAngle = in.F("mf_StickAngle");
    if (stickAngle < 0.785398f)
    {
        // Inside 45 degrees of straight ahead. With the target in front the press becomes an
        // attack and counts as handled; otherwise action 460 starts, but false with next false
        // makes the caller stop and report the input as unhandled.
        int32_t front = 0;
        fn_bIsTargetInFront(in.hero, &front);
        if (front)
        {
            in.I("mi_AttackSector") = 0;
            in.F("mf_AttackTurnAngle") = 0.0f;
            in.I("mi_SpecialHitLanded") = 0;
            fn_StartWallingAttack(in.hero, 1);
            return true;
        }
        in.Start(1131, 460);
        return false;
    }
    if (signedAngle > 0.0f && signedAngle < 2.356194f)
    {
        in.Start(1111, 474);
        return false;
    }
    if (signedAngle < 0.0f && signedAngle > -2.356194f)
    {
        in.Start(1110, 469);
        return false;
    }
    if (stickAngle >= 2.356194f)
    {
        in.Start(1112, 466);
        fn_SetReferenceBlendMode(in.hero, 0, 5.0f, 0);
        return false;
    }
    *next = true;
    // Reached when no direction matched, for example stickAngle 1.0 with a signed angle of exactly
    // 0; the caller then goes on to the other buttons.
    return false;
}

// Follows the side moves of JumpMoves: state 1110 or its actions 470 and 471 lead to attack 472,
// state 1111 or actions 475 and 476 to attack 477. Outside those two moves it returns false and
// the press stays available to AttackButton.
bool DodgeAttack(const Input& in)
{
    if (!in.Within(HeroCombat_C_Attack, 0.5f))
        return false;
    const int32_t action = AI_ACTGetCurrentAction(in.hero);
    const int32_t state = in.I("mi_State");
    int32_t newState = 0, attack = 0;
    if (action == 470 || action == 471 || state == 1110)
        newState = 1128, attack = 472;
    else if (action == 475 || action == 476 || state == 1111)
        newState = 1129, attack = 477;
    else
        return false;
    fn_ClearWeaponHitList(in.hero);
    in.I("mi_AttackSector") = 0;
    in.Start(newState, attack);
    return true;
}

void PowerButton(const Input& in)
{
    OBJ_tdst_GameObject* target = HeroCombat_pst_Target(in.v);
    if (!target)
        AI_ACTSetAction(in.hero, 569 | Forced);
    else
    {
        MATH_tdst_Vector offset = Sub(HeroCombat_st_Pos(target), HeroCombat_st_Pos(in.hero));
        // Distance and facing are taken on the ground plane, so a height difference neither
        // lengthens the reach nor tilts him.
        offset.z = 0.0f;
        const float d = Length(offset);
        if (d < 6.0f)
        {
            // The next attack press sees a negative step and starts the combo at 0.
            in.I("mi_ComboStep") = -1;
            // Equality, not a bit test: a target with flag 2 and another flag besides does not
            // qualify.
            if (HeroCombat_i_StateFlags(target) == 2 &&
                HeroCombat_b_Accepts(in.hero, target, C_ActorInteraction_Retrieve_Request))
            {
                const bool other = AI_MATHRandomInt(0, 1) != 0;
                // Distance picks the pair and the random bit picks one of it: at 1.5 it is 605 or
                // 606, at 3 it is 610 or 611, and from 4 up to 6 it is 615.
                const int32_t action = d < 2.0f ? (other ? 605 : 606) : d < 4.0f ? (other ? 610 : 611) : 615;
                AI_ACTSetAction(in.hero, action | Forced);
                HeroCombat_Face(in.hero, offset);
                in.I("mi_State") = 1143;
                AI_AITrackCurChange(HeroCombat_pst_Routine(Hero_C_Key_Varek_FinishingStab));
                // Leaving here keeps state 1143 from being overwritten by the 1101 below.
                return;
            }
            AI_ACTSetAction(in.hero, (d < 3.0f ? 569 : 573) | Forced);
        }
    }
    in.I("mi_State") = 1101;
}

// The attack without a target: an object to turn to, or a word to the
// companion when she stands in the way.
void NoTarget(const Input& in)
{
    OBJ_tdst_GameObject* hero = in.hero;
    const MATH_tdst_Vector at = HeroCombat_st_Pos(hero);
    const MATH_tdst_Vector sight = HeroCombat_st_Sight(hero);
    if (!in.I("mi_NoObjectSearch"))
    {
        OBJ_tdst_GameObject* object = nullptr;
        if (OBJ_tdst_GameObject* io = HeroCombat_pst_Object(HeroCombat_C_IOManager))
            fn_FindNearestRegisteredObject(io, &object, AttackObjectKind, AttackObjectFilters, &at, &sight, 10.0f, 0.0f,
                                           at.z - 0.3f, at.z + 0.7f);
        // Stored even when null, so an object from an earlier blow does not linger.
        HERO_OBJ(in.v, "mo_AttackObject") = object;
        if (object)
        {
            in.F("mt_AttackObjectSet") = in.now;
            // The caller has already advanced the step and reads it again for the action. From -1
            // the press gives 0, an object makes it 2; the next press gives 3, an object makes it
            // 5; the one after wraps to 0.
            in.I("mi_ComboStep") = in.I("mi_ComboStep") == 3 ? 5 : 2;
            return;
        }
    }
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    if (!companion)
        return;
    const MATH_tdst_Vector d = Sub(HeroCombat_st_Pos(companion), at);
    const MATH_tdst_Vector flat = {d.x, d.y, 0.0f};
    const float distance = Length(flat);
    // The lower limit keeps a near-zero offset from being used as a direction. 0.173648 is the
    // cosine of 80 degrees, so she must be within about 80 degrees of his sight.
    if (distance >= 0.1f && distance <= 3.0f && std::fabs(d.z) < 1.5f && Dot(sight, Hero_st_Flat(flat)) > 0.173648f)
        fn_NotifyCompanion(hero, 337);
}

bool AttackButton(const Input& in)
{
    if (!in.Within(HeroCombat_C_Attack, in.F("mf_AttackWindow")))
        return false;
    OBJ_tdst_GameObject* hero = in.hero;
    if (!HeroCombat_b_Pressed(hero, in.v, HeroCombat_C_Attack))
    {
        // Without a fresh press no blow starts, but a button still held when action 598 has played
        // out is recorded as a held attack.
        if (AI_ACTGetCurrentAction(hero) == 598 && AI_ANIIsMainPlayerDone(hero) &&
            HeroCombat_b_Held(hero, in.v, HeroCombat_C_Attack))
        {
            in.I("mi_Blocking") = 0;
            in.I("mi_HeldAttackPress") = 1;
        }
        return false;
    }
    // A reference on purpose: NoTarget may rewrite the step, and combo() below must see the new
    // value.
    int32_t& step = in.I("mi_ComboStep");
    step = step >= 5 || step < 0 ? 0 : step + 1;
    OBJ_tdst_GameObject* target = HeroCombat_pst_Target(in.v);
    const auto combo = [&] { return in.I("mi_ComboActions", static_cast<uint32_t>(std::clamp(step, 0, 5))) | Forced; };
    if (target)
    {
        const float d = Length(Sub(HeroCombat_st_Pos(target), HeroCombat_st_Pos(hero)));
        const int32_t flags = HeroCombat_i_StateFlags(target);
        int32_t action;
        // The order ranks the cases: flag 256 beats the frozen status, which beats flag 1 or a
        // double tap of the stick, and the ordinary combo comes after them.
        if (flags & 256)
            action = 565;
        else if (HeroCombat_b_Accepts(hero, target, C_ActorInteraction_Frozen_Status))
            action = d < 2.5f ? 557 : 561;
        else if ((flags & 1) || fn_bIsStickDoubleTap(hero, 0.3f, 0.3f, 1))
        {
            in.I("mi_CloseAttackFlag") = 0;
            action = d < 3.0f ? 604 : 547;
        }
        else if (HeroCombat_b_HasModel(target, HeroCombat_C_FlyingModel) || d <= 3.0f)
            action = combo();
        else
        {
            // Beyond 3 units a target without the flying model gets action 597 instead of a combo
            // blow, and the combo restarts at step 0, so the next press plays step 1.
            action = 597;
            step = 0;
        }
        AI_ACTSetAction(hero, action);
    }
    else
    {
        NoTarget(in);
        AI_ACTSetAction(hero, combo());
    }
    in.I("mi_AttackSector") = 0;
    in.I("mi_State") = 1101;
    return true;
}
} // namespace

// Reports 1 in i_Handled when a helper claims the press; some directional jumps start an action
// and still leave 0. The targeted attack is skipped in states 1107 and 1103.
void fn_ProcessSwordInput(OBJ_tdst_GameObject* hero, int32_t* i_Handled, float, float f_StickAngle)
{
    *i_Handled = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    const Input in{g.pst_Object, v, AI_TIMEGetTime()};
    hero = in.hero;
    const int32_t state = in.I("mi_State");
    const bool guard = state == 1107 || state == 1103;
    in.F("mt_SwordInputCall") = in.now;
    if (!guard && HeroCombat_b_Pressed(hero, v, HeroCombat_C_Attack))
    {
        in.I("mi_AttackPresses") = std::min(in.I("mi_AttackPresses") + 1, 10);
        if (state != 1120)
            in.StopGuard();
    }
    const bool flag1 = in.ItemFlag(1), flag2 = in.ItemFlag(2);
    // With mi_KeepTarget at 0 the start time is renewed on each call; otherwise it is set only
    // from the -1 left by fn_ResetComboState, and only when the item flags allow input.
    if (in.I("mi_KeepTarget") == 0 || (in.F("mt_ComboStart") == -1.0f && (!flag1 || flag2)))
        in.F("mt_ComboStart") = in.now;
    const bool late = in.ItemFlag(32) && in.ItemFlag(128) && in.now - in.F("mt_LastSwordInput") >= 0.65f;
    // Flag 1 without flag 2 blocks input, unless flags 32 and 128 are both set and 0.65 s have
    // passed since mt_LastSwordInput.
    if (flag1 && !flag2 && !late)
        return;
    if (!guard)
    {
        int32_t started = 0;
        fn_bStartTargetedAttack(hero, &started);
        if (started)
        {
            fn_ClearWeaponHitList(hero);
            in.I("mi_LastComboStep") = -1;
            in.F("mf_AttackWindow") = 0.3f;
            *i_Handled = 1;
            return;
        }
    }
    if (!in.ItemFlag(64))
        in.I("mi_ChainHits") = 0;
    // The jump button is ignored for the first half second after mt_StandUp.
    if (in.now - in.F("mt_StandUp") >= 0.5f && in.Within(HeroCombat_C_Jump, 0.2f))
    {
        bool next = false;
        if (JumpMoves(in, f_StickAngle, &next))
        {
            *i_Handled = 1;
            return;
        }
        if (!next)
            return;
    }
    if (DodgeAttack(in))
    {
        *i_Handled = 1;
        return;
    }
    if (in.I("mi_HasPowerItem") && in.Within(HeroCombat_C_Power, 0.2f))
    {
        PowerButton(in);
        *i_Handled = 1;
        return;
    }
    if (AttackButton(in))
        *i_Handled = 1;
}

void fn_bIsTargetInFront(OBJ_tdst_GameObject* hero, int32_t* i_Result)
{
    *i_Result = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // Searches 45 degrees about his sight out to 3 units. The best enemy must also be the current
    // target, and a flags value of 64 or more rules it out.
    OBJ_tdst_GameObject* enemy =
        HeroCombat_pst_BestEnemy(g.pst_Object, HeroCombat_st_Sight(g.pst_Object), 0.785398f, 3.0f, 4);
    *i_Result = enemy && HeroCombat_i_StateFlags(enemy) <= 63 && enemy == HeroCombat_pst_Target(v) ? 1 : 0;
}

void fn_QueueAttackInput(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // Attack is stored as 2 and power as 3; attack wins when both are pressed.
    int32_t press = 0;
    if (HeroCombat_b_Pressed(g.pst_Object, v, HeroCombat_C_Attack))
        press = 2;
    else if (HeroCombat_b_Pressed(g.pst_Object, v, HeroCombat_C_Power))
        press = 3;
    if (press == 0)
        return;
    // A slot is free at -1 and the first free one is filled, so with both taken a further press is
    // dropped.
    static constexpr const char* Slots[2] = {"mi_QueuedAttackA", "mi_QueuedAttackB"};
    for (uint32_t i = 0; i < 2; i++)
    {
        int32_t& slot = Hero_Ref<int32_t>(v, Hero_Var(Slots[i]));
        if (slot == -1)
        {
            slot = press;
            HERO_FLOAT(v, "mt_InputSlotTimes", i) = AI_TIMEGetTime();
            return;
        }
    }
}

void fn_ResetComboState(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    HERO_INT(v, "mi_KeepTarget") = 0;
    // -1 marks the combo as not started; fn_ProcessSwordInput replaces it with the current time.
    // mi_ComboStep is not touched here.
    HERO_FLOAT(v, "mt_ComboStart") = -1.0f;
    HERO_INT(v, "mi_ChainHits") = 0;
    HERO_INT(v, "mi_CloseAttackFlag") = 0;
    HERO_INT(v, "mi_LastComboStep") = -1;
    HERO_FLOAT(v, "mt_ComboReset") = AI_TIMEGetTime();
    HERO_FLOAT(v, "mf_AttackWindow") = 0.3f;
    HERO_INT(v, "mi_SpecialHitLanded") = 0;
}

// The fight's attack reset is its combo reset.
void fn_ResetAttackState(OBJ_tdst_GameObject* hero)
{
    fn_ResetComboState(hero);
}

void fn_ForgetTarget(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    // In the walling class the target is kept, whichever actor is named.
    if (!v || HERO_INT(v, "mi_BehaviourClass") == HeroCombat_C_ClassWalling)
        return;
    if (HeroCombat_pst_Target(v) == AI_ActorCodeToObject(actor))
        HERO_OBJ(v, "mo_CombatTarget") = nullptr;
}
