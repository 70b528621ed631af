// The sword fight stance (track 2): the target kept, guard and strafing,
// the attacks through the sword input, the power and the way out; the
// power stance and the charged power shot.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_vecops.h"
#include "AIobject.h"
#include "AItime.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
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
// Runs the hero's sword fight one frame at a time on data held in his named variables, with
// mi_State as the shared switch. Varek_SwordFight gathers hero, variables and time into a Fight
// and hands it to Frame, which settles the target first, then special states, sword input, stance,
// facing and the way out, stopping early once a step takes over. StartPower puts Varek_PowerStance
// on track 2 in place of the fight, and EndPower closes that mode. Varek_PowerCharge follows the
// held power input through release and shot, then changes its track back to the fight routine.
constexpr float Pi = 3.141593f;
constexpr float HalfPi = 1.570796f;
constexpr int32_t Forced = Hero_C_ForcedRestart;
constexpr uint32_t SoundPowerA = 0xf00e0000;
constexpr uint32_t SoundPowerB = 0xf00e0008;
constexpr int32_t PowerEffectType = 26;
constexpr int32_t EffectState = 26100;
constexpr int32_t EffectKind = 26101;
constexpr MATH_tdst_Vector Far = {100000.0f, 100000.0f, 100000.0f};
constexpr int32_t GroundReport = 0x40;

// Built anew for each call of a routine. I, F and V return references into the hero's variable
// block, so an assignment through them lasts beyond the frame even though the Fight itself is
// const.
struct Fight
{
    OBJ_tdst_GameObject* hero;
    char* v;
    float now;
    float dt;

    int32_t& I(const char* name, uint32_t i = 0) const { return Hero_Ref<int32_t>(v, Hero_Var(name), i); }
    float& F(const char* name) const { return Hero_Ref<float>(v, Hero_Var(name)); }
    MATH_tdst_Vector& V(const char* name) const { return Hero_Ref<MATH_tdst_Vector>(v, Hero_Var(name)); }
    bool Item(int32_t flag) const { return AI_ACTTestCurrentItemFlags(hero, flag) != 0; }
    bool Pressed(int32_t action) const { return HeroCombat_b_Pressed(hero, v, action); }
    bool Held(int32_t action) const { return HeroCombat_b_Held(hero, v, action); }
    bool Within(int32_t action, float t) const { return HeroCombat_b_Within(hero, v, action, t); }
    // Counts the exact moment as elapsed: with a stamp of 9.5 and now at 10.0, a wait of 0.5 is
    // already over.
    bool Since(const char* stamp, float t) const { return now - F(stamp) >= t; }
};

