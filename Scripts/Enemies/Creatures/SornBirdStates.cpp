// The SornBird's flight, attack, hurt and registration states. Each runs
// once a frame on the bird and returns 1000.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "CombatManager.h"
#include "CreaturesBirdsPrivate.h"
#include "EnemyModels.h"
#include "SornManNeighbours.h"

namespace
{
// Runs the bird's behaviour as small states, each of which does one frame of work and decides
// whether to hand over to the next. Handovers hang on a timer variable, a collision report or the
// end of the main animation, and usually set the new action along with the new state. The flight
// states steer from stored velocity, bank and facing, so those values must survive from frame to
// frame. The side attack and the bump work as a pair through the remembered bird and
// mt_StateStart.
constexpr int32_t BirdTrack = 2;
constexpr int32_t GroundReport = 64;
constexpr int32_t WallReport = 128;
constexpr int32_t AttackerKind = 1;

float Since(float t)
{
    return BRD_f_Now() - t;
}

// Replaces the function of the track that is running now, so it belongs inside a state. Where the
// track must be named, the code sets BirdTrack directly.
void Become(uint32_t key)
{
    AI_AITrackCurChange(AI_pst_FunctionOfKey(key));
}

// Shared by both retrieved states. A missing request is only reported; the change to the caught
// state still waits for the animation to end.
int32_t Retrieved(OBJ_tdst_GameObject* self, char* v)
{
    if (!SB_INT("mi_RetrieveRequested"))
        BRD_Report("SornBird retrieved without a request", self);
    if (AI_ANIIsMainPlayerDone(self))
    {
        SB_INT("mi_Mode") = SornBird_C_ModeDown;
        AI_AITrackSet(BirdTrack, AI_pst_FunctionOfKey(SornBird_C_KeyCaught));
    }
    return AI_C_Code_CompiledEnd;
}

// While it flies the network between attacks it aims at the next node.
void NodeStep(OBJ_tdst_GameObject* self, char* v)
{
    if (SB_INT("mi_NodeFlight") && SB_OBJ("mo_Network"))
        fn_SornBirdChooseNextNode(self);
}

// The ray along its horizontal axis (backward on side 2): another bird met
// is remembered for the bump.
bool SideRay(OBJ_tdst_GameObject* self, char* v)
{
    MATH_tdst_Vector along = BRD_WithLength(BRD_Flat(BRD_st_Sight(self)), 1.5f);
    // Any group value other than 1 casts backward.
    if (SB_INT("mi_GroupValue") != 1)
        along = BRD_Scale(along, -1.0f);
    MATH_tdst_Vector from = BRD_Add(BRD_st_Pos(self), BRD_C_Up);
    OBJ_tdst_GameObject* met = AI_COLRayCastVector(self, &from, &along, -1, 0, 1, 1);
    // Only a bird is remembered, and each frame that meets one restarts the time Bump measures
    // from. The result is true for any obstacle, so a wall also counts as a hit for
    // SornBird_SideAttack.
    if (met && BRD_b_HasModel(met, Enemy_C_ModelSornBird))
    {
        SB_OBJ("mo_BumpedBird") = met;
        SB_FLOAT("mt_StateStart") = BRD_f_Now();
    }
    return met != nullptr;
}

// Waits half a second after the last ray that met the bird, then makes that bird react. The link
// is cleared before the other's variables are fetched, so one meeting gives one reaction even if
// they are missing.
void Bump(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* other = AI_ActorCodeToObject(SB_OBJ("mo_BumpedBird"));
    if (!other || Since(SB_FLOAT("mt_StateStart")) < 0.5f)
        return;
    const int32_t ours = SB_INT("mi_ActionSideA");
    const bool sameWay = BRD_Dot(BRD_st_Sight(self), BRD_st_Sight(other)) >= 0.0f;
    SB_OBJ("mo_BumpedBird") = nullptr;
    AI_ACTSetAction(other, 37);
    char* ov = BRD_pc_Vars(other);
    if (!ov)
        return;
    BRD_Ref<float>(ov, SornBird_Var("mt_StateStart")) = BRD_f_Now();
    BRD_Ref<float>(ov, SornBird_Var("mf_WaitDuration")) = 2.0f;
    // A bird facing the same way gets our side action; one facing the other way gets the opposite
    // of the pair, so 32 becomes 33 and any other value becomes 32.
    BRD_Ref<int32_t>(ov, SornBird_Var("mi_ActionSideA")) = sameWay ? ours : ours != 32 ? 32 : 33;
}
} // namespace

