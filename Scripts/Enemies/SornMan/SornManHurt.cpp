// Blows between fighters: the SornMan's own blows sent as hurt messages,
// and the processing of the blows it receives (ignored, killing, blocked,
// guard broken, countered or hurting) with the reaction it starts.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"
#include "Spawner.h"

namespace
{
constexpr uint32_t SoundCounter = 0xf00300ec;
constexpr uint32_t SoundGuardBroken = 0xf00300eb;
constexpr int32_t SoundGroupBlows = 2;
// Stands in for the dissolve time when the blow is of kind 2, so EnterDissolve passes it both as
// the parameter and as the duration.
constexpr float Dissolving = 100000000.0f;

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

bool HeroPower()
{
    return fn_bIsHeroPowerActive(Manager()) != 0;
}

// Does nothing without a target, since the slot state is kept by the manager per target.
void FreeSlotAtTarget(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_b_HasTarget(v))
        fn_SetFormationSlotState(Manager(), self, SM_OBJ("mo_Target"), 0);
}

// A counter: the attack of mask 512 started at once.
int32_t Counter(OBJ_tdst_GameObject* self, char* v, int32_t& counted)
{
    // An answer of -1 means no such attack is available. The blow is still treated as countered:
    // the count rises, the sound plays and the attacker gets the countered result.
    const int32_t attack = fn_GetAttackAction(self, SM_INT("mi_CurrentAction"), 0, 512);
    if (attack != -1)
        fn_StartActionWord(self, attack, 1, 0);
    fn_ClearHurtReaction(self);
    fn_UpdateHitHistory(self, 4);
    fn_DelayAttackTurns(Manager(), SM_OBJ("mo_Target"), 3.5f);
    // The caller passes one of the actor's own fields by reference, mi_CounterCount or
    // mi_CountersAfterBreak, so this raises the stored count that limits later counters.
    counted++;
    AI_SNDPlay(self, SoundGroupBlows, static_cast<int32_t>(SoundCounter));
    return SornMan_C_HurtCountered;
}

// Starts the reaction g (when not -1) and answers the result.
int32_t StartReaction(OBJ_tdst_GameObject* self, char* v, int32_t g, int32_t result)
{
    if (g != -1)
    {
        // The returned word holds two things: the top byte goes to mi_BehaviorFlags and the low 16
        // bits are the action. For example 0x01000057 gives flags 0x01000000 and action 87.
        const int32_t behaviour = fn_StartBehavior(self, g);
        const uint32_t top = static_cast<uint32_t>(behaviour) & 0xff000000u;
        if (!top)
            SM_Report("AI Error: Invalid Action Status", self);
        SM_INT("mi_BehaviorFlags") = static_cast<int32_t>(top);
        // Bit 0 of the next item's flags is carried in the sign bit of the action word, clear of
        // the 16 bits of the action itself.
        const int32_t bit31 = (AI_ACTGetNextItemFlags(self) & 1) ? static_cast<int32_t>(0x80000000u) : 0;
        fn_SetCombatAction(self, (behaviour & 0xffff) | bit31);
    }
    // Runs for g == -1 too, so a blow without an animation also ends with its reaction cleared.
    fn_ClearHurtReaction(self);
    return result;
}

bool OtherSide(char* v, OBJ_tdst_GameObject* actor)
{
    return fn_bIsOtherSide(Manager(), SM_INT("mi_Side"), actor) != 0;
}

// Reached for hurt kinds 2 and 6 only. Kind 2 depends on the distance factor to the hero, while
// kind 6 dissolves an actor that is not dissolved yet, with its own configured time.
void EnterDissolve(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_INT("mi_HurtKind") == 2)
    {
        const MATH_tdst_Vector hero = SM_st_Pos(SM_pst_Ref(SM_C_RefHero));
        fn_SetNearHeroFactor(self, &hero);
        // Tested only after fn_SetNearHeroFactor has run with the hero's position. Any factor
        // other than exactly zero leaves the actor as it is.
        if (SM_FLOAT("mf_NearHeroFactor") == 0.0f)
        {
            fn_SetDissolveParams(self, Dissolving);
            fn_EnterDissolvedForm(self, Dissolving);
        }
    }
    else if (!SM_INT("mi_Dissolved"))
    {
        fn_SetDissolveTiming(self, SM_FLOAT("mf_DissolveTime"));
        fn_EnterDissolvedForm(self, SM_FLOAT("mf_DissolveTime"));
    }
}

