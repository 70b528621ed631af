// The attacks the hero starts from the fight: the targeted attack on the
// best enemy in the stick's direction, the counter, the jump off a wall,
// the leap at the target and the power strike.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroCombat.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr float HalfPi = 1.570796f;
constexpr float Pi = 3.141593f;
// Three eighths of a full turn, 135 degrees: an enemy further round than this from the sight
// counts as behind the hero.
constexpr float ThreeEighths = 2.356194f;
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t NoWallAttackMap = 0x0e00016c;
constexpr uint32_t SoundPowerStrike = 0xf0030109;
constexpr int32_t PowerEffectState = 26100;

// The stick's direction: the hero's sight turned by minus the angle.
MATH_tdst_Vector StickDirection(OBJ_tdst_GameObject* hero, float angle)
{
    return HeroCombat_st_Turned(HeroCombat_st_Sight(hero), -angle);
}

// The angle the stick points at: the quadrant angle after a flick, the
// stick's angle when pushed; false with the stick at rest.
bool StickAngle(OBJ_tdst_GameObject* hero, char* v, float* angle)
{
    // A recent flick wins over the stick's present angle. With the stick at rest the angle is left
    // untouched, so callers set it to 0 beforehand.
    if (fn_bIsStickFlickedWithin(hero, 5, 0.3f))
        *angle = HERO_FLOAT(v, "mf_StickQuadrantAngle");
    else if (HERO_FLOAT(v, "mf_StickMagnitude") > 0.25f)
        *angle = HERO_FLOAT(v, "mf_StickAngle");
    else
        return false;
    return true;
}

// Turn and walling quarter of each sector.
constexpr float SectorTurn[4] = {0.0f, HalfPi, -HalfPi, Pi};
// Quarters count from 1 and are stored less one as the wall attack side. Sector 1 turns by HalfPi
// and gives quarter 4, side 3, which is also the HalfPi entry of the turns in fn_bStartWallAttack;
// the two tables must stay in step.
constexpr int32_t SectorQuarter[4] = {1, 4, 3, 2};

void RunRetrieve()
{
    AI_AITrackCurChange(HeroCombat_pst_Routine(Hero_C_Key_Varek_FinishingStab));
}

// Height is left out, so an enemy on higher or lower ground is measured by the horizontal gap
// alone.
float FlatDistance(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    MATH_tdst_Vector d = Sub(HeroCombat_st_Pos(b), HeroCombat_st_Pos(a));
    d.z = 0.0f;
    return Length(d);
}

// Jumps half a unit past the offset, at the hero's own height. An offset of (3, 4, 7) loses its
// height, has length 5 and is scaled by 1.1 to (3.3, 4.4, 0). A zero offset skips the division and
// gives a jump on the spot.
void Leap(OBJ_tdst_GameObject* hero, MATH_tdst_Vector offset)
{
    offset.z = 0.0f;
    const float length = Length(offset);
    if (length > 0.0f)
        offset = Scaled(offset, (length + 0.5f) / length);
    MATH_tdst_Vector target = Add(HeroCombat_st_Pos(hero), offset);
    AI_DYNJumpToTarget(hero, &target, 0.6f);
}
} // namespace