int32_t SornBird_Descend()
{
    BRD_SELF();
    // Ends a descent that finds no ground within 3 seconds. The return matters, as the bird must
    // not be worked on after it has vanished.
    if (Since(SB_FLOAT("mt_DescendStart")) >= 3.0f)
    {
        BRD_Report("SornBird descent timed out", self);
        fn_SornBirdVanish(self);
        return AI_C_Code_CompiledEnd;
    }
    MATH_tdst_Vector up{};
    AI_OBJGetUp(self, &up);
    // Closes a tenth of the remaining tilt per call, then restores unit length, so the bird rights
    // itself gradually before it lands.
    up = BRD_Normalised(BRD_Add(up, BRD_Scale(BRD_Sub(BRD_C_Up, up), 0.1f)));
    AI_OBJSetUp(self, &up);
    if (AI_COLHasReport(self, GroundReport))
    {
        SB_INT("mi_Phase") = 402;
        AI_OBJSetUp(self, &BRD_C_Up);
        AI_ACTSetAction(self, 7);
        SB_INT("mi_BirdState") = SornBird_C_StateGround;
        SB_FLOAT("mt_Landed") = BRD_f_Now();
        AI_COLActivateZones(self, 4, 0);
        AI_DYNChangeFlags(self, 0, 4100);
        Become(SornBird_C_KeyOnGround);
    }
    return AI_C_Code_CompiledEnd;
}

// Steers toward the flight target until that target lies within 4 units of the reference point and
// the animation is over, then switches to cruising.
int32_t SornBird_FlyToTarget()
{
    BRD_SELF();
    const MATH_tdst_Vector target = SB_VEC("mv_FlightTarget") = fn_SornBirdGetFlightTarget(self);
    const MATH_tdst_Vector ref = SB_VEC("mv_RefPoint");
    // Measures from the target to the reference point, not from the bird, so the thresholds 4 and
    // 5 say where the target has got to.
    const float toRef = std::sqrt(BRD_Dist2(target, ref));
    if (toRef < 4.0f && AI_ANIIsMainPlayerDone(self))
    {
        // mt_Landed is stamped here as well as on touching the ground, so it also marks the entry
        // into cruising.
        SB_FLOAT("mt_Landed") = BRD_f_Now();
        SB_FLOAT("mf_FlightTime") = AI_MATHRandomFloat(3.0f, 6.0f);
        SB_FLOAT("mf_CruiseTime") = AI_MATHRandomFloat(15.0f, 30.0f);
        SB_VEC("mv_FlightTarget") = fn_SornBirdGetFlightTarget(self);
        Become(SornBird_C_KeyCruise);
        AI_ACTSetAction(self, 11);
        return AI_C_Code_CompiledEnd;
    }
    // The old velocity must be saved before steering overwrites it, or the bank would compare the
    // new velocity with itself and stay level.
    const MATH_tdst_Vector previous = SB_VEC("mv_PrevVelocity") = SB_VEC("mv_Velocity");
    MATH_tdst_Vector velocity = SB_VEC("mv_Velocity") = fn_SornBirdSteer(self, &target);
    AI_DYNSetSpeed(self, &velocity);
    SB_FLOAT("mf_Bank") = BRD_f_Bank(SB_FLOAT("mf_Bank"), velocity, previous, 20.0f);
    const MATH_tdst_Vector up = BRD_st_BankedUp(velocity, SB_FLOAT("mf_Bank"));
    MATH_tdst_Vector sight = BRD_Normalised(velocity);
    // Close in, the bird looks from the reference point toward the hero instead of along its
    // flight. The blend is stored in mv_Facing so that the next frame continues from it.
    if (toRef < 5.0f)
        sight = SB_VEC("mv_Facing") = BRD_st_BlendSight(
            SB_VEC("mv_Facing"), BRD_Sub(BRD_st_Pos(BRD_pst_Ref(BRD_C_RefHero)), ref), BRD_f_FrameTime() * 10.0f);
    if (!BRD_b_IsZero(sight))
        AI_OBJSetSightAndUp(self, &sight, &up);
    fn_SornBirdFlapAnimation(self);
    return AI_C_Code_CompiledEnd;
}

// Tests for hits first, then still moves the bird this frame, even when the hit has just chosen
// another state.
int32_t SornBird_Dive()
{
    BRD_SELF();
    fn_CheckForWeaponCollision(self);
    if (OBJ_tdst_GameObject* met = AI_COLGetReportObject(self, WallReport))
    {
        // Meeting the hero is a hit; any other object reported ends the dive as a miss.
        if (met == BRD_pst_Ref(BRD_C_RefHero))
            fn_SornBirdHitHero(self);
        else
        {
            AI_ACTSetAction(self, 13);
            Become(SornBird_C_KeyMissed);
        }
    }
    // The dive gains 20 units per second every second, so a frame of 0.05 s adds 1.
    SB_FLOAT("mf_DiveSpeed") += BRD_f_FrameTime() * 20.0f;
    // The direction runs from the reference point through the bird, so the dive goes on outward
    // along that line and doesn't home in on the hero.
    const MATH_tdst_Vector along = BRD_Normalised(BRD_Sub(BRD_st_Pos(self), SB_VEC("mv_RefPoint")));
    MATH_tdst_Vector velocity = SB_VEC("mv_Velocity") = BRD_Scale(along, SB_FLOAT("mf_DiveSpeed"));
    const MATH_tdst_Vector sight = BRD_st_BlendSight(SB_VEC("mv_Facing"), along, BRD_f_FrameTime() * 3.0f);
    if (!BRD_b_IsZero(sight))
        AI_OBJSetSightAndUp(self, &sight, &BRD_C_Up);
    AI_DYNSetSpeed(self, &velocity);
    return AI_C_Code_CompiledEnd;
}

