// The copy's choice of behaviour: the per-frame sensing of the hero, the
// reactions to his attacks, and the dispatcher that moves the copy from one
// action state to the next on the orders and reports it has stored.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "CombatManager.h"
#include "HeroVars.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// A message is recognised by type and id together. fnv_Boss_Wait_Timer writes the order pair and
// Taken::Order tests for it, so both must use these constants.
constexpr int32_t OrderType = 500000;
constexpr int32_t OrderId = 500000;
constexpr int32_t ReportState = 10002;
constexpr int32_t Finished = 100003;
constexpr int32_t OutOfReach = 100001;
constexpr int32_t VeryNear = 100009;
// The hero's current opponent, a slot of his variables that his own table
// does not name.
constexpr uint32_t HeroOpponentOffset = 860;

struct Taken
{
    bool any = false;
    bool manager = false;
    AI_tdst_Message msg{};
    // Manager messages are refused here, so an order cannot pass for a report even if the numbers
    // agree.
    bool Is(int32_t type, int32_t id) const { return any && !manager && msg.i_Type == type && msg.i_Id == id; }
    bool Order() const { return any && manager && msg.i_Type == OrderType && msg.i_Id == OrderId; }
};

// The message of this frame: the manager's first, else the report.
Taken Take(char* v)
{
    // Takes at most one message a call and clears its flag, so a message the calling handler has
    // no branch for is lost. When both are waiting, the report stays stored for a later call.
    Taken t;
    if (OB_INT("mb_ManagerMessage"))
    {
        OB_INT("mb_ManagerMessage") = 0;
        t = {true, true, OB_MSG("mst_ManagerMessage")};
    }
    else if (OB_INT("mb_SelfMessage"))
    {
        OB_INT("mb_SelfMessage") = 0;
        t = {true, false, OB_MSG("mst_SelfMessage")};
    }
    return t;
}

bool HeroStrafes(char* v)
{
    return OB_INT("mi_HeroAction") == 220 || OB_INT("mi_HeroAction") == 230;
}

// An order: the close attack within the limit, else the approach.
void HandleOrder(OBJ_tdst_GameObject* self, char* v, float limit)
{
    // The comparison is strict: a distance value equal to the limit leads to the approach.
    if (OB_f_TargetDist2(self, v) < limit)
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_CloseAttack, 1);
    else
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Approach, 13);
}

void ToApproach(char* v)
{
    OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Approach, 13);
}

void StrafeOrApproach(char* v)
{
    if (HeroStrafes(v))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Strafe, 12);
    else
        ToApproach(v);
}

int32_t Roll()
{
    return AI_MATHRandomInt(0, 100); // 0..99
}

// A chance in percent that holds while its run is short enough.
bool Chance(int32_t run, int32_t chance)
{
    // The division is whole. A chance of 50 gives 5, so runs 0 to 2 may roll and run 3 may not; a
    // chance below 30 never passes, even with a run of 0.
    return run + 2 < chance / 10 && Roll() < chance;
}

void Lower(int32_t& chance, int32_t by)
{
    // Works on the caller's variable in place and stops at 0.
    chance = std::max(0, chance - by);
}

void ToGuard(char* v)
{
    OB_Switch(v, Villain_C_Key_st_OrvaneBoss_GuardWait, 11);
}
} // namespace

