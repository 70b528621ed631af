/*
 * Checks the bigfile writer in two ways: whole images compared with bytes laid out by hand, for
 * chained and for contiguous tables, and larger or odd files read back word by word through
 * WordAt. The other tests cover forced header words, table sizes, storing to disk and keys given
 * twice. Positions in the expected images follow from the sizes of all that stands before them, so
 * a change to one part moves the rest.
 */
#include "BigFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Reads a little-endian word, so it suits only images written without swapping. A word that runs
// past the end records a failure and reads as 0, and the test goes on without touching memory
// outside the image.
uint32_t WordAt(const Bytes& bytes, size_t offset)
{
    EXPECT_LE(offset + 4, bytes.size());
    if (offset + 4 > bytes.size())
        return 0;
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
           uint32_t{bytes[offset + 3]} << 24;
}

// Two FAT tables of 2 and 1 entries, chained; a text file, an unused entry
// and a link file.
TEST(BigFileWriter, ChainedFatsWithTextUnusedEntryAndLink)
{
    fix::BigFileWriter writer;
    // Three entries at two a table make tables of 2 and 1. The unused entry takes a slot like the
    // others, which pushes the link into the second table.
    writer.SetEntriesPerFat(2);
    writer.SetUniverseKey(0x11223344);
    writer.AddText(0x00000101, "hi");
    writer.AddUnusedEntry();
    // Each variant becomes 8 bytes, its key and a zero word, so the two give 16; with bit 31 set
    // for a link, the length word is 0x80000010.
    const uint32_t variants[] = {0x00000101, 0};
    writer.AddLink(0x00000300, variants);

    // Each table follows its own descriptor: header 44 bytes (0x2C), descriptor 24 (0x44), two
    // entries of 8 (0x54), descriptor (0x6C), one entry (0x74). The blocks come after the last
    // table without padding, so "hi" with its length word ends at 0x7A.
    const Bytes expected = {
        // header
        'B', 'I', 'G', 0,       //
        0x00, 0x00, 0x00, 0x00, // 4: kept
        0x02, 0x00, 0x00, 0x00, // 8: number of files (the unused entry not counted)
        0x00, 0x00, 0x00, 0x00, // 12
        0x00, 0x00, 0x00, 0x00, // 16
        0x00, 0x00, 0x00, 0x00, // 20
        0x00, 0x00, 0x00, 0x00, // 24
        0x00, 0x00, 0x00, 0x00, // 28
        0x00, 0x00, 0x00, 0x00, // 32
        0x02, 0x00, 0x00, 0x00, // 36: number of descriptors
        0x44, 0x33, 0x22, 0x11, // 40: universe key
        // 0x2C descriptor 0
        0x02, 0x00, 0x00, 0x00, // entries
        0x00, 0x00, 0x00, 0x00, //
        0x44, 0x00, 0x00, 0x00, // ul_PosFat
        0x6C, 0x00, 0x00, 0x00, // ul_NextPosFat: table 1, its descriptor 24 bytes before
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        // 0x44 FAT table 0
        0x74, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, // "hi" at 0x74, key 0x101
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // unused
        // 0x54 descriptor 1
        0x01, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        0x6C, 0x00, 0x00, 0x00, //
        0xFF, 0xFF, 0xFF, 0xFF, // last
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        // 0x6C FAT table 1
        0x7A, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, // link at 0x7A, key 0x300
        // 0x74 file block
        0x02, 0x00, 0x00, 0x00, 'h', 'i',
        // 0x7A link file: bit 31 and 16 bytes of variants
        0x10, 0x00, 0x00, 0x80,                         //
        0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // variant 0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // variant 1
    };

    const fix::BigFileImage image = writer.Build();
    EXPECT_EQ(image.Bytes, expected);
    EXPECT_EQ(image.DescriptorPositions, (std::vector<uint32_t>{0x2C, 0x54}));
    EXPECT_EQ(image.FatPositions, (std::vector<uint32_t>{0x44, 0x6C}));
    // The unused entry is listed here although the header's file count of 2 leaves it out. A wrong
    // size must stop the test, since the next lines index the entries.
    ASSERT_EQ(image.Entries.size(), 3u);
    EXPECT_EQ(image.Entries[1].Key, fix::kBigUnusedKey);
    // The size includes the length word: 4 + 16.
    EXPECT_EQ(image.Entries[2].Size, 20u);
    EXPECT_EQ(image.PositionOf(0x300), 0x7Au);
    EXPECT_THROW(image.PositionOf(0x301), std::out_of_range);
}

