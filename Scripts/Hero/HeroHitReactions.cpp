// The hero's answers to an enemy's blow: parry, guard block, deflection,
// hurt, fall from a beam or death, and the damage a weapon does.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "HeroCombat.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// A blow arrives as a message at fn_ProcessMeeleeWeaponHits, which unpacks it into a Hit and picks
// an answer by the hero's behaviour class. In the fighting classes Fight decides between Parry,
// Guard and Hurt from his state, action and held guard; when he hangs he falls, and on a beam
// fn_ProcessBeamHit turns the blow into a hang. Life is taken in fn_ApplyWeaponDamage, or the
// damage is handed to fn_FallFromHit with the fall. The class and state written by one answer
// decide how the next blow is treated, so the state numbers must agree across these functions.
constexpr uint32_t SoundBlock = 0xf00300ec;
constexpr uint32_t SoundDeflection = 0xf00300eb;
constexpr uint32_t SoundHurt = 0xf003010a;
constexpr uint32_t DamageGenerator = 0x33000baa;
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t ForcedBit = Hero_C_ForcedRestart;
constexpr MATH_tdst_Vector Zero = {0, 0, 0};

bool Between(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

bool Heavy(int32_t kind)
{
    return Between(kind, 3, 5);
}

// Everything known about one blow, passed to each answer. The methods are const but still write
// the hero's variables through v. The first three fields are filled by position, so their order
// matters.
struct Hit
{
    OBJ_tdst_GameObject* hero;
    char* v;
    OBJ_tdst_GameObject* attacker;
    MATH_tdst_Vector toAttacker = {0, 0, 0};
    float angle = 0;
    int32_t kind = 0;
    int32_t direction = 0;
    int32_t block = 0;
    int32_t category = 0;
    int32_t hurt = 0;
    float damage = 0;

    // Returns a writable reference, so the same call both reads and sets a variable.
    int32_t& I(const char* name) const { return Hero_Ref<int32_t>(v, Hero_Var(name)); }
    void Damage(int32_t hurtAction, int32_t death = 402) const
    {
        fn_ApplyWeaponDamage(hero, damage, hurtAction, death);
    }
    void Face() const { HeroCombat_Face(hero, toAttacker); }
    void Target() const { HERO_OBJ(v, "mo_CombatTarget") = attacker; }
    void FightTrack() const { AI_AITrackSet(2, HeroCombat_pst_Routine(Hero_C_Key_Varek_SwordFight)); }
    bool GuardHeld() const { return HeroCombat_b_Held(hero, v, HeroCombat_C_Guard); }
};

void Pulses(float time)
{
    HeroCombat_Pulse(0, time);
    HeroCombat_Pulse(1, time, 140.0f, 140.0f);
}

// Answers without loss of life. From action 580 or 581 it becomes a counter (587, state 1124),
// otherwise a stab opening (591, state 1143) with its own routine.
void Parry(const Hit& h)
{
    fn_ClearWeaponHitList(h.hero);
    h.I("mi_HeldAttackPress") = 0;
    h.Target();
    HeroCombat_b_Accepts(h.hero, h.attacker, C_ActorInteraction_Counter);
    HeroCombat_Sound(h.hero, SoundBlock);
    if (OBJ_tdst_GameObject* weapon = AI_ActorCodeToObject(HERO_OBJ(h.v, "mo_Weapon")))
        HeroCombat_Particles(1, 64, Add(HeroCombat_st_Pos(weapon), Scaled(HeroCombat_st_Up(weapon), 0.7f)),
                             Scaled(HeroCombat_st_Sight(h.hero), -1.0f));
    const int32_t current = AI_ACTGetCurrentAction(h.hero);
    const bool counter = current == 580 || current == 581;
    // The transition by the attack direction: 1, 2, or 3-6.
    int32_t transition = -1;
    // Direction 4 gives 584 in a counter and 588 otherwise. An unknown direction leaves -1: no
    // animation is played, but the state still changes.
    if (h.direction == 1)
        transition = counter ? 586 : 590;
    else if (h.direction == 2)
        transition = counter ? 585 : 589;
    else if (Between(h.direction, 3, 6))
        transition = counter ? 584 : 588;
    const float pulse = 0.15f;
    if (transition < 0)
        EmptyRoutine("Varek -> fn_ProcessMeeleeWeaponHits : Invalid attack direction in counter");
    if (counter)
    {
        if (transition >= 0)
            HeroCombat_Play(h.hero, 587 | ForcedBit, transition, 16, 2);
        Pulses(pulse);
        h.I("mi_State") = 1124;
        return;
    }
    if (transition >= 0)
        HeroCombat_Play(h.hero, 591, transition, 16, 0);
    Pulses(pulse);
    h.I("mi_State") = 1143;
    AI_AITrackSet(2, HeroCombat_pst_Routine(Hero_C_Key_Varek_FinishingStab));
}

// The block type decides how much the guard helps: 0 stops the blow, 1 deflects it, 2 lets the
// full damage through, and an unknown type does nothing.
void Guard(const Hit& h)
{
    switch (h.block)
    {
    case 0:
    {
        h.I("mi_BehaviourClass") = HeroCombat_C_ClassFight;
        // Fight sends state 1120 back to Guard, so a following blow is blocked even without a new
        // test of the guard button.
        h.I("mi_State") = 1120;
        const int32_t action = HeroCombat_i_BlockAction(h.angle, h.direction);
        // A negative action means an unknown direction. The state is already set, so he counts as
        // blocking without the animation.
        if (action < 0)
            EmptyRoutine("Varek -> fn_ProcessMeeleeWeaponHits : Invalid attack direction in block");
        else
            AI_ACTSetAction(h.hero, action | ForcedBit);
        fn_PlayExpression(h.hero, 3, 0.5f);
        HeroCombat_Pulse(0, 0.1f);
        HeroCombat_Pulse(1, 0.1f, 140.0f, 140.0f);
        h.Target();
        h.FightTrack();
        return;
    }
    case 1:
        h.Target();
        h.Face();
        Pulses(0.15f);
        HeroCombat_Sound(h.hero, SoundDeflection);
        h.I("mi_HeldAttackPress") = 0;
        h.I("mi_BehaviourClass") = HeroCombat_C_ClassFight;
        h.I("mi_State") = 1121;
        fn_PlayExpression(h.hero, 3, 0.5f);
        AI_ACTSetAction(h.hero, 444);
        h.FightTrack();
        return;
    case 2:
        h.I("mi_HeldAttackPress") = 0;
        if (Heavy(h.kind))
        {
            h.Target();
            h.Face();
        }
        h.Damage(h.hurt | ForcedBit);
        return;
    default:
        EmptyRoutine("Varek : Invalid block type");
        return;
    }
}

// Ends whatever special move he was in before the damage is applied. The order matters, as
// fn_ApplyWeaponDamage may put another routine on track 2 afterwards.
void Hurt(const Hit& h)
{
    const int32_t state = h.I("mi_State");
    if (state == 1142)
        h.FightTrack();
    else if (Between(state, 1143, 1145))
    {
        // Action 591 is the standing stab started by Parry; it has its own cancel message.
        const int32_t interaction = AI_ACTGetCurrentAction(h.hero) == 591 ? C_ActorInteraction_RetrieveStanding_Cancel
                                                                          : C_ActorInteraction_Retrieve_Cancel;
        // Has to come before Target below, which may replace the victim of the stab with the
        // attacker.
        HeroCombat_b_Accepts(h.hero, HeroCombat_pst_Target(h.v), interaction);
        h.FightTrack();
    }
    HeroCombat_Sound(h.hero, SoundHurt);
    if (state == 1601 || state == 1602)
    {
        AI_DYNChangeFlags(h.hero, KnockedFlag, 0);
        h.FightTrack();
    }
    h.I("mi_HeldAttackPress") = 0;
    if (Heavy(h.kind))
    {
        h.Target();
        h.Face();
    }
    h.Damage(h.hurt | ForcedBit);
}

// Tries the answers from best to worst: parry, then the special cases while he is still hurt, then
// guard, then plain hurt.
void Fight(const Hit& h)
{
    const int32_t current = AI_ACTGetCurrentAction(h.hero);
    // Only the present combat target can be parried, and an attacker that did not resolve never
    // can. Category 2 is never parried, category 3 not during actions 582 and 583.
    const bool parry = (!(current == 582 || current == 583) || h.category != 3) && h.category != 2 &&
                       AI_ACTTestNextItemFlags(h.hero, 1024) && h.attacker && h.attacker == HeroCombat_pst_Target(h.v);
    if (parry)
    {
        Parry(h);
        return;
    }
    const int32_t state = h.I("mi_State");
    if (h.I("mi_BehaviourClass") == HeroCombat_C_ClassHurt && !(state == 1801 || state == 1802))
    {
        // A held guard lets him get up from 1805 without damage, through 423 and 424.
        const bool guardStand = state == 1806 || (state == 1805 && h.I("mi_HasWeapon") && h.GuardHeld());
        if (guardStand)
        {
            fn_PlayExpression(h.hero, 3, 0.5f);
            HeroCombat_Pulse(0, 0.1f);
            HeroCombat_Pulse(1, 0.1f, 140.0f, 140.0f);
            h.I("mi_GuardRecoveryFlag") = 0;
            HeroCombat_Play(h.hero, 423 | ForcedBit, 424, 16, 0);
        }
        else
            h.Damage((state == 1805 || state == 1803 || state == 1804 ? 425 : h.hurt) | ForcedBit);
        return;
    }
    // In 1801 and 1802 he can already block again, provided the sword is drawn and the guard held.
    const bool guarding =
        (h.I("mi_SwordInHand") && (state == 1801 || state == 1802) && h.I("mi_HasWeapon") && h.GuardHeld()) ||
        (current == 619 && h.GuardHeld());
    if (state == 1103 || state == 1107 || state == 1120 || guarding)
        Guard(h);
    else
        Hurt(h);
}

// No hurt action is set here; the damage goes along with the fall.
void LetGo(const Hit& h)
{
    h.I("mi_HurtKind") = 0;
    fn_FallFromHit(h.hero, h.damage);
}

// The damage particles at the body bone, turned by the hurt action.
void DamageParticles(OBJ_tdst_GameObject* hero, char* v, int32_t hurt)
{
    OBJ_tdst_GameObject* generator = HeroCombat_pst_Object(DamageGenerator);
    if (!generator)
        return;
    MATH_tdst_Vector h, s, u;
    AI_OBJGetHorizontal(hero, &h);
    AI_OBJGetSight(hero, &s);
    AI_OBJGetUp(hero, &u);
    MATH_tdst_Vector at = HeroCombat_st_Pos(AI_ActorCodeToObject(HERO_OBJ(v, "mo_Bone3")));
    at.z += 0.4f;
    MATH_tdst_Vector x = h, y = s;
    // Callers add the forced bit to the action, so it is masked off before the comparison. Actions
    // not listed keep his own side and sight axes.
    switch (hurt & ~ForcedBit)
    {
    case 415:
        x = Scaled(h, -1.0f), y = Scaled(s, -1.0f);
        break;
    case 411:
        x = s, y = h;
        break;
    case 413:
        x = Scaled(s, -1.0f), y = Scaled(h, -1.0f);
        break;
    default:
        break;
    }
    AI_OBJGeneratorAddElement(generator, &at, &x, &y, &u, nullptr);
}
} // namespace

