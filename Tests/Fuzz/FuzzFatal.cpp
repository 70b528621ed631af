// This program's own PCApp_Assert: defined here, the PC layer's handler is
// never linked in, and the engine's fatal path stays as it is everywhere else.
#include "FuzzFatal.h"

#include "PCApp.h"

void PCApp_Assert(int32_t, const char*, int32_t, const char*, const char* message, const char*, int32_t)
{
    throw FuzzFatal{message};
}
