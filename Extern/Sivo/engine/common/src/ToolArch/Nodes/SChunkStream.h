// The MultiTrack chunk stream: sits between a voice's source and its tracks'
// decoders. It reads fixed-size chunks, each holding a piece of every track,
// into a ring of buffers and serves each decoder only its own track's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SingleInputNode.h"

class SChunkStream : public SingleInputNode
{
public:
    explicit SChunkStream(uint32_t tracks);
    int32_t AcceptsFormat(const SndFormat*) override { return 1; }
    SndReal GetBytePosition() override;
    int32_t GetData(MixBlock* block, uint32_t* delivered, ToolNode* caller) override;
    void Reset() override;

    // Below 2 fails; clears the consumers and the ring.
    int32_t SetTrackCount(uint32_t n);
    int32_t RegisterTrack(ToolNode* decoder, uint32_t track);
    void UnregisterTrack(ToolNode* decoder);
    void ClearTracks();
    void SetReadAhead(uint32_t bytes) { m_ulReadAhead = bytes; }
    uint32_t GetRingSize() const { return m_ulRingSize; }
    // Chunks read from the source so far.
    uint32_t GetChunksRead() const { return m_ulChunksRead; }

private:
    struct Span
    {
        uint32_t ulStart, ulRead, ulEnd;
    };
    int32_t Initialise();
    int32_t ReadPiece(uint8_t* buffer, uint32_t need);
    int32_t LoadChunk(uint32_t ring, const char* problem);
    bool CheckChunk(uint32_t ring);
    uint32_t ChunkId(uint32_t ring) const;
    Span& SpanOf(uint32_t ring, uint32_t track) { return m_aSpans[std::size_t(ring) * m_ulTracks + track]; }
    void Fail();
    void ClearRing();

    std::vector<ToolNode*> m_aConsumers;
    uint32_t m_bRingReady = 0;
    uint32_t m_ulInitStep = 0; // 0 header, 1 track table, 2 ring, 3 done
    uint32_t m_bFailed = 0;
    uint32_t m_ulRingSize = 0;
    std::vector<uint8_t> m_aRing;
    std::vector<Span> m_aSpans;
    std::vector<uint32_t> m_aCurrent;  // per track: its ring buffer
    std::vector<uint32_t> m_aFinished; // per track
    uint32_t m_ulTracks = 0;
    uint32_t m_ulReadAhead = 0;
    uint32_t m_ulPosition = 0;
    int32_t m_lWaitingTrack = -1;
    uint32_t m_bStarvedRead = 0;
    uint32_t m_bNearEnd = 0;
    uint32_t m_bFirstChunk = 1;
    uint32_t m_aulHeader[8] = {};
    std::vector<uint8_t> m_aTable;
    std::vector<uint32_t> m_aInitialStart, m_aInitialSize, m_aInitialDone;
    uint32_t m_ulHave = 0; // bytes of the piece being read
    uint32_t m_ulChunksRead = 0;
};

int32_t CreateChunkStream(SChunkStream** out, uint32_t tracks);
