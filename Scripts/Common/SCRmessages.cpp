// Message builders of the behaviour scripts.
#include "SCRmessages.h"

#include "AIcontext.h"
#include "AIfunctions_msg.h"

#include <cstring>

// Messages are built from a kind and a parameter with the current object as sender, then sent or
// returned to the caller. Two further helpers read and write a float inside a raw message buffer.
AI_tdst_Message SCR_st_Message(AI_tdst_MessageKind kind, int32_t param)
{
    AI_tdst_Message m{};
    m.pst_Sender = AI_gpst_CurrentGameObject;
    m.i_Type = kind.i_Type;
    m.i_Id = kind.i_Id;
    m.i_Param = param;
    return m;
}

AI_tdst_Message SCR_st_EventMessage(AI_tdst_MessageKind kind, int32_t base, int32_t n)
{
    // With base 10, event 3 travels as parameter 13.
    return SCR_st_Message(kind, base + n);
}

void SCR_Send(OBJ_tdst_GameObject* target, AI_tdst_MessageKind kind, int32_t param)
{
    AI_tdst_Message m = SCR_st_Message(kind, param);
    AI_MSGSend(target, &m);
}

namespace
{
// Sender, second object and the two vectors come first.
constexpr size_t ValueOffset = 4 + 4 + 12 + 12;
} // namespace

float SCR_f_MessageValue(const char* message)
{
    float value;
    // The offset is 4 + 4 + 12 + 12 = 32, so bytes 32 to 35 are copied.
    std::memcpy(&value, message + ValueOffset, sizeof value);
    return value;
}

void SCR_SetMessageValue(char* message, float value)
{
    std::memcpy(message + ValueOffset, &value, sizeof value);
}
