/*
 * Creates the decoder for a codec type and holds what decoders share: the format check, the
 * conversion from frames to time, and Fill, which gathers input bytes over several calls. The PCM
 * decoder is here as well; it lets the input write straight into the caller's block and only
 * converts between frames and bytes.
 */
#include "Decoders.h"
#include "Sources.h"
#include "sndwin.h"

void ReleaseNode(ToolNode** node)
{
    delete *node;
    *node = nullptr;
}

int32_t Create_TDecoder(TDecoder** out, const SndFormat* format, uint32_t type, SndToolResource* resource)
{
    *out = nullptr;
    TDecoder* decoder;
    switch (type)
    {
    case SND_C_CodecPcm:
        decoder = new TPcm(resource);
        break;
    case SND_C_CodecAdpcm:
        decoder = new TAdpcm(resource);
        break;
    case SND_C_CodecIma:
        decoder = new TImaAdpcm(resource);
        break;
    case SND_C_CodecNone:
        return -1;
    default:
        SND_fn_vDisplayError(24, "Create_TDecoder : Invalid decoder type");
        return -1;
    }
    if (!decoder->SetFormat(format))
    {
        delete decoder;
        return -1;
    }
    *out = decoder;
    return 0;
}

int32_t TDecoder::AcceptsFormat(const SndFormat* format)
{
    return format && format->ulKind == SND_C_KindCoded ? 1 : 0;
}

int32_t TDecoder::SetFormat(const SndFormat* format)
{
    // The adaptive codec also plays 4 and 6 channels.
    if (!format || format->uwBits != 16 || format->uwChannels == 0 || format->uwChannels > 8 || format->ulRate == 0)
        return 0;
    m_stFormat = *format;
    return 1;
}

SndReal TDecoder::TimeOf(uint32_t frames) const
{
    // Gives 16.16 seconds, so 22050 frames at 44100 Hz are 0x8000. The 64-bit shift avoids
    // overflow, and long times stop at INT32_MAX instead of turning negative.
    const uint64_t t = (uint64_t(frames) << 16) / (m_stFormat.ulRate ? m_stFormat.ulRate : 1);
    return SndReal(t > INT32_MAX ? INT32_MAX : t);
}

int32_t TDecoder::Fill(uint8_t* buffer, uint32_t need, uint32_t* have)
{
    int32_t answer = SND_C_NodeData;
    // The caller keeps `have` between calls, so a starved read resumes where it stopped. The last
    // answer is returned even when the buffer got full, so success has to be judged by the count.
    while (*have < need)
    {
        MixBlock block{need - *have, buffer + *have};
        uint32_t got = 0;
        answer = m_pInput->GetData(&block, &got, this);
        if (got > need - *have)
            got = need - *have;
        *have += got;
        if ((answer != SND_C_NodeData && answer != SND_C_NodeNearEnd) || got == 0)
            break;
    }
    return answer;
}

int32_t TPcm::SetFormat(const SndFormat* format)
{
    if (!TDecoder::SetFormat(format) || format->uwChannels > 2)
        return 0;
    // Doubles as the shift from frames to bytes: 16-bit mono is 1 << 1 = 2 bytes, stereo 1 << 2 =
    // 4. This holds for one and two channels only, hence the limit above.
    m_ulShift = format->uwChannels;
    return 1;
}

int32_t TPcm::Render(MixBlock* block, uint32_t* delivered, SndRenderer*)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    if (!m_pInput)
        return SND_C_NodeError;
    MixBlock bytes{block->ulFrames << m_ulShift, block->pvData};
    uint32_t got = 0;
    const int32_t r = m_pInput->GetData(&bytes, &got, this);
    *delivered = got >> m_ulShift;
    if (r == SND_C_NodeEndReached || r == SND_C_NodeEnded)
        m_ulState = SND_C_NodeFinished;
    return r;
}

void TPcm::SeekTime(SndReal time)
{
    if (m_pInput)
        m_pInput->SeekByte(uint32_t(((int64_t(time) * m_stFormat.ulRate) >> 16) << m_ulShift));
}

SndReal TPcm::GetTime()
{
    if (m_ulState == SND_C_NodeFinished || !m_pInput)
        return m_pInput ? SND_C_EndedTime : SND_C_UnknownTime;
    const SndReal position = m_pInput->GetBytePosition();
    if (position < 0)
        return position;
    return TimeOf(uint32_t(position) >> m_ulShift);
}

uint32_t TPcm::GetReadAhead()
{
    return uint32_t((int64_t(SND_C_MixPeriod) * m_stFormat.ulRate) >> 16) * m_stFormat.uwChannels * 2;
}
