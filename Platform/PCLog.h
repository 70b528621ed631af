// The text log "KVT.LOG" and the debugger-output writer.
#pragma once

// Longer output is cut to this many characters (terminator included).
constexpr int PCLog_BufferSize = 2048;

void PCLog_Open();
void PCLog_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PCLog_DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PCLog_Close();
void PCLog_EndFrame();
bool PCLog_IsOpen();