// Shared end of a lethal blow. The action is chosen from the dissolve charge before the clean-up,
// and fn_SornManDie comes last. The answer is always HurtLanded, even when the same blow has just
// broken the guard.
int32_t Die(OBJ_tdst_GameObject* self, char* v, float rewind)
{
    if (!HeroPower())
        fn_CutRewindHistory(SM_pst_Ref(SM_C_RefRewindManager), rewind);
    // The charge is read before fn_EndDissolveCharge is called. A charged actor plays action 95
    // and bursts, any other plays 87.
    if (SM_FLOAT("mf_DissolveCharge") > 0.0f)
    {
        fn_StartActionWord(self, 95, 1, 1);
        fn_EndDissolveCharge(self);
        fn_StopDissolveParticles(self);
        // Up to three bones emit the burst. An entry of 0 is an empty slot, and a bone the model
        // cannot supply is skipped.
        if (SM_INT("mi_CountedLife"))
            for (uint32_t i = 0; i < 3; i++)
                if (SM_INT("mi_BurstBones", i))
                    if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(self, SM_INT("mi_BurstBones", i)))
                        AI_OBJGeneratorAddElement(bone, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    else
        fn_SetCombatAction(self, 87);
    fn_StopDeathModifiers(self);
    fn_ClearHurtReaction(self);
    fn_SornManDie(self, 0);
    return SornMan_C_HurtLanded;
}

// The actor turns on its attacker after a blow of kind 4 or 6.
void TurnOnAttacker(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* attacker = SM_OBJ("mo_Attacker");
    const bool noTarget = !SM_b_HasTarget(v);
    // With no attacker, or one that is already the target, there is nothing to turn to. Having no
    // target at this point is reported as an error.
    if (!attacker || AI_ActorCodeToObject(attacker) == SM_pst_Target(v))
    {
        if (noTarget)
            SM_Report("AI Error: Cannot have a hurt without any target", self);
        return;
    }
    if (SM_INT("mi_FightMode"))
    {
        // In a non-zero fight mode the target is never changed. The pending reaction survives only
        // if the blow came from a trap model or from the first main actor; for other attackers it
        // is cleared.
        const bool keep = SM_b_HasModel(attacker, SornMan_C_TrapModel) ||
                          AI_ActorCodeToObject(attacker) == AI_AIGetMainActor(0);
        if (!keep)
            fn_ClearHurtReaction(self);
        else if (noTarget)
            SM_Report("AI Error: Cannot have a hurt without any target", self);
        return;
    }
    // The answer is the present target when nobody better is found, so only a different, non-null
    // actor starts the switch below.
    OBJ_tdst_GameObject* t = fn_GetRetaliationTarget(self, attacker);
    if (t && AI_ActorCodeToObject(t) != SM_pst_Target(v))
    {
        // The new target is recorded and its order queued before fn_SetTarget makes the switch, so
        // the order state and the target change together.
        SM_OBJ("mo_NewTarget") = t;
        SM_INT("mi_TargetOrderState") = 0;
        AI_tdst_Message order = fn_MakeTargetOrder(Manager(), t);
        fn_QueueOrder(self, &order);
        fn_SetOrderState(self, 0, 0);
        fn_SetTarget(self, t);
    }
    else if (noTarget)
        fn_SetTarget(self, C_ActorCode_Hero);
}
} // namespace

// Kinds 3, 4 and 5 are let through only while global flag 2 is set and otherwise become 0. Other
// kinds pass unchanged.
int32_t fn_FilterAttackKind(OBJ_tdst_GameObject*, int32_t i_AttackKind)
{
    if ((i_AttackKind == 3 || i_AttackKind == 4 || i_AttackKind == 5) &&
        !fn_bTestGlobalFlags(SM_pst_Ref(SM_C_RefGlobal), 2))
        return 0;
    return i_AttackKind;
}

// Packs the blow into one id on top of the base 0x14: kind from bit 8, direction from bit 12,
// value 2 from bit 15, value 3 from bit 17, block type from bit 20. Kind 2, direction 3, value 2
// of 1, value 3 of 0 and block type 1 give 0x10B214. v_Vector is read before the target is
// checked, so it must not be null.
void fn_SendHurtMessage(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Target, int32_t i_AttackKind,
                        int32_t i_Value2, int32_t i_Direction, int32_t i_Value3, int32_t i_BlockType, int32_t i_Level,
                        float f_Value, const MATH_tdst_Vector* v_Vector, float f_Delay)
{
    SM_ENTER(sornMan, );
    AI_tdst_Message m{};
    m.pst_Sender = SM_OBJ("mo_Self");
    // Plain sums, as the receivers decode them: a field out of range spills
    // into the next one as it would there.
    m.i_Id = 0x14 + (i_AttackKind << 8) + (i_Direction << 12) + (i_Value2 << 15) + (i_Value3 << 17) +
             (i_BlockType << 20);
    // Only the level is filled in, at the bits where fn_DecodeHurtMessage reads it. The ten lower
    // bits stay 0, so a SornMan's own blows carry attacker classes and hurt flags of 0.
    m.i_Param = i_Level << 10;
    m.f_ValueA = f_Value;
    m.st_VectorB = *v_Vector;
    m.i_Type = SornMan_C_HurtType;
    OBJ_tdst_GameObject* to = AI_ActorCodeToObject(i_Target);
    if (!to)
        return;
    // Exactly 0 sends at once; any other value goes through the delayed queue.
    if (f_Delay != 0.0f)
        AI_MSGSendDelayed(to, &m, f_Delay);
    else
        AI_MSGSend(to, &m);
}