// Checks the kept target, looks for a replacement when it is gone or hidden, then writes the
// result to mo_CombatTarget and mi_HasTarget and moves the marker. The later steps of Frame read
// the target from there, so this has to run before them.
void KeepTarget(const Fight& f)
{
    OBJ_tdst_GameObject* target = HeroCombat_pst_Target(f.v);
    if (target)
    {
        const MATH_tdst_Vector d = Sub(HeroCombat_st_Pos(target), HeroCombat_st_Pos(f.hero));
        // mi_KeepTarget overrides the 0x44 state flags but not the distance: beyond 6 units the
        // target is dropped in either case.
        if (((HeroCombat_i_StateFlags(target) & 0x44) && !f.I("mi_KeepTarget")) || Length(d) > 6.0f)
            target = nullptr;
    }
    if (!target)
    {
        // A target found here is not tested for obstacles in this frame, since the ray below
        // belongs to the branch for a target that was kept.
        if (OBJ_tdst_GameObject* actors = HeroCombat_pst_Object(HeroCombat_C_ActorManager))
            target = fno_GetNearestActor(actors, 1, f.hero, 6.0f);
    }
    else
    {
        // Something between him and the target: the best other enemy.
        MATH_tdst_Vector from = HeroCombat_st_Pos(f.hero);
        // The ray starts 1.2 above the hero's position and is flattened, so it runs level and is
        // as long as the horizontal distance, whatever the height difference.
        from.z += 1.2f;
        MATH_tdst_Vector ray = Sub(HeroCombat_st_Pos(target), HeroCombat_st_Pos(f.hero));
        ray.z = 0.0f;
        OBJ_tdst_GameObject* hit = AI_COLRayCastVector(f.hero, &from, &ray, -1, 0, 0, 1);
        OBJ_tdst_GameObject* combat = HeroCombat_pst_Combat();
        if (hit && hit != target)
        {
            const bool material54 = AI_COLGetReportMaterialId(f.hero, 0xffff) == 54;
            // The blocker can become the target itself if it is on the other side and has none of
            // the 0x46 state flags.
            const bool enemy = combat && fn_bIsOtherSide(combat, 2, hit) && !(HeroCombat_i_StateFlags(hit) & 0x46);
            if (material54 && enemy)
                target = hit;
            else if (!material54 || !enemy)
            {
                // If the search finds nobody, the hidden target stays, so an obstacle alone does
                // not end the lock.
                if (OBJ_tdst_GameObject* better =
                        HeroCombat_pst_BestEnemy(f.hero, HeroCombat_st_Sight(f.hero), Pi, 6.0f, 1))
                    target = better;
            }
        }
    }
    // Read before the next line overwrites the target: mt_TargetLost is stamped on the change from
    // a target to none, not on each frame without one.
    const bool had = HeroCombat_pst_Target(f.v) != nullptr;
    HERO_OBJ(f.v, "mo_CombatTarget") = target;
    OBJ_tdst_GameObject* marker = HeroCombat_pst_Object(HeroCombat_C_TargetMarker);
    if (target)
    {
        f.I("mi_HasTarget") = 1;
        MATH_tdst_Vector above = HeroCombat_st_Pos(target);
        above.z += 2.0f;
        if (marker)
            AI_OBJSetPos(marker, &above);
    }
    else
    {
        if (had)
            f.F("mt_TargetLost") = f.now;
        f.I("mi_HasTarget") = 0;
        // Without a target the marker is not hidden but parked at Far, out of the way of the
        // scene.
        MATH_tdst_Vector far = Far;
        if (marker)
            AI_OBJSetPos(marker, &far);
    }
}

// The stick in camera space, flat.
MATH_tdst_Vector CameraStick(const Fight& f)
{
    MATH_tdst_Vector out = {0, 0, 0};
    fn_GetStickWorldDirection(f.hero, &out);
    return Hero_st_Flat(out);
}

