// The device that reaches the operating system's files. It opens file
// objects, answers existence and folder questions, and owns one worker thread
// at high priority that executes the block requests of its files in queue
// order, one at a time.
#pragma once

#include <cstdint>
#include <list>

#include "Win32.h"
#include "base/file/FileDevice.h"

class Win32File;

class Win32FileDevice : public FileDevice
{
public:
    Win32FileDevice();
    // Ends the worker (after the requests already queued) and deletes every
    // request still held.
    ~Win32FileDevice() override;

    void QueueRequest(FileRequest* request) override;
    void CancelRequest(FileRequest* request) override;
    FileObject* Open(const ResolvedPath& path, uint32_t openFlags) override;
    void Delete(const ResolvedPath& path) override;
    bool Exists(const ResolvedPath& path) override;
    bool IsDirectory(const ResolvedPath& path) override;
    void CreateDirectory(const ResolvedPath& path) override;
    void RemoveDirectory(const ResolvedPath& path) override;
    bool IsSuspended(uint32_t) override { return false; }
    uint32_t GetKind() override { return Kind_Win32; }

    uint32_t GetBlockSize() const { return m_ul_BlockSize; }
    // Whether the request still waits in the queue for the worker.
    bool IsQueued(const FileRequest* request);

    // Access and disposition of CreateFileA for open flags.
    static void TranslateOpenFlags(uint32_t openFlags, DWORD* access, DWORD* disposition);

    // A read finishing on the worker: a request handed back while it ran
    // loses its callback, then it finishes.
    void Complete(FileRequest* request);
    // Before a file goes. Its queued reads are cancelled (the handed-back
    // ones deleted), its queued writes run here, and a request of it that the
    // worker is executing finishes first: afterwards no request touches it.
    void CloseFile(Win32File* file);

private:
    enum : uint32_t
    {
        Event_Wake = 0,
        Event_Quit = 1,
    };

    static DWORD WINAPI WorkerMain(LPVOID device);
    // Deletes finished handed-back requests, then takes the next queued one
    // (deleting cancelled ones); with the queue empty, resets the wake event.
    FileRequest* Fetch();
    [[noreturn]] void Raise(const ResolvedPath& path);

    uint32_t m_ul_BlockSize;
    CRITICAL_SECTION m_st_Lock;
    // Held by the worker from fetching a request until it has executed it.
    CRITICAL_SECTION m_st_RunLock;
    HANDLE m_ah_Events[2];
    HANDLE m_h_Thread = nullptr;
    std::list<FileRequest*> m_Queue;
    std::list<FileRequest*> m_Retired;
};

class Win32File : public FileObject
{
public:
    Win32File(Win32FileDevice* device, HANDLE file);
    // Ends the file's requests with the device, then closes the handle.
    ~Win32File() override;

    FileRequest* ReadBlocks(uint32_t first, uint32_t count) override;
    FileRequest* ReadBlocksNotify(uint32_t first, uint32_t count, FileCallback callback, uintptr_t argument) override;
    FileRequest* WriteBlocks(CacheBlock* const* blocks, uint32_t count) override;
    uint64_t GetSize() override;
    void SetSize(uint64_t size) override;

    // On the worker: one whole block at its block-aligned position; returns the bytes read.
    uint32_t ReadBlock(CacheBlock* block);
    // On the worker: the block's valid bytes at its position.
    void WriteBlock(CacheBlock* block);

    Win32FileDevice* GetDevice() const { return m_pDevice.Get(); }

private:
    // Moves the handle only when it is not already there.
    void Seek(uint64_t position);

    // The device outlives its files.
    RefPtr<Win32FileDevice> m_pDevice;
    HANDLE m_h_File;
    uint64_t m_ull_Position = 0;
};
