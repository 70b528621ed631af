// Manager procedures whose models are not built yet: they report the call
// and keep nothing.
#include "ActorManager.h"
#include "AIhook.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "CreatureProcs.h"

OBJ_tdst_GameObject* fno_ChooseCompanionTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* companion)
{
    AI_ReportBuiltin("fno_ChooseCompanionTarget", companion, {});
    return nullptr;
}

// The SornMan's texture dissolve is not built: its steps are reported.
void fn_ResetDissolve(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* holder)
{
    AI_ReportBuiltin("fn_ResetDissolve", sornMan, {double(reinterpret_cast<uintptr_t>(holder))});
}

void fn_StopDissolveTransition(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_StopDissolveTransition", sornMan, {});
}

// The enemy models' answers: neutral until each model is built.
int32_t fn_SornManGetHitCategory(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fn_SornBirdGetState(OBJ_tdst_GameObject*)
{
    return 0;
}

OBJ_tdst_GameObject* fno_GetBoundActor(OBJ_tdst_GameObject*)
{
    return nullptr;
}

OBJ_tdst_GameObject* fn_FindNextNode(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*,
                                     const MATH_tdst_Vector*)
{
    return nullptr;
}

MATH_tdst_Vector fn_PickPointInNodeArea(OBJ_tdst_GameObject*, const MATH_tdst_Vector*)
{
    return {};
}

int32_t fn_bSornManIsFighting(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fn_bSornBirdIsFighting(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fn_bSornManWaveReady(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fn_bSornManCanJoinWave(OBJ_tdst_GameObject*)
{
    return 0;
}

void fn_SornManPrepareWaveAttack(OBJ_tdst_GameObject*) {}

void fn_SornManStartWaveAttack(OBJ_tdst_GameObject*, int32_t) {}

int32_t fn_bIsAttackPending(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fn_bSornManWaveStepDone(OBJ_tdst_GameObject*)
{
    return 0;
}

void fn_SornManEndWave(OBJ_tdst_GameObject*) {}

// No actor counts as busy until the engagement levels of the actors exist.
int32_t fn_bIsActorBusy(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return 0;
}

// The SornMan's push away from a point is not built: it is reported.
void fn_SornManRepulse(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* away, float c, float d)
{
    AI_ReportBuiltin("fn_SornManRepulse", sornMan, {away->x, away->y, c, d});
}

void fn_SornManSetRules(OBJ_tdst_GameObject* sornMan, int32_t flags)
{
    AI_ReportBuiltin("fn_SornManSetRules", sornMan, {double(flags)});
}

void fn_ClearSpawner(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ClearSpawner", sornMan, {});
}

void fn_SornBirdDie(OBJ_tdst_GameObject* bird, int32_t cut)
{
    AI_ReportBuiltin("fn_SornBirdDie", bird, {double(cut)});
}

void fn_SornBirdDetachGroup(OBJ_tdst_GameObject* bird)
{
    AI_ReportBuiltin("fn_SornBirdDetachGroup", bird, {});
}

void fn_SornFlyerKnockDown(OBJ_tdst_GameObject* flyer, int32_t flag)
{
    AI_ReportBuiltin("fn_SornFlyerKnockDown", flyer, {double(flag)});
}

void fn_AddProgressSource(OBJ_tdst_GameObject* listener, OBJ_tdst_GameObject* spawner)
{
    AI_ReportBuiltin("fn_AddProgressSource", listener, {double(reinterpret_cast<uintptr_t>(spawner))});
}

void fn_ShowBoneParts(OBJ_tdst_GameObject* object, int32_t flag)
{
    AI_ReportBuiltin("fn_ShowBoneParts", object, {double(flag)});
}

// villain needs: the copy's weapon contact test, the partial turn toward a
// point and the combat manager's main-actor flag, each built by its own
// model.
void fnb_Check_Weapon_Hit(OBJ_tdst_GameObject* copy, int32_t* out)
{
    AI_ReportBuiltin("fnb_Check_Weapon_Hit", copy, {});
    *out = 0;
}

void fn_TurnTowardPoint(OBJ_tdst_GameObject* object, int32_t* done, const MATH_tdst_Vector* point, float rate)
{
    AI_ReportBuiltin("fn_TurnTowardPoint", object, {point->x, point->y, point->z, rate});
    *done = 0;
}

void fn_SetMainActorFlag(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject*, int32_t value)
{
    AI_ReportBuiltin("fn_SetMainActorFlag", manager, {double(value)});
    *out = 0;
}

// SornGriffin: its controller's settings come with the controller's model.
void fn_ApplyGriffinController(OBJ_tdst_GameObject* controller, OBJ_tdst_GameObject* griffin)
{
    AI_ReportBuiltin("fn_ApplyGriffinController", griffin, {double(reinterpret_cast<uintptr_t>(controller))});
}

// The enemy models' answers: neutral until each model is built.
int32_t fn_SornManGetSide(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fn_SornManGetStateFlags(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fn_SornKomodoGetStateFlags(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fni_GetCurrentAction(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fni_Action_ActionInterraction(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}

int32_t fn_OrvaneProcessHit(OBJ_tdst_GameObject*, AI_tdst_Message*)
{
    return 0;
}

int32_t fn_DroneGetState(OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t fn_DroneAcceptInteraction(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}

int32_t fn_DroneProcessHit(OBJ_tdst_GameObject*, AI_tdst_Message*)
{
    return 0;
}

void fn_RefreshGridLink(OBJ_tdst_GameObject*) {}

void fn_UpdateGridState(OBJ_tdst_GameObject*) {}

int32_t fn_SornManGetLifePoints(OBJ_tdst_GameObject*)
{
    return 0;
}

// No actor model registers its actions yet: the id stands for itself.
void fn_iGetRegisteredAction(OBJ_tdst_GameObject* actor, int32_t* out, int32_t id)
{
    AI_ReportBuiltin("fn_iGetRegisteredAction", actor, {double(id)});
    *out = id;
}

// SornFlyer: the formation slot search is not built; no slot and no marker.
void fn_FindFormationSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t flags)
{
    AI_ReportBuiltin("fn_FindFormationSlot", manager, {double(flags)});
}

void fn_GetChosenMarkerPos(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = {0, 0, 0};
}

// SornFlyer (and the turn toward a point): the villain's copies' hit
// message, their hit report to the villain and their facing are not built.
void fnv_Build_Hit_Message(OBJ_tdst_GameObject* copy, AI_tdst_Message* out)
{
    AI_ReportBuiltin("fnv_Build_Hit_Message", copy, {});
    *out = AI_tdst_Message{};
}

void fnv_Orvane_Copy_Hits(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy)
{
    AI_ReportBuiltin("fnv_Orvane_Copy_Hits", orvane, {double(reinterpret_cast<uintptr_t>(copy))});
}

void fnv_Face_Now(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject*, const MATH_tdst_Vector* point,
                  const MATH_tdst_Vector*)
{
    AI_ReportBuiltin("fnv_Face_Now", copy, {point->x, point->y, point->z});
}