// Chooses among four states: 1102 moving and 1106 standing without guard, 1103 moving and 1107
// standing with guard. The setup of each runs once, when mi_State changes, while the blend weights
// for moving are renewed on each call.
void Stance(const Fight& f)
{
    const bool blocking = f.I("mi_Blocking") != 0;
    // Despite its name this also holds long after standing up if he is not blocking. The guard
    // states therefore need both mi_Blocking and half a second since mt_StandUp.
    const bool fresh = !f.Since("mt_StandUp", 0.5f) || !blocking;
    const int32_t state = f.I("mi_State");
    if (f.F("mf_StickMagnitude") > 0.25f)
    {
        const MATH_tdst_Vector stick = CameraStick(f);
        if (fresh && state != 1102)
        {
            f.I("mi_State") = 1102;
            fn_ResetComboState(f.hero);
            f.V("mv_StrafeDirection") = stick;
            AI_ACTSetAction(f.hero, 452);
            fn_PlayExpression(f.hero, 6, 2.0f);
        }
        else if (!fresh && state != 1103)
        {
            f.I("mi_State") = 1103;
            HeroCombat_WeaponsOff(f.hero);
            fn_ResetComboState(f.hero);
            // The guarded walk starts from zero and eases in, whereas the unguarded one above
            // starts at the full stick direction.
            f.V("mv_StrafeDirection") = {0, 0, 0};
            fn_PlayExpression(f.hero, 7, 2.0f);
            AI_ACTSetAction(f.hero, 453);
        }
        MATH_tdst_Vector& strafe = f.V("mv_StrafeDirection");
        // Closes a share of the gap to the stick that grows with frame time: 0.3 of it at 0.03
        // seconds. The cap at 1 keeps frames longer than 0.1 seconds from overshooting.
        const float k = std::min(1.0f, 10.0f * f.dt);
        strafe = Add(strafe, Scaled(Sub(stick, strafe), k));
        const float m = std::min(1.0f, Length(strafe));
        const float a = HeroCombat_f_Angle(HeroCombat_st_Sight(f.hero), strafe);
        AI_ACTResetChannels(f.hero);
        // Channels 1 ahead, 2 and 3 his left and right side, 5 back, 4
        // standing: within a quarter turn the way ahead blends into the side,
        // beyond it the side into the way back, so that the stick pointing
        // away from the target takes him away from it.
        const float turn = std::fabs(a) / HalfPi;
        // Folds the angle so that the side weight peaks at a quarter turn and falls to zero
        // straight ahead or straight back. At 135 degrees turn is 1.5 and side 0.5; with m at 0.8,
        // channels 5 and the side get 0.4 each and channel 4 gets 0.2. The weights add up to 1.
        const float side = turn <= 1.0f ? turn : 2.0f - turn;
        AI_ACTSetChannelWeight(f.hero, turn <= 1.0f ? 1 : 5, (1.0f - side) * m);
        AI_ACTSetChannelWeight(f.hero, a > 0.0f ? 2 : 3, side * m);
        AI_ACTSetChannelWeight(f.hero, 4, 1.0f - m);
        AI_ACTSetBlendMode(f.hero, 1);
        float& pace = f.F("mf_WalkPace");
        // Maps stick strength from 0.25..1 to a pace of 0..1, so 0.625 aims at 0.5, and eases
        // towards it with the same k as the direction.
        pace += (std::max(0.0f, (m - 0.25f) / 0.75f) - pace) * k;
    }
    else if (fresh && state != 1106 && !f.Item(2))
    {
        f.I("mi_State") = 1106;
        fn_ResetComboState(f.hero);
        // Frame lowers this value by 3 per second down to 5, which takes about 3.3 seconds.
        // mt_GuardStart, set below, starts the four seconds after which Leave may end a fight
        // without a target.
        f.F("mf_StanceAnimValue") = 15.0f;
        AI_ACTSetAction(f.hero, 450);
        f.F("mt_GuardStart") = f.now;
        fn_PlayExpression(f.hero, 6, 2.0f);
    }
    else if (!fresh && state != 1107)
    {
        f.I("mi_State") = 1107;
        HeroCombat_WeaponsOff(f.hero);
        fn_ResetComboState(f.hero);
        fn_PlayExpression(f.hero, 7, 2.0f);
        AI_ACTSetAction(f.hero, 451);
    }
    // Half a second after mt_ComboReset the combo step goes back to -1, unless item flag 2 is set.
    if (!f.Item(2) && f.Since("mt_ComboReset", 0.5f))
        f.I("mi_ComboStep") = -1;
}

