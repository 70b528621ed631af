// The thrown projectile: a launch message, a straight, ballistic or curved
// flight, one hurt message to the first actor it reaches, then an end state.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "EnemyModels.h"
#include "SornManKeys.h"
#include "SornManPrivate.h"
#include "ThrownProjectileVars.h"

#include <algorithm>
#include <cmath>

namespace
{
// These give a reference into the variable block, so they can be read and assigned alike. They
// need a local named v in scope. The optional second argument is the index for variables that are
// arrays.
#define TP_INT(name, ...) SM_Ref<int32_t>(v, Projectile_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define TP_FLOAT(name, ...) SM_Ref<float>(v, Projectile_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define TP_VEC(name, ...) SM_Ref<MATH_tdst_Vector>(v, Projectile_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define TP_OBJ(name, ...) SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, Projectile_Var(name) __VA_OPT__(, ) __VA_ARGS__)

// Set by Projectile_TakeLaunch from the message id: 500 is straight, 501 ballistic, and what is
// left becomes the curve. Launch and Flight both branch on it, so a new mode has to be handled in
// both.
constexpr int32_t FlightStraight = 0;
constexpr int32_t FlightBallistic = 1;
constexpr int32_t FlightCurve = 2;
// Used for adding and for removing the listener; the two must match or the removal routine stays
// registered.
constexpr int32_t RemovalCallback = 6;
constexpr float DefaultBallisticSpeed = 20.0f;
// The collection writes at most this many objects.
constexpr int32_t CollectedMax = 255;

AI_tdst_Function* Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

// Shape, particles and collision of the flight, on or off.
void ShowFlight(OBJ_tdst_GameObject* self, char* v, bool on)
{
    // Remembers whether a shape bone was really found. If one was, only the bones are switched and
    // the object's own hidden state is left alone; otherwise the whole object is hidden or shown.
    // A bone number of zero marks an unused slot.
    bool bones = false;
    for (uint32_t i = 0; i < 2; i++)
        if (TP_INT("mi_ShapeBones", i))
            if (OBJ_tdst_GameObject* part = AI_ACTGetBone(self, TP_INT("mi_ShapeBones", i)))
            {
                AI_OBJSetHidden(part, on ? 0 : 1);
                bones = true;
            }
    if (!bones)
        AI_OBJSetHidden(self, on ? 0 : 1);
    for (uint32_t i = 0; i < 2; i++)
        if (TP_INT("mi_ParticleBones", i))
            if (OBJ_tdst_GameObject* g = AI_ACTGetBone(self, TP_INT("mi_ParticleBones", i)))
                AI_OBJGeneratorSetFlags(g, on ? 0 : 1, on ? 1 : 0);
}

// Ends the flight after a hit or at full range and goes to end state B without looking at
// mi_EndStateB. The zones go off first, so nothing more is met while the end state plays.
void EndFlight(OBJ_tdst_GameObject* self)
{
    AI_COLActivateZones(self, 0, -1);
    AI_AITrackSet(2, Routine(SornMan_C_Key_ProjectileEndB));
}

// The speed that reaches the point in t seconds under the downward force g.
MATH_tdst_Vector BallisticSpeed(const MATH_tdst_Vector& from, const MATH_tdst_Vector& to, float g, float t)
{
    // Written as a negation so that a NaN time is caught together with zero and negative ones. The
    // result is then no speed at all instead of a division by zero.
    if (!(t > 0.0f))
        return {0, 0, 0};
    const MATH_tdst_Vector d = SM_st_Sub(to, from);
    // Height after t is vz * t - g * t * t / 2, solved for vz. For a point 10 away on x at the
    // same height, with g = 10 and t = 2, the speed is (5, 0, 10): after 2 it has covered 10 on x,
    // and 20 up minus 20 down on z.
    return {d.x / t, d.y / t, d.z / t + 0.5f * g * t};
}

void Hurt(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* victim)
{
    // The message names the projectile as sender, not the thrower, and carries the victim's own
    // position as the place of the hit.
    MATH_tdst_Vector at = SM_st_Pos(victim);
    MATH_tdst_Vector zero = {0, 0, 0};
    AI_MSGSendFull(victim, 1, self, nullptr, &at, &zero, TP_FLOAT("mf_Damage"), 0.0f, Projectile_C_HurtId, 0);
}
} // namespace