// Called by the dispatcher before the behaviour's own handler. Setting changed skips that handler
// for the frame, so a stored message is not taken. It draws on what fnv_Boss_Sense_Hero and
// fni_Action_ActionInterraction have stored.
void fni_Choose_Reaction(OBJ_tdst_GameObject* copy, int32_t* changed)
{
    *changed = 0;
    VL_ENTER(copy, v, );
    const float now = VL_f_Now();
    // Done before the test below, so the copy can react again in the same call in which the two
    // seconds run out.
    if (now - OB_FLOAT("mf_ReactTime") >= 2.0f)
    {
        OB_INT("mi_HitsInRow") = 0;
        OB_INT("mb_Reactive") = 1;
    }
    // mi_HitsInRow is raised when the copy falls back to its guard or finds no answer, which keeps
    // it from choosing again until the reset above.
    if (OB_INT("mi_HitsInRow") || OB_INT("mb_Staggered") || !OB_INT("mb_Reactive") || !OB_INT("mb_MayReact"))
        return;
    if (OB_f_TargetDist2(self, v) >= 9.0f)
        return;
    const int32_t behaviour = OB_INT("mi_Behaviour");
    const int32_t interaction = OB_INT("mi_Interaction");
    if (interaction == 2 || interaction == 3)
    {
        // A counter attack under way is broken off into the guard, without a roll and without
        // changing any chance.
        if (behaviour == 5)
        {
            ToGuard(v);
            *changed = 1;
        }
        else if (Chance(OB_INT("mi_CounterCount"), OB_INT("mi_CounterChance")))
        {
            OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Counter, 5);
            OB_INT("mb_Reacted") = 1;
            OB_INT("mi_CounterCount")++;
            // Each counter makes the next less likely. With a chance of 50 and a cost of 10, the
            // second sees run 1 and chance 40 and may still roll; the third sees run 2 and chance
            // 30, and 4 < 3 fails.
            Lower(OB_INT("mi_CounterChance"), OB_INT("mi_CounterCost"));
            *changed = 1;
        }
        else if (behaviour != 11)
        {
            ToGuard(v);
            OB_INT("mi_HitsInRow")++;
            // Rounded down, so the pause is shorter than two seconds: at 12.7 it stores 12, and
            // the reset comes at 14, 1.3 seconds later.
            OB_FLOAT("mf_ReactTime") = std::floor(now);
            Lower(OB_INT("mi_CounterChance"), OB_INT("mi_BlockCost"));
            OB_INT("mi_CounterCount") = 0;
            *changed = 1;
        }
        return;
    }
    if (interaction == 4)
    {
        // A hit reaction already running is not restarted.
        if (behaviour != 6)
        {
            OB_Switch(v, Villain_C_Key_st_OrvaneBoss_HitReaction, 6);
            OB_INT("mb_Reacted") = 1;
            *changed = 1;
        }
        return;
    }
    const bool inHitReaction = behaviour == 6;
    // Interactions other than 2, 3 and 4 come here. A pending forced reaction stops the choice,
    // except during a hit reaction.
    if (!inHitReaction && (behaviour == 8 || OB_INT("mb_ForceHitReaction")))
        return;
    // The copy keeps separate runs and chances for use inside and outside the hit reaction. They
    // are references, so the branches below change the chosen set directly. Go by their use here
    // rather than their names: mi_ParryLimit, for one, is a run counter.
    int32_t& counterRun = inHitReaction ? OB_INT("mi_ParryLimit") : OB_INT("mi_HitReactCount");
    int32_t& counterChance = inHitReaction ? OB_INT("mi_HitChance") : OB_INT("mi_BlockChance");
    int32_t& swingRun = inHitReaction ? OB_INT("mi_ParryCount") : OB_INT("mi_ReactCount");
    int32_t& swingChance = inHitReaction ? OB_INT("mi_ParryChanceA") : OB_INT("mi_DodgeChance");
    const int32_t cost = inHitReaction ? OB_INT("mi_DodgeCost") : OB_INT("mi_ReactCost");
    if (Chance(counterRun, counterChance))
    {
        // The next blow on the copy is answered with the hit reaction.
        OB_INT("mb_ForceHitReaction") = 1;
        // Keeps this branch from being taken again on the next frame. No state is switched here;
        // fni_Boss_Take_Hit uses up the flag when a heavy blow arrives.
        OB_INT("mb_Reactive") = 0;
        counterRun++;
        *changed = 1;
    }
    else if (Chance(swingRun, swingChance))
    {
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Swing, 8);
        if (inHitReaction)
            OB_INT("mb_Reacted") = 1;
        swingRun++;
        *changed = 1;
    }
    else
    {
        // Neither answer came up, so both chances fall and both runs start again at zero. changed
        // stays 0, and the current handler still runs this frame.
        OB_INT("mi_HitsInRow")++;
        OB_FLOAT("mf_ReactTime") = now;
        Lower(counterChance, cost);
        Lower(swingChance, cost);
        counterRun = 0;
        swingRun = 0;
    }
}

