/*
 * Gives the nodes and renderers of the tool chain their default behaviour. Optional calls do
 * nothing or answer a neutral value, while GetData and Render answer -1, so a node that delivers
 * sound has to override the one it is asked through. A node also keeps a small state that pausing,
 * resuming and Reset change.
 */
#include "sndtool.h"

bool SND_fn_bIsToolFormat(const SndFormat* format, bool needKind)
{
    return format != nullptr && (!needKind || format->ulKind != 0) && format->uwBits == 16 &&
           (format->uwChannels == 1 || format->uwChannels == 2);
}

int32_t ToolNode::IsFormatSupported(const SndFormat* format)
{
    return SND_fn_bIsToolFormat(format, false) ? 1 : 0;
}

int32_t ToolNode::SetFormat(const SndFormat* format)
{
    if (!IsFormatSupported(format))
        return 0;
    m_stFormat = *format;
    return 1;
}

void ToolNode::SetVolume(SndReal) {}
void ToolNode::SeekByte(uint32_t) {}
SndReal ToolNode::GetBytePosition()
{
    return SND_C_UnknownTime;
}
void ToolNode::SeekTime(SndReal) {}
SndReal ToolNode::GetTime()
{
    return SND_C_UnknownTime;
}
int32_t ToolNode::Query()
{
    return 0;
}
int32_t ToolNode::IsFinished()
{
    return m_ulState == SND_C_NodeFinished ? 1 : 0;
}
int32_t ToolNode::GetData(MixBlock*, uint32_t*, ToolNode*)
{
    return -1;
}
int32_t ToolNode::Render(MixBlock*, uint32_t*, SndRenderer*)
{
    return -1;
}
void ToolNode::Reset()
{
    m_ulState = SND_C_NodePlaying;
}

uint32_t ToolNode::TryPause()
{
    const uint32_t old = m_ulState;
    // Only a playing node is paused; a finished one keeps its state, so Unpause cannot start it
    // again.
    if (old == SND_C_NodePlaying)
        m_ulState = SND_C_NodePaused;
    return old;
}

void ToolNode::Unpause()
{
    if (m_ulState == SND_C_NodePaused)
        m_ulState = SND_C_NodePlaying;
}

int32_t SndRenderer::SetOutputType(uint32_t)
{
    return 0;
}
int32_t SndRenderer::IsOutputTypeValid(uint32_t)
{
    return 0;
}
uint32_t SndRenderer::GetOutputType()
{
    return 1;
}
SndReal SndRenderer::GetLatency()
{
    return 0;
}
SndReal SndRenderer::GetMaxLatency()
{
    return GetLatency();
}
void SndRenderer::SetVoiceCount(int32_t) {}

int32_t SndRenderer::SetOutputFormat(const SndFormat* format)
{
    // Unlike ToolNode::SetFormat, a renderer refuses a format of kind 0.
    if (!SND_fn_bIsToolFormat(format, true))
        return 0;
    m_stFormat = *format;
    return 1;
}