// Unpacks the current attack from its two descriptor words and sends it without delay. The damage
// is the attack's strength times the actor's factor.
void fn_SendAttack(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Target)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mi_Dead"))
        SM_Report("AI Error: DEAD MAN - Message", self);
    const int32_t desc = SM_INT("mi_AttackDesc");
    const int32_t desc2 = SM_INT("mi_AttackDesc2");
    // Three fields lie side by side in the first word: kind at bits 4 to 6, value 3 at bits 7 to
    // 9, strength at bits 10 and 11. A word of 0x9A0 gives kind 2, value 3 of 3 and strength 2.
    const int32_t kind = fn_FilterAttackKind(self, (desc >> 4) & 7);
    const int32_t value2 = (desc2 >> 1) & 3;
    const int32_t direction = (desc2 >> 3) & 7;
    // The mask leaves 0 to 7, so in practice this catches a direction of 0, which
    // fn_DecodeHurtMessage replaces with 3 on arrival.
    if (direction < 1 || direction > 7)
        SM_Report("Invalid Attack Direction", self);
    const int32_t value3 = (desc >> 7) & 7;
    const int32_t strength = (desc >> 10) & 3;
    const MATH_tdst_Vector ones = {1, 1, 1};
    fn_SendHurtMessage(self, i_Target, kind, value2, direction, value3, strength, SM_INT("mi_AttackLevel"),
                       SM_FLOAT("mf_AttackStrength") * SM_FLOAT("mf_AttackFactor"), &ones, 0.0f);
}

// Spreads a message over the actor's fields, which the later steps read instead of the message.
// Some values are corrected on the way, so the fields may differ from what was sent. A message
// from the actor itself leaves them untouched.
void fn_DecodeHurtMessage(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message)
{
    SM_ENTER(sornMan, );
    OBJ_tdst_GameObject* sender = message->pst_Sender;
    if (AI_ActorCodeToObject(sender) == self)
        return;
    const SornMan_tdst_Blow b = SornMan_st_DecodeHurtId(message->i_Id);
    SM_INT("mi_HurtKind") = b.i_Kind;
    SM_INT("mi_HurtSubKind") = b.i_SubKind;
    SM_INT("mi_AttackKind") = b.i_AttackKind;
    SM_INT("mi_AttackDirection") = b.i_Direction;
    SM_INT("mi_BlockType") = b.i_BlockType;
    // Low bits first: class, second class, flags, level. A parameter of 0x912 gives class 2,
    // second class 1, flags 1 and level 2.
    const int32_t p = message->i_Param;
    SM_INT("mi_AttackerClass") = p & 0xf;
    SM_INT("mi_AttackerClassB") = (p >> 4) & 0xf;
    SM_INT("mi_HurtFlags") = (p >> 8) & 3;
    SM_INT("mi_AttackLevelIn") = (p >> 10) & 3;
    SM_FLOAT("mf_Damage") = message->f_ValueA;
    SM_OBJ("mo_Attacker") = sender;
    // A blow from the exchange model is credited to the companion when there is a second main
    // actor. This must come before the position and direction below, which are taken from
    // mo_Attacker.
    if (SM_b_HasModel(sender, SornMan_C_ExchangeModel) && AI_AIGetMainActor(1))
        SM_OBJ("mo_Attacker") = C_ActorCode_Companion;
    SM_VEC("mv_AttackerPos") = SM_st_Pos(SM_OBJ("mo_Attacker"));
    SM_VEC("mv_ToAttackerDir") = SM_st_Normalised(SM_st_Sub(SM_VEC("mv_AttackerPos"), SM_VEC("mv_Pos")));
    // Later choices treat 1 and 2 as special directions and the rest as the general case, so 3 is
    // a usable default.
    if (SM_INT("mi_AttackDirection") == 0)
    {
        SM_Report("AI ERROR: No Direction found in Attack Message", self);
        SM_INT("mi_AttackDirection") = 3;
    }
    OBJ_tdst_GameObject* attacker = AI_ActorCodeToObject(SM_OBJ("mo_Attacker"));
    const bool mainActor = attacker && (attacker == AI_AIGetMainActor(0) || attacker == AI_AIGetMainActor(1));
    // Kind 3 from anyone but the two main actors is weighed by level. Level 1 against an actor of
    // level 2 drops to kind 0; level 2 against level 2 stays 3, or becomes 6 if the actor is
    // dissolved.
    if (SM_INT("mi_HurtKind") == 3 && !mainActor)
    {
        if (SM_INT("mi_AttackLevelIn") < SM_INT("mi_AttackLevel"))
            SM_INT("mi_HurtKind") = 0;
        else if (SM_INT("mi_Dissolved"))
            SM_INT("mi_HurtKind") = 6;
    }
}

