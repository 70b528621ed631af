/*
 * Decides, from the play and write cursors of a looping sound buffer, where the next 1024-byte
 * blocks go and how many are due. Reset starts the bookkeeping for one buffer size, Plan turns a
 * pair of cursors into an offset and a block count, and Commit moves the offset on once those
 * blocks are in the buffer. Plan changes the averages and the lead as it runs, so it is called
 * once per round.
 */
#include "RDPacing.h"

#include <cmath>
#include <cstdio>

#include "Win32.h"

void RDToolPacing::Reset(uint32_t size, float bytesPerSecond)
{
    *this = RDToolPacing();
    m_ulSize = size;
    m_fBytesPerSecond = bytesPerSecond;
}

uint32_t RDToolPacing::Wrap(int64_t v) const
{
    // The second modulo lifts negative differences into range: with size 10000, -300 becomes 9700.
    // The size must not be 0.
    const int64_t size = m_ulSize;
    return static_cast<uint32_t>(((v % size) + size) % size);
}

RDRoundPlan RDToolPacing::Plan(uint32_t play, uint32_t write)
{
    RDRoundPlan plan{false, m_ulNextWrite, 0};
    if (m_ulSize == 0 || write == m_ulLastWriteCursor)
        return plan;
    const int64_t size = m_ulSize;
    const uint32_t gap = Wrap(int64_t(write) - play);

    const uint32_t step = Wrap(int64_t(write) - m_ulLastWriteCursor);
    m_ulLastStep = step;
    m_ulLastStepWrapped = step;
    // An average of 0 means no sample yet, so the first step is taken whole; later ones weigh 2%.
    m_fAverageStep = (m_fAverageStep == 0) ? float(step) : 0.98f * m_fAverageStep + 0.02f * float(step);
    const float jitter = std::fabs(float(step) - float(static_cast<int64_t>(m_fAverageStep)));
    m_fAverageJitter = (m_fAverageJitter == 0) ? jitter : 0.98f * m_fAverageJitter + 0.02f * jitter;
    ++m_ulRoundsSinceGrowth;

    // Has the write cursor moved onto or over the next write offset? Measured
    // from the last cursor, so that a cursor wrapping past the buffer's end is
    // seen, and data that ended at the last cursor counts as overtaken.
    const uint32_t toNext = Wrap(int64_t(m_ulNextWrite) - m_ulLastWriteCursor);
    // With size 10000, last cursor 9000, next write 500 and cursor 800, step is 1800 and toNext
    // 1500: a lag. After Reset toNext is 0, so the first moved cursor also counts as one and sets
    // the starting offset.
    plan.bLag = toNext <= step;
    m_ulLastWriteCursor = write;

    const float target = 3.0f * m_fAverageStep + 5.0f * m_fAverageJitter;
    if (float(m_ulLead) < target)
        m_ulLead = static_cast<uint32_t>(target);
    if (m_ulLead < step)
    {
        m_ulLead = step;
        m_ulRoundsSinceGrowth = 0;
    }
    const float floor = 0.075f * m_fBytesPerSecond;
    if (float(m_ulLead) < floor)
        m_ulLead = static_cast<uint32_t>(floor);
    if (m_ulLead > m_ulSize - gap)
        m_ulLead = m_ulSize - gap;
    // After 1000 rounds in which no step exceeded the lead, a lead above the target drops back to
    // it.
    if (m_ulRoundsSinceGrowth > 1000)
    {
        if (float(m_ulLead) > target)
            m_ulLead = static_cast<uint32_t>(target);
        m_ulRoundsSinceGrowth = 0;
    }

    int64_t queued;
    if (plan.bLag)
    {
        char line[128];
        std::snprintf(line, sizeof(line), "Lag in RDSound3D tool buffer Driver:%d, Renderer:%d\n",
                      static_cast<int32_t>(step), static_cast<int32_t>(m_ulLead));
        OutputDebugStringA(line);
        const uint32_t aligned = Wrap(write - write % RD_C_BlockBytes);
        m_ulNextWrite = m_ulMixOffset = m_ulCopiedOffset = m_ulLastWriteCursor = aligned;
        queued = 0;
    }
    else
        queued = Wrap(int64_t(m_ulCopiedOffset) - write);
    plan.ulWriteOffset = m_ulNextWrite;

    const int64_t wanted = int64_t(m_ulLead) - queued;
    if (wanted < 0)
        return plan;
    int64_t blocks = wanted / RD_C_BlockBytes;
    if (blocks < 1)
        blocks = 1;
    // Free space runs from the end of the queued data round to the play cursor; going further
    // would overwrite sound not yet played.
    const int64_t room = size - queued - gap;
    if (blocks * RD_C_BlockBytes > room)
        blocks = room > 0 ? room / RD_C_BlockBytes : 0;
    plan.ulBlocks = static_cast<uint32_t>(blocks);
    return plan;
}

void RDToolPacing::Commit(uint32_t blocks)
{
    m_ulNextWrite = m_ulCopiedOffset = Wrap(int64_t(m_ulNextWrite) + int64_t(blocks) * RD_C_BlockBytes);
    m_ulRingDistance = Wrap(int64_t(m_ulMixOffset) - m_ulCopiedOffset);
}
