// The flying creature: shared steps, its set-up, its per-frame bookkeeping,
// its message loop, and the procedures that take its messages.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "SCRresolve.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_gro.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "Ptr32.h"
#include "SornFlyerPrivate.h"
#include "AItime.h"

#include <algorithm>
#include <cmath>

// Sets the creature up, refreshes its cached values each frame and turns incoming messages into
// changes of state. The update stores position and sight first and runs the message loop last,
// because the handlers and steps read those copies. A message may change mi_Mode, mi_Status and
// the life, then put the matching state on track 2, which carries on from there. These variables
// also decide whether a later hit or knock-down still counts, so they must be changed together
// with the track.
AI_tdst_Function* FL_Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

// mk_Network keeps a 32-bit address in an integer variable; fn_SornFlyerSpawnerMessage writes it
// in the same form.
WOR_tdst_Network* FL_Network(char* v)
{
    return host::FromAddr32<WOR_tdst_Network>(static_cast<uint32_t>(FL_INT("mk_Network")));
}

int32_t FL_i_HeroClass()
{
    char* hero = SM_pc_Vars(SM_pst_Ref(SM_C_RefHero));
    return hero ? *SCR_pVar<int32_t>(hero, SCR_Var(Hero_Vars, "mi_BehaviourClass")) : 0;
}

MATH_tdst_Vector FL_st_HeroPos()
{
    return SM_st_Pos(SM_pst_Ref(SM_C_RefHero));
}

MATH_tdst_Vector FL_st_HeroSight()
{
    return SM_st_Sight(SM_pst_Ref(SM_C_RefHero));
}

bool FL_b_ActionDone(OBJ_tdst_GameObject* self)
{
    return AI_ANIIsMainPlayerDone(self) != 0;
}

// The weight is limited to 0 to 1, so a long frame reaches b but never passes it: from 0 to 10
// with weight 1.5 gives 10.
float FL_f_Lerp(float a, float b, float w)
{
    w = std::clamp(w, 0.0f, 1.0f);
    return a + (b - a) * w;
}

// A zero vector comes back unchanged even when lo is above 0, as it has no direction to stretch.
// With hi 8, a length of 10 is scaled by 0.8.
MATH_tdst_Vector FL_st_ClampLength(const MATH_tdst_Vector& a, float lo, float hi)
{
    const float l = SM_f_Length(a);
    if (l <= 0.0f)
        return a;
    if (l > hi)
        return SM_st_Scale(a, hi / l);
    if (l < lo)
        return SM_st_Scale(a, lo / l);
    return a;
}

// Eases the stored roll toward the turn angle times k, held within 45 degrees, and returns the up
// vector rolled about the speed. With k 20, a turn of 0.03 rad aims for 0.6. Without a previous
// speed the aim is level. At zero speed the stored roll still eases, but plain up is returned
// because there is no axis to turn about.
MATH_tdst_Vector FL_st_Bank(char* v, float k, float w, bool needBothSpeeds)
{
    MATH_tdst_Vector& speed = FL_VEC("mv_Speed");
    const MATH_tdst_Vector prev = FL_VEC("mv_PrevSpeed");
    float a = 0.0f;
    if (!SM_b_IsZero(prev) && !(needBothSpeeds && SM_b_IsZero(speed)))
    {
        const MATH_tdst_Vector z = {0, 0, 1};
        a = std::clamp(AI_MATHVecAngleSigned(&speed, &prev, &z) * k, -0.785398f, 0.785398f);
    }
    FL_FLOAT("mf_Bank") = FL_f_Lerp(FL_FLOAT("mf_Bank"), a, w);
    MATH_tdst_Vector up = {0, 0, 1};
    if (SM_b_IsZero(speed))
        return up;
    MATH_tdst_Vector turned = up;
    AI_MATHVecRotateAxis(&up, &speed, FL_FLOAT("mf_Bank"), &turned);
    return turned;
}

