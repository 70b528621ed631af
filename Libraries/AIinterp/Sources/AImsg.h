// Script messages sent by engine code.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Posts the target a message of the type and id with one integer parameter.
void AI_MSGSendTypeIdParam(OBJ_tdst_GameObject* target, int32_t type, int32_t id, int32_t param);