void fnv_Boss_Sense_Hero(OBJ_tdst_GameObject* copy)
{
    // Works out whether the copy may react. Being the hero's opponent comes first, then the
    // interaction still open, and last the hero's guard, which can withdraw the permission again.
    VL_ENTER(copy, v, );
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    char* h = VL_pc_Vars(hero);
    // Without hero variables this is 0, so a missing hero does not count as dead.
    OB_INT("mb_HeroDead") = h && *SCR_pVar<int32_t>(h, SCR_Var(Hero_Vars, "mi_LifePoints")) < 1;
    const int32_t action = hero ? fn_iGetHeroActionCategory(hero) : 0;
    OB_INT("mi_HeroAction") = action;
    // Read at a raw byte offset, which must be kept in step with the layout of the hero's
    // variables.
    OBJ_tdst_GameObject* opponent = h ? static_cast<OBJ_tdst_GameObject*>(*reinterpret_cast<VL_Obj*>(h + HeroOpponentOffset)) : nullptr;
    if (opponent && VL_b_Same(opponent, self))
    {
        OB_INT("mb_IsHeroOpponent") = 1;
        // These actions replace whatever interaction was stored, and they count even when
        // mb_Reacted is set.
        if (action == 50 || action == 131)
        {
            OB_INT("mi_Interaction") = 1;
            OB_INT("mb_MayReact") = 1;
        }
        else if (OB_INT("mb_Reacted"))
            OB_INT("mb_MayReact") = OB_INT("mi_Interaction") = 0;
        else if (OB_INT("mi_Interaction") >= 2 && OB_INT("mi_Interaction") <= 5)
            OB_INT("mb_MayReact") = 1;
        else
        {
            // Drops a leftover such as the 1 set above once the hero's action has passed.
            // mb_Reacted then keeps the copy idle until a new interaction clears it.
            OB_INT("mb_MayReact") = OB_INT("mi_Interaction") = 0;
            OB_INT("mb_Reacted") = 1;
        }
    }
    else
    {
        // An interaction accepted earlier is lost as soon as the hero's opponent is someone else.
        OB_INT("mb_IsHeroOpponent") = OB_INT("mb_MayReact") = OB_INT("mi_Interaction") = 0;
        OB_INT("mb_ManagerBusy") = 0;
    }
    if (action == 70 || action == 190 || action == 230)
    {
        OB_INT("mb_HeroGuards") = 1;
        // Must follow the block above, which may just have given the permission. Action 190 counts
        // as guarding but leaves it in place.
        if (action != 190)
            OB_INT("mb_MayReact") = 0;
        // Zero means no guard is being timed, so the first moment of the guard is kept while it
        // lasts.
        if (OB_FLOAT("mf_GuardTime") == 0.0f)
            OB_FLOAT("mf_GuardTime") = VL_f_Now();
    }
    else
    {
        OB_INT("mb_HeroGuards") = 0;
        OB_FLOAT("mf_GuardTime") = 0.0f;
    }
    // The motion flags below keep their last values on the frames that leave here.
    if (!AI_AIEvery5Frames(self))
        return;
    const MATH_tdst_Vector pos = OB_VEC("mv_Pos");
    const MATH_tdst_Vector now = OB_VEC("mv_TargetPos");
    const MATH_tdst_Vector old = OB_VEC("mv_TargetLastPos");
    OB_VEC("mv_TargetMotion") = {now.x - old.x, now.y - old.y, 0.0f};
    // Both distances are taken from the copy's present position, so its own movement does not look
    // like the hero's.
    const float dOld = VL_f_Flat2(self, old, pos), dNew = VL_f_Flat2(self, now, pos);
    OB_INT("mb_TargetAway") = dNew > dOld;
    OB_INT("mb_TargetCloser") = dNew < dOld;
    const MATH_tdst_Vector a = VL_st_Sub(old, pos), b = VL_st_Sub(now, pos);
    // The flat cross product of the old and new directions. From (1, 0) to (0, 1) it is 1 and sets
    // mb_TargetTurnsB; movement straight towards or away from the copy gives 0 and sets neither.
    const float turn = a.x * b.y - a.y * b.x;
    OB_INT("mb_TargetTurnsA") = turn < 0.0f;
    OB_INT("mb_TargetTurnsB") = turn > 0.0f;
    // Stored only after the comparisons, as the starting point for the next one.
    OB_VEC("mv_TargetLastPos") = now;
    OB_VEC("mv_HeroSight") = OB_VEC("mv_TargetSight");
}