// Reads the position and sight cached by st_SornFlyer_Update. The direction to the hero keeps its
// length, so distance adds weight: at a blend of 0.1, a hero 10 units away contributes a vector of
// length 1.
void FL_FaceHero(OBJ_tdst_GameObject* self, char* v, float rate, const MATH_tdst_Vector& up)
{
    MATH_tdst_Vector d = SM_st_Sub(FL_st_HeroPos(), FL_VEC("mv_Pos"));
    d.z = 0.0f;
    MATH_tdst_Vector blended = FL_VEC("mv_Sight");
    const MATH_tdst_Vector sight = FL_VEC("mv_Sight");
    AI_MATHVecLerp(&sight, &d, std::clamp(SM_f_FrameTime() * rate, 0.0f, 1.0f), &blended);
    blended = SM_st_Normalised(blended);
    // Opposite directions can cancel out in the blend, and a zero vector gives no orientation to
    // set.
    if (!SM_b_IsZero(blended) && !SM_b_IsZero(up))
        AI_OBJSetSightAndUp(self, &blended, &up);
}

// The ray starts 1 unit above the creature so that ground at its feet is found, which leaves a
// reach of length minus 1 below it: 3 reaches 2 units down. hit is written only on success.
bool FL_b_GroundBelow(OBJ_tdst_GameObject* self, float length, MATH_tdst_Vector* hit)
{
    MATH_tdst_Vector origin = SM_st_Add(SM_st_Pos(self), {0, 0, 1});
    MATH_tdst_Vector ray = {0, 0, -length};
    if (!AI_COLRayCastVector(self, &origin, &ray, -1, 0, 1, 1))
        return false;
    AI_COLGetRayHitPoint(self, hit);
    return true;
}

void FL_Steer(OBJ_tdst_GameObject* self, char* v)
{
    // Saved before steering, since FL_st_Bank reads the turn from the difference between the two
    // speeds.
    FL_VEC("mv_PrevSpeed") = FL_VEC("mv_Speed");
    MATH_tdst_Vector out = {0, 0, 0};
    const MATH_tdst_Vector target = FL_VEC("mv_FlyTarget");
    MATH_tdst_Vector speed = FL_VEC("mv_Speed");
    fn_SornFlyerSteerTo(self, &out, &target, &speed);
    FL_VEC("mv_Speed") = speed;
}

// Shows the creature on every call, but does the rest only while it has no mode, so a later call
// can't refill the life of one already active.
void fn_SornFlyerSetupAmbient(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    AI_OBJSetHidden(self, 0);
    if (FL_INT("mi_Mode") != SornFlyer_C_ModeNone)
        return;
    AI_AISetExecOrder(self, 127);
    AI_MSGAddMessageBox(self);
    AI_DYNActivate(self);
    AI_COLSetZoneValue(self, 2, 1);
    AI_OBJSetTypeBits(self, 2, 0);
    AI_ACTSetAction(self, 0);
    MATH_tdst_Vector origin = SM_st_Add(SM_st_Pos(self), {0, 0, 1});
    MATH_tdst_Vector ray = {0, 0, -50};
    // Takes its visual reference from the object found below, up to 49 units under the creature
    // because the ray starts 1 unit up. Without one it keeps what it had and reports it.
    if (OBJ_tdst_GameObject* ground = AI_COLRayCastVector(self, &origin, &ray, -1, 0, 1, 1))
        AI_OBJSetVisualRefObject(self, AI_OBJGetVisualRefObject(ground));
    else
        SM_Report("No Ambient Found", self);
    FL_INT("mi_Flags") |= SornFlyer_C_FlagSetUp;
    FL_FLOAT("mf_WaitMin") = 1.0f;
    FL_FLOAT("mf_WaitMax") = 2.0f;
    FL_FLOAT("mf_NetSpeedMax") = 8.0f;
    FL_FLOAT("mf_LifeMax") = 70.0f;
    FL_FLOAT("mf_Life") = 70.0f;
}

int32_t st_SornFlyer_Init()
{
    FL_STATE();
    AI_COLSetZoneValue(self, 2, 2);
    AI_OBJSetTypeBits(self, 2, 0);
    FL_OBJ("mo_Pelvis") = AI_ACTGetBone(self, 3);
    if (!FL_OBJ("mo_Pelvis"))
        SM_Report("SornFlyer : no Pelvis bone (3)", self);
    FL_OBJ("mo_Bone30") = AI_ACTGetBone(self, 30);
    // Gives the pelvis a material of its own, so that changes to it don't show on others sharing
    // the model.
    if (OBJ_tdst_GameObject* pelvis = FL_OBJ("mo_Pelvis"))
        AI_GROCloneMaterial(pelvis);
    FL_OBJ("mo_RepulseGenerator") = SCR_pst_ObjectOfKey(SornFlyer_C_RepulseGeneratorKey);
    MATH_tdst_Vector centre = {0, -0.5f, 0};
    AI_COLSetZoneCenter(self, 3, &centre);
    fn_SornFlyerInitEffects(self);
    fn_SornFlyerSetupAmbient(self);
    return AI_C_Code_CompiledEnd;
}

