// The compiled-script table: compiled routines registered under the key of
// the function file they replace. The behaviour scripts install it at
// start-up (this library knows none of them); tests install their own.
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

// The records sorted by key, ended by {0xFFFFFFFF, a routine that returns 0}.
extern const AI_tdst_CompiledScript* AI_gast_CompiledScripts;

// Installs a copy of the records sorted by key. A key given twice (or the
// end key) refuses the whole table: false, the key in *refused when given,
// and the table in place stays. Count 0 installs the empty table.
bool AI_b_InstallCompiledScripts(const AI_tdst_CompiledScript* records, uint32_t count, uint32_t* refused = nullptr);
// Records of the table, the end record included.
int32_t AI_GetCompiledScriptCount();
// The routine registered under the key (bisection); null when none.
AI_tdpfni_Compiled AI_pfni_FindCompiledScript(uint32_t key);

// What runs a function: its compiled routine while compiled routines are on
// and it has one (the routine's result is the function's), else null and its
// nodes are interpreted.
inline AI_tdpfni_Compiled AI_pfni_RoutineToRun(const AI_tdst_Function* function)
{
    return AI_gul_CompiledScriptsEnable ? function->pfni_Compiled : nullptr;
}

// The script function of a key: the loaded record; else, for a key with a
// compiled routine, a record without nodes made once and registered under
// the key; else null (a track handed null stops).
AI_tdst_Function* AI_pst_FunctionOfKey(uint32_t key);
