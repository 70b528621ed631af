// State shared by the bigfile reader's source files (private to the module).
#pragma once

#include "LOAread.h"

#include <cstdint>

// Size of the open bigfile; reads are checked against it before anything is
// allocated for them.
extern uint64_t BIG_gull_FileSize;

inline uint32_t BIG_Swap(uint32_t word)
{
    return LOA_ToHostLong(word);
}

// Whether n bytes at position lie inside the open file.
inline bool BIG_InFile(uint64_t position, uint64_t n)
{
    return position <= BIG_gull_FileSize && n <= BIG_gull_FileSize - position;
}

// The bigfile's disk-cache stream (BIGcache.cpp).
// Whether a cache stream exists for the open bigfile.
bool BIG_Cache_IsOpen();
void BIG_Cache_Start(uint32_t position, uint32_t length);
void BIG_Cache_Tick();
// Copies at most `most` ready bytes; how many were copied.
uint32_t BIG_Cache_Read(void* destination, uint32_t most);
void BIG_Cache_Cancel();
// Lowers the stream's end to a file position.
void BIG_Cache_SetEnd(uint32_t position);
// True when every read of the stream has finished and nothing more will be
// issued: what has not been copied by now will never come.
bool BIG_Cache_IsDry();

class FileObject;
// Creates the bigfile's cache stream on its file object (3 MB budget).
void BIG_Cache_Create(FileObject* file);
// Cancels and destroys the cache stream.
void BIG_Cache_Destroy();
