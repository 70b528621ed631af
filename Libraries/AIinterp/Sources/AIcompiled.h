// The compiled-script table: compiled routines registered under the key of
// the function file they replace.
#pragma once

#include "AIstruct.h"

#include <cstdint>

// Enable word of the table (1 in this game). While it is set a key missing
// from the bigfile stands for itself, and compiled routines replace nodes.
extern uint32_t AI_gul_CompiledScriptsEnable;

struct AI_tdst_CompiledScript
{
    uint32_t ul_Key;
    AI_tdpfni_Compiled pfni_Routine;
};

// The records, ended by {0xFFFFFFFF, a routine that returns 0}.
extern const AI_tdst_CompiledScript* AI_gast_CompiledScripts;

// Records of the table, the end record included.
int32_t AI_GetCompiledScriptCount();
// The routine of the first record with that key; null when none.
AI_tdpfni_Compiled AI_pfni_FindCompiledScript(uint32_t key);

// What runs a function: its compiled routine while compiled routines are on
// and it has one (the routine's result is the function's), else null and its
// nodes are interpreted.
AI_tdpfni_Compiled AI_pfni_RoutineToRun(const AI_tdst_Function* function);
