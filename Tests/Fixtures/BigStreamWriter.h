// Writer of speed-mode streams: file records {u32 length, u32 0, u32 key} and
// their data (editor-only fields already left out by the caller), cut into
// compressed blocks, behind the stream's length word (the whole stream's size,
// the word included). Record heads and the length word honour the byte-swap
// switch; block headers are always little-endian.
#pragma once

#include "BigCompressWriter.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fix
{
// The stream key of a world key: 0xFF000000, the key's bits 24-27 as bits
// 16-19, its bits 0-15, and bit 20 for the alternative stream.
uint32_t BigWorldStreamKey(uint32_t worldKey, bool alternative = false);

class BigStreamWriter
{
public:
    explicit BigStreamWriter(bool byteSwap = false) : m_ByteSwap(byteSwap) {}

    void AddFile(uint32_t key, std::span<const uint8_t> data);
    void AddText(uint32_t key, std::string_view text);

    // The decoded content: every record head and its data.
    const std::vector<uint8_t>& Content() const { return m_Content; }

    // The stream as stored: length word, the content in blocks of at most
    // `blockSize` decoded bytes, then the end block.
    std::vector<uint8_t> Build(BigBlockKind kind = BigBlockKind::Auto, uint32_t blockSize = kBigBlockMaxDecoded) const;
    // The stream as stored from blocks written by hand (no end block added).
    std::vector<uint8_t> Wrap(std::span<const uint8_t> blocks) const;

private:
    std::vector<uint8_t> m_Content;
    bool m_ByteSwap;
};
} // namespace fix