// While slowed, the factor falls by the frame time down to 0.05, so from 1 it takes 0.95 of frame
// time to reach the floor. Once 10 seconds have passed since slowStart the flag clears, and later
// calls raise the factor back to 1 at the same rate.
void FL_StepTimeFactor(OBJ_tdst_GameObject* self, float& factor, int32_t& flags, float slowStart)
{
    const float dt = SM_f_FrameTime();
    if (flags & SornFlyer_C_FlagSlowed)
    {
        if (AI_TIMEIsElapsed(slowStart, 10.0f))
            flags &= ~SornFlyer_C_FlagSlowed;
        factor = std::max(factor - dt, 0.05f);
    }
    else
        factor = std::min(factor + dt, 1.0f);
    if (factor < 1.0f)
        AI_OBJSetTimeFactor(self, factor);
}

int32_t st_SornFlyer_Update()
{
    FL_STATE();
    // Refreshed before anything else, since fn_SornFlyerHurt, run from the message loop below,
    // judges the hero's direction by these copies.
    FL_VEC("mv_Pos") = SM_st_Pos(self);
    FL_VEC("mv_Sight") = SM_st_Sight(self);
    FL_StepTimeFactor(self, FL_FLOAT("mf_TimeFactor"), FL_INT("mi_Flags"), FL_FLOAT("mf_SlowStart"));
    fn_SornFlyerUpdateWounds(self);
    if (FL_INT("mb_Attack"))
        fn_CountAttackOnMainActor(SM_pst_Ref(SM_C_RefCombatManager), SM_pst_Ref(SM_C_RefHero));
    // Runs the message loop as part of this state and passes on its return code.
    return AI_AIExecute(FL_Routine(Creature_C_Key_st_SornFlyer_Messages));
}

int32_t st_SornFlyer_Messages()
{
    FL_STATE();
    int32_t handled = 0;
    while (AI_MSGGetCount(self) > 0)
    {
        // The most recent message first.
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == 7)
            fn_AcceptSwitchMessage(self, &handled, &m);
        else if (m.i_Type == 1)
            fn_SornFlyerHurt(self, &handled, &m);
        else if (m.i_Type == 2)
            fn_SornFlyerSpawnerMessage(self, &handled, &m);
    }
    return AI_C_Code_CompiledEnd;
}

// Only answers whether the id is 2 or 3; a null message counts as not accepted.
void fn_AcceptSwitchMessage(OBJ_tdst_GameObject*, int32_t* handled, const AI_tdst_Message* message)
{
    *handled = message && (message->i_Id == 2 || message->i_Id == 3) ? 1 : 0;
}

int32_t st_SornFlyer_Empty()
{
    SM_Report("SornFlyer : empty state", AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

namespace
{
void DissolvePelvis(char* v)
{
    if (OBJ_tdst_GameObject* pelvis = FL_OBJ("mo_Pelvis"))
        AI_MDFTextureDissolveTrigger(pelvis, 0, 1);
}

// A repeated call restarts the 10 seconds that FL_StepTimeFactor counts.
void Slow(char* v)
{
    FL_INT("mi_Flags") |= SornFlyer_C_FlagSlowed;
    FL_FLOAT("mf_SlowStart") = SM_f_Now();
}

// A fall with the force (0, 0, -g): falling state, code 401.
void StartFall(OBJ_tdst_GameObject* self, char* v, float g)
{
    FL_INT("mi_Mode") = SornFlyer_C_ModeDown;
    FL_INT("mi_StateCode") = SornFlyer_C_CodeFalling;
    FL_FLOAT("mf_DeathTime") = SM_f_Now();
    AI_DYNChangeFlags(self, 0x1004, 0);
    // Friction acts only sideways, so it stops the drift without holding back the fall.
    MATH_tdst_Vector friction = {1.5f, 1.5f, 0}, force = {0, 0, -g};
    AI_DYNSetFrictionVector(self, &friction);
    AI_DYNSetForce(self, &force);
    AI_ACTSetAction(self, 26);
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_Fall));
}

// Down for good: slowed, falling at (0, 0, -10), dissolving, out of the
// collisions and of its group; it lies 10 s, then is removed.
void GoDown(OBJ_tdst_GameObject* self, char* v)
{
    // mi_Mode and mi_StateCode aren't set here; both callers set them first.
    Slow(v);
    AI_ACTSetAction(self, 26);
    AI_DYNChangeFlags(self, 0x1004, 0);
    MATH_tdst_Vector friction = {1.5f, 1.5f, 0}, force = {0, 0, -10};
    AI_DYNSetFrictionVector(self, &friction);
    AI_DYNSetForce(self, &force);
    DissolvePelvis(v);
    AI_COLActivateZones(self, 0, -1);
    AI_COLChangeActiveCobs(self, 0, 255);
    fn_SornFlyerRelease(self);
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_KnockedDown));
}