int32_t fn_GetBlockDirectionAction(OBJ_tdst_GameObject* sornMan, int32_t i_Direction)
{
    SM_ENTER(sornMan, -1);
    return SM_i_Registered(self, v, i_Direction == 1 ? 59 : i_Direction == 2 ? 58 : 60);
}

int32_t fn_GetFacingHurtAction(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, -1);
    // A negative product means sight and the direction away from the target are opposed, so the
    // actor looks towards it. Exactly side-on gives 0 and counts as not facing.
    const bool faces = SM_f_Dot(SM_VEC("mv_Sight"), SM_VEC("mv_FromTargetDir")) < 0.0f;
    return SM_i_Registered(self, v, faces ? 125 : 124);
}

// The tests run from the most special case to the most general, and the first match decides, so
// their order matters. An answer of -1 means no animation: StartReaction then only clears the
// reaction.
int32_t fn_GetHurtAction(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, -1);
    const int32_t kind = SM_INT("mi_AttackKind");
    const int32_t mode = SM_INT("mi_FightMode");
    const bool heroHit = AI_ActorCodeToObject(SM_OBJ("mo_Attacker")) == AI_AIGetMainActor(0) &&
                         AI_AIGetMainActor(0) != nullptr;
    const auto word = [&](int32_t id) { return SM_i_Registered(self, v, id); };
    if (kind == 6)
        return SM_INT("mi_FreezeReaction") && fn_bIsFrozen(self) && (mode == 0 || mode == 1) ? word(95) : -1;
    if (mode == 9)
        return SM_INT("mi_HeroFinishers") && heroHit ? word(74) : -1;
    if (kind == 7)
        return SM_INT("mi_HeroFinishers") && heroHit && SM_INT("mi_Dissolved") ? word(76) : -1;
    // A reached block limit takes precedence over the directional armour reactions below.
    if (SM_INT("mi_ArmourCount") > 0 && fn_bIsBlockLimitReached(self))
        return word(126);
    if (SM_INT("mi_ArmourCount") > 0)
    {
        const int32_t dir = SM_INT("mi_AttackDirection");
        // Without a target the actor counts as facing, so the frontal reactions are used.
        const bool faces = !SM_b_HasTarget(v) || SM_f_Dot(SM_VEC("mv_Sight"), SM_VEC("mv_FromTargetDir")) < 0.0f;
        if (faces)
        {
            if (dir == 1)
                return word(28);
            if (dir == 2)
                return word(27);
            // The general frontal reaction changes from 23 to 122 while the target itself is
            // playing action 450 or 451.
            const int32_t played = AI_ACTGetCurrentAction(SM_pst_Target(v));
            return word(SM_b_HasTarget(v) && (played == 450 || played == 451) ? 122 : 23);
        }
        // Turned away from the target, directions 1 and 2 swap their actions: 28 and 27 from the
        // front become 27 and 28 from behind.
        return word(dir == 1 ? 27 : dir == 2 ? 28 : 24);
    }
    if (SM_INT("mi_StaggerHits") > 0)
        return fn_GetFacingHurtAction(self);
    if (mode == 9)
        return word(74);
    if (kind == 3 || mode == 2)
    {
        // The first such blow plays 87. If 87 or 88 is already playing, 88 follows, so repeated
        // blows stay on 88.
        const int32_t played = SM_i_PlayedAction(self, v);
        return word(played == 88 || played == 87 ? 88 : 87);
    }
    if (mode == 1 && SM_INT("mi_StaggerHits") == 0 && SM_FLOAT("mf_DissolveCharge") == 0.0f)
        return word(121);
    if (mode == 0 || mode == 1)
        return fn_GetFacingHurtAction(self);
    return -1;
}

// Offers the attacker, or failing that the actor linked to it, as a new target if it belongs to
// the other side. The manager chooses between that candidate and the present target. In all other
// cases the present target comes back, which may be null.
OBJ_tdst_GameObject* fn_GetRetaliationTarget(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Attacker)
{
    SM_ENTER(sornMan, nullptr);
    OBJ_tdst_GameObject* current = SM_OBJ("mo_Target");
    if (!i_Attacker || AI_ActorCodeToObject(i_Attacker) == AI_ActorCodeToObject(current))
        return current;
    if (OtherSide(v, i_Attacker))
        return fn_iChooseTarget(Manager(), current, i_Attacker);
    OBJ_tdst_GameObject* linked = fno_GetLinkedActor(Manager(), i_Attacker);
    if (linked && OtherSide(v, linked))
        return fn_iChooseTarget(Manager(), current, linked);
    return current;
}

