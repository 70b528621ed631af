// Read-ahead streams over the disk cache. A consumer starts a stream at a
// file position for a length, ticks the manager and copies bytes out as they
// arrive; the manager keeps a bounded number of one-block reads in flight for
// every stream, within the stream's budget, the cache's size and (with several
// streams) three quarters of the cache per stream.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

#include "Win32.h"
#include "base/file/FileDevice.h"

// Set by the worker when one of a stream's reads finishes; a wait takes the
// signal (auto-reset). A condition of the stream's own: it wakes only the
// stream's consumer, and setting it with nobody waiting costs next to nothing.
class CacheStreamSignal
{
public:
    void Set()
    {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_b_Set = true;
        }
        m_Changed.notify_one();
    }
    void Wait(uint32_t milliseconds)
    {
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Changed.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return m_b_Set; });
        m_b_Set = false;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_b_Set = false;
};

class CacheStream
{
public:
    // A stream over a file with a buffer budget in bytes (3 MB for the data bigfile).
    static CacheStream* Create(FileObject* file, uint32_t budget);
    CacheStream(const CacheStream&) = delete;
    CacheStream& operator=(const CacheStream&) = delete;
    // Cancels the stream and destroys its children.
    ~CacheStream();

    // Every block up to the end is requested and no read is in flight.
    bool IsIssued() const;
    bool HasAvailable(uint32_t n) const;
    // The child is destroyed with this stream.
    void AddChild(CacheStream* child);

    // The stream's end as a file offset; a reader may lower it once it knows
    // the real size of what it streams.
    uint32_t GetEndPosition() const { return m_ul_EndPosition; }
    void SetEndPosition(uint32_t end) { m_ul_EndPosition = end; }
    uint32_t GetRemaining() const { return m_ul_Remaining; }
    int32_t GetAvailable() const { return m_i32_Available.load(std::memory_order_acquire); }
    int32_t GetRequested() const { return m_i32_Requested.load(std::memory_order_acquire); }
    uint32_t GetPendingCount() const { return static_cast<uint32_t>(m_Requests.size()); }
    FileObject* GetFile() const { return m_pFile; }
    // Ticks skip the stream while it is paused.
    void SetPaused(uint32_t paused) { m_ul_Paused = paused; }

private:
    friend class CacheStreamManager;
    CacheStream(FileObject* file, uint32_t budget);
    static uint32_t OnBlockRead(uintptr_t stream);

    // Read but not yet copied out; starts at minus the start's offset in its block.
    std::atomic<int32_t> m_i32_Available{0};
    // In reads not yet finished.
    std::atomic<int32_t> m_i32_Requested{0};
    uint32_t m_ul_Budget;
    uint32_t m_ul_NextBlock = 0;
    uint32_t m_ul_EndPosition = 0;
    uint32_t m_ul_Remaining = 0;
    FileObject* m_pFile;
    // Blocks of the first pending request already copied out, and the offset
    // into the first block still to copy.
    uint32_t m_ul_CopiedBlocks = 0;
    uint32_t m_ul_Offset = 0;
    uint32_t m_ul_Paused = 0;
    bool m_b_Active = false;
    std::list<FileRequest*> m_Requests;
    // Copied-out requests whose completion was still running on the worker
    // when they were done with; handed back on a later call.
    std::vector<FileRequest*> m_Spent;
    std::vector<CacheStream*> m_Children;
    CacheStreamSignal m_st_Signal;
    // The block holding the bytes Borrow lent, with a reference of its own.
    CacheBlock* m_pLent = nullptr;
};

class CacheStreamManager
{
public:
    // The one manager, on the device whose requests it hands back; a second
    // call keeps the first manager.
    static CacheStreamManager* Create(FileDevice* device);
    static void Destroy();
    static CacheStreamManager* Get() { return ms_pInstance; }

    // Positions and lengths are file offsets. Start cancels a stream started before.
    static void Start(CacheStream* stream, uint32_t start, uint32_t length);
    static void Tick();
    // Copies the stream's bytes in order from finished reads; returns the bytes copied.
    static uint32_t Read(CacheStream* stream, uint32_t most, void* destination);
    // Read without the copy: the stream's next bytes where they lie in the
    // cache, at most `most` of one block; *data points at them and the
    // count is returned (0 when nothing is ready). The stream moves past
    // them as a Read would. The bytes stay valid until GiveBack, the next
    // Borrow or the stream's destruction, whichever comes first.
    static uint32_t Borrow(CacheStream* stream, uint32_t most, const uint8_t** data);
    // Ends the stream's loan of bytes from Borrow (none: nothing happens).
    static void GiveBack(CacheStream* stream);
    static void Cancel(CacheStream* stream);
    // Cancels every stream over the file, before the file goes: no tick
    // issues a read of it afterwards.
    static void CancelFile(FileObject* file);
    // Blocks until the stream's oldest read has finished, at most `milliseconds`;
    // returns at once when that read is finished or failed, or none is in flight.
    // A consumer that found nothing to read waits here instead of polling.
    static void Wait(CacheStream* stream, uint32_t milliseconds);

    int32_t GetBudget() const { return m_i32_Budget; }
    uint32_t GetInitialBudget() const { return m_ul_InitialBudget; }
    uint32_t GetMostInFlight() const { return m_ul_MostInFlight; }

private:
    explicit CacheStreamManager(FileDevice* device);
    ~CacheStreamManager();

    void DoStart(CacheStream* stream, uint32_t start, uint32_t length);
    void DoTick();
    // Copies to destination, or with `lent` lends the first span instead.
    uint32_t DoRead(CacheStream* stream, uint32_t most, uint8_t* destination, const uint8_t** lent);
    void DoCancel(CacheStream* stream);
    bool IsWaiting(CacheStream* stream);
    // Hands a copied-out request back to the device, or keeps it for later
    // while the worker still runs its completion.
    void HandBack(CacheStream* stream, FileRequest* request);
    bool TryHandBack(FileRequest* request);
    void HandBackSpent(CacheStream* stream, bool wait);
    void Issue(CacheStream* stream);

    static CacheStreamManager* ms_pInstance;

    std::list<CacheStream*> m_Active;
    // The mounts keep the device alive.
    FileDevice* m_pDevice;
    uint32_t m_ul_InitialBudget;
    int32_t m_i32_Budget;
    uint32_t m_ul_BlockSize;
    float m_f_TargetFill = 0.0f;
    uint32_t m_ul_MostInFlight;
    CRITICAL_SECTION m_st_Lock;
};