// Turns a recent button and the stick's direction into an attack on a new enemy. The context
// picked from the button sets the search radius, the attack chosen and how the hero is turned.
// Nothing in the hero's variables changes until an enemy has been found.
void fn_bStartTargetedAttack(OBJ_tdst_GameObject* hero, int32_t* i_Started)
{
    *i_Started = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    float angle = 0.0f;
    if (!StickAngle(hero, v, &angle))
        return;
    const bool down = HERO_INT(v, "mi_State") == 1804;
    int32_t context = 0;
    float radius = 0.0f;
    // The first button that matches wins, in the order attack, power, jump. Upright they give
    // contexts 1, 3 and 4; in state 1804 attack and power give 5 and 6, with the radius halved
    // from 6 to 3.
    if (HeroCombat_b_Within(hero, v, HeroCombat_C_Attack, 0.3f))
        context = down ? 5 : 1, radius = down ? 3.0f : 6.0f;
    else if (HERO_INT(v, "mi_HasPowerItem") && HeroCombat_b_Within(hero, v, HeroCombat_C_Power, 0.3f))
        context = down ? 6 : 3, radius = down ? 3.0f : 6.0f;
    else if (HeroCombat_b_Within(hero, v, HeroCombat_C_Jump, 0.3f))
        context = 4, radius = 3.0f;
    // In state 1804 the jump button still yields context 4, which is turned away here.
    if (context == 0 || (down && context != 5 && context != 6))
        return;
    OBJ_tdst_GameObject* enemy =
        HeroCombat_pst_BestEnemy(hero, StickDirection(hero, angle), 1.047198f, radius, context);
    // The enemy already targeted is refused, so this start serves only to switch to another one.
    if (!enemy || enemy == HeroCombat_pst_Target(v))
        return;

    const MATH_tdst_Vector toEnemy = HeroCombat_st_FlatToward(hero, HeroCombat_st_Pos(enemy));
    HeroCombat_tdst_Enemy e;
    e.f_Distance = FlatDistance(hero, enemy);
    const int32_t sector = HeroCombat_i_Sector(HeroCombat_f_Angle(HeroCombat_st_Sight(hero), toEnemy));
    HERO_OBJ(v, "mo_CombatTarget") = enemy;
    // The back sector is stored as left, while the local sector keeps its value for the turn and
    // the choice of attack below.
    HERO_INT(v, "mi_AttackSector") = sector == HeroCombat_C_Back ? HeroCombat_C_Left : sector;
    const float turn = SectorTurn[sector];
    e.i_StateFlags = HeroCombat_i_StateFlags(enemy);
    // The enemy is asked about the retrieve only when bit 2 of its state is set, and about the
    // other interaction only in context 1.
    e.b_Frozen = (e.i_StateFlags & 2) && HeroCombat_b_Accepts(hero, enemy, C_ActorInteraction_Retrieve_Request);
    e.b_Stunned = context == 1 && HeroCombat_b_Accepts(hero, enemy, C_ActorInteraction_Frozen_Status);

    if (context == 4)
    {
        // The walling attack leaps towards the stored combat target, so the target must be written
        // before this call. It also sets the state and changes the track, which is why this branch
        // returns early.
        fn_StartWallingAttack(hero, SectorQuarter[sector]);
        HERO_FLOAT(v, "mf_AttackTurnAngle") = turn;
        HeroCombat_Face(hero, HeroCombat_st_Turned(toEnemy, turn));
        *i_Started = 1;
        return;
    }
    const HeroCombat_tdst_AttackChoice choice = HeroCombat_st_ChooseAttack(context, sector, e);
    HeroCombat_Play(hero, choice.i_Action, choice.i_Transition, 80, 10);
    // A power attack on an enemy that accepts the retrieve becomes the finishing stab, which takes
    // over the track. Only the upright form, context 3, turns the hero first.
    if (e.b_Frozen && (context == 3 || context == 6))
    {
        if (context == 3)
            HeroCombat_Face(hero, HeroCombat_st_Turned(toEnemy, turn));
        HERO_INT(v, "mi_State") = 1143;
        RunRetrieve();
    }
    else
    {
        // Contexts 1 and 3 keep the sector's turn. Context 5 makes a half turn for the front
        // sector and keeps the turn otherwise; context 6 makes a half turn for the back sector and
        // none for the rest.
        float attackTurn = turn;
        if (context == 5 && sector == HeroCombat_C_Front)
            attackTurn = Pi;
        else if (context == 6)
            attackTurn = sector == HeroCombat_C_Back ? Pi : 0.0f;
        HERO_FLOAT(v, "mf_AttackTurnAngle") = attackTurn;
        HERO_INT(v, "mi_State") = 1136;
    }
    *i_Started = 1;
}

// Lying down the targeted attack is the ground strike; on a downed foe that
// lets itself be retrieved it is the finishing move, and the finishing stab
// takes the track.
void fn_bTryFinishFromGround(OBJ_tdst_GameObject* hero, int32_t* out)
{
    fn_bStartTargetedAttack(hero, out);
}

