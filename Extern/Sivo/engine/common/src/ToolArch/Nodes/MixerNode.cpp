/*
 * Sums the connected inputs into one block and merges their answers into one. Connections live in
 * a doubly linked list, addressed by key and rendered in the order they were made; each change to
 * the list picks the routine again from the entry count. Render then either lets a single input
 * write straight into the output or mixes several through scratch buffers, and frames beyond the
 * longest delivery are filled with silence. SetFormat has to come before Connect, because inputs
 * are checked against the mixer's own format.
 */
#include "MixerNode.h"

#include <cstring>

#include "MixKernels.h"

int32_t CreateMixer(MixerNode** out, const SndFormat* format)
{
    *out = nullptr;
    MixerNode* node = new MixerNode;
    if (!node->SetFormat(format))
    {
        delete node;
        return -1;
    }
    *out = node;
    return 0;
}

// The caller starts with SND_C_NodeIsPaused, the weakest answer, and feeds in each input's answer
// in turn. Ended, end reached and starved only replace weaker answers, so one input that still
// plays keeps the mixer going: ended, then end reached, then data combine to data. Near end,
// counted and error overwrite whatever stood before.
bool SND_fn_bCombineMixResult(int32_t* combined, int32_t input)
{
    int32_t& c = *combined;
    switch (input)
    {
    case SND_C_NodeData:
    case SND_C_NodeIsPaused:
        if (c != SND_C_NodeNearEnd && c != SND_C_NodeError)
            c = SND_C_NodeData;
        return true;
    case SND_C_NodeEnded:
        if (c == SND_C_NodeIsPaused)
            c = SND_C_NodeEnded;
        return true;
    case SND_C_NodeCounted:
        c = SND_C_NodeData;
        return false;
    case SND_C_NodeEndReached:
        if (c == SND_C_NodeIsPaused || c == SND_C_NodeEnded)
            c = SND_C_NodeEndReached;
        return true;
    case SND_C_NodeNearEnd:
        c = SND_C_NodeNearEnd;
        return true;
    case SND_C_NodeStarved:
        if (c == SND_C_NodeIsPaused)
            c = SND_C_NodeStarved;
        return true;
    // Counts as an end like SND_C_NodeEndReached, but the false result keeps the input's buffer
    // out of the mix.
    case SND_C_NodeSilenceEnd:
        if (c == SND_C_NodeIsPaused || c == SND_C_NodeEnded)
            c = SND_C_NodeEndReached;
        return false;
    case SND_C_NodeSilenceNear:
        c = SND_C_NodeNearEnd;
        return false;
    default:
        c = SND_C_NodeError;
        return false;
    }
}

// Frees the list entries only; the connected nodes are not deleted.
MixerNode::~MixerNode()
{
    while (m_pHead)
    {
        MixerInput* next = m_pHead->pNext;
        delete m_pHead;
        m_pHead = next;
    }
}

// The rate must match too, as nothing here resamples.
int32_t MixerNode::AcceptsFormat(const SndFormat* format)
{
    return format && format->ulKind == m_stFormat.ulKind && format->uwBits == m_stFormat.uwBits &&
                   format->uwChannels == m_stFormat.uwChannels && format->ulRate == m_stFormat.ulRate
               ? 1
               : 0;
}

int32_t MixerNode::SetFormat(const SndFormat* format)
{
    if (!format || format->uwBits != 16 || !ToolNode::SetFormat(format))
        return 0;
    m_ulChannels = format->uwChannels;
    m_ulBytesPerFrame = m_ulChannels * 2;
    return 1;
}

void MixerNode::ChooseRoutine()
{
    // Entries whose node is null still count, so both render routines check for them.
    m_ulRoutine = m_ulInputCount <= 1 ? 1 : m_ulInputCount == 2 ? 2 : 3;
}

int32_t MixerNode::Connect(ToolNode* input)
{
    if (!input)
        return -1;
    SndFormat format;
    input->GetFormat(&format);
    if (!AcceptsFormat(&format))
        return -1;
    // Keys only count up, so the key of a removed input is not handed out again.
    MixerInput* entry = new MixerInput{input, m_lNextKey++, format, nullptr, m_pTail, this};
    if (m_pTail)
        m_pTail->pNext = entry;
    else
        m_pHead = entry;
    m_pTail = entry;
    ++m_ulInputCount;
    ChooseRoutine();
    return entry->lKey;
}

// A null input keeps the entry and its key but leaves it silent until another node is put in.
int32_t MixerNode::Reconnect(ToolNode* input, int32_t key)
{
    for (MixerInput* e = m_pHead; e; e = e->pNext)
        if (e->lKey == key)
        {
            e->pNode = input;
            if (input)
                input->GetFormat(&e->stFormat);
            ChooseRoutine();
            return 1;
        }
    return 0;
}