// The launch messages' sender is the thrower.
void Projectile_TakeLaunch(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message& m)
{
    TP_OBJ("mo_Thrower") = m.pst_Sender;
    switch (m.i_Id)
    {
    case 500:
        TP_INT("mi_FlightMode") = FlightStraight;
        // Vector A is no direction here but three numbers: the speed, the gravity, and the
        // distance after which that gravity sets in.
        TP_FLOAT("mf_StraightSpeed") = m.st_VectorA.x;
        TP_FLOAT("mf_Gravity") = m.st_VectorA.y;
        TP_FLOAT("mf_GravityAfter") = m.st_VectorA.z;
        TP_INT("mi_ThrownByFighter") = 1;
        break;
    case 501:
        TP_INT("mi_FlightMode") = FlightBallistic;
        TP_VEC("mv_TargetPoint") = m.st_VectorB;
        TP_FLOAT("mf_Gravity") = m.f_ValueA;
        // A time of -1 asks Launch to work the time out from the distance.
        TP_FLOAT("mf_FlightTime") = m.f_ValueB;
        TP_INT("mi_ThrownByFighter") = 1;
        break;
    default: {
        TP_INT("mi_FlightMode") = FlightCurve;
        TP_VEC("mv_TargetPoint") = m.st_VectorB;
        TP_FLOAT("mf_Gravity") = m.f_ValueA;
        TP_FLOAT("mf_FlightTime") = m.f_ValueB;
        OBJ_tdst_GameObject* sender = m.pst_Sender;
        // Only this kind of launch looks at the sender's model; the other two set the flag
        // outright.
        TP_INT("mi_ThrownByFighter") =
            SM_b_HasModel(sender, Enemy_C_ModelSornMan) || SM_b_HasModel(sender, Enemy_C_ModelCompanion) ? 1 : 0;
        TP_INT("mi_LaunchFlags") = m.i_Param;
        const MATH_tdst_Vector pos = SM_st_Pos(self);
        const MATH_tdst_Vector d = SM_st_Sub(TP_VEC("mv_TargetPoint"), pos);
        float length = SM_f_Length(d);
        if (length < Projectile_C_MinCurveLength)
        {
            // A direction is needed to aim further: at the point itself,
            // the throw keeps its sight.
            const MATH_tdst_Vector dir = length > 0.0f ? SM_st_Scale(d, 1.0f / length) : SM_st_Sight(self);
            // A target closer than the minimum is moved out along the same line until it lies
            // exactly at the minimum, so that the curve has some length to run over.
            TP_VEC("mv_TargetPoint") = SM_st_Add(pos, SM_st_Scale(dir, Projectile_C_MinCurveLength));
            length = Projectile_C_MinCurveLength;
        }
        TP_FLOAT("mf_FlightLength") = length;
        // On a curve this value is no duration: Launch adds it to the height of the control point,
        // so it sets how high the arc goes. Zero asks for a default that grows with the root of
        // the length, for example 25 gives 5 * 0.2 = 1.
        if (TP_FLOAT("mf_FlightTime") == 0.0f)
            TP_FLOAT("mf_FlightTime") = std::sqrt(length) * 0.2f;
        // Zero in x or y means the message does not set that value, and the range or speed already
        // stored stays in force.
        if (m.st_VectorA.x != 0.0f)
            TP_FLOAT("mf_MaxTravel") = m.st_VectorA.x;
        if (m.st_VectorA.y != 0.0f)
            TP_FLOAT("mf_Speed") = m.st_VectorA.y;
        break;
    }
    }
    // Track 2 carries the state of the projectile. The flight starts from the values stored above,
    // so they have to be complete before this switch.
    AI_AITrackSet(2, Routine(SornMan_C_Key_ThrownProjectile_Launch));
}