// Switches off his own weapons and gathers the blow's data first, then lets the behaviour class
// choose the answer. Nothing happens without a message.
void fn_ProcessMeeleeWeaponHits(OBJ_tdst_GameObject* hero, AI_tdst_Message* message)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v || !message)
        return;
    hero = g.pst_Object;
    fn_DiscardWeaponOnMessages(hero);
    HeroCombat_WeaponsOff(hero);
    OBJ_tdst_GameObject* attacker = AI_ActorCodeToObject(message->pst_Sender);
    Hit h{hero, v, attacker};
    // If the sender does not resolve, the blow is taken to come from straight ahead.
    h.toAttacker = attacker ? HeroCombat_st_FlatToward(hero, HeroCombat_st_Pos(attacker)) : HeroCombat_st_Sight(hero);
    h.angle = HeroCombat_f_Angle(HeroCombat_st_Sight(hero), h.toAttacker);
    h.kind = HeroCombat_i_AttackKind(message->i_Id);
    h.direction = HeroCombat_i_AttackDirection(message->i_Id);
    h.block = HeroCombat_i_BlockType(message->i_Id);
    h.category = HeroCombat_i_HitCategory(attacker);
    h.hurt = HeroCombat_i_HurtAction(h.angle, h.kind, h.direction);
    h.damage = message->f_ValueA;
    fn_SetCameraOffset(hero, &Zero);
    fn_SnapSword(hero, HERO_INT(v, "mi_SwordInHand") ? 1 : 0, 3);

    const int32_t behaviour = HERO_INT(v, "mi_BehaviourClass");
    switch (behaviour)
    {
    // On a column he is thrown off, away from the attacker at speed 3. The release time is stamped
    // so that fn_bGrabEdgeInAir does not catch an edge at once.
    case 9:
    {
        fn_ReleaseFromColumn(hero, 396);
        HERO_FLOAT(v, "mt_LastRelease") = HeroCombat_f_Now();
        MATH_tdst_Vector speed = Scaled(h.toAttacker, -3.0f);
        AI_DYNSetSpeed(hero, &speed);
        // -2 asks for damage without a hurt action, which also leaves the speed just set
        // untouched.
        h.Damage(-2);
        HERO_INT(v, "mi_HurtKind") = 0;
        if (HERO_INT(v, "mi_LifePoints") == 0)
        {
            HERO_INT(v, "mi_State") = 2101;
            HeroCombat_Play(hero, 399, 73, 16, 4);
        }
        return;
    }
    case 10:
    case 16:
    case 18:
    case 19:
        Fight(h);
        return;
    case 7:
    case 8:
        LetGo(h);
        return;
    default:
        break;
    }
    // These cases come before the beam test, so even on a beam they make him fall and not hang.
    if (HERO_INT(v, "mi_NoHurtReaction") || HERO_INT(v, "mi_LetGo") ||
        AI_ACTGetCurrentAction(hero) == HERO_INT(v, "mi_HangDropAction"))
    {
        LetGo(h);
        return;
    }
    // The class that EnterBeam sets in the ledge grab.
    if (behaviour == 15)
    {
        HERO_INT(v, "mi_HurtKind") = 0;
        fn_ProcessBeamHit(hero, h.angle, h.damage);
        return;
    }
    if (Heavy(h.kind))
        h.Face();
    h.Damage(h.hurt | ForcedBit);
}

