// Sound files and streams: byte ranges of the main sound bigfile
// "sound/sound" and of its localised partner "sound/soundlocal", read
// through the disk cache.
#include <cstdio>
#include <new>

#include "base/Exception.h"
#include "base/memory/Allocator.h"
#include "bigfile.h"
#include "sndstr.h"
#include "sndwin.h"

namespace
{
const char* const kMainBigFile = "sound/sound";
// Budget passed to OpenFile for whole-file handles; streams opened with the default size use
// kStreamBudget instead.
constexpr uint32_t kFileBudget = 0x900000;
constexpr uint32_t kStreamBudget = SND_C_StreamBufferDefaultBytes;

BigFile* g_pMainBig = nullptr;
BigFile* g_pLocalBig = nullptr;
// Set before the opens, so a bigfile that failed to open is neither retried nor reported again on
// later calls. Only SND_fn_vCloseBigFilesSnd clears it.
bool g_bBigFilesTried = false;

// A bigfile that cannot be opened stays absent: its files are not found and
// the game goes on without their sounds, which the error report says.
BigFile* OpenBig(const char* name)
{
    try
    {
        return new BigFile(name);
    }
    catch (const nok::FileException& e)
    {
        char text[512];
        // The precisions keep the longest message whole: 220 + 200 characters of arguments plus 62
        // of fixed text come to 482, within the 512 bytes.
        std::snprintf(text, sizeof text, "Cannot open the sound bigfile \"%.220s\" (%.200s): its sounds are not played", name,
                      e.GetMessage());
        SND_fn_vDisplayError(13, text);
        return nullptr;
    }
}

void OpenBigFiles()
{
    if (g_bBigFilesTried)
        return;
    g_bBigFilesTried = true;
    g_pMainBig = OpenBig(kMainBigFile);
    char local[64];
    std::snprintf(local, sizeof(local), "%s%s", kMainBigFile, "local");
    g_pLocalBig = OpenBig(local);
}

// Works in place, so names given to the callers below must be writable and come back changed.
void Slashes(char* name)
{
    for (char* p = name; *p; ++p)
        if (*p == '\\')
            *p = '/';
}

// Two values count as no handle: null and the all-ones pointer (-1). Files and streams share this
// test.
bool Valid(const void* handle)
{
    return handle && handle != reinterpret_cast<const void*>(static_cast<intptr_t>(-1));
}

// Folds both invalid values into null, so callers need a single check and the close can delete the
// result directly.
BigFileStream* FileOf(SND_tdhFileSnd handle)
{
    return Valid(handle) ? reinterpret_cast<BigFileStream*>(handle) : nullptr;
}
} // namespace

// Owns pFile, which SND_fn_vDestroyStreamAsyncSnd deletes. ulNonBlocking is fixed at creation and
// decides which read call the synch function uses.
struct SND_tdstStreamSnd
{
    BigFileStream* pFile;
    uint32_t ulNonBlocking;
};

// Lowercases the caller's buffer in place and looks in the main bigfile only; the localised one
// serves streams.
SND_tdhFileSnd SND_fn_hOpenFileReadSnd(char* name)
{
    if (!name)
        return SND_C_InvalidFile;
    SND_fn_lStrLwr(name);
    OpenBigFiles();
    BigFileStream* file = g_pMainBig ? g_pMainBig->OpenFile(name, kFileBudget) : nullptr;
    if (!file)
        return SND_C_InvalidFile;
    // Starts the range over the whole file here, so the caller can read at once without a start
    // call of its own.
    file->Start(0, file->GetSize());
    return reinterpret_cast<SND_tdhFileSnd>(file);
}

uint32_t SND_fn_ulReadFileSnd(SND_tdhFileSnd handle, uint32_t size, void* buffer)
{
    BigFileStream* file = FileOf(handle);
    return file && buffer ? file->ReadBlocking(size, buffer) : 0;
}

// Returns 0xFFFFFFFF, without seeking, for an invalid handle or an origin other than the three
// BigFileStream knows.
uint32_t SND_fn_ulSeekFileSnd(SND_tdhFileSnd handle, int32_t offset, int32_t origin)
{
    BigFileStream* file = FileOf(handle);
    if (!file || (origin != BigFileStream::Seek_Set && origin != BigFileStream::Seek_End &&
                  origin != BigFileStream::Seek_Current))
        return 0xFFFFFFFFu;
    // A negative offset would be a huge one: it lands at an end.
    return uint32_t(file->Seek(offset < 0 ? 0xFFFFFFFFu : uint32_t(offset), origin));
}

void SND_fn_vCloseFileSnd(SND_tdhFileSnd handle)
{
    delete FileOf(handle);
}

int32_t SND_fn_bTestFileExistSnd(char* name)
{
    if (!name)
        return 0;
    Slashes(name);
    SND_fn_lStrLwr(name);
    OpenBigFiles();
    return g_pMainBig && g_pMainBig->Exists(name) ? 1 : 0;
}

char SND_fn_cGetDirectorySeparator()
{
    return '/';
}

