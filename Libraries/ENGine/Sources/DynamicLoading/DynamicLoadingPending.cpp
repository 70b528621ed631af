// Operations of the dynamic loader whose module is not built yet.
#include "cLoader.h"

// No loading thread exists yet: every caller runs on the main thread, where
// the check does nothing.
void cLoader::CheckTimeSlice(const char* /*label*/, uint32_t /*step*/) {}
