// Expected file images for the writer tests, described field by field in the
// order of the format's table: every value is kept both little-endian and
// big-endian, and editor-only fields are dropped from the stream form.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fixtest
{
using Bytes = std::vector<uint8_t>;

class ExpectedBytes
{
public:
    explicit ExpectedBytes(bool stream = false) : m_Stream(stream) {}

    ExpectedBytes& Tag(std::string_view tag) { return Raw(tag, 4); }
    ExpectedBytes& Raw(std::string_view text, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            const uint8_t byte = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
            m_Little.push_back(byte);
            m_Big.push_back(byte);
        }
        return *this;
    }
    ExpectedBytes& U8(uint8_t value) { return Word(value, 1); }
    ExpectedBytes& U16(uint16_t value) { return Word(value, 2); }
    ExpectedBytes& U32(uint32_t value) { return Word(value, 4); }
    ExpectedBytes& F32(float value) { return Word(std::bit_cast<uint32_t>(value), 4); }
    ExpectedBytes& Zeros(size_t count) { return Raw({}, count); }
    // Editor-only bytes, zeros in the direct form.
    ExpectedBytes& Editor(size_t count) { return m_Stream ? *this : Zeros(count); }
    ExpectedBytes& EditorU32(uint32_t value) { return m_Stream ? *this : U32(value); }
    // Bytes of the stream form only.
    ExpectedBytes& StreamU32(uint32_t value) { return m_Stream ? U32(value) : *this; }
    // 16 floats and the flags word.
    ExpectedBytes& Matrix(std::initializer_list<float> values, uint32_t flags)
    {
        for (const float value : values)
            F32(value);
        return U32(flags);
    }
    ExpectedBytes& Identity() { return Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0); }

    const Bytes& Little() const { return m_Little; }
    const Bytes& Big() const { return m_Big; }

private:
    ExpectedBytes& Word(uint32_t value, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            m_Little.push_back(static_cast<uint8_t>(value >> (8 * i)));
            m_Big.push_back(static_cast<uint8_t>(value >> (8 * (size - 1 - i))));
        }
        return *this;
    }

    Bytes m_Little;
    Bytes m_Big;
    bool m_Stream;
};
} // namespace fixtest