void fnv_Boss_Wait_Timer(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    const int32_t b = OB_INT("mi_Behaviour");
    // These are the behaviours whose handlers accept an order; the other handlers would take it
    // and drop it.
    if (b != 11 && b != 12 && b != 16)
        return;
    if (VL_f_Now() - OB_FLOAT("mf_WaitStart") < OB_FLOAT("mf_WaitDuration"))
        return;
    AI_tdst_Message& order = OB_MSG("mst_ManagerMessage");
    // Written into the manager's slot, so it replaces an order still waiting there and the
    // handlers treat it like one from the manager. The start time is not reset here, so the order
    // is posted on each call until the behaviour or the timer changes.
    order = {};
    order.pst_Sender = self;
    order.i_Type = OrderType;
    order.i_Id = OrderId;
    OB_INT("mb_ManagerMessage") = 1;
}

int32_t st_OrvaneBoss_Sensing()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.vars;
    // These stored vectors have to be fresh before fnv_Boss_Sense_Hero compares them.
    // HeavyReaction also works from the copy's position and sight kept here.
    OB_VEC("mv_Pos") = VL_st_Pos(self);
    OB_VEC("mv_Sight") = VL_st_Sight(self);
    OBJ_tdst_GameObject* target = OB_OBJ("mo_Target");
    OB_VEC("mv_TargetPos") = VL_st_Pos(target);
    OB_VEC("mv_TargetSight") = VL_st_Sight(target);
    fn_CountAttackOnMainActor(VL_pst_Ref(VL_C_RefCombatManager), target);
    fnv_Boss_Sense_Hero(self);
    fnv_Boss_Wait_Timer(self);
    // Ends the block that a damaging blow puts on fni_Choose_Reaction through mb_Staggered.
    fn_DroneClearHitFlag(self);
    return AI_C_Code_CompiledEnd;
}

void fn_DroneClearHitFlag(OBJ_tdst_GameObject* drone)
{
    VL_ENTER(drone, v, );
    OB_INT("mb_Staggered") = 0;
}

int32_t st_OrvaneBoss_Dispatcher()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* v = s.vars;
    int32_t changed = 0;
    fni_Choose_Reaction(self, &changed);
    // The reaction may have switched the state, so the old behaviour's handler must not run as
    // well.
    if (changed)
        return AI_C_Code_CompiledEnd;
    // One handler runs a call. Numbers without a case, such as the 7 used for death, do nothing
    // and leave their messages untaken.
    switch (OB_INT("mi_Behaviour"))
    {
    case 0:
        ToApproach(v);
        break;
    case 1:
        bhv_Close_Attack(self);
        break;
    case 3:
        bhv_Weapon_Off(self);
        break;
    case 4:
        bhv_Taunt(self);
        break;
    case 5:
        bhv_Counter_Attack(self);
        break;
    case 6:
        bhv_Hit_Reaction(self);
        break;
    case 8:
        bhv_Swing(self);
        break;
    case 9:
        bhv_Heavy_Hit(self);
        break;
    case 10:
        bhv_Knocked_Down(self);
        break;
    case 11:
        bhv_Wait_In_Guard(self);
        break;
    case 12:
        bhv_Strafe(self);
        break;
    case 13:
        bhv_Approach(self);
        break;
    case 14:
        bhv_Nav_To_Attack_Close(self);
        break;
    case 16:
        bhv_Hold(self);
        break;
    case 18:
        bhv_Stop(self);
        break;
    default:
        break;
    }
    return AI_C_Code_CompiledEnd;
}

