// Script messages as the behaviour scripts build them. Each receiver keeps
// its message kinds (type, id) in one header of its own; senders build from
// those kinds with these helpers, never from literals.
#pragma once

#include "AIstruct.h"

#include <cstdint>

// A message of the kind from the current object: the parameter given, every
// other field zero.
AI_tdst_Message SCR_st_Message(AI_tdst_MessageKind kind, int32_t param = 0);
// An event message (on, off or run) for the event n of a receiver whose
// events start at base.
AI_tdst_Message SCR_st_EventMessage(AI_tdst_MessageKind kind, int32_t base, int32_t n);
// Sends the message of the kind to the target (no box: nothing happens).
void SCR_Send(OBJ_tdst_GameObject* target, AI_tdst_MessageKind kind, int32_t param = 0);

// The first value word of a message held in a variables buffer (52 bytes at
// any 4-byte boundary), read and written as a float without aliasing.
float SCR_f_MessageValue(const char* message);
void SCR_SetMessageValue(char* message, float value);
