// Block framing and decoding of stream blocks, and the writer of those blocks.
#include "BigTestSupport.h"

#include "BIGfiles.h"
#include "BigCompressWriter.h"
#include "BigStreamWriter.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
// Bytes stay equal in runs of seven, and every 13th is changed by the seed. With seed 1 the first
// byte is 31 ^ 1 = 30, the next six are 31, then come 32s. Different seeds give different data, so
// blocks decoded in the wrong order or place show up.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1)
{
    // Compressible but not trivial: runs of a slowly changing byte.
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t((i / 7 + seed * 31) ^ (i % 13 == 0 ? seed : 0));
    return v;
}

// What one decoding run left behind: the whole output including the guard bytes, how far the input
// was read, and how many bytes the decoder says it wrote.
struct Decoded
{
    std::vector<uint8_t> Out;
    size_t Consumed;
    uint32_t Produced;
};

// Decodes all blocks of `in` up to `end` into a room of `room` bytes; the
// output has 16 guard bytes of 0xEE behind the room.
Decoded DecodeAll(const std::vector<uint8_t>& in, size_t end, int32_t room)
{
    Decoded d;
    d.Out.assign(size_t(room) + 16, 0xEE);
    // The decoder is told only the room, not the 16 bytes behind it, so a write past the room
    // lands in the guard and can be checked.
    BIGcomp_tdst_State state{in.data(), d.Out.data(), 0};
    const uint8_t* next = BIGcomp_DecodeAllAvailableBlocks(&state, in.data() + end, room);
    d.Consumed = size_t(next - in.data());
    d.Produced = state.ul_Produced;
    return d;
}

// BIG_gb_Compressed is a global that switches between framed blocks and raw chunks. Some tests set
// it to 0, so it is set to 1 both before and after each test, and no test depends on the one that
// ran before.
class BigComp : public ::testing::Test
{
protected:
    void SetUp() override { BIG_gb_Compressed = 1; }
    void TearDown() override { BIG_gb_Compressed = 1; }
};
} // namespace

// A block is two little-endian words, the decoded size and the stored size, followed by the
// payload. The end block is a single zero word. The first block takes 8 + 3 bytes, so the end
// block starts at offset 11.
TEST(BigCompressWriter, WritesBlockAndStreamLayoutByteForByte)
{
    fix::BigCompressWriter blocks;
    const uint8_t data[3] = {0xAA, 0xBB, 0xCC};
    blocks.Block(data, fix::BigBlockKind::Stored);
    blocks.EndBlock();
    const std::vector<uint8_t> expected = {3, 0, 0, 0, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0, 0, 0, 0};
    EXPECT_EQ(blocks.Bytes(), expected);
    EXPECT_EQ(blocks.BlockOffsets(), (std::vector<size_t>{0, 11}));

    // Record head and length word follow the swap switch; block headers never do.
    for (bool swap : {false, true})
    {
        fix::BigStreamWriter stream(swap);
        stream.AddFile(0x11223344, std::span<const uint8_t>(data, 1));
        const std::vector<uint8_t> built = stream.Build(fix::BigBlockKind::Stored);
        const std::vector<uint8_t> head = swap ? std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}
                                               : std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11};
        // The length word counts the whole stream, itself included: 4 + 8 for the block header +
        // 12 for the record head + 1 data byte + 4 for the end block = 29. The block's own size is
        // 13, head and data together.
        std::vector<uint8_t> want = swap ? std::vector<uint8_t>{0, 0, 0, 29} : std::vector<uint8_t>{29, 0, 0, 0};
        for (uint8_t b : {13, 0, 0, 0, 13, 0, 0, 0})
            want.push_back(b);
        want.insert(want.end(), head.begin(), head.end());
        want.push_back(0xAA);
        for (int i = 0; i < 4; ++i)
            want.push_back(0);
        EXPECT_EQ(built, want) << "swap " << swap;
    }
    // The low 16 bits stay, the top byte 0x0A moves down one byte and 0xFF takes its place. With
    // true the moved byte reads 0x1A.
    EXPECT_EQ(fix::BigWorldStreamKey(0x0A12BEEF), 0xFF0ABEEFu);
    EXPECT_EQ(fix::BigWorldStreamKey(0x0A12BEEF, true), 0xFF1ABEEFu);
}

