/*
 * Passes an inner voice's data through block by block and turns the answers that come with it into
 * callbacks. When an input reports the end of its data, a tail as long as the renderer's latency
 * is counted down before that data is taken as played out. Callbacks run inside Render and may
 * remove the input or connect another, so the loop tests m_pInput again on each round. Position,
 * tail and stop time are kept in frames.
 */
#include "PlayControl.h"
#include "SourceChain.h"

int32_t CreatePlayControl(PlayControlNode** out, const SndFormat* format)
{
    *out = nullptr;
    if (!SND_fn_bIsToolFormat(format, true))
        return -1;
    PlayControlNode* node = new PlayControlNode;
    node->m_stFormat = *format;
    node->m_ulBytesPerFrame = format->uwChannels * 2u;
    SndRenderer* renderer = SND_fn_pGetToolVoiceRenderer();
    node->m_rLatency = renderer ? renderer->GetLatency() : 0;
    *out = node;
    return 0;
}

int32_t PlayControlNode::LatencyFrames() const
{
    // Times are 16.16 fixed point: a latency of 0.25 s is 16384, which at 48000 Hz gives 16384 *
    // 48000 >> 16 = 12000 frames. The product is 64-bit because one full second at that rate would
    // already overflow int32_t.
    return int32_t((int64_t(m_rLatency) * m_stFormat.ulRate) >> 16);
}

void PlayControlNode::StartLatency()
{
    m_lLatencyFrames = LatencyFrames();
    m_bLatencyActive = 1;
}

int32_t PlayControlNode::AcceptsFormat(const SndFormat* format)
{
    return format && format->ulKind == SND_C_FormatPCM && format->uwBits == m_stFormat.uwBits &&
                   format->uwChannels == m_stFormat.uwChannels && format->ulRate == m_stFormat.ulRate
               ? 1
               : 0;
}

int32_t PlayControlNode::Connect(ToolNode* input)
{
    if (!input || m_pInput)
        return -1;
    SndFormat format;
    input->GetFormat(&format);
    if (!AcceptsFormat(&format))
        return -1;
    m_pInput = input;
    // The end of the input before belongs to that one: a tail still playing
    // must not end the node under the new input.
    m_bInputEnded = 0;
    if (!m_bLooping)
        StartLatency();
    return 0;
}

int32_t PlayControlNode::Reconnect(ToolNode* input, int32_t)
{
    ToolNode* old = m_pInput;
    // Connect refuses a second input, so the old one is taken out first and put back if the new
    // one does not fit.
    m_pInput = nullptr;
    if (Connect(input) == 0)
        return 0;
    m_pInput = old;
    return -1;
}

int32_t PlayControlNode::Disconnect(int32_t)
{
    const int32_t had = m_pInput ? 1 : 0;
    m_pInput = nullptr;
    return had;
}

void PlayControlNode::Reset()
{
    // Callbacks, tail and counters are kept on purpose: ThemeVoice calls this from a callback
    // while Render is still using them.
    m_pInput = nullptr;
}

SndReal PlayControlNode::GetTime()
{
    if (m_bLooping || m_stFormat.ulRate == 0)
        return SND_C_UnknownTime;
    return SndReal((uint64_t(m_ulPosition) << 16) / m_stFormat.ulRate);
}

void PlayControlNode::SetCallbacks(Event event, Callback function, void* argument)
{
    if (event < EventCount)
        m_aCallbacks[event] = {function, argument};
}

void PlayControlNode::ArmStopAfter(SndReal time, uint32_t word)
{
    // A time of zero or less gives 0 frames, so the stop is reported by the next Render that is
    // neither paused nor finished.
    m_ulStopFrames = time > 0 ? uint32_t((int64_t(time) * m_stFormat.ulRate) >> 16) : 0;
    m_ulStopWord = word;
    m_ulStopCount = 0;
    m_bStopArmed = 1;
}

void PlayControlNode::EndTail()
{
    // Both flags are cleared before their callbacks run, so a callback sees the tail as already
    // over.
    m_bTail = 0;
    Call(PlayedOut);
    if (m_bDeferredEndNear)
    {
        m_bDeferredEndNear = 0;
        Call(EndNear);
    }
}

void PlayControlNode::Call(Event event)
{
    if (m_aCallbacks[event].pfn)
        m_aCallbacks[event].pfn(m_aCallbacks[event].pArgument);
}

