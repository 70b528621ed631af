// Her fights: joining and leaving combat, the aim offset on her target,
// her reaction to a hit, death, the step out of the hero's way, and the
// combat state that aims and shoots.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr uint32_t GameStateCombatOffset = 304;
constexpr uint32_t SmallTargetModel = 0x33000908;
constexpr int32_t ShotSound = static_cast<int32_t>(0xf0060039u);
constexpr int32_t ShotSoundGroup = 2;
constexpr float Pi = 3.14159265f;
constexpr float QuarterPi = 0.785398f;
constexpr float AimReach = 1.832596f; // 105 degrees
constexpr float AimCone = 0.174533f;  // 10 degrees
constexpr MATH_tdst_Vector Up = {0, 0, 1};

// Gates both registering and unregistering with the combat manager. Without a game state object,
// or with a zero there, fights run with no registration at all.
bool CombatRegistration()
{
    char* state = Tw_pc_Vars(Tw_pst_Ref(Tw_C_RefGameState));
    return state && *reinterpret_cast<int32_t*>(state + GameStateCombatOffset);
}

// The ray is a full displacement, not a direction: its length is the distance tested. True means
// the cast met nothing, so a downward ray that is clear means no ground.
bool Clear(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray)
{
    MATH_tdst_Vector f = from, r = ray;
    return !AI_COLRayCastVector(self, &f, &r, -1, 0, 0, 1);
}

MATH_tdst_Vector Flat(const MATH_tdst_Vector& v)
{
    return {v.x, v.y, 0.0f};
}
} // namespace

// The offset is written before the checks, so the caller gets a usable value even without a
// target. The model is looked up through mo_CombatTarget, which therefore has to be set before the
// call.
void fn_GetAimOffset(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target, MATH_tdst_Vector* out)
{
    *out = {0, 0, 1.0f};
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || !target)
        return;
    if (Tw_b_HasModel(TW_OBJ(v, "mo_CombatTarget"), SmallTargetModel))
        *out = {0, 0, 0.5f};
}

// The action chooses where Taweli_Combat begins: 28 enters at 5001, 79 at 5005, and any other
// action leaves the sub-state as it was. mo_CombatTarget must already be set, because the aim
// offset is taken from it here.
void fn_JoinCombat(OBJ_tdst_GameObject* companion, int32_t action)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    AI_ACTSetAction(self, action);
    TW_INT(v, "mi_BehaviourClass") = Companion_C_ClassCombat;
    TW_FLOAT(v, "mt_CombatStart") = Tw_f_Now();
    TW_FLOAT(v, "mf_AimBlend") = 0.0f;
    fn_GetAimOffset(self, TW_OBJ(v, "mo_CombatTarget"), &TW_VEC(v, "mv_AimOffset"));
    if (action == 28)
        TW_INT(v, "mi_SubState") = 5001;
    else if (action == 79)
        TW_INT(v, "mi_SubState") = 5005;
    // A refused registration is only logged; the combat state starts all the same.
    if (CombatRegistration() && !fn_RegisterCombatActor(Tw_pst_Ref(Tw_C_RefCombatManager), self, 2))
        EmptyRoutine("Unable to join combat");
    AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_Combat));
}

void fn_LeaveCombat(OBJ_tdst_GameObject* companion, int32_t action)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    TW_OBJ(v, "mo_CombatTarget") = nullptr;
    // The argument order differs from fn_RegisterCombatActor: here the 2 comes before the object.
    if (CombatRegistration())
        fn_UnregisterCombatActor(Tw_pst_Ref(Tw_C_RefCombatManager), 2, guard.pst_Object);
    fn_ReturnToBehaviour(guard.pst_Object, action);
}