// Tries to enter the power stance. It returns true once the track has been handed over, and Frame
// then stops; on false the frame goes on as usual.
bool StartPower(const Fight& f)
{
    const int32_t tanks = f.I("mi_PowerTanks");
    // Both counters must be full: with 3 tanks, mi_RewindCharges has to be 3 and mi_PowerUnits 6.
    // Otherwise just the existing effect is changed and nothing is spent.
    if (f.I("mi_RewindCharges") != tanks || f.I("mi_PowerUnits") != 2 * tanks)
    {
        const int32_t id = f.I("mi_PowerEffectId");
        AI_GFXSetIntParam(f.hero, id, EffectState, 5);
        AI_GFXSetIntParam(f.hero, id, EffectKind, 2);
        return false;
    }
    f.I("mi_PowerUnits") = 0;
    AI_tdst_Message m = {};
    m.i_Type = Hero_C_HurtType;
    m.i_Id = 0x200012;
    m.pst_Sender = f.hero;
    AI_MSGBroadcast(f.hero, &m);
    if (OBJ_tdst_GameObject* combat = HeroCombat_pst_Combat())
        fn_SetHeroPowerActive(combat, 1);
    if (OBJ_tdst_GameObject* gui = HeroCombat_pst_Object(HeroCombat_C_InterfaceManager))
        fn_SetInterfaceState(gui, 3);
    HeroCombat_Sound(f.hero, SoundPowerA);
    HeroCombat_Sound(f.hero, SoundPowerB);
    f.I("mi_BehaviourClass") = HeroCombat_C_ClassPower;
    f.I("mi_State") = 2301;
    f.I("mi_AttackSector") = 0;
    // Kept as a whole number of seconds, so the fifteen seconds tested in Varek_PowerStance can be
    // off by up to half a second. A start at 100.6 is stored as 101 and runs out at 116.0, after
    // 15.4 seconds.
    f.I("mi_PowerStart") = static_cast<int32_t>(std::lround(f.now));
    f.V("mv_PowerStartPosition") = HeroCombat_st_Pos(f.hero);
    f.I("mi_PowerStrikes") = 0;
    if (OBJ_tdst_GameObject* effect = HeroCombat_pst_Object(HeroCombat_C_PowerEffect))
    {
        MATH_tdst_Vector at = HeroCombat_st_Pos(f.hero);
        if (OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(effect, &at, f.hero))
            Hero_MoveToDefaultWorld(copy);
    }
    const int32_t id = AI_GFXCreateDynamic(f.hero, PowerEffectType);
    // The id is kept because later calls need it to address this effect, as the refusal at the top
    // of this function does.
    f.I("mi_PowerEffectId") = id;
    AI_GFXSetIntParam(f.hero, id, EffectKind, 2);
    AI_GFXSetIntParam(f.hero, id, EffectState, 1);
    AI_ACTSetAction(f.hero, 526);
    AI_AITrackSet(2, HeroCombat_pst_Routine(Hero_C_Key_Varek_PowerStance));
    return true;
}

// Sets mv_MoveDirection from the target, else the attack object, else the stick in certain states,
// and turns the hero towards it. Item flag 4 switches off the tracking of target and object, which
// leaves the stick.
void Facing(const Fight& f)
{
    OBJ_tdst_GameObject* target = HeroCombat_pst_Target(f.v);
    OBJ_tdst_GameObject* object = AI_ActorCodeToObject(HERO_OBJ(f.v, "mo_AttackObject"));
    const int32_t state = f.I("mi_State");
    MATH_tdst_Vector& move = f.V("mv_MoveDirection");
    OBJ_tdst_GameObject* toward = target ? target : object;
    // He turns by at most 4 radians per second: 0.2 radians in a frame of 0.05 seconds.
    const float limit = 4.0f * f.dt;
    if (toward && !f.Item(4))
    {
        // The attack object gets a fixed distance of 2, so it passes the 6 unit test wherever it
        // stands.
        const float distance = target ? Length(Sub(HeroCombat_st_Pos(target), HeroCombat_st_Pos(f.hero))) : 2.0f;
        if (distance <= 6.0f)
        {
            move = HeroCombat_st_FlatToward(f.hero, HeroCombat_st_Pos(toward));
            if (state == 1136)
            {
                MATH_tdst_Vector speed;
                AI_DYNGetSpeed(f.hero, &speed);
                const float length = Length(speed);
                MATH_tdst_Vector turned = Scaled(move, length);
                // The vertical speed is put back after the redirection, so that turning towards
                // the target does not flatten his rise or fall.
                turned.z = speed.z;
                AI_DYNSetSpeed(f.hero, &turned);
            }
            // These two states face the target at once and return before the turn limit below
            // applies.
            if (state == 1110 || state == 1111)
            {
                HeroCombat_Face(f.hero, move);
                return;
            }
        }
    }
    else if (f.F("mf_StickMagnitude") > 0.25f &&
             (state == 1112 || state == 1110 || state == 1111 ||
              (state == 1101 && AI_ACTGetCurrentAction(f.hero) >= 598 && AI_ACTGetCurrentAction(f.hero) <= 602)))
        move = CameraStick(f);
    else
        move = {0, 0, 0};
    // A zero direction gives no angle to turn by, so he keeps his facing.
    if (move.x == 0.0f && move.y == 0.0f)
        return;
    const MATH_tdst_Vector sight = HeroCombat_st_Sight(f.hero);
    const float angle = HeroCombat_f_Angle(sight, move);
    const float turn = std::clamp(angle, -limit, limit);
    f.V("mv_FacingDirection") = HeroCombat_st_Turned(sight, turn);
    HeroCombat_Face(f.hero, f.V("mv_FacingDirection"));
}