// Swapped words, descriptors back to back, an empty first table, a raw entry
// and the stream table.
TEST(BigFileWriter, SwappedContiguousFatsWithRawEntryAndStreamTable)
{
    fix::BigFileWriter writer(true);
    writer.SetFatLayout(fix::BigFatLayout::Contiguous);
    // The sizes are given outright here, and a table of none is allowed: it takes no room, so both
    // descriptors point to 0x5C, just after the second of them (0x2C + 2 * 24).
    writer.SetFatSizes({0, 3});
    writer.AddFile(0x0A0B0C0D, Bytes{0xEE});
    // A raw entry gets no length word, so its three bytes fill 0x79 to 0x7B and the stream table
    // starts at 0x7C.
    writer.AddRaw(0xFF000001, Bytes{0x01, 0x02, 0x03});
    const fix::BigStreamSize streams[] = {{0xFF001234, 0x20}};
    // The writer supplies the table's key itself and counts the table as a file, which brings the
    // header's count to 3.
    writer.AddStreamTable(streams);

    // Swapping reaches every word the writer makes, the stream table's pairs included, but neither
    // the signature nor the bytes handed in as data.
    const Bytes expected = {
        // header: the signature is not swapped, the ten words are
        'B', 'I', 'G', 0,       //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x03, // 8: files
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x02, // 36: descriptors
        0x00, 0x00, 0x00, 0x00, // 40: no universe key
        // 0x2C descriptor 0: no entries
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x5C, //
        0xFF, 0xFF, 0xFF, 0xFF, // next one follows
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        // 0x44 descriptor 1
        0x00, 0x00, 0x00, 0x03, //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x5C, //
        0xFF, 0xFF, 0xFF, 0xFF, //
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x00, 0x00, 0x00, //
        // 0x5C FAT table 1 (table 0 is empty)
        0x00, 0x00, 0x00, 0x74, 0x0A, 0x0B, 0x0C, 0x0D, //
        0x00, 0x00, 0x00, 0x79, 0xFF, 0x00, 0x00, 0x01, //
        0x00, 0x00, 0x00, 0x7C, 0x0D, 0x00, 0xC9, 0xB6, //
        // 0x74 file block: length 1, the data as given
        0x00, 0x00, 0x00, 0x01, 0xEE,
        // 0x79 raw bytes, no length word
        0x01, 0x02, 0x03,
        // 0x7C stream table: one {key, size} pair
        0x00, 0x00, 0x00, 0x08, //
        0xFF, 0x00, 0x12, 0x34, //
        0x00, 0x00, 0x00, 0x20, //
    };
    EXPECT_EQ(writer.Build().Bytes, expected);
}

// 250 entries: one table of 250, or three tables of 100, 100 and 50 whose
// chain leads from descriptor to descriptor.
TEST(BigFileWriter, TwoHundredFiftyEntries)
{
    // Zero sets no limit, so all entries go into one table.
    for (uint32_t perFat : {0u, 100u})
    {
        SCOPED_TRACE(perFat);
        fix::BigFileWriter writer;
        writer.SetEntriesPerFat(perFat);
        // Each file holds its own key as its one byte, so a position that leads to the wrong block
        // shows up; 250 still fits in a byte.
        for (uint32_t key = 1; key <= 250; ++key)
            writer.AddFile(key, Bytes{static_cast<uint8_t>(key)});
        const fix::BigFileImage image = writer.Build();
        const Bytes& bytes = image.Bytes;
        const std::vector<uint32_t> sizes =
            perFat == 0 ? std::vector<uint32_t>{250} : std::vector<uint32_t>{100, 100, 50};

        EXPECT_EQ(WordAt(bytes, fix::kBigHeaderFileCount), 250u);
        // Stops the test on a wrong count, because the walk below takes its number of steps from
        // sizes.
        ASSERT_EQ(WordAt(bytes, fix::kBigHeaderFatCount), sizes.size());
        size_t des = fix::kBigHeaderSize;
        uint32_t key = 1;
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            EXPECT_EQ(WordAt(bytes, des + fix::kBigFatDesEntryCount), sizes[i]);
            const uint32_t fat = WordAt(bytes, des + fix::kBigFatDesPosFat);
            for (uint32_t e = 0; e < sizes[i]; ++e, ++key)
            {
                // A table entry is 8 bytes: the position, then the key.
                const uint32_t pos = WordAt(bytes, fat + 8 * e);
                EXPECT_EQ(WordAt(bytes, fat + 8 * e + 4), key);
                EXPECT_EQ(WordAt(bytes, pos), 1u);
                // The byte is read straight from the vector below, without WordAt's check, so the
                // position has to be proved first.
                ASSERT_LT(pos + 4, bytes.size());
                EXPECT_EQ(bytes[pos + 4], static_cast<uint8_t>(key));
            }
            const uint32_t next = WordAt(bytes, des + fix::kBigFatDesNextPosFat);
            if (i + 1 == sizes.size())
                EXPECT_EQ(next, fix::kBigNoNextFat);
            else
                des = next - fix::kBigFatDesSize;
        }
        // One past the last key: the tables together held all 250 entries, in the order they were
        // added.
        EXPECT_EQ(key, 251u);
        // The last block is 4 bytes of length and 1 of data, and nothing follows it.
        EXPECT_EQ(bytes.size(), image.Entries.back().Position + 5u);
    }
}

