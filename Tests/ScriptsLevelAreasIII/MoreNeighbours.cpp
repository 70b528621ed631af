// Recording stand-ins for the neighbours the larger area scripts add: her
// autonomy, the Actor_Manager's flags, the voices stopped, the random
// draws, the store object moved and destroyed, and positions.
#include "MoreNeighbours.h"

#include "AIhook.h"
#include "AIstruct.h"

namespace areas3
{
MoreNeighbours more;
}

void fn_SetAutonomyAllowed(OBJ_tdst_GameObject* companion, int32_t allowed)
{
    AI_ReportBuiltin("fn_SetAutonomyAllowed", companion, {double(allowed)});
}
void fn_SetActorManagerFlag(OBJ_tdst_GameObject* manager, int32_t bit, int32_t value)
{
    AI_ReportBuiltin("fn_SetActorManagerFlag", manager, {double(bit), double(value)});
}
void AI_SNDStopVoices()
{
    AI_ReportBuiltin("AI_SNDStopVoices", nullptr, {});
}
void fn_iGetCounterValue(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = areas3::more.Counter;
}
float AI_MATHRandomFloat(float a, float b)
{
    AI_ReportBuiltin("AI_MATHRandomFloat", nullptr, {a, b});
    auto& draws = areas3::more.Draws;
    if (draws.empty())
        return a;
    const float x = draws.front();
    draws.pop_front();
    return x;
}
int32_t AI_OBJDestroy(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_OBJDestroy", object, {});
    return areas3::more.DestroyCode;
}
void AI_OBJMoveToDefaultWorld(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("AI_OBJMoveToDefaultWorld", object, {});
}
MATH_tdst_Vector* AI_OBJGetPos(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    auto it = areas3::more.Positions.find(object);
    *out = it == areas3::more.Positions.end() ? MATH_tdst_Vector{} : it->second;
    return out;
}
