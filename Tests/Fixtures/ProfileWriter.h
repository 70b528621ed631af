// Player profile files ("KVT4" and checksummed chunks) and save games
// ("SAV4" and the save buffer) of the PC layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fix
{
// CRC-32 from 0xFFFFFFFF without the final inversion.
uint32_t ProfileCrc(const std::vector<uint8_t>& data);

struct ProfileChunk
{
    uint32_t Type; // 1 input, 2 video, 4 audio, 8 game
    std::vector<uint8_t> Data;
    std::optional<uint32_t> Crc = std::nullopt; // the data's own when not given
};
std::vector<uint8_t> ProfileFile(const std::u16string& name, const std::vector<ProfileChunk>& chunks);

// Chunk data of the game settings, version 256.
std::vector<uint8_t> VideoChunkData(const uint32_t (&values)[20]);
std::vector<uint8_t> AudioChunkData(const float (&volumes)[3], const uint32_t (&values)[3]);
std::vector<uint8_t> GameChunkData(const uint32_t (&values)[4]);

struct SaveGameHeader
{
    uint32_t SavePoint = 0;
    uint32_t GameSeconds = 0;
    uint16_t Time[8] = {}; // year, month, day of week, day, hour, minute, second, ms
    std::optional<uint32_t> Crc;
    std::optional<uint32_t> Size;
};
std::vector<uint8_t> SaveGameFile(const SaveGameHeader& header, const std::vector<uint8_t>& data);
} // namespace fix