// Starts a counter from guard plus attack or power. An enemy is not required: without one the
// front version plays and the old target stays.
void fn_bStartCounterAttack(OBJ_tdst_GameObject* hero, int32_t* i_Started)
{
    *i_Started = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    const int32_t state = HERO_INT(v, "mi_State");
    const float now = HeroCombat_f_Now();
    // While the window is open in state 1139, guard with a strike button only stamps the time. In
    // any other case the window is closed.
    if (state == 1139 && HERO_INT(v, "mi_CounterWindow"))
    {
        if (HeroCombat_b_Held(hero, v, HeroCombat_C_Guard) &&
            (HeroCombat_b_Pressed(hero, v, HeroCombat_C_Attack) || HeroCombat_b_Pressed(hero, v, HeroCombat_C_Power)))
            HERO_FLOAT(v, "mt_CounterInput") = now;
    }
    else
        HERO_INT(v, "mi_CounterWindow") = 0;
    const bool guardState = state == 1107 || state == 1103;
    // A stamp blocks the counter for half a second: one made at 10.0 holds it back until 10.5, and
    // one made just above ends this call. Past that, the hero needs a sword input under 0.2 old or
    // one of the two guard states.
    if (now - HERO_FLOAT(v, "mt_CounterInput") < 0.5f ||
        !(now - HERO_FLOAT(v, "mt_LastSwordInput") < 0.2f || guardState))
        return;
    if (!(HeroCombat_b_Within(hero, v, HeroCombat_C_Guard, 0.2f) || HeroCombat_b_Held(hero, v, HeroCombat_C_Guard)))
        return;
    int32_t kind = 0;
    if (HeroCombat_b_Within(hero, v, HeroCombat_C_Attack, 0.2f))
        kind = 1;
    else if (HERO_INT(v, "mi_HasPowerItem") && HeroCombat_b_Within(hero, v, HeroCombat_C_Power, 0.2f))
    {
        kind = 2;
        // The mark is set as soon as the power button is accepted, before an enemy is looked for.
        HERO_INT(v, "mi_PowerCounterMade") = 1;
    }
    if (kind == 0)
        return;
    float angle = 0.0f;
    // The result is ignored on purpose: with the stick at rest the angle stays 0 and the search
    // runs along the hero's sight.
    StickAngle(hero, v, &angle);
    OBJ_tdst_GameObject* enemy = HeroCombat_pst_BestEnemy(hero, StickDirection(hero, angle), 1.047198f, 6.0f, 1);
    bool behind = false;
    if (enemy)
    {
        HERO_OBJ(v, "mo_CombatTarget") = enemy;
        const MATH_tdst_Vector toEnemy = HeroCombat_st_FlatToward(hero, HeroCombat_st_Pos(enemy));
        // The search follows the stick rather than the sight, so the enemy found can well be at
        // the hero's back.
        behind = std::fabs(HeroCombat_f_Angle(HeroCombat_st_Sight(hero), toEnemy)) > ThreeEighths;
    }
    AI_ACTSetAction(hero, kind == 1 ? (behind ? 581 : 580) : (behind ? 583 : 582));
    HERO_INT(v, "mi_State") = 1124;
    *i_Started = 1;
}

// Casts a ray along the stick for a steep wall met nearly head-on, then leaps at it and hands the
// track to the wall attack routine. All refusals come before the first change to the hero.
void fn_bStartWallAttack(OBJ_tdst_GameObject* hero, int32_t* i_Started)
{
    *i_Started = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    // When the game state has no variables the map test is skipped and the attack stays possible.
    if (char* state = SCR_pc_Vars(AI_ActorCodeToInstance(HeroCombat_pst_Object(HeroCombat_C_GameState))))
        if (*SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, "mi_CurrentMap")) == NoWallAttackMap)
            return;
    // The quadrant less one becomes an index into the turns and the action list, so values outside
    // 1 to 4 must stop here.
    const int32_t quadrant = HERO_INT(v, "mi_StickHeroQuadrant");
    if (quadrant < 1 || quadrant > 4)
        return;
    const MATH_tdst_Vector direction = StickDirection(hero, HERO_FLOAT(v, "mf_StickAngle"));
    MATH_tdst_Vector start = HeroCombat_st_Pos(hero);
    start.z += 0.9f;
    MATH_tdst_Vector ray = Scaled(Hero_st_Flat(direction), 2.5f);
    if (!AI_COLRayCastVector(hero, &start, &ray, -1, 0, 0, 1))
        return;
    if (AI_COLGetReportMaterialFlags(hero, 0xffff) & 0x20)
        return;
    MATH_tdst_Vector point, normal;
    AI_COLGetRayHitPoint(hero, &point);
    AI_COLGetRayHitNormal(hero, &normal);
    const MATH_tdst_Vector n = Hero_st_Flat(normal);
    const MATH_tdst_Vector gdir = Hero_st_Flat(ray);
    // The first dot product is the horizontal share of the wall's normal: above 0.866 the wall
    // leans less than 30 degrees from upright. A normal of (-0.8, 0, 0.6) gives 0.8 and is
    // refused. The second asks that the ray meets the wall within 45 degrees of head-on.
    if (Dot(normal, n) <= 0.866025f || Dot(gdir, n) >= -0.707107f)
        return;

    fn_SetWeaponTrailActivation(hero, -1, 0);
    fn_SetReferenceBlendMode(hero, 0, 10.0f, 0);
    const int32_t side = quadrant - 1;
    HERO_INT(v, "mi_WallAttackSide") = side;
    static constexpr float Turns[4] = {0.0f, Pi, -HalfPi, HalfPi};
    HeroCombat_Face(hero, HeroCombat_st_Turned(gdir, Turns[side]));
    AI_DYNChangeFlags(hero, 0, KnockedFlag);
    AI_ACTSetAction(hero, HERO_INT(v, "mi_WallAttackActions", static_cast<uint32_t>(side)));
    // Both points come from the raised ray, and Leap drops the height anyway. A wall 2 units away
    // gives a jump target 2.5 units away, half a unit beyond its surface.
    Leap(hero, Sub(point, start));
    HERO_VEC(v, "mv_FallStartPosition") = HeroCombat_st_Pos(hero);
    HERO_INT(v, "mi_WallAttackJump") = 0;
    HERO_INT(v, "mi_SpecialHitLanded") = 0;
    HERO_INT(v, "mi_AttackSector") = 0;
    HERO_INT(v, "mi_BehaviourClass") = HeroCombat_C_ClassWallAttack;
    HERO_INT(v, "mi_State") = 2201;
    AI_AITrackCurChange(HeroCombat_pst_Routine(Hero_C_Key_Varek_WallAttack));
    *i_Started = 1;
}

