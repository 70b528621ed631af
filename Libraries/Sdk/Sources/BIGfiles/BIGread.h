// Reads of bigfile data, direct or from the running stream.
#pragma once

#include <cstdint>
#include <cstdio>

// 0 on success: a seek from the start of the file.
int32_t BIG_fseek(FILE* stream, uint32_t position, int32_t origin);
// 1 when n bytes were read. While a stream runs, the next n bytes of the
// stream are served instead (read from the file, not the disk cache).
int32_t BIG_fread(void* buffer, uint32_t n, FILE* stream);

void BIG_ReadDataAt(uint32_t position, void* buffer, uint32_t n);
// Length of the file at the position (bit 31 cleared); while streaming, the
// next stream word.
uint32_t BIG_ReadFileLength(uint32_t position);
// A main-heap block of length + 1 bytes (data, then 0), null for length 0;
// freed by the caller with nok::Free.
void* BIG_ReadFileAlloc(uint32_t position, uint32_t* length, bool followLinks);
// The file's data in the shared read buffer (valid until the next read); while
// streaming, the next file of the stream with the expected key.
void* BIG_ReadFile(uint32_t position, uint32_t* length, bool followLinks);

// The shared read buffer, grown to at least `size` bytes.
void* BIG_GetReadBuffer(uint32_t size);
// Frees the shared read buffer once the engine is asked to quit.
void BIG_FreeReadBuffers();
