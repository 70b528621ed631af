/*
 * Moves bytes between callers and blocks that a BlockProvider hands out one at a time, for writing
 * and for reading. A non-null m_pBlock means there is a current block, which then has at least one
 * byte between m_pCursor and m_pEnd. Both directions keep this rule by releasing a block as soon
 * as it is full or used up, and by asking for the next one only when more bytes are due.
 */
#include "BlockStream.h"

#include <cstdio>
#include <cstring>

void BlockProvider::Flush(void*, uint8_t*) {}

// ---------------------------------------------------------------------------
// Both directions

bool BlockStream::NextBlock()
{
    // Cleared first, so that a provider which fills in nothing reads as the end of the stream.
    m_pBlock = nullptr;
    m_pCursor = m_pEnd = nullptr;
    m_pProvider->GetBlock(m_ul_Position, &m_pBlock, &m_pCursor, &m_pEnd);
    if (m_pBlock && m_pCursor && m_pEnd > m_pCursor)
        return true;
    // A provider without room ends the stream.
    if (m_pBlock)
        m_pProvider->ReleaseBlock(m_pBlock);
    m_pBlock = nullptr;
    m_pCursor = m_pEnd = nullptr;
    return false;
}

void BlockStream::ReleaseBlock()
{
    // The member is cleared before the provider is called. The cursor and end keep their old
    // values, so m_pBlock alone tells whether they count.
    void* block = m_pBlock;
    m_pBlock = nullptr;
    m_pProvider->ReleaseBlock(block);
}

// ---------------------------------------------------------------------------
// Writer

BlockWriter::~BlockWriter()
{
    Flush();
}


uint32_t BlockWriter::Write(const void* source, uint32_t length)
{
    const uint8_t* from = static_cast<const uint8_t*>(source);
    uint32_t done = 0;
    if (length == 0)
        return 0;
    if (!m_pBlock && !NextBlock())
        return 0;
    for (;;)
    {
        const uint32_t room = static_cast<uint32_t>(m_pEnd - m_pCursor);
        const uint32_t rest = length - done;
        // Strictly less: a request that exactly fills the block takes the path below. With 10
        // bytes of room, a write of 4 stays in the block, while a write of 10 fills and releases
        // it without asking for another.
        if (rest < room)
        {
            std::memcpy(m_pCursor, from + done, rest);
            m_pCursor += rest;
            m_ul_Position += rest;
            return length;
        }
        // Fill the block and hand it back; a block ending with the request goes at once.
        std::memcpy(m_pCursor, from + done, room);
        m_pCursor += room;
        m_ul_Position += room;
        done += room;
        ReleaseBlock();
        if (done == length)
            return length;
        if (!NextBlock())
            return done;
    }
}

uint32_t BlockWriter::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const uint32_t written = VPrintf(format, args);
    va_end(args);
    return written;
}

uint32_t BlockWriter::VPrintf(const char* format, va_list args)
{
    char buffer[2048];
    // vsnprintf returns the length the text needs without its 0: 2047 characters fit and go out
    // without a terminator, 2048 count as too long.
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    buffer[sizeof(buffer) - 1] = 0;
    // A text that does not fit is written as the whole buffer (its last byte 0).
    const uint32_t length =
        (n < 0 || n >= static_cast<int>(sizeof(buffer))) ? sizeof(buffer) : static_cast<uint32_t>(n);
    return Write(buffer, length);
}