// Ends the fight on a sheathe press, on mi_HandedOver, or for lack of a target, and passes him to
// normal movement.
bool Leave(const Fight& f)
{
    // No exit is possible in the first half second after mt_StandUp, nor while item flag 1 is set
    // without flag 2, even if sheathe was pressed.
    if (!f.Since("mt_StandUp", 0.5f) || (f.Item(1) && !f.Item(2)))
        return false;
    const bool noTarget = HeroCombat_pst_Target(f.v) == nullptr;
    const int32_t state = f.I("mi_State");
    const bool pressed = f.Within(HeroCombat_C_Sheathe, 0.2f);
    // Without a target, standing in 1106 has to last four seconds, but moving in 1102 leaves
    // straight away.
    if (!((noTarget && ((state == 1106 && f.Since("mt_GuardStart", 4.0f)) || state == 1102)) || f.I("mi_HandedOver") ||
          pressed))
        return false;
    if (pressed)
    {
        AI_ACTSetSecondaryAction(f.hero, 437);
        f.I("mi_SwordInHand") = 0;
        f.I("mi_SwordInHand") = 0;
        // The category is read from the target, so this has to come before mo_CombatTarget is
        // cleared below.
        const int32_t category = HeroCombat_i_HitCategory(HeroCombat_pst_Target(f.v));
        if (category != 2 && category != 3)
            fn_SendCompanionMessage(f.hero, 341, nullptr);
    }
    // The stick carries him into movement if it is pushed past 0.25 and within a quarter turn
    // either way; otherwise he goes to mode 0.
    const bool stick = f.F("mf_StickMagnitude") > 0.25f && std::fabs(f.F("mf_StickAngle")) <= HalfPi;
    f.I("mi_MoveMode") = stick ? fn_iGetMovementActionBasedOnJoy(f.hero, f.F("mf_StickMagnitude")) : 0;
    fn_TransitionToMovement(f.hero, f.I("mi_MoveMode"), -2, 0, 0);
    HERO_OBJ(f.v, "mo_CombatTarget") = nullptr;
    HERO_OBJ(f.v, "mo_AttackObject") = nullptr;
    return true;
}

