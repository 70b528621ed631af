#include "base/file/Win32FileDevice.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/Exception.h"
#include "base/file/CacheStream.h"
#include "base/file/DiskCache.h"
#include "base/file/FileManager.h"

namespace
{
class DeviceLock
{
public:
    explicit DeviceLock(CRITICAL_SECTION* lock) : m_pLock(lock) { EnterCriticalSection(m_pLock); }
    ~DeviceLock() { LeaveCriticalSection(m_pLock); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    CRITICAL_SECTION* m_pLock;
};

class Win32ReadRequest : public FileRequest
{
public:
    Win32ReadRequest(Win32File* file, uint32_t first, uint32_t count)
        : FileRequest(file, count), m_pWin32File(file), m_ul_First(first)
    {
    }
    ~Win32ReadRequest() override { WaitUntilFinished(); }

    void Execute() override
    {
        EnterCriticalSection(&m_st_Lock);
        SetState(State_Running);
        nok::DiskCache* cache = nok::DiskCache::Get();
        const uint32_t blockSize = m_pWin32File->GetDevice()->GetBlockSize();
        bool completed = m_ul_BlockCount == 0;
        for (uint32_t i = 0; i < m_ul_BlockCount; ++i)
        {
            CacheBlock* block = cache->Find(m_pFile, m_ul_First + i);
            if (!block)
            {
                block = cache->Allocate(m_pFile, m_ul_First + i);
                if (!block)
                {
                    // No free block: the request fails without calling back.
                    ReleaseBlocks();
                    m_apst_Blocks.clear();
                    SetState(State_Failed);
                    LeaveCriticalSection(&m_st_Lock);
                    return;
                }
                block->m_ul_ValidBytes = m_pWin32File->ReadBlock(block);
            }
            AddBlock(block);
            if (block->m_ul_ValidBytes != blockSize || i + 1 == m_ul_BlockCount)
            {
                completed = true;
                break;
            }
        }
        if (completed)
            m_pWin32File->GetDevice()->Complete(this);
        LeaveCriticalSection(&m_st_Lock);
    }

private:
    Win32File* m_pWin32File;
    uint32_t m_ul_First;
};

class Win32WriteRequest : public FileRequest
{
public:
    Win32WriteRequest(Win32File* file, CacheBlock* const* blocks, uint32_t count)
        : FileRequest(file, count), m_pWin32File(file)
    {
        for (uint32_t i = 0; i < count; ++i)
            AddBlock(blocks[i]);
    }
    ~Win32WriteRequest() override { WaitUntilFinished(); }

