/*
 * Splits one interleaved source into byte streams that several decoders pull at their own pace.
 * Early GetData calls run Initialise, which reads a header and a table with the opening bytes of
 * the tracks, then sizes the ring. A track gets its opening bytes first, then its spans of the
 * ring's chunks. Whichever track first needs a chunk loads it through LoadChunk, and the others
 * find it there. When the source starves, the call takes back what it served, and only that track
 * may go on until the chunk is whole. Decoders must be registered beforehand, since GetData knows
 * its track by the caller.
 */
#include "SChunkStream.h"

#include <cstring>

#include "Sources.h"
#include "sndwin.h"

namespace
{
// Streams that start together take turns: while one is setting up after a
// starved read, the others wait a few calls.
uint32_t g_ulInitThrottle = 0;

constexpr uint32_t kHeaderBytes = 32;
constexpr uint32_t kChunkType = 3;
// Header sizes above 4 MiB for a chunk or for the table are refused; the ring is only made
// shorter, to stay within 64 MiB.
constexpr uint32_t kMaxChunk = 1u << 22;
constexpr uint32_t kMaxTable = 1u << 22;
constexpr uint32_t kMaxRingBytes = 1u << 26;

enum HeaderWord
{
    kVersion = 0,
    kTracks,
    kWord2,
    kLastId,
    kChunkHeader,
    kChunkSize,
    kTrackBytes,
    kTableSize,
};

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

int32_t CreateChunkStream(SChunkStream** out, uint32_t tracks)
{
    *out = nullptr;
    if (tracks == 0)
        return -1;
    *out = new SChunkStream(tracks);
    return 0;
}

SChunkStream::SChunkStream(uint32_t tracks)
{
    m_stFormat = {SND_C_KindCoded, 16, 1, 0};
    m_ulTracks = tracks;
    m_aConsumers.assign(tracks, nullptr);
    ClearRing();
}

void SChunkStream::Reset()
{
    ToolNode::Reset();
    ClearRing();
}

// Returns to step 0, so the next bytes taken from the source must be a header again. The
// registered decoders and the read-ahead are kept.
void SChunkStream::ClearRing()
{
    m_bRingReady = 0;
    m_ulInitStep = 0;
    m_bFailed = 0;
    m_ulRingSize = 0;
    m_aRing.clear();
    m_aSpans.clear();
    m_aCurrent.assign(m_ulTracks, 0);
    m_aFinished.assign(m_ulTracks, 0);
    m_ulPosition = 0;
    m_lWaitingTrack = -1;
    m_bStarvedRead = 0;
    m_bNearEnd = 0;
    m_bFirstChunk = 1;
    m_aTable.clear();
    m_aInitialStart.assign(m_ulTracks, 0);
    m_aInitialSize.assign(m_ulTracks, 0);
    m_aInitialDone.assign(m_ulTracks, 0);
    m_ulHave = 0;
    m_ulChunksRead = 0;
}

int32_t SChunkStream::SetTrackCount(uint32_t n)
{
    if (n < 2)
        return -1;
    m_ulTracks = n;
    m_aConsumers.assign(n, nullptr);
    ClearRing();
    return 0;
}

int32_t SChunkStream::RegisterTrack(ToolNode* decoder, uint32_t track)
{
    if (!decoder || track >= m_ulTracks || m_aConsumers[track])
        return -1;
    m_aConsumers[track] = decoder;
    return 0;
}

void SChunkStream::UnregisterTrack(ToolNode* decoder)
{
    for (ToolNode*& c : m_aConsumers)
        if (c == decoder)
            c = nullptr;
}

void SChunkStream::ClearTracks()
{
    m_aConsumers.assign(m_ulTracks, nullptr);
}

SndReal SChunkStream::GetBytePosition()
{
    if (m_pInput && m_pInput->IsFinished())
        return SND_C_EndedTime;
    // Counts only track 0's bytes from chunks; the opening bytes from the table are not included.
    return SndReal(m_ulPosition);
}

void SChunkStream::Fail()
{
    // GetData tests m_bFailed before the finished state, so later calls answer an error until
    // ClearRing. The throttle is shared by all chunk streams and is released for the others.
    m_bFailed = 1;
    m_ulState = SND_C_NodeFinished;
    g_ulInitThrottle = 0;
}

// Reads into `buffer` until `need` bytes are there (m_ulHave counts them
// across calls) or the source answers anything but 0 and 5.
int32_t SChunkStream::ReadPiece(uint8_t* buffer, uint32_t need)
{
    int32_t answer = SND_C_NodeData;
    while (m_ulHave < need)
    {
        MixBlock block{need - m_ulHave, buffer + m_ulHave};
        uint32_t got = 0;
        answer = m_pInput->GetData(&block, &got, this);
        if (got > need - m_ulHave)
            got = need - m_ulHave;
        m_ulHave += got;
        if (answer == SND_C_NodeNearEnd)
            m_bNearEnd = 1;
        // Data answered with no bytes also ends the loop, which would otherwise spin. Callers
        // detect a short piece by m_ulHave, not by the answer.
        if ((answer != SND_C_NodeData && answer != SND_C_NodeNearEnd) || got == 0)
            break;
    }
    return answer;
}

int32_t SChunkStream::Initialise()
{
    // A starved setup leaves the throttle at 1 and each refused call adds one. With 4 tracks,
    // three calls are starved (2, 3, then 4, which resets it to 0) and the fourth goes on.
    if (g_ulInitThrottle)
    {
        if (++g_ulInitThrottle >= m_ulTracks)
            g_ulInitThrottle = 0;
        return SND_C_NodeStarved;
    }
    g_ulInitThrottle = 1;
    const auto readFailed = [&](int32_t answer) {
        if (answer == SND_C_NodeStarved)
            return int32_t(SND_C_NodeStarved);
        SND_fn_vDisplayError(8, "Initialize : Problem getting data from source!");
        g_ulInitThrottle = 0;
        return int32_t(SND_C_NodeError);
    };
    const auto mismatch = [&] {
        SND_fn_vDisplayError(13, "You have an old MultiTrack version. Rebuild your MultiTrack files!");
        Fail();
        return int32_t(SND_C_NodeError);
    };
    if (m_ulInitStep == 0)
    {
        uint8_t header[kHeaderBytes];
        // The header is gathered in a member because a starved read resumes on a later call, where
        // a local buffer would have lost its part; resizing to the same size keeps the bytes.
        m_aTable.resize(kHeaderBytes);
        const int32_t answer = ReadPiece(m_aTable.data(), kHeaderBytes);
        if (m_ulHave < kHeaderBytes)
        {
            if (answer == SND_C_NodeStarved || answer == SND_C_NodeError)
                return readFailed(answer);
            return mismatch();
        }
        std::memcpy(header, m_aTable.data(), kHeaderBytes);
        m_ulHave = 0;
        for (int i = 0; i < 8; ++i)
            m_aulHeader[i] = Le32(header + 4 * i);
        const uint32_t* h = m_aulHeader;
        // The chunk header must be exactly 12 bytes plus one size word per track, 20 for 2 tracks,
        // because CheckChunk reads the sizes at those offsets.
        if (h[kVersion] != 4 || h[kTracks] != m_ulTracks || h[kWord2] <= 32 || h[kLastId] == 0 ||
            h[kChunkHeader] != 12 + 4 * m_ulTracks || h[kChunkSize] == 0 || h[kTrackBytes] == 0 ||
            h[kTableSize] == 0 || h[kChunkSize] < h[kChunkHeader] || h[kChunkSize] > kMaxChunk ||
            h[kTableSize] < 4 * m_ulTracks || h[kTableSize] > kMaxTable)
            return mismatch();
        m_ulInitStep = 1;
    }
    if (m_ulInitStep == 1)
    {
        const uint32_t size = m_aulHeader[kTableSize];
        m_aTable.resize(size);
        const int32_t answer = ReadPiece(m_aTable.data(), size);
        if (m_ulHave < size)
        {
            if (answer == SND_C_NodeStarved || answer == SND_C_NodeError)
                return readFailed(answer);
            return mismatch();
        }
        m_ulHave = 0;
        // The table starts with one size per track, and the opening bytes follow back to back:
        // sizes 100 and 60 for 2 tracks give starts 8 and 108 and an end of 168, which must fit in
        // the table.
        uint64_t at = 4ull * m_ulTracks;
        for (uint32_t t = 0; t < m_ulTracks; ++t)
        {
            const uint32_t bytes = Le32(m_aTable.data() + 4 * t);
            m_aInitialStart[t] = uint32_t(at);
            m_aInitialSize[t] = bytes;
            m_aInitialDone[t] = bytes == 0;
            at += bytes;
        }
        if (at > size)
            return mismatch();
        m_ulInitStep = 2;
    }
    const uint32_t per = m_aulHeader[kTrackBytes];
    // Two buffers for each whole or partial kTrackBytes of read-ahead: 10000 bytes with 4096 per
    // track give 2 * 2 + 2 = 6.
    uint64_t ring = 2ull * (m_ulReadAhead / per) + (m_ulReadAhead % per ? 2 : 0);
    if (ring < 2)
        ring = 2;
    while (ring > 2 && ring * m_aulHeader[kChunkSize] > kMaxRingBytes)
        --ring;
    m_ulRingSize = uint32_t(ring);
    m_aRing.assign(size_t(m_ulRingSize) * m_aulHeader[kChunkSize], 0);
    m_aSpans.assign(size_t(m_ulRingSize) * m_ulTracks, Span{0, 0, 0});
    m_bRingReady = 1;
    m_ulInitStep = 3;
    g_ulInitThrottle = 0;
    return SND_C_NodeData;
}

uint32_t SChunkStream::ChunkId(uint32_t ring) const
{
    return Le32(m_aRing.data() + size_t(ring) * m_aulHeader[kChunkSize]);
}

// Turns the track sizes in a chunk into spans, as offsets from the chunk's start. Pieces that run
// past the chunk fail here, because GetData copies by these offsets without checking them again.
bool SChunkStream::CheckChunk(uint32_t ring)
{
    const uint8_t* chunk = m_aRing.data() + size_t(ring) * m_aulHeader[kChunkSize];
    if (Le32(chunk + 8) != kChunkType)
        return false;
    uint64_t at = m_aulHeader[kChunkHeader];
    for (uint32_t t = 0; t < m_ulTracks; ++t)
    {
        const uint32_t bytes = Le32(chunk + 12 + 4 * t);
        SpanOf(ring, t) = {uint32_t(at), uint32_t(at), uint32_t(at + bytes)};
        at += bytes;
        if (at > m_aulHeader[kChunkSize])
            return false;
    }
    return true;
}

int32_t SChunkStream::LoadChunk(uint32_t ring, const char* problem)
{
    const uint32_t size = m_aulHeader[kChunkSize];
    uint8_t* chunk = m_aRing.data() + size_t(ring) * size;
    // After a starved read the chunk goes on filling from m_ulHave, so neither the count nor the
    // part already read may be cleared.
    if (!m_bStarvedRead)
    {
        m_ulHave = 0;
        std::memset(chunk, 0, 12); // no id while it fills
    }
    const int32_t answer = ReadPiece(chunk, size);
    if (m_ulHave < size)
    {
        if (answer == SND_C_NodeStarved)
        {
            m_bStarvedRead = 1;
            return SND_C_NodeStarved;
        }
        // A chunk must come whole, the last one too: a short read that is neither starved nor an
        // error fails the stream.
        m_ulHave = 0;
        m_bStarvedRead = 0;
        if (answer == SND_C_NodeError)
        {
            SND_fn_vDisplayError(8, problem);
            return SND_C_NodeError;
        }
        SND_fn_vDisplayError(8, SND_fn_szTraceSnd("Current chunk (ID = %d) is not valid, invalid data taken from source",
                                                  int(Le32(chunk))));
        Fail();
        return SND_C_NodeError;
    }
    m_ulHave = 0;
    m_bStarvedRead = 0;
    m_lWaitingTrack = -1;
    ++m_ulChunksRead;
    const uint32_t id = Le32(chunk);
    if (!CheckChunk(ring))
    {
        SND_fn_vDisplayError(8, SND_fn_szTraceSnd("Current chunk (ID = %d) is not valid, invalid data taken from source",
                                                  int(id)));
        // CheckChunk may have written spans that run past the chunk before it failed, so all are
        // emptied.
        for (uint32_t t = 0; t < m_ulTracks; ++t)
            SpanOf(ring, t) = {0, 0, 0};
        Fail();
        return SND_C_NodeError;
    }
    const uint32_t last = m_aulHeader[kLastId];
    // A disagreement between the last id and the source's end is only reported. GetData ends a
    // track by the chunk's id, not by this answer.
    if (id == last && answer != SND_C_NodeEndReached)
        SND_fn_vDisplayError(8, "Problem found with stream source, C_END_OF_STREAM never returned!!");
    else if (answer == SND_C_NodeEndReached && id != last)
        SND_fn_vDisplayError(8, "Incoherency found with Last Chunk ID when getting C_END_OF_STREAM from source");
    return answer;
}

int32_t SChunkStream::GetData(MixBlock* block, uint32_t* delivered, ToolNode* caller)
{
    *delivered = 0;
    if (m_bFailed)
        return SND_C_NodeError;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    uint32_t t = 0;
    // A null caller must match nothing; compared plainly, it would find an unregistered slot.
    while (t < m_ulTracks && (!caller || m_aConsumers[t] != caller))
        ++t;
    if (t == m_ulTracks)
    {
        SND_fn_vDisplayError(8, "Problem associating tracks!");
        return SND_C_NodeError;
    }
    if (!m_pInput)
        return SND_C_NodeError;
    if (m_ulInitStep < 3)
    {
        const int32_t r = Initialise();
        if (r != SND_C_NodeData)
            return r;
    }
    // A half-read chunk belongs to the track that started it. Other tracks wait, even with bytes
    // left in the ring, because m_ulHave can follow only one read.
    if (m_lWaitingTrack >= 0 && uint32_t(m_lWaitingTrack) != t)
        return SND_C_NodeStarved;

    uint8_t* out = static_cast<uint8_t*>(block->pvData);
    const uint32_t n = block->ulFrames;
    uint32_t copied = 0;
    const uint32_t initialStart = m_aInitialStart[t], initialSize = m_aInitialSize[t];
    const uint32_t initialDone = m_aInitialDone[t];
    // A starved call delivers nothing, so opening bytes copied during it must be served again; the
    // values from entry restore them.
    const auto undoInitial = [&] {
        m_aInitialStart[t] = initialStart;
        m_aInitialSize[t] = initialSize;
        m_aInitialDone[t] = initialDone;
    };
    if (!m_aInitialDone[t])
    {
        const uint32_t take = n < m_aInitialSize[t] ? n : m_aInitialSize[t];
        std::memcpy(out, m_aTable.data() + m_aInitialStart[t], take);
        m_aInitialStart[t] += take;
        m_aInitialSize[t] -= take;
        m_aInitialDone[t] = m_aInitialSize[t] == 0;
        copied = take;
        if (copied == n)
        {
            *delivered = copied;
            return SND_C_NodeData;
        }
    }
    if (m_bFirstChunk)
    {
        const int32_t r = LoadChunk(0, "First chunk : Problem getting data from source!");
        if (r == SND_C_NodeStarved || r == SND_C_NodeError)
        {
            undoInitial();
            if (r == SND_C_NodeStarved)
                m_lWaitingTrack = int32_t(t);
            return r;
        }
        m_bFirstChunk = 0;
        m_aCurrent.assign(m_ulTracks, 0);
    }
    const uint32_t last = m_aulHeader[kLastId];
    if (m_aFinished[t])
    {
        *delivered = copied;
        return SND_C_NodeEndReached;
    }

    const uint32_t entryRing = m_aCurrent[t];
    const uint32_t entryRead = SpanOf(entryRing, t).ulRead;
    const uint32_t entryPosition = m_ulPosition;
    uint32_t moves = 0;
    while (copied < n)
    {
        uint32_t& cur = m_aCurrent[t];
        Span& span = SpanOf(cur, t);
        const uint32_t left = span.ulEnd - span.ulRead;
        const uint32_t take = n - copied < left ? n - copied : left;
        std::memcpy(out + copied, m_aRing.data() + size_t(cur) * m_aulHeader[kChunkSize] + span.ulRead, take);
        span.ulRead += take;
        copied += take;
        if (t == 0)
            m_ulPosition += take;
        // Unread bytes mean the request is met. A drained span goes on even then, so that the end
        // is reported together with the last bytes.
        if (span.ulRead < span.ulEnd)
            break;
        if (ChunkId(cur) == last)
        {
            m_aFinished[t] = 1;
            bool all = true;
            for (uint32_t f : m_aFinished)
                all = all && f;
            if (all)
                m_ulState = SND_C_NodeFinished;
            *delivered = copied;
            return SND_C_NodeEndReached;
        }
        const uint32_t next = (cur + 1) % m_ulRingSize;
        // A request larger than the whole ring stops at what it holds.
        if (++moves >= m_ulRingSize)
            break;
        // This relies on ids growing along the stream: a greater id means another track has
        // already loaded the next chunk, a lower one or 0 an old or empty buffer. A starved read
        // must resume even if the new id is already in place.
        if (ChunkId(next) <= ChunkId(cur) || m_bStarvedRead)
        {
            const int32_t r = LoadChunk(next, "GetDataByte : Problem getting data from source!");
            if (r == SND_C_NodeStarved)
            {
                // Give back everything this call took; it is asked again.
                for (uint32_t k = 1, ring = (entryRing + 1) % m_ulRingSize; k <= moves;
                     ++k, ring = (ring + 1) % m_ulRingSize)
                    SpanOf(ring, t).ulRead = SpanOf(ring, t).ulStart;
                // cur refers to m_aCurrent[t], so this puts the track back in its entry buffer.
                // Only there can the span have been partly read before the call, hence the saved
                // offset.
                cur = entryRing;
                SpanOf(entryRing, t).ulRead = entryRead;
                m_ulPosition = entryPosition;
                undoInitial();
                m_lWaitingTrack = int32_t(t);
                return SND_C_NodeStarved;
            }
            if (r == SND_C_NodeError)
            {
                *delivered = copied;
                return SND_C_NodeError;
            }
        }
        cur = next;
    }
    *delivered = copied;
    // Once every track has had its opening bytes the table is freed; m_aInitialDone then keeps
    // GetData from touching it.
    bool allInitial = !m_aTable.empty();
    for (uint32_t d : m_aInitialDone)
        allInitial = allInitial && d;
    if (allInitial)
    {
        m_aTable.clear();
        m_aTable.shrink_to_fit();
    }
    // The near-end mark stays until ClearRing, so other tracks learn of it too, not just the one
    // whose read met it.
    return m_bNearEnd ? SND_C_NodeNearEnd : SND_C_NodeData;
}
