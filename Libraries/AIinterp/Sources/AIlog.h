// The script log: every trace and assertion of the compiled behaviour
// scripts goes through it. It prints nothing; a test may hook it to read
// what the scripts report.
#pragma once

// Receives each report as one formatted line.
typedef void (*AI_tdpfv_ScriptLogHook)(const char* line);
extern AI_tdpfv_ScriptLogHook AI_gpfv_ScriptLogHook;

// The script log routine: a printf-style text and its values. The text is
// always one of the scripts' own literals, never data.
void EmptyRoutine(const char* format, ...) __attribute__((format(printf, 1, 2)));