    void Execute() override
    {
        EnterCriticalSection(&m_st_Lock);
        SetState(State_Running);
        for (uint32_t i = 0; i < GetBlockCount(); ++i)
            if (CacheBlock* block = m_apst_Blocks[i])
            {
                m_pWin32File->WriteBlock(block);
                ReleaseBlock(i);
            }
        Finish();
        LeaveCriticalSection(&m_st_Lock);
    }

private:
    Win32File* m_pWin32File;
};
} // namespace

// ---------------------------------------------------------------------------
// Device

Win32FileDevice::Win32FileDevice() : m_ul_BlockSize(nok::g_ul_DiskCacheBlockSize)
{
    InitializeCriticalSection(&m_st_Lock);
    InitializeCriticalSection(&m_st_RunLock);
    m_ah_Events[Event_Wake] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_ah_Events[Event_Quit] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_h_Thread = CreateThread(nullptr, 0, &Win32FileDevice::WorkerMain, this, 0, nullptr);
    // Linux ignores thread priorities for ordinary users; the request is kept for its meaning.
    SetThreadPriority(m_h_Thread, THREAD_PRIORITY_HIGHEST);
}

Win32FileDevice::~Win32FileDevice()
{
    SetEvent(m_ah_Events[Event_Quit]);
    WaitForSingleObject(m_h_Thread, INFINITE);
    CloseHandle(m_h_Thread);
    CloseHandle(m_ah_Events[Event_Wake]);
    CloseHandle(m_ah_Events[Event_Quit]);
    for (FileRequest* request : m_Queue)
    {
        // Never executed now: mark it so its destruction does not wait for it.
        if (request->GetState() == FileRequest::State_Queued)
            request->SetState(FileRequest::State_Cancelled);
        delete request;
    }
    m_Queue.clear();
    for (FileRequest* request : m_Retired)
        delete request;
    m_Retired.clear();
    DeleteCriticalSection(&m_st_RunLock);
    DeleteCriticalSection(&m_st_Lock);
}

DWORD WINAPI Win32FileDevice::WorkerMain(LPVOID parameter)
{
    Win32FileDevice* device = static_cast<Win32FileDevice*>(parameter);
    for (;;)
    {
        const DWORD woken = WaitForMultipleObjects(2, device->m_ah_Events, FALSE, INFINITE);
        if (woken != WAIT_OBJECT_0 + Event_Wake)
            return 0;
        for (;;)
        {
            EnterCriticalSection(&device->m_st_RunLock);
            FileRequest* request = device->Fetch();
            if (request)
                request->Execute();
            LeaveCriticalSection(&device->m_st_RunLock);
            if (!request)
                break;
        }
    }
}

FileRequest* Win32FileDevice::Fetch()
{
    // Finished handed-back requests are deleted after the lock is left, so
    // that callers queueing or handing back requests meanwhile do not wait.
    std::list<FileRequest*> finished;
    FileRequest* next = nullptr;
    {
        DeviceLock lock(&m_st_Lock);
        auto end = m_Retired.begin();
        while (end != m_Retired.end())
        {
            // Cancelled: its file was closed before the worker reached it.
            const uint32_t state = (*end)->GetState();
            if (state != FileRequest::State_Done && state != FileRequest::State_Failed &&
                state != FileRequest::State_Cancelled)
                break;
            ++end;
        }
        finished.splice(finished.end(), m_Retired, m_Retired.begin(), end);
        while (!m_Queue.empty())
        {
            FileRequest* request = m_Queue.front();
            m_Queue.pop_front();
            if (request->GetState() == FileRequest::State_Queued)
            {
                next = request;
                break;
            }
            finished.push_back(request);
        }
        if (!next)
            ResetEvent(m_ah_Events[Event_Wake]);
    }
    for (FileRequest* request : finished)
        delete request;
    return next;
}

void Win32FileDevice::QueueRequest(FileRequest* request)
{
    DeviceLock lock(&m_st_Lock);
    // The event stays set while the queue holds anything (Fetch resets it
    // only on an empty queue, under this lock).
    const bool wasEmpty = m_Queue.empty();
    m_Queue.push_back(request);
    if (wasEmpty)
        SetEvent(m_ah_Events[Event_Wake]);
}

bool Win32FileDevice::IsQueued(const FileRequest* request)
{
    DeviceLock lock(&m_st_Lock);
    return std::find(m_Queue.begin(), m_Queue.end(), request) != m_Queue.end();
}

void Win32FileDevice::CancelRequest(FileRequest* request)
{
    // Only the worker moves a request on from queued, after taking it out of
    // the queue: a finished one needs no search there.
    const uint32_t state = request->GetState();
    if (state != FileRequest::State_Done && state != FileRequest::State_Failed)
    {
        DeviceLock lock(&m_st_Lock);
        for (FileRequest* queued : m_Queue)
            if (queued == request)
            {
                request->SetState(FileRequest::State_Cancelled);
                return;
            }
    }
    // Fetched already: the callback is cleared under the request's lock (which
    // the worker holds while it executes), so once this returns the request
    // never calls back into its owner, who may then go away.
    request->ClearCallback();
    bool holdsBlocks = false;
    // A request fetched but not yet started may be executing by now: its
    // blocks list is only read under its lock.
    EnterCriticalSection(request->GetLock());
    for (uint32_t i = 0; i < request->GetBlockCount() && !holdsBlocks; ++i)
        holdsBlocks = request->GetBlock(i) != nullptr;
    LeaveCriticalSection(request->GetLock());
    DeviceLock lock(&m_st_Lock);
    m_Retired.push_back(request);
    // Wake the worker so that blocks still held go back to the cache promptly.
    if (holdsBlocks)
        SetEvent(m_ah_Events[Event_Wake]);
}

void Win32FileDevice::Complete(FileRequest* request)
{
    {
        DeviceLock lock(&m_st_Lock);
        for (FileRequest* retired : m_Retired)
            if (retired == request)
            {
                request->ClearCallback();
                break;
            }
    }
    request->Finish();
}

void Win32FileDevice::CloseFile(Win32File* file)
{
    // The file's queued requests leave the worker's reach first; then, with
    // the run lock, the worker sits between two requests, so one of the file
    // that it fetched earlier has finished.
    std::list<FileRequest*> own;
    {
        DeviceLock lock(&m_st_Lock);
        for (auto it = m_Queue.begin(); it != m_Queue.end();)
        {
            auto next = std::next(it);
            if ((*it)->GetFile() == file)
                own.splice(own.end(), m_Queue, it);
            it = next;
        }
    }
    EnterCriticalSection(&m_st_RunLock);
    for (FileRequest* request : own)
    {
        // Only a hand-back marks a queued request cancelled.
        if (request->GetState() == FileRequest::State_Cancelled)
            delete request;
        else if (dynamic_cast<Win32WriteRequest*>(request))
            request->Execute(); // the caller's bytes still reach the file
        else
            request->SetState(FileRequest::State_Cancelled); // its owner deletes or hands it back
    }
    LeaveCriticalSection(&m_st_RunLock);
}

void Win32FileDevice::TranslateOpenFlags(uint32_t openFlags, DWORD* access, DWORD* disposition)
{
    if (openFlags & OpenFlag_Read)
    {
        *access = GENERIC_READ;
        if (openFlags & OpenFlag_OpenExisting)
            *disposition = OPEN_EXISTING;
        else if (openFlags & OpenFlag_OpenAlways)
            *disposition = OPEN_ALWAYS;
        else if (openFlags & OpenFlag_Truncate)
            *disposition = TRUNCATE_EXISTING;
        else
            *disposition = OPEN_EXISTING;
    }
    else
    {
        *access = GENERIC_WRITE;
        if (openFlags & OpenFlag_CreateAlways)
            *disposition = CREATE_ALWAYS;
        else if (openFlags & OpenFlag_OpenAlways)
            *disposition = OPEN_ALWAYS;
        else
            *disposition = CREATE_NEW;
    }
}

void Win32FileDevice::Raise(const ResolvedPath& path)
{
    nok::ThrowSystemFileException(GetLastError(), path.m_sz_VirtualPath, path.m_sz_DevicePath, this);
}

FileObject* Win32FileDevice::Open(const ResolvedPath& path, uint32_t openFlags)
{
    DWORD access = 0, disposition = 0;
    TranslateOpenFlags(openFlags, &access, &disposition);

    HANDLE handle = CreateFileA(path.m_sz_DevicePath, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        if ((openFlags & OpenFlag_CreateFolders) && error == ERROR_PATH_NOT_FOUND)
        {
            char folder[nok::PathSize];
            nok::BoundedCopy(folder, path.m_sz_VirtualPath, nok::PathSize - 1, nok::PathSize);
            char* cut = std::strrchr(folder, '/');
            if (cut)
                cut[1] = 0;
            else
                folder[0] = 0;
            FileManager* manager = FileManager::Get();
            if (folder[0])
                manager->CreateDirectories(folder, true);
            // Once only: should the folders still be missing, the retry raises
            // instead of creating them again without end.
            return manager->Open(path.m_sz_VirtualPath, openFlags & ~OpenFlag_CreateFolders);
        }
        nok::ThrowSystemFileException(error, path.m_sz_VirtualPath, path.m_sz_DevicePath, this);
    }
    if (openFlags & OpenFlag_Append)
        SetFilePointer(handle, 0, nullptr, FILE_END);
    return new Win32File(this, handle);
}

void Win32FileDevice::Delete(const ResolvedPath& path)
{
    if (!DeleteFileA(path.m_sz_DevicePath))
        Raise(path);
}

bool Win32FileDevice::Exists(const ResolvedPath& path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.m_sz_DevicePath, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

bool Win32FileDevice::IsDirectory(const ResolvedPath& path)
{
    const char* device = path.m_sz_DevicePath;
    const size_t length = std::strlen(device);
    if (length == 3 && device[1] == ':')
    {
        // A drive root: the drive mask answers, not the file system.
        const uint32_t n = static_cast<uint8_t>(nok::ToLower(device[0])) - uint32_t('a');
        return n < 32 && (GetLogicalDrives() & (1u << n)) != 0;
    }
    // The device's own root.
    if (length == 0)
        return true;
    char folder[nok::PathSize];
    nok::BoundedCopy(folder, device, static_cast<uint32_t>(length - 1), nok::PathSize);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(folder, &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void Win32FileDevice::CreateDirectory(const ResolvedPath& path)
{
    if (!CreateDirectoryA(path.m_sz_DevicePath, nullptr))
        Raise(path);
}

void Win32FileDevice::RemoveDirectory(const ResolvedPath& path)
{
    if (!RemoveDirectoryA(path.m_sz_DevicePath))
        Raise(path);
}

// ---------------------------------------------------------------------------
// File

Win32File::Win32File(Win32FileDevice* device, HANDLE file) : m_pDevice(device), m_h_File(file) {}

Win32File::~Win32File()
{
    CacheStreamManager::CancelFile(this);
    m_pDevice->CloseFile(this);
    if (m_h_File != INVALID_HANDLE_VALUE && m_h_File)
        CloseHandle(m_h_File);
}

FileRequest* Win32File::ReadBlocks(uint32_t first, uint32_t count)
{
    FileRequest* request = new Win32ReadRequest(this, first, count);
    m_pDevice->QueueRequest(request);
    return request;
}

FileRequest* Win32File::ReadBlocksNotify(uint32_t first, uint32_t count, FileCallback callback, uintptr_t argument)
{
    FileRequest* request = new Win32ReadRequest(this, first, count);
    request->SetCallback(callback, argument);
    m_pDevice->QueueRequest(request);
    return request;
}

FileRequest* Win32File::WriteBlocks(CacheBlock* const* blocks, uint32_t count)
{
    FileRequest* request = new Win32WriteRequest(this, blocks, count);
    m_pDevice->QueueRequest(request);
    return request;
}

uint64_t Win32File::GetSize()
{
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(m_h_File, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return 0;
    return (uint64_t(high) << 32) | low;
}

void Win32File::SetSize(uint64_t size)
{
    Seek(size);
    SetEndOfFile(m_h_File);
}

void Win32File::Seek(uint64_t position)
{
    if (position == m_ull_Position)
        return;
    LONG high = static_cast<LONG>(position >> 32);
    // A failure shows in what the following read or write transfers.
    SetFilePointer(m_h_File, static_cast<LONG>(static_cast<uint32_t>(position)), &high, FILE_BEGIN);
    m_ull_Position = position;
}

uint32_t Win32File::ReadBlock(CacheBlock* block)
{
    const uint32_t blockSize = m_pDevice->GetBlockSize();
    Seek(uint32_t(block->m_ul_Index * blockSize));
    DWORD read = 0;
    if (!ReadFile(m_h_File, block->m_pData, blockSize, &read, nullptr))
        read = 0;
    m_ull_Position += read;
    return read;
}

void Win32File::WriteBlock(CacheBlock* block)
{
    Seek(uint64_t(m_pDevice->GetBlockSize()) * block->m_ul_Index);
    DWORD written = 0;
    if (!WriteFile(m_h_File, block->m_pData, block->m_ul_ValidBytes, &written, nullptr))
        written = 0;
    m_ull_Position += written;
}
