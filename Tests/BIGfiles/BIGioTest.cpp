// Speed-mode streams read through the disk cache, and the stream reader that
// serves direct reads made during a stream.
#include "BigTestSupport.h"

#include "BIGfiles.h"
#include "BigStreamWriter.h"
#include "LOAread.h"
#include "SOUNDbinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>

namespace
{
using fix::BigFileWriter;
using fix::BigStreamWriter;

constexpr uint32_t kWorld = 0x0A12BEEF;

std::vector<uint8_t> Noise(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = uint8_t(gen());
    return v;
}

std::vector<uint8_t> OneFileStream(uint32_t key, std::string_view text, bool swap = false)
{
    BigStreamWriter s(swap);
    s.AddText(key, text);
    return s.Build();
}

class BigStream : public ::testing::Test
{
protected:
    void SetUp() override { BIG_gb_SpeedModeAllowed = 1; }
    void TearDown() override
    {
        ResetBig();
        LOA_SetFetchKey(0xFFFFFFFF);
    }
    void Open(const BigFileWriter& w)
    {
        m_Image = w.Build();
        OpenBig(m_File, m_Image.Bytes);
    }
    // The data of the next file of the stream, whatever its key.
    std::string FetchAny()
    {
        LOA_SetFetchAnyKey(true);
        uint32_t length = 0;
        const void* data = LOA_FetchFile(&length);
        LOA_SetFetchAnyKey(false);
        return data ? Text(data, length) : "<none>";
    }

    TempBigFile m_File;
    fix::BigFileImage m_Image;
};
} // namespace

// Must be the first stream of the process: 0xFF800000 names a stream of the
// last world streamed, and there is none yet.
TEST_F(BigStream, StreamKeysFollowTheWorldKey)
{
    BigFileWriter w;
    const uint32_t world = fix::BigWorldStreamKey(kWorld);
    w.AddRaw(world, OneFileStream(1, "world"));
    w.AddRaw(fix::BigWorldStreamKey(kWorld, true), OneFileStream(1, "alternative"));
    w.AddRaw(0xFF800000 | (world & 0xFFFFF), OneFileStream(1, "extra"));
    w.AddRaw(0xFF800000, OneFileStream(1, "bare extra key"));
    w.AddRaw(0xFD000042, OneFileStream(1, "texts"));
    w.AddRaw(0xFE000007, OneFileStream(1, "own key"));
    Open(w);

    BIG_SpeedMode_Start(0xFF800000, false);
    EXPECT_EQ(BIG_gi_SpeedMode, BIG_SpeedMode_Idle) << "no stream started yet";
    BIG_SpeedMode_Start(0xFE000007, false);
    EXPECT_EQ(BIG_gi_SpeedMode, BIG_SpeedMode_Idle) << "no stream started yet";

    SOUND_gb_EditorIdMode = 0;
    struct Case
    {
        uint32_t Key;
        bool Alternative;
        const char* Want;
    };
    const Case cases[] = {
        {kWorld, false, "world"},     {kWorld, true, "alternative"},  {0xFF800000, false, "extra"},
        {0xFD000042, false, "texts"}, {0xFE000007, false, "own key"},
    };
    for (const Case& c : cases)
    {
        BIG_SpeedMode_Start(c.Key, c.Alternative);
        ASSERT_TRUE(BIG_IsStreaming()) << std::hex << c.Key;
        EXPECT_EQ(FetchAny(), c.Want) << std::hex << c.Key;
        BIG_SpeedMode_Stop();
        EXPECT_FALSE(BIG_IsStreaming());
    }
    EXPECT_EQ(SOUND_gb_EditorIdMode, 1);

    // A key without a stream leaves direct reads on.
    BIG_SpeedMode_Start(0x0B000001, false);
    EXPECT_EQ(BIG_gi_SpeedMode, BIG_SpeedMode_Idle);
    EXPECT_EQ(BIG_StreamKeyBits(0x0A12BEEF), 0x000ABEEFu);
}

