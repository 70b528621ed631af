// The combat manager as the hero's tests see it: registration is recorded
// and accepted whenever a manager exists. The companion's messages and the
// Global's particles and the face's reactions are recorded as asked.
#include "AIhook.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"

int32_t fn_RegisterCombatActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t kind)
{
    AI_ReportBuiltin("fn_RegisterCombatActor", actor, {double(kind)});
    return manager ? 1 : 0;
}

void fn_SendCompanionMessage(OBJ_tdst_GameObject* hero, int32_t id, OBJ_tdst_GameObject*)
{
    AI_ReportBuiltin("fn_SendCompanionMessage", hero, {double(id)});
}

void fn_GenerateEnvironmentParticles(OBJ_tdst_GameObject* global, int32_t type, int32_t material,
                                     const MATH_tdst_Vector* point, const MATH_tdst_Vector*)
{
    AI_ReportBuiltin("fn_GenerateEnvironmentParticles", global,
                     {double(type), double(material), point->x, point->y, point->z});
}

void fn_PlayReaction(OBJ_tdst_GameObject* hero, int32_t column, int32_t restart, float duration)
{
    AI_ReportBuiltin("fn_PlayReaction", hero, {double(column), double(restart), duration});
}

void fn_PlayExpression(OBJ_tdst_GameObject* hero, int32_t column, float duration)
{
    AI_ReportBuiltin("fn_PlayExpression", hero, {double(column), duration});
}

// The orient scan reads line events the bench has none of: recorded.
MATH_tdst_Vector* fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                                    const MATH_tdst_Vector*, float halfWidth, float range,
                                                    float maxAngle, int32_t mask)
{
    AI_ReportBuiltin("fn_vScanForNearbyAutoOrientObject", hero, {halfWidth, range, maxAngle, double(mask)});
    *out = {0, 0, 0};
    return out;
}
