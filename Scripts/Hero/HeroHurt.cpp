// Hurts that reach the hero: traps and weapon blows sorted by the hurt id,
// the trap reactions by trap type, and the damage a trap does.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIlog.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "CombatManager.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// These are values of the hero's mi_BehaviourClass. Classes 10, 16, 18 and 19 are tested as plain
// numbers further down, and fn_ApplyTrapDamage itself puts a surviving hero into 18 or 19.
constexpr int32_t DeadClass = 21;
constexpr int32_t FreeFlyClass = 1;
constexpr int32_t PowerClass = 23;
constexpr int32_t HangClass = 7;
constexpr int32_t EdgeWalkClass = 8;
constexpr int32_t ColumnClass = 9;
constexpr int32_t HoldClass = 25;
constexpr int32_t DamageParticleAxes = 407;
constexpr int32_t SoundGroupEffects = 2;
constexpr uint32_t SoundDeathTrap = 0xf00f0010;
constexpr uint32_t SoundTrap = 0xf00f0011;
constexpr uint32_t DamageGenerator = 0x33000baa;
// The pad's shake of a hurt: both motors, the first harder.
constexpr float HurtPulseTime = 0.2f;
constexpr float HurtPulseStrong = 60.0f;
constexpr float HurtPulseWeak = 40.0f;
constexpr int32_t KnockedFlag = 0x40000000;
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};

// The enumerators index g_Refs, so both lists must keep the same order: CameraManager is entry 0
// and Pulses is entry 3.
enum Ref : uint32_t
{
    CameraManager,
    Combat,
    DamageParticlesObject,
    Pulses,
};
SCR_tdst_ObjectRef g_Refs[] = {
    {Hero_C_CameraManager}, {Combat_C_ManagerKey}, {DamageGenerator}, {LEV_C_PulseObjectKey}};
AI_tdst_Function* g_Fight = nullptr;
AI_tdst_Function* g_LeverFollowThrough = nullptr;
AI_tdst_Function* g_KnockedDown = nullptr;
AI_tdst_Function* g_HitStagger = nullptr;
uint32_t g_ul_ResolvedLoad = 0;

// Looks the four functions up again when Hero_b_RefreshRefs reports true, or while g_Fight is
// still null; g_Fight stands for all four in that test. The three public functions call this
// before they read g_Refs or a function pointer.
void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad) && g_Fight)
        return;
    g_Fight = AI_pst_FunctionOfKey(Hero_C_Key_Varek_SwordFight);
    g_LeverFollowThrough = AI_pst_FunctionOfKey(Hero_C_Key_Varek_LeverFollowThrough);
    g_KnockedDown = AI_pst_FunctionOfKey(Hero_C_Key_Varek_KnockedDown);
    g_HitStagger = AI_pst_FunctionOfKey(Hero_C_Key_Varek_HitStagger);
}

bool Between(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// A null object yields the zero vector, so results of AI_ActorCodeToObject can be passed in
// untested.
MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p = Zero;
    if (o)
        AI_OBJGetPos(o, &p);
    return p;
}

