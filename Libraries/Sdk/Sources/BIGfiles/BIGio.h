// Speed mode: a world or a text set read from one pre-built stream of
// compressed blocks, decoded into a 1 MB buffer and handed out file by file.
#pragma once

#include "BIGdefs.h"

#include <cstdint>
#include <cstdio>

constexpr int32_t BIG_SpeedMode_Idle = 0;
constexpr int32_t BIG_SpeedMode_Streaming = 2;
constexpr uint32_t BIG_StreamAlternativeBit = 0x100000;
constexpr uint32_t BIG_StreamRawKey = 0xFF400000; // raw 128 KB chunks
constexpr uint32_t BIG_StreamExtraKey = 0xFF800000;
constexpr uint32_t BIG_StreamWorldBase = 0xFF000000;
constexpr uint32_t BIG_DecodedBufferSize = 0x100000;
constexpr uint32_t BIG_WindowSize = 0x40000;
constexpr uint32_t BIG_FirstFillSize = 0x20000;
constexpr uint32_t BIG_CacheBudget = 0x300000;

extern int32_t BIG_gb_SpeedModeAllowed;
extern int32_t BIG_gi_SpeedMode;
extern int32_t BIG_gb_Compressed;
extern int32_t BIG_gi_ReadSize;
extern int32_t BIG_si_BinFileSize;

bool BIG_IsStreaming();
uint32_t BIG_StreamKeyBits(uint32_t key);

void BIG_SpeedMode_Start(uint32_t key, bool alternative);
void BIG_SpeedMode_Stop();
// Points *out at the next n decoded stream bytes; returns 1.
int32_t BIG_SpeedMode_freadStream(void** out, uint32_t n, FILE* stream);
// The next n stream bytes (consumed); null when not streaming.
void* BIG_SpeedMode_GetNext(uint32_t n);
// Copies at least `need` and at most `most` stream bytes from the disk cache.
uint32_t GetDataFromStreamingBuffer(uint32_t need, void* destination, uint32_t most);

// The data of the next stream file with the expected key (files before it are
// skipped); null when not streaming.
void* LOA_FetchFile(uint32_t* length);
void LOA_SetFetchKey(uint32_t key);
void LOA_SetFetchAnyKey(bool any);
// The 12-byte record head at the cursor.
void LOA_ReadStreamRecord(char** cursor, BIG_tdst_StreamRecord* record, uint32_t flags);

// The stream reader serving BIG_fread while a stream runs.
int32_t BIG_fdStream_Read(void* buffer, uint32_t n);

// State of the disk request the running stream waits for: 1 or more once
// data has arrived (or when no stream runs), 0 while it is pending.
int32_t BIG_i_DiskRequestStatus();
// Lets the disk cache issue its next reads.
void BIG_TickDiskCache();
