// Private to the grid module: main-heap blocks and the fatal error path.
#pragma once

#include <cstdint>

#define GRI_LOAD_SOURCE "Libraries/ENGine/Sources/GRId/GRI_load"
#define GRI_COMPUTE_SOURCE "Libraries/ENGine/Sources/GRId/GRI_compute"

// A zero-filled main-heap block; raises nok::MemoryException when none is left.
void* GRI_Alloc(uint32_t size);
void GRI_FreeBlock(void* p);