TEST_F(BigComp, BlockSizeQueriesNeverReadPastAvailable)
{
    fix::BigCompressWriter w;
    // Bit 31 is set in both words. The size queries must drop it: 8 + 5 = 13 bytes of block and
    // 0x10 bytes decoded.
    w.RawBlock(0x80000010, 0x80000005, std::vector<uint8_t>(5, 1));
    const std::vector<uint8_t> block = w.Bytes();
    EXPECT_EQ(BIGcomp_BlockSize(block.data()), 13u);
    EXPECT_EQ(BIGcomp_BlockDecodedSize(block.data()), 0x10u);
    EXPECT_FALSE(BIGcomp_FitsOutput(block.data(), 0x10)) << "bit 31 of d is not cleared for the room test";
    EXPECT_TRUE(BIGcomp_HasCompleteBlock(block.data(), 13));
    EXPECT_FALSE(BIGcomp_HasCompleteBlock(block.data(), 12));
    // Seven bytes end inside the 8-byte header, so the stored size must not be read yet.
    EXPECT_FALSE(BIGcomp_HasCompleteBlock(block.data(), 7)) << "header not whole";
    const uint8_t end[4] = {0, 0, 0, 0};
    EXPECT_TRUE(BIGcomp_HasCompleteBlock(end, 4)) << "the end block is 4 bytes";
    EXPECT_FALSE(BIGcomp_HasCompleteBlock(end, 3));

    // Without compression there are no headers: every chunk is 0x20000 bytes, whatever its
    // content. The buffer here is only 13 bytes long, so the answers have to come from the counts
    // alone.
    BIG_gb_Compressed = 0;
    EXPECT_EQ(BIGcomp_BlockSize(block.data()), 0x20000u);
    EXPECT_EQ(BIGcomp_BlockDecodedSize(block.data()), 0x20000u);
    EXPECT_TRUE(BIGcomp_HasCompleteBlock(block.data(), 0x20000));
    EXPECT_FALSE(BIGcomp_HasCompleteBlock(block.data(), 0x1FFFF));
    EXPECT_TRUE(BIGcomp_FitsOutput(block.data(), 0x20000));
    EXPECT_FALSE(BIGcomp_FitsOutput(block.data(), 0x1FFFF));
}

TEST_F(BigComp, EveryPayloadKindDecodesToItsData)
{
    const std::vector<uint8_t> a = Pattern(0x20000, 1), b = Pattern(5000, 2), c = Pattern(70000, 3),
                               e = Pattern(100, 4);
    fix::BigCompressWriter w;
    w.Block(a, fix::BigBlockKind::Lzo);
    w.Block(b, fix::BigBlockKind::Twice);
    w.Block(c, fix::BigBlockKind::Stored);
    // s above d: read as stored, only d bytes land.
    std::vector<uint8_t> longer = e;
    longer.resize(120, 0x77);
    // The header sizes are written just as given. All 120 payload bytes have to be consumed while
    // only the first 100 are written, which the guard byte behind the output checks.
    w.RawBlock(100, 120, longer);
    const std::vector<uint8_t> in = w.Bytes();

    std::vector<uint8_t> want;
    for (const auto* v : {&a, &b, &c, &e})
        want.insert(want.end(), v->begin(), v->end());
    // The room is exactly the size of the data and there is no end block, so decoding stops
    // because the input is used up.
    const Decoded d = DecodeAll(in, in.size(), int32_t(want.size()));
    EXPECT_EQ(d.Consumed, in.size());
    EXPECT_EQ(d.Produced, want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), d.Out.begin()));
    EXPECT_EQ(d.Out[want.size()], 0xEE) << "a stored block wrote past d";

    // The same blocks one by one.
    std::vector<uint8_t> out(want.size() + 16, 0xEE);
    BIGcomp_tdst_State state{in.data(), out.data(), 0};
    uint32_t total = 0;
    for (int i = 0; i < 4; ++i)
    {
        BIGcomp_DecodeBlocks(&state, 1);
        // ul_Produced covers one call only, so the total has to be summed here. The input and
        // output positions do carry over in the state from call to call.
        total += state.ul_Produced;
    }
    EXPECT_EQ(state.puc_In, in.data() + in.size());
    EXPECT_EQ(total, want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
    EXPECT_EQ(out[want.size()], 0xEE);
}

TEST_F(BigComp, DecodingStopsAtEndBlockIncompleteBlockAndFullRoom)
{
    const std::vector<uint8_t> a = Pattern(300, 5), b = Pattern(400, 6);
    fix::BigCompressWriter w;
    w.Block(a, fix::BigBlockKind::Lzo);
    w.Block(b, fix::BigBlockKind::Lzo);
    w.EndBlock();
    w.Block(a, fix::BigBlockKind::Stored); // behind the end block: never looked at
    const std::vector<uint8_t> in = w.Bytes();
    const size_t second = w.BlockOffsets()[1], endBlock = w.BlockOffsets()[2];

    // End is the offset where the available input stops and Room is the output size; the last two
    // are the expected results.
    struct Case
    {
        const char* What;
        size_t End;
        int32_t Room;
        size_t Consumed;
        uint32_t Produced;
    };
    // The blocks decode to 300 and 400 bytes, so both need 700 and a room of 699 holds only the
    // first. A block is taken whole or not at all: when the second cannot be done, the input stays
    // at its first byte. Offsets second + 9 and second + 7 stop one byte into its payload and one
    // byte short of its full header.
    const Case cases[] = {
        {"end block stepped over", in.size(), 10000, endBlock + 4, 700},
        {"payload past end", second + 9, 10000, second, 300},
        {"header past end", second + 7, 10000, second, 300},
        {"room too small for the second", in.size(), 699, second, 300},
        {"room exactly enough", endBlock, 700, endBlock, 700},
        {"nothing fits", in.size(), 299, 0, 0},
    };
    for (const Case& c : cases)
    {
        const Decoded d = DecodeAll(in, c.End, c.Room);
        EXPECT_EQ(d.Consumed, c.Consumed) << c.What;
        EXPECT_EQ(d.Produced, c.Produced) << c.What;
        EXPECT_EQ(d.Out[size_t(c.Room)], 0xEE) << c.What;
    }

    std::vector<uint8_t> out(800);
    // Starts right at the end block. Three blocks are asked for, but only its four bytes are
    // stepped over and nothing is written, although a valid block follows.
    BIGcomp_tdst_State state{in.data() + endBlock, out.data(), 0};
    EXPECT_EQ(BIGcomp_DecodeBlocks(&state, 3), in.data() + endBlock + 4) << "the end block ends DecodeBlocks";
    EXPECT_EQ(state.ul_Produced, 0u);
}