AI_tdst_Message fn_MakeHitOrder(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message*)
{
    SM_ENTER(sornMan, AI_tdst_Message{});
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* attacker = AI_ActorCodeToObject(SM_OBJ("mo_Attacker"));
    OBJ_tdst_GameObject* toward = nullptr;
    // With this rule set the hero is the only possible goal, and no order is made if he is the
    // target already.
    if (SM_INT("mi_RulesOfEngagement") & 0x800)
        toward = SM_pst_Target(v) == hero ? nullptr : hero;
    else if (SM_b_HasTarget(v))
        toward = SM_b_HasModel(attacker, SornMan_C_ExchangeModel) ? fno_GetBoundActor(attacker) : hero;
    else if (attacker && attacker == hero)
        toward = hero;
    else if (SM_b_HasModel(attacker, SornMan_C_ExchangeModel))
        toward = fno_GetBoundActor(attacker);
    // The empty message has type 0, which fn_ProcessHurtMessage takes as no order.
    if (!toward)
        return AI_tdst_Message{};
    return fn_MakeOrderMessage(Manager(), toward);
}

// Decides by the first rule that matches, so moving a rule changes the outcome. Besides answering,
// it updates mi_BudgetBlocks and should therefore be called once per blow.
int32_t fn_bBlocksHit(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    const int32_t history = SM_INT("mi_HitHistory");
    const int32_t defence = SM_INT("mi_DefenceFlags");
    // The two tests differ: has needs every given bit in the hit history, while def is content
    // with any one bit of the defence flags. So def(0x810000) holds with either 0x800000 or
    // 0x10000 set.
    const auto has = [&](uint32_t bits) { return (static_cast<uint32_t>(history) & bits) == bits; };
    const auto def = [&](uint32_t bits) { return (static_cast<uint32_t>(defence) & bits) != 0; };
    if (SM_INT("mi_HurtKind") == 1)
        return 0;
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    // Stands before the block type test, so while more than one actor remains this flag stops even
    // blows of block type 1.
    if (spawner && fn_iGetRemainingCount(spawner) > 1 && def(0x2000000))
        return 1;
    if (SM_INT("mi_BlockType") == 1)
        return 0;
    // Once a counter has been counted, later blows are no longer blocked here, unless the maximum
    // is -1.
    if (SM_INT("mi_MaxCounters") != -1 && SM_INT("mi_CounterCount") >= 1)
        return 0;
    // The flag pairs inside apply only to blows from the present target whose history has bit 31.
    // Other blows go straight to the refusals.
    if (AI_ActorCodeToObject(SM_OBJ("mo_Attacker")) == SM_pst_Target(v) && SM_b_HasTarget(v) && has(0x80000000u))
    {
        if (SM_INT("mi_FightMode") || fn_bIsFrozen(self) || HeroPower() || fn_bIsHeroSlowMotion(Manager()))
            return 0;
        if ((has(0x8000000) && def(0x10000000)) || (has(0x4000000) && def(0x8000000)))
            return 1;
        if ((has(0x1000000) && def(0x810000)) || (has(0x800000) && def(0x410000)))
        {
            // -1 means no limit. Otherwise the counter must pass the budget before a blow gets
            // through: with a budget of 2, blocks happen at counts 0, 1 and 2, then at 3 the count
            // returns to 0 and that blow is not blocked.
            const int32_t budget = SM_INT("mi_BlockBudget");
            if (budget != -1 && budget < SM_INT("mi_BudgetBlocks"))
            {
                SM_INT("mi_BudgetBlocks") = 0;
                return 0;
            }
            if (budget != -1)
                SM_INT("mi_BudgetBlocks")++;
            return 1;
        }
        if ((has(0x80000) && def(0x1000000)) || (has(0x40000) && def(0x80000)) ||
            (has(0x10000) && def(0x4000000)) || (has(8192) && def(0x100000)) || (has(32) && def(0x200000)))
            return 1;
    }
    // Each pair is a history bit and the defence flag that forbids blocking such a blow. History
    // bit 32 is listed twice because either of two flags can forbid it.
    static constexpr uint32_t Refusals[][2] = {{0x40000, 0x1},    {0x80000, 0x2},   {32, 0x4},
                                               {0x800000, 0x8},   {0x8000000, 0x10}, {0x1000000, 0x20},
                                               {0x10000, 0x40},   {32, 0x100},       {8192, 0x200}};
    for (const auto& r : Refusals)
        if (has(r[0]) && def(r[1]))
            return 0;
    if (SM_INT("mi_HurtKind") == 0 || SM_INT("mi_BlockType") == 2)
        return 0;
    // These states block whatever the guard counters say. Hero power cancels the item flag but not
    // the other two.
    if (SM_INT("mi_Behavior") == 80 || SM_INT("mi_FightMode") == 3 ||
        (AI_ACTTestNextItemFlags(self, 0x8000) && !HeroPower()))
        return 1;
    if (SM_INT("mi_FightMode"))
        return 0;
    // Asked before the block limit, so a held guard or one raised after enough hits still blocks
    // when the limit is reached.
    if (fn_bHoldsGuard(self) || fn_bBlocksAfterHits(self))
        return 1;
    if (fn_bIsBlockLimitReached(self))
        return 0;
    return SM_INT("mi_Blocking") ? 1 : 0;
}

