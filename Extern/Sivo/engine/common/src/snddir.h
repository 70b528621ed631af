// The soft directory: where the engine's own ini file and modules live.
#pragma once

#include <cstdint>

// Kept bounded to 255 characters.
void SND_fn_vSetSoftDirectory(const char* path);
const char* SND_fn_szGetSoftDirectory();

// A data file's full path through the data directories and SndToc.
void SND_fn_vResolveFileName(const char* name, char* result, uint32_t size);
// 1 when size bytes were read from offset of the file path (used as given).
int32_t SND_fn_bLoadDataInMem(void* destination, uint32_t size, const char* path, uint32_t offset);
