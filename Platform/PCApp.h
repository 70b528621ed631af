// Process-wide application services of the PC layer.
#pragma once

#include <cstdint>

// The fatal error and assertion handler: shows the message (and detail) when
// asked, then ends the process with exit code -1. Never returns.
[[noreturn]] void PCApp_Assert(int32_t kind, const char* sourcePath, int32_t line, const char* expression,
                               const char* message, const char* detail, int32_t showBox);

// The process error code: non-zero ends the engine loop. It is also the exit
// code (Linux keeps its low 8 bits) and what "KVTError.DAT" holds.
extern int32_t PCApp_ErrorCode;

// Error codes of start-up and of the subsystems it starts.
enum PCApp_ErrorCodes : int32_t
{
    PCApp_C_AlreadyRunning = 100,
    PCApp_C_NoLauncher = 101,
    PCApp_C_NoBigFile = 200,
    PCApp_C_NoArchive = 300,
    PCApp_C_BadArchive = 301,
    PCApp_C_NoMenu = 302,
    PCApp_C_NoSound = 400,
    PCApp_C_NoSoundLocal = 401,
    PCApp_C_NoLocalSettings = 1000,
    PCApp_C_NoDisplayMode = 1001,
    PCApp_C_NoBuffer = 1002,
};

// Files of the working folder.
inline constexpr const char* PCApp_ErrorFileName = "KVTError.DAT";
inline constexpr const char* PCApp_CrashMarkerName = "VarekSM";

// Stores the code; a non-zero one is also written to the error file (4 bytes,
// little-endian), replacing the file. A file that cannot be made is skipped.
void PCApp_SetErrorCode(int32_t code);
int32_t PCApp_GetErrorCode();

bool PCApp_IsSafeMode();
void PCApp_SetSafeMode();
void PCApp_ClearSafeMode();

// The working folder, read once; a drive root loses its trailing backslash.
const char* PCApp_GetWorkDir();

// The crash marker is still there: the last run did not shut down cleanly.
bool PCApp_LastRunCrashed();