TEST_F(BigStream, FetchSkipsToTheExpectedKeyAndStreamsLargeFiles)
{
    for (bool swap : {false, true})
    {
        LOA_gb_BigEndian = swap;
        BIG_gb_SpeedModeAllowed = 1;
        // Noise does not compress: the stream is far larger than the window
        // and the first fill, so it is refilled and decoded block by block.
        const std::vector<uint8_t> large = Noise(600 * 1024, 3);
        BigStreamWriter s(swap);
        s.AddText(0x100, "skipped");
        s.AddText(0x101, "first");
        s.AddFile(0x102, large);
        s.AddText(0x103, "after");
        BigFileWriter w(swap);
        w.AddRaw(fix::BigWorldStreamKey(kWorld), s.Build());
        Open(w);

        BIG_SpeedMode_Start(kWorld, false);
        ASSERT_TRUE(BIG_IsStreaming());
        uint32_t length = 0;
        LOA_SetFetchKey(0x101);
        EXPECT_EQ(ReadText(0), "first");
        LOA_SetFetchKey(0x102);
        const uint8_t* data = static_cast<const uint8_t*>(LOA_FetchFile(&length));
        ASSERT_EQ(length, large.size());
        EXPECT_EQ(std::memcmp(data, large.data(), length), 0);
        LOA_SetFetchKey(0x103);
        data = static_cast<const uint8_t*>(LOA_FetchFile(&length));
        EXPECT_EQ(Text(data, length), "after");

        // The stream has no more files: the key searched for is named.
        LOA_SetFetchKey(0x104);
        const FatalError end = CatchFatal([&] { LOA_FetchFile(&length); });
        EXPECT_EQ(end.Line, 923);
        EXPECT_EQ(end.Expression, "BIG_si_BinFileSize != 0");
        EXPECT_EQ(end.Message, "\nReached End Of Stream. Looks like a key[00000104] was not found in the stream.\n");
        ResetBig();
    }
}

TEST_F(BigStream, RequestsAboveTheDecodedBufferAreFatal)
{
    BigStreamWriter s;
    s.AddFile(0x100, Noise(0x100001, 4));
    BigFileWriter w;
    w.AddRaw(fix::BigWorldStreamKey(kWorld), s.Build());
    Open(w);
    BIG_SpeedMode_Start(kWorld, false);
    uint32_t length;
    LOA_SetFetchKey(0x100);
    const FatalError e = CatchFatal([&] { LOA_FetchFile(&length); });
    EXPECT_EQ(e.Line, 896);
    EXPECT_EQ(e.Expression, "_i_Size <= BIG_gi_ReadSize");
    EXPECT_EQ(e.Message, "Decompression Buffer not big enough. Need 1048577 bytes to go through decompression.");
}

// A request that fits the buffer, but the block it needs next does not fit the
// room behind the bytes still to hand out.
TEST_F(BigStream, BlockThatDoesNotFitTheRoomLeftIsFatal)
{
    // Stored blocks of 0x1FF00: after the record head, 0x1FEF4 decoded bytes
    // are left; seven more blocks make 0xFF7F4, and the ninth block (the last
    // 0x10817 bytes of the stream) no longer fits the 0x80C bytes of room.
    BigStreamWriter s;
    s.AddFile(0x100, Noise(0xFFFFF, 6));
    s.AddFile(0x101, Noise(0x10000, 7));
    BigFileWriter w;
    w.AddRaw(fix::BigWorldStreamKey(kWorld), s.Build(fix::BigBlockKind::Stored, 0x1FF00));
    Open(w);
    BIG_SpeedMode_Start(kWorld, false);
    uint32_t length;
    LOA_SetFetchKey(0x100);
    const FatalError e = CatchFatal([&] { LOA_FetchFile(&length); });
    EXPECT_EQ(e.Line, 963);
    EXPECT_EQ(e.Expression, "0");
    EXPECT_EQ(e.Message, "Read Buffer not big enough. Need 1114123 bytes..");
}

TEST_F(BigStream, StreamTableSizeReplacesTheLengthWord)
{
    std::vector<uint8_t> stream = OneFileStream(0x100, "sized");
    const uint32_t realSize = uint32_t(stream.size());
    const uint32_t lie = 0x00FFFFFF;
    std::memcpy(stream.data(), &lie, 4);
    BigFileWriter w;
    const uint32_t key = fix::BigWorldStreamKey(kWorld);
    w.AddRaw(key, stream);
    const fix::BigStreamSize sizes[] = {{key, realSize}};
    w.AddStreamTable(sizes);
    w.AddText(0x555, "behind the stream");
    Open(w);
    BIG_SpeedMode_Start(kWorld, false);
    EXPECT_EQ(FetchAny(), "sized");
}

