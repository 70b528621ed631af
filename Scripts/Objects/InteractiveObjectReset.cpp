// An interactive object set back when the hero is moved back to replay its
// scene: its reset flag raised, its rewind history dropped and its
// recorded-state bit cleared.
#include "AIfunctions_obj.h"
#include "AIfunctions_vcr.h"
#include "AIhook.h"
#include "ObjectsPrivate.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"

#include <cstring>

namespace
{
// The reset flag's place in the variables of every model that takes it.
constexpr uint32_t ResetFlagOffset = 128;
constexpr int32_t ExtFlagBRecorded = 4096;
} // namespace

void fn_ResetInteractiveObject(OBJ_tdst_GameObject* object)
{
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(object);
    if (!o)
        return;
    AI_ReportBuiltin("fn_ResetInteractiveObject", o, {});
    if (char* flag = IO_pc_ObjectVar(o, ResetFlagOffset, sizeof(int32_t)))
    {
        const int32_t on = 1;
        std::memcpy(flag, &on, sizeof on);
    }
    AI_VCRRemoveObject(o);
    AI_OBJSetExtFlagsB(o, 0, ExtFlagBRecorded);
}
