// Bounded access to other objects' variables.
#include "ObjectVars.h"

#include "AIstruct.h"
#include "SCRguard.h"

#include <cstring>

// Finds the object's script instance, checks the requested range against its model's buffer size
// and returns a pointer into the instance's own buffer. GameFlow_i_ObjectVar reads through the
// same check.
char* GameFlow_pc_ObjectVar(OBJ_tdst_GameObject* object, uint32_t offset, uint32_t bytes)
{
    AI_tdst_Instance* in = AI_ActorCodeToInstance(object);
    const AI_tdst_Vars* vars = in && in->pst_Model ? in->pst_Model->pst_Vars.Get() : nullptr;
    // Added in 64 bits so that a large offset cannot wrap: in 32 bits, 0xfffffffe + 4 would give 2
    // and pass.
    if (!vars || !in->pc_VarsBuffer || uint64_t(offset) + bytes > vars->ul_BufferSize)
        return nullptr;
    return in->pc_VarsBuffer.Get() + offset;
}

int32_t GameFlow_i_ObjectVar(OBJ_tdst_GameObject* object, uint32_t offset)
{
    const char* p = GameFlow_pc_ObjectVar(object, offset, 4);
    int32_t value = 0;
    if (p)
        std::memcpy(&value, p, sizeof value);
    return value;
}