// The ground's jump with the sword in hand takes the same kick off a wall
// along the stick.
int32_t fn_bTryJumpOffWallAhead(OBJ_tdst_GameObject* hero)
{
    int32_t started = 0;
    fn_bStartWallAttack(hero, &started);
    return started;
}

// Leaps at the current combat target, which the caller must have chosen already. The quarter runs
// from 1 to 4; another value is reported and leaves the hero unchanged.
void fn_StartWallingAttack(OBJ_tdst_GameObject* hero, int32_t i_Quarter)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    if (i_Quarter < 1 || i_Quarter > 4)
    {
        EmptyRoutine("Invalid quarter for walling attack");
        return;
    }
    HERO_INT(v, "mi_WallAttackSide") = i_Quarter - 1;
    fn_SetWeaponTrailActivation(hero, -1, 0);
    fn_SetReferenceBlendMode(hero, 0, 10.0f, 0);
    AI_DYNChangeFlags(hero, 0, KnockedFlag);
    AI_ACTSetAction(hero, HERO_INT(v, "mi_WallingAttackActions", static_cast<uint32_t>(i_Quarter - 1)));
    Leap(hero, Sub(HeroCombat_st_Pos(HeroCombat_pst_Target(v)), HeroCombat_st_Pos(hero)));
    HERO_INT(v, "mi_BehaviourClass") = HeroCombat_C_ClassWalling;
    HERO_INT(v, "mi_State") = 1601;
    // Both queued attacks are emptied, so none chosen earlier carries over into the vault.
    HERO_INT(v, "mi_QueuedAttackA") = HERO_INT(v, "mi_QueuedAttackB") = -1;
    HERO_VEC(v, "mv_FallStartPosition") = HeroCombat_st_Pos(hero);
    AI_AITrackCurChange(HeroCombat_pst_Routine(Hero_C_Key_Varek_VaultOverEnemy));
}