// Takes the life, then sets death or the hurt action with its matching class, state and routine.
// With -2 as hurt action a surviving hero keeps his present action and state.
void fn_ApplyWeaponDamage(OBJ_tdst_GameObject* hero, float f_Damage, int32_t i_HurtAction, int32_t i_DeathAction)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    HeroCombat_WeaponsOff(hero);
    DamageParticles(hero, v, i_HurtAction);
    int32_t& life = HERO_INT(v, "mi_LifePoints");
    // Rounded to whole points and never below 0: 10 less 3.4 leaves 7, 10 less 0.4 stays 10, and 1
    // less 0.6 is death.
    if (!HERO_INT(v, "mi_Invulnerable"))
        life = static_cast<int32_t>(std::lround(std::max(static_cast<float>(life) - f_Damage, 0.0f)));
    HeroCombat_Pulse(2, 0.2f, 60.0f, 40.0f);
    const MATH_tdst_Vector at = HeroCombat_st_Pos(hero);
    // The fall is measured anew from where he was hit, so height lost before the blow no longer
    // counts.
    HERO_VEC(v, "mv_FallStartPosition") = at;
    HERO_INT(v, "mi_FallTracked") = 1;
    HERO_FLOAT(v, "mf_JumpStartHeight") = at.z;
    const int32_t plain = i_HurtAction & ~ForcedBit;
    if (life == 0)
    {
        HERO_INT(v, "mi_HurtKind") = 0;
        // On a beam or already lying down he dies through 426 with the hurt action as transition;
        // otherwise the death action plays directly.
        if (i_DeathAction == 346 || Between(plain, 417, 419) || plain == 425)
        {
            HERO_INT(v, "mi_HurtActionA") = 429;
            HERO_INT(v, "mi_HurtActionB") = 430;
            fn_TransitionToDeath(hero, 426, i_HurtAction, 16, 2, 4.0f, 0);
            fn_SetReferenceBlendMode(hero, 0, 5.0f, 0);
        }
        else
        {
            HERO_INT(v, "mi_HurtActionA") = 427;
            HERO_INT(v, "mi_HurtActionB") = 428;
            fn_TransitionToDeath(hero, i_DeathAction, -2, 0, 0, 4.0f, 0);
        }
        return;
    }
    if (i_HurtAction == -2)
        return;
    HERO_FLOAT(v, "mf_LandingFrameFraction") = HeroCombat_f_LandingFraction(f_Damage);
    AI_ACTSetAction(hero, i_HurtAction);
    HERO_INT(v, "mi_BehaviourClass") = HeroCombat_C_ClassHurt;
    HERO_INT(v, "mi_MoveMode") = 2;
    MATH_tdst_Vector speed = Zero;
    AI_DYNGetSpeed(hero, &speed);
    // Drops the vertical speed and keeps the horizontal.
    speed.z = 0.0f;
    AI_DYNSetSpeed(hero, &speed);
    // 417 to 419 knock him down. He loses his target and gets the state in which Fight answers the
    // next blow with 425.
    if (Between(plain, 417, 419))
    {
        HERO_OBJ(v, "mo_CombatTarget") = nullptr;
        HERO_OBJ(v, "mo_AttackObject") = nullptr;
        HERO_INT(v, "mi_State") = 1803;
        fn_SetReferenceBlendMode(hero, 0, 5.0f, 0);
        fn_PlayExpression(hero, 3, 1.5f);
        AI_AITrackSet(2, HeroCombat_pst_Routine(Hero_C_Key_Varek_KnockedDown));
    }
    else if (plain == 425)
    {
        fn_PlayExpression(hero, 3, 0.7f);
        HERO_INT(v, "mi_State") = 1805;
    }
    else
    {
        fn_PlayExpression(hero, 3, 0.5f);
        HERO_INT(v, "mi_State") = 1801;
        AI_AITrackSet(2, HeroCombat_pst_Routine(Hero_C_Key_Varek_LandingRecovery));
    }
}