TEST_F(BigStream, StreamsThatLieEndInFatalErrors)
{
    struct Case
    {
        const char* What;
        std::vector<uint8_t> Stream;
    };
    std::vector<uint8_t> tooLong = OneFileStream(0x100, "x");
    const uint32_t big = 0x00100000;
    std::memcpy(tooLong.data(), &big, 4);
    BigStreamWriter cut;
    cut.AddText(0x100, "x");
    std::vector<uint8_t> cutStream = cut.Build();
    cutStream.resize(cutStream.size() - 4); // end block gone, length word too large
    fix::BigCompressWriter hugeBlock;
    hugeBlock.RawBlock(0x100, 0x50000, std::vector<uint8_t>(0x50000, 1));
    BigStreamWriter wrap;
    const Case cases[] = {
        {"length word past the end of the file", tooLong},
        {"stream cut short", cutStream},
        {"block larger than the window", wrap.Wrap(hugeBlock.Bytes())},
    };
    for (const Case& c : cases)
    {
        BIG_gb_SpeedModeAllowed = 1;
        BigFileWriter w;
        w.AddRaw(fix::BigWorldStreamKey(kWorld), c.Stream);
        Open(w);
        BIG_SpeedMode_Start(kWorld, false);
        uint32_t length;
        LOA_SetFetchKey(0x999);
        const FatalError e = CatchFatal([&] { LOA_FetchFile(&length); });
        EXPECT_EQ(e.Kind, 0) << c.What;
        EXPECT_EQ(e.Source, "Libraries/Sdk/Sources/BIGfiles/BIGio.cpp") << c.What;
        ResetBig();
    }
}

TEST_F(BigStream, DirectReadsDuringAStreamServeTheStreamBytes)
{
    // Reads of every size, one larger than the decoded buffer, through
    // several window refills, for each kind of block.
    const uint32_t sizes[] = {15, 1, 7, 4096, 100000, 3, 0x180000, 65536};
    for (fix::BigBlockKind kind : {fix::BigBlockKind::Auto, fix::BigBlockKind::Lzo, fix::BigBlockKind::Stored})
    {
        BIG_gb_SpeedModeAllowed = 1;
        BigStreamWriter s;
        s.AddText(0x100, "abc");
        std::vector<uint8_t> mixed = Noise(0x150000, 5);
        for (size_t i = 0; i < mixed.size(); i += 1024)
            std::fill_n(mixed.begin() + i, 512, uint8_t(i >> 10));
        s.AddFile(0x101, mixed);
        BigFileWriter w;
        w.AddRaw(fix::BigWorldStreamKey(kWorld), s.Build(kind, 0x7001));
        w.AddText(0x555, "a direct file");
        Open(w);
        BIG_SpeedMode_Start(kWorld, false);

        std::vector<uint8_t> got;
        for (size_t i = 0; got.size() < s.Content().size(); ++i)
        {
            const uint32_t n = uint32_t(std::min<size_t>(sizes[i % std::size(sizes)], s.Content().size() - got.size()));
            std::vector<uint8_t> part(n);
            // The position is not looked at: the stream's next bytes come.
            BIG_ReadDataAt(i == 0 ? m_Image.PositionOf(0x555) : 0, part.data(), n);
            got.insert(got.end(), part.begin(), part.end());
        }
        EXPECT_TRUE(got == s.Content()) << int(kind);

        BIG_SpeedMode_Stop();
        EXPECT_EQ(ReadText(m_Image.PositionOf(0x555)), "a direct file");
        ResetBig();
    }
}

// The 0xFF400000 stream of the last world is stored in raw 128 KB chunks:
// direct reads during it copy the chunks, the block decoder of the stream
// reader refuses them.
TEST_F(BigStream, RawStreamOfTheLastWorld)
{
    BigStreamWriter s;
    s.AddFile(0x100, Noise(300000, 8));
    const uint32_t world = fix::BigWorldStreamKey(kWorld);
    BigFileWriter w;
    w.AddRaw(world, OneFileStream(1, "world"));
    w.AddRaw(0xFF400000 | (world & 0xFFFFF), s.Wrap(fix::BigRawChunks(s.Content())));
    Open(w);
    BIG_SpeedMode_Start(kWorld, false);
    BIG_SpeedMode_Stop();
    EXPECT_EQ(BIG_gb_Compressed, 1);

    BIG_SpeedMode_Start(0xFF400000, false);
    ASSERT_TRUE(BIG_IsStreaming());
    EXPECT_EQ(BIG_gb_Compressed, 0);
    std::vector<uint8_t> got(s.Content().size());
    BIG_ReadDataAt(0, got.data(), 12);
    BIG_ReadDataAt(0, got.data() + 12, uint32_t(got.size() - 12));
    EXPECT_TRUE(got == s.Content());

    BIG_SpeedMode_Start(0xFF400000, false);
    uint32_t length;
    const FatalError e = CatchFatal([&] { LOA_FetchFile(&length); });
    EXPECT_EQ(e.Line, 401);
    EXPECT_EQ(e.Message, "Code not done yet!!!!");
}