void BlockWriter::Flush()
{
    // The provider's Flush takes the place of ReleaseBlock here, so it must be finished with the
    // block when it returns. Without m_b_FlushPartial the block stays current and later writes go
    // on filling it.
    if (m_pBlock && m_pProvider->m_b_FlushPartial)
    {
        m_pProvider->Flush(m_pBlock, m_pCursor);
        m_pBlock = nullptr;
        m_pCursor = m_pEnd = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Reader

BlockReader::~BlockReader()
{
    // Only a block read in part is still held; one read to its end has gone back already.
    if (m_pBlock)
        ReleaseBlock();
}


uint32_t BlockReader::Read(void* destination, uint32_t length)
{
    uint8_t* to = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    if (length == 0)
        return 0;
    if (!m_pBlock && !NextBlock())
        return 0;
    for (;;)
    {
        const uint32_t left = static_cast<uint32_t>(m_pEnd - m_pCursor);
        const uint32_t rest = length - done;
        if (rest < left)
        {
            std::memcpy(to + done, m_pCursor, rest);
            m_pCursor += rest;
            m_ul_Position += rest;
            return length;
        }
        std::memcpy(to + done, m_pCursor, left);
        m_pCursor += left;
        m_ul_Position += left;
        done += left;
        ReleaseBlock();
        if (done == length)
            return length;
        if (!NextBlock())
            return done;
    }
}

bool BlockReader::ReadSmall(void* destination, uint32_t size)
{
    if (!m_pBlock && !NextBlock())
        return false;
    const uint32_t left = static_cast<uint32_t>(m_pEnd - m_pCursor);
    if (left >= size)
    {
        std::memcpy(destination, m_pCursor, size);
        m_pCursor += size;
        m_ul_Position += size;
        if (left == size)
            ReleaseBlock();
        return true;
    }
    // Across the end of the block, byte by byte.
    uint8_t* to = static_cast<uint8_t*>(destination);
    // With 3 bytes left, a 4-byte read takes 3 here, releases the block and takes the last from
    // the next one. If there is no next block, those 3 bytes are consumed all the same and the
    // position stays past them.
    for (uint32_t i = 0; i < size; ++i)
    {
        if (!m_pBlock && !NextBlock())
            return false;
        to[i] = *m_pCursor++;
        ++m_ul_Position;
        if (m_pCursor == m_pEnd)
            ReleaseBlock();
    }
    return true;
}

bool BlockReader::ReadByte(void* destination)
{
    return ReadSmall(destination, 1);
}

bool BlockReader::Read16(void* destination)
{
    return ReadSmall(destination, 2);
}

bool BlockReader::Read32(void* destination)
{
    return ReadSmall(destination, 4);
}

bool BlockReader::Read64(void* destination)
{
    return ReadSmall(destination, 8);
}

uint32_t BlockReader::ReadArray(void* destination, uint32_t count, uint32_t stride, uint32_t size)
{
    uint8_t* to = static_cast<uint8_t*>(destination);
    if (stride == size)
    {
        // Packed: one copy. A count whose byte size does not fit is read in
        // whole-element pieces.
        uint32_t done = 0;
        while (done < count)
        {
            // The byte count must fit in 32 bits: with 8-byte elements a piece is at most
            // 536870911 of them.
            const uint32_t piece = (count - done) < 0xFFFFFFFFu / size ? count - done : 0xFFFFFFFFu / size;
            const uint32_t bytes = Read(to + static_cast<size_t>(done) * size, piece * size);
            // The division drops an element that was cut short, though the stream position has
            // moved past its bytes.
            done += bytes / size;
            if (bytes != piece * size)
                break;
        }
        return done;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (Read(to + static_cast<size_t>(i) * stride, size) != size)
            return i;
    return count;
}

uint32_t BlockReader::ReadArray8(void* destination, uint32_t count, uint32_t stride)
{
    return ReadArray(destination, count, stride, 1);
}

uint32_t BlockReader::ReadArray16(void* destination, uint32_t count, uint32_t stride)
{
    return ReadArray(destination, count, stride, 2);
}

uint32_t BlockReader::ReadArray32(void* destination, uint32_t count, uint32_t stride)
{
    return ReadArray(destination, count, stride, 4);
}

uint32_t BlockReader::ReadArray64(void* destination, uint32_t count, uint32_t stride)
{
    return ReadArray(destination, count, stride, 8);
}
