// Writer of the data bigfile ("Varek.BF"): the 44-byte header, the chain of
// FAT descriptors, the FAT tables, the file blocks, link files and the stream
// table. Every word honours the byte-swap switch; file data is stored as given.
//
// Layout of a built image: header at 0, then the descriptors and FAT tables
// (chained: each descriptor followed by its table; contiguous: all
// descriptors, then all tables), then the blocks in the order they were added.
// The image is handed out with the positions of its parts, so a test can cut
// or patch it into a broken file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace fix
{
inline constexpr uint32_t kBigHeaderSize = 44;
inline constexpr uint32_t kBigFatDesSize = 24;
inline constexpr uint32_t kBigFileEntrySize = 8;
inline constexpr uint32_t kBigUnusedKey = 0xFFFFFFFF;
inline constexpr uint32_t kBigNoNextFat = 0xFFFFFFFF;
inline constexpr uint32_t kBigLinkBit = 0x80000000;
inline constexpr uint32_t kBigStreamTableKey = 0x0D00C9B6;

// Header word offsets.
inline constexpr uint32_t kBigHeaderFileCount = 8;
inline constexpr uint32_t kBigHeaderFatCount = 36;
inline constexpr uint32_t kBigHeaderUniverseKey = 40;

// Descriptor word offsets.
inline constexpr uint32_t kBigFatDesEntryCount = 0;
inline constexpr uint32_t kBigFatDesPosFat = 8;
inline constexpr uint32_t kBigFatDesNextPosFat = 12;

struct BigStreamSize
{
    uint32_t Key;
    uint32_t Size;
};

enum class BigFatLayout
{
    // Descriptor, its table, next descriptor, ...; ul_NextPosFat of a
    // descriptor is the position of the next table (the next descriptor sits
    // 24 bytes before it); the last one holds 0xFFFFFFFF.
    Chained,
    // All descriptors back to back after the header (each ul_NextPosFat
    // 0xFFFFFFFF), then all tables.
    Contiguous,
};

struct BigFileImage
{
    struct Entry
    {
        uint32_t Key;
        uint32_t Position; // of the file block; 0xFFFFFFFF for an unused entry
        uint32_t Size;     // bytes the block occupies, length word included
    };

    std::vector<uint8_t> Bytes;
    std::vector<uint32_t> DescriptorPositions;
    std::vector<uint32_t> FatPositions;
    std::vector<Entry> Entries; // in FAT order

    // Block position of the first entry with that key; throws when absent.
    uint32_t PositionOf(uint32_t key) const;
};

class BigFileWriter
{
public:
    explicit BigFileWriter(bool byteSwap = false) : m_ByteSwap(byteSwap) {}

    void SetByteSwap(bool on) { m_ByteSwap = on; }
    void SetUniverseKey(uint32_t key) { SetHeaderWord(kBigHeaderUniverseKey, key); }
    // Forces a header word (offsets 4 to 40, multiple of 4), computed ones
    // included (file count at 8, descriptor count at 36).
    void SetHeaderWord(uint32_t offset, uint32_t value);
    // Splits the entries into FAT tables of n entries (the last one takes the
    // rest); 0 puts them all in one table.
    void SetEntriesPerFat(uint32_t n);
    // Entry count of every FAT table, in chain order; must add up to the
    // number of entries when the image is built. Empty: back to automatic.
    void SetFatSizes(std::vector<uint32_t> sizes);
    void SetFatLayout(BigFatLayout layout) { m_Layout = layout; }

    // A file block: length word = size of the data, then the data.
    void AddFile(uint32_t key, std::span<const uint8_t> data);
    void AddText(uint32_t key, std::string_view text);
    // A file block with the given length word as is (link bit, or a length
    // that disagrees with the data for broken files).
    void AddBlock(uint32_t key, uint32_t lengthWord, std::span<const uint8_t> data);
    // A link file: one 8-byte entry {key, 0} per variant.
    void AddLink(uint32_t key, std::span<const uint32_t> variantKeys);
    // The stream table file (key 0x0D00C9B6): {stream key, size} pairs.
    void AddStreamTable(std::span<const BigStreamSize> sizes);
    // Bytes placed at the entry's position as they are, no length word added
    // (streams carry their own).
    void AddRaw(uint32_t key, std::span<const uint8_t> bytes);
    // A FAT entry with key 0xFFFFFFFF and no block.
    void AddUnusedEntry();

    size_t EntryCount() const { return m_Entries.size(); }
    // Keys given to more than one entry, each once, in ascending order. Two
    // parts of a sample that pick the same key lose one file to the other.
    std::vector<uint32_t> DuplicateKeys() const;

    BigFileImage Build() const;
    // Builds and writes the image; throws std::runtime_error on failure.
    void WriteTo(const std::filesystem::path& path) const;

private:
    enum class Kind
    {
        Block,
        Link,
        StreamTable,
        Raw,
        Unused,
    };

    struct PendingEntry
    {
        Kind What;
        uint32_t Key;
        uint32_t LengthWord;
        std::vector<uint8_t> Data;
        std::vector<uint32_t> Words; // link keys, or stream key/size pairs
    };

    std::vector<uint32_t> FatSizes() const;
    std::vector<uint8_t> EntryBytes(const PendingEntry& entry) const;

    std::vector<PendingEntry> m_Entries;
    std::vector<uint32_t> m_FatSizes;
    uint32_t m_EntriesPerFat = 0;
    BigFatLayout m_Layout = BigFatLayout::Chained;
    uint32_t m_HeaderWords[11] = {};
    bool m_HeaderWordSet[11] = {};
    bool m_ByteSwap;
};
} // namespace fix