TEST(BigFileWriter, ForcedHeaderWordsAndLyingLengthWords)
{
    fix::BigFileWriter writer;
    // A forced word wins over the one Build works out: the writer holds two files, and the header
    // says 7.
    writer.SetHeaderWord(fix::kBigHeaderFileCount, 7);
    writer.SetHeaderWord(16, 0xABCD);
    // AddBlock stores the length word as given and the data as it is, so the next block starts 5
    // bytes on, not 104.
    writer.AddBlock(0x42, 100, Bytes{0x01});                     // says 100, holds 1
    writer.AddBlock(0x43, fix::kBigLinkBit | 3, Bytes{9, 9, 9}); // link of 3 bytes
    const fix::BigFileImage image = writer.Build();
    EXPECT_EQ(WordAt(image.Bytes, 8), 7u);
    EXPECT_EQ(WordAt(image.Bytes, 16), 0xABCDu);
    EXPECT_EQ(WordAt(image.Bytes, image.PositionOf(0x42)), 100u);
    EXPECT_EQ(WordAt(image.Bytes, image.PositionOf(0x43)), 0x80000003u);
    // The length word and three bytes of data: 4 + 3.
    EXPECT_EQ(image.Bytes.size(), image.PositionOf(0x43) + 7u);

    EXPECT_THROW(writer.SetHeaderWord(0, 1), std::invalid_argument); // the signature
    // The header is 44 bytes long, so its last word is at 40; the offset 6 below fails because it
    // does not fall on a word.
    EXPECT_THROW(writer.SetHeaderWord(44, 1), std::invalid_argument);
    EXPECT_THROW(writer.SetHeaderWord(6, 1), std::invalid_argument);
}

TEST(BigFileWriter, FatSizesMustCoverTheEntries)
{
    fix::BigFileWriter writer;
    writer.AddText(1, "a");
    writer.AddText(2, "b");
    // The sizes must add up to the number of entries, here 2: {1} is too few and {1, 1, 1} too
    // many, while {2, 0} fits with an empty last table. Each call replaces the sizes before it,
    // and a Build that threw leaves the writer usable.
    writer.SetFatSizes({1});
    EXPECT_THROW(writer.Build(), std::logic_error);
    writer.SetFatSizes({1, 1, 1});
    EXPECT_THROW(writer.Build(), std::logic_error);
    writer.SetFatSizes({2, 0});
    EXPECT_NO_THROW(writer.Build());
}

TEST(BigFileWriter, WriteToStoresTheImage)
{
    // The process id in the name keeps test runs at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fixtures_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    fix::BigFileWriter writer;
    writer.AddText(0x101, "text");
    writer.WriteTo(dir / "Varek.BF");

    std::ifstream file(dir / "Varek.BF", std::ios::binary);
    const Bytes stored{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Build runs again after WriteTo and must give the same bytes: writing does not use up the
    // entries.
    EXPECT_EQ(stored, writer.Build().Bytes);
    // WriteTo does not create a missing directory; it throws.
    EXPECT_THROW(writer.WriteTo(dir / "missing" / "Varek.BF"), std::runtime_error);
    std::filesystem::remove_all(dir);
}
} // namespace

TEST(BigFileWriter, KeysGivenTwiceAreNamedOnceEachAndUnusedEntriesAreNotKeys)
{
    fix::BigFileWriter writer;
    writer.AddText(0x30, "a");
    writer.AddText(0x10, "b");
    writer.AddUnusedEntry();
    writer.AddUnusedEntry();
    // The two unused entries share one key, yet they do not count as a key given twice.
    EXPECT_TRUE(writer.DuplicateKeys().empty());
    writer.AddText(0x30, "c");
    const uint32_t variants[] = {0x30};
    // Links and texts share one set of keys, so this link repeats the text's 0x10.
    writer.AddLink(0x10, variants);
    writer.AddText(0x10, "d");
    // 0x10 was given three times and is named once. The keys come in ascending order, not in the
    // order they were repeated, which was 0x30 first.
    EXPECT_EQ(writer.DuplicateKeys(), (std::vector<uint32_t>{0x10, 0x30}));
}
