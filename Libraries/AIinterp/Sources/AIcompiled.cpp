// The behaviour scripts' compiled routines join this table as they are built.
#include "AIcompiled.h"

namespace
{
int32_t EndRoutine()
{
    return 0;
}

constexpr uint32_t EndKey = 0xFFFFFFFFu;

const AI_tdst_CompiledScript Table[] = {
    {EndKey, EndRoutine},
};
} // namespace

uint32_t AI_gul_CompiledScriptsEnable = 1;
const AI_tdst_CompiledScript* AI_gast_CompiledScripts = Table;

int32_t AI_GetCompiledScriptCount()
{
    int32_t n = 0;
    while (AI_gast_CompiledScripts[n].ul_Key != EndKey)
        n++;
    return n + 1;
}

AI_tdpfni_Compiled AI_pfni_FindCompiledScript(uint32_t key)
{
    const int32_t n = AI_GetCompiledScriptCount();
    for (int32_t i = 0; i < n; i++)
        if (AI_gast_CompiledScripts[i].ul_Key == key)
            return AI_gast_CompiledScripts[i].pfni_Routine;
    return nullptr;
}

AI_tdpfni_Compiled AI_pfni_RoutineToRun(const AI_tdst_Function* function)
{
    return AI_gul_CompiledScriptsEnable ? function->pfni_Compiled : nullptr;
}
