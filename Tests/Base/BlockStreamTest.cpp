/*
 * Drives BlockReader and BlockWriter over a byte array that a provider hands out in small blocks,
 * then checks DebuggerStream through a hooked debug output. A stream asks the provider for a
 * block, moves its cursor through it and gives it back once it is used up. The provider's counters
 * show when that happens, so the tests check the traffic as well as the bytes. Debug texts are
 * gathered in one namespace-level vector, which has to be cleared before use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Win32.h"
#include "base/BlockStream.h"
#include "base/DebuggerStream.h"

namespace
{
// Blocks of a fixed size over a byte array; counts what the streams ask.
class ChunkProvider : public BlockProvider
{
public:
    ChunkProvider(std::vector<uint8_t>& bytes, uint32_t blockSize) : m_bytes(bytes), m_blockSize(blockSize) {}

    // Both ends are clamped to the array, so a position at or past the end yields an empty block
    // whose cursor equals its end. Blocks start at the position asked for, not at multiples of the
    // block size: with 10 bytes and blocks of 4, position 9 gives the range 9 to 10, and position
    // 10 gives 10 to 10.
    void GetBlock(uint32_t position, void** block, uint8_t** cursor, uint8_t** end) override
    {
        ++m_gets;
        const uint32_t size = static_cast<uint32_t>(m_bytes.size());
        const uint32_t start = position < size ? position : size;
        const uint32_t stop = start + m_blockSize < size ? start + m_blockSize : size;
        *block = this;
        *cursor = m_bytes.data() + start;
        *end = m_bytes.data() + stop;
    }
    void Flush(void*, uint8_t* cursor) override { m_flushedAt = static_cast<int>(cursor - m_bytes.data()); }
    void ReleaseBlock(void*) override { ++m_releases; }

    // Held by reference: the vector must outlive the provider and keep its size while a block is
    // out, since the cursors point into its storage.
    std::vector<uint8_t>& m_bytes;
    uint32_t m_blockSize;
    int m_gets = 0;
    int m_releases = 0;
    // An offset into the array; -1 means no flush came, which keeps a flush at offset 0
    // distinguishable.
    int m_flushedAt = -1;
};

// Values start at 1, so the byte at offset 4 is 5 and an untouched zero cannot pass for copied
// data.
std::vector<uint8_t> Sequence(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i + 1);
    return v;
}

std::vector<std::string> g_debugTexts;
// The hook is a plain function without a context argument, hence the global list it appends to.
void CaptureDebug(const char* text)
{
    g_debugTexts.push_back(text);
}
} // namespace

TEST(BlockReader, ReadsAcrossBlocksAndStopsAtTheEnd)
{
    std::vector<uint8_t> bytes = Sequence(10);
    ChunkProvider provider(bytes, 4);
    BlockReader reader(&provider);

    uint8_t out[16] = {};
    // A request ending exactly with the block releases it at once.
    EXPECT_EQ(reader.Read(out, 4), 4u);
    EXPECT_EQ(provider.m_releases, 1);
    // Crosses a boundary: offsets 4 to 7 come from the second block, and the fifth byte, value 9,
    // from the block that starts at offset 8.
    EXPECT_EQ(reader.Read(out, 5), 5u);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[4], 9);
    // Only one byte is left: a short count, nothing past the data.
    EXPECT_EQ(reader.Read(out, 8), 1u);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(reader.GetPosition(), 10u);
    EXPECT_EQ(reader.Read(out, 1), 0u);
    EXPECT_FALSE(reader.ReadByte(out));
}

TEST(BlockReader, SmallValuesAcrossTheBlockBoundary)
{
    std::vector<uint8_t> bytes = Sequence(16);
    ChunkProvider provider(bytes, 6);
    BlockReader reader(&provider);

    uint32_t v32 = 0;
    uint8_t skip[4];
    ASSERT_EQ(reader.Read(skip, 4), 4u);
    // Two bytes left in the block: read them, release, get the next block, read two more.
    ASSERT_TRUE(reader.Read32(&v32));
    uint8_t expected[4] = {5, 6, 7, 8};
    // Assembled from the bytes in memory order, so the comparison holds on hosts of either byte
    // order.
    uint32_t e32;
    std::memcpy(&e32, expected, 4);
    EXPECT_EQ(v32, e32);
    // The second block covers offsets 6 to 11 and still has four bytes to give, so only the first
    // one has been released.
    EXPECT_EQ(provider.m_gets, 2);
    EXPECT_EQ(provider.m_releases, 1);

    // Exactly what is left: copied and released.
    uint16_t v16 = 0;
    ASSERT_TRUE(reader.Read16(&v16));
    ASSERT_TRUE(reader.Read16(&v16));
    EXPECT_EQ(provider.m_releases, 2);

    uint64_t v64 = 0;
    EXPECT_FALSE(reader.Read64(&v64)); // only 4 bytes remain
}

TEST(BlockReader, ArraysPackedOrStrided)
{
    std::vector<uint8_t> bytes = Sequence(8);
    {
        ChunkProvider provider(bytes, 3);
        BlockReader reader(&provider);
        uint16_t out[4] = {};
        // The stride equals the element size, so the elements lie packed. With blocks of 3, the
        // second element takes offsets 2 and 3 and is put together from two blocks.
        EXPECT_EQ(reader.ReadArray16(out, 4, 2), 4u);
        EXPECT_EQ(std::memcmp(out, bytes.data(), 8), 0);
    }
    {
        ChunkProvider provider(bytes, 3);
        BlockReader reader(&provider);
        uint8_t out[16];
        std::memset(out, 0xEE, sizeof(out));
        // Two bytes into every four; the gaps stay untouched.
        EXPECT_EQ(reader.ReadArray16(out, 4, 4), 4u);
        const uint8_t expected[16] = {1, 2, 0xEE, 0xEE, 3, 4, 0xEE, 0xEE, 5, 6, 0xEE, 0xEE, 7, 8, 0xEE, 0xEE};
        EXPECT_EQ(std::memcmp(out, expected, 16), 0);
    }
    {
        ChunkProvider provider(bytes, 3);
        BlockReader reader(&provider);
        uint32_t out[4] = {};
        // Only two whole elements exist.
        EXPECT_EQ(reader.ReadArray32(out, 4, 4), 2u);
        EXPECT_EQ(reader.ReadArray32(out, 1, 8), 0u);
    }
}

TEST(BlockWriter, FillsBlocksAndFlushesOnlyWhenAllowed)
{
    std::vector<uint8_t> bytes(10, 0);
    ChunkProvider provider(bytes, 4);
    {
        BlockWriter writer(&provider);
        const std::vector<uint8_t> data = Sequence(9);
        EXPECT_EQ(writer.Write(data.data(), 4), 4u);
        EXPECT_EQ(provider.m_releases, 1);
        // Four of these bytes fill the block at offset 4; the fifth opens the block at offset 8.
        EXPECT_EQ(writer.Write(data.data() + 4, 5), 5u);
        EXPECT_EQ(std::memcmp(bytes.data(), data.data(), 9), 0);
        EXPECT_EQ(writer.GetPosition(), 9u);
        // The array ends after one more byte.
        EXPECT_EQ(writer.Write(data.data(), 3), 1u);
        // The provider's m_b_FlushPartial has not been set, so neither this call nor the writer's
        // destructor passes a cursor to the provider, although a block is partly filled.
        writer.Flush();
        EXPECT_EQ(provider.m_flushedAt, -1);
    }
    EXPECT_EQ(provider.m_flushedAt, -1);

    std::vector<uint8_t> more(10, 0);
    ChunkProvider partial(more, 4);
    partial.m_b_FlushPartial = 1;
    {
        BlockWriter writer(&partial);
        writer.Write("ab", 2);
    }
    // The writer's destruction hands over the partial block.
    EXPECT_EQ(partial.m_flushedAt, 2);
}

TEST(BlockWriter, PrintfIsBoundedTo2048Bytes)
{
    std::vector<uint8_t> bytes(4096, 0xAA);
    ChunkProvider provider(bytes, 4096);
    BlockWriter writer(&provider);
    EXPECT_EQ(writer.Printf("%s", ""), 0u);
    EXPECT_EQ(writer.Printf("n=%d;", 42), 5u);
    const std::string longText(3000, 'z');
    // A cut text counts its terminating zero: 2047 letters and the zero make 2048. The short text
    // before it returned 5, without a zero, so this one starts at offset 5.
    EXPECT_EQ(writer.Printf("%s", longText.c_str()), 2048u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data()), 5), "n=42;");
    EXPECT_EQ(bytes[5 + 2046], 'z');
    EXPECT_EQ(bytes[5 + 2047], 0);
    EXPECT_EQ(bytes[5 + 2048], 0xAA);
}

TEST(DebuggerStream, PassesFullBuffersAndKeepsTheRest)
{
    g_debugTexts.clear();
    host::SetDebugOutputHook(CaptureDebug);
    {
        // The inner scope ends the stream while the hook is still installed; otherwise its last
        // text would not be captured.
        nok::DebuggerStream stream;
        const std::string text(2500, 'd');
        // 2500 is 1023 + 1023 + 454: two full buffers go out during the call, and the remainder
        // waits in the stream.
        EXPECT_EQ(stream.Write(text.data(), 2500), 2500u);
        ASSERT_EQ(g_debugTexts.size(), 2u);
        EXPECT_EQ(g_debugTexts[0], std::string(1023, 'd'));
        EXPECT_EQ(g_debugTexts[1], std::string(1023, 'd'));
        // Two more characters still fit the buffer, so nothing new is sent and they leave together
        // with the remainder.
        stream.Printf("+%d", 7);
        EXPECT_EQ(g_debugTexts.size(), 2u);
    }
    // Destruction flushes the 454 bytes kept.
    host::SetDebugOutputHook(nullptr);
    ASSERT_EQ(g_debugTexts.size(), 3u);
    EXPECT_EQ(g_debugTexts[2], std::string(454, 'd') + "+7");

    nok::DebuggerStream* instance = nok::DebuggerStream::GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(nok::DebuggerStream::GetInstance(), instance);
}
