// Operations of the script built-ins that later issues build.
#include "AIobject.h"

#include "AIfunctions_grid.h"
#include "AIhook.h"
#include "AImain.h"

// No built-in holds a current object yet.
void AI_OBJResetCurrent() {}

// The grid writes any cell that is not static, the blocked value included:
// there is no refusal to switch off yet.
void AI_GRIDSetOverwriteBlocked(int32_t on)
{
    AI_ReportBuiltin("AI_GRIDSetOverwriteBlocked", nullptr, {double(on)});
}
