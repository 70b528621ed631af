#include <algorithm>
#include <chrono>

#include "base/file/DiskCache.h"
#include "base/file/FileDevice.h"

FileObject::~FileObject()
{
    if (nok::DiskCache* cache = nok::DiskCache::Get())
        cache->Forget(this);
}

FileRequest::FileRequest(FileObject* file, uint32_t blockCount) : m_ul_BlockCount(blockCount), m_pFile(file)
{
    InitializeCriticalSection(&m_st_Lock);
    // Room for the blocks now, on the caller's thread, rather than growing
    // the list on the worker (a request cannot hold more than the cache has).
    m_apst_Blocks.reserve(
        std::min<uint32_t>(blockCount, nok::DiskCache::DefaultTotalSize / nok::DiskCache::DefaultBlockSize));
}

FileRequest::~FileRequest()
{
    WaitUntilFinished();
    ReleaseBlocks();
    m_apst_Blocks.clear();
    DeleteCriticalSection(&m_st_Lock);
}

namespace
{
bool HasEnded(uint32_t state)
{
    return state == FileRequest::State_Done || state == FileRequest::State_Cancelled ||
           state == FileRequest::State_Failed;
}
} // namespace

void FileRequest::WaitUntilFinished()
{
    Wait(0);
}

void FileRequest::SetState(uint32_t state)
{
    // Stored and announced under the lock: a waiter that sees the end state
    // is past the announcement, so the request may go as soon as it returns.
    std::lock_guard<std::mutex> hold(m_EndLock);
    m_ul_State.store(state, std::memory_order_release);
    if (HasEnded(state))
        m_Ended.notify_all();
}

bool FileRequest::Wait(uint32_t milliseconds)
{
    {
        std::unique_lock<std::mutex> hold(m_EndLock);
        const auto ended = [this] { return HasEnded(GetState()); };
        if (!milliseconds)
            m_Ended.wait(hold, ended);
        else if (!m_Ended.wait_for(hold, std::chrono::milliseconds(milliseconds), ended))
            return false;
    }
    // The worker may still be calling back or leaving the request's lock
    // after marking it done.
    EnterCriticalSection(&m_st_Lock);
    LeaveCriticalSection(&m_st_Lock);
    return true;
}

void FileRequest::ClearCallback()
{
    EnterCriticalSection(&m_st_Lock);
    m_pfn_Callback = nullptr;
    m_ul_CallbackArgument = 0;
    LeaveCriticalSection(&m_st_Lock);
}

void FileRequest::SetCallback(FileCallback callback, uintptr_t argument)
{
    EnterCriticalSection(&m_st_Lock);
    m_pfn_Callback = callback;
    m_ul_CallbackArgument = argument;
    LeaveCriticalSection(&m_st_Lock);
}

uint32_t FileRequest::CallCallback()
{
    return m_pfn_Callback ? m_pfn_Callback(m_ul_CallbackArgument) : 0;
}

CacheBlock* FileRequest::TakeBlock(uint32_t i)
{
    CacheBlock* block = m_apst_Blocks[i];
    m_apst_Blocks[i] = nullptr;
    return block;
}

void FileRequest::ReleaseBlock(uint32_t i)
{
    nok::DiskCache::Get()->Release(TakeBlock(i));
}

void FileRequest::AddBlock(CacheBlock* block)
{
    if (!m_apst_Blocks.empty() && m_apst_Blocks.back() && block->m_ul_Index < m_apst_Blocks.back()->m_ul_Index)
        m_b_Sorted = 0;
    m_apst_Blocks.push_back(block);
}

void FileRequest::Finish()
{
    EnterCriticalSection(&m_st_Lock);
    if (!m_b_Sorted)
    {
        std::stable_sort(m_apst_Blocks.begin(), m_apst_Blocks.end(),
                         [](const CacheBlock* a, const CacheBlock* b)
                         {
                             // Released blocks (a write's) are null and go last.
                             return a && (!b || a->m_ul_Index < b->m_ul_Index);
                         });
        m_b_Sorted = 1;
    }
    SetState(State_Done);
    CallCallback();
    LeaveCriticalSection(&m_st_Lock);
}

void FileRequest::ReleaseBlocks()
{
    nok::DiskCache* cache = m_apst_Blocks.empty() ? nullptr : nok::DiskCache::Get();
    for (CacheBlock*& block : m_apst_Blocks)
    {
        cache->Release(block);
        block = nullptr;
    }
}