void CutRewind()
{
    if (OBJ_tdst_GameObject* rewind = SM_pst_Ref(SM_C_RefRewindManager))
        fn_CutRewindHistory(rewind, 2.0f);
}
} // namespace

// Sorts a hit through a fixed order of cases, the first match ending it: ignored, frozen, slowing,
// second hit on a struck creature, kind 6, already down, then real damage. Only the last part
// takes life, so moving a case changes which hits hurt. handled starts at 0 and is set to 1 along
// some of the paths.
void fn_SornFlyerHurt(OBJ_tdst_GameObject* flyer, int32_t* handled, const AI_tdst_Message* m)
{
    *handled = 0;
    FL_ENTER(flyer, );
    if (!m || m->i_Param == 64)
        return;
    // A frozen creature takes the message but shows no wound and loses no life.
    if (FL_INT("mi_Status") == SornFlyer_C_StatusFrozen)
    {
        *handled = 1;
        return;
    }
    AI_COLChangeZoneFlags(self, 0, 32);
    // The id packs three numbers: bits 0 to 3 the kind, 8 to 10 the knock, 12 to 14 the impact. An
    // id of 0x1306 gives kind 6, knock 3 and impact 1.
    const int32_t kind = AI_ARRGetBits(m->i_Id, 0, 4);
    const int32_t knock = AI_ARRGetBits(m->i_Id, 8, 3);
    const int32_t impact = AI_ARRGetBits(m->i_Id, 12, 3);
    fn_SornFlyerOpenWound(self, impact);
    fn_SornFlyerImpactParticles(self, impact);
    // This kind only slows; its damage value is never read.
    if (kind == 2)
    {
        Slow(v);
        return;
    }
    // After a kind 6 hit, any further hit that gets this far starts the death state, whatever its
    // damage or the life left.
    if (FL_INT("mi_Status") == SornFlyer_C_StatusStruck)
    {
        fn_SornFlyerRelease(self);
        AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_Death));
        return;
    }
    if (kind == 6)
    {
        FL_INT("mi_Status") = SornFlyer_C_StatusStruck;
        Slow(v);
        DissolvePelvis(v);
        AI_ACTSetAction(self, 16);
        AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_KindSixHit));
        *handled = 1;
        return;
    }
    // A creature already down or dead still shows the wound and particles above, but loses no more
    // life.
    if (FL_INT("mi_Mode") == SornFlyer_C_ModeDown || FL_INT("mi_Mode") == SornFlyer_C_ModeDead)
        return;
    float& life = FL_FLOAT("mf_Life");
    // Stops at 0, so 70 life minus 90 gives 0 and the tests below see a death.
    life = std::max(life - m->f_ValueA, 0.0f);
    *handled = 1;
    if (knock == 3)
    {
        // Knocked to the ground: it lies held, or at life 0 ends there.
        FL_INT("mi_Mode") = SornFlyer_C_ModeDown;
        FL_INT("mi_StateCode") = SornFlyer_C_CodeFalling;
        // The variable, the object's factor and the slowed flag are reset together; with the flag
        // left on, the next update would start slowing it again.
        FL_FLOAT("mf_TimeFactor") = 1.0f;
        AI_OBJSetTimeFactor(self, 1.0f);
        FL_INT("mi_Flags") &= ~SornFlyer_C_FlagSlowed;
        const MATH_tdst_Vector sight = SM_st_Flat(SM_st_Sight(self)), up = {0, 0, 1};
        // Looking straight up or down leaves no flat direction, and the creature then keeps its
        // orientation.
        if (!SM_b_IsZero(sight))
            AI_OBJSetSightAndUp(self, &sight, &up);
        AI_ACTSetAction(self, 7);
        FL_FLOAT("mf_AttackStart") = SM_f_Now();
        MATH_tdst_Vector ground = {0, 0, 0};
        if (FL_b_GroundBelow(self, 50.0f, &ground))
            AI_OBJSetPos(self, &ground);
        AI_COLActivateZones(self, 0, 4);
        if (life <= 0.0f)
        {
            CutRewind();
            FL_FLOAT("mf_SlowStart") = SM_f_Now();
            // This status makes fn_SornFlyerKnockDown leave the body alone from now on.
            FL_INT("mi_Status") = SornFlyer_C_StatusDeadOnGround;
            DissolvePelvis(v);
            AI_COLActivateZones(self, 0, -1);
            AI_COLChangeActiveCobs(self, 0, 255);
            fn_SornFlyerRelease(self);
            AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_KnockedDown));
        }
        else
        {
            FL_INT("mi_Status") = SornFlyer_C_StatusHeld;
            AI_ACTSetAction(self, 18);
            AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_Held));
        }
        return;
    }
    if (life <= 0.0f)
    {
        // Killed in the air: a group's member goes down for good at once, a
        // lone one falls and is removed on landing or after 3 s.
        CutRewind();
        FL_INT("mi_Mode") = SornFlyer_C_ModeDown;
        FL_INT("mi_StateCode") = SornFlyer_C_CodeFalling;
        if (FL_INT("mb_KnockDownDies"))
        {
            GoDown(self, v);
            *handled = 0;
            return;
        }
        FL_FLOAT("mf_TimeFactor") = 1.0f;
        AI_OBJSetTimeFactor(self, 1.0f);
        FL_INT("mi_Flags") &= ~SornFlyer_C_FlagSlowed;
        // Only a creature meant for the combat register is taken off both managers.
        if (FL_INT("mb_CombatRegister"))
        {
            fn_UnregisterCombatActor(SM_pst_Ref(SM_C_RefCombatManager), 1, self);
            fn_RemoveActor(SM_pst_Ref(SM_C_RefActorManager), self, 1);
        }
        AI_COLActivateZones(self, 0, 4);
        fn_SornFlyerRelease(self);
        StartFall(self, v, 20.0f);
        return;
    }
    // Hurt in the air: turned away, or put down on ground close below.
    MATH_tdst_Vector a = SM_st_Flat(FL_VEC("mv_Sight"));
    MATH_tdst_Vector b = SM_st_Flat(SM_st_Sub(FL_st_HeroPos(), FL_VEC("mv_Pos")));
    int32_t action = 5;
    MATH_tdst_Vector ground = {0, 0, 0};
    // A dot this far below zero means the hero is behind the creature. Otherwise ground up to 2
    // units below puts it down with action 22, and with neither case it plays action 5.
    if (SM_f_Dot(a, b) < -0.5f)
        action = 21;
    else if (FL_b_GroundBelow(self, 3.0f, &ground))
    {
        AI_OBJSetPos(self, &ground);
        action = 22;
    }
    AI_ACTSetAction(self, action);
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_Struck));
    *handled = 0;
}