int32_t PlayControlNode::Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    const uint32_t frames = block->ulFrames;
    uint8_t* data = static_cast<uint8_t*>(block->pvData);
    uint32_t filled = 0;
    int32_t last = SND_C_NodeEmpty;
    // A callback may put another input in place: the block goes on filling
    // from it, so that the two join without a gap. The bound only guards
    // against an input that keeps answering without data.
    for (int round = 0; round < 16 && filled < frames && m_pInput; ++round)
    {
        MixBlock rest{frames - filled, data + size_t(filled) * m_ulBytesPerFrame};
        uint32_t got = 0;
        int32_t answer = m_pInput->Render(&rest, &got, caller);
        if (got > rest.ulFrames)
            got = rest.ulFrames;
        switch (answer)
        {
        case SND_C_NodeEnded:
            m_bInputEnded = 1;
            if (!m_bTail)
                m_ulState = SND_C_NodeFinished;
            break;
        case SND_C_NodeEndReached:
        case SND_C_NodeSilenceEnd:
            // Data shorter than the tail before it: that tail is cut short,
            // so that each piece of data still reports its near end before
            // its end and is played out once.
            if (m_bTail)
                EndTail();
            // The tail starts before the callback, which may connect the next input; the old data
            // is then still being heard while new data fills the block. A looping node has no tail
            // to wait for.
            m_bTail = 1;
            m_lTailFrames = m_bLooping ? 0 : LatencyFrames();
            Call(EndOfData);
            break;
        case SND_C_NodeNearEnd:
        case SND_C_NodeSilenceNear:
            if (m_bLooping)
            {
                m_bTail = 0;
                Call(EndNear);
            }
            else if (m_bTail)
            {
                m_bDeferredEndNear = 1;
                // The caller is told of plain data, since the near end is only reported once the
                // tail is over.
                answer = SND_C_NodeData;
            }
            else
                Call(EndNear);
            break;
        default:
            break;
        }
        filled += got;
        last = answer;
        if (answer == SND_C_NodeError || answer == SND_C_NodeStarved || answer == SND_C_NodeEnded ||
            got == rest.ulFrames)
            break;
        // An end without data goes round again, because its callback may have connected a new
        // input. Other empty answers leave the loop.
        if (got == 0 && answer != SND_C_NodeEndReached && answer != SND_C_NodeSilenceEnd)
            break;
    }

    bool counted = false;
    if (m_bLatencyActive && !m_bLooping)
    {
        counted = true;
        m_lLatencyFrames -= int32_t(filled);
        if (m_lLatencyFrames <= 0)
        {
            m_bLatencyActive = 0;
            // The overshoot is the part already heard: with 1000 latency frames and blocks of 512,
            // the count goes 488, then -24, and the position starts at 24.
            m_ulPosition = uint32_t(-m_lLatencyFrames);
        }
    }
    if (m_bTail)
    {
        m_lTailFrames -= int32_t(frames);
        if (m_lTailFrames > 0)
            m_ulPosition += frames;
        else
        {
            EndTail();
            // With the tail over, a held node stays open even without an input.
            if ((m_bInputEnded || !m_pInput) && !m_bHold)
                m_ulState = SND_C_NodeFinished;
        }
    }
    else if (!counted && !m_bLooping)
        m_ulPosition += filled;
    // Nothing left to play from: the voice has let its input go.
    if (!m_pInput && !m_bTail && filled == 0 && !m_bHold)
        m_ulState = SND_C_NodeFinished;

    if (m_bStopArmed)
    {
        // Requested frames are counted, not delivered ones, so silence counts too. The stop falls
        // on a block boundary: 24000 frames in blocks of 512 are reached in the 47th block, at
        // 24064.
        m_ulStopCount += frames;
        if (m_ulStopCount >= m_ulStopFrames || !m_pInput)
        {
            m_bStopArmed = 0;
            Call(StopTimeReached);
            m_bTail = 0;
            m_bInputEnded = 0;
            m_ulPosition = 0;
            StartLatency();
        }
    }
    *delivered = filled;
    if (!m_pInput && filled == 0 && last == SND_C_NodeEmpty)
        last = m_ulState == SND_C_NodeFinished ? SND_C_NodeEnded : SND_C_NodeSilent;
    // An ended input is passed on as silence while the tail runs, so the caller does not take the
    // node as ended too early.
    return m_bTail && last == SND_C_NodeEnded ? SND_C_NodeSilent : last;
}
