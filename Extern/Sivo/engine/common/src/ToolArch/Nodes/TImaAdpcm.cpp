/*
 * Decodes IMA ADPCM directly into the caller's block, after working out how many input bytes the
 * wanted frames take. The data is a 28-byte header, 10 frames of plain 16-bit samples, then 4-bit
 * codes. A mono byte holds two samples, so an odd request leaves one over, which Render keeps in
 * m_wHeld and puts first in the next block. At the end of the input Finish adds the held sample
 * and possibly one from the header, in a later call if the room runs out.
 */
#include <cstring>

#include "Decoders.h"
#include "sndwin.h"

namespace
{
const int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int8_t kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

constexpr uint32_t kHeaderBytes = 28;

int16_t Le16(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int16_t ClampIndex(int32_t i)
{
    return int16_t(i < 0 ? 0 : i > 88 ? 88 : i);
}
} // namespace

int16_t TImaAdpcm::DecodeNibble(uint8_t nibble, int16_t* predictor, int16_t* index)
{
    const int32_t step = kStepTable[ClampIndex(*index)];
    // One product with one rounding: step 7 and nibble 7 give 7 * 15 >> 3 = 13. Summing separately
    // shifted parts of the step would give 7 + 3 + 1 + 0 = 11, and the predictor would drift away.
    const int32_t diff = (step * (2 * (nibble & 7) + 1)) >> 3;
    int32_t p = *predictor + ((nibble & 8) ? -diff : diff);
    p = p < -32768 ? -32768 : p > 32767 ? 32767 : p;
    *predictor = int16_t(p);
    *index = ClampIndex(*index + kIndexTable[nibble & 7]);
    return int16_t(p);
}

int32_t TImaAdpcm::SetFormat(const SndFormat* format)
{
    if (!TDecoder::SetFormat(format) || format->uwChannels > 2)
        return 0;
    m_ulShift = format->uwChannels;
    m_bStereo = format->uwChannels == 2;
    return 1;
}

void TImaAdpcm::Reset()
{
    ToolNode::Reset();
    // Reset also drops the input link, so the node has to be connected again before Render can
    // deliver.
    m_pInput = nullptr;
    m_ulInputCount = 0;
    m_ulRawLeft = 10;
    m_ulDecoded = 0;
    m_bHeaderRead = 0;
    m_bHeld = 0;
    m_bEndPending = 0;
    m_bFinalDone = 0;
}

SndReal TImaAdpcm::GetTime()
{
    return m_ulState == SND_C_NodeFinished ? SND_C_EndedTime : TimeOf(m_ulDecoded);
}

uint32_t TImaAdpcm::GetReadAhead()
{
    // A sample takes 4 bits, a quarter of its 16-bit size; the byte added covers an odd count.
    const uint32_t frames = uint32_t((int64_t(SND_C_MixPeriod) * m_stFormat.ulRate) >> 16);
    return frames * m_stFormat.uwChannels * 2 / 4 + 1;
}

// The held-back sample, then the header's final sample: 4 when both fit,
// else 0 with the end left pending.
int32_t TImaAdpcm::Finish(int16_t* out, uint32_t room, uint32_t* delivered)
{
    // Only mono data can carry a final sample: the 16-bit value at offset 24 says whether there is
    // one, and the sample itself is at 26.
    const bool hasFinal = !m_bStereo && Le16(m_aHeader + 24) == 1 && !m_bFinalDone;
    // The held sample was decoded before the end, so it must come out ahead of the final one.
    if (m_bHeld)
    {
        if (*delivered >= room)
        {
            m_bEndPending = 1;
            // Render may already have marked the node finished. Playing is set again, or the next
            // call would be turned away before the pending samples are written.
            m_ulState = SND_C_NodePlaying;
            return SND_C_NodeData;
        }
        out[(*delivered)++] = m_wHeld;
        m_bHeld = 0;
    }
    if (hasFinal)
    {
        if (*delivered >= room)
        {
            m_bEndPending = 1;
            m_ulState = SND_C_NodePlaying;
            return SND_C_NodeData;
        }
        out[(*delivered)++] = Le16(m_aHeader + 26);
        m_bFinalDone = 1;
    }
    m_bEndPending = 0;
    m_ulState = SND_C_NodeFinished;
    return SND_C_NodeEndReached;
}

int32_t TImaAdpcm::Render(MixBlock* block, uint32_t* delivered, SndRenderer*)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    const uint32_t n = block->ulFrames;
    if (n == 0)
        return SND_C_NodeData;
    if (!m_pInput)
        return SND_C_NodeError;
    int16_t* out = static_cast<int16_t*>(block->pvData);
    const uint32_t ch = m_stFormat.uwChannels;
    const uint32_t bpf = 1u << m_ulShift;
    if (m_bEndPending)
    {
        const int32_t r = Finish(out, n * ch, delivered);
        m_ulDecoded += *delivered;
        return r;
    }

