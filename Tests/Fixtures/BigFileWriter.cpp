/*
 * Collects entries in the order they are added and turns them into a bigfile image when Build is
 * called. Build first splits the entries into tables with FatSizes, then gives every descriptor,
 * table and block its position, and only then writes the bytes. The writing has to follow the same
 * order as the positioning, since nothing checks that the two agree. Build changes no member, so
 * entries can be added afterwards and the image built again; WriteTo puts a fresh build on disk.
 */
#include "BigFileWriter.h"

#include "ByteWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fix
{
namespace
{
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

uint32_t Position32(uint64_t position)
{
    if (position > 0xFFFFFFFFu)
        throw std::length_error("bigfile image above 4 GB");
    return static_cast<uint32_t>(position);
}
} // namespace

uint32_t BigFileImage::PositionOf(uint32_t key) const
{
    for (const Entry& entry : Entries)
        if (entry.Key == key)
            return entry.Position;
    throw std::out_of_range("no entry with key " + Hex(key));
}

void BigFileWriter::SetHeaderWord(uint32_t offset, uint32_t value)
{
    // Offset 0 is refused because Build fills that word with the signature "BIG" and its
    // terminating zero.
    if (offset < 4 || offset >= kBigHeaderSize || offset % 4 != 0)
        throw std::invalid_argument("no header word at offset " + std::to_string(offset));
    m_HeaderWords[offset / 4] = value;
    // The flag is kept apart from the value so that a word can be forced to 0.
    m_HeaderWordSet[offset / 4] = true;
}

void BigFileWriter::SetEntriesPerFat(uint32_t n)
{
    m_EntriesPerFat = n;
    // Explicit sizes win over the automatic split in FatSizes(), so they have to go for n to take
    // effect.
    m_FatSizes.clear();
}

void BigFileWriter::SetFatSizes(std::vector<uint32_t> sizes)
{
    m_FatSizes = std::move(sizes);
}

void BigFileWriter::AddFile(uint32_t key, std::span<const uint8_t> data)
{
    // Bit 31 of the length word marks a link file, so a plain length must stay below it.
    if (data.size() > 0x7FFFFFFF)
        throw std::length_error("file " + Hex(key) + " too long for its length word");
    AddBlock(key, static_cast<uint32_t>(data.size()), data);
}

void BigFileWriter::AddText(uint32_t key, std::string_view text)
{
    AddFile(key, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void BigFileWriter::AddBlock(uint32_t key, uint32_t lengthWord, std::span<const uint8_t> data)
{
    m_Entries.push_back({Kind::Block, key, lengthWord, {data.begin(), data.end()}, {}});
}

void BigFileWriter::AddLink(uint32_t key, std::span<const uint32_t> variantKeys)
{
    m_Entries.push_back({Kind::Link, key, 0, {}, {variantKeys.begin(), variantKeys.end()}});
}

void BigFileWriter::AddStreamTable(std::span<const BigStreamSize> sizes)
{
    PendingEntry entry{Kind::StreamTable, kBigStreamTableKey, 0, {}, {}};
    for (const BigStreamSize& size : sizes)
    {
        entry.Words.push_back(size.Key);
        entry.Words.push_back(size.Size);
    }
    m_Entries.push_back(std::move(entry));
}

void BigFileWriter::AddRaw(uint32_t key, std::span<const uint8_t> bytes)
{
    m_Entries.push_back({Kind::Raw, key, 0, {bytes.begin(), bytes.end()}, {}});
}

void BigFileWriter::AddUnusedEntry()
{
    m_Entries.push_back({Kind::Unused, kBigUnusedKey, 0, {}, {}});
}

std::vector<uint32_t> BigFileWriter::FatSizes() const
{
    const size_t count = m_Entries.size();
    if (!m_FatSizes.empty())
    {
        // Summed in 64 bits, so sizes that overflow 32 bits cannot wrap round to the right count.
        uint64_t sum = 0;
        for (uint32_t size : m_FatSizes)
            sum += size;
        if (sum != count)
            throw std::logic_error("FAT sizes add up to " + std::to_string(sum) + ", not to the " +
                                   std::to_string(count) + " entries");
        return m_FatSizes;
    }
    // Without entries this still gives one table of size 0, so the image has at least one
    // descriptor.
    if (m_EntriesPerFat == 0 || count == 0)
        return {static_cast<uint32_t>(count)};
    // Ten entries at four per table give 4, 4 and 2.
    std::vector<uint32_t> sizes;
    for (size_t done = 0; done < count; done += m_EntriesPerFat)
        sizes.push_back(static_cast<uint32_t>(std::min<size_t>(m_EntriesPerFat, count - done)));
    return sizes;
}

std::vector<uint8_t> BigFileWriter::EntryBytes(const PendingEntry& entry) const
{
    ByteWriter out(m_ByteSwap);
    switch (entry.What)
    {
    case Kind::Block:
        out.U32(entry.LengthWord);
        out.Bytes(entry.Data);
        break;
    case Kind::Link:
        // The length counts the bytes after this word: three variants give 24, stored as
        // 0x80000018.
        out.U32(kBigLinkBit | Position32(uint64_t{8} * entry.Words.size()));
        for (uint32_t key : entry.Words)
        {
            out.U32(key);
            out.U32(0);
        }
        break;
    case Kind::StreamTable:
        out.U32(Position32(uint64_t{4} * entry.Words.size()));
        for (uint32_t word : entry.Words)
            out.U32(word);
        break;
    case Kind::Raw:
        out.Bytes(entry.Data);
        break;
    case Kind::Unused:
        break;
    }
    return out.TakeBuffer();
}

std::vector<uint32_t> BigFileWriter::DuplicateKeys() const
{
    std::vector<uint32_t> keys;
    for (const PendingEntry& entry : m_Entries)
        if (entry.What != Kind::Unused)
            keys.push_back(entry.Key);
    std::sort(keys.begin(), keys.end());
    std::vector<uint32_t> twice;
    // Sorting has put equal keys side by side; the look at twice.back() keeps a key used three
    // times from being listed twice.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i] == keys[i - 1] && (twice.empty() || twice.back() != keys[i]))
            twice.push_back(keys[i]);
    return twice;
}

BigFileImage BigFileWriter::Build() const
{
    const std::vector<uint32_t> sizes = FatSizes();
    BigFileImage image;

    // Where the descriptors and tables go.
    uint64_t pos = kBigHeaderSize;
    if (m_Layout == BigFatLayout::Chained)
    {
        // With tables of four entries the first descriptor is at 44 and its table at 68; the table
        // takes 32 bytes, so the next descriptor is at 100.
        for (uint32_t size : sizes)
        {
            image.DescriptorPositions.push_back(Position32(pos));
            image.FatPositions.push_back(Position32(pos + kBigFatDesSize));
            pos += kBigFatDesSize + uint64_t{kBigFileEntrySize} * size;
        }
    }
    else
    {
        for (size_t i = 0; i < sizes.size(); ++i)
            image.DescriptorPositions.push_back(Position32(pos + uint64_t{kBigFatDesSize} * i));
        // The tables start behind the last descriptor: with two of them, at 44 + 48 = 92.
        pos += uint64_t{kBigFatDesSize} * sizes.size();
        for (uint32_t size : sizes)
        {
            image.FatPositions.push_back(Position32(pos));
            pos += uint64_t{kBigFileEntrySize} * size;
        }
    }

    // Where the blocks go.
    std::vector<std::vector<uint8_t>> blocks;
    uint32_t usedEntries = 0;
    for (const PendingEntry& entry : m_Entries)
    {
        blocks.push_back(EntryBytes(entry));
        const uint32_t size = Position32(blocks.back().size());
        if (entry.What == Kind::Unused)
        {
            // The entry still takes a slot in its table, but pos stays put and its block is empty.
            image.Entries.push_back({kBigUnusedKey, kBigUnusedKey, 0});
            continue;
        }
        // A block added under the unused key is written, but left out of the file count.
        if (entry.Key != kBigUnusedKey)
            ++usedEntries;
        image.Entries.push_back({entry.Key, Position32(pos), size});
        pos += size;
    }
    // Called for its check alone: the loop tests where each block starts, and this tests where the
    // last one ends.
    Position32(pos);

    ByteWriter out(m_ByteSwap);
    out.Bytes("BIG", 4);
    for (uint32_t word = 1; word < kBigHeaderSize / 4; ++word)
    {
        uint32_t value = 0;
        if (word * 4 == kBigHeaderFileCount)
            value = usedEntries;
        else if (word * 4 == kBigHeaderFatCount)
            value = static_cast<uint32_t>(sizes.size());
        // A forced word replaces the computed one in the header only; the layout still follows the
        // real counts.
        out.U32(m_HeaderWordSet[word] ? m_HeaderWords[word] : value);
    }

    auto writeDescriptor = [&](size_t i)
    {
        uint32_t next = kBigNoNextFat;
        // Points at the next table, not at its descriptor.
        if (m_Layout == BigFatLayout::Chained && i + 1 < sizes.size())
            next = image.FatPositions[i + 1];
        out.U32(sizes[i]);
        out.U32(0);
        out.U32(image.FatPositions[i]);
        out.U32(next);
        out.U32(0);
        out.U32(0);
    };
    // Carried from one writeTable call to the next, so the tables have to be written in ascending
    // order.
    size_t firstEntry = 0;
    auto writeTable = [&](size_t i)
    {
        for (size_t e = firstEntry; e < firstEntry + sizes[i]; ++e)
        {
            out.U32(image.Entries[e].Position);
            out.U32(image.Entries[e].Key);
        }
        firstEntry += sizes[i];
    };
    if (m_Layout == BigFatLayout::Chained)
    {
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            writeDescriptor(i);
            writeTable(i);
        }
    }
    else
    {
        for (size_t i = 0; i < sizes.size(); ++i)
            writeDescriptor(i);
        for (size_t i = 0; i < sizes.size(); ++i)
            writeTable(i);
    }

    // EntryBytes has already swapped the words in these blocks, so they are copied unchanged, in
    // the order they were given positions.
    for (const std::vector<uint8_t>& block : blocks)
        out.Bytes(block);
    image.Bytes = out.TakeBuffer();
    return image;
}

void BigFileWriter::WriteTo(const std::filesystem::path& path) const
{
    // Built before the file is opened, so a build that throws leaves an existing file untouched.
    const BigFileImage image = Build();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    file.write(reinterpret_cast<const char*>(image.Bytes.data()), static_cast<std::streamsize>(image.Bytes.size()));
    // Closing flushes what is still buffered, so the check below also catches a write that fails
    // this late.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}
} // namespace fix
