/*
 * Moves typed elements between memory and a stream. The base class builds its array calls from
 * single-element calls, while the block reader overrides both and sends them to reads chosen by
 * element width. Before each read the listener, if there is one, is told the position, type and
 * count. Booleans take their own path because stored bytes must be turned into valid values.
 */
#include "TypedStream.h"

#include <cstring>

#include "base/BlockStream.h"

namespace
{
// The base's array form: one element at a time, stride bytes apart.
template <class T> uint32_t EachElement(TypedStream* stream, T* data, uint32_t count, uint32_t stride)
{
    // The stride counts bytes, not elements, so the address is worked out on a byte pointer. This
    // lets the elements sit inside larger structures.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(data);
    // The offset is computed in 64 bits: index 65536 with stride 65536 would wrap to 0 in 32.
    for (uint32_t i = 0; i < count; ++i)
        stream->Serialize(reinterpret_cast<T*>(bytes + uint64_t(i) * stride));
    return count;
}
} // namespace

// Defines one overload per element type; passing T on makes the template call the matching
// Serialize.
#define TYPED_STREAM_ARRAY(T)                                                                                          \
    uint32_t TypedStream::SerializeArray(T* data, uint32_t count, uint32_t stride)                                     \
    {                                                                                                                  \
        return EachElement(this, data, count, stride);                                                                 \
    }
TYPED_STREAM_ARRAY(char)
TYPED_STREAM_ARRAY(bool)
TYPED_STREAM_ARRAY(double)
TYPED_STREAM_ARRAY(float)
TYPED_STREAM_ARRAY(uint64_t)
TYPED_STREAM_ARRAY(int64_t)
TYPED_STREAM_ARRAY(uint32_t)
TYPED_STREAM_ARRAY(int32_t)
TYPED_STREAM_ARRAY(uint16_t)
TYPED_STREAM_ARRAY(int16_t)
TYPED_STREAM_ARRAY(uint8_t)
TYPED_STREAM_ARRAY(int8_t)
#undef TYPED_STREAM_ARRAY

void TypedBlockReader::Tell(uint32_t type, uint32_t count)
{
    // Runs before the read, so the position is where the data begins.
    if (m_pListener)
        m_pListener->OnData(m_pReader->GetPosition(), type, count);
}

bool TypedBlockReader::Element(void* element, uint32_t size, uint32_t type)
{
    Tell(type, 1);
    // Only the width matters for reading: a float and a 32-bit integer are the same four bytes.
    // The type code serves the listener alone.
    switch (size)
    {
    case 1:
        return m_pReader->ReadByte(element);
    case 2:
        return m_pReader->Read16(element);
    case 4:
        return m_pReader->Read32(element);
    default:
        return m_pReader->Read64(element);
    }
}

uint32_t TypedBlockReader::Array(void* data, uint32_t count, uint32_t stride, uint32_t size, uint32_t type)
{
    Tell(type, count);
    switch (size)
    {
    case 1:
        return m_pReader->ReadArray8(data, count, stride);
    case 2:
        return m_pReader->ReadArray16(data, count, stride);
    case 4:
        return m_pReader->ReadArray32(data, count, stride);
    // The widths passed in are 1, 2, 4 and 8, so this case is the 8-byte one.
    default:
        return m_pReader->ReadArray64(data, count, stride);
    }
}

// Defines the array and the single form for one type, taking the width from sizeof. bool is left
// out because its bytes need converting after the read.
#define TYPED_READER(T, code)                                                                                          \
    uint32_t TypedBlockReader::SerializeArray(T* data, uint32_t count, uint32_t stride)                                \
    {                                                                                                                  \
        return Array(data, count, stride, sizeof(T), code);                                                            \
    }                                                                                                                  \
    bool TypedBlockReader::Serialize(T* element)                                                                       \
    {                                                                                                                  \
        return Element(element, sizeof(T), code);                                                                      \
    }
TYPED_READER(char, Type_Char)
TYPED_READER(double, Type_Double)
TYPED_READER(float, Type_Float)
TYPED_READER(uint64_t, Type_UInt64)
TYPED_READER(int64_t, Type_Int64)
TYPED_READER(uint32_t, Type_UInt32)
TYPED_READER(int32_t, Type_Int32)
TYPED_READER(uint16_t, Type_UInt16)
TYPED_READER(int16_t, Type_Int16)
TYPED_READER(uint8_t, Type_UInt8)
TYPED_READER(int8_t, Type_Int8)
#undef TYPED_READER

uint32_t TypedBlockReader::SerializeArray(bool* data, uint32_t count, uint32_t stride)
{
    // Read as bytes, then made valid booleans.
    const uint32_t read = Array(data, count, stride, 1, Type_Bool);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(data);
    // Only the elements reported as read are converted; the rest of the array is not touched.
    for (uint32_t i = 0; i < read; ++i)
    {
        // Accessed as a byte, since using a bool that holds anything but 0 or 1 is undefined. A
        // stored 0x80 becomes 1.
        uint8_t& byte = bytes[uint64_t(i) * stride];
        byte = byte != 0;
    }
    return read;
}

bool TypedBlockReader::Serialize(bool* element)
{
    // Starts at 0 so that the output gets a defined value even when the read stores nothing.
    uint8_t byte = 0;
    const bool ok = Element(&byte, 1, Type_Bool);
    *element = byte != 0;
    return ok;
}

// Sections exist for the listener only: nothing is read and the position does not change.
void TypedBlockReader::BeginSection(uint32_t argument)
{
    if (m_pListener)
        m_pListener->BeginSection(argument);
}

void TypedBlockReader::EndSection()
{
    if (m_pListener)
        m_pListener->EndSection();
}

// Resets the listener, not the block reader, whose position stays where it is.
void TypedBlockReader::Reset()
{
    if (m_pListener)
        m_pListener->Reset();
}