// Order matters here: each early return keeps the later steps from replacing an action that was
// just started.
int32_t Frame(const Fight& f)
{
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(f.hero, &speed);
    f.I("mi_MoveMode") = std::hypot(speed.x, speed.y) > 1.0f ? 2 : 1;
    if (f.Since("mt_AttackObjectSet", 0.5f))
        HERO_OBJ(f.v, "mo_AttackObject") = nullptr;
    // Item flag 0x10 freezes the target, with no checks on distance or obstacles while it is set.
    if (!f.Item(0x10))
        KeepTarget(f);

    if (f.I("mi_State") == 1112)
    {
        const float frame = AI_ACTGetPlayerFrame(f.hero, 0);
        const bool ground = AI_COLHasReport(f.hero, GroundReport) != 0;
        if (((frame >= 4.0f && frame <= 6.0f) || frame > 8.7f) && !ground)
            AI_DYNChangeFlags(f.hero, 0, 0x40000);
        if (AI_ANIIsMainPlayerDone(f.hero))
        {
            if (!ground)
            {
                fn_TransitionToFall(f.hero, 59, 0, 0, -2, 0, 0, 0);
                return 1000;
            }
            // On the ground, a held jump goes on into action 465 or 466 at random. Without it the
            // frame continues, so sword input or the stance can follow.
            if (f.Held(HeroCombat_C_Jump))
            {
                AI_ACTSetAction(f.hero, AI_MATHRandomInt(0, 9) < 5 ? 466 : 465);
                return 1000;
            }
            fn_SetReferenceBlendMode(f.hero, 1, 5.0f, 0);
        }
    }
    int32_t started = 0;
    fn_bStartCounterAttack(f.hero, &started);
    if (started)
        return 1000;
    // State 1131 keeps the frame to itself until a follow-up moves it to 1132. Presses up to half
    // a second old count, and attack is tested first, so it wins if both were pressed.
    if (f.I("mi_State") == 1131)
    {
        const int32_t action = AI_ACTGetCurrentAction(f.hero);
        const bool item1 = AI_ACTGetCurrentItem(f.hero) == 1;
        if (((action == 523 || action == 524) && AI_ANIIsMainPlayerDone(f.hero)) || item1)
        {
            if (f.Within(HeroCombat_C_Attack, 0.5f))
                f.I("mi_State") = 1132, AI_ACTSetAction(f.hero, 462);
            else if (item1 && f.I("mi_HasPowerItem") && f.Within(HeroCombat_C_Power, 0.5f))
                f.I("mi_State") = 1132, AI_ACTSetAction(f.hero, 463);
        }
        f.I("mi_AttackSector") = 0;
        return 1000;
    }
    if (f.Item(0x40) && f.I("mi_ChainHits") == 0)
        AI_ACTSetAction(f.hero, 577);
    const bool target = HeroCombat_pst_Target(f.v) != nullptr;
    // Guard counts just while there is a target, so losing it also lowers the guard in Stance.
    f.I("mi_Blocking") = target && f.Held(HeroCombat_C_Guard) ? 1 : 0;
    if (f.Pressed(HeroCombat_C_Power))
        f.I("mi_PowerCounterMade") = 0;
    if (!f.Held(HeroCombat_C_Power))
        f.I("mi_HeldAttackPress") = f.I("mi_PowerHeldFlag") = 0;

    const bool blocking = f.I("mi_Blocking") != 0;
    if (f.Since("mt_StandUp", 0.3f))
    {
        int32_t handled = 0;
        fn_ProcessSwordInput(f.hero, &handled, f.F("mf_StickMagnitude"), std::fabs(f.F("mf_StickAngle")));
        if (handled)
        {
            if (!blocking)
            {
                fn_PlayExpression(f.hero, 1, 0.5f);
                HeroCombat_WeaponsOff(f.hero);
                f.F("mt_LastSwordInput") = f.now;
            }
            return 1000;
        }
    }
    // Normally the stance waits until no item flag 1 is set, flag 2 is, or the animation is done.
    // While blocking, flag 0x20 lets the guard cut in sooner.
    if (f.Item(0x20) && blocking ? true : (!f.Item(1) || f.Item(2) || AI_ANIIsMainPlayerDone(f.hero)))
        Stance(f);
    const int32_t state = f.I("mi_State");
    // StartPower stands last in the condition because it changes effects even when it refuses, so
    // it must not run before the state and input tests pass.
    if ((state == 1103 || state == 1107) && f.I("mi_HasPowerItem") && f.Pressed(HeroCombat_C_PowerRelease) &&
        StartPower(f))
        return 1000;
    if (state == 1106)
    {
        float& value = f.F("mf_StanceAnimValue");
        value = std::clamp(value - 3.0f * f.dt, 5.0f, 15.0f);
        AI_ACTSetPlayerFrequency(f.hero, 0, value);
    }
    Facing(f);
    // Leave comes after Facing because it clears the target and attack object that Facing reads.
    Leave(f);
    return 1000;
}

void EndPower(const Fight& f)
{
    // The companion message needs at least three strikes.
    if (f.I("mi_PowerStrikes") > 2)
        fn_SendCompanionMessage(f.hero, 345, nullptr);
    if (OBJ_tdst_GameObject* gui = HeroCombat_pst_Object(HeroCombat_C_InterfaceManager))
        fn_SetInterfaceState(gui, 0);
    // The power flag, its effect, sound and particles, and back to the fight.
    fn_EndPowerMode(f.hero, 1);
}

Fight Current()
{
    // The values follow the field order of Fight. now and dt are both floats, so swapping them
    // would compile without complaint.
    return {AI_gpst_CurrentGameObject, Hero_pc_CurrentVars(), AI_TIMEGetTime(), AI_TIMEGetObjectFrameTime()};
}
} // namespace