// Waits on mt_StateStart and mf_WaitDuration, the two fields SornBird_HurtRecover and Bump also
// write, so whoever writes one should set the other.
int32_t SornBird_WaitToTakeOff()
{
    BRD_SELF();
    if (Since(SB_FLOAT("mt_StateStart")) >= SB_FLOAT("mf_WaitDuration"))
    {
        SB_INT("mi_Mode") = SornBird_C_ModeTakeOff;
        SB_INT("mi_Phase") = 200;
        AI_ACTSetAction(self, 2);
        Become(SornBird_C_KeyTakeOff);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SornBird_Idle()
{
    BRD_Report("SornBird idle", AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t SornBird_HurtRecover()
{
    BRD_SELF();
    if (AI_ANIIsMainPlayerDone(self))
    {
        // The start and the random length of the wait are written before the take-off call, so
        // they are fresh for whatever it starts.
        SB_FLOAT("mt_StateStart") = BRD_f_Now();
        SB_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(SB_FLOAT("mf_WaitMin"), SB_FLOAT("mf_WaitMax"));
        fn_SornBirdTakeOff(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SornBird_Retrieved()
{
    BRD_SELF();
    return Retrieved(self, v);
}

int32_t SornBird_RetrievedStanding()
{
    BRD_SELF();
    return Retrieved(self, v);
}

// Ends in the same ground state as a landing, so the bird is set upright and mt_Landed restarted
// here too.
int32_t SornBird_StunEnd()
{
    BRD_SELF();
    if (AI_ANIIsMainPlayerDone(self))
    {
        AI_OBJSetUp(self, &BRD_C_Up);
        SB_INT("mi_BirdState") = SornBird_C_StateGround;
        SB_FLOAT("mt_Landed") = BRD_f_Now();
        Become(SornBird_C_KeyOnGround);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SornBird_SideAttack()
{
    BRD_SELF();
    NodeStep(self, v);
    // The ray is cast every frame to keep the remembered bird up to date, but its result steers
    // the attack only on the frame the animation ends.
    const bool hit = SideRay(self, v);
    if (AI_ANIIsMainPlayerDone(self))
    {
        SB_INT("mi_SideAttackCount") += 1;
        if (hit)
        {
            AI_ACTSetAction(self, SB_INT("mi_ActionHit"));
            AI_AITrackSet(BirdTrack, AI_pst_FunctionOfKey(Birds_C_Key_SornBird_BumpAttack));
        }
        else
            AI_ACTSetAction(self, SB_INT("mi_ActionSideA"));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SornBird_BumpAttack()
{
    BRD_SELF();
    NodeStep(self, v);
    Bump(self, v);
    if (AI_ANIIsMainPlayerDone(self))
    {
        // Draws 0 and 1 play another action and stay in this state, to draw again when it ends.
        // Any other draw plays the second side action and moves on.
        switch (AI_MATHRandomInt(0, 2))
        {
        case 0:
            AI_ACTSetAction(self, 36);
            break;
        case 1:
            AI_ACTSetAction(self, 35);
            break;
        default:
            AI_ACTSetAction(self, SB_INT("mi_ActionSideB"));
            AI_AITrackSet(BirdTrack, AI_pst_FunctionOfKey(SornBird_C_KeyAfterBump));
            break;
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SornBird_RegisterAttacker()
{
    BRD_SELF();
    // The manager is asked only when mi_Registered is set. A refusal is reported and the bird
    // carries on unregistered.
    if (SB_INT("mi_Registered") && !fn_RegisterCombatActor(BRD_pst_Ref(BRD_C_RefCombatManager), self, AttackerKind))
        BRD_Report("SornBird refused as an attacker", self);
    return AI_C_Code_CompiledEnd;
}

// Takes the bird off both managers before it is marked down and leaves its group.
int32_t SornBird_Unregister()
{
    BRD_SELF();
    fn_UnregisterCombatActor(BRD_pst_Ref(BRD_C_RefCombatManager), AttackerKind, self);
    fn_RemoveActor(BRD_pst_Ref(BRD_C_RefActorManager), self, 1);
    SB_INT("mi_Mode") = SornBird_C_ModeDown;
    fn_SornBirdLeaveGroup(self);
    return AI_C_Code_CompiledEnd;
}
