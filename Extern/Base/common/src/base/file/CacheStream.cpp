/*
 * Reads ranges of files ahead in cache blocks and hands the bytes out in order. Start sets a
 * stream's range, Tick issues block reads within a budget shared by the streams, and the worker's
 * callback counts finished blocks and wakes the consumer, who takes the bytes with Read or Borrow.
 * Delivering the last byte of the range cancels the stream and returns its budget. The manager's
 * lock guards the streams' positions and request lists; the two byte counters are atomic because
 * the callback changes them without that lock.
 */
#include "base/file/CacheStream.h"

#include <algorithm>
#include <cstring>

#include "base/file/DiskCache.h"

namespace
{
class StreamLock
{
public:
    explicit StreamLock(CRITICAL_SECTION* lock) : m_pLock(lock) { EnterCriticalSection(m_pLock); }
    ~StreamLock() { LeaveCriticalSection(m_pLock); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    CRITICAL_SECTION* m_pLock;
};
} // namespace

// ---------------------------------------------------------------------------
// Stream

CacheStream* CacheStream::Create(FileObject* file, uint32_t budget)
{
    return new CacheStream(file, budget);
}

CacheStream::CacheStream(FileObject* file, uint32_t budget) : m_ul_Budget(budget), m_pFile(file) {}

CacheStream::~CacheStream()
{
    // A stream left active would stay in the manager's list.
    CacheStreamManager::Cancel(this);
    // Cancelling leaves a lent block alone, since it has a reference of its own.
    CacheStreamManager::GiveBack(this);
    for (CacheStream* child : m_Children)
    {
        CacheStreamManager::Cancel(child);
        delete child;
    }
    m_Children.clear();
    m_Requests.clear();
}

bool CacheStream::IsIssued() const
{
    const uint32_t blockSize = nok::g_ul_DiskCacheBlockSize;
    // Multiplied in 64 bits, because the block after the last may start at 4 GB. A cancelled
    // stream, with its positions at zero, also answers true.
    return uint64_t(m_ul_NextBlock) * blockSize >= m_ul_EndPosition && GetRequested() == 0;
}

bool CacheStream::HasAvailable(uint32_t n) const
{
    // Compared as signed: the count starts below zero when a range begins inside a block, and as
    // unsigned it would look like almost 4 GB.
    return int64_t(GetAvailable()) >= int64_t(n);
}

void CacheStream::AddChild(CacheStream* child)
{
    // The stream owns the child from here on and deletes it in its destructor, so nobody else may.
    m_Children.push_back(child);
}

// On the worker thread, when one of the stream's reads finishes.
uint32_t CacheStream::OnBlockRead(uintptr_t argument)
{
    CacheStream* stream = reinterpret_cast<CacheStream*>(argument);
    const int32_t blockSize = static_cast<int32_t>(nok::g_ul_DiskCacheBlockSize);
    // Available rises before Requested falls, so Issue never sees a sum that misses this block and
    // reads too far ahead. A whole block is counted even if fewer bytes were valid; DoRead goes by
    // m_ul_ValidBytes. The manager's lock must not be taken here: the worker holds the request's
    // lock, which DoCancel waits for while holding the manager's.
    stream->m_i32_Available.fetch_add(blockSize, std::memory_order_acq_rel);
    stream->m_i32_Requested.fetch_sub(blockSize, std::memory_order_acq_rel);
    stream->m_st_Signal.Set();
    return 0;
}

// ---------------------------------------------------------------------------
// Manager

CacheStreamManager* CacheStreamManager::ms_pInstance = nullptr;

CacheStreamManager* CacheStreamManager::Create(FileDevice* device)
{
    // The first device is kept and later ones are ignored. The block size is copied now but also
    // read from the global by the streams, so it must not change while the manager lives.
    if (!ms_pInstance)
        ms_pInstance = new CacheStreamManager(device);
    return ms_pInstance;
}

void CacheStreamManager::Destroy()
{
    delete ms_pInstance;
    ms_pInstance = nullptr;
}

// At most three quarters of the cache's blocks may be in flight for one stream while several are
// active: 8 MB in blocks of 64 KB is 128 blocks, so 96. A zero block size would divide by zero and
// gives 0 instead.
CacheStreamManager::CacheStreamManager(FileDevice* device)
    : m_pDevice(device), m_ul_InitialBudget(nok::g_ul_DiskCacheTotalSize),
      m_i32_Budget(static_cast<int32_t>(nok::g_ul_DiskCacheTotalSize)), m_ul_BlockSize(nok::g_ul_DiskCacheBlockSize),
      m_ul_MostInFlight(m_ul_BlockSize ? static_cast<uint32_t>(uint64_t(nok::g_ul_DiskCacheTotalSize) * 3 /
                                                               (uint64_t(m_ul_BlockSize) * 4))
                                       : 0)
{
    InitializeCriticalSection(&m_st_Lock);
}

CacheStreamManager::~CacheStreamManager()
{
    EnterCriticalSection(&m_st_Lock);
    // DoCancel takes the stream off the list, which ends the loop; the stream objects are not
    // deleted.
    while (!m_Active.empty())
        DoCancel(m_Active.front());
    LeaveCriticalSection(&m_st_Lock);
    DeleteCriticalSection(&m_st_Lock);
}

void CacheStreamManager::Start(CacheStream* stream, uint32_t start, uint32_t length)
{
    if (ms_pInstance)
        ms_pInstance->DoStart(stream, start, length);
}

void CacheStreamManager::Tick()
{
    if (ms_pInstance)
        ms_pInstance->DoTick();
}

uint32_t CacheStreamManager::Read(CacheStream* stream, uint32_t most, void* destination)
{
    return ms_pInstance ? ms_pInstance->DoRead(stream, most, static_cast<uint8_t*>(destination), nullptr) : 0;
}

uint32_t CacheStreamManager::Borrow(CacheStream* stream, uint32_t most, const uint8_t** data)
{
    // One loan per stream: the pointer from the previous Borrow is no longer valid after this.
    GiveBack(stream);
    *data = nullptr;
    return ms_pInstance ? ms_pInstance->DoRead(stream, most, nullptr, data) : 0;
}

void CacheStreamManager::GiveBack(CacheStream* stream)
{
    // Once the cache is gone at exit, its blocks went with it.
    if (CacheBlock* block = stream->m_pLent)
    {
        stream->m_pLent = nullptr;
        if (nok::DiskCache* cache = nok::DiskCache::ms_pInstance)
            cache->Release(block);
    }
}

void CacheStreamManager::Cancel(CacheStream* stream)
{
    if (ms_pInstance)
        ms_pInstance->DoCancel(stream);
}

void CacheStreamManager::CancelFile(FileObject* file)
{
    if (!ms_pInstance)
        return;
    StreamLock lock(&ms_pInstance->m_st_Lock);
    std::list<CacheStream*>& active = ms_pInstance->m_Active;
    for (auto it = active.begin(); it != active.end();)
    {
        // Step on first, because DoCancel removes the stream's node from this list.
        CacheStream* stream = *it++;
        if (stream->m_pFile == file)
            ms_pInstance->DoCancel(stream);
    }
}

void CacheStreamManager::Wait(CacheStream* stream, uint32_t milliseconds)
{
    // The event is auto-reset: a read finished between the test and the wait
    // left it set, and a stale one only makes the caller look once more.
    if (ms_pInstance && ms_pInstance->IsWaiting(stream))
        stream->m_st_Signal.Wait(milliseconds);
}

bool CacheStreamManager::IsWaiting(CacheStream* stream)
{
    StreamLock lock(&m_st_Lock);
    if (stream->m_Requests.empty())
        return false;
    // Bytes are delivered in order, so only the oldest request matters. A failed one is not worth
    // waiting for, since it takes another DoRead to ask for it again.
    const FileRequest* oldest = stream->m_Requests.front();
    return oldest->GetState() != FileRequest::State_Failed && !oldest->IsDone();
}

void CacheStreamManager::DoStart(CacheStream* stream, uint32_t start, uint32_t length)
{
    StreamLock lock(&m_st_Lock);
    if (stream->m_b_Active || stream->m_ul_EndPosition)
        DoCancel(stream);
    if (!m_ul_BlockSize)
        return;

    uint64_t end = uint64_t(start) + length;
    const uint64_t size = stream->m_pFile->GetSize();
    if (size < 0x100000000ull && end > size)
        end = size;
    if (end > 0xFFFFFFFFull)
        end = 0xFFFFFFFFull;

    // With blocks of 65536 bytes, start 70000 gives block 1 and within 4464. Available starts at
    // -4464, so the first finished block counts as 61072 usable bytes.
    const uint32_t within = start % m_ul_BlockSize;
    stream->m_ul_NextBlock = start / m_ul_BlockSize;
    stream->m_ul_EndPosition = static_cast<uint32_t>(end);
    stream->m_ul_CopiedBlocks = 0;
    stream->m_ul_Offset = within;
    stream->m_ul_Remaining = length;
    stream->m_i32_Available.store(-static_cast<int32_t>(within), std::memory_order_release);
    stream->m_i32_Requested.store(0, std::memory_order_release);
    stream->m_b_Active = true;
    m_Active.push_back(stream);
}

void CacheStreamManager::DoTick()
{
    StreamLock lock(&m_st_Lock);
    if (m_pDevice->IsSuspended(0))
        return;
    // A lone stream is filled up to its budget. With two or more, a stream that drops below its
    // budget is filled up to twice that, then skipped until it drops below again.
    m_f_TargetFill = std::min(static_cast<float>(m_Active.size()), 2.0f);
    for (CacheStream* stream : m_Active)
        if (!stream->m_ul_Paused)
            Issue(stream);
}

void CacheStreamManager::Issue(CacheStream* stream)
{
    const uint32_t blockSize = m_ul_BlockSize;
    // A stream without budget still reads one block at a time.
    const float budget = static_cast<float>(std::max(stream->m_ul_Budget, blockSize));
    const float fill = static_cast<float>(stream->GetAvailable() + stream->GetRequested()) / budget;
    if (fill >= 1.0f)
        return;

    // With a budget of 1 MB, a fill of 0.25 and target 1, 786432 bytes are wanted: 12 blocks of 64
    // KB. Remaining also includes bytes already requested, so the end test in the loop sets the
    // real limit.
    const float wanted = std::min(static_cast<float>(stream->m_ul_Remaining), budget * (m_f_TargetFill - fill));
    uint32_t n = static_cast<uint32_t>(wanted) / blockSize;
    if (n < 1)
        n = 1;
    // A lone stream is limited by the shared budget only.
    if (m_Active.size() > 1)
    {
        const uint32_t pending = stream->GetPendingCount();
        n = pending >= m_ul_MostInFlight ? 0 : std::min(n, m_ul_MostInFlight - pending);
    }

    for (uint32_t i = 0; i < n; ++i)
    {
        if (uint64_t(stream->m_ul_NextBlock) * blockSize >= stream->m_ul_EndPosition)
            break;
        m_i32_Budget -= static_cast<int32_t>(blockSize);
        if (m_i32_Budget < 0)
        {
            m_i32_Budget += static_cast<int32_t>(blockSize);
            break;
        }
        FileRequest* request = stream->m_pFile->ReadBlocksNotify(stream->m_ul_NextBlock, 1, &CacheStream::OnBlockRead,
                                                                 reinterpret_cast<uintptr_t>(stream));
        // The block number has not advanced, so the next pass asks for the same block.
        if (!request)
        {
            m_i32_Budget += static_cast<int32_t>(blockSize);
            continue;
        }
        // One block per request, in file order: DoRead finds the front block as next block minus
        // queue length. With next block 10 and three requests, the front is block 7.
        stream->m_Requests.push_back(request);
        ++stream->m_ul_NextBlock;
        stream->m_i32_Requested.fetch_add(static_cast<int32_t>(blockSize), std::memory_order_acq_rel);
    }
}

uint32_t CacheStreamManager::DoRead(CacheStream* stream, uint32_t most, uint8_t* destination, const uint8_t** lent)
{
    StreamLock lock(&m_st_Lock);
    HandBackSpent(stream, false);
    uint32_t copied = 0;
    while (!stream->m_Requests.empty())
    {
        FileRequest* request = stream->m_Requests.front();
        if (request->GetState() == FileRequest::State_Failed)
        {
            // The read found every cache block held. It is asked again, once
            // a tick, until blocks come free: waiting on it would never end,
            // and skipping it would hand out the next block's bytes.
            const uint32_t index = stream->m_ul_NextBlock - static_cast<uint32_t>(stream->m_Requests.size());
            FileRequest* again = stream->m_pFile->ReadBlocksNotify(index, 1, &CacheStream::OnBlockRead,
                                                                   reinterpret_cast<uintptr_t>(stream));
            // The replacement takes over the place in the queue and the budget already charged.
            // Without one, the failed request stays in front for the next call.
            if (again)
            {
                m_pDevice->CancelRequest(request);
                stream->m_Requests.front() = again;
            }
            break;
        }
        if (!request->IsDone())
            break;

        bool stoppedInside = false;
        for (uint32_t b = stream->m_ul_CopiedBlocks; b < request->GetBlockCount(); ++b)
        {
            if (copied == most)
            {
                stream->m_ul_CopiedBlocks = b;
                return copied;
            }
            CacheBlock* block = request->GetBlock(b);
            if (!block)
                continue;
            const uint32_t offset = stream->m_ul_Offset;
            const uint32_t left = block->m_ul_ValidBytes > offset ? block->m_ul_ValidBytes - offset : 0;
            if (left == 0)
            {
                request->ReleaseBlock(b);
                m_i32_Budget += static_cast<int32_t>(m_ul_BlockSize);
                stream->m_ul_Offset = 0;
                continue;
            }
            uint32_t amount = std::min(left, stream->m_ul_Remaining);
            bool partial = false;
            // For most 1000 and 61072 bytes left in the block, amount becomes 1000; the block is
            // kept and the next call goes on 1000 bytes further.
            if (amount > most - copied)
            {
                amount = most - copied;
                partial = true;
            }
            if (lent)
            {
                // One span, held by a reference of its own: the stream then
                // moves on exactly as a copy would have.
                *lent = block->m_pData + offset;
                nok::DiskCache::Get()->AddReference(block);
                stream->m_pLent = block;
                // Lowering the limit to what was lent stops the loop before a second block.
                most = copied + amount;
            }
            else
                std::memcpy(destination + copied, block->m_pData + offset, amount);
            // Must be tested before Remaining is reduced by the same amount.
            const bool complete = amount == stream->m_ul_Remaining;
            stream->m_ul_Remaining -= amount;
            stream->m_i32_Available.fetch_sub(static_cast<int32_t>(amount), std::memory_order_acq_rel);
            copied += amount;
            if (complete)
            {
                // The current request is still queued, so DoCancel hands it back and returns its
                // block of budget too.
                DoCancel(stream);
                return copied;
            }
            if (partial)
            {
                stream->m_ul_Offset = offset + amount;
                stream->m_ul_CopiedBlocks = b;
                stoppedInside = true;
                break;
            }
            request->ReleaseBlock(b);
            m_i32_Budget += static_cast<int32_t>(m_ul_BlockSize);
            stream->m_ul_Offset = 0;
        }
        if (stoppedInside)
            break;
        // Taken off the queue because its budget is already returned; DoCancel would otherwise
        // return it again.
        stream->m_Requests.pop_front();
        HandBack(stream, request);
        stream->m_ul_CopiedBlocks = 0;
    }
    return copied;
}

// The worker calls a request back holding the request's lock, and
// handing the request back takes that lock. A consumer woken by the call
// back (on one core it runs at once) would wait there for the worker: two
// more thread switches a block. It takes the lock only when it is free.
void CacheStreamManager::HandBack(CacheStream* stream, FileRequest* request)
{
    if (!TryHandBack(request))
        stream->m_Spent.push_back(request);
}

bool CacheStreamManager::TryHandBack(FileRequest* request)
{
    if (!TryEnterCriticalSection(request->GetLock()))
        return false;
    // Only a test whether the worker is still inside: CancelRequest takes the lock itself.
    LeaveCriticalSection(request->GetLock());
    m_pDevice->CancelRequest(request);
    return true;
}

void CacheStreamManager::HandBackSpent(CacheStream* stream, bool wait)
{
    // Requests still locked by the worker move to the front: of A busy, B free, C busy, A and C
    // stay. DoCancel passes wait = true, so that none is left when the stream is destroyed.
    size_t kept = 0;
    for (FileRequest* request : stream->m_Spent)
    {
        if (wait)
            m_pDevice->CancelRequest(request);
        else if (!TryHandBack(request))
            stream->m_Spent[kept++] = request;
    }
    stream->m_Spent.resize(kept);
}

void CacheStreamManager::DoCancel(CacheStream* stream)
{
    StreamLock lock(&m_st_Lock);
    HandBackSpent(stream, true);
    if (stream->m_b_Active)
    {
        for (FileRequest* request : stream->m_Requests)
        {
            // One block for each request, as Issue charged it.
            m_i32_Budget += static_cast<int32_t>(m_ul_BlockSize);
            m_pDevice->CancelRequest(request);
        }
        stream->m_Requests.clear();
        m_Active.remove(stream);
        stream->m_b_Active = false;
    }
    stream->m_ul_NextBlock = 0;
    stream->m_ul_EndPosition = 0;
    stream->m_ul_CopiedBlocks = 0;
    stream->m_ul_Offset = 0;
    stream->m_ul_Remaining = 0;
    // Reset only after the requests are handed back, since a callback still running would change
    // the counters again.
    stream->m_i32_Available.store(0, std::memory_order_release);
    stream->m_i32_Requested.store(0, std::memory_order_release);
}
