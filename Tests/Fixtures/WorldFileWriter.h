// Writers of the world files: the world file ".wow" (228 bytes read by key,
// 176 out of a stream), the world list ".wol" and the world-list index.
#pragma once

#include "DataForm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fix
{
inline constexpr uint32_t kWowVersion = 3;
inline constexpr uint32_t kWowDirectSize = 228;
inline constexpr uint32_t kWowStreamSize = 176;
inline constexpr uint32_t kWolTagList = 0x6C6F772E;  // ".wol" in a little-endian file
inline constexpr uint32_t kWolTagWorld = 0x776F772E; // ".wow"
inline constexpr uint32_t kWorldListIndexKey = 0x0D0A899F;

struct WowFile
{
    uint32_t Version = kWowVersion;
    uint32_t ObjectCapacity = 0;
    std::string Name; // at most 60 bytes; the reader keeps 59
    uint32_t SilenceListKey = kNoKey;
    Matrix WorldMatrix;
    float Focal = 1.0f;
    uint32_t BackgroundColour = 0;
    int32_t DisplayThreshold = 0;
    uint32_t GridKeyA = kNoKey;
    uint32_t GridKeyB = kNoKey;
    uint32_t ObjectListKey = kNoKey;
    uint32_t NetworkListKey = kNoKey;
    uint32_t TextKey = kNoKey;
};

// The tag is stored as its four bytes; the editor words are zeros.
std::vector<uint8_t> WriteWow(const WowFile& world, DataForm form = DataForm::Direct, bool byteSwap = false);

struct WolEntry
{
    uint32_t Key = 0;
    uint32_t Tag = kWolTagWorld;

    static WolEntry World(uint32_t key) { return {key, kWolTagWorld}; }
    static WolEntry List(uint32_t key) { return {key, kWolTagList}; }
};

// Both words of an entry go through the byte-swap switch, the tag included.
std::vector<uint8_t> WriteWol(const std::vector<WolEntry>& entries, bool byteSwap = false);

struct WorldListIndexRecord
{
    uint32_t ListKey = 0;
    std::vector<uint32_t> WorldKeys; // the main world last
};

std::vector<uint8_t> WriteWorldListIndex(const std::vector<WorldListIndexRecord>& records, bool byteSwap = false);
} // namespace fix