TEST_F(BigComp, RawChunksAreCopiedAndRefusedByTheWindowDecoder)
{
    BIG_gb_Compressed = 0;
    // 0x30000 bytes do not fill two chunks of 0x20000, so the input is padded to 0x40000. The
    // decoder copies whole chunks, padding included.
    const std::vector<uint8_t> in = fix::BigRawChunks(Pattern(0x30000, 7));
    std::vector<uint8_t> out(in.size());
    BIGcomp_tdst_State state{in.data(), out.data(), 0};
    EXPECT_EQ(BIGcomp_DecodeBlocks(&state, 2), in.data() + 0x40000);
    EXPECT_EQ(state.ul_Produced, 0x40000u);
    EXPECT_EQ(out, in);

    const FatalError e = CatchFatal(
        [&]
        {
            BIGcomp_tdst_State s{in.data(), out.data(), 0};
            BIGcomp_DecodeAllAvailableBlocks(&s, in.data() + in.size(), int32_t(out.size()));
        });
    // Line, message, expression and source are all compared, so this must be exactly the error
    // raised for raw chunks and not just any fatal error.
    EXPECT_EQ(e.Line, 401);
    EXPECT_EQ(e.Message, "Code not done yet!!!!");
    EXPECT_EQ(e.Expression, "0");
    EXPECT_EQ(e.Source, "Libraries/Sdk/Sources/BIGfiles/BIGcomp.cpp");
}

TEST_F(BigComp, PayloadsThatLieOrDoNotDecodeAreDecodeErrors)
{
    const std::vector<uint8_t> data = Pattern(1000, 8);
    const std::vector<uint8_t> packed = fix::LzoCompress(data);
    std::vector<uint8_t> garbage(packed.size(), 0xFF);
    garbage[0] = 0x00;

    struct Case
    {
        const char* What;
        uint32_t D;
        uint32_t Stored;
        std::vector<uint8_t> Payload;
    };
    // Each case breaks one thing: the decoded size says too much or too little, the payload is
    // damaged or cut, or a flag bit is wrong. With bit 31 set in the stored size the payload is
    // unpacked twice, and the second pass meets plain data. 0x800003E8 is 1000, the true size,
    // with bit 31 added.
    const Case cases[] = {
        {"d larger than the data", 1200, uint32_t(packed.size()), packed},
        {"d smaller than the data", 900, uint32_t(packed.size()), packed},
        {"garbage payload", 1000, uint32_t(garbage.size()), garbage},
        {"payload cut short", 1000, uint32_t(packed.size() / 2), {packed.begin(), packed.begin() + packed.size() / 2}},
        {"twice bit on once-compressed data", 1000, uint32_t(packed.size()) | 0x80000000u, packed},
        {"d with bit 31", 0x800003E8, uint32_t(packed.size()), packed},
    };
    for (const Case& c : cases)
    {
        fix::BigCompressWriter w;
        w.RawBlock(c.D, c.Stored, c.Payload);
        const std::vector<uint8_t> in = w.Bytes();
        std::vector<uint8_t> out(0x2000);
        const FatalError all = CatchFatal(
            [&]
            {
                BIGcomp_tdst_State s{in.data(), out.data(), 0};
                BIGcomp_DecodeAllAvailableBlocks(&s, in.data() + in.size(), int32_t(out.size()));
            });
        // The two decoders raise the same message from different lines, 375 here and 301 below, so
        // the line tells which one refused the block.
        EXPECT_EQ(all.Line, 375) << c.What;
        EXPECT_EQ(all.Message, "Decode error") << c.What;
        // DecodeBlocks is given no room to check against, so it runs only when d is below the
        // 0x2000 bytes of out. The case with bit 31 in d is left out by this.
        if (c.D < out.size())
        {
            const FatalError one = CatchFatal(
                [&]
                {
                    BIGcomp_tdst_State s{in.data(), out.data(), 0};
                    BIGcomp_DecodeBlocks(&s, 1);
                });
            EXPECT_EQ(one.Line, 301) << c.What;
            EXPECT_EQ(one.Message, "Decode error") << c.What;
        }
    }
}
