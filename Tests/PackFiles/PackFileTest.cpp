/*
 * Checks the reading of packed data files, each made of an index of named entries and the data
 * they point into. The first test compares the writer's output with bytes laid out by hand,
 * because the other tests build their input with that writer. These save images into a temporary
 * folder, open them as a BigFile and read entries through its streams, which take their data from
 * the shared disk cache. They cover lookup, damaged indexes, seeking and the read status codes.
 * The fixture waits after each test until no cache block is referenced.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "PackFileWriter.h"
#include "TempFolder.h"
#include "base/Exception.h"
#include "base/file/CacheStream.h"
#include "base/file/DiskCache.h"
#include "base/file/FileManager.h"
#include "bigfile.h"

namespace
{
using Bytes = std::vector<uint8_t>;
// Used to size data so that an entry or an index has to span more than one cache block.
constexpr uint32_t kBlock = nok::DiskCache::DefaultBlockSize;

TEST(PackFileWriter, HandCheckedImage)
{
    fix::PackFileWriter writer;
    writer.Add({"A", {1, 2, 3}, 7, 9});
    writer.Add("bc", {4});
    const fix::PackImage image = writer.Build();
    // An index entry is five little-endian words and a name. The second word is the offset, the
    // third the size and the fifth the name's length with its closing zero; the first and fourth
    // are the 7 and 9 given to Add, or 0. "A" takes 20 + 2 bytes, so "bc" starts at 22.
    const Bytes fat = {
        7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 'A', 0,      // "A" at 0, 3 bytes
        0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'b', 'c', 0, // "bc" at 3, 1 byte
    };
    EXPECT_EQ(image.Fat, fat);
    EXPECT_EQ(image.Big, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(image.EntryPositions, (std::vector<size_t>{0, 22}));

    const fix::PackImage single = writer.BuildSingle();
    // The single-file form puts the index length in front: 22 + 23 = 45. The data then starts at 4
    // + 45 = 49, and "bc", at offset 3, at 52.
    Bytes expected = {45, 0, 0, 0};
    expected.insert(expected.end(), fat.begin(), fat.end());
    expected.insert(expected.end(), {1, 2, 3, 4});
    EXPECT_EQ(single.Big, expected);
    EXPECT_TRUE(single.Fat.empty());
    EXPECT_EQ(single.DataPositions, (std::vector<size_t>{49, 52}));
}

class BigFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(FileManager::Get(), nullptr); }
    // Streams local to a test are destroyed before this runs, but their blocks may be let go a
    // little later. The wait is bounded at 5000 sleeps of 1 ms, so a block that stays referenced
    // fails the test instead of hanging it.
    void TearDown() override
    {
        for (int i = 0; i < 5000 && nok::DiskCache::Get()->CountReferenced() != 0; ++i)
            Sleep(1);
        EXPECT_EQ(nok::DiskCache::Get()->CountReferenced(), 0u);
    }

    // The bigfile's name as BigFile takes it: "/disks/" + name + ".big".
    std::string Name(const char* stem = "sound") const { return "c:" + m_Folder.Linux(stem); }
    void Save(const fix::PackImage& image, const char* stem = "sound") const
    {
        fix::PackFileWriter::Save(image, m_Folder.Linux(stem));
    }

    // Restarts the stream over its whole length and cuts the result to the bytes really read, so a
    // short read shows up as a difference in the caller's comparison.
    static Bytes ReadAll(BigFileStream* stream)
    {
        Bytes out(stream->GetSize());
        stream->Start(0, stream->GetSize());
        out.resize(stream->ReadBlocking(stream->GetSize(), out.data()));
        return out;
    }

    TempFolder m_Folder;
};

TEST_F(BigFileTest, ReadsNamedEntriesBack)
{
    fix::PackFileWriter writer(16);
    // Longer than a cache block, so reading it back has to cross from one block into the next.
    const Bytes big = PatternBytes(kBlock + 70000, 11);
    writer.Add("MUSIC/THEME.WAV", big);
    writer.Add("small.bin", {9, 8, 7});
    writer.Add("empty", {});
    const fix::PackImage image = writer.Build();

    // The same entries in both forms, the second saved over the first under the same name.
    for (bool single : {false, true})
    {
        Save(single ? writer.BuildSingle() : image);
        BigFile file(Name().c_str(), single);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.GetEntryCount(), 3u);
        // Entry offsets count from the start of the data. In a single file that lies behind the
        // index and its 4-byte length; in a separate data file it is 0.
        EXPECT_EQ(file.GetBaseOffset(), single ? uint32_t(image.Fat.size() + 4) : 0u);
        // Lookup ignores case but needs the whole name, extension included.
        EXPECT_TRUE(file.Exists("music/theme.wav"));
        EXPECT_FALSE(file.Exists("music/theme"));
        EXPECT_EQ(file.OpenFile("none", 0x100000), nullptr);

        std::unique_ptr<BigFileStream> theme(file.OpenFile("Music/Theme.wav", 0x300000));
        ASSERT_TRUE(theme);
        EXPECT_EQ(ReadAll(theme.get()), big);
        std::unique_ptr<BigFileStream> small(file.OpenFile("SMALL.BIN", 0x100000));
        ASSERT_TRUE(small);
        EXPECT_EQ(ReadAll(small.get()), (Bytes{9, 8, 7}));
        // An entry of 0 bytes still opens as a stream; null is the answer for unknown names only.
        std::unique_ptr<BigFileStream> empty(file.OpenFile("empty", 0x100000));
        ASSERT_TRUE(empty);
        EXPECT_TRUE(ReadAll(empty.get()).empty());
    }
}

TEST_F(BigFileTest, AnIndexLongerThanACacheBlock)
{
    fix::PackFileWriter writer;
    char name[32];
    for (uint32_t i = 0; i < 12000; ++i)
    {
        std::snprintf(name, sizeof(name), "file%05u.dat", i);
        writer.Add(name, {uint8_t(i), uint8_t(i >> 8)});
    }
    const fix::PackImage image = writer.Build();
    // Guards the test's purpose: an index that fitted into one block would prove nothing here. An
    // entry takes 20 + 14 bytes, so 12000 of them make 408000.
    ASSERT_GT(image.Fat.size(), kBlock);
    Save(image);
    BigFile file(Name().c_str());
    EXPECT_EQ(file.GetEntryCount(), 12000u);
    for (uint32_t i : {0u, 8737u, 11999u})
    {
        std::snprintf(name, sizeof(name), "FILE%05u.DAT", i);
        const BigFileIndexEntry* entry = file.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        // Entries of 2 bytes lie back to back, so entry 8737 starts at 17474.
        EXPECT_EQ(entry->m_ul_Offset, 2 * i);
        EXPECT_EQ(entry->m_ul_Size, 2u);
    }
}

TEST_F(BigFileTest, MissingFiles)
{
    // No data file: an empty bigfile, no error.
    BigFile none(Name("none").c_str());
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.GetEntryCount(), 0u);
    EXPECT_EQ(none.OpenFile("x", 100), nullptr);

    // A data file without its index: the file manager's exception.
    m_Folder.Write("lonely.big", {1, 2, 3});
    // Thrown from the constructor, so no object is left behind. Only a missing data file is
    // accepted quietly.
    EXPECT_THROW(BigFile(Name("lonely").c_str()), nok::FileNotFoundException);

    // An index of 0 bytes: an empty directory.
    m_Folder.Write("blank.big", {1, 2, 3});
    m_Folder.Write("blank.fat", {});
    BigFile blank(Name("blank").c_str());
    EXPECT_TRUE(blank.IsOpen());
    EXPECT_EQ(blank.GetEntryCount(), 0u);
}

TEST_F(BigFileTest, CorruptIndexesRaiseInsteadOfReadingOutOfBounds)
{
    fix::PackFileWriter writer;
    writer.Add("first", PatternBytes(100));
    writer.Add("second", PatternBytes(50));
    const fix::PackImage good = writer.Build();
    // Where the second entry starts in the index. The cases below patch its offset at +4, its size
    // at +8 and its name length at +16.
    const size_t second = good.EntryPositions[1];

    // Takes the bytes by value and returns the changed copy, so the good image stays whole for the
    // next case.
    const auto patch32 = [](Bytes bytes, size_t at, uint32_t value)
    {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    struct Case
    {
        const char* What;
        Bytes Fat;
        const char* Message;
    };
    // The data is 100 + 50 = 150 bytes long: offset 151 is past it, and size 51 from offset 100
    // ends at 151. In the last case 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a check of the
    // sum alone would let it through.
    const Case cases[] = {
        {"entry cut short", Bytes(good.Fat.begin(), good.Fat.begin() + second + 12), "Corrupt index file"},
        {"name cut short", Bytes(good.Fat.begin(), good.Fat.end() - 2), "Corrupt index file"},
        {"name length past the index", patch32(good.Fat, second + 16, 0xFFFFFFF0u), "Corrupt index file"},
        {"offset past the data", patch32(good.Fat, second + 4, 151), "Index entry outside the data file"},
        {"size past the data", patch32(good.Fat, second + 8, 51), "Index entry outside the data file"},
        {"offset and size wrap", patch32(patch32(good.Fat, second + 4, 0xFFFFFFF0u), second + 8, 0x20),
         "Index entry outside the data file"},
    };
    for (const Case& c : cases)
    {
        Save({good.Big, c.Fat, {}, {}, false});
        // Caught by hand because the message is compared as well, with the path of the index file
        // in it.
        try
        {
            BigFile file(Name().c_str());
            ADD_FAILURE() << c.What << ": no exception";
        }
        catch (const nok::FileException& e)
        {
            EXPECT_EQ(std::string(e.GetMessage()),
                      std::string(c.Message) + " - Virtual Path: /disks/" + Name() + ".fat")
                << c.What;
        }
    }

    // Single-file form whose index size runs past the file.
    fix::PackImage single = writer.BuildSingle();
    // The index claims the whole file's length, but it starts behind the 4-byte length field, so
    // it would end 4 bytes past the file.
    single.Big = patch32(single.Big, 0, uint32_t(single.Big.size()));
    Save(single);
    EXPECT_THROW(BigFile(Name().c_str(), true), nok::FileException);
}

TEST_F(BigFileTest, SeekStartsAReadToTheEnd)
{
    fix::PackFileWriter writer;
    // Moves the tested entry to offset 333, so a seek that forgot the entry's own start would
    // return the wrong bytes.
    writer.Add("pad", PatternBytes(333, 1));
    const Bytes data = PatternBytes(100, 2);
    writer.Add("hundred", data);
    Save(writer.Build());
    BigFile file(Name().c_str());
    std::unique_ptr<BigFileStream> stream(file.OpenFile("hundred", 0x100000));
    ASSERT_TRUE(stream);

    struct Case
    {
        uint32_t Position;
        int32_t Origin;
        int32_t Result;
    };
    // Origin 2 counts back from the end: 10 gives 90, and 200 stops at the start. Origin 0 counts
    // from the start, and 500 stops at the end, 100. An unknown origin gives -1.
    const Case cases[] = {{10, 2, 90}, {200, 2, 0}, {30, 0, 30}, {500, 0, 100}, {5, 7, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(stream->Seek(c.Position, c.Origin), c.Result);
        if (c.Result < 0)
            continue;
        // A seek leaves the stream set to read from the new position to the end: after position
        // 90, 10 bytes.
        EXPECT_EQ(stream->GetLength(), 100u - uint32_t(c.Result));
        Bytes out(100, 0xEE);
        const uint32_t n = stream->ReadBlocking(100, out.data());
        ASSERT_EQ(n, 100u - uint32_t(c.Result));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, data.begin() + c.Result));
    }

    // Reads never reach past the file's own bytes.
    stream->Start(90, 50);
    EXPECT_EQ(stream->GetLength(), 10u);
}

TEST_F(BigFileTest, SeekFromTheCurrentPositionIsFatal)
{
    fix::PackFileWriter writer;
    writer.Add("x", {1, 2, 3});
    Save(writer.Build());
    BigFile file(Name().c_str());
    std::unique_ptr<BigFileStream> stream(file.OpenFile("x", 0x100000));
    ASSERT_TRUE(stream);
    // This style starts the test program anew for the child. A plain fork would take over only the
    // calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process ends (with -1; the leak checker of a sanitized build may
    // replace the code, as the dying child leaves its test state behind).
    const auto ended = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(stream->Seek(1, BigFileStream::Seek_Current), ended, "Error detected.*SeekFile_Current not supported");
}

TEST_F(BigFileTest, ReadStatusCodes)
{
    // "split" has its first 5 bytes at the end of cache block 0.
    fix::PackFileWriter writer;
    // Leaves 5 bytes free in block 0, so "split" has its other 5 in block 1.
    writer.Add("pad", PatternBytes(kBlock - 5, 1));
    const Bytes split = PatternBytes(10, 3);
    writer.Add("split", split);
    writer.Add("five", {1, 2, 3, 4, 5});
    Save(writer.Build());
    BigFile file(Name().c_str());

    std::unique_ptr<BigFileStream> stream(file.OpenFile("split", 0x100000));
    ASSERT_TRUE(stream);
    uint32_t got = 99;
    Bytes out(10);
    stream->Start(0, 10);
    // A read of 0 bytes takes nothing and only reports the state: here, that more is to come.
    EXPECT_EQ(stream->Read(0, out.data(), &got, true), uint32_t(BigFileStream::Read_More));
    // Hold the stream after its first block: only 5 bytes can become ready.
    CacheStream* cache = stream->GetCacheStream();
    // Paused, the stream cannot go on to its second block, so the number of ready bytes stays at 5
    // for the checks below.
    cache->SetPaused(1);
    for (int i = 0; i < 5000 && !cache->HasAvailable(5); ++i)
        Sleep(1);
    ASSERT_TRUE(cache->HasAvailable(5));
    // With true as its last argument, Read gives all 8 bytes or none. Nothing is consumed, so the
    // next call, with false, still gets the 5 that are ready.
    EXPECT_EQ(stream->Read(8, out.data(), &got, true), uint32_t(BigFileStream::Read_NotReady));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(stream->Read(8, out.data(), &got, false), uint32_t(BigFileStream::Read_ShortMore));
    EXPECT_EQ(got, 5u);
    cache->SetPaused(0);
    // Asks for 8 but only 5 are left in the entry; they go behind the 5 already read.
    EXPECT_EQ(stream->ReadBlocking(8, out.data() + 5), 5u);
    EXPECT_EQ(out, split);
    EXPECT_EQ(stream->Read(0, out.data(), &got, false), uint32_t(BigFileStream::Read_Complete));

    std::unique_ptr<BigFileStream> five(file.OpenFile("five", 0x100000));
    for (bool wait : {false, true})
    {
        five->Start(0, 5);
        Bytes bytes(8);
        uint32_t status = BigFileStream::Read_NotReady;
        // The data comes in through the cache, so early calls may find nothing ready. The loop
        // ends at the first call that delivers bytes.
        for (int i = 0; i < 5000; ++i)
        {
            status = five->Read(8, bytes.data(), &got, wait);
            if (got)
                break;
            Sleep(1);
        }
        // Those were the last bytes: complete with fewer.
        EXPECT_EQ(status, uint32_t(BigFileStream::Read_ShortComplete)) << wait;
        EXPECT_EQ(got, 5u);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{1, 2, 3, 4, 5}));
    }
}
} // namespace
