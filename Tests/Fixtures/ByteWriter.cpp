/*
 * Appends values at the end of one growing byte vector and hands back the offset where each
 * begins. The typed writers go through Word, which makes room and lets StoreWord lay down the
 * bytes; PatchWord uses the same StoreWord on bytes already there. The swap switch is read at each
 * call, so a patch made after it was changed is stored in the new order, not in the one the word
 * was first written in.
 */
#include "ByteWriter.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace fix
{
namespace
{
// Stores the low `size` bytes of value at out, least significant first, or
// most significant first when swapped.
void StoreWord(uint8_t* out, uint64_t value, size_t size, bool swap)
{
    for (size_t i = 0; i < size; ++i)
    {
        // Shifting takes the value apart without regard to the host's own byte order: 0x1234 in 2
        // bytes gives 34 12, or 12 34 when swapped.
        const uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
        out[swap ? size - 1 - i : i] = byte;
    }
}
} // namespace

size_t ByteWriter::Word(uint64_t value, size_t size, bool swap)
{
    const size_t at = m_Bytes.size();
    m_Bytes.resize(at + size);
    // The address is taken after the resize, since growing may move the storage.
    StoreWord(m_Bytes.data() + at, value, size, swap);
    return at;
}

size_t ByteWriter::U8(uint8_t value)
{
    return Word(value, 1, false);
}

size_t ByteWriter::U16(uint16_t value)
{
    return Word(value, 2, m_ByteSwap);
}

size_t ByteWriter::U32(uint32_t value)
{
    return Word(value, 4, m_ByteSwap);
}

size_t ByteWriter::U64(uint64_t value)
{
    return Word(value, 8, m_ByteSwap);
}

size_t ByteWriter::I32(int32_t value)
{
    return Word(static_cast<uint32_t>(value), 4, m_ByteSwap);
}

size_t ByteWriter::F32(float value)
{
    return Word(std::bit_cast<uint32_t>(value), 4, m_ByteSwap);
}

size_t ByteWriter::U32Le(uint32_t value)
{
    return Word(value, 4, false);
}

size_t ByteWriter::Bytes(std::span<const uint8_t> bytes)
{
    const size_t at = m_Bytes.size();
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return at;
}

size_t ByteWriter::Bytes(const void* data, size_t size)
{
    return Bytes(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size));
}

size_t ByteWriter::CString(std::string_view text)
{
    const size_t at = Bytes(text.data(), text.size());
    m_Bytes.push_back(0);
    return at;
}

size_t ByteWriter::FixedString(std::string_view text, size_t size)
{
    // Checked before anything is appended, so a throw leaves the image as it was.
    if (text.size() > size)
        throw std::length_error("text of " + std::to_string(text.size()) + " bytes in a field of " +
                                std::to_string(size));
    const size_t at = Bytes(text.data(), text.size());
    m_Bytes.resize(at + size, 0);
    return at;
}

size_t ByteWriter::Zeros(size_t count)
{
    const size_t at = m_Bytes.size();
    m_Bytes.resize(at + count, 0);
    return at;
}

size_t ByteWriter::Align(size_t alignment)
{
    if (alignment == 0)
        throw std::invalid_argument("alignment 0");
    const size_t at = m_Bytes.size();
    // At offset 10 with alignment 4 the rest is 2, so two bytes are added to reach 12. The offset
    // returned is 10, where the padding starts.
    const size_t rest = at % alignment;
    if (rest != 0)
        m_Bytes.resize(at + alignment - rest, 0);
    return at;
}

void ByteWriter::PatchWord(size_t offset, uint64_t value, size_t size)
{
    // Subtracting instead of adding offset and size keeps a huge offset from wrapping round. With
    // 10 bytes held, 4 bytes at offset 8 throw, as only 2 remain.
    if (offset > m_Bytes.size() || m_Bytes.size() - offset < size)
        throw std::out_of_range("patch of " + std::to_string(size) + " bytes at " + std::to_string(offset) +
                                " past the end (" + std::to_string(m_Bytes.size()) + ")");
    StoreWord(m_Bytes.data() + offset, value, size, size > 1 && m_ByteSwap);
}

void ByteWriter::PatchU8(size_t offset, uint8_t value)
{
    PatchWord(offset, value, 1);
}

void ByteWriter::PatchU16(size_t offset, uint16_t value)
{
    PatchWord(offset, value, 2);
}

void ByteWriter::PatchU32(size_t offset, uint32_t value)
{
    PatchWord(offset, value, 4);
}
} // namespace fix