// Track 0 listens for messages while track 2 runs launch, flight and end states, so a recall or
// end message gets through at any stage.
int32_t ThrownProjectile_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    AI_AITrackSet(0, Routine(SornMan_C_Key_ThrownProjectile_Messages));
    AI_AIAddListener(self, self, RemovalCallback, Routine(SornMan_C_Key_ProjectileRemoved));
    return AI_C_Code_CompiledEnd;
}

int32_t ThrownProjectile_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Each waiting message in turn, oldest first.
    AI_tdst_Message waiting[AI_C_MessageBoxSize];
    // The messages are copied out and the box is cleared before any of them is handled, since
    // handling one can run the removal routine. The copy stops at the size of the array. If
    // several of them switch track 2, the last one wins.
    int32_t n = 0;
    for (; n < AI_MSGGetCount(self) && n < static_cast<int32_t>(AI_C_MessageBoxSize); n++)
        waiting[n] = *AI_MSGGetMessage(self, n);
    AI_MSGClearBox(self);
    for (int32_t i = 0; i < n; i++)
    {
        const AI_tdst_Message& m = waiting[i];
        if (m.i_Type == Projectile_C_OwnerType)
        {
            // A missing owner is only reported. The launch still goes ahead and then flies to the
            // target point already stored.
            if (!m.pst_Object)
                SM_Report("AI Error: projectile owner missing", self);
            TP_OBJ("mo_Owner") = m.pst_Object;
            AI_AITrackSet(2, Routine(SornMan_C_Key_ThrownProjectile_Launch));
        }
        else if (m.i_Type == 2 && (m.i_Id == 500 || m.i_Id == 501 || m.i_Id == 502))
            Projectile_TakeLaunch(self, v, m);
        else if (m.i_Type == Projectile_C_Msg_End.i_Type && m.i_Id == Projectile_C_Msg_End.i_Id)
        {
            // The listener comes off before the routine is executed by hand, so that the removal
            // itself does not run it a second time.
            AI_tdst_Function* removed = Routine(SornMan_C_Key_ProjectileRemoved);
            AI_AIRemoveListener(self, self, RemovalCallback, removed);
            // Any other code than the normal end is passed up at once and the remaining messages
            // are dropped, because the object may no longer be there to handle them.
            const int32_t code = AI_AIExecute(removed);
            if (code != AI_C_Code_CompiledEnd)
                return code;
        }
        else if (m.i_Type == Projectile_C_Msg_Recall.i_Type && m.i_Id == Projectile_C_Msg_Recall.i_Id)
        {
            // A recall hides shape and particles and notes the time before track 2 changes, so the
            // recalled state starts with both in place.
            ShowFlight(self, v, false);
            if (TP_INT("mi_Trails"))
                AI_MDFEnableByType(self, 9, -1, 1);
            TP_FLOAT("mt_Recalled") = SM_f_Now();
            AI_AITrackSet(2, Routine(SornMan_C_Key_ProjectileRecalled));
        }
    }
    return AI_C_Code_CompiledEnd;
}

