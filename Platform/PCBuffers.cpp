/*
 * Turns numbers into little-endian bytes and back. The writers build their bytes by shifts and go
 * through Append; the getters go through Read, which alone checks the bounds and moves the
 * position. Values carry no type or width mark, so they must be read back in the order and width
 * they were written.
 */
#include "PCBuffers.h"

#include <cstring>

namespace
{
constexpr size_t c_ul_Spare = 262144;
} // namespace

void PCWriteBuffer::Append(const void* data, size_t size)
{
    if (m_auc_Bytes.size() + size > m_auc_Bytes.capacity())
        m_auc_Bytes.reserve(m_auc_Bytes.size() + size + c_ul_Spare);
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_auc_Bytes.insert(m_auc_Bytes.end(), bytes, bytes + size);
}

void PCWriteBuffer::U16(uint16_t v)
{
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Append(b, 2);
}

void PCWriteBuffer::U32(uint32_t v)
{
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    Append(b, 4);
}

void PCWriteBuffer::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void PCReadBuffer::Assign(const void* data, size_t size)
{
    // The vector never shrinks here, so m_ul_Size, not the vector's size, marks the end of the
    // valid bytes.
    if (size > m_auc_Data.size())
        m_auc_Data.resize(size);
    if (size)
        std::memcpy(m_auc_Data.data(), data, size);
    m_ul_Size = size;
    m_ul_Pos = 0;
}

bool PCReadBuffer::Read(void* destination, size_t size)
{
    if (size == 0)
        return true;
    // The position never passes the size, so this subtraction cannot wrap; position plus a huge
    // size could.
    if (m_ul_Size - m_ul_Pos < size)
        return false;
    std::memcpy(destination, m_auc_Data.data() + m_ul_Pos, size);
    m_ul_Pos += size;
    return true;
}

bool PCReadBuffer::U16(uint16_t& v)
{
    uint8_t b[2];
    if (!Read(b, 2))
        return false;
    v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool PCReadBuffer::U32(uint32_t& v)
{
    uint8_t b[4];
    if (!Read(b, 4))
        return false;
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
        static_cast<uint32_t>(b[3]) << 24;
    return true;
}

bool PCReadBuffer::F32(float& v)
{
    uint32_t bits;
    if (!U32(bits))
        return false;
    std::memcpy(&v, &bits, 4);
    return true;
}
