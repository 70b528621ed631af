/*
 * Gathers file records into one run of content, which Build cuts into blocks without regard to
 * record borders, closes with an end block and passes to Wrap for the length word.
 */
#include "BigStreamWriter.h"

#include "ByteWriter.h"

#include <stdexcept>

namespace fix
{
// 0x0E075001 gives 0xFF0E5001, or 0xFF1E5001 for the alternative. Bits 16-23 and 28-31 are
// dropped, so world keys differing only there share a stream key.
uint32_t BigWorldStreamKey(uint32_t worldKey, bool alternative)
{
    return 0xFF000000 | ((worldKey >> 8) & 0xF0000) | (worldKey & 0xFFFF) | (alternative ? 0x100000 : 0);
}

void BigStreamWriter::AddFile(uint32_t key, std::span<const uint8_t> data)
{
    ByteWriter w(m_ByteSwap);
    w.U32(static_cast<uint32_t>(data.size()));
    w.U32(0);
    w.U32(key);
    w.Bytes(data);
    m_Content.insert(m_Content.end(), w.Buffer().begin(), w.Buffer().end());
}

void BigStreamWriter::AddText(uint32_t key, std::string_view text)
{
    AddFile(key, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> BigStreamWriter::Build(BigBlockKind kind, uint32_t blockSize) const
{
    BigCompressWriter blocks;
    blocks.Data(m_Content, kind, blockSize);
    blocks.EndBlock();
    return Wrap(blocks.Bytes());
}

std::vector<uint8_t> BigStreamWriter::Wrap(std::span<const uint8_t> blocks) const
{
    // Leaves room for the 4 bytes added below.
    if (blocks.size() > 0xFFFFFFFBu)
        throw std::length_error("stream above 4 GB");
    ByteWriter w(m_ByteSwap);
    w.U32(static_cast<uint32_t>(blocks.size() + 4));
    w.Bytes(blocks);
    return w.TakeBuffer();
}
} // namespace fix
