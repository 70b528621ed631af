#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "base/file/CacheStream.h"
#include "base/file/DiskCache.h"
#include "base/file/FileManager.h"

namespace
{
constexpr uint32_t kBlock = nok::DiskCache::DefaultBlockSize;

struct FileDeleter
{
    void operator()(FileObject* file) const { delete file; }
};
using FilePtr = std::unique_ptr<FileObject, FileDeleter>;

class CacheStreamTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ResolvedPath resolved;
        ASSERT_EQ(FileManager::Get()->ResolvePath("/exedir/", &resolved), 0u);
        CacheStreamManager::Create(resolved.m_pDevice.Get());
    }

    void SetUp() override
    {
        ASSERT_NE(CacheStreamManager::Get(), nullptr);
        ASSERT_EQ(nok::DiskCache::Get()->CountReferenced(), 0u);
    }

    void TearDown() override
    {
        // Handed-back requests are deleted by the worker; their blocks come back.
        for (int i = 0; i < 5000 && nok::DiskCache::Get()->CountReferenced() != 0; ++i)
            Sleep(1);
        EXPECT_EQ(nok::DiskCache::Get()->CountReferenced(), 0u);
        EXPECT_EQ(CacheStreamManager::Get()->GetBudget(), int32_t(CacheStreamManager::Get()->GetInitialBudget()));
    }

    FilePtr Make(const std::vector<uint8_t>& bytes)
    {
        m_Folder.Write("stream.bin", bytes);
        return FilePtr(FileManager::Get()->Open(m_Folder.Virtual("stream.bin").c_str(), 0x41));
    }

    // Ticks and copies until `length` bytes came or no more can come.
    static std::vector<uint8_t> Drain(CacheStream* stream, uint32_t length, uint32_t chunk)
    {
        std::vector<uint8_t> out(length);
        uint32_t got = 0;
        for (int idle = 0; got < length && idle < 10000;)
        {
            CacheStreamManager::Tick();
            const uint32_t n = CacheStreamManager::Read(stream, std::min(chunk, length - got), out.data() + got);
            got += n;
            // Everything asked for and nothing in flight: no more will come.
            if (n == 0 && stream->IsIssued() && stream->GetPendingCount() == 0)
                break;
            if (n == 0)
            {
                ++idle;
                Sleep(1);
            }
        }
        out.resize(got);
        return out;
    }

    TempFolder m_Folder;
};

TEST_F(CacheStreamTest, StreamsSeveralMegabytesByteForByte)
{
    const std::vector<uint8_t> bytes = PatternBytes(5 * 1024 * 1024 + 1234, 3);
    FilePtr file = Make(bytes);
    CacheStream* stream = CacheStream::Create(file.get(), 0x300000);

    CacheStreamManager::Start(stream, 0, static_cast<uint32_t>(bytes.size()));
    // Odd chunk sizes cross block boundaries at every offset.
    const std::vector<uint8_t> got = Drain(stream, static_cast<uint32_t>(bytes.size()), 70001);
    ASSERT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes);
    // Complete: the stream cancelled itself and is idle.
    EXPECT_EQ(stream->GetEndPosition(), 0u);
    EXPECT_EQ(stream->GetPendingCount(), 0u);
    delete stream;
}

TEST_F(CacheStreamTest, AStartInsideABlockReadsOnlyThatBlock)
{
    const std::vector<uint8_t> bytes = PatternBytes(0x80000 + 77, 4);
    FilePtr file = Make(bytes);
    CacheStream* stream = CacheStream::Create(file.get(), 0x300000);

    CacheStreamManager::Start(stream, 0x50000, 0x10000);
    EXPECT_EQ(stream->GetAvailable(), -0x10000);
    CacheStreamManager::Tick();
    EXPECT_EQ(stream->GetPendingCount(), 1u);

    const std::vector<uint8_t> got = Drain(stream, 0x10000, 0x10000);
    ASSERT_EQ(got.size(), 0x10000u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 0x50000));
    EXPECT_EQ(stream->GetEndPosition(), 0u);
    // Nothing more comes once the length was delivered.
    uint8_t extra[16];
    EXPECT_EQ(CacheStreamManager::Read(stream, sizeof(extra), extra), 0u);
    delete stream;
}