MATH_tdst_Vector Minus(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

MATH_tdst_Vector Scaled(const MATH_tdst_Vector& a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}

// The comparison is exact because zero is the untouched default of F and P in TrapReaction and
// means none there.
bool IsZero(const MATH_tdst_Vector& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

void WeaponsOff(OBJ_tdst_GameObject* hero)
{
    fn_SetWeaponActivation(hero, -1, 0);
    fn_SetWeaponTrailActivation(hero, -1, 0);
}

// What a trap does to the hero: hurt action A, death action D, hurt kind
// (0 unchanged), facing F and push position P (zero: none).
struct TrapReaction
{
    int32_t A = 0;
    int32_t D = 0;
    int32_t Kind = 0;
    MATH_tdst_Vector F = Zero;
    MATH_tdst_Vector P = Zero;
    // When set, ChooseReaction leaves mi_HurtActionA and mi_HurtActionB alone instead of writing
    // the usual 397 and 398.
    bool KeepsHurtActions = false;
};

// Type 5 with parameter 1: the hero is pushed onto the plane in front of
// the object O and becomes its child.
void PushInFrontOf(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* o, TrapReaction& r)
{
    // Without the object, position, facing and parent stay as they were, yet the hurt and death
    // actions already in r still apply.
    if (!o)
        return;
    MATH_tdst_Vector sight, heroSight;
    AI_OBJGetSight(o, &sight);
    AI_OBJGetSight(hero, &heroSight);
    const MATH_tdst_Vector at = Pos(o);
    const MATH_tdst_Vector h = Pos(hero);
    const MATH_tdst_Vector rel = Minus(h, at);
    // d is the hero's distance from the object along its sight. Given a sight of length one,
    // taking d - 0.5 of it off his position leaves him 0.5 in front and keeps his sideways offset.
    // With the object at (0, 0, 0) looking along y and the hero at (2, 3, 0), d is 3 and P is (2,
    // 0.5, 0) before its height is set.
    const float d = rel.x * sight.x + rel.y * sight.y + rel.z * sight.z;
    r.P = Minus(h, Scaled(sight, d - 0.5f));
    r.P.z = at.z - 1.0f;
    // The hero ends up facing along the object's sight if he was already turned that way, and
    // against it otherwise, a right angle included.
    const bool same = heroSight.x * sight.x + heroSight.y * sight.y + heroSight.z * sight.z > 0.0f;
    r.F = same ? sight : Scaled(sight, -1.0f);
    Hero_SetFather(hero, o);
}

// Types 6 and 11: the facing turns from the trap's direction B toward the
// direction away from the trap, by at least an eighth and at most three
// eighths of a turn.
MATH_tdst_Vector TurnedAway(OBJ_tdst_GameObject* hero, AI_tdst_Message& m, bool eleven)
{
    const MATH_tdst_Vector away = Hero_st_Flat(Minus(Pos(hero), m.st_VectorA));
    // For type 11 the away direction replaces B, so the angle comes out as about zero and the
    // clamp makes it an eighth of a turn.
    if (eleven)
        m.st_VectorB = away;
    float angle = AI_MATHVecAngleSigned(&m.st_VectorB, &away, &Up);
    // The size is clamped and the sign is put back afterwards, zero counting as positive. An angle
    // of -0.3 becomes -0.785398, 1.2 stays as it is and 3.0 becomes 2.356194.
    const float magnitude = std::clamp(std::fabs(angle), 0.785398f, 2.356194f);
    angle = angle < 0.0f ? -magnitude : magnitude;
    const float c = std::cos(angle), s = std::sin(angle);
    const MATH_tdst_Vector& b = m.st_VectorB;
    return {c * b.x - s * b.y, s * b.x + c * b.y, b.z};
}

// The reaction of the trap type; false for a type-5 trap the hero does not take.
bool ChooseReaction(OBJ_tdst_GameObject* hero, char* v, AI_tdst_Message& m, int32_t type, bool low, TrapReaction& r)
{
    const float damage = m.f_ValueA;
    const MATH_tdst_Vector b = m.st_VectorB;
    switch (type)
    {
    case 2:
        r = {385, 387, 2};
        // A flag left set would make React drop the hero through fn_FallFromHit instead of playing
        // this reaction.
        HERO_INT(v, "mi_LetGo") = 0;
        // The match is exact, as the crush amount doubles as a marker. It swaps death action 387
        // for 405 and takes the step position from the message; another amount uses the sender's
        // position.
        if (damage == Hero_f_CrushDamage)
        {
            r.D = 405;
            r.KeepsHurtActions = true;
            HERO_INT(v, "mi_HurtActionA") = 406;
            HERO_INT(v, "mi_HurtActionB") = 407;
            fn_RequestCameraMode(g_Refs[CameraManager].pst_Object, 9);
            HERO_VEC(v, "mv_StepPosition", 0) = m.st_VectorA;
        }
        else
            HERO_VEC(v, "mv_StepPosition", 0) = Pos(AI_ActorCodeToObject(m.pst_Sender));
        break;
    case 3:
        r = {391, 393, 3};
        // Parameter 3 turns him against B, 1 turns him along B, and other values turn him toward
        // the point in st_VectorA.
        r.F = m.i_Param == 3   ? Scaled(b, -1.0f)
              : m.i_Param == 1 ? b
                               : Hero_st_Flat(Minus(m.st_VectorA, Pos(hero)));
        break;
    case 4:
        r = {391, 393, 3};
        r.F = b;
        break;
    // A parameter other than 1, 2 or 3 returns false, and the trap then stays unhandled and does
    // no damage.
    case 5:
        if (m.i_Param == 1)
        {
            r = {388, 390, 2};
            PushInFrontOf(hero, AI_ActorCodeToObject(m.pst_Object), r);
        }
        else if (m.i_Param == 3)
        {
            r = {391, 393, 2};
            r.F = b;
        }
        else if (m.i_Param == 2)
            r = {409, 393, 2};
        else
            return false;
        break;
    case 6:
    case 11: {
        r = {391, 393, type == 6 ? 2 : 3};
        const MATH_tdst_Vector turned = TurnedAway(hero, m, type == 11);
        // Hanging and edge-walking heroes get no facing, since React drops them before it would
        // turn them. An edge walker in a low action keeps his place there, so he does get one.
        const int32_t behaviour = HERO_INT(v, "mi_BehaviourClass");
        if (low || (behaviour != HangClass && behaviour != EdgeWalkClass))
            r.F = Scaled(turned, -1.0f);
        break;
    }
    case 7:
        r = {409, 403, 0};
        break;
    case 8:
        r = {394, 395, 2};
        r.F = b;
        break;
    case 13:
        r = {419, 419, 0};
        r.KeepsHurtActions = true;
        break;
    default:
        EmptyRoutine("Varek->fn_bProcessTrapMessages() : Unhandled trap type");
        r = {};
        r.KeepsHurtActions = true;
        break;
    }
    if (!r.KeepsHurtActions)
    {
        HERO_INT(v, "mi_HurtActionA") = 397;
        HERO_INT(v, "mi_HurtActionB") = 398;
    }
    if (r.Kind)
        HERO_INT(v, "mi_HurtKind") = r.Kind;
    return true;
}

void DeathTrap(OBJ_tdst_GameObject* hero, char* v, const AI_tdst_Message& m)
{
    HERO_INT(v, "mi_LetGo") = 0;
    // Once set, it makes fn_bProcessTrapMessages turn down a further death trap while the hero is
    // in the dead class.
    HERO_INT(v, "mi_DeathTrapTaken") = 1;
    if (!HERO_INT(v, "mi_NoDeathSound"))
    {
        AI_SNDStopVoices();
        AI_SNDPlay(hero, SoundGroupEffects, SoundDeathTrap);
    }
    // The global time factor and the hero's own slow-motion variables are reset together, so that
    // they still agree when the death starts.
    AI_TIMESetGlobalFactor(1.0f);
    HERO_INT(v, "mi_SlowMotionOn") = 0;
    HERO_FLOAT(v, "mf_TimeFactor") = 1.0f;
    HERO_INT(v, "mi_RewindArmed") = 0;
    HERO_FLOAT(v, "mf_SlowMotionElapsed") = 0.0f;
    HERO_FLOAT(v, "mt_DeathStart") = AI_TIMEGetTime();
    // The ratio is read before AI_VCRReset, which could change it. A ratio of 1 gives a delay of
    // 10, and 0.25 gives 2.5.
    const float delay = 10.0f * AI_VCRGetFillRatio();
    if (AI_VCRIsRecording())
        AI_VCRReset();
    // A hero already in the dead class does not go through the transition again, but his death
    // time and delay are still renewed.
    if (HERO_INT(v, "mi_BehaviourClass") != DeadClass)
    {
        fn_TransitionToDeath(hero, 59, -2, 0, 0, 0.3f, 1);
        HERO_INT(v, "mi_State") = 2101;
        HERO_INT(v, "mi_HurtKind") = 1;
        HERO_INT(v, "mi_HurtActionA") = 64;
        HERO_INT(v, "mi_HurtActionB") = 65;
    }
    // The death's own delay gives way to the time the player can take back.
    HERO_FLOAT(v, "mf_DeathDelay") = delay;
    if (m.i_Param)
        fn_RequestCameraMode10(g_Refs[CameraManager].pst_Object);
}

// The fight classes first let the fight state finish what it does.
void FightClassReaction(OBJ_tdst_GameObject* hero, char* v)
{
    // States other than 1142 to 1145, 1601 and 1602 are left alone. This has to come before
    // Damage, which sets track 2 anew if the hero survives.
    const int32_t state = HERO_INT(v, "mi_State");
    if (state == 1142)
        AI_AITrackSet(2, g_Fight);
    else if (Between(state, 1143, 1145))
    {
        // The current action picks the interaction, so it must be read before the damage starts
        // another action.
        const int32_t interaction = AI_ACTGetCurrentAction(hero) == 591 ? 8 : 5;
        fn_bActorAcceptsInteraction(g_Refs[Combat].pst_Object, hero, AI_ActorCodeToObject(HERO_OBJ(v, "mo_CombatTarget")),
                                    interaction);
        AI_AITrackSet(2, g_Fight);
    }
    else if (state == 1601 || state == 1602)
    {
        AI_DYNChangeFlags(hero, KnockedFlag, 0);
        AI_AITrackSet(2, g_Fight);
    }
}

void MoveAndFace(OBJ_tdst_GameObject* hero, const TrapReaction& r)
{
    if (!IsZero(r.P))
        AI_OBJSetPos(hero, &r.P);
    if (!IsZero(r.F))
        AI_OBJSetUpAndSight(hero, &r.F, &Up);
}

void Damage(OBJ_tdst_GameObject* hero, float damage, int32_t hurt, int32_t death)
{
    int32_t died = 0;
    fn_ApplyTrapDamage(hero, &died, damage, hurt, death);
}

void React(OBJ_tdst_GameObject* hero, char* v, const TrapReaction& r, float damage, bool low)
{
    const int32_t behaviour = HERO_INT(v, "mi_BehaviourClass");
    const int32_t forcedHurt = r.A | Hero_C_ForcedRestart;
    // Classes 18 and 19 are the knocked-down and staggering ones of fn_ApplyTrapDamage, so a
    // second hit during either comes through here. This branch skips the let-go tests and does not
    // stop his speed.
    if (behaviour == 10 || behaviour == 16 || behaviour == 18 || behaviour == 19)
    {
        FightClassReaction(hero, v);
        MoveAndFace(hero, r);
        Damage(hero, damage, forcedHurt, r.D);
        return;
    }
    // A hero for whom one of these holds falls instead of playing the trap's reaction.
    // fn_FallFromHit is given the damage, while the actions, position and facing in r go unused.
    const bool letGo = behaviour == HangClass || (behaviour == EdgeWalkClass && !low) ||
                       HERO_INT(v, "mi_NoHurtReaction") || HERO_INT(v, "mi_LetGo") ||
                       AI_ACTGetCurrentAction(hero) == HERO_INT(v, "mi_HangDropAction");
    if (letGo)
    {
        fn_FallFromHit(hero, damage);
        return;
    }
    MoveAndFace(hero, r);
    if (behaviour == ColumnClass)
    {
        HERO_FLOAT(v, "mt_LastRelease") = AI_TIMEGetTime();
        // The push goes against the facing just set, at three times its length: F = (0, 1, 0)
        // gives a speed of (0, -3, 0). Without a facing the speed is zero.
        MATH_tdst_Vector speed = Scaled(r.F, -3.0f);
        AI_DYNSetSpeed(hero, &speed);
        fn_TransitionToFall(hero, 396, 0, 0, -2, 0, 0, 0);
        // The fall has already been started, and -2 keeps fn_ApplyTrapDamage from replacing it
        // with a hurt action. A deadly hit still goes on to r.D.
        Damage(hero, damage, -2, r.D);
        return;
    }
    // The crush, known by its death action 405, leaves the hero's speed alone; other reactions
    // that get this far stop him.
    if (r.D != 405)
    {
        MATH_tdst_Vector still = Zero;
        AI_DYNSetSpeed(hero, &still);
    }
    Damage(hero, damage, forcedHurt, r.D);
}

// The damage particles: at the body bone, turned by the hurt action.
void DamageParticles(OBJ_tdst_GameObject* hero, char* v, int32_t hurt)
{
    OBJ_tdst_GameObject* generator = g_Refs[DamageParticlesObject].pst_Object;
    OBJ_tdst_GameObject* bone = AI_ActorCodeToObject(HERO_OBJ(v, "mo_Bone3"));
    if (!generator)
        return;
    MATH_tdst_Vector zero = Zero;
    // This tests the stored variable and not the hurt parameter. The crush puts 407 there before
    // its damage is done, and the particles then go to the bone without offset or axes.
    if (HERO_INT(v, "mi_HurtActionB") == DamageParticleAxes)
    {
        AI_OBJGeneratorAddElement(generator, &zero, nullptr, nullptr, nullptr, bone);
        return;
    }
    MATH_tdst_Vector h, s, u;
    AI_OBJGetHorizontal(hero, &h);
    AI_OBJGetSight(hero, &s);
    AI_OBJGetUp(hero, &u);
    MATH_tdst_Vector at = Pos(bone);
    at.z += 0.4f;
    const MATH_tdst_Vector mh = Scaled(h, -1.0f), ms = Scaled(s, -1.0f);
    MATH_tdst_Vector x, y;
    // React adds the restart bit to the action, so it is masked off before the cases are compared.
    // 415 reverses both axes of 409, and 413 reverses both axes of 411.
    switch (hurt & ~Hero_C_ForcedRestart)
    {
    case 409:
        x = h, y = s;
        break;
    case 415:
        x = mh, y = ms;
        break;
    case 411:
        x = s, y = h;
        break;
    case 413:
        x = ms, y = mh;
        break;
    default: {
        MATH_tdst_Vector offset = Minus(Pos(bone), Pos(hero));
        offset.z += 0.4f;
        AI_OBJGeneratorAddElement(generator, &offset, nullptr, nullptr, nullptr, bone);
        return;
    }
    }
    AI_OBJGeneratorAddElement(generator, &at, &x, &y, &u, hero);
}
} // namespace

// Sorts a hurt by its kind and hands it on to the trap or the weapon code. The result is cleared
// first, so a hurt that is ignored reports 0.
void ProcessHurtMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message)
{
    *handled = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    Resolve();
    const int32_t action = AI_ACTGetCurrentAction(g.pst_Object);
    // The null test matters: an unresolved follow-through function would otherwise equal a track
    // that holds null.
    if (action == 382 || action == 383 || !HERO_INT(v, "mi_PlayerControl") ||
        (g_LeverFollowThrough && AI_AITrackGet(2) == g_LeverFollowThrough))
        return;
    // A wrong type is reported but not refused; the id is still decoded below.
    if (message->i_Type != Hero_C_HurtType)
        EmptyRoutine("Varek->ProcessHurtMessages : Message ID is not Hurt type.");
    const int32_t kind = Hero_i_HurtKind(message->i_Id);
    const int32_t sub = Hero_i_HurtSubKind(message->i_Id);
    // Traps come before the class check because a death trap or a crush can still act on a hero in
    // the dead class. A trap that is turned down goes on to that check.
    if (kind == Hero_C_HurtTrap)
    {
        int32_t trap = 0;
        fn_bProcessTrapMessages(g.pst_Object, &trap, message);
        if (trap)
        {
            fn_StopOverlayIfActive(g.pst_Object, 222);
            fn_SetOverlayEffect(g.pst_Object, 0, 0.5f);
            *handled = 1;
            return;
        }
    }
    // These classes swallow the hurt: it counts as handled although nothing is done to the hero
    // here.
    const int32_t behaviour = HERO_INT(v, "mi_BehaviourClass");
    if (behaviour == FreeFlyClass || behaviour == DeadClass || behaviour == PowerClass)
    {
        *handled = 1;
        return;
    }
    if (kind == Hero_C_HurtMelee || kind == Hero_C_HurtMeleeB)
    {
        // Other sub kinds of a weapon blow return with the result still 0.
        if (sub != 1)
            return;
        if (behaviour == HoldClass)
            Hero_LetGoOfHeldObject(g.pst_Object, v);
        fn_ProcessMeeleeWeaponHits(g.pst_Object, message);
        fn_StopOverlayIfActive(g.pst_Object, 222);
        fn_SetOverlayEffect(g.pst_Object, 0, 0.5f);
        fn_SendCompanionMessage(g.pst_Object, 338, AI_ActorCodeToObject(message->pst_Sender));
        *handled = 1;
        return;
    }
    if (kind != Hero_C_HurtIgnored)
        EmptyRoutine("Varek->fn_bProcessHurtMessages : Invalid or untreated hurt type.");
}

