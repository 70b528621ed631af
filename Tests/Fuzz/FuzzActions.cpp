// Random bytes as an action or an action-kit file, read directly or as out
// of a speed-mode stream, in either byte order; an action that reads has
// its transitions looked up and is released again. The first byte chooses:
// bit 0 stream form, bit 1 big-endian, bit 2 a kit. Every input ends in
// freed records or a fatal error.
#include "FuzzLoaderRun.h"

#include "ACTmain.h"

#include <vector>

namespace
{
void Exercise(ACT_tdst_Action* action)
{
    Ptr32<ACT_tdst_Action> slot = action;
    ACT_tdst_ActionKit kitHead{};
    // A kit of the one action, on the stack only for the look-ups.
    struct
    {
        ACT_tdst_ActionKit head;
        Ptr32<ACT_tdst_Action> action;
    } kit{kitHead, slot};
    kit.head.uw_ActionCount = 1;
    for (uint32_t item = 0; item <= action->uc_ItemCount; ++item)
        for (uint32_t key : {0u, 1u, 2u, ACT_C_Key_BlendIn, ACT_C_Key_BlendOut})
            if (const ACT_tdst_Transition* t = ACT_FindTransition(&kit.head, 0, item, key))
                (void)t->uc_Blend;
    AI_ACTRetainAction(action);
    ACT_FreeAction(&slot, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // A copy of its own, so that a read past the end is seen.
    std::vector<uint8_t> file(data + 1, data + size);
    FuzzWithLoader(data[0] & 1, data[0] & 2,
                   [&]
                   {
                       if (data[0] & 4)
                       {
                           Ptr32<ACT_tdst_ActionKit> kit =
                               ACT_pst_ReadActionKit(file.data(), static_cast<uint32_t>(file.size()));
                           ACT_FreeActionKit(&kit, 0);
                           return;
                       }
                       if (ACT_tdst_Action* a = ACT_pst_ReadAction(file.data(), static_cast<uint32_t>(file.size())))
                           Exercise(a);
                   });
    return 0;
}
