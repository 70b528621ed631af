/*
 * Builds profile files, the data of their settings chunks and save games as byte buffers. The
 * chunk data functions return only the payload; ProfileFile puts type, size and checksum before
 * it. Both file kinds use the same checksum, taken over the data alone and not over the header
 * fields.
 */
#include "ProfileWriter.h"

#include "ByteWriter.h"

namespace fix
{
uint32_t ProfileCrc(const std::vector<uint8_t>& data)
{
    // Bit by bit, independent of the engine's table.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data)
    {
        crc ^= byte;
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // Empty data gives 0xFFFFFFFF; the ASCII digits 123456789 give 0x340BC6D9.
    return crc;
}

std::vector<uint8_t> ProfileFile(const std::u16string& name, const std::vector<ProfileChunk>& chunks)
{
    ByteWriter out;
    out.Bytes("KVT4", 4);
    // Eleven units are written whatever the name's length: at most ten characters, then zeros, so
    // the last is always a terminator.
    for (size_t i = 0; i < 11; ++i)
        out.U16(i < name.size() && i < 10 ? name[i] : 0);
    for (const ProfileChunk& c : chunks)
    {
        out.U32(c.Type);
        out.U32(static_cast<uint32_t>(c.Data.size()));
        // A given checksum is written as it stands, even if it does not match the data.
        out.U32(c.Crc ? *c.Crc : ProfileCrc(c.Data));
        out.Bytes(c.Data);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> VideoChunkData(const uint32_t (&values)[20])
{
    ByteWriter out;
    out.U16(256);
    for (uint32_t v : values)
        out.U32(v);
    return out.TakeBuffer();
}

std::vector<uint8_t> AudioChunkData(const float (&volumes)[3], const uint32_t (&values)[3])
{
    ByteWriter out;
    out.U16(256);
    for (float v : volumes)
        out.F32(v);
    for (uint32_t v : values)
        out.U32(v);
    return out.TakeBuffer();
}

std::vector<uint8_t> GameChunkData(const uint32_t (&values)[4])
{
    ByteWriter out;
    out.U16(256);
    for (uint32_t v : values)
        out.U32(v);
    return out.TakeBuffer();
}

std::vector<uint8_t> SaveGameFile(const SaveGameHeader& header, const std::vector<uint8_t>& data)
{
    ByteWriter out;
    out.Bytes("SAV4", 4);
    out.U32(header.SavePoint);
    out.U32(header.GameSeconds);
    for (uint16_t t : header.Time)
        out.U16(t);
    out.U32(header.Crc ? *header.Crc : ProfileCrc(data));
    // A given size changes only this field; the data below is still written whole.
    out.U32(header.Size ? *header.Size : static_cast<uint32_t>(data.size()));
    out.Bytes(data);
    return out.TakeBuffer();
}
} // namespace fix
