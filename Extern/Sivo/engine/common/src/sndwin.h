// The sound engine's platform layer: sound files from the two sound bigfiles,
// asynchronous streams, memory, and the error display.
#pragma once

#include <cstdint>

// A file of the main sound bigfile; null and SND_C_InvalidFile are none.
typedef struct SND_tdstFileSnd* SND_tdhFileSnd;
#define SND_C_InvalidFile (reinterpret_cast<SND_tdhFileSnd>(static_cast<intptr_t>(-1)))
// An asynchronous stream; SND_C_InvalidStream is none.
typedef struct SND_tdstStreamSnd* SND_tdhStreamSnd;
#define SND_C_InvalidStream (reinterpret_cast<SND_tdhStreamSnd>(static_cast<intptr_t>(-1)))

// Files (names are lower-cased in place).
SND_tdhFileSnd SND_fn_hOpenFileReadSnd(char* name);
uint32_t SND_fn_ulReadFileSnd(SND_tdhFileSnd file, uint32_t size, void* buffer);
// Origin 0 from the start, 2 from the end; -1 for another origin.
uint32_t SND_fn_ulSeekFileSnd(SND_tdhFileSnd file, int32_t offset, int32_t origin);
void SND_fn_vCloseFileSnd(SND_tdhFileSnd file);
int32_t SND_fn_bTestFileExistSnd(char* name);
char SND_fn_cGetDirectorySeparator();

// Asynchronous streams.
enum : int32_t
{
    SND_C_StreamBufferDefault = -2, // 102400 bytes, blocking reads
    SND_C_StreamBufferDefaultBytes = 102400,
};
enum SND_tdeStreamStatus : int32_t
{
    SND_C_StreamMore = 0,      // all asked for, more remains
    SND_C_StreamEnd = 1,       // all asked for, the end reached
    SND_C_StreamShortMore = 2, // fewer, more to come
    SND_C_StreamShortEnd = 3,  // fewer, at the end
    SND_C_StreamNotReady = 4,  // nothing yet (non-blocking streams only)
};
int32_t SND_fn_bInitStreamAsyncSnd(int32_t, int32_t);
SND_tdhStreamSnd SND_fn_hCreateStreamAsyncSnd(char* name, int32_t bufferSize);
void SND_fn_vStartStreamAsyncSnd(SND_tdhStreamSnd stream, uint32_t position, uint32_t size);
SND_tdeStreamStatus SND_fn_eSynchStreamAsyncSnd(SND_tdhStreamSnd stream, uint32_t n, void* buffer, uint32_t* count);
void SND_fn_vAbortLastStreamAsyncSnd(SND_tdhStreamSnd stream);
int32_t SND_fn_bIsLastStreamAsyncDoneSnd(SND_tdhStreamSnd stream);
void SND_fn_vDestroyStreamAsyncSnd(SND_tdhStreamSnd stream);
void SND_fn_vDesInitStreamAsyncSnd();
// The whole file's size, so that readers can bound what a header announces.
uint32_t SND_fn_ulGetStreamFileSizeSnd(SND_tdhStreamSnd stream);
// Closes the sound bigfiles; the next file call opens them again.
void SND_fn_vCloseBigFilesSnd();

// Memory: the main heap; out of memory raises nok::MemoryException.
void* SND_fn_pvMallocSnd_Real(uint32_t size, uint32_t unused);
void* SND_fn_pvReAllocSnd(void* block, uint32_t size);
void SND_fn_vFreeSnd(void* block);
// The two words before an aligned block hold its size and the heap block.
void* SND_fn_pvMallocSndAligned(uint32_t size, uint32_t alignment);
void SND_fn_vFreeSndAligned(void* block, uint32_t unused);
void* SND_fn_pvReAllocSndAligned(void* block, uint32_t size, uint32_t alignment);
uint32_t SND_fn_vMemCopySnd(void* destination, const void* source, uint32_t n);
void SND_fn_vMemsetSnd(void* destination, int32_t byte, uint32_t n);
void SND_fn_vMemMoveSnd(void* destination, const void* source, uint32_t n);
int32_t SND_fn_bInitMallocSnd();
void SND_fn_vDesInitMallocSnd();

// Errors: the display shows nothing on this platform; a hook (tests) hears
// every report.
void SND_fn_vDisplayError(int32_t code, const char* text);
void SND_fn_vDisplayErrorEx(int32_t code, const char* text, int32_t level);
void SND_fn_vInitErrorSnd(void* record);
void SND_fn_vDesInitErrorSnd();
typedef void (*SND_tdfnErrorHook)(int32_t code, const char* text);
void SND_fn_vSetErrorHookSnd(SND_tdfnErrorHook hook);
// Formats the report into a local buffer and shows nothing; returns its text
// through the hook as code -1.
void __snd_assert(const char* text, const char* file, uint32_t line);
void __snd_assert_message(const char* text, const char* file, uint32_t line, const char* extra);
// Asks the user to free the sound driver: 2 retry, 3 cancel (4 abort).
int32_t SND_fn_iSoundDriverBusy(int32_t unused);
// A printf-style line in a static 2048-byte buffer.
const char* SND_fn_szTraceSnd(const char* format, ...) __attribute__((format(printf, 1, 2)));
