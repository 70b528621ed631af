// Recording stand-ins of what the record's tests watch or steer: the
// animation value of the jump, the Combat_Manager's slot and teleport
// answers, the objects found in a zone, the camera shake and the
// target's life.
#include "AIfunctions_act.h"
#include "AIhook.h"
#include "SornManIIBench.h"
#include "SornManPending.h"

#include "Ptr32.h"

int32_t AI_ACTGetAnimValue(OBJ_tdst_GameObject*, int32_t)
{
    return SornManIIStandIns::AnimValue;
}

int32_t fn_iCountFreeSlots(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return SornManIIStandIns::FreeSlots;
}

int32_t fn_bIsTeleportStampElapsed(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return SornManIIStandIns::TeleportStampElapsed;
}

int32_t AI_COLCollectObjectsInZone(OBJ_tdst_GameObject*, uint32_t* objects, int32_t, int32_t, int32_t, int32_t)
{
    int32_t n = 0;
    for (OBJ_tdst_GameObject* o : SornManIIStandIns::ZoneObjects)
        objects[n++] = host::Addr32(o);
    return n;
}

void fn_StartCameraShake(OBJ_tdst_GameObject*, float, float, float, int32_t, float, float)
{
    SornManIIStandIns::CameraShakes++;
}

int32_t fn_iGetActorLifePoints(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*)
{
    return SornManIIStandIns::TargetLife;
}

// The generic enemy's body, weapons and grid as the record's tests watch them:
// each reports its call.
void fn_ArmWeaponHits(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_ArmWeaponHits", sornMan, {});
}

void fn_DisarmWeaponHits(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_DisarmWeaponHits", sornMan, {});
}

void fn_StartDissolveDeath(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_StartDissolveDeath", sornMan, {});
}

void fn_StartAbsorbedDeath(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_StartAbsorbedDeath", sornMan, {});
}

void fn_MarkOwnGridCell(OBJ_tdst_GameObject* sornMan)
{
    AI_ReportBuiltin("fn_MarkOwnGridCell", sornMan, {});
}

void fn_Deactivate(OBJ_tdst_GameObject* sornMan, int32_t atOnce)
{
    AI_ReportBuiltin("fn_Deactivate", sornMan, {double(atOnce)});
}
