/*
 * Serves a sound held in memory as a byte source. GetData copies from the current position, warns
 * when the bytes left fall to half a stream buffer, and answers the end together with the last
 * bytes. Rebind rewinds the node onto another resource's data.
 */
#include <cstring>

#include "Sources.h"

namespace
{
// Half the descriptor's stream buffer size; the default size stands for its
// bytes, so that data in memory tells its end is near as a stream does (a
// theme voice needs that to queue the element that follows).
uint32_t NearEndMark(const SndSourceDesc* desc)
{
    const int32_t size =
        desc->lStreamBuffer == SND_C_StreamBufferDefault ? SND_C_StreamBufferDefaultBytes : desc->lStreamBuffer;
    // 0x8000 is one half in 16.16, so 40000 gives 20000. A mark of 0 turns the warning off, as
    // GetData tests it only with bytes left over.
    const SndReal mark = SND_fn_rMulRealRealSnd(size, 0x8000);
    return mark > 0 ? uint32_t(mark) : 0;
}
} // namespace

SMemory::SMemory(const SndSourceDesc* desc, SndToolResource* owner)
{
    m_pOwner = owner;
    SetCodedFormat(owner);
    m_stDesc = *desc;
    m_ulNearEndMark = NearEndMark(desc);
}

int32_t SMemory::Rebind(const SndSourceDesc* desc, SndToolResource* resource)
{
    Reset();
    m_pOwner = resource;
    SetCodedFormat(resource);
    m_stDesc = *desc;
    m_ulPosition = 0;
    m_bNearEnd = 0;
    m_ulNearEndMark = NearEndMark(desc);
    return 1;
}

// With 1000 bytes of data, 1000 is taken as it is, 1001 to 1500 are cut to 1000, and from 1501 the
// seek is reported and the position kept.
void SMemory::SeekByte(uint32_t bytes)
{
    const uint64_t size = m_stDesc.ulDataSize;
    if (bytes <= size)
    {
        m_ulPosition = bytes;
        m_ulState = SND_C_NodePlaying;
    }
    else if (bytes <= size + 500)
        m_ulPosition = uint32_t(size);
    else
        SND_fn_vDisplayError(0, "SMemory::SetPosByte() -> A position is requested that is out of memory resource range.");
}

SndReal SMemory::GetBytePosition()
{
    return m_ulState == SND_C_NodeFinished ? SND_C_EndedTime : SndReal(m_ulPosition);
}

int32_t SMemory::GetData(MixBlock* block, uint32_t* delivered, ToolNode*)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    const uint32_t size = m_stDesc.ulDataSize;
    const uint32_t left = m_ulPosition < size ? size - m_ulPosition : 0;
    const uint32_t n = block->ulFrames;
    const uint32_t copy = n < left ? n : left;
    const uint8_t* data = m_stDesc.GetData();
    if (copy && data)
        std::memcpy(block->pvData, data + m_ulPosition, copy);
    m_ulPosition += copy;
    *delivered = copy;
    // A request for exactly the bytes left falls through to the end. With 1000 bytes, a mark of
    // 300 and requests of 400, the answers are data, near end, end.
    if (copy == n && copy < left)
    {
        if (!m_bNearEnd && left - copy <= m_ulNearEndMark)
        {
            m_bNearEnd = 1;
            return SND_C_NodeNearEnd;
        }
        return SND_C_NodeData;
    }
    m_ulState = SND_C_NodeFinished;
    return SND_C_NodeEndReached;
}