// Unlinks through whichever pointer refers to the entry: a neighbour's link, or the list's head or
// tail when there is no neighbour on that side.
int32_t MixerNode::Disconnect(int32_t key)
{
    for (MixerInput* e = m_pHead; e; e = e->pNext)
        if (e->lKey == key)
        {
            (e->pPrevious ? e->pPrevious->pNext : m_pHead) = e->pNext;
            (e->pNext ? e->pNext->pPrevious : m_pTail) = e->pPrevious;
            delete e;
            --m_ulInputCount;
            ChooseRoutine();
            return 1;
        }
    return 0;
}

// Asks the node for its current format instead of using the stored one. The entry's node must not
// be null.
bool MixerNode::InputFits(MixerInput* entry) const
{
    SndFormat format;
    entry->pNode->GetFormat(&format);
    return format.uwChannels == m_ulChannels;
}

int32_t MixerNode::Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    if (m_ulInputCount == 0)
        return SND_C_NodeIsPaused;
    switch (m_ulRoutine)
    {
    case 1:
        return RenderOne(block, delivered, caller);
    default:
        return RenderMixed(block, delivered, caller, m_ulRoutine == 3);
    }
}

int32_t MixerNode::RenderOne(MixBlock* block, uint32_t* delivered, SndRenderer* caller)
{
    const uint32_t n = block->ulFrames;
    int16_t* out = static_cast<int16_t*>(block->pvData);
    MixerInput* e = m_pHead;
    if (!e || !e->pNode)
    {
        std::memset(out, 0, size_t(n) * m_ulBytesPerFrame);
        return SND_C_NodeIsPaused;
    }
    if (!InputFits(e))
        return SND_C_NodeError;
    uint32_t got = 0;
    const int32_t r = e->pNode->Render(block, &got, caller);
    int32_t combined = SND_C_NodeIsPaused;
    const bool mixed = SND_fn_bCombineMixResult(&combined, r);
    // Refused data and an impossible frame count are both treated as no delivery, so the whole
    // block is cleared below.
    if (!mixed || got > n)
        got = 0;
    std::memset(out + size_t(got) * m_ulChannels, 0, size_t(n - got) * m_ulBytesPerFrame);
    *delivered = got;
    return combined;
}

// Two inputs: the first that delivers renders into the output, later ones
// are added with 16-bit saturation. Three or more (wide): all render into the
// scratch block and are summed in 32 bits, clamped once at the end.
int32_t MixerNode::RenderMixed(MixBlock* block, uint32_t* delivered, SndRenderer* caller, bool wide)
{
    const uint32_t n = block->ulFrames;
    const uint32_t samples = n * m_ulChannels;
    int16_t* out = static_cast<int16_t*>(block->pvData);
    if (m_aScratch.size() < samples)
        m_aScratch.resize(samples);
    if (wide && m_aAccumulator.size() < samples)
        m_aAccumulator.resize(samples);
    int32_t combined = SND_C_NodeIsPaused;
    uint32_t most = 0;
    bool first = true;
    for (MixerInput* e = m_pHead; e; e = e->pNext)
    {
        if (!e->pNode)
            continue;
        if (!InputFits(e))
            return SND_C_NodeError;
        // Until an input has delivered, the output block is still free in the two-input case, so
        // the second input renders straight into it when the first gives nothing.
        MixBlock target{n, first && !wide ? static_cast<void*>(out) : m_aScratch.data()};
        uint32_t got = 0;
        const int32_t r = e->pNode->Render(&target, &got, caller);
        if (!SND_fn_bCombineMixResult(&combined, r) || got == 0)
            continue;
        got = got > n ? n : got;
        const uint32_t count = got * m_ulChannels;
        if (wide && first)
        {
            // The first delivery sets the sums instead of adding to them, and the rest is zeroed
            // so that a longer input can add there. With 480 stereo frames and 100 delivered, 200
            // values are set and 760 cleared.
            SND_fn_vMixWiden(m_aAccumulator.data(), m_aScratch.data(), count);
            std::memset(m_aAccumulator.data() + count, 0, size_t(samples - count) * 4);
        }
        else if (wide)
            SND_fn_vMixAccumulate(m_aAccumulator.data(), m_aScratch.data(), count);
        else if (first)
            std::memset(out + count, 0, size_t(samples - count) * 2);
        else
            SND_fn_vMixAddSaturate(out, m_aScratch.data(), count);
        first = false;
        most = got > most ? got : most;
    }
    // Clamping once at the end makes the order of inputs irrelevant: 30000 + 30000 - 30000 gives
    // 30000, where saturating after each step would give 2767.
    if (wide)
        SND_fn_vMixClamp(out, m_aAccumulator.data(), most * m_ulChannels);
    std::memset(out + size_t(most) * m_ulChannels, 0, size_t(n - most) * m_ulBytesPerFrame);
    *delivered = most;
    return combined;
}