// Runs a blow through fixed stages: reasons to ignore it, reset and decoding, traps, counter,
// block, guard break, dissolve, death and finally the hurt reaction. Each stage may return, and
// later ones rely on the fields set by earlier ones. The result tells the caller how the blow
// ended.
int32_t fn_ProcessHurtMessage(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message)
{
    SM_ENTER(sornMan, SornMan_C_HurtIgnored);
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    if (!spawner || !fn_bSpawnerCinematicDone(spawner))
        return SornMan_C_HurtIgnored;
    // Read once, so the later tests on mode keep the value from the arrival of the blow even if a
    // call in between changes the field.
    const int32_t mode = SM_INT("mi_FightMode");
    if (fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)) || SM_INT("mi_Dead") || !SM_INT("mi_CanBeHurt") ||
        mode == 8 || mode == 10 || mode == 11 || (SM_INT("mi_AIFlags") & (0x8000 | 0x10000 | 0x20000)))
    {
        FreeSlotAtTarget(self, v);
        return SornMan_C_HurtIgnored;
    }
    // A copy, because the sender may be rewritten below while the caller's message is const.
    AI_tdst_Message blow = *message;
    // Under hero power only the hero's blows count. A blow from the hero power model is accepted
    // too, but put in the first main actor's name so that decoding treats him as the attacker.
    if (HeroPower())
    {
        OBJ_tdst_GameObject* sender = AI_ActorCodeToObject(blow.pst_Sender);
        if (!sender)
            return SornMan_C_HurtIgnored;
        if (sender != SM_pst_Ref(SM_C_RefHero))
        {
            if (!SM_b_HasModel(sender, SornMan_C_HeroPowerModel))
                return SornMan_C_HurtIgnored;
            blow.pst_Sender = AI_AIGetMainActor(0);
        }
    }
    if (SM_INT("mi_HasDissolve"))
    {
        OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(SM_OBJ("mo_DissolveHolder"));
        // Any dissolve value other than zero on the holder ends the actor here, and the blow
        // itself is not processed.
        if (holder && AI_MDFTextureDissolveGetValue(holder, 0, 12) != 0.0f)
        {
            fn_SornManDie(self, 1);
            return SornMan_C_HurtIgnored;
        }
    }
    // Answers blocked before the resets below, so the actor's state and the blow fields stay as
    // they were.
    if (AI_ACTTestNextItemFlags(self, 4))
        return SornMan_C_HurtBlocked;

    fn_ClearReactionSlots(self);
    fn_ClearReactionTargets(self);
    fn_ResetReactionBlend(self, 0.0f);
    fn_ClearForcedMoves(self);
    fn_ClearOutOfCombatMarks(self);
    SM_INT("mi_WasHit") = 1;
    if (SM_b_HasTarget(v))
    {
        fn_SetHeroAttackTime(Manager(), SM_OBJ("mo_Target"));
        fn_CountAttackOnMainActor(Manager(), SM_OBJ("mo_Target"));
    }
    else
    {
        // An actor without a target may be given one by the blow: the order is queued and applied
        // at once, so that the stages below can already find it.
        SM_VEC("mv_SlotPoint") = {0, 0, 0};
        const AI_tdst_Message order = fn_MakeHitOrder(self, &blow);
        if (order.i_Type)
        {
            fn_QueueOrder(self, &order);
            fn_SetOrderState(self, 0, 1);
            fn_ApplyOrder(self);
        }
        fn_UpdatePowerDissolve(self);
    }
    if (fn_bIsAttackPending(self))
        fn_DropPendingTurn(self);

    // From here on the fields describe this blow; everything above could only use the message.
    fn_DecodeHurtMessage(self, &blow);
    const int32_t cls = SM_INT("mi_AttackerClass");
    fn_UpdateHitHistory(self, cls == 1 || cls == 2 ? 32 : SM_INT("mi_HurtKind") == 6 ? 3 : 1);
    // A dissolved actor turns suitable blows into attack kind 7, for which fn_GetHurtAction has
    // its own finisher action.
    if (SM_INT("mi_Dissolved") && SM_INT("mi_AttackKind") != 7 &&
        (fn_bHistoryHas(self, 0x8000000) || fn_bHistoryHas(self, 32) || fn_bHistoryHas(self, 8192) ||
         (SM_INT("mi_HurtFlags") & 1)))
        SM_INT("mi_AttackKind") = 7;
    if (SM_INT("mi_BlockType") == 1)
    {
        const int32_t b = SM_INT("mi_AttackerClassB");
        const int32_t defence = SM_INT("mi_DefenceFlags");
        // Block type 1 breaks a guard, but second classes 1, 2 and 3 keep that power only if the
        // actor has flag 0x1000, 0x400 or 0x800 respectively. Other classes keep it regardless.
        if ((b == 2 && !(defence & 0x400)) || (b == 3 && !(defence & 0x800)) || (b == 1 && !(defence & 0x1000)))
            SM_INT("mi_BlockType") = 0;
    }
    // A trap kills, blocking or not.
    if (SM_INT("mi_HurtKind") == 1)
    {
        if (!HeroPower())
            fn_CutRewindHistory(SM_pst_Ref(SM_C_RefRewindManager), 0.3f);
        if (SM_FLOAT("mf_DissolveCharge") > 0.0f)
        {
            fn_SetCombatAction(self, 95);
            fn_EndDissolveCharge(self);
        }
        else
            fn_SetCombatAction(self, 87);
        fn_ClearHurtReaction(self);
        fn_SornManDie(self, 0);
        return SornMan_C_HurtLanded;
    }
    // Placed after the trap test, so traps still kill in these states while other blows are
    // dropped.
    if (mode == 2 || mode == 3 || (SM_INT("mi_CombatState") == 256 && !SM_INT("mi_Dissolved")))
    {
        fn_ClearHurtReaction(self);
        return SornMan_C_HurtIgnored;
    }
    const int32_t maxCounters = SM_INT("mi_MaxCounters");
    // A maximum of -1 allows no counter. With 2, counts 0 and 1 are countered; at 2 the blow
    // passes on, and if it is not blocked the count is set back to 0 further down.
    if ((static_cast<uint32_t>(SM_INT("mi_DefenceFlags")) & 0x80000000u) && fn_bHistoryHas(self, 0x80000) &&
        maxCounters != -1 && SM_INT("mi_CounterCount") < maxCounters)
        return Counter(self, v, SM_INT("mi_CounterCount"));

    if (fn_bBlocksHit(self))
    {
        fn_UpdateHitHistory(self, 4);
        SM_INT("mi_Blocking") = 1;
        FreeSlotAtTarget(self, v);
        // Dates the pause back by its full length: at time 100 with a pause of 2 the field holds
        // 98.
        SM_FLOAT("mt_BlockPause") = SM_f_Now() - SM_FLOAT("mf_BlockPauseTime");
        int32_t g = -1;
        // In fight mode 3 or behaviour 80 g stays -1, so the block counts but starts no new
        // action.
        if (SM_INT("mi_FightMode") != 3 && SM_INT("mi_Behavior") != 80)
        {
            OBJ_tdst_GameObject* attacker = SM_OBJ("mo_Attacker");
            if (!attacker)
                SM_Report("AI Error: AI Invalid Attacker", self);
            OBJ_tdst_GameObject* t = fn_GetRetaliationTarget(self, attacker);
            // While blocking, the actor changes target only towards the first main actor.
            if (t && AI_ActorCodeToObject(t) != SM_pst_Target(v) && AI_ActorCodeToObject(t) == AI_AIGetMainActor(0))
            {
                fn_SetTarget(self, t);
                if (!SM_b_HasTarget(v))
                    SM_Report("AI Error: Invalid Hurt Message Target", self);
            }
            // Must come before the increment below, so that a held guard starts again with a block
            // count of 1.
            if (fn_bHoldsGuard(self))
                SM_INT("mi_BlockCount") = 0;
            else if (fn_bBlocksAfterHits(self))
                SM_INT("mi_HitsTaken") = 0;
            g = fn_GetBlockDirectionAction(self, SM_INT("mi_AttackDirection"));
        }
        SM_INT("mi_BlockCount")++;
        SM_INT("mi_HitsTaken") = 0;
        SM_FLOAT("mt_LastBlock") = SM_f_Now();
        // A blow not from the other side holds the guard for less: with a hold time of 4 the block
        // is dated 3 earlier.
        if (!OtherSide(v, SM_OBJ("mo_Attacker")))
            SM_FLOAT("mt_LastBlock") -= 0.75f * SM_FLOAT("mf_BlockHoldTime");
        fn_ClearHurtReaction(self);
        fn_ExpireBlockRoll(self);
        // The threshold is the cosine of 45 degrees, so for unit vectors the sight is turned only
        // when it points within 45 degrees of straight away from the target.
        if (SM_f_Dot(SM_VEC("mv_Sight"), SM_VEC("mv_FromTarget")) > 0.707107f)
            fn_SetSight(self, SM_OBJ("mo_Target"), 1.0f, 0);
        return StartReaction(self, v, g, SornMan_C_HurtBlocked);
    }

    int32_t result = SornMan_C_HurtLanded;
    // Has to be worked out while mi_Blocking still tells whether the guard was up; it is cleared
    // below.
    bool broken = SM_INT("mi_BlockType") == 1 && SM_INT("mi_Blocking");
    if (fn_bHistoryHas(self, 0x80000) && SM_INT("mi_CounterCount") > 0)
    {
        SM_INT("mi_CounterCount") = 0;
        fn_UpdateHitHistory(self, 4);
    }
    if (SM_INT("mi_Blocking"))
    {
        const int32_t defence = SM_INT("mi_DefenceFlags");
        if ((fn_bHistoryHas(self, 32) && (defence & 0x100)) || (fn_bHistoryHas(self, 8192) && (defence & 0x200)) ||
            (!fn_bHistoryHas(self, static_cast<int32_t>(0x80000000u)) && fn_bIsBlockLimitReached(self)))
            broken = true;
    }
    SM_INT("mi_Blocking") = 0;
    if (broken)
    {
        const int32_t allowed = SM_INT("mi_CountersAllowed");
        if ((SM_INT("mi_DefenceFlags") & 0x40000000) && allowed != -1 && SM_INT("mi_CountersAfterBreak") < allowed)
            return Counter(self, v, SM_INT("mi_CountersAfterBreak"));
        // With the allowance at 0 a later guard break cannot be countered until the field is
        // raised again.
        SM_INT("mi_CountersAllowed") = 0;
        AI_SNDPlay(self, SoundGroupBlows, static_cast<int32_t>(SoundGuardBroken));
        fn_UpdateHitHistory(self, 4);
        fn_ResetGuard(self, SM_FLOAT("mf_BlockPauseTime"));
        SM_INT("mi_GuardBroken") = 1;
        // Replaces HurtLanded as the final answer, provided no later stage returns a result of its
        // own.
        result = SornMan_C_HurtGuardBroken;
    }
    FreeSlotAtTarget(self, v);
    const int32_t kind = SM_INT("mi_HurtKind");
    if (kind == 2 || kind == 6)
    {
        // Dissolving blows need fight mode 0 or 1 and a charge above zero; otherwise they have no
        // effect.
        if (!((mode == 0 || mode == 1) && SM_FLOAT("mf_DissolveCharge") > 0.0f))
        {
            fn_ClearHurtReaction(self);
            return SornMan_C_HurtIgnored;
        }
        fn_UpdateHitHistory(self, 3);
        EnterDissolve(self, v);
    }
    if (mode == 0 || mode == 1)
    {
        // A blow that breaks the guard does not also work on the armour.
        if (!broken)
            fn_UpdateArmour(self);
        fn_StartHitEffect(self, SM_INT("mi_AttackDirection"));
    }
    else if (mode == 9)
    {
        const bool hero = AI_ActorCodeToObject(SM_OBJ("mo_Attacker")) == AI_AIGetMainActor(0);
        // In mode 9 only the first main actor can hurt, and only with damage above 10; exactly 10
        // is ignored.
        if (!hero || kind == 2 || kind == 6 || SM_FLOAT("mf_Damage") <= 10.0f)
        {
            fn_ClearHurtReaction(self);
            return SornMan_C_HurtIgnored;
        }
    }
    else
    {
        fn_ClearHurtReaction(self);
        return SornMan_C_HurtIgnored;
    }
    if (fn_bIsLethal(self, SM_FLOAT("mf_Damage")))
        return Die(self, v, 1.0f);
    fn_ExpireBlockRoll(self);
    SM_FLOAT("mf_AnimSpeedRatio") = 0.0f;
    fn_SetTurnRate(self, 0.0f);
    if (!broken && kind == 4 && SM_INT("mi_HurtSubKind") == 1)
        fn_SetStaggerMark(self);
    // Blows from the actor's own side do not add to the hits that can raise its guard.
    if (OtherSide(v, SM_OBJ("mo_Attacker")))
        SM_INT("mi_HitsTaken")++;
    if (kind == 4 || kind == 6)
        TurnOnAttacker(self, v);
    if (SM_pst_Target(v) && SM_pst_Target(v) == AI_AIGetMainActor(1))
        {
        MATH_tdst_Vector zero = {0, 0, 0};
        AI_MSGSendFull(AI_AIGetMainActor(1), 2, self, nullptr, &zero, &zero, 0.0f, 0.0f, 334, 0);
    }
    // Zero means no pause is noted yet. A time already set is kept, so a series of blows does not
    // keep moving it.
    if (SM_FLOAT("mt_BlockPause") == 0.0f)
        SM_FLOAT("mt_BlockPause") = SM_f_Now();
    // The action is picked from the blow's fields before the reaction is cleared.
    const int32_t g = fn_GetHurtAction(self);
    fn_ClearHurtReaction(self);
    return StartReaction(self, v, g, result);
}

// The Combat_Manager hands a SornMan the hit messages it delivers.
int32_t fn_SornManProcessHit(OBJ_tdst_GameObject* sornMan, AI_tdst_Message* message)
{
    return fn_ProcessHurtMessage(sornMan, message);
}