// Turns the stored launch values into motion: forces by mode, detaching, the final target with
// owner and scatter, then the speed or the curve. Zones and shape are switched on last. The order
// matters, as the later steps compute from the final target and the start position.
int32_t ThrownProjectile_Launch()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t mode = TP_INT("mi_FlightMode");
    MATH_tdst_Vector zero = {0, 0, 0};
    AI_DYNChangeFlags(self, 0x20004, 0);
    if (mode == FlightStraight)
    {
        // Forward is the negative y axis of the object, so a speed of 30 is (0, -30, 0) in local
        // terms. Flight moves the same way once a curve has ended.
        MATH_tdst_Vector local = {0, -TP_FLOAT("mf_StraightSpeed"), 0};
        MATH_tdst_Vector speed = zero;
        AI_MATHVecLocalToWorld(self, &local, &speed);
        AI_DYNSetSpeed(self, &speed);
        AI_DYNSetForce(self, &zero);
    }
    else if (mode == FlightBallistic)
    {
        // Gravity is stored as a positive number and turned downward here. BallisticSpeed gets the
        // same value; if the two differed, the throw would miss its point.
        MATH_tdst_Vector down = {0, 0, -TP_FLOAT("mf_Gravity")};
        AI_DYNSetForce(self, &down);
    }
    else
        AI_DYNSetForce(self, &zero);
    AI_OBJDetachFromFather(self);
    AI_COLChangeZoneFlags(self, 0xC60, 0);
    if (TP_INT("mi_Trails"))
        AI_MDFEnableTrails(self, -1, 1);
    // Taken after the detaching, so the start belongs to the free object and no longer to one
    // carried by its father.
    const MATH_tdst_Vector start = SM_st_Pos(self);
    TP_VEC("mv_StartPos") = start;
    TP_VEC("mv_LastPos") = start;
    // An owner that still resolves replaces the target point of the message by its present
    // position plus the offset. Without one the point stays as it was.
    if (OBJ_tdst_GameObject* owner = AI_ActorCodeToObject(TP_OBJ("mo_Owner")))
        TP_VEC("mv_TargetPoint") = SM_st_Add(SM_st_Pos(owner), TP_VEC("mv_OwnerOffset"));
    if (!(TP_INT("mi_LaunchFlags") & 1))
    {
        // A reference, so the scatter goes into the stored target and the copy taken below already
        // contains it. Each axis gets its own draw. Bit 1 of mi_LaunchFlags switches this off for
        // an exact throw.
        MATH_tdst_Vector& t = TP_VEC("mv_TargetPoint");
        const float lo = TP_FLOAT("mf_ScatterMin");
        const float hi = TP_FLOAT("mf_ScatterMax");
        t.x += AI_MATHRandomFloat(lo, hi);
        t.y += AI_MATHRandomFloat(lo, hi);
        t.z += AI_MATHRandomFloat(lo, hi);
    }
    const MATH_tdst_Vector target = TP_VEC("mv_TargetPoint");
    if (mode == FlightBallistic)
    {
        const float distance = SM_f_Length(SM_st_Sub(target, start));
        TP_FLOAT("mf_FlightLength") = SM_f_Length(SM_st_Sub(SM_st_Add(target, TP_VEC("mv_OwnerOffset")), start));
        // With no time given, the default speed decides: a target 40 away gets 40 / 20 = 2.
        if (TP_FLOAT("mf_FlightTime") == -1.0f)
            TP_FLOAT("mf_FlightTime") = distance / DefaultBallisticSpeed;
        MATH_tdst_Vector speed = BallisticSpeed(start, target, TP_FLOAT("mf_Gravity"), TP_FLOAT("mf_FlightTime"));
        AI_DYNSetSpeed(self, &speed);
    }
    else if (mode == FlightCurve)
    {
        const MATH_tdst_Vector d = SM_st_Sub(target, start);
        MATH_tdst_Vector local = zero;
        AI_MATHVecWorldToLocal(self, &d, &local);
        TP_VEC("mv_TargetLocal") = local;
        // The length is the target's local y, which is negative for a target ahead, since forward
        // is negative y. Flight therefore takes its absolute value.
        TP_FLOAT("mf_FlightLength") = local.y;
        // The control point lies 65 percent of the way along and is raised by mf_FlightTime. From
        // the origin to (0, 10, 0) with a value of 2 it is (0, 6.5, 2), which pulls the curve to a
        // height of 1 at t = 0.5.
        MATH_tdst_Vector control = SM_st_Add(start, SM_st_Scale(d, 0.65f));
        control.z += TP_FLOAT("mf_FlightTime");
        TP_VEC("mv_ControlPoint") = control;
        TP_FLOAT("mt_LaunchTime") = SM_f_Now();
    }
    if (OBJ_tdst_GameObject* g = AI_ActorCodeToObject(TP_OBJ("mo_LaunchGenerator")))
    {
        MATH_tdst_Vector ax = {1, 0, 0}, ay = {0, 1, 0}, az = {0, 0, 1};
        AI_OBJGeneratorAddElement(g, &zero, &ax, &ay, &az, self);
    }
    for (uint32_t i = 0; i < 2; i++)
        if (TP_INT("mi_ParticleBones", i))
            if (OBJ_tdst_GameObject* g = AI_ACTGetBone(self, TP_INT("mi_ParticleBones", i)))
                AI_OBJGeneratorClone(g);
    // Collision and shape come on only now that position, target and motion are set, so nothing
    // can be hit from a half-prepared launch.
    AI_COLActivateZones(self, -1, 0);
    ShowFlight(self, v, true);
    if (TP_INT("mi_LaunchSound"))
        AI_SNDPlay(self, TP_INT("mi_SoundGroup"), TP_INT("mi_LaunchSound"));
    AI_AITrackSet(2, Routine(SornMan_C_Key_ThrownProjectile_Flight));
    return AI_C_Code_CompiledEnd;
}

