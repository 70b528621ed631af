// The compiled-script table is built by a later issue; its enable word keeps
// its load value meanwhile.
#include "AIcompiled.h"

uint32_t AI_gul_CompiledScriptsEnable = 1;