// Moves the hero at once to a spot beside the enemy and delivers the hit in the same call. The
// enemy and the ground at that spot are checked before he is moved.
void fn_bStartPowerStrike(OBJ_tdst_GameObject* hero, int32_t* i_Started)
{
    *i_Started = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    OBJ_tdst_GameObject* enemy = nullptr;
    if (HERO_FLOAT(v, "mf_StickMagnitude") > 0.25f)
    {
        const int32_t flags = AI_COLGetZoneFlags(hero);
        // The extra zone flag applies to this search alone; the old flags go back before any
        // return.
        AI_COLSetZoneFlags(hero, flags | 512);
        enemy =
            HeroCombat_pst_BestEnemy(hero, StickDirection(hero, HERO_FLOAT(v, "mf_StickAngle")), 0.785398f, 15.0f, 1);
        AI_COLSetZoneFlags(hero, flags);
    }
    else if (OBJ_tdst_GameObject* target = HeroCombat_pst_Target(v))
    {
        // With the stick at rest only the present target will do, and only within 2 units, height
        // included.
        if (Length(Sub(HeroCombat_st_Pos(target), HeroCombat_st_Pos(hero))) < 2.0f)
            enemy = target;
    }
    if (!enemy)
        return;
    const int32_t flags = HeroCombat_i_StateFlags(enemy);
    if (flags & (0x40 | 0x80))
        return;
    const MATH_tdst_Vector start = HeroCombat_st_Pos(hero);
    HERO_VEC(v, "mv_PowerStartPosition") = start;
    const MATH_tdst_Vector enemyAt = HeroCombat_st_Pos(enemy);
    MATH_tdst_Vector away = Hero_st_Flat(Sub(start, enemyAt));
    // The spot lies 1.25 from the enemy on the hero's side: with the enemy at the origin and the
    // hero at (10, 0), it is (1.25, 0).
    away = Scaled(away, 1.25f);
    MATH_tdst_Vector p = Add(enemyAt, away);
    MATH_tdst_Vector probe = {p.x, p.y, p.z + 1.5f};
    MATH_tdst_Vector down = {0, 0, -2.5f};
    // The ray covers 1.5 above to 1 below the enemy's height. Without ground in that span the
    // strike is called off, so the hero isn't set down over a drop.
    if (!AI_COLRayCastVector(hero, &probe, &down, -1, 0, 0, 1))
        return;
    MATH_tdst_Vector ground;
    AI_COLGetRayHitPoint(hero, &ground);
    p.z = ground.z + 0.2f;
    // The hero is placed rather than walked there, so the objects between the two points are
    // touched explicitly, while the old position is still at hand.
    if (OBJ_tdst_GameObject* io = HeroCombat_pst_Object(HeroCombat_C_IOManager))
        fn_TouchObjectsAlongSegment(io, &start, &p);
    AI_OBJSetPos(hero, &p);
    HeroCombat_Face(hero, Sub(enemyAt, p));
    if (OBJ_tdst_GameObject* marker = HeroCombat_pst_Object(HeroCombat_C_StrikeMarker))
    {
        // The offset is 1.25 long, so the factor of -10 puts the marker 12.5 from the hero through
        // the enemy, 11.25 beyond it.
        MATH_tdst_Vector at = Add(p, Scaled(away, -10.0f));
        at.z += 0.75f;
        AI_OBJSetPos(marker, &at);
    }
    // Measured from where the hero stood before the move, so the effect spans the whole dash: an
    // enemy 10 away gives a parameter of 13.
    const float reach = Length(Sub(enemyAt, start));
    for (const char* bone : {"mo_Bone3", "mo_Bone21", "mo_Bone16", "mo_Bone17"})
        if (OBJ_tdst_GameObject* o = AI_ActorCodeToObject(Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(v, Hero_Var(bone))))
        {
            AI_OBJDisableModifiers(o, 23, 0, 1);
            AI_OBJGeneratorSetParam(o, 10, 1.0f);
            AI_OBJGeneratorSetParam(o, 0, 1.3f * reach);
        }
    HERO_FLOAT(v, "mf_PowerParticleLevel") = 1.0f;
    HERO_FLOAT(v, "mt_LastStrike") = HeroCombat_f_Now();

    AI_tdst_Message m = {};
    m.i_Type = Hero_C_HurtType;
    m.pst_Sender = hero;
    m.st_VectorA = p;
    m.st_VectorB = HeroCombat_st_Sight(hero);
    m.f_ValueA = 20.0f;
    // This is an exact comparison, not a bit test: 256 together with any other state bit counts as
    // an ordinary strike. The heavy one has its own message id, effect value and action, and
    // clears the combat target.
    const bool heavy = flags == 256;
    m.i_Id = heavy ? 0x5714 : 0x5614;
    HERO_OBJ(v, "mo_CombatTarget") = heavy ? nullptr : enemy;
    AI_GFXSetIntParam(hero, HERO_INT(v, "mi_PowerEffectId"), PowerEffectState, heavy ? 4 : 3);
    // Without a combat manager no hit is delivered, yet the strike still plays and counts as
    // started.
    if (OBJ_tdst_GameObject* combat = HeroCombat_pst_Combat())
        fn_bDeliverHit(combat, enemy, &m);
    HeroCombat_Sound(hero, SoundPowerStrike);
    AI_ACTSetAction(hero, (heavy ? 532 : 531) | Hero_C_ForcedRestart);
    *i_Started = 1;
}
