// Neighbours these areas call beyond the other area tests': the companion's
// autonomy (recorded) and the hero's current action (as the test sets it).
#include "AreasVBench.h"

#include "AIhook.h"

namespace areas_v
{
int32_t g_HeroAction = -1;
}

void fn_SetAutonomyAllowed(OBJ_tdst_GameObject* companion, int32_t allowed)
{
    AI_ReportBuiltin("fn_SetAutonomyAllowed", companion, {double(allowed)});
}

int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject*)
{
    return areas_v::g_HeroAction;
}