// Each frame moves the projectile if it is on a curve, then looks for an end in a fixed order:
// actors met, full range, then collision reports. The first that applies ends the flight, so an
// actor reached on the last stretch is still hurt.
int32_t ThrownProjectile_Flight()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t mode = TP_INT("mi_FlightMode");
    if (mode == FlightCurve)
    {
        const float length = std::fabs(TP_FLOAT("mf_FlightLength"));
        // The share of the curve already flown: with speed 10 and length 20, t is 0.5 after 1. A
        // zero length counts as finished, which avoids the division.
        const float t = length > 0.0f ? (SM_f_Now() - TP_FLOAT("mt_LaunchTime")) * TP_FLOAT("mf_Speed") / length : 1.0f;
        if (t < 1.0f)
        {
            // A quadratic Bezier curve. The three weights always add up to 1: at t = 0.5 they are
            // 0.25, 0.5 and 0.25. It starts exactly at the start position and heads for the target
            // as t nears 1.
            const MATH_tdst_Vector a = SM_st_Scale(TP_VEC("mv_StartPos"), (1 - t) * (1 - t));
            const MATH_tdst_Vector b = SM_st_Scale(TP_VEC("mv_ControlPoint"), 2 * t * (1 - t));
            const MATH_tdst_Vector c = SM_st_Scale(TP_VEC("mv_TargetPoint"), t * t);
            const MATH_tdst_Vector p = SM_st_Add(SM_st_Add(a, b), c);
            AI_OBJSetPos(self, &p);
            const MATH_tdst_Vector last = TP_VEC("mv_LastPos");
            // Without movement there is no direction to normalise, so the projectile keeps its old
            // sight.
            if (p.x != last.x || p.y != last.y || p.z != last.z)
            {
                const MATH_tdst_Vector sight = SM_st_Normalised(SM_st_Sub(p, last));
                const MATH_tdst_Vector up = {0, -1, 0};
                AI_OBJSetSightAndUp(self, &sight, &up);
            }
            TP_VEC("mv_LastPos") = p;
        }
        else
        {
            // Past the end of the curve it flies straight on along its own forward axis: at speed
            // 10 and a frame of 0.02 it moves 0.2.
            MATH_tdst_Vector step = {0, -SM_f_FrameTime() * TP_FLOAT("mf_Speed"), 0};
            AI_OBJMoveLocal(self, &step);
        }
    }
    const MATH_tdst_Vector pos = SM_st_Pos(self);
    TP_FLOAT("mf_Travelled") += SM_f_Length(SM_st_Sub(pos, TP_VEC("mv_LastPos")));
    OBJ_tdst_GameObject* thrower = AI_ActorCodeToObject(TP_OBJ("mo_Thrower"));
    uint32_t met[CollectedMax] = {};
    // The count is capped to the size of the array, so the loop below cannot read past it.
    const int32_t count = std::min(AI_COLCollectObjects(self, met, 3, 2, 3, 0, 1), CollectedMax);
    // With bit 2 of the launch flags the first contact ends the flight without a hurt message.
    // This comes before the thrower is filtered out, so he counts too.
    if (count > 0 && (TP_INT("mi_LaunchFlags") & 2))
    {
        EndFlight(self);
        return AI_C_Code_CompiledEnd;
    }
    for (int32_t i = 0; i < count; i++)
    {
        OBJ_tdst_GameObject* o = reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(met[i]));
        if (!o || o == thrower)
            continue;
        // Objects whose zone value is 4 or 8 are passed through; the search goes on with the next
        // one.
        const int32_t value = AI_COLGetZoneValue(o, 2);
        if (value == 4 || value == 8)
            continue;
        // One victim per flight: the first that passes the tests gets the message, and the return
        // keeps the others from being hurt.
        Hurt(self, v, o);
        EndFlight(self);
        return AI_C_Code_CompiledEnd;
    }
    // A straight throw flies without force until this distance is exceeded, then starts to drop.
    // With a limit of 15 it is level up to 15 and falls after that.
    if (mode == FlightStraight && TP_FLOAT("mf_Travelled") > TP_FLOAT("mf_GravityAfter"))
    {
        MATH_tdst_Vector down = {0, 0, -TP_FLOAT("mf_Gravity")};
        AI_DYNSetForce(self, &down);
    }
    if (TP_FLOAT("mf_Travelled") >= TP_FLOAT("mf_MaxTravel"))
    {
        EndFlight(self);
        return AI_C_Code_CompiledEnd;
    }
    for (int32_t flag : {64, 128})
    {
        if (!AI_COLHasReport(self, flag))
            continue;
        OBJ_tdst_GameObject* w = AI_COLGetReportObject(self, flag);
        MATH_tdst_Vector n = {0, 0, 0};
        AI_COLGetReportNormal(self, flag, &n);
        // Contact with the thrower, or a report without a normal, does not stop the flight; the
        // other flag is still tried.
        if (w == thrower || SM_b_IsZero(n))
            continue;
        // Like EndFlight, but the end state depends on mi_EndStateB, so striking a surface can end
        // differently from hitting an actor.
        AI_COLActivateZones(self, 0, -1);
        AI_AITrackSet(2, Routine(TP_INT("mi_EndStateB") ? SornMan_C_Key_ProjectileEndB : SornMan_C_Key_ProjectileEndA));
        return AI_C_Code_CompiledEnd;
    }
    if (mode != FlightCurve)
    {
        MATH_tdst_Vector speed = {0, 0, 0};
        AI_DYNGetSpeed(self, &speed);
        // The sight follows the speed only in level or falling flight; while rising it stays as it
        // was. A speed of zero has no direction to turn to. Curves are left out because they were
        // turned along their path above.
        if (speed.z <= 0.0f && !SM_b_IsZero(speed))
        {
            const MATH_tdst_Vector sight = SM_st_Normalised(speed);
            const MATH_tdst_Vector up = {0, 0, 1};
            AI_OBJSetSightAndUp(self, &sight, &up);
        }
    }
    // Stored last, since the distance added to mf_Travelled on the next frame is measured from
    // here.
    TP_VEC("mv_LastPos") = pos;
    return AI_C_Code_CompiledEnd;
}

int32_t ThrownProjectile_PresenceSwitch()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Only the flight state on track 2 counts as flying. In launch, recall or an end state the
    // shape is hidden, the particles are off and the zones are disabled.
    const bool flying = AI_AITrackIs(2, Routine(SornMan_C_Key_ThrownProjectile_Flight)) != 0;
    ShowFlight(self, v, flying);
    AI_COLActivateZones(self, flying ? -1 : 0, flying ? 0 : -1);
    return AI_C_Code_CompiledEnd;
}
