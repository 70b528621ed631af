// Operations of the script built-ins that later issues build.
#include "AIobject.h"

#include "AIfunctions_grid.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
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

// The display keeps no per-object visual flags yet.
void AI_OBJSetVisualFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    AI_ReportBuiltin("AI_OBJSetVisualFlags", object, {double(set), double(clear)});
}
