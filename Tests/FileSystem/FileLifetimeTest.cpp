// Files, their requests and the streams over them released in every order,
// with reads in flight: no request may touch a file after it is gone (the
// sanitizers of the test build see any that does).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "WorkerGate.h"
#include "base/file/CacheStream.h"
#include "base/file/DiskCache.h"
#include "base/file/FileManager.h"
#include "base/file/Win32FileDevice.h"

namespace
{
constexpr uint32_t kBlock = nok::DiskCache::DefaultBlockSize;

Win32FileDevice* DeviceOf(const std::string& path)
{
    ResolvedPath resolved;
    if (FileManager::Get()->ResolvePath(path.c_str(), &resolved) != 0)
        return nullptr;
    return dynamic_cast<Win32FileDevice*>(resolved.m_pDevice.Get());
}

void WaitForCacheToEmpty()
{
    for (int i = 0; i < 5000 && nok::DiskCache::Get()->CountReferenced() != 0; ++i)
        Sleep(1);
}

TEST(FileLifetime, ClosingAFileEndsItsRequestsBeforeItGoes)
{
    TempFolder folder;
    folder.Write("data.bin", PatternBytes(4 * kBlock, 3));
    FileObject* reader = FileManager::Get()->Open(folder.Virtual("data.bin").c_str(), 0x41);
    FileObject* writer = FileManager::Get()->Open(folder.Virtual("out.bin").c_str(), 0x20);
    Win32FileDevice* device = DeviceOf(folder.Virtual("data.bin"));
    ASSERT_NE(device, nullptr);

    // The worker is held inside a read of the file about to be closed.
    Gate gate;
    FileRequest* running = reader->ReadBlocksNotify(0, 1, &GateCallback, reinterpret_cast<uintptr_t>(&gate));
    while (!gate.Entered)
        Sleep(1);
    std::atomic<int> calls{0};
    FileRequest* kept = reader->ReadBlocksNotify(1, 1, &CountCallback, reinterpret_cast<uintptr_t>(&calls));
    device->CancelRequest(reader->ReadBlocksNotify(2, 1, &CountCallback, reinterpret_cast<uintptr_t>(&calls)));
    const std::vector<uint8_t> bytes = PatternBytes(300, 4);
    CacheBlock* block = nok::DiskCache::Get()->Allocate(writer, 0);
    ASSERT_NE(block, nullptr);
    std::memcpy(block->m_pData, bytes.data(), bytes.size());
    block->m_ul_ValidBytes = static_cast<uint32_t>(bytes.size());
    FileRequest* write = writer->WriteBlocks(&block, 1);

    std::atomic<int> closed{0};
    std::thread closer(
        [&]
        {
            delete reader;
            delete writer;
            closed = 1;
        });
    // The closer has reached the device once the file's queued read left the
    // queue; it must then wait for the read the worker is in. The short pause
    // only gives a close that failed to wait the time to show it.
    for (int i = 0; i < 10000 && device->IsQueued(kept); ++i)
        Sleep(1);
    ASSERT_FALSE(device->IsQueued(kept)) << "the close never reached the device";
    Sleep(10);
    EXPECT_EQ(closed, 0) << "the file went while the worker was reading it";
    gate.Open = 1;
    closer.join();

    EXPECT_EQ(running->GetState(), uint32_t(FileRequest::State_Done));
    // A queued read of a closed file never runs; its owner still deletes it.
    EXPECT_EQ(kept->GetState(), uint32_t(FileRequest::State_Cancelled));
    EXPECT_EQ(calls, 0);
    // A queued write still reaches the file.
    EXPECT_EQ(write->GetState(), uint32_t(FileRequest::State_Done));
    EXPECT_EQ(folder.Read("out.bin"), bytes);
    delete kept;
    delete write;
    device->CancelRequest(running);
    WaitForCacheToEmpty();
    EXPECT_EQ(nok::DiskCache::Get()->CountReferenced(), 0u);
}

// One of the ways a caller lets go of a file with reads in flight.
void ReleaseInOrder(uint32_t order, const std::string& path, FileDevice* device, std::vector<uint8_t>* scratch)
{
    FileObject* file = FileManager::Get()->Open(path.c_str(), 0x41);
    switch (order % 5)
    {
    case 0: // stream first, then file
    case 1: // file first, then stream
    {
        CacheStream* stream = CacheStream::Create(file, 0x300000);
        CacheStreamManager::Start(stream, order % kBlock, 3 * kBlock);
        CacheStreamManager::Tick();
        CacheStreamManager::Read(stream, static_cast<uint32_t>(scratch->size()), scratch->data());
        CacheStreamManager::Tick();
        if (order % 5 == 0)
        {
            delete stream;
            delete file;
        }
        else
        {
            delete file;
            delete stream;
        }
        break;
    }
    case 2: // requests handed back, then file
    {
        static std::atomic<int> s_calls{0};
        device->CancelRequest(file->ReadBlocks(0, 2));
        device->CancelRequest(file->ReadBlocksNotify(1, 1, &CountCallback, reinterpret_cast<uintptr_t>(&s_calls)));
        delete file;
        break;
    }
    case 3: // file first, then the requests deleted and handed back
    {
        FileRequest* first = file->ReadBlocks(0, 1);
        FileRequest* second = file->ReadBlocks(1, 2);
        delete file;
        delete first;
        device->CancelRequest(second);
        break;
    }
    default: // a stream cancelled in the middle, then file
    {
        CacheStream* stream = CacheStream::Create(file, 2 * kBlock);
        CacheStreamManager::Start(stream, 0, 4 * kBlock);
        CacheStreamManager::Tick();
        CacheStreamManager::Cancel(stream);
        delete file;
        delete stream;
        break;
    }
    }
}

TEST(FileLifetime, TwoThreadsReleaseFilesRequestsAndStreamsInEveryOrder)
{
    TempFolder folder;
    folder.Write("a.bin", PatternBytes(4 * kBlock + 17, 1));
    folder.Write("b.bin", PatternBytes(4 * kBlock + 17, 2));
    FileDevice* device = DeviceOf(folder.Virtual("a.bin"));
    ASSERT_NE(device, nullptr);
    CacheStreamManager::Create(device);
    const int32_t budget = CacheStreamManager::Get()->GetBudget();

    constexpr uint32_t kRounds = 1500;
    auto run = [&](const std::string& path)
    {
        std::vector<uint8_t> scratch(5000);
        for (uint32_t i = 0; i < kRounds; ++i)
            ReleaseInOrder(i, path, device, &scratch);
    };
    std::thread other(run, folder.Virtual("b.bin"));
    run(folder.Virtual("a.bin"));
    other.join();

    WaitForCacheToEmpty();
    EXPECT_EQ(nok::DiskCache::Get()->CountReferenced(), 0u);
    EXPECT_EQ(CacheStreamManager::Get()->GetBudget(), budget);

    // The device still serves reads, with the right bytes.
    FileObject* file = FileManager::Get()->Open(folder.Virtual("b.bin").c_str(), 0x41);
    FileRequest* request = file->ReadBlocks(4, 1);
    ASSERT_TRUE(request->Wait(0));
    ASSERT_TRUE(request->IsDone());
    ASSERT_EQ(request->GetBlockCount(), 1u);
    const std::vector<uint8_t> expected = PatternBytes(4 * kBlock + 17, 2);
    EXPECT_EQ(request->GetBlock(0)->m_ul_ValidBytes, 17u);
    EXPECT_EQ(std::memcmp(request->GetBlock(0)->m_pData, expected.data() + 4 * kBlock, 17), 0);
    delete request;
    delete file;
}
} // namespace