// A consumer that waits for the worker instead of polling: a wait ends when
// a read finished, so reads that find nothing stay few (a wait may end on a
// read whose bytes were already copied, at most once a block), where polling
// would find nothing many times a block.
TEST_F(CacheStreamTest, WaitReturnsOnceTheOldestReadFinished)
{
    const std::vector<uint8_t> bytes = PatternBytes(6 * kBlock + 321, 10);
    FilePtr file = Make(bytes);
    CacheStream* stream = CacheStream::Create(file.get(), 0x100000);

    CacheStreamManager::Start(stream, 0, static_cast<uint32_t>(bytes.size()));
    std::vector<uint8_t> got(bytes.size());
    uint32_t copied = 0;
    uint32_t empty = 0;
    for (int round = 0; copied < bytes.size() && round < 10000; ++round)
    {
        CacheStreamManager::Tick();
        CacheStreamManager::Wait(stream, 60000);
        const uint32_t n = CacheStreamManager::Read(stream, kBlock, got.data() + copied);
        copied += n;
        empty += n == 0;
    }
    ASSERT_EQ(copied, bytes.size());
    EXPECT_TRUE(got == bytes);
    EXPECT_LE(empty, 2 * 7u);
    // Idle stream: nothing in flight, the wait returns at once.
    CacheStreamManager::Wait(stream, 60000);
    delete stream;
}

// Borrowing lends the next bytes where they lie, one block's span at a
// time, and moves the stream on as a copy would: borrows and reads mixed
// deliver the bytes once each, in order. A loan holds its block until it is
// given back, even past the stream's completion.
TEST_F(CacheStreamTest, BorrowLendsTheBytesInPlaceAndMovesTheStreamOn)
{
    const std::vector<uint8_t> bytes = PatternBytes(4 * kBlock + 4321, 6);
    FilePtr file = Make(bytes);
    CacheStream* stream = CacheStream::Create(file.get(), 0x100000);
    const uint32_t start = 1000;
    const uint32_t length = static_cast<uint32_t>(bytes.size()) - start - 10;

    CacheStreamManager::Start(stream, start, length);
    std::vector<uint8_t> got;
    const uint8_t* last = nullptr;
    uint32_t lastAt = 0, lastCount = 0;
    for (int round = 0; got.size() < length && round < 10000; ++round)
    {
        CacheStreamManager::Tick();
        const uint32_t at = start + static_cast<uint32_t>(got.size());
        uint32_t n = 0;
        if (round % 2)
        {
            uint8_t buffer[7000];
            n = CacheStreamManager::Read(stream, sizeof(buffer), buffer);
            got.insert(got.end(), buffer, buffer + n);
        }
        else
        {
            const uint8_t* data = nullptr;
            n = CacheStreamManager::Borrow(stream, 100000, &data);
            if (n)
            {
                ASSERT_NE(data, nullptr);
                EXPECT_LE(n, 100000u);
                // One block's span: it does not cross into the next block.
                EXPECT_EQ(at / kBlock, (at + n - 1) / kBlock);
                EXPECT_GE(nok::DiskCache::Get()->CountReferenced(), 1u);
                got.insert(got.end(), data, data + n);
                last = data;
                lastAt = at;
                lastCount = n;
            }
        }
        if (n == 0)
            CacheStreamManager::Wait(stream, 10);
    }
    ASSERT_EQ(got.size(), length);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + start));
    EXPECT_EQ(stream->GetEndPosition(), 0u);
    // The last loan is still good after the stream moved on and completed.
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(std::equal(last, last + lastCount, bytes.begin() + lastAt));
    CacheStreamManager::GiveBack(stream);
    CacheStreamManager::GiveBack(stream);
    const uint8_t* none = nullptr;
    EXPECT_EQ(CacheStreamManager::Borrow(stream, 100, &none), 0u);
    EXPECT_EQ(none, nullptr);
    delete stream;
}

TEST_F(CacheStreamTest, ALengthPastTheEndStopsAtTheFileEnd)
{
    const std::vector<uint8_t> bytes = PatternBytes(kBlock + 5000, 5);
    FilePtr file = Make(bytes);
    CacheStream* stream = CacheStream::Create(file.get(), 0x300000);

    CacheStreamManager::Start(stream, 100, 0x200000);
    EXPECT_EQ(stream->GetEndPosition(), bytes.size());
    const std::vector<uint8_t> got = Drain(stream, 0x200000, 4096);
    ASSERT_EQ(got.size(), bytes.size() - 100);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 100));
    EXPECT_TRUE(stream->IsIssued());
    CacheStreamManager::Cancel(stream);
    delete stream;
}