    // Splits the request into plain frames and coded ones, with a held sample taking one place. A
    // first mono call for 511 frames has 10 plain and 501 coded, rounded up to 502, so it wants 28
    // + 20 + 251 = 299 bytes. It leaves one sample held, and the next call needs codes for 510.
    const uint32_t raw = m_ulRawLeft < n ? m_ulRawLeft : n;
    const int64_t codeFrames = int64_t(n) - (m_bHeld ? 1 : 0) - m_ulRawLeft;
    uint32_t a = codeFrames > 0 ? uint32_t(codeFrames) : 0;
    const bool odd = !m_bStereo && (a & 1);
    const uint32_t asked = odd ? a + 1 : a;
    const uint32_t headerBytes = m_bHeaderRead ? 0 : kHeaderBytes;
    const uint32_t want = headerBytes + raw * bpf + asked * bpf / 4;
    if (m_aInput.size() < want)
        m_aInput.resize(want);
    if (m_aInput.empty())
    {
        SND_fn_vDisplayError(10, "IMA input buffer is not valid.");
        m_ulState = SND_C_NodeFinished;
        return SND_C_NodeError;
    }

    MixBlock request{want, m_aInput.data()};
    uint32_t got = 0;
    const int32_t answer = m_pInput->GetData(&request, &got, this);
    if (got > want)
        got = want;
    if (answer == SND_C_NodeStarved)
        return SND_C_NodeStarved;
    if (answer != SND_C_NodeData && answer != SND_C_NodeNearEnd && answer != SND_C_NodeEndReached)
    {
        m_ulState = SND_C_NodeFinished;
        return answer;
    }
    // Set ahead of decoding; Finish takes it back if samples are left over for another call.
    if (answer == SND_C_NodeEndReached)
        m_ulState = SND_C_NodeFinished;

    const uint8_t* in = m_aInput.data();
    uint32_t left = got;
    if (!m_bHeaderRead)
    {
        if (left < kHeaderBytes)
        {
            m_ulState = SND_C_NodeFinished;
            return SND_C_NodeEndReached;
        }
        std::memcpy(m_aHeader, in, kHeaderBytes);
        if (Le32(m_aHeader) != 5)
        {
            SND_fn_vDisplayError(8, SND_fn_szTraceSnd("TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x%x).",
                                                      ResourceId()));
            m_ulState = SND_C_NodeFinished;
            return SND_C_NodeError;
        }
        if (Le32(m_aHeader + 12) != (m_bStereo ? 1u : 0u))
        {
            SND_fn_vDisplayError(8, SND_fn_szTraceSnd("TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x%x).",
                                                      ResourceId()));
            m_ulState = SND_C_NodeFinished;
            return SND_C_NodeError;
        }
        // The stored step indices are clamped to 0 to 88 as they come in, the range of kStepTable.
        m_stState = {Le16(m_aHeader + 16), ClampIndex(Le16(m_aHeader + 18)), Le16(m_aHeader + 20),
                     ClampIndex(Le16(m_aHeader + 22))};
        m_bHeaderRead = 1;
        in += kHeaderBytes;
        left -= kHeaderBytes;
    }
    const uint32_t room = n * ch;
    uint32_t count = 0; // samples written
    if (m_bHeld)
    {
        out[count++] = m_wHeld;
        m_bHeld = 0;
    }
    // Counts whole frames that really arrived; the rest stays in m_ulRawLeft and is asked for
    // again in the next call.
    uint32_t rawGot = left / bpf < raw ? left / bpf : raw;
    for (uint32_t i = 0; i < rawGot * ch; ++i)
        out[count + i] = Le16(in + 2 * i);
    count += rawGot * ch;
    m_ulRawLeft -= rawGot;
    in += rawGot * bpf;
    left -= rawGot * bpf;

    // Codes: mono two samples a byte, high nibble first; stereo one frame a
    // byte, left high. A mono sample beyond the room is held back.
    const uint32_t codeBytes = left < asked * bpf / 4 ? left : asked * bpf / 4;
    for (uint32_t i = 0; i < codeBytes; ++i)
    {
        const uint8_t byte = in[i];
        const int16_t first = DecodeNibble(byte >> 4, &m_stState.wLeftPredictor, &m_stState.wLeftIndex);
        if (m_bStereo)
        {
            out[count++] = first;
            out[count++] = DecodeNibble(byte & 15, &m_stState.wRightPredictor, &m_stState.wRightIndex);
            continue;
        }
        const int16_t second = DecodeNibble(byte & 15, &m_stState.wLeftPredictor, &m_stState.wLeftIndex);
        out[count++] = first;
        // At most one sample can be left over, because the mono request was rounded up by no more
        // than one, so a single held value is enough.
        if (count < room)
            out[count++] = second;
        else
        {
            m_wHeld = second;
            m_bHeld = 1;
        }
    }
    *delivered = count / ch;
    int32_t result = answer;
    if (answer == SND_C_NodeEndReached)
    {
        // Finish counts samples, not frames, and continues behind those already written, so the
        // frame count is worked out again after it.
        uint32_t samples = count;
        result = Finish(out, room, &samples);
        *delivered = samples / ch;
    }
    m_ulDecoded += *delivered;
    return result;
}
