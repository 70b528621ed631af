// Placeholders of the neighbours the SornMan procedures call before they
// are built: each reports the call and answers the neutral value (no
// reaction, nothing, no, nothing to remove).
#include "AIfunctions_act.h"
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "AIobject.h"
#include "CombatManager.h"
#include "SCRguard.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include <cstdint>

MATH_tdst_Vector fn_GetZonePoint(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* zone)
{
    MATH_tdst_Vector p = {0, 0, 0};
    if (zone)
        AI_OBJGetPos(zone, &p);
    return p;
}

int32_t fn_bBlocksAfterHits(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_bBlocksAfterHits", sornMan, {});
    return 0;
}

void fn_ClearReactionSlots(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ClearReactionSlots", sornMan, {});
}

void fn_ResetReactionBlend(OBJ_tdst_GameObject* sornMan, float)
{
    AI_ReportBuiltin("fn_ResetReactionBlend", sornMan, {});
}

void fn_StartHitEffect(OBJ_tdst_GameObject* sornMan, int32_t)
{
    AI_ReportBuiltin("fn_StartHitEffect", sornMan, {});
}

void fn_SetStaggerMark(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_SetStaggerMark", sornMan, {});
}

void fn_StopDissolveParticles(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_StopDissolveParticles", sornMan, {});
}

void fn_EndDissolveAtHero(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_EndDissolveAtHero", sornMan, {});
}

void fn_DropCarriedObject(OBJ_tdst_GameObject* sornMan, int32_t)
{
    AI_ReportBuiltin("fn_DropCarriedObject", sornMan, {});
}

void fn_PrepareRunIn(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_PrepareRunIn", sornMan, {});
}

OBJ_tdst_GameObject* fn_GetNextZone(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* zone)
{
    return zone;
}

void fn_ResetEffects(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ResetEffects", sornMan, {});
}

void fn_PrepareDissolveHolder(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_PrepareDissolveHolder", sornMan, {});
}

void fn_ResetDissolveState(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ResetDissolveState", sornMan, {});
}

void fn_ResetApproach(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ResetApproach", sornMan, {});
}

void fn_SetMoveTarget(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector*)
{
    AI_ReportBuiltin("fn_SetMoveTarget", sornMan, {});
}

void fn_SetZoneGoal(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector*)
{
    AI_ReportBuiltin("fn_SetZoneGoal", sornMan, {});
}

void fn_SetOrderTarget(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector*)
{
    AI_ReportBuiltin("fn_SetOrderTarget", sornMan, {});
}

void fn_ResetRecovery(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ResetRecovery", sornMan, {});
}

void fn_SetPushGoal(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector*, float, float)
{
    AI_ReportBuiltin("fn_SetPushGoal", sornMan, {});
}

void fn_SlideUpdate(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_SlideUpdate", sornMan, {});
}

void fn_UpdateFightData(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateFightData", sornMan, {});
}

void fn_UpdateSlotWatch(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateSlotWatch", sornMan, {});
}

void fn_UpdateOrders(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateOrders", sornMan, {});
}

void fn_UpdateAim(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateAim", sornMan, {});
}

void fn_UpdateSideState(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateSideState", sornMan, {});
}

void fn_UpdateSounds(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateSounds", sornMan, {});
}

void fn_UpdateGuard(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateGuard", sornMan, {});
}

void fn_UpdateLook(OBJ_tdst_GameObject* sornMan, int32_t, int32_t)
{
    AI_ReportBuiltin("fn_UpdateLook", sornMan, {});
}

void fn_UpdateAttackChoice(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateAttackChoice", sornMan, {});
}

void fn_UpdateSlotTime(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateSlotTime", sornMan, {});
}

void fn_UpdateSides(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_UpdateSides", sornMan, {});
}




void fn_MarkSlotAttacked(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    AI_ReportBuiltin("fn_MarkSlotAttacked", manager, {});
}

MATH_tdst_Vector fn_GetActorCenter(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    MATH_tdst_Vector p = {0, 0, 0};
    if ((actor = AI_ActorCodeToObject(actor)))
        AI_OBJGetPos(actor, &p);
    return p;
}



// Movement, orders, formation and cinematics of the model and the
// Combat_Manager.







// Until the orders exist the default order keeps the actor where it is.
AI_tdst_Message fn_MakeIdleOrder(OBJ_tdst_GameObject* sornMan)
{
    AI_tdst_Message m{};
    if (sornMan)
        AI_OBJGetPos(sornMan, &m.st_VectorA);
    return m;
}

int32_t fn_iGetRunBehavior(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return -1;
}

void fn_StartDeathBodyEffect(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_StartDeathBodyEffect", sornMan, {});
}

MATH_tdst_Vector fn_PlaceAtNode(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* node)
{
    MATH_tdst_Vector p = {0, 0, 0};
    if ((node = AI_ActorCodeToObject(node)))
        AI_OBJGetPos(node, &p);
    return p;
}

// ---- model services, cinematics, network links, Combat_Manager stamps ----
void fn_OnActionItemStart(OBJ_tdst_GameObject*, int32_t)
{
}

int32_t fn_bIsCombatBusy(OBJ_tdst_GameObject*)
{
    return 0;
}

AI_tdst_Message fn_MakeIdleOrder(OBJ_tdst_GameObject* sornMan, int32_t)
{
    AI_ReportBuiltin("fn_MakeIdleOrder", sornMan, {});
    return AI_tdst_Message{};
}




int32_t fnb_IsCinematicActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return 0;
}

int32_t AI_ACTGetAnimValue(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}

void fn_RaiseSlotAttackScore(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    AI_ReportBuiltin("fn_RaiseSlotAttackScore", manager, {});
}
