// A survivor is moved from the top of the beam to hanging from its edge; a dead hero is turned a
// quarter and starts his fall.
void fn_ProcessBeamHit(OBJ_tdst_GameObject* hero, float f_Angle, float f_Damage)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    // On survival this sets the hurt class and state 1801, which stay if no edge is found and are
    // overwritten at the end otherwise.
    fn_ApplyWeaponDamage(hero, f_Damage, 346, 346);
    if (HERO_INT(v, "mi_LifePoints") < 1)
    {
        HERO_INT(v, "mi_State") = 2101;
        AI_DYNChangeFlags(hero, 0, KnockedFlag);
        HeroCombat_Play(hero, 399, 346, 16, 4);
        HeroCombat_Face(hero, HeroCombat_st_Turned(HeroCombat_st_Sight(hero), 1.570796f));
        MATH_tdst_Vector p = HeroCombat_st_Pos(hero);
        p.z += 0.1f;
        AI_OBJSetPos(hero, &p);
        return;
    }
    // The beam's edge: the nearest line event of kind 1 with flags 0x80400.
    MATH_tdst_Vector here = HeroCombat_st_Pos(hero);
    AI_COLLineEvtFindInSphereWorld(hero, 0, &here, 1.0f);
    const int32_t edgeIndex = AI_COLLineEvtFindNearest(hero, 0, &here, 1, 0x80400);
    if (edgeIndex < 0)
    {
        // Without an edge there is nothing to hang from: he stays on the beam.
        EmptyRoutine("No edge detected while beam walking !");
        return;
    }
    MATH_tdst_Vector a, b;
    AI_COLLineEvtGetEnd(hero, 0, edgeIndex, 0, &a);
    AI_COLLineEvtGetEnd(hero, 0, edgeIndex, 1, &b);
    const int32_t edgeFlags = AI_COLLineEvtGetFlags(hero, 0, edgeIndex);
    const MATH_tdst_Vector sight = HeroCombat_st_Sight(hero);
    MATH_tdst_Vector edge = Hero_st_Flat(Sub(b, a));
    if (Dot(edge, sight) < 0.0f)
        edge = Scaled(edge, -1.0f);
    AI_COLActivateZones(hero, 0, Hero_C_BlendZoneMask);
    // Exactly flag 1024 gives hang type 4, any other mix 8; the same distinction adds 0x20 to the
    // flags below.
    fn_SetHangType(hero, edgeFlags == 1024 ? 4 : 8);
    // The point of the edge nearest the hero, 0.7 from both ends.
    const MATH_tdst_Vector ab = Sub(b, a);
    const float length = Length(ab);
    // Projects him onto the edge as a fraction of its length; the length test avoids dividing by
    // zero.
    float t = length > 0.0f ? Dot(Sub(HeroCombat_st_Pos(hero), a), ab) / (length * length) : 0.5f;
    // On an edge 4 long, 0.5 from its start, t = 0.125 is raised to 0.175, that is 0.7 in. Below
    // 1.4 the two limits would cross, which std::clamp does not allow, so the middle is used.
    if (length > 1.4f)
        t = std::clamp(t, 0.7f / length, 1.0f - 0.7f / length);
    else
        t = 0.5f;
    MATH_tdst_Vector point = Add(a, Scaled(ab, t));
    AI_DYNChangeFlags(hero, 0, KnockedFlag);
    fn_SnapSword(hero, 0, 3);
    fn_SetReferenceBlendMode(hero, 0, 5.0f, 0);
    const MATH_tdst_Vector shift = {0, 0.3f, 0};
    fn_ShiftCollisionZones(hero, &shift, 0.2f);
    fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    const MATH_tdst_Vector up = {0, 0, 1};
    int32_t flags = 0x8e;
    // An angle of zero or less on an edge other than 1024 gives 0x8e + 1 + 0x20 = 0xaf.
    if (f_Angle <= 0.0f)
        flags += 1;
    if (edgeFlags != 1024)
        flags += 0x20;
    fn_TransitionToBhv_OrientToObject(hero, 0, &point, &edge, &up, 0.1f, -2, flags,
                                      HeroCombat_pst_Routine(Hero_C_Key_Varek_Hang), -2);
    fn_RecordTransitionStart(hero, 1, 1);
    HERO_FLOAT(v, "mt_BeamHangStart") = HeroCombat_f_Now();
    HERO_INT(v, "mi_HangShiftPending") = 0;
    HERO_INT(v, "mi_HangShiftCount") = 0;
    // Class 7 and state 1073 are what the air grab sets too, so the next blow makes him fall.
    HERO_INT(v, "mi_BehaviourClass") = 7;
    HERO_INT(v, "mi_State") = 1073;
}
