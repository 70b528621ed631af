// The sound binding's switches that the bigfile reader sets.
#pragma once

#include <cstdint>

// While set, sound keys in loaded data are editor ids. A streamed read turns
// it on; nothing here turns it off.
extern int32_t SOUND_gb_EditorIdMode;
