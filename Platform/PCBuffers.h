// The byte buffers that carry a profile's chunks: written in order, read
// with bounds; numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PCWriteBuffer
{
public:
    // Grows with room to spare so that a chunk's many small appends do not
    // each reallocate.
    void Append(const void* data, size_t size);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void F32(float v);
    // Empties the buffer and keeps its block.
    void Clear() { m_auc_Bytes.clear(); }
    // Frees the block.
    void Release() { std::vector<uint8_t>().swap(m_auc_Bytes); }
    const uint8_t* GetData() const { return m_auc_Bytes.data(); }
    size_t GetSize() const { return m_auc_Bytes.size(); }

    std::vector<uint8_t> m_auc_Bytes;
};

class PCReadBuffer
{
public:
    PCReadBuffer() = default;
    PCReadBuffer(const void* data, size_t size) { Assign(data, size); }
    // Replaces the content (reallocating only when it grows past the block)
    // and reads again from the start.
    void Assign(const void* data, size_t size);
    // False, with nothing copied and the position kept, when fewer than size
    // bytes remain; reading 0 bytes always succeeds.
    bool Read(void* destination, size_t size);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool F32(float& v);
    bool AtEnd() const { return m_ul_Pos == m_ul_Size; }
    size_t GetSize() const { return m_ul_Size; }
    size_t GetPosition() const { return m_ul_Pos; }

private:
    std::vector<uint8_t> m_auc_Data;
    size_t m_ul_Size = 0;
    size_t m_ul_Pos = 0;
};

// The names the settings code first gave these buffers.
using PCChunkWriter = PCWriteBuffer;
using PCChunkReader = PCReadBuffer;
