// Instances given to copied objects and freed with their objects.
#include "AIalloc.h"
#include "AIload.h"
#include "AImain.h"
#include "AIobject.h"
#include "LOAdefs.h"
#include "PCApp.h"

#include <cstring>

#define AIINSTANCE_SOURCE "Libraries/AIinterp/Sources/AIinstance.cpp"

AI_tdst_Instance* AI_DuplicateInstance(AI_tdst_Instance* source, OBJ_tdst_GameObject*)
{
    if (!source)
        return nullptr;
    AI_tdst_Model* m = source->pst_Model;
    const uint32_t size = (m && m->pst_Vars) ? m->pst_Vars->ul_BufferSize : 0;
    // A model without variables has no buffers to copy.
    if (size && !source->pc_VarsBufferInit)
        PCApp_Assert(1, AIINSTANCE_SOURCE, __LINE__, "pst_SrcInst->pc_VarsBufferInit",
                     "Invalid Instance Variable buffer", nullptr, 1);
    auto* copy = AI_New<AI_tdst_Instance>();
    *copy = *source;
    copy->ul_NbListeners = 0;
    copy->pst_Listeners = nullptr;
    copy->pst_Vars = nullptr;
    copy->pc_VarsBuffer = nullptr;
    copy->pc_VarsBufferInit = nullptr;
    if (size)
    {
        copy->pc_VarsBuffer = static_cast<char*>(AI_p_AllocZero(size));
        copy->pc_VarsBufferInit = static_cast<char*>(AI_p_AllocZero(size));
        std::memcpy(copy->pc_VarsBufferInit, source->pc_VarsBufferInit, size);
    }
    if (m)
        m->uw_RefCount++;
    AI_ReinitInstance(copy, 0);
    return copy;
}

void AI_FreeInstance(AI_tdst_Instance* instance)
{
    if (!instance)
        return;
    if (AI_tdst_Model* m = instance->pst_Model)
        if (m->uw_RefCount > 0 && --m->uw_RefCount == 0)
            AI_FreeModel(m);
    LOA_DeleteAddress(host::Addr32(instance));
    AI_Free(instance->pst_Listeners);
    AI_ReleaseVars(instance->pst_Vars);
    AI_Free(instance->pc_VarsBuffer);
    AI_Free(instance->pc_VarsBufferInit);
    AI_Free(instance);
}
