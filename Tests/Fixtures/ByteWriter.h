// Growing byte image with typed little-endian words. With the byte-swap
// switch on, every 16-, 32- and 64-bit word is written big-endian instead,
// as the engine's readers expect when their own switch is on; single bytes,
// raw bytes and text are never swapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fix
{
class ByteWriter
{
public:
    explicit ByteWriter(bool byteSwap = false) : m_ByteSwap(byteSwap) {}

    void SetByteSwap(bool on) { m_ByteSwap = on; }
    bool IsByteSwapped() const { return m_ByteSwap; }

    // Each writer returns the offset its value starts at, for a later patch.
    size_t U8(uint8_t value);
    size_t U16(uint16_t value);
    size_t U32(uint32_t value);
    size_t U64(uint64_t value);
    size_t I32(int32_t value);
    size_t F32(float value);
    // Always little-endian, whatever the switch says (block header words).
    size_t U32Le(uint32_t value);

    size_t Bytes(std::span<const uint8_t> bytes);
    size_t Bytes(const void* data, size_t size);
    // The text and one 0 byte.
    size_t CString(std::string_view text);
    // The text padded with 0 bytes to exactly `size` bytes; a text of exactly
    // `size` bytes gets no terminator. A longer text throws std::length_error.
    size_t FixedString(std::string_view text, size_t size);
    size_t Zeros(size_t count);
    // Pads with 0 bytes up to the next multiple of `alignment` (> 0).
    size_t Align(size_t alignment);

    // Overwrite a word written earlier; throws std::out_of_range past the end.
    void PatchU8(size_t offset, uint8_t value);
    void PatchU16(size_t offset, uint16_t value);
    void PatchU32(size_t offset, uint32_t value);

    size_t Size() const { return m_Bytes.size(); }
    const std::vector<uint8_t>& Buffer() const { return m_Bytes; }
    std::vector<uint8_t> TakeBuffer() { return std::move(m_Bytes); }

private:
    size_t Word(uint64_t value, size_t size, bool swap);
    void PatchWord(size_t offset, uint64_t value, size_t size);

    std::vector<uint8_t> m_Bytes;
    bool m_ByteSwap;
};
} // namespace fix
