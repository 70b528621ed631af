// Writers of the sound engine's data files: the project (".SP0" with its data
// block: bank sets, channel ids, reverb records, SndToc), the banks (".SB0")
// and the maps files ("MAPS.SM0" / "MAPS.LM0"). Little-endian throughout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fix
{
inline constexpr uint32_t kSoundDataVersion = (10u << 16) + 4u;
inline constexpr uint32_t kSoundProjectHeaderSize = 160;

// The 25 words of an event record.
struct SoundEvent
{
    std::array<uint32_t, 25> w{};
};
SoundEvent MakeSoundEvent(uint32_t editorId, uint32_t kind, uint32_t word2 = 0xFFFFFFFFu);

using SoundDescriptor = std::array<uint8_t, 128>;
// A sample (type 1) kept in memory: its data lies in a bank or submap block.
SoundDescriptor MakeSampleDescriptor(uint32_t id, uint32_t dataSize, uint32_t dataOffset, bool softwareMixing,
                                     uint32_t preallocated = 1, uint32_t instanceLimit = 0xFFFFFFFFu);
// Any other type: only id and type.
SoundDescriptor MakeDescriptor(uint32_t id, uint32_t type);

// The SndToc's bucket of a name comes from the engine's key function.
using SndTocKeyFunction = std::function<int32_t(const char*)>;
struct SndTocEntry
{
    std::string name;
    bool localised = false;
};
std::vector<uint8_t> BuildSndToc(const std::vector<SndTocEntry>& entries, const SndTocKeyFunction& key);

struct SoundBankSetDesc
{
    std::string name;
    std::vector<std::string> banks;
};

struct SoundProjectDesc
{
    uint32_t version = kSoundDataVersion;
    std::string mode = "BANK";
    uint32_t localised = 0;
    std::array<uint32_t, 5> settings{}; // at 0x10, 0x14, 0x18, 0x1C, 0x28
    std::vector<SoundBankSetDesc> bankSets;
    std::vector<std::pair<std::string, uint32_t>> channels;
    uint32_t reverbCount = 0; // records of 236 bytes, key = index + 1
    std::vector<SndTocEntry> toc;
    bool emptyToc = false; // a SndToc size of 0
    std::array<uint32_t, 6> fadeTimes{};
    std::array<uint32_t, 6> fadeShapes{};
    std::array<uint32_t, 4> rollOff{0x10000, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};
// Header, then the data block at kSoundProjectHeaderSize.
std::vector<uint8_t> BuildSoundProject(const SoundProjectDesc& desc, const SndTocKeyFunction& key);

struct SoundBlock
{
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
    uint32_t allocSize = 0; // maps only: 0 = the byte count
};

struct SoundBankDesc
{
    uint32_t version = kSoundDataVersion;
    std::vector<SoundEvent> events;
    std::vector<SoundDescriptor> resources;
    std::vector<uint8_t> data;
    std::vector<SoundBlock> blocks;
};
std::vector<uint8_t> BuildSoundBank(const SoundBankDesc& desc);

struct SoundSubMapDesc
{
    int32_t id = -1;
    std::vector<std::pair<uint32_t, uint32_t>> resources; // {reference, offset in its block}
    std::vector<SoundBlock> blocks;
};

struct SoundMapDesc
{
    std::string name;
    uint32_t id = 0;
    bool fix = false;
    std::vector<SoundEvent> events;
    std::vector<SoundDescriptor> resources;
    std::vector<SoundSubMapDesc> subMaps;
    std::vector<uint8_t> data;
};
std::vector<uint8_t> BuildSoundMaps(const std::vector<SoundMapDesc>& maps, uint32_t version = kSoundDataVersion);
} // namespace fix