// The class test lets death happen once: a second call returns before the camera message and the
// unregistering. A negative action keeps the current animation, and -2 also sends the camera a 1
// in place of 0.
void fn_Die(OBJ_tdst_GameObject* companion, int32_t action)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || TW_INT(v, "mi_BehaviourClass") == Companion_C_ClassDead)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    if (OBJ_tdst_GameObject* camera = Tw_pst_Ref(Tw_C_RefCamera))
    {
        MATH_tdst_Vector at = Tw_st_Pos(self), sight = Tw_st_Sight(self);
        AI_MSGSendFull(camera, 120, self, nullptr, &at, &sight, 0.0f, 0.0f, action == -2 ? 1 : 0, 0);
    }
    if (CombatRegistration())
        fn_UnregisterCombatActor(Tw_pst_Ref(Tw_C_RefCombatManager), 2, self);
    TW_FLOAT(v, "mt_DeathTime") = Tw_f_Now();
    TW_INT(v, "mi_BehaviourClass") = Companion_C_ClassDead;
    if (action >= 0)
        AI_ACTSetAction(self, action);
    AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_Dead));
    AI_SNDStopVoices();
}

void fn_ReactToHit(OBJ_tdst_GameObject* companion, AI_tdst_Message* message)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || !message)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    // Done before the test for death, so a hit on her when she is already dead still hides the
    // object at this bone.
    if (OBJ_tdst_GameObject* held = AI_ACTGetBone(self, 2))
        AI_OBJSetHidden(held, 1);
    if (TW_INT(v, "mi_BehaviourClass") == Companion_C_ClassDead)
        return;
    OBJ_tdst_GameObject* attacker = message->pst_Sender;
    const bool byHero = attacker && attacker == Tw_pst_Hero();
    const MATH_tdst_Vector here = Tw_st_Pos(self), sight = Tw_st_Sight(self);
    // Without a sender her own sight stands in, which gives an angle of 0 and so the reaction for
    // a hit from the front.
    MATH_tdst_Vector toAttacker = attacker ? Flat(Sub(Tw_st_Pos(attacker), here)) : sight;
    AI_MATHVecNormalizeXY(&toAttacker);
    const float a = AI_MATHVecAngleSigned(&sight, &toAttacker, &Up);
    int32_t& life = TW_INT(v, "mi_LifePoints");
    if (life > 0)
    {
        if (!byHero && Tw_f_Now() - TW_FLOAT(v, "mt_LastPainVoice") >= 1.0f)
        {
            const int32_t line = life == 5 ? 34 : (life == 4 ? 35 : (life == 3 || life == 2 ? 36 : -1));
            if (line >= 0)
                Tw_Say(self, v, line, 2, 1.0f);
            TW_FLOAT(v, "mt_LastPainVoice") = Tw_f_Now();
        }
        // From 3 life points down, about half the hits not from the hero are tried as a dodge,
        // provided autonomy is allowed. This branch takes no life point.
        if (life <= 3 && AI_MATHRandomFloat(0.0f, 1.0f) > 0.5f && TW_INT(v, "mi_AutonomyAllowed") && !byHero)
        {
            const MATH_tdst_Vector raised = Add(here, {0, 0, 1.0f});
            const MATH_tdst_Vector side = Unit(Cross(Up, sight));
            int32_t dodge = -1;
            // Tries backwards first, then the two sides, and the first free way wins. Each ray
            // starts half a unit out from her and runs 2 units, so the way must be free to 2.5
            // units.
            if (Clear(self, Sub(raised, Scaled(sight, 0.5f)), Scaled(sight, -2.0f)))
                dodge = 71;
            else if (Clear(self, Add(raised, Scaled(side, 0.5f)), Scaled(side, 2.0f)))
                dodge = 72;
            else if (Clear(self, Sub(raised, Scaled(side, 0.5f)), Scaled(side, -2.0f)))
                dodge = 73;
            if (dodge >= 0)
            {
                AI_ACTSetAction(self, dodge);
                // Taweli_Combat leaves 5006 for 5005 once the action lets it go on, so a dodge and
                // a hit reaction both end in the waiting stance.
                TW_INT(v, "mi_SubState") = 5006;
            }
        }
        else
        {
            life--;
            TW_FLOAT(v, "mt_LastLifeChange") = Tw_f_Now();
            const float size = std::fabs(a);
            // Front and back share action 33: within 45 degrees of straight ahead or straight
            // behind. An angle of 3.0 gives 3.0 + 0.785 > 3.14 and so 33; 1.2 gives 34 and -1.2
            // gives 35.
            AI_ACTSetAction(self, size < QuarterPi || size + QuarterPi > Pi ? 33 : (a > 0.0f ? 34 : 35));
            TW_FLOAT(v, "mf_AlertTime") = 1.0f;
            TW_INT(v, "mi_SubState") = 5006;
        }
    }
    // Outside the block above, so a hit that arrives with life already at 0 also leads to death.
    // The death action then replaces the reaction just set.
    if (life <= 0)
    {
        if (byHero)
            AI_SNDPlayVoice(attacker, TW_INT(v, "mi_VoiceList"), 26, 2, 3.0f);
        fn_Die(self, 75);
    }
}