int32_t Varek_SwordFight()
{
    const Fight f = Current();
    if (!f.hero || !f.v)
        return 1000;
    return Frame(f);
}

int32_t Varek_PowerStance()
{
    const Fight f = Current();
    if (!f.hero || !f.v)
        return 1000;
    const bool over = f.now - static_cast<float>(f.I("mi_PowerStart")) >= 15.0f;
    bool checkPad = f.Item(1) && !AI_ANIIsMainPlayerDone(f.hero);
    if (!f.Item(1) || AI_ANIIsMainPlayerDone(f.hero))
    {
        // When time is up, a running action with item flag 1 may still finish; the mode ends at
        // the next gap. The sheathe press below does not wait for that.
        if (over)
        {
            EndPower(f);
            return 1000;
        }
        AI_ACTSetAction(f.hero, 528);
        checkPad = true;
    }
    if (!checkPad)
        return 1000;
    if (f.Pressed(HeroCombat_C_Sheathe))
    {
        EndPower(f);
        return 1000;
    }
    fn_FadePowerParticles(f.hero);
    // A strike needs time left, 0.3 seconds since mt_LastStrike, and a press tested without the
    // time window that Within would allow.
    if (over || !f.Since("mt_LastStrike", 0.3f) || !f.Pressed(HeroCombat_C_Attack))
        return 1000;
    int32_t started = 0;
    fn_bStartPowerStrike(f.hero, &started);
    return 1000;
}

// State 1141 charges while the power input is held, and 1142 waits for the moment of the shot. A
// counter attack takes precedence over both holding and releasing.
int32_t Varek_PowerCharge()
{
    const Fight f = Current();
    if (!f.hero || !f.v)
        return 1000;
    AI_tdst_Function* fight = HeroCombat_pst_Routine(Hero_C_Key_Varek_SwordFight);
    if (f.I("mi_State") == 1141)
    {
        int32_t started = 0;
        fn_bStartCounterAttack(f.hero, &started);
        if (started)
        {
            AI_AITrackCurChange(fight);
            return 1000;
        }
        if (f.Held(HeroCombat_C_Power))
            return 1000;
        if (!f.Since("mt_PowerCharge", 0.7f))
        {
            // Released early: nothing is spent.
            f.I("mi_State") = 1106;
            AI_ACTSetAction(f.hero, 450);
            AI_AITrackCurChange(fight);
            return 1000;
        }
        // The test keeps the units from going below zero.
        if (f.I("mi_PowerUnits") >= 2)
            f.I("mi_PowerUnits") -= 2;
        if (OBJ_tdst_GameObject* item = AI_ActorCodeToObject(HERO_OBJ(f.v, "mo_PowerItem")))
        {
            const MATH_tdst_Vector scale = {3.0f, 3.0f, 3.0f};
            AI_OBJSetScale(item, &scale);
        }
        // The stamp is used again: until here it timed the charge, from now on it times the 0.35
        // seconds before the effect appears. The 0.7 second test above must therefore come first.
        f.F("mt_PowerCharge") = f.now;
        AI_ACTSetAction(f.hero, 458 | Forced);
        f.I("mi_State") = 1142;
        return 1000;
    }
    if (f.I("mi_State") == 1142 && f.Since("mt_PowerCharge", 0.35f))
    {
        if (OBJ_tdst_GameObject* effect = HeroCombat_pst_Object(HeroCombat_C_PowerEffect))
        {
            // The offset is in the hero's own axes, so it is converted to world space to follow
            // his facing.
            const MATH_tdst_Vector local = {-0.35f, -0.92f, 0.0f};
            MATH_tdst_Vector at;
            AI_MATHPointLocalToWorld(f.hero, &local, &at);
            if (OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(effect, &at, f.hero))
                Hero_MoveToDefaultWorld(copy);
        }
        // mi_State is still 1142 at this point; Stance replaces it with one of its own once the
        // fight routine runs again.
        AI_AITrackCurChange(fight);
    }
    return 1000;
}
