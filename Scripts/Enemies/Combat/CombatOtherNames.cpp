// The enemies' scripts name some of the manager's procedures differently:
// each name here is the same procedure as the one it calls.
#include "CombatManager.h"
#include "EnemyModels.h"

void fn_StampTeleportTime(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor)
{
    fn_MarkMainActor(manager, mainActor);
}

int32_t fn_bIsTeleportStampElapsed(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor)
{
    return fn_bIsMainActorMarkOld(manager, mainActor);
}

void fn_StampTeleportStrike(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    fn_StampHeroEngage(manager);
}

void fn_CountCutDownActor(OBJ_tdst_GameObject* manager)
{
    fn_CountKill(manager);
}

// Kind bit 1 is the companion's stamp, bit 2 the hero's.
void fn_SetAttackTimeStamp(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t kind, float time)
{
    fn_SetCombatTime(manager, actor, kind, time);
}

int32_t fn_iCountFreeSlots(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, OBJ_tdst_GameObject* actor)
{
    return fn_iCountSlotsFor(manager, mainActor, actor);
}

float fn_fGetEngagementShare(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, int32_t category)
{
    return fn_fGetCrowdLevel(manager, mainActor, category);
}

int32_t fn_iGetActorReactionCode(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    return fn_iGetActorHitCategory(manager, actor);
}

// One grid path search at a time: it takes the frame's free turn.
void fn_TakePathSearchSlot(OBJ_tdst_GameObject* manager)
{
    fn_TakeAttackTurn(manager);
}

void fn_StampSlotTakenTime(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, const MATH_tdst_Vector* pos)
{
    fn_StampMainActorNear(manager, mainActor, pos);
}

// An attacker that starts a blow counts once more in its slot's score: the
// per-slot counter of the main actor is that score.
void fn_RaiseSlotAttackScore(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target)
{
    fn_IncrementMainActorCounter(manager, actor, target);
}

void fn_ReleaseFormationSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    fn_RemoveFromFormations(manager, actor);
}

AI_tdst_Message fn_MakeTargetOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target)
{
    return fn_MakeOrder2Message(manager, target);
}

int32_t fn_bIsActorBusy(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    return fn_bIsMainActorEngageable(manager, actor);
}

void fn_SetMainActorFlag(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject* actor, int32_t value)
{
    *out = fn_SetAttackedOverride(manager, actor, value);
}