void fn_StepAsideFromHero(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    if (!v || !hero || TW_INT(v, "mi_BehaviourClass") == Companion_C_ClassDead || !TW_INT(v, "mi_AutonomyAllowed"))
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    const int32_t action = AI_ACTGetCurrentAction(self);
    // 95 is the action this routine itself starts, so repeated calls while the hero stays close do
    // not restart the step.
    if (action == 2 || action == 89 || action == 95)
        return;
    const MATH_tdst_Vector here = Tw_st_Pos(self);
    MATH_tdst_Vector d = Flat(Sub(Tw_st_Pos(hero), here));
    AI_MATHVecNormalizeXY(&d);
    const MATH_tdst_Vector side = Unit(Cross(Up, d));
    // Straight away from the hero is tried first, then the two sides. If none of them passes, she
    // stays where she is.
    for (const MATH_tdst_Vector& c : {Scaled(d, -1.0f), side, Scaled(side, -1.0f)})
    {
        const MATH_tdst_Vector from = Add(Add(here, Scaled(c, 0.41f)), {0, 0, 0.75f});
        const MATH_tdst_Vector ray = Scaled(c, 1.5f);
        // The way must be free to 1.91 units (0.41 + 1.5), and there must be ground at its end.
        // The downward ray starts 0.75 above her position and is 1.5 long, so a drop of more than
        // 0.75 rules the direction out.
        if (!Clear(self, from, ray) || Clear(self, Add(from, ray), {0, 0, -1.5f}))
            continue;
        TW_VEC(v, "mv_TurnStartSight") = Tw_st_Sight(self);
        // She faces opposite to the way she moves, so stepping straight away from the hero keeps
        // her looking at him.
        TW_VEC(v, "mv_WantedSight") = Scaled(c, -1.0f);
        AI_ACTSetAction(self, 95);
        TW_FLOAT(v, "mt_StepAsideStart") = Tw_f_Now();
        TW_INT(v, "mi_StepAsideTurn") = 1;
        return;
    }
}

// ---- the combat state ---------------------------------------------------------

