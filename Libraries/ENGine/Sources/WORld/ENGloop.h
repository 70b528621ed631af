// State of the engine's main loop that the bigfile reader looks at.
#pragma once

#include <cstdint>

// Non-zero once the program is to end; the bigfile reader frees its read
// buffers only then.
extern int32_t ENG_gi_QuitRequest;
