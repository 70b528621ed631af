// The two parts of a linked level object.
#include "LinkedObjects.h"

#include "AIhook.h"
#include "ObjectVars.h"
#include "SCRguard.h"

namespace
{
constexpr uint32_t PartOffsets[] = {396, 368};
constexpr uint32_t FlagWordOffset = 16;
constexpr int32_t PartFlag = 0x20;
} // namespace

void fn_SetPartsFlag(OBJ_tdst_GameObject* object, int32_t on)
{
    SCR_tdst_ProcGuard guard(object);
    if (!guard)
        return;
    for (uint32_t offset : PartOffsets)
    {
        const Ptr32<OBJ_tdst_GameObject>* part =
            GameFlow_pObjectVar<Ptr32<OBJ_tdst_GameObject>>(guard.pst_Object, {"part", offset, SCR_C_Object});
        // A part that is missing, or has no variables, keeps nothing.
        int32_t* flags = part ? GameFlow_pObjectVar<int32_t>(AI_ActorCodeToObject(*part),
                                                             {"flags", FlagWordOffset, SCR_C_Int})
                              : nullptr;
        if (flags)
            *flags = on ? (*flags | PartFlag) : (*flags & ~PartFlag);
    }
}

// A linked object without parts evaluates its state again through its own
// model, which the lever does not know: the call is reported for the trace
// and changes nothing.
void fn_UpdateLinkedState(OBJ_tdst_GameObject* object)
{
    AI_ReportBuiltin("fn_UpdateLinkedState", object, {});
}
