// The device interface behind every mount, the file objects a device opens,
// and the asynchronous block requests a device's worker executes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Win32.h"
#include "base/RefCounted.h"
#include "base/file/PathText.h"

struct CacheBlock;
class FileDevice;
class FileObject;
class FileRequest;

// Open flags of FileManager::Open and FileDevice::Open.
enum : uint32_t
{
    OpenFlag_Read = 0x1,          // otherwise write
    OpenFlag_CreateFolders = 0x2, // create missing folders and retry
    OpenFlag_CreateAlways = 0x20, // write
    OpenFlag_OpenExisting = 0x40,
    OpenFlag_OpenAlways = 0x80,
    OpenFlag_Truncate = 0x100, // read
    OpenFlag_Append = 0x200,   // move to the end after opening
};

// The result of resolving a virtual path: the path as given, the path on the
// device and the device.
struct ResolvedPath
{
    ResolvedPath()
    {
        m_sz_VirtualPath[0] = 0;
        m_sz_DevicePath[0] = 0;
    }

    char m_sz_VirtualPath[nok::PathSize];
    char m_sz_DevicePath[nok::PathSize];
    RefPtr<FileDevice> m_pDevice;
};

class FileDevice : public RefCounted
{
public:
    enum : uint32_t
    {
        Kind_Win32 = 2,
    };

    // Queues a request for the device's worker.
    virtual void QueueRequest(FileRequest* request) = 0;
    // Hands a request back: a queued one is never executed, any other is
    // deleted by the worker once it has finished. The caller must not touch
    // the request afterwards.
    virtual void CancelRequest(FileRequest* request) = 0;
    // Raises the file exceptions of nok:: on failure; never returns null.
    virtual FileObject* Open(const ResolvedPath& path, uint32_t openFlags) = 0;
    virtual void Delete(const ResolvedPath& path) = 0;
    virtual bool Exists(const ResolvedPath& path) = 0;
    virtual bool IsDirectory(const ResolvedPath& path) = 0;
    virtual void CreateDirectory(const ResolvedPath& path) = 0;
    virtual void RemoveDirectory(const ResolvedPath& path) = 0;
    virtual bool IsSuspended(uint32_t reserved) = 0;
    virtual uint32_t GetKind() = 0;
};

// Called on the worker thread when a read finishes.
typedef uint32_t (*FileCallback)(uintptr_t argument);

// An open file. Its destruction ends its requests (queued reads are cancelled
// but stay their owners' to delete, queued writes are done, a running request
// finishes) and drops its blocks from the disk cache index: requests, files
// and the streams over them may be released in any order.
class FileObject
{
public:
    FileObject() = default;
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;
    virtual ~FileObject();

    // A queued read of blocks first .. first + count - 1 into the disk cache.
    virtual FileRequest* ReadBlocks(uint32_t first, uint32_t count) = 0;
    virtual FileRequest* ReadBlocksNotify(uint32_t first, uint32_t count, FileCallback callback,
                                          uintptr_t argument) = 0;
    // A queued write of the blocks' valid bytes; the block references pass to the request.
    virtual FileRequest* WriteBlocks(CacheBlock* const* blocks, uint32_t count) = 0;
    // 0 when the size cannot be had.
    virtual uint64_t GetSize() = 0;
    virtual void SetSize(uint64_t size) = 0;
};

class FileRequest
{
public:
    enum State : uint32_t
    {
        State_Done = 0,
        State_Cancelled = 1,
        State_Queued = 2,
        State_Running = 3,
        State_Failed = 4,
    };

    FileRequest(FileObject* file, uint32_t blockCount);
    FileRequest(const FileRequest&) = delete;
    FileRequest& operator=(const FileRequest&) = delete;
    // Waits for the request to end, then releases the blocks it still holds.
    virtual ~FileRequest();

    // Until done, cancelled or failed, woken when the request reaches one of
    // them, and until the worker has called back and left the request; 0
    // waits without limit. False when the limit passed first.
    virtual bool Wait(uint32_t milliseconds);
    virtual void ClearCallback();
    virtual void SetCallback(FileCallback callback, uintptr_t argument);
    // The callback's result, 0 without one.
    virtual uint32_t CallCallback();
    // Runs on the device's worker thread.
    virtual void Execute() = 0;

    uint32_t GetState() const { return m_ul_State.load(std::memory_order_acquire); }
    // An end state (done, cancelled, failed) wakes the waiters.
    void SetState(uint32_t state);
    bool IsDone() const { return GetState() == State_Done; }
    FileObject* GetFile() const { return m_pFile; }

    // The blocks of a finished request, by block index. An entry is null once
    // the request forgot it.
    uint32_t GetBlockCount() const { return static_cast<uint32_t>(m_apst_Blocks.size()); }
    CacheBlock* GetBlock(uint32_t i) const { return m_apst_Blocks[i]; }
    // The request forgets the block; its reference passes to the caller.
    CacheBlock* TakeBlock(uint32_t i);
    // Releases one block to the disk cache and forgets it.
    void ReleaseBlock(uint32_t i);

    // Under the request's lock: sorts the blocks, marks the request done and
    // then calls the callback, so whoever sees the bytes counted also sees the
    // request done.
    void Finish();

    CRITICAL_SECTION* GetLock() { return &m_st_Lock; }

protected:
    // Until the worker is done with the request. A request class calls it
    // first in its destructor: the worker may still be executing it.
    void WaitUntilFinished();
    // Appends a block; a block index below the last one clears the sorted flag.
    void AddBlock(CacheBlock* block);
    void ReleaseBlocks();

    FileCallback m_pfn_Callback = nullptr;
    uintptr_t m_ul_CallbackArgument = 0;
    CRITICAL_SECTION m_st_Lock;
    std::vector<CacheBlock*> m_apst_Blocks;
    uint8_t m_b_Sorted = 1;
    std::atomic<uint32_t> m_ul_State{State_Queued};
    // Guards the step into an end state against a waiter's test of it.
    std::mutex m_EndLock;
    std::condition_variable m_Ended;
    uint32_t m_ul_BlockCount;
    FileObject* m_pFile;
};
