/*
 * Builds sound project, bank and map files in memory from plain descriptions. Events and
 * descriptors are copied through as they are, while counts, sizes and offsets are derived from the
 * lists. Where a table points to data that comes later, the writer puts a zero word, remembers its
 * position and patches it once the target's place is known. Offsets have different bases (file,
 * data block, map block or submap table), so a change to one layout has to keep the base its
 * offsets count from.
 */
#include "SoundDataWriter.h"

#include <cstring>
#include <stdexcept>

#include "ByteWriter.h"

namespace fix
{
namespace
{
// Copies the word in the host's byte order, without the ByteWriter. The offset is in bytes and
// must leave room for four.
void PutWord(SoundDescriptor& d, size_t at, uint32_t value)
{
    std::memcpy(d.data() + at, &value, 4);
}

// Writes no count; the callers put it in their own headers.
void Events(ByteWriter& w, const std::vector<SoundEvent>& events)
{
    for (const SoundEvent& e : events)
        for (uint32_t v : e.w)
            w.U32(v);
}

void Descriptors(ByteWriter& w, const std::vector<SoundDescriptor>& resources)
{
    for (const SoundDescriptor& d : resources)
        w.Bytes(d.data(), d.size());
}
} // namespace

SoundEvent MakeSoundEvent(uint32_t editorId, uint32_t kind, uint32_t word2)
{
    SoundEvent e;
    e.w[0] = editorId;
    e.w[1] = kind;
    e.w[2] = word2;
    return e;
}

// A type 1 descriptor with the sample fields filled in at fixed byte offsets; the remaining fields
// stay as MakeDescriptor leaves them.
SoundDescriptor MakeSampleDescriptor(uint32_t id, uint32_t dataSize, uint32_t dataOffset, bool softwareMixing,
                                     uint32_t preallocated, uint32_t instanceLimit)
{
    SoundDescriptor d = MakeDescriptor(id, 1);
    PutWord(d, 8, dataSize);
    PutWord(d, 16, dataOffset);
    PutWord(d, 44, softwareMixing ? 1 : 0);
    PutWord(d, 120, preallocated);
    PutWord(d, 124, instanceLimit);
    return d;
}

// The braces clear the whole descriptor, so fields that a caller doesn't set are written as zeros.
SoundDescriptor MakeDescriptor(uint32_t id, uint32_t type)
{
    SoundDescriptor d{};
    PutWord(d, 0, id);
    PutWord(d, 4, type);
    return d;
}

// Sorts the names into 256 buckets by key and writes them in key order, each behind its count.
// Empty buckets still write a 0, so a table without names takes 1024 bytes. Names with the same
// key keep the order of the input.
std::vector<uint8_t> BuildSndToc(const std::vector<SndTocEntry>& entries, const SndTocKeyFunction& key)
{
    std::vector<std::vector<const SndTocEntry*>> buckets(256);
    for (const SndTocEntry& e : entries)
    {
        const int32_t k = key(e.name.c_str());
        // The key indexes the bucket list, so a name whose key falls outside 0 to 255 is refused
        // here.
        if (k < 0 || k > 255)
            throw std::invalid_argument("name without a SndToc key");
        buckets[size_t(k)].push_back(&e);
    }
    ByteWriter w;
    for (const auto& bucket : buckets)
    {
        w.U32(uint32_t(bucket.size()));
        for (const SndTocEntry* e : bucket)
        {
            w.FixedString(e->name, 40);
            w.U32(e->localised ? 1 : 0);
        }
    }
    return w.TakeBuffer();
}

// The data block is built first, because the header in front of it needs the block's size and the
// offsets of its parts. These offsets count from the start of the data block, not of the file.
std::vector<uint8_t> BuildSoundProject(const SoundProjectDesc& desc, const SndTocKeyFunction& key)
{
    // The data block: reverb records, channel ids, bank-set table, bank lists, SndToc.
    ByteWriter data;
    const uint32_t reverbOffset = uint32_t(data.Size());
    for (uint32_t i = 0; i < desc.reverbCount; ++i)
    {
        data.U32(i + 1);
        data.Zeros(232);
    }
    const uint32_t channelOffset = uint32_t(data.Size());
    for (const auto& [name, id] : desc.channels)
    {
        data.FixedString(name, 256);
        data.U32(id);
    }
    const uint32_t setOffset = uint32_t(data.Size());
    std::vector<size_t> listPatches;
    for (const SoundBankSetDesc& set : desc.bankSets)
    {
        data.FixedString(set.name, 36);
        data.U32(5);
        // The place of the list offset is kept, since the lists start only after the whole set
        // table.
        listPatches.push_back(data.U32(0));
        data.U32(uint32_t(set.banks.size()));
    }
    for (size_t i = 0; i < desc.bankSets.size(); ++i)
    {
        // A set without banks keeps offset 0 and count 0.
        if (desc.bankSets[i].banks.empty())
            continue;
        data.PatchU32(listPatches[i], uint32_t(data.Size()));
        for (const std::string& bank : desc.bankSets[i].banks)
        {
            data.FixedString(bank, 12);
            data.Zeros(8);
        }
    }
    const uint32_t tocOffset = uint32_t(data.Size());
    const std::vector<uint8_t> toc = BuildSndToc(desc.toc, key);
    data.Bytes(toc);

    ByteWriter w;
    w.U32(desc.version);
    w.FixedString(desc.mode, 8);
    w.U32(desc.localised);
    w.U32(desc.settings[0]);
    w.U32(desc.settings[1]);
    w.U32(desc.settings[2]);
    w.U32(desc.settings[3]);
    w.U32(kSoundProjectHeaderSize);
    w.U32(uint32_t(data.Size()));
    w.U32(desc.settings[4]);
    // Offset 0 is also a real place, the block's start, so it is the count that tells whether
    // there are reverb records.
    w.U32(desc.reverbCount ? reverbOffset : 0);
    w.U32(desc.reverbCount);
    w.U32(desc.channels.empty() ? 0 : channelOffset);
    w.U32(uint32_t(desc.channels.size()));
    w.U32(desc.bankSets.empty() ? 0 : setOffset);
    w.U32(uint32_t(desc.bankSets.size()));
    // The option only reports a size of 0; the table's bytes and its offset are written all the
    // same.
    w.U32(desc.emptyToc ? 0 : uint32_t(toc.size()));
    w.U32(tocOffset);
    w.U32(0); // environment table kind
    w.Zeros(16);
    for (uint32_t t : desc.fadeTimes)
        w.U32(t);
    for (uint32_t s : desc.fadeShapes)
        w.U32(s);
    for (uint32_t r : desc.rollOff)
        w.U32(r);
    // The header has already announced this size as the place of the data, so a field added or
    // dropped above must change the constant too.
    if (w.Size() != kSoundProjectHeaderSize)
        throw std::logic_error("project header size");
    w.Bytes(data.Buffer());
    return w.TakeBuffer();
}

std::vector<uint8_t> BuildSoundBank(const SoundBankDesc& desc)
{
    ByteWriter w;
    w.U32(desc.version);
    w.U32(uint32_t(desc.events.size()));
    w.U32(uint32_t(desc.resources.size()));
    w.U32(uint32_t(desc.blocks.size()));
    w.U32(uint32_t(desc.data.size()));
    w.Zeros(8);
    Events(w, desc.events);
    Descriptors(w, desc.resources);
    w.Bytes(desc.data);
    // The table gives ids and sizes but no offsets: a block's place is the sum of the sizes before
    // it, so both loops must run in the same order.
    for (const SoundBlock& b : desc.blocks)
    {
        w.U32(b.id);
        w.U32(uint32_t(b.bytes.size()));
    }
    for (const SoundBlock& b : desc.blocks)
        w.Bytes(b.bytes);
    return w.TakeBuffer();
}

std::vector<uint8_t> BuildSoundMaps(const std::vector<SoundMapDesc>& maps, uint32_t version)
{
    // These sizes feed the offsets and must match what is written: three words, four words plus a
    // 36-byte name, and nine words.
    constexpr uint32_t kHeader = 12, kDescriptor = 52, kBlockHeader = 36;
    // Map blocks first (their sub-block file offsets are patched once known).
    std::vector<ByteWriter> blocks(maps.size());
    // For each map, where a sub-block's offset word sits and which block it belongs to. The
    // pointers lead into the caller's maps, which outlive the call.
    std::vector<std::vector<std::pair<size_t, const SoundBlock*>>> pending(maps.size());
    for (size_t m = 0; m < maps.size(); ++m)
    {
        const SoundMapDesc& map = maps[m];
        ByteWriter& b = blocks[m];
        // Room for the nine header words, which are patched at the end of the loop when the
        // offsets are known.
        b.Zeros(kBlockHeader);
        const uint32_t eventOffset = uint32_t(b.Size());
        Events(b, map.events);
        const uint32_t resourceOffset = uint32_t(b.Size());
        Descriptors(b, map.resources);
        const uint32_t tableOffset = uint32_t(b.Size());
        // Entries, then each submap's lists, offsets from the table's start.
        std::vector<size_t> entryAt;
        for (const SoundSubMapDesc& s : map.subMaps)
        {
            entryAt.push_back(b.U32(uint32_t(s.id)));
            // Offset and count of the two lists, filled in by the next loop. With the id an entry
            // takes 20 bytes, so for two submaps the first list starts at 40.
            b.Zeros(16);
        }
        for (size_t i = 0; i < map.subMaps.size(); ++i)
        {
            const SoundSubMapDesc& s = map.subMaps[i];
            b.PatchU32(entryAt[i] + 4, uint32_t(b.Size()) - tableOffset);
            b.PatchU32(entryAt[i] + 8, uint32_t(s.resources.size()));
            for (const auto& [reference, offset] : s.resources)
            {
                b.U32(reference);
                b.U32(offset);
            }
            b.PatchU32(entryAt[i] + 12, uint32_t(b.Size()) - tableOffset);
            b.PatchU32(entryAt[i] + 16, uint32_t(s.blocks.size()));
            for (const SoundBlock& block : s.blocks)
            {
                b.U32(block.id);
                // An allocation size of 0 means the size of the bytes themselves.
                b.U32(block.allocSize ? block.allocSize : uint32_t(block.bytes.size()));
                b.U32(uint32_t(block.bytes.size()));
                pending[m].emplace_back(b.U32(0), &block);
            }
        }
        const uint32_t dataOffset = uint32_t(b.Size());
        b.Bytes(map.data);
        // Offsets here count from the start of the map's own block; the first word stays 0.
        const uint32_t header[9] = {0,
                                    eventOffset,
                                    uint32_t(map.events.size()),
                                    resourceOffset,
                                    uint32_t(map.resources.size()),
                                    tableOffset,
                                    uint32_t(map.subMaps.size()),
                                    dataOffset,
                                    map.data.empty() ? 0u : 1u};
        for (uint32_t i = 0; i < 9; ++i)
            b.PatchU32(i * 4, header[i]);
    }
    // The first map block follows the header and the descriptors: for two maps at 12 + 2 * 52 =
    // 116.
    uint32_t at = kHeader + kDescriptor * uint32_t(maps.size());
    std::vector<uint32_t> blockAt;
    for (const ByteWriter& b : blocks)
    {
        blockAt.push_back(at);
        at += uint32_t(b.Size());
    }
    // Sub-block bytes follow the last map block, so their file offsets continue from there. The
    // final loop must write them in this same order, or the patched offsets would point to other
    // blocks.
    for (size_t m = 0; m < maps.size(); ++m)
        for (const auto& [patch, block] : pending[m])
        {
            blocks[m].PatchU32(patch, at);
            at += uint32_t(block->bytes.size());
        }
    ByteWriter w;
    w.U32(version);
    w.U32(kHeader);
    w.U32(uint32_t(maps.size()));
    for (size_t m = 0; m < maps.size(); ++m)
    {
        w.U32(maps[m].fix ? 1 : 0);
        w.U32(maps[m].id);
        w.U32(blockAt[m]);
        w.U32(uint32_t(blocks[m].Size()));
        w.FixedString(maps[m].name, 36);
    }
    for (const ByteWriter& b : blocks)
        w.Bytes(b.Buffer());
    for (size_t m = 0; m < maps.size(); ++m)
        for (const auto& [patch, block] : pending[m])
            w.Bytes(block->bytes);
    return w.TakeBuffer();
}
} // namespace fix
