// Manager procedures whose models are not built yet: they report the call
// and keep nothing.
#include "ActorManager.h"
#include "AIhook.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"

void fn_AddActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, int32_t type)
{
    AI_ReportBuiltin("fn_AddActor", actor, {double(type)});
}

void fn_RemoveActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, int32_t type)
{
    AI_ReportBuiltin("fn_RemoveActor", actor, {double(type)});
}

OBJ_tdst_GameObject* fno_ChooseCompanionTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* companion)
{
    AI_ReportBuiltin("fno_ChooseCompanionTarget", companion, {});
    return nullptr;
}

void fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out, int32_t list,
                                    OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject*, const MATH_tdst_Vector*,
                                    float halfAngle, float range, int32_t context)
{
    AI_ReportBuiltin("fno_GetBestActorForMultiTarget", actor, {double(list), halfAngle, range, double(context)});
    *out = nullptr;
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
int32_t fn_SornManGetSide(OBJ_tdst_GameObject*)
{
    return 0;
}
int32_t fn_SornManGetStateFlags(OBJ_tdst_GameObject*)
{
    return 0;
}
int32_t fn_SornManGetHitCategory(OBJ_tdst_GameObject*)
{
    return 0;
}
int32_t fn_SornBirdGetState(OBJ_tdst_GameObject*)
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
OBJ_tdst_GameObject* fno_GetBoundActor(OBJ_tdst_GameObject*)
{
    return nullptr;
}
void fn_RefreshGridLink(OBJ_tdst_GameObject*) {}
void fn_UpdateGridState(OBJ_tdst_GameObject*) {}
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

// No actor is near until the manager is built.
OBJ_tdst_GameObject* fno_GetNearestActor(OBJ_tdst_GameObject*, int32_t, OBJ_tdst_GameObject*, float)
{
    return nullptr;
}

void fn_bTestActorManagerFlag(OBJ_tdst_GameObject* manager, int32_t* out, int32_t bit)
{
    AI_ReportBuiltin("fn_bTestActorManagerFlag", manager, {double(bit)});
    *out = 0;
}

// The actor lists' volume test is not built: nobody is hit.
void fn_HitActorsInVolume(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject* source)
{
    AI_ReportBuiltin("fn_HitActorsInVolume", manager, {double(reinterpret_cast<uintptr_t>(source))});
    *out = 0;
}

void fn_Repulse_At(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* excluded, const MATH_tdst_Vector* point, float radius,
                   float c, float d, float, float)
{
    AI_ReportBuiltin("fn_Repulse_At", excluded, {point->x, point->y, point->z, radius, c, d});
}

void fn_ShowBoneParts(OBJ_tdst_GameObject* object, int32_t flag)
{
    AI_ReportBuiltin("fn_ShowBoneParts", object, {double(flag)});
}

// No actor model registers its actions yet: the id stands for itself.
void fn_iGetRegisteredAction(OBJ_tdst_GameObject* actor, int32_t* out, int32_t id)
{
    AI_ReportBuiltin("fn_iGetRegisteredAction", actor, {double(id)});
    *out = id;
}
