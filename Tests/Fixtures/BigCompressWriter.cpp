/*
 * Compresses data block by block with LZO1X and gathers the blocks in one growing byte buffer.
 * Data slices its input and hands each slice to Block, which works out the stored word for the
 * chosen kind and passes it to RawBlock, where header and payload are appended. The caller adds
 * EndBlock last.
 */
#include "BigCompressWriter.h"

#include "ByteWriter.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <stdexcept>

namespace fix
{
std::vector<uint8_t> LzoCompress(std::span<const uint8_t> data)
{
    static const bool ready = lzo_init() == LZO_E_OK;
    if (!ready)
        throw std::runtime_error("lzo_init failed");
    // LZO1X grows data it cannot pack, so the buffer covers the worst case: 131072 bytes of input
    // get 139331.
    std::vector<uint8_t> out(data.size() + data.size() / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint outSize = out.size();
    if (lzo1x_1_compress(data.data(), data.size(), out.data(), &outSize, work.data()) != LZO_E_OK)
        throw std::runtime_error("lzo1x_1_compress failed");
    out.resize(outSize);
    return out;
}

void BigCompressWriter::RawBlock(uint32_t decodedSize, uint32_t storedWord, std::span<const uint8_t> payload)
{
    // Taken before the insert, so it is where the block starts in Bytes().
    m_Offsets.push_back(m_Bytes.size());
    ByteWriter w;
    w.U32Le(decodedSize);
    w.U32Le(storedWord);
    w.Bytes(payload);
    m_Bytes.insert(m_Bytes.end(), w.Buffer().begin(), w.Buffer().end());
}

void BigCompressWriter::Block(std::span<const uint8_t> data, BigBlockKind kind)
{
    if (data.empty() || data.size() > kBigBlockMaxDecoded)
        throw std::length_error("a block holds 1 to 128 KB");
    const uint32_t d = static_cast<uint32_t>(data.size());
    switch (kind)
    {
    case BigBlockKind::Stored:
        RawBlock(d, d, data);
        return;
    case BigBlockKind::Lzo:
    {
        const std::vector<uint8_t> packed = LzoCompress(data);
        RawBlock(d, static_cast<uint32_t>(packed.size()), packed);
        return;
    }
    case BigBlockKind::Twice:
    {
        const std::vector<uint8_t> once = LzoCompress(data);
        if (once.size() > kBigBlockMaxDecoded)
            throw std::length_error("first pass above the 128 KB scratch block");
        const std::vector<uint8_t> twice = LzoCompress(once);
        if (twice.size() >= d)
            throw std::length_error("twice-compressed payload not smaller than the data");
        // The size is below d, so at most 0x1FFFF, and leaves bit 31 free for the flag.
        RawBlock(d, static_cast<uint32_t>(twice.size()) | kBigTwiceBit, twice);
        return;
    }
    case BigBlockKind::Auto:
    {
        // A tie goes to the plain data, as a stored size equal to d means stored.
        const std::vector<uint8_t> packed = LzoCompress(data);
        if (packed.size() < d)
            RawBlock(d, static_cast<uint32_t>(packed.size()), packed);
        else
            RawBlock(d, d, data);
        return;
    }
    }
}

void BigCompressWriter::Data(std::span<const uint8_t> data, BigBlockKind kind, uint32_t blockSize)
{
    if (blockSize == 0 || blockSize > kBigBlockMaxDecoded)
        throw std::invalid_argument("block size 1 to 128 KB");
    // 300000 bytes at the default size give blocks of 131072, 131072 and 37856; empty data gives
    // none.
    for (size_t at = 0; at < data.size(); at += blockSize)
        Block(data.subspan(at, std::min<size_t>(blockSize, data.size() - at)), kind);
}

void BigCompressWriter::EndBlock()
{
    // The end block is listed in BlockOffsets() too.
    m_Offsets.push_back(m_Bytes.size());
    m_Bytes.insert(m_Bytes.end(), {0, 0, 0, 0});
}

std::vector<uint8_t> BigRawChunks(std::span<const uint8_t> data)
{
    std::vector<uint8_t> out(data.begin(), data.end());
    // Rounds up: 1 byte becomes 131072, while empty data and whole chunks keep their size.
    out.resize((out.size() + kBigRawChunkSize - 1) / kBigRawChunkSize * kBigRawChunkSize);
    return out;
}
} // namespace fix
