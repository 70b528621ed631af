// Writer of the compressed blocks of a speed-mode stream: {u32 decoded size d,
// u32 stored word (bit 31: compressed twice; bits 0-30: stored size s),
// payload}, the 4-byte end block d = 0, or raw 128 KB chunks. Header words are
// always little-endian. Payloads are compressed with LZO1X.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fix
{
inline constexpr uint32_t kBigBlockMaxDecoded = 0x20000;
inline constexpr uint32_t kBigRawChunkSize = 0x20000;
inline constexpr uint32_t kBigTwiceBit = 0x80000000;

enum class BigBlockKind
{
    Auto,   // LZO1X when that is smaller than the data, else stored
    Lzo,    // LZO1X whatever its size (s may reach d or more: then it is read as stored)
    Stored, // s = d, the data as is
    Twice,  // LZO1X of the LZO1X output, bit 31 set
};

// The LZO1X-1 compression of data.
std::vector<uint8_t> LzoCompress(std::span<const uint8_t> data);

class BigCompressWriter
{
public:
    // One block holding `data` (at most 128 KB decoded).
    void Block(std::span<const uint8_t> data, BigBlockKind kind = BigBlockKind::Auto);
    // A block with the header words as given and the payload as is (for
    // blocks whose sizes lie).
    void RawBlock(uint32_t decodedSize, uint32_t storedWord, std::span<const uint8_t> payload);
    // Cuts data into blocks of at most `blockSize` decoded bytes.
    void Data(std::span<const uint8_t> data, BigBlockKind kind = BigBlockKind::Auto,
              uint32_t blockSize = kBigBlockMaxDecoded);
    void EndBlock();

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    // Offsets of the blocks written so far, in order.
    const std::vector<size_t>& BlockOffsets() const { return m_Offsets; }

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<size_t> m_Offsets;
};

// Raw chunks: the data padded with 0 bytes to whole 128 KB chunks.
std::vector<uint8_t> BigRawChunks(std::span<const uint8_t> data);
} // namespace fix
