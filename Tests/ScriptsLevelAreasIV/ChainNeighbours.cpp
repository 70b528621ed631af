// Recording stand-ins for the chained areas' neighbours: the companion's
// permissions, her countdown and the player's lock report their calls; the
// keyed objects, the hero's action and the random draw answer what the
// test set.
#include "ChainNeighbours.h"

#include "AIhook.h"

namespace chain
{
Neighbours g;
}

void fn_FindKeyedObject(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out, int32_t key)
{
    auto it = chain::g.Keyed.find(key);
    *out = it == chain::g.Keyed.end() ? nullptr : it->second;
}
int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject*)
{
    return chain::g.HeroAction;
}
void fn_bIsHeroInAction382Or383(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = chain::g.HeroIn382Or383 ? 1 : 0;
}
float AI_MATHRandomFloat(float, float)
{
    return chain::g.Random;
}
void fn_SetAutonomyAllowed(OBJ_tdst_GameObject* companion, int32_t allowed)
{
    AI_ReportBuiltin("fn_SetAutonomyAllowed", companion, {double(allowed)});
}
void fn_SetCompanionCountdown(OBJ_tdst_GameObject* companion, int32_t status)
{
    AI_ReportBuiltin("fn_SetCompanionCountdown", companion, {double(status)});
}
void fn_LockPlayerControl(OBJ_tdst_GameObject* global, float seconds)
{
    AI_ReportBuiltin("fn_LockPlayerControl", global, {double(seconds)});
}