namespace
{
// What one run of Taweli_Combat works with, read once at its start. The target is a copy: code
// that clears mo_CombatTarget during the run must clear it here too if later steps are to see the
// change.
struct Combat
{
    OBJ_tdst_GameObject* self;
    char* v;
    OBJ_tdst_GameObject* target;
    MATH_tdst_Vector here;
};

// A flat direction of unit length, or zero without a target or with one exactly above, below or at
// her position. Users must test for zero before turning her by it.
MATH_tdst_Vector WantedSight(const Combat& c)
{
    if (!c.target)
        return {0, 0, 0};
    MATH_tdst_Vector d = Flat(Sub(Tw_st_Pos(c.target), c.here));
    if (!Tw_b_IsZero(d))
        AI_MATHVecNormalizeXY(&d);
    return d;
}

bool MayNotFight(char* v)
{
    return !TW_INT(v, "mi_CombatAllowed") || TW_INT(v, "mi_FarFromHero");
}

// The priority is read from the buffer of the object in the current slot. SCR_pVarAt gives null
// for an index outside the row, so a slot number of -1, like an empty slot, yields 0.
int32_t ServedPriority(char* v)
{
    Ptr32<OBJ_tdst_GameObject>* slot =
        SCR_pVarAt<Ptr32<OBJ_tdst_GameObject>>(v, TwVar("mo_InteractionSlots"), TW_INT(v, "mi_CurrentSlot"));
    char* vars = slot && *slot ? Tw_pc_Vars(*slot) : nullptr;
    return vars ? SIDE_INT(vars, "mi_Priority") : 0;
}

// Speed grows in steps with the distance: 2 units give 10, 5 give 20, 15 give 30 and 25 give 60. A
// distance exactly on a limit takes the faster step.
float ShotSpeed(float distance)
{
    return distance < 3.0f ? 10.0f : (distance < 10.0f ? 20.0f : (distance < 20.0f ? 30.0f : 60.0f));
}

// Needs a target, which Aim has made sure of. Without a projectile, or when the copy fails,
// nothing flies, but the action and sub-state still move on, so the fight does not stall.
void Shoot(const Combat& c, MATH_tdst_Vector& aim, int32_t aimAction)
{
    char* v = c.v;
    OBJ_tdst_GameObject* self = c.self;
    const float distance = Tw_f_Distance(c.here, Tw_st_Pos(c.target));
    const MATH_tdst_Vector offset = TW_VEC(v, "mv_AimOffset");
    MATH_tdst_Vector shot = Sub(Add(aim, offset), Add(c.here, {0, 0, 1.5f}));
    // The vector is stretched to at least 7 units: one of 3 units keeps its direction and becomes
    // 7 long. A zero vector has no direction to keep, so her sight is used.
    if (Length(shot) < 7.0f)
        shot = Scaled(Unit(Tw_b_IsZero(shot) ? Tw_st_Sight(self) : shot), 7.0f);
    // Only now does the aim itself take the offset, because the shot vector above has already
    // added it. The message below sends the shifted point.
    aim = Add(aim, offset);
    OBJ_tdst_GameObject* hand = AI_ACTGetBone(self, 2);
    if (hand)
        AI_OBJSetHidden(hand, 1);
    MATH_tdst_Vector from = hand ? Tw_st_Pos(hand) : Add(c.here, {0, 0, 1.5f});
    if (OBJ_tdst_GameObject* projectile = Tw_pst_Ref(Tw_C_RefProjectile))
        if (OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(projectile, &from, self))
        {
            AI_OBJSetSightAndUp(copy, &shot, &Up);
            MATH_tdst_Vector flight = {ShotSpeed(distance), 25.0f, 15.0f};
            AI_MSGSendFull(copy, 2, self, c.target, &flight, &aim, 15.0f, 0.2f, 500, 0);
            AI_SNDPlay(copy, ShotSoundGroup, ShotSound);
        }
    AI_ACTSetChannelFlags(self, 1, 1, 1);
    AI_ACTSetChannelFlags(self, 2, 1, 1);
    // Each aim action has its shot 10 higher, so 110 to 113 become 120 to 123. Sub-state 5003
    // later undoes the channel flags set here.
    AI_ACTSetAction(self, aimAction + 10);
    TW_INT(v, "mi_SubState") = 5003;
    TW_INT(v, "mi_AimTurn") = 0;
}

// Sub-state 5002: blend the aim by the angle to the aim point and shoot.
// False when the run ends here.
bool Aim(Combat& c, MATH_tdst_Vector& aim)
{
    char* v = c.v;
    OBJ_tdst_GameObject* self = c.self;
    if (!c.target || c.target == self)
    {
        AI_ACTSetAction(self, 79);
        TW_INT(v, "mi_SubState") = 5005;
        return false;
    }
    if (MayNotFight(v))
    {
        fn_LeaveCombat(self, 79);
        return false;
    }
    const MATH_tdst_Vector sight = Tw_st_Sight(self);
    const MATH_tdst_Vector shoulder = Add(Add(c.here, {0, 0, 1.25f}), Scaled(sight, 0.2f));
    const MATH_tdst_Vector vector = Sub(Add(aim, TW_VEC(v, "mv_AimOffset")), shoulder);
    MATH_tdst_Vector& aimSight = TW_VEC(v, "mv_AimSight");
    // Zero marks an aim not yet begun and is replaced at once. After that the aim follows by ten
    // times the frame time, about a sixth of the way per frame at 60 frames a second.
    if (Tw_b_IsZero(aimSight))
        aimSight = vector;
    else
    {
        MATH_tdst_Vector turned;
        AI_MATHVecSlerp(&aimSight, &vector, AI_TIMEGetObjectFrameTime() * 10.0f, &turned);
        aimSight = turned;
    }
    const bool up = aimSight.z > 0.0f;
    const MATH_tdst_Vector flat = Flat(aimSight);
    const MATH_tdst_Vector axisY = {0, 1, 0};
    float yaw = -AI_MATHVecAngleSigned(&sight, &flat, &Up);
    // Only the size of this angle is used; whether the aim goes up or down comes from aimSight.z.
    const float pitch = AI_MATHVecAngleSigned(&aimSight, &flat, &axisY);
    const float Y = std::fabs(yaw), P = std::fabs(pitch);
    const bool turning = TW_INT(v, "mi_AimTurn") != 0;
    int32_t action = -1;
    if (Y < AimReach)
    {
        float s = 0.0f, w = 0.0f;
        bool firstToS;
        // The larger angle picks the action: 110 or 111 for up or down, 112 or 113 for the sides.
        // w is the total weight, full from 45 degrees, and s is the larger angle's share of it.
        // With P 0.6 and Y 0.2, w is 0.76 and s is 0.8 / 1.2 of that, 0.51, leaving 0.25 for the
        // other channel.
        if (P > Y)
        {
            action = up ? 110 : 111;
            w = std::min(P, QuarterPi) / QuarterPi;
            s = (P + Y) / (2.0f * P) * w;
            firstToS = yaw < 0.0f;
        }
        else
        {
            action = yaw < 0.0f ? 112 : 113;
            if (yaw < 0.0f)
                yaw = -yaw;
            w = std::min(std::fabs(yaw), QuarterPi) / QuarterPi;
            // Both angles can be 0 here, when the aim is dead ahead, so the division needs the
            // test. In the branch above P is larger than Y and cannot be 0.
            s = Y > 0.0f ? (P + Y) / (2.0f * Y) * w : 0.0f;
            firstToS = up;
        }
        AI_ACTSetAction(self, action);
        AI_ACTSetChannelWeight(self, 1, firstToS ? s : w - s);
        AI_ACTSetChannelWeight(self, 2, firstToS ? w - s : s);
        // Past 45 degrees to the side blending is not enough and the body turns as well.
        // TurnToTarget carries the turn out from the start sight and time stored here; the flag
        // keeps it from being started again each frame.
        if (Y > QuarterPi && !turning)
        {
            TW_INT(v, "mi_AimTurn") = 1;
            MATH_tdst_Vector wanted = flat;
            AI_MATHVecNormalizeXY(&wanted);
            TW_VEC(v, "mv_WantedSight") = wanted;
            TW_VEC(v, "mv_TurnStartSight") = Flat(sight);
            TW_FLOAT(v, "mt_AimTurnStart") = Tw_f_Now();
            AI_ACTSetSecondaryAction(self, 124);
        }
    }
    else if (!turning)
    {
        // Past 105 degrees no blend is tried. Returning false also skips TrackAim and TurnToTarget
        // for this run.
        AI_ACTSetAction(self, 29);
        return false;
    }
    // The flag is read again because a turn may have begun just above. Nothing is fired while
    // turning, and a negative action means no aim was set in this run.
    if (TW_INT(v, "mi_AimTurn") || action < 0)
        return true;
    const float since = Tw_f_Now() - TW_FLOAT(v, "mt_CombatStart");
    const bool near = Tw_f_Distance(c.here, Tw_st_Pos(c.target)) < 3.0f;
    // The hero is shot at without delay. Any other target must be within 10 degrees sideways and
    // waits 5.5 s from mt_CombatStart, or 2.75 s when nearer than 3 units.
    if (c.target == Tw_pst_Hero() || (Y < AimCone && (since >= 5.5f || (near && since >= 2.75f))))
        Shoot(c, aim, action);
    return true;
}

void TrackAim(const Combat& c)
{
    char* v = c.v;
    const int32_t sub = TW_INT(v, "mi_SubState");
    // Sub-states 5002 and 5003 are left out because Aim has set the weights of both channels
    // there, and writing them here would spoil its blend.
    if (!AI_ACTIsChannelUsed(c.self, 1) || TW_INT(v, "mi_AimTurn") || sub == 5002 || sub == 5003 || !c.target ||
        c.target == c.self)
        return;
    const MATH_tdst_Vector d = Sub(Add(Tw_st_Pos(c.target), TW_VEC(v, "mv_AimOffset")), Add(c.here, {0, 0, 1.5f}));
    const float horizontal = Length(Flat(d));
    float a = std::atan2(d.z, horizontal);
    // The height angle is held to 60 degrees either way and scaled to -1 to 1, so 30 degrees
    // upward gives 0.5. Positive values drive channel 1, negative ones channel 2.
    a = std::clamp(a, -1.047198f, 1.047198f) / 1.047198f;
    float& blend = TW_FLOAT(v, "mf_AimBlend");
    blend = AI_MATHLerp(blend, a, AI_TIMEGetObjectFrameTime() * 10.0f);
    if (blend > 0.0f)
        AI_ACTSetChannelWeight(c.self, 1, blend);
    else
        AI_ACTSetChannelWeight(c.self, 2, -blend);
}

void TurnToTarget(const Combat& c)
{
    char* v = c.v;
    OBJ_tdst_GameObject* self = c.self;
    TW_VEC(v, "mv_WantedSight") = WantedSight(c);
    if (!(AI_ACTGetCurrentItemFlags(self) & 2) && !Tw_b_IsZero(TW_VEC(v, "mv_WantedSight")))
    {
        MATH_tdst_Vector turned;
        AI_MATHVecSlerp(&TW_VEC(v, "mv_Sight"), &TW_VEC(v, "mv_WantedSight"), AI_TIMEGetObjectFrameTime() * 10.0f,
                        &turned);
        if (!Tw_b_IsZero(turned))
        {
            TW_VEC(v, "mv_Sight") = turned;
            AI_OBJSetSightAndUp(self, &turned, &Up);
        }
    }
    if (!TW_INT(v, "mi_AimTurn"))
        return;
    // The turn lasts 0.533 s. It is applied after the gradual turning above, so while it runs its
    // direction is the one that stays on the object.
    const float t = (Tw_f_Now() - TW_FLOAT(v, "mt_AimTurnStart")) / 0.533f;
    const MATH_tdst_Vector from = TW_VEC(v, "mv_TurnStartSight"), to = TW_VEC(v, "mv_WantedSight");
    if (t > 1.0f)
    {
        if (!Tw_b_IsZero(to))
            AI_OBJSetSightAndUp(self, &to, &Up);
        // Clearing the flag lets Aim fire again.
        TW_INT(v, "mi_AimTurn") = 0;
    }
    else if (!Tw_b_IsZero(from) && !Tw_b_IsZero(to))
    {
        MATH_tdst_Vector between;
        AI_MATHVecLerp(&from, &to, t, &between);
        // Halfway between two opposite directions the blend can be zero, which is no usable sight;
        // that frame is passed over.
        if (!Tw_b_IsZero(between))
            AI_OBJSetSightAndUp(self, &between, &Up);
    }
}
} // namespace

