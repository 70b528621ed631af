// What the fight code and the Combat_Manager call by other names: the
// reactions and reach are the decision tests, the group attack is the
// defence help seen from the manager's side (the same three flags and the
// combo step), a blow drops the help turn the actor held, the attached
// objects are its weapons and the per-frame services are the time factors,
// repulse, animation rate, hit history, attack and block upkeep; the hurt
// procedure's effects are the body effects and its carried objects the
// ghost and the cut copy; places at a node are the grid places.
#include "AIfunctions_act.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "CombatManager.h"
#include "CreatureProcs.h"
#include "EnemiesShared.h"
#include "EnemyModels.h"
#include "SornManActs.h"
#include "SornManBehaviours.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"
#include "ScriptedPathProcs.h"
#include "Spawner.h"

// Blocked ahead by an ally: step aside.
int32_t fn_bWantsCloseReactionA(OBJ_tdst_GameObject* sornMan, float f_Draw)
{
    return fn_bBlockedByAlly(sornMan, f_Draw);
}

// Blocked behind, or crowded while hit: back off.
int32_t fn_bWantsCloseReactionB(OBJ_tdst_GameObject* sornMan, float f_Draw)
{
    return fn_bBackHitAllowed(sornMan, f_Draw);
}

int32_t fn_bWantsTimedReaction(OBJ_tdst_GameObject* sornMan, float f_Draw)
{
    return fn_bIntervalChance(sornMan, f_Draw);
}

int32_t fn_bIsTargetInReach(OBJ_tdst_GameObject* sornMan, int32_t i_Wide)
{
    return fn_bCanEngage(sornMan, i_Wide);
}

// The path's action is the teleport toward the point.
int32_t fn_bShouldTakePathAction(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* point, float f_Draw)
{
    return fn_bMayTeleportAttack(sornMan, point, f_Draw);
}

int32_t fn_bCanMoveOnPath(OBJ_tdst_GameObject* sornMan)
{
    return fn_bCanWalkOn(sornMan);
}

int32_t fn_bCanReachZone(OBJ_tdst_GameObject* sornMan)
{
    return fn_bIsAttackTime(sornMan);
}

int32_t fn_bIsNearTarget(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* target, int32_t i_SlotLayout)
{
    return fn_bCanApproach(sornMan, target, i_SlotLayout);
}

// Out of the fight: not shown yet, teleporting or about to.
int32_t fn_bIsOutOfCombat(OBJ_tdst_GameObject* sornMan)
{
    return fn_bIsAwayOrTeleporting(sornMan);
}

void fn_ClearOutOfCombatMarks(OBJ_tdst_GameObject* sornMan)
{
    fn_CancelTeleportRequest(sornMan);
}

void fn_StampIdleTimer(OBJ_tdst_GameObject* sornMan)
{
    fn_StampStanceSwitch(sornMan);
}

int32_t fn_bSornManCanJoinWave(OBJ_tdst_GameObject* sornMan)
{
    return fn_bIsInCloseFight(sornMan);
}

int32_t fn_bSornManWaveReady(OBJ_tdst_GameObject* sornMan)
{
    return fn_bComboDone(sornMan);
}

void fn_SornManPrepareWaveAttack(OBJ_tdst_GameObject* sornMan)
{
    fn_ClearHelp(sornMan);
}

void fn_SornManStartWaveAttack(OBJ_tdst_GameObject* sornMan, int32_t i_Mode)
{
    fn_StartDefenceHelp(sornMan, i_Mode);
}

int32_t fn_bIsAttackPending(OBJ_tdst_GameObject* sornMan)
{
    return fn_bIsHelping(sornMan);
}

int32_t fn_bSornManWaveStepDone(OBJ_tdst_GameObject* sornMan)
{
    return fn_bIsHelpAvailable(sornMan);
}

void fn_SornManEndWave(OBJ_tdst_GameObject* sornMan)
{
    fn_ResetComboStep(sornMan);
}

// A blow leaves the actor taking part but busy; an attack that ran to its
// end leaves it free for the next turn.
void fn_DropPendingTurn(OBJ_tdst_GameObject* sornMan)
{
    fn_SetHelpBusy(sornMan);
}

void fn_FinishPendingTurn(OBJ_tdst_GameObject* sornMan)
{
    fn_SetHelpAvailable(sornMan);
}

void fn_ReleaseAttachments(OBJ_tdst_GameObject* sornMan, int32_t i_Instant)
{
    fn_RemoveWeapons(sornMan, i_Instant);
}