// A read that finds every cache block held fails; the stream asks again
// once blocks come free and still delivers every byte in order.
TEST_F(CacheStreamTest, AReadThatFindsTheCacheFullIsAskedAgain)
{
    const std::vector<uint8_t> bytes = PatternBytes(3 * kBlock + 321, 8);
    FilePtr file = Make(bytes);
    // Another file's blocks fill the whole cache.
    m_Folder.Write("other.bin", PatternBytes(16, 9));
    FilePtr other(FileManager::Get()->Open(m_Folder.Virtual("other.bin").c_str(), 0x41));
    nok::DiskCache* cache = nok::DiskCache::Get();
    std::vector<CacheBlock*> held;
    for (uint32_t i = 0; i < cache->GetBlockCount(); ++i)
        held.push_back(cache->Allocate(other.get(), i));
    ASSERT_EQ(cache->CountReferenced(), cache->GetBlockCount());

    CacheStream* stream = CacheStream::Create(file.get(), 0x300000);
    CacheStreamManager::Start(stream, 0, static_cast<uint32_t>(bytes.size()));
    CacheStreamManager::Tick();
    ASSERT_GE(stream->GetPendingCount(), 1u);
    // The worker finds no free block: nothing can be read yet.
    uint8_t probe[16];
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(CacheStreamManager::Read(stream, sizeof(probe), probe), 0u);
        Sleep(1);
    }

    for (CacheBlock* block : held)
        cache->Release(block);
    const std::vector<uint8_t> got = Drain(stream, static_cast<uint32_t>(bytes.size()), 50000);
    ASSERT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes);
    delete stream;
}

TEST_F(CacheStreamTest, CancelInTheMiddleThenRestart)
{
    const std::vector<uint8_t> bytes = PatternBytes(12 * kBlock + 99, 6);
    FilePtr file = Make(bytes);
    CacheStream* stream = CacheStream::Create(file.get(), 0x300000);

    CacheStreamManager::Start(stream, 0, static_cast<uint32_t>(bytes.size()));
    std::vector<uint8_t> head = Drain(stream, kBlock + 1000, 3000);
    ASSERT_EQ(head.size(), kBlock + 1000u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    CacheStreamManager::Tick();
    EXPECT_GT(stream->GetPendingCount(), 0u);

    CacheStreamManager::Cancel(stream);
    EXPECT_EQ(stream->GetPendingCount(), 0u);
    EXPECT_EQ(stream->GetEndPosition(), 0u);
    EXPECT_EQ(stream->GetAvailable(), 0);
    EXPECT_EQ(stream->GetRequested(), 0);
    EXPECT_EQ(CacheStreamManager::Get()->GetBudget(), int32_t(CacheStreamManager::Get()->GetInitialBudget()));

    // A new start after the cancel reads from its own position.
    CacheStreamManager::Start(stream, 7 * kBlock + 5, 2 * kBlock);
    const std::vector<uint8_t> tail = Drain(stream, 2 * kBlock, 65536);
    ASSERT_EQ(tail.size(), 2 * kBlock);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.begin() + 7 * kBlock + 5));

    // Destroying a stream in flight hands its reads back.
    CacheStreamManager::Start(stream, 0, static_cast<uint32_t>(bytes.size()));
    CacheStreamManager::Tick();
    delete stream;
}

TEST_F(CacheStreamTest, TwoStreamsShareTheCache)
{
    const std::vector<uint8_t> bytes = PatternBytes(20 * kBlock, 8);
    FilePtr file = Make(bytes);
    CacheStream* a = CacheStream::Create(file.get(), 0x1000000);
    CacheStream* b = CacheStream::Create(file.get(), 0x1000000);
    a->AddChild(CacheStream::Create(file.get(), kBlock));

    CacheStreamManager::Start(a, 0, 20 * kBlock);
    CacheStreamManager::Start(b, 0, 20 * kBlock);
    for (int i = 0; i < 20; ++i)
        CacheStreamManager::Tick();
    const uint32_t most = CacheStreamManager::Get()->GetMostInFlight();
    EXPECT_EQ(most, 12u);
    EXPECT_LE(a->GetPendingCount(), most);
    EXPECT_LE(b->GetPendingCount(), most);
    EXPECT_LE(a->GetPendingCount() + b->GetPendingCount(), 16u);
    EXPECT_GE(CacheStreamManager::Get()->GetBudget(), 0);

    // Both still deliver their bytes.
    const std::vector<uint8_t> fromA = Drain(a, 3 * kBlock, 100000);
    const std::vector<uint8_t> fromB = Drain(b, 3 * kBlock, 100000);
    ASSERT_EQ(fromA.size(), 3 * kBlock);
    ASSERT_EQ(fromB.size(), 3 * kBlock);
    EXPECT_TRUE(std::equal(fromA.begin(), fromA.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(fromB.begin(), fromB.end(), bytes.begin()));
    delete a;
    delete b;
}
} // namespace