void fn_bProcessTrapMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message)
{
    *handled = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    Resolve();
    hero = g.pst_Object;
    // A copy is needed because TurnedAway overwrites st_VectorB for type 11, and the caller's
    // message must not change.
    AI_tdst_Message m = *message;
    const int32_t type = Hero_i_HurtSubKind(m.i_Id);
    const int32_t behaviour = HERO_INT(v, "mi_BehaviourClass");
    const int32_t action = AI_ACTGetCurrentAction(hero);
    // A dead hero still takes his first death trap, and a crush unless one of the actions 405 to
    // 407 is already playing. Other traps return before any state is touched.
    if (behaviour == DeadClass)
    {
        const bool deathTrap = type == 12 && !HERO_INT(v, "mi_DeathTrapTaken");
        const bool crush = type == 2 && m.f_ValueA == Hero_f_CrushDamage && !Between(action, 405, 407);
        if (!deathTrap && !crush)
            return;
    }
    if (behaviour == FreeFlyClass || behaviour == PowerClass)
        return;

    // These collision changes precede the choice of a reaction, so they stay in place even if
    // ChooseReaction then returns false.
    fn_ResetCollisionZoneCenters(hero);
    AI_COLActivateZones(hero, Hero_C_BlendZoneMask, 0);
    if (type != 10)
        AI_COLChangeZoneFlags(hero, 0, 8 | 512);
    const bool low = Between(action, 202, 205);

    if (type == 12)
    {
        DeathTrap(hero, v, m);
        *handled = 1;
        return;
    }
    TrapReaction r;
    if (!ChooseReaction(hero, v, m, type, low, r))
        return;
    // Done before React because its let-go branch goes to fn_FallFromHit and not through Damage.
    WeaponsOff(hero);
    AI_SNDPlay(hero, SoundGroupEffects, SoundTrap);
    React(hero, v, r, m.f_ValueA, low);
    *handled = 1;
}