// Sub-states run 5001 (choose), 5002 (aim), 5003 (after the shot) and back to 5001. 5005 waits
// with or without a target, and 5006 leads there after a hit or dodge. The sub-state moves on only
// when the current action allows, while aim tracking and turning go on in between.
int32_t Taweli_Combat()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    if (AI_AIEvery11Frames(self) && AI_AIEvery5Frames(self))
        fn_SetFaceAction(self, AI_MATHRandomFloat(0.0f, 1.0f) < 0.5f ? 9 : 10);
    Combat c{self, v, TW_OBJ(v, "mo_CombatTarget"), TW_VEC(v, "mv_Position")};
    if (OBJ_tdst_GameObject* hero = Tw_pst_Hero())
    {
        const MATH_tdst_Vector d = Sub(Tw_st_Pos(hero), c.here);
        int32_t missing = 0;
        // 225 is 15 squared, which spares a square root. The ground is tested only with the hero
        // within 15 units, and only on some frames.
        if (Dot(d, d) < 225.0f && AI_AIEvery11Frames(self) && AI_AIEveryOtherFrame(self))
        {
            fn_bIsGroundMissing(self, &missing);
            if (missing)
            {
                fn_StartAirborne(self, 20, 0, 0);
                return 1000;
            }
        }
    }
    TW_FLOAT(v, "mf_AlertTime") = 1.0f;
    MATH_tdst_Vector aim = Scaled(TW_VEC(v, "mv_Sight"), 10.0f);
    if (c.target && c.target != self)
    {
        MATH_tdst_Vector speed = {0, 0, 0};
        AI_DYNGetSpeed(c.target, &speed);
        const MATH_tdst_Vector at = Tw_st_Pos(c.target);
        fn_GetInterceptPoint(self, &aim, &c.here, &at, 40.0f, &speed);
    }
    TW_VEC(v, "mv_WantedSight") = WantedSight(c);
    if (OBJ_tdst_GameObject* marker = Tw_pst_Ref(Tw_C_RefMarker))
        AI_OBJSetPos(marker, &aim);

    if (!(AI_ACTGetCurrentItemFlags(self) & 1) || AI_ANIIsMainPlayerDone(self))
    {
        int32_t& sub = TW_INT(v, "mi_SubState");
        switch (sub)
        {
        case 5001:
            TW_FLOAT(v, "mt_CombatStart") = Tw_f_Now();
            // The hero is not kept as a target here. Both the variable and the run's copy are
            // cleared, so the test below sends her to 5005.
            if (c.target && c.target == Tw_pst_Hero())
                TW_OBJ(v, "mo_CombatTarget") = nullptr, c.target = nullptr;
            if (c.target)
            {
                sub = 5002;
                AI_ACTSetAction(self, AI_MATHRandomFloat(0.0f, 1.0f) < 0.5f ? 31 : 83);
            }
            else
            {
                AI_ACTSetAction(self, 79);
                sub = 5005;
                return 1000;
            }
            break;
        case 5002:
            if (!Aim(c, aim))
                return 1000;
            break;
        case 5003:
            AI_ACTSetChannelFlags(self, 1, 0, 0);
            AI_ACTSetChannelFlags(self, 2, 0, 0);
            // Zero makes the next Aim start straight at the target instead of easing over from the
            // last shot's direction.
            TW_VEC(v, "mv_AimSight") = {0, 0, 0};
            sub = 5001;
            if (MayNotFight(v))
            {
                fn_LeaveCombat(self, 79);
                return 1000;
            }
            if (ServedPriority(v) > 200)
                fn_LeaveCombat(self, 79);
            TW_INT(v, "mi_AimTurn") = 0;
            return 1000;
        case 5005:
            if (MayNotFight(v))
            {
                fn_LeaveCombat(self, 2);
                return 1000;
            }
            if (!c.target || ServedPriority(v) > 200)
            {
                const float notice = TW_FLOAT(v, "mt_LastCombatNotice");
                // -1 means no notice is being waited out, so she leaves at once. Otherwise she
                // stays 3 s after the notice: one at 20 s holds her until 23.
                if (notice == -1.0f || Tw_f_Now() - notice >= 3.0f)
                {
                    fn_LeaveCombat(self, 2);
                    TW_FLOAT(v, "mt_LastCombatNotice") = -1.0f;
                }
            }
            else if (c.target == self || fn_bIsScriptedPathActive(Tw_pst_Ref(Tw_C_RefGlobal)))
            {
                AI_ACTSetAction(self, 104);
                return 1000;
            }
            else
            {
                AI_ACTSetAction(self, 28);
                // Going straight to 5002 leaves mt_CombatStart alone, so time spent waiting or
                // recovering from a hit counts towards the delay before a shot. Only 5001 and
                // fn_JoinCombat restart it.
                sub = 5002;
            }
            break;
        case 5006:
            AI_ACTSetAction(self, 79);
            sub = 5005;
            break;
        default:
            break;
        }
    }
    TrackAim(c);
    TurnToTarget(c);
    return 1000;
}
