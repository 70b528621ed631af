// Process-wide application services of the PC layer.
#pragma once

#include <cstdint>

// The fatal error and assertion handler: shows the message (and detail) when
// asked, then ends the process with exit code -1. Never returns.
[[noreturn]] void PCApp_Assert(int32_t kind, const char* sourcePath, int32_t line, const char* expression,
                               const char* message, const char* detail, int32_t showBox);

// The process error code: non-zero ends the engine loop.
extern int32_t PCApp_ErrorCode;

// Stores the process error code; a nonzero code is also written to the
// error file.
void PCApp_SetErrorCode(int32_t code);
// The working folder, read once.
const char* PCApp_GetWorkDir();
// The game runs with the safe-mode profile.
bool PCApp_IsSafeMode();