// Does nothing when the creature is already down, dead, struck by kind 6 or dead on the ground, so
// an ending under way isn't restarted. A flag of 0 starts a plain fall; any other value sends it
// down for good.
void fn_SornFlyerKnockDown(OBJ_tdst_GameObject* flyer, int32_t flag)
{
    FL_ENTER(flyer, );
    const int32_t mode = FL_INT("mi_Mode");
    const int32_t status = FL_INT("mi_Status");
    if (mode == SornFlyer_C_ModeDown || mode == SornFlyer_C_ModeDead || status == SornFlyer_C_StatusStruck ||
        status == SornFlyer_C_StatusDeadOnGround)
        return;
    // Stored because fn_SornFlyerHurt reads it as well, to choose between the two ways of dying in
    // the air.
    FL_INT("mb_KnockDownDies") = flag;
    if (!flag)
    {
        StartFall(self, v, 20.0f);
        return;
    }
    // GoDown relies on its caller for these two values.
    FL_INT("mi_Mode") = SornFlyer_C_ModeDown;
    FL_INT("mi_StateCode") = SornFlyer_C_CodeFalling;
    GoDown(self, v);
}

// Handles two ids, die and spawn, and leaves others alone. For a spawn, the value in the message
// selects perching, flying or attacking.
void fn_SornFlyerSpawnerMessage(OBJ_tdst_GameObject* flyer, int32_t* out, const AI_tdst_Message* m)
{
    *out = 0;
    FL_ENTER(flyer, );
    if (!m)
        return;
    if (m->i_Id == SornFlyer_C_Msg_Die.i_Id)
    {
        // Only the owning group can remove the creature; the same message from another sender, or
        // from none, has no effect.
        if (m->pst_Sender && m->pst_Sender.Get() == FL_OBJ("mo_OwnerGroup").Get())
        {
            AI_OBJSetHidden(self, 1);
            fnv_Flyer_Remove(self);
        }
        return;
    }
    if (m->i_Id != SornFlyer_C_Msg_Spawn.i_Id)
        return;
    // The first sender becomes the owner, and later spawn messages don't replace it.
    if (!FL_OBJ("mo_OwnerGroup"))
        FL_OBJ("mo_OwnerGroup") = m->pst_Sender;
    OBJ_tdst_GameObject* spot = AI_ActorCodeToObject(m->pst_Object);
    // Without a spot the network from an earlier message stays in place.
    if (spot)
        FL_INT("mk_Network") = static_cast<int32_t>(host::Addr32(AI_NETGetObjectNetwork(spot)));
    // An empty track 2 means no state is running there; this keeps a repeated spawn from
    // restarting a flight.
    const bool trackFree = AI_AITrackGet(2) == nullptr;
    if (m->f_ValueA == SornFlyer_C_SpawnPerch)
    {
        FL_INT("mi_Mode") = SornFlyer_C_ModePerched;
        AI_COLActivateZones(self, 0, 1);
        if (spot)
        {
            FL_OBJ("mo_NetNode") = spot;
            const MATH_tdst_Vector at = SM_st_Pos(spot);
            AI_OBJSetPos(self, &at);
        }
        MATH_tdst_Vector ground = {0, 0, 0};
        // Runs after the move to the spot, so the ground is looked for under the node, up to 4
        // units below it.
        if (FL_b_GroundBelow(self, 5.0f, &ground))
            AI_OBJSetPos(self, &ground);
        // The two sides swap the idle and leave actions: side 2 idles with 33 and leaves with 32,
        // and any other side does the reverse.
        const bool second = FL_INT("mi_PerchSide") == 2;
        FL_INT("mi_PerchPokeAction") = second ? 34 : 30;
        FL_INT("mi_PerchIdleAction") = second ? 33 : 32;
        FL_INT("mi_PerchLeaveAction") = second ? 32 : 33;
        FL_FLOAT("mf_WaitStart") = SM_f_Now();
        FL_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(2.0f, 4.0f);
        AI_ACTSetAction(self, 0);
        AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_PerchIdle));
    }
    else if (m->f_ValueA == SornFlyer_C_SpawnFly)
    {
        FL_INT("mb_Attack") = 0;
        const int32_t mode = FL_INT("mi_Mode");
        // A perched creature may start flying although its perch state holds the track; one that
        // is down or dead may not.
        if (mode != SornFlyer_C_ModeDown && mode != SornFlyer_C_ModeDead &&
            (trackFree || mode == SornFlyer_C_ModePerched))
            fn_SornFlyerStartNetFlight(self);
    }
    else if (m->f_ValueA == SornFlyer_C_SpawnAttack)
    {
        // While this is set, every update counts the creature as attacking the hero; the fly
        // message clears it.
        FL_INT("mb_Attack") = 1;
        fn_AddActor(SM_pst_Ref(SM_C_RefActorManager), self, 1);
        // Without a spot, or with a state already on the track, the creature is still registered
        // as an attacker but starts no new flight.
        if (spot && trackFree)
            fn_SornFlyerStartNetFlight(self);
    }
}
