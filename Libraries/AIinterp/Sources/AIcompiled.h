// The compiled-script table, as far as the bigfile key lookup needs it.
#pragma once

#include <cstdint>

// Enable word of the compiled-script table (1 in this game). While it is set a
// key missing from the bigfile stands for itself.
extern uint32_t AI_gul_CompiledScriptsEnable;