void bhv_Close_Attack(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    // An order arriving during the attack is taken and ignored, since only reports are tested
    // below.
    const Taken t = Take(v);
    if (t.Is(ReportState, Finished))
    {
        // Tested before the hero's death, so a strafing hero wins over a dead one.
        if (HeroStrafes(v))
            OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Strafe, 12);
        else if (OB_INT("mb_HeroDead"))
            OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Stop, 18);
        else
            OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Hold, 16);
    }
    else if (t.Is(ReportState, OutOfReach))
        ToApproach(v);
    else if (t.Is(10006, 100005))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Taunt, 4);
}

void bhv_Weapon_Off(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    if (Take(v).Is(ReportState, Finished))
        ToApproach(v);
}

void bhv_Taunt(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    if (!Take(v).Is(ReportState, Finished))
        return;
    // The same limit within which fni_Choose_Reaction lets the copy react.
    if (OB_f_TargetDist2(self, v) < 9.0f)
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Hold, 16);
    else
        ToGuard(v);
}

void bhv_Counter_Attack(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    if (!Take(v).Is(ReportState, Finished))
        return;
    // Set when the counter was chosen; cleared so that fnv_Boss_Sense_Hero no longer discards the
    // interaction on that account.
    OB_INT("mb_Reacted") = 0;
    StrafeOrApproach(v);
}

void bhv_Hit_Reaction(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    const Taken t = Take(v);
    if (t.Is(ReportState, Finished))
        StrafeOrApproach(v);
    else if (t.Is(10006, 100005))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Taunt, 4);
}

void bhv_Swing(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    const Taken t = Take(v);
    // The pair fni_Boss_Take_Hit reports for a blow on the guard; here it ends the swing with the
    // weapon-off state.
    if (t.Is(10005, 100005))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_WeaponOffWait, 3);
    else if (t.Is(ReportState, Finished))
        ToApproach(v);
}

void bhv_Heavy_Hit(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    if (Take(v).Is(ReportState, Finished))
        ToApproach(v);
}

void bhv_Knocked_Down(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    // Once the copy has left this behaviour, a blow that would use up its life knocks it down
    // again instead of killing it.
    if (Take(v).Is(ReportState, Finished))
        ToApproach(v);
}

void bhv_Wait_In_Guard(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    const Taken t = Take(v);
    // The order may come from the manager or from the wait timer. The limit for attacking at once
    // differs by behaviour: 15 here, 16 in the strafe and 14 in the hold.
    if (t.Order())
        HandleOrder(self, v, 15.0f);
    else if (t.Is(ReportState, OutOfReach))
        ToApproach(v);
    else if (t.Is(ReportState, VeryNear))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Navigate, 14);
}

void bhv_Strafe(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    const Taken t = Take(v);
    if (t.Order())
        HandleOrder(self, v, 16.0f);
    else if (t.Is(10008, 100001))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Hold, 16);
    else if (t.Is(ReportState, Finished))
        ToGuard(v);
}

void bhv_Approach(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    const Taken t = Take(v);
    if (t.Is(10004, 100004))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Navigate, 14);
    else if (t.Is(ReportState, Finished))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_CloseAttack, 1);
}

void bhv_Nav_To_Attack_Close(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    const Taken t = Take(v);
    // Switches to the navigation state again while already in it.
    if (t.Is(10001, 100001) || t.Is(10001, 100002))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Navigate, 14);
    else if (t.Is(ReportState, Finished))
        ToApproach(v);
    else if (t.Is(10000, 100000))
    {
        // No state is switched, so the copy stays in this behaviour until another report, a
        // reaction or a blow moves it.
        AI_AITrackStop(2);
        AI_ACTSetAction(self, 2);
        VL_Report("Orvane_Boss : bhv_Nav_To_Attack_Close : Can't find path to destination.", self);
    }
}

void bhv_Hold(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    const Taken t = Take(v);
    if (t.Order())
        HandleOrder(self, v, 14.0f);
    else if (t.Is(10007, 100006))
        ToApproach(v);
    else if (t.Is(10007, 100007) || t.Is(10007, 100008))
        OB_Switch(v, Villain_C_Key_st_OrvaneBoss_Strafe, 12);
}

void bhv_Stop(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    // Empties a waiting message and ignores it, so no order or report leads out of this behaviour.
    // A reaction or a blow still can.
    Take(v);
}