// Clearing the flag along with the pointers lets the next open, existence test or stream creation
// open both bigfiles afresh.
void SND_fn_vCloseBigFilesSnd()
{
    delete g_pMainBig;
    delete g_pLocalBig;
    g_pMainBig = g_pLocalBig = nullptr;
    g_bBigFilesTried = false;
}

int32_t SND_fn_bInitStreamAsyncSnd(int32_t, int32_t)
{
    return 1;
}

// The buffer size also picks the mode: the default value gives a blocking stream with
// kStreamBudget, a positive size gives a non-blocking one with that size as its budget.
SND_tdhStreamSnd SND_fn_hCreateStreamAsyncSnd(char* name, int32_t bufferSize)
{
    // A size of 0 or below (other than the default's -2) is no buffer at all.
    if (!name || (bufferSize <= 0 && bufferSize != SND_C_StreamBufferDefault))
        return SND_C_InvalidStream;
    Slashes(name);
    SND_fn_lStrLwr(name);
    OpenBigFiles();
    // The main bigfile wins when both hold the name; the localised one is asked only when the main
    // one is absent or lacks it.
    BigFile* big = g_pMainBig && g_pMainBig->Exists(name)     ? g_pMainBig
                   : g_pLocalBig && g_pLocalBig->Exists(name) ? g_pLocalBig
                                                              : nullptr;
    if (!big)
        return SND_C_InvalidStream;
    const bool blocking = bufferSize == SND_C_StreamBufferDefault;
    BigFileStream* file = big->OpenFile(name, blocking ? kStreamBudget : uint32_t(bufferSize));
    if (!file)
        return SND_C_InvalidStream;
    // Raw memory from the main allocator with no constructor run, so both fields must be set here,
    // and it must go back through nok::Free.
    SND_tdstStreamSnd* stream =
        static_cast<SND_tdstStreamSnd*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(SND_tdstStreamSnd)));
    stream->pFile = file;
    stream->ulNonBlocking = blocking ? 0 : 1;
    return stream;
}

void SND_fn_vStartStreamAsyncSnd(SND_tdhStreamSnd stream, uint32_t position, uint32_t size)
{
    if (Valid(stream) && stream->pFile)
        stream->pFile->Start(position, size);
}

// Delivers the next n bytes and tells two things in one status: whether the request was filled,
// and whether the started range is used up. With n = 4096, getting 4096 with data left is
// StreamMore, while getting the last 1000 is StreamShortEnd.
SND_tdeStreamStatus SND_fn_eSynchStreamAsyncSnd(SND_tdhStreamSnd stream, uint32_t n, void* buffer, uint32_t* count)
{
    // Cleared first, so the early returns below (bad handle, n of 0, data not ready) all report 0
    // bytes.
    if (count)
        *count = 0;
    if (!Valid(stream) || !stream->pFile)
        return SND_C_StreamShortEnd;
    BigFileStream* file = stream->pFile;
    const auto atEnd = [file] { return file->GetDelivered() >= file->GetLength(); };
    // A request for 0 bytes only queries the position and touches neither the file nor the buffer.
    if (n == 0)
        return atEnd() ? SND_C_StreamEnd : SND_C_StreamMore;
    uint32_t got = 0;
    if (stream->ulNonBlocking)
    {
        switch (file->Read(n, buffer, &got, true))
        {
        // Leaves *count at 0; the caller has to ask again later.
        case BigFileStream::Read_NotReady:
            return SND_C_StreamNotReady;
        default:
            break;
        }
    }
    else
        got = file->ReadBlocking(n, buffer); // fewer only at the end
    if (count)
        *count = got;
    if (got == n)
        return atEnd() ? SND_C_StreamEnd : SND_C_StreamMore;
    return atEnd() ? SND_C_StreamShortEnd : SND_C_StreamShortMore;
}

void SND_fn_vAbortLastStreamAsyncSnd(SND_tdhStreamSnd stream)
{
    if (Valid(stream) && stream->pFile)
        stream->pFile->Cancel();
}

int32_t SND_fn_bIsLastStreamAsyncDoneSnd(SND_tdhStreamSnd stream)
{
    return Valid(stream) && stream->pFile && stream->pFile->IsIssued() ? 1 : 0;
}

void SND_fn_vDestroyStreamAsyncSnd(SND_tdhStreamSnd stream)
{
    if (!Valid(stream))
        return;
    // The file goes first, since its pointer is read from the record freed on the next line.
    delete stream->pFile;
    nok::Free(stream);
}

// Gives the size of the whole file, not of the range passed to the start call; 0 also stands for
// an invalid handle.
uint32_t SND_fn_ulGetStreamFileSizeSnd(SND_tdhStreamSnd stream)
{
    return Valid(stream) && stream->pFile ? stream->pFile->GetSize() : 0;
}

// Bigfiles stay open past this call; SND_fn_vCloseBigFilesSnd is what releases them.
void SND_fn_vDesInitStreamAsyncSnd() {}
