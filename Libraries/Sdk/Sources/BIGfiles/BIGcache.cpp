// The bigfile's disk-cache stream and the creation of the stream manager.
#include "BIGio.h"
#include "BIGopen.h"
#include "BIGprivate.h"

#include "base/file/CacheStream.h"
#include "base/file/FileManager.h"

namespace
{
CacheStream* s_pst_CacheStream = nullptr;
}

void BIG_CreateDiskCache()
{
    ResolvedPath resolved;
    FileManager::Get()->ResolvePath("/exedir/", &resolved);
    RefPtr<FileDevice> device = resolved.m_pDevice;
    CacheStreamManager::Create(device.Get());
}

// Any earlier stream is destroyed first, so there is at most one at a time and its pointer is not
// lost.
void BIG_Cache_Create(FileObject* file)
{
    BIG_Cache_Destroy();
    s_pst_CacheStream = CacheStream::Create(file, BIG_CacheBudget);
}

// May be called with no stream, since deleting null does nothing. Clearing the pointer is what
// makes the null tests in the other functions hold afterwards.
void BIG_Cache_Destroy()
{
    delete s_pst_CacheStream;
    s_pst_CacheStream = nullptr;
}

bool BIG_Cache_IsOpen()
{
    return s_pst_CacheStream != nullptr && CacheStreamManager::Get() != nullptr;
}

void BIG_Cache_Start(uint32_t position, uint32_t length)
{
    if (s_pst_CacheStream)
        CacheStreamManager::Start(s_pst_CacheStream, position, length);
}

// Goes to the manager without a check of its own; BIG_TickDiskCache tests BIG_Cache_IsOpen before
// calling it.
void BIG_Cache_Tick()
{
    CacheStreamManager::Tick();
}

// A result of 0 also covers a missing stream and a request for no bytes.
uint32_t BIG_Cache_Read(void* destination, uint32_t most)
{
    if (!s_pst_CacheStream || most == 0)
        return 0;
    return CacheStreamManager::Read(s_pst_CacheStream, most, destination);
}

void BIG_Cache_Cancel()
{
    if (s_pst_CacheStream)
        CacheStreamManager::Cancel(s_pst_CacheStream);
}

void BIG_Cache_SetEnd(uint32_t position)
{
    // Only ever lowered: the stream cannot be made to run past the file.
    if (s_pst_CacheStream && position < s_pst_CacheStream->GetEndPosition())
        s_pst_CacheStream->SetEndPosition(position);
}

// A missing stream counts as dry.
bool BIG_Cache_IsDry()
{
    return !s_pst_CacheStream || s_pst_CacheStream->IsIssued();
}

int32_t BIG_i_DiskRequestStatus()
{
    // Without streaming or without a stream there is nothing to wait for, so the status is 1. With
    // a stream, 0 means that not even one byte is available and the stream does not report itself
    // as issued.
    if (!BIG_IsStreaming() || !s_pst_CacheStream)
        return 1;
    return s_pst_CacheStream->HasAvailable(1) || s_pst_CacheStream->IsIssued() ? 1 : 0;
}

void BIG_TickDiskCache()
{
    if (BIG_Cache_IsOpen())
        BIG_Cache_Tick();
}
