// Fatal errors of the bigfile reader (private to the module). Each one goes to
// the PC layer's handler with a box and ends the process.
#pragma once

#include "PCApp.h"

#include <cstdint>

#define BIG_SOURCE_DIR "Libraries/Sdk/Sources/BIGfiles/"

// The path given to the last BIG_Open, named by every fatal error that does
// not say more.
extern char BIG_gsz_OpenPath[260];

[[noreturn]] inline void BIG_Fatal(const char* source, int32_t line, const char* expression, const char* message,
                                   const char* detail = nullptr)
{
    PCApp_Assert(0, source, line, expression, message, detail || !BIG_gsz_OpenPath[0] ? detail : BIG_gsz_OpenPath, 1);
}