// The spawner's resume flag is its hero-attack mark.
int32_t fn_iGetSpawnerResume(OBJ_tdst_GameObject* spawner)
{
    return fn_iGetHeroAttackMark(spawner);
}

void fn_SornManSetRules(OBJ_tdst_GameObject* sornMan, int32_t flags)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_RulesOfEngagement") = flags;
}

// The spawner lets go of the SornMan: it fights on as nobody's.
void fn_ClearSpawner(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_OBJ("mo_Spawner") = nullptr;
}

int32_t fn_bRewindAllowsRemoval(OBJ_tdst_GameObject* rewindManager)
{
    return fn_bIsRewindBlocked(rewindManager);
}

// The zone is the actor's side: side 1 looks among the main actors.
OBJ_tdst_GameObject* fn_FindCombatTarget(OBJ_tdst_GameObject* manager, int32_t zone, OBJ_tdst_GameObject* actor,
                                         const MATH_tdst_Vector* pos, const MATH_tdst_Vector* hold, float angle,
                                         float minZ, float maxZ, int32_t defenceFlags)
{
    return fn_FindTarget(manager, zone, actor, pos, hold, angle, minZ, maxZ, defenceFlags);
}

void fn_SetLookPoint(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* point)
{
    fn_LookAtPoint(sornMan, point);
}

void fn_TurnToDirection(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* direction, int32_t i_OnlyIfChanged)
{
    fn_SetDesiredSight(sornMan, direction, i_OnlyIfChanged);
}

// A spawner whose arrival cinematic has not played keeps its actors at
// their posts.
int32_t fn_bHoldsPost(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    return spawner ? fn_bSpawnerHasRunningCinematic(spawner) : 0;
}

// Id 0 or one of the model's extra wait actions, at random.
int32_t fn_iChooseWaitAction(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    int32_t ids[1 + SornMan_C_IdleActions] = {0};
    int32_t n = 1;
    for (uint32_t i = 0; i < SornMan_C_IdleActions; i++)
        if (SM_INT("mi_WaitActions", i) != -1)
            ids[n++] = SM_INT("mi_WaitActions", i);
    return ids[AI_MATHRandomInt(0, n)];
}

// The stance aura goes out with the death.
void fn_StopDeathModifiers(OBJ_tdst_GameObject* sornMan)
{
    fn_HideStanceAura(sornMan);
}

// The combat update's per-frame services: the freeze delay and time
// factors, the animation rate's glide, the repulse, the hit history's
// expiry with the attack readiness, and the block decision.
void fn_UpdateZoneTimers(OBJ_tdst_GameObject* sornMan)
{
    fn_UpdateFreezeDelay(sornMan);
    fn_UpdateTimeFactors(sornMan);
}

void fn_UpdateBlend(OBJ_tdst_GameObject* sornMan)
{
    fn_UpdateAnimFrequency(sornMan);
}

void fn_UpdatePush(OBJ_tdst_GameObject* sornMan)
{
    fn_UpdateRepulse(sornMan);
}

void fn_UpdateAttackTimers(OBJ_tdst_GameObject* sornMan)
{
    fn_ExpireHitHistory(sornMan);
    fn_UpdateAttackReady(sornMan);
}

void fn_UpdateBlocking(OBJ_tdst_GameObject* sornMan)
{
    fn_UpdateBlockDecision(sornMan);
}

void fn_TrackTargetSpeed(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* speed)
{
    fn_AddTargetVelocitySample(sornMan, speed);
}

void fn_UpdateTargetVector(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* toTarget)
{
    fn_AddTargetDeltaSample(sornMan, toTarget);
}

// Blocks after a run of blows are the counter test: the target is not the
// companion, the series limit is not reached, no heavy hit is on record,
// enough blows were taken, fight mode 0 and not slowed. A threshold of 0
// means the actor has no such rule: taken literally every blow would be
// blocked and the actor could never be hit.
int32_t fn_bBlocksAfterHits(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_INT("mi_CounterComboMin") > 0 && fn_bCanCounterHit(self) ? 1 : 0;
}

// A landed blow arms the body hit: the reaction that follows opens the
// wound of its direction (the reaction parameter is the blow's direction).
void fn_StartHitEffect(OBJ_tdst_GameObject* sornMan, int32_t)
{
    fn_ArmBodyHit(sornMan);
}

// The charge's particles are the pelvis generators of the wound channels.
void fn_StopDissolveParticles(OBJ_tdst_GameObject* sornMan)
{
    fn_StopWoundChannels(sornMan);
}