// Takes the damage off the life points, then starts the hurt or the death. hurtAction may carry
// the restart bit, and -2 means that the caller has already started the action to play.
void fn_ApplyTrapDamage(OBJ_tdst_GameObject* hero, int32_t* died, float damage, int32_t hurtAction,
                        int32_t deathAction)
{
    *died = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    Resolve();
    hero = g.pst_Object;
    WeaponsOff(hero);
    DamageParticles(hero, v, hurtAction);
    int32_t& life = HERO_INT(v, "mi_LifePoints");
    // The rest is rounded to the nearest whole point and stops at 0: 10 points less 3.4 leave 7,
    // while 1 point less 0.6 leaves 0 and kills. An invulnerable hero loses nothing but still goes
    // through the steps below.
    if (!HERO_INT(v, "mi_Invulnerable"))
        life = static_cast<int32_t>(std::lround(std::max(static_cast<float>(life) - damage, 0.0f)));
    const MATH_tdst_Vector at = Pos(hero);
    // React has already moved the hero, so the fall and jump heights restart from the place he was
    // pushed to.
    HERO_VEC(v, "mv_FallStartPosition") = at;
    HERO_INT(v, "mi_FallTracked") = 1;
    HERO_FLOAT(v, "mf_JumpStartHeight") = at.z;
    fn_AddVibrationRequest(g_Refs[Pulses].pst_Object, LEV_C_PulseBoth, HurtPulseTime,
                           HurtPulseStrong, HurtPulseWeak);
    // life is a reference to mi_LifePoints, so this sees the reduced value.
    if (life > 0)
    {
        if (hurtAction == -2)
            return;
        fn_PlayExpression(hero, 3, 0.7f);
        fn_SendCompanionMessage(hero, 340, nullptr);
        AI_ACTSetAction(hero, hurtAction);
        // The range test needs the plain action number. Trap type 13 passes 419 and knocks the
        // hero down, while 385 or 409, for example, lead to the stagger.
        const int32_t plain = hurtAction & ~Hero_C_ForcedRestart;
        if (Between(plain, 417, 419))
        {
            HERO_OBJ(v, "mo_CombatTarget") = nullptr;
            HERO_OBJ(v, "mo_AttackObject") = nullptr;
            HERO_INT(v, "mi_BehaviourClass") = 18;
            HERO_INT(v, "mi_State") = 1803;
            fn_SetReferenceBlendMode(hero, 0, 5.0f, 0);
            AI_AITrackSet(2, g_KnockedDown);
        }
        else
        {
            AI_DYNChangeFlags(hero, 0, KnockedFlag);
            HERO_INT(v, "mi_MoveMode") = 2;
            HERO_INT(v, "mi_BehaviourClass") = 19;
            HERO_INT(v, "mi_State") = 1900;
            AI_AITrackSet(2, g_HitStagger);
        }
        return;
    }
    // Death action 405, the crush, is the one that passes 1 as the last argument.
    fn_TransitionToDeath(hero, deathAction, -2, 0, 0, 4.0f, deathAction == 405 ? 1 : 0);
    *died = 1;
}
