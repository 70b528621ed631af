// How far ahead of DirectSound's write cursor the renderer keeps the tool
// buffer filled: the lead follows the cursor's observed step and jitter, never
// below 75 ms, and an overtaken write offset restarts 1024-aligned at the
// cursor. Pure arithmetic on byte offsets modulo the tool buffer's size.
#pragma once

#include <cstdint>

#define RD_C_BlockBytes 1024u

struct RDRoundPlan
{
    bool bLag;              // the driver passed data not yet written
    uint32_t ulWriteOffset; // where the blocks go (tool buffer and ring)
    uint32_t ulBlocks;      // 0: nothing to do this round
};

class RDToolPacing
{
public:
    void Reset(uint32_t size, float bytesPerSecond);
    // One round's decision from the play and write cursors.
    RDRoundPlan Plan(uint32_t play, uint32_t write);
    // The planned blocks were written.
    void Commit(uint32_t blocks);

    uint32_t m_ulSize = 0;
    float m_fBytesPerSecond = 0;
    uint32_t m_ulNextWrite = 0;
    uint32_t m_ulLastWriteCursor = 0;
    uint32_t m_ulLead = 0;
    uint32_t m_ulLastStep = 0;
    uint32_t m_ulLastStepWrapped = 0;
    uint32_t m_ulRoundsSinceGrowth = 0;
    float m_fAverageStep = 0;
    float m_fAverageJitter = 0;
    // The ring that mirrors the tool buffer: where blocks are produced and up
    // to where they were copied.
    uint32_t m_ulMixOffset = 0;
    uint32_t m_ulCopiedOffset = 0;
    uint32_t m_ulRingDistance = 0;
    uint32_t m_ulLatency = 0;

private:
    uint32_t Wrap(int64_t v) const;
};