void fn_EndDissolveAtHero(OBJ_tdst_GameObject* sornMan)
{
    fn_StartAbsorbedDeath(sornMan);
}

void fn_StartDeathBodyEffect(OBJ_tdst_GameObject* sornMan)
{
    fn_StartDissolveDeath(sornMan);
}

// The carried objects are the ghost and the cut copy; the counts go to 0
// with them.
void fn_DropCarriedObject(OBJ_tdst_GameObject* sornMan, int32_t)
{
    fn_DestroyAttachedObjects(sornMan);
}

OBJ_tdst_GameObject* fn_GetNextZone(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* zone)
{
    OBJ_tdst_GameObject* node = AI_ActorCodeToObject(zone);
    WOR_tdst_Network* network = node ? AI_NETGetObjectNetwork(node) : nullptr;
    OBJ_tdst_GameObject* first = network ? AI_NETGetFirstNode(network) : nullptr;
    OBJ_tdst_GameObject* next = first ? fn_NextNetworkNode(first, node) : nullptr;
    return next ? next : zone;
}

MATH_tdst_Vector fn_GetZonePoint(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* zone)
{
    MATH_tdst_Vector p = {0, 0, 0};
    if ((zone = AI_ActorCodeToObject(zone)))
        AI_OBJGetPos(zone, &p);
    return p;
}

// The place at a node is the grid place the actor takes there (with a
// target, its place by the target).
MATH_tdst_Vector fn_PlaceAtNode(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* node)
{
    return fn_GetBestTargetPosition(sornMan, node);
}

// Presence switched: finished wound channels may light again.
void fn_ResetEffects(OBJ_tdst_GameObject* sornMan)
{
    fn_ResetFinishedChannels(sornMan);
}

// The dissolve lives on the pelvis: taken again when the init found none,
// and its band set back to rest.
void fn_PrepareDissolveHolder(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (!SM_OBJ("mo_DissolveHolder"))
        SM_OBJ("mo_DissolveHolder") = AI_ACTGetBone(self, SM_INT("mi_DissolveBone"));
}

void fn_ResetDissolveState(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(SM_OBJ("mo_DissolveHolder")))
        fn_ResetDissolve(self, holder);
}

// A bump pushes the actor along the goal direction for the time at the
// speed given.
void fn_SetPushGoal(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* goal, float seconds, float speed)
{
    fn_RequestRepulse(sornMan, goal, seconds, speed);
}

void fn_UpdateFightData(OBJ_tdst_GameObject* sornMan)
{
    fn_CheckAllowedZone(sornMan);
}

// The attack that ran to its end marks its target attacked now.
void fn_MarkSlotAttacked(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject*, OBJ_tdst_GameObject* mainActor)
{
    fn_SetHeroAttackTime(manager, mainActor);
}

// Rays aim at the actor's aim point where its model keeps one, else at its
// position.
MATH_tdst_Vector fn_GetActorCenter(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    if (!o)
        return {0, 0, 0};
    if (SM_b_HasModel(o, Enemy_C_ModelHero) || SM_b_HasModel(o, Enemy_C_ModelSornMan))
    {
        const MATH_tdst_Vector aim = fn_GetActorAimPosition(manager, o);
        if (aim.x != 0.0f || aim.y != 0.0f || aim.z != 0.0f)
            return aim;
    }
    return SM_st_Pos(o);
}

// The run toward a far target is the marked move (behaviour 51), which an
// actor that runs once takes only the first time.
int32_t fn_iGetRunBehavior(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject*)
{
    return fn_iGetRegisteredAction(sornMan, 51);
}

// The combat manager is busy while its battle runs.
int32_t fn_bIsCombatBusy(OBJ_tdst_GameObject*)
{
    return fn_bIsBattleOn(SM_pst_Ref(SM_C_RefCombatManager));
}

int32_t fnb_IsCinematicActor(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* actor)
{
    int32_t out = 0;
    fnb_IsCinematicActor(path, &out, actor);
    return out;
}

// The hit category the fight code asks is the reaction code, the actor's
// variant.
int32_t fn_SornManGetHitCategory(OBJ_tdst_GameObject* sornMan)
{
    return fn_iGetSornManReactionCode(sornMan);
}

// A fresh approach predicts the target from its speed now, not from the
// samples of the walk before.
void fn_ResetApproach(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    MATH_tdst_Vector speed = {0, 0, 0};
    if (OBJ_tdst_GameObject* target = SM_pst_Target(v))
        AI_DYNGetSpeed(target, &speed);
    fn_ResetTargetVelocitySamples(self, &speed);
}
