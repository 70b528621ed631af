/*
 * Checks a typed stream reader by feeding it bytes through block providers and watching both the
 * values it returns and the calls it makes to a listener. One provider cuts a buffer into blocks
 * of two or three bytes, so most wide values have to be joined from several blocks. A small
 * writing stream shows how the base class steps through an array. The last test reads a real file
 * through the disk cache and then checks that no cache block is still held.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "FileBlockProvider.h"
#include "TempFolder.h"
#include "TypedStream.h"
#include "base/BlockStream.h"
#include "base/file/DiskCache.h"
#include "base/file/FileManager.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Hands out a buffer in blocks of a few bytes, so values cross block ends.
class SliceProvider : public BlockProvider
{
public:
    SliceProvider(Bytes bytes, uint32_t slice) : m_Bytes(std::move(bytes)), m_ul_Slice(slice) {}
    // Null pointers are the only sign of the end of the data, so they are set before the range
    // check. With 21 bytes and a slice of 3, position 18 yields bytes 18 to 20 and position 21
    // yields nulls.
    void GetBlock(uint32_t position, void** block, uint8_t** cursor, uint8_t** end) override
    {
        *block = nullptr;
        *cursor = *end = nullptr;
        if (position >= m_Bytes.size())
            return;
        *block = this;
        *cursor = m_Bytes.data() + position;
        *end = m_Bytes.data() + std::min<size_t>(m_Bytes.size(), position + m_ul_Slice);
    }
    void ReleaseBlock(void*) override {}

private:
    Bytes m_Bytes;
    uint32_t m_ul_Slice;
};

class RecordingListener : public TypedStreamListener
{
public:
    // The first tuple field tells the calls apart: 1 begins a section, 2 ends it, 3 is a reset and
    // 4 is data. Fields a call has no use for stay 0, so whole tuples can be compared.
    void BeginSection(uint32_t argument) override { m_Calls.push_back({1, argument, 0, 0}); }
    void EndSection() override { m_Calls.push_back({2, 0, 0, 0}); }
    void Reset() override { m_Calls.push_back({3, 0, 0, 0}); }
    void OnData(uint32_t position, uint32_t type, uint32_t count) override
    {
        m_Calls.push_back({4, position, type, count});
    }
    std::vector<std::tuple<int, uint32_t, uint32_t, uint32_t>> m_Calls;
};

TEST(TypedBlockReader, ReadsEveryTypeInStoredOrderAcrossBlocks)
{
    // Values are little-endian and unpadded, at offsets 0, 1, 3, 7, 11, 19 and 20. The bytes 00 00
    // 80 3F are 0x3F800000, which is 1.0f.
    const Bytes bytes = {0xFE, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F,
                         0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x07, 'z'};
    SliceProvider provider(bytes, 3);
    BlockReader reader(&provider);
    RecordingListener listener;
    TypedBlockReader typed(&reader, &listener);
    EXPECT_TRUE(typed.IsReading());
    EXPECT_FALSE(typed.IsWriting());

    int8_t i8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    float f = 0;
    uint64_t u64 = 0;
    bool b = false;
    char c = 0;
    ASSERT_TRUE(typed.Serialize(&i8));
    ASSERT_TRUE(typed.Serialize(&u16));
    ASSERT_TRUE(typed.Serialize(&u32));
    ASSERT_TRUE(typed.Serialize(&f));
    ASSERT_TRUE(typed.Serialize(&u64));
    ASSERT_TRUE(typed.Serialize(&b));
    ASSERT_TRUE(typed.Serialize(&c));
    EXPECT_EQ(i8, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(u64, 0x0102030405060708u);
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'z');
    // The stream ran out.
    EXPECT_FALSE(typed.Serialize(&u32));

    using Call = std::tuple<int, uint32_t, uint32_t, uint32_t>;
    // Only a lower bound is checked, which leaves open whether the failed read reports a call.
    // Entries 0 to 6 belong to the seven good reads.
    ASSERT_GE(listener.m_Calls.size(), 7u);
    EXPECT_EQ(listener.m_Calls[0], Call(4, 0, TypedStream::Type_Int8, 1));
    EXPECT_EQ(listener.m_Calls[1], Call(4, 1, TypedStream::Type_UInt16, 1));
    EXPECT_EQ(listener.m_Calls[3], Call(4, 7, TypedStream::Type_Float, 1));
    EXPECT_EQ(listener.m_Calls[6], Call(4, 20, TypedStream::Type_Char, 1));

    typed.BeginSection(5);
    typed.EndSection();
    typed.Reset();
    EXPECT_EQ(listener.m_Calls[listener.m_Calls.size() - 3], Call(1, 5, 0, 0));
    EXPECT_EQ(listener.m_Calls.back(), Call(3, 0, 0, 0));
}

TEST(TypedBlockReader, ArraysPackedOrStrided)
{
    SliceProvider provider({0, 5, 1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 2);
    BlockReader reader(&provider);
    RecordingListener listener;
    TypedBlockReader typed(&reader, &listener);

    // Any non-zero byte is true.
    uint8_t flags[3];
    // The flags are kept as bytes so that a 5 copied through unchanged would show up as 5 and not
    // as true.
    ASSERT_EQ(typed.SerializeArray(reinterpret_cast<bool*>(flags), 3, 1), 3u);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 1);

    // Stride 4: two bytes into every four.
    uint16_t spaced[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    // The stride counts bytes, so the elements land in spaced[0] and spaced[2], and the 0xAAAA
    // filler between them must survive.
    ASSERT_EQ(typed.SerializeArray(spaced, 2, 4), 2u);
    EXPECT_EQ(spaced[0], 0x2211);
    EXPECT_EQ(spaced[1], 0xAAAA);
    EXPECT_EQ(spaced[2], 0x4433);
    EXPECT_EQ(std::get<3>(listener.m_Calls[1]), 2u);
    EXPECT_EQ(std::get<2>(listener.m_Calls[1]), uint32_t(TypedStream::Type_UInt16));

    // Fewer elements than asked when the stream runs out.
    uint16_t rest[4] = {};
    // Three flags and two 16-bit values used seven of the nine bytes, so one element is left.
    EXPECT_EQ(typed.SerializeArray(rest, 4, 2), 1u);
    EXPECT_EQ(rest[0], 0x6655);
}

// The base class serialises arrays one element at a time.
class CountingStream : public TypedStream
{
public:
    bool IsReading() const override { return false; }
    bool IsWriting() const override { return true; }
    bool Serialize(char*) override { return true; }
    bool Serialize(bool*) override { return true; }
    bool Serialize(double*) override { return true; }
    bool Serialize(float*) override { return true; }
    bool Serialize(uint64_t*) override { return true; }
    bool Serialize(int64_t*) override { return true; }
    // Only this overload keeps its pointer, because the test walks a uint32_t array.
    bool Serialize(uint32_t* element) override
    {
        m_Seen.push_back(element);
        return true;
    }
    bool Serialize(int32_t*) override { return true; }
    bool Serialize(uint16_t*) override { return true; }
    bool Serialize(int16_t*) override { return true; }
    bool Serialize(uint8_t*) override { return true; }
    bool Serialize(int8_t*) override { return true; }
    std::vector<uint32_t*> m_Seen;
};

TEST(TypedStream, BaseArraysVisitEachElementAtItsStride)
{
    CountingStream stream;
    uint32_t data[6] = {};
    // A stride of 8 bytes is two uint32_t, hence elements 0, 2 and 4.
    EXPECT_EQ(stream.SerializeArray(data, 3, 8), 3u);
    EXPECT_EQ(stream.m_Seen, (std::vector<uint32_t*>{&data[0], &data[2], &data[4]}));
}

TEST(FileBlockProvider, ReadsAFileBlockByBlock)
{
    TempFolder folder;
    const Bytes bytes = PatternBytes(nok::DiskCache::DefaultBlockSize + 10, 9);
    folder.Write("index.fat", bytes);
    {
        // The reader lives in an inner scope so that it is destroyed before the count of
        // referenced cache blocks is taken.
        BigFileIndexReader reader;
        ASSERT_TRUE(reader.Open(folder.Virtual("index.fat").c_str()));
        Bytes out(bytes.size() + 100);
        // Across the block boundary, and stopping at the file's end.
        EXPECT_EQ(reader.Read(out.data(), static_cast<uint32_t>(out.size())), bytes.size());
        out.resize(bytes.size());
        EXPECT_EQ(out, bytes);
    }
    EXPECT_EQ(nok::DiskCache::Get()->CountReferenced(), 0u);
}
} // namespace
