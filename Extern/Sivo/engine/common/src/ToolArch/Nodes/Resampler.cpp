/*
 * Changes the rate of its input by stepping through the input frames in 4.12 fixed point and
 * interpolating between neighbours. The step is the rate ratio times the dynamic pitch; Render
 * works out how many input frames a block needs, pulls them behind the frames carried over from
 * the last block, and picks a kernel. Each kernel leaves the fractional position in m_ulPhase,
 * which together with the one or two frames in m_aHistory makes consecutive blocks join without a
 * gap. A step of exactly one frame bypasses all of this.
 */
#include "Resampler.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "sndwin.h"

namespace
{
constexpr uint32_t kOne = 4096; // one input frame in 4.12

inline int16_t Lerp(int16_t a, int16_t b, uint32_t f)
{
    // For a = 100, b = 200 and f = 1024 (a quarter) the result is 125. It stays between a and b,
    // so no clamp is needed.
    return int16_t(a + ((int32_t(f) * (int32_t(b) - a)) >> 12));
}
} // namespace

int32_t CreateResampler(Resampler** out, const SndFormat* format)
{
    *out = nullptr;
    Resampler* node = new LinearResampler;
    if (!node->SetFormat(format))
    {
        delete node;
        return -1;
    }
    *out = node;
    return 0;
}

// The rate is left out on purpose of the comparison, since a different input rate is what this
// node handles.
int32_t Resampler::AcceptsFormat(const SndFormat* format)
{
    return format && format->ulKind == m_stFormat.ulKind && format->uwBits == m_stFormat.uwBits &&
                   format->uwChannels == m_stFormat.uwChannels
               ? 1
               : 0;
}

int32_t Resampler::SetFormat(const SndFormat* format)
{
    if (!format || format->uwBits != 16 || !ToolNode::SetFormat(format))
        return 0;
    m_ulChannels = format->uwChannels;
    m_ulBytesPerFrame = m_ulChannels * 2;
    return 1;
}

int32_t Resampler::OnConnect(const SndFormat& in)
{
    if (in.ulRate == 0 || m_stFormat.ulRate == 0)
        return -1;
    // The ratio is 16.16 input frames per output frame: 22050 into 44100 gives 0x8000, which at a
    // pitch of 4096 makes a step of 2048.
    m_rRatio = SND_fn_rDivRealRealSnd(SndReal(in.ulRate), SndReal(m_stFormat.ulRate));
    m_bFastPath = (m_rRatio == 0x4000 || m_rRatio == 0x8000 || (m_rRatio & 0xFFFF) == 0) ? 1 : 0;
    m_ulStep = uint32_t((uint64_t(m_ulPitch) * uint32_t(m_rRatio)) >> 16);
    // A zero step would never advance and would divide by zero in Render.
    if (m_ulStep == 0)
        m_ulStep = 1;
    // Frames carried over from an earlier input must not be blended into the new one.
    m_bFirstCall = 1;
    m_ulPhase = 0;
    return 0;
}

int32_t Resampler::SetFastPaths(uint32_t mode)
{
    // Other modes are stored as given, so 0 switches the fast kernels off; mode 1 has to pass the
    // test below and returns 0 if it does not.
    if (mode != 1)
    {
        m_bFastPath = mode;
        return 1;
    }
    const uint32_t v = uint32_t((uint64_t(uint32_t(m_rRatio)) * m_ulStep) >> 16);
    if (v == 1024 || v == 2048 || (v != 0 && v % kOne == 0))
    {
        m_bFastPath = 1;
        return 1;
    }
    m_bFastPath = 0;
    return 0;
}

void Resampler::SetDynamicPitch(SndReal pitch)
{
    float x = float(pitch) / 65536.0f;
    if (x >= 128.0f || x <= 0.008f)
    {
        SND_fn_vDisplayError(29, "Dynamic Pitch is too high or too low.");
        x = 1.0f;
    }
    // Rounds to the nearest 4.12 value: a pitch of 0x18000 (1.5) becomes 6144, and a ratio of
    // 0x8000 then gives a step of 3072. Phase and history are kept, so the position carries on
    // across a pitch change.
    m_ulPitch = uint32_t(std::floor(x * 4096.0f + 0.5f));
    m_ulStep = uint32_t((uint64_t(m_ulPitch) * uint32_t(m_rRatio)) >> 16);
    if (m_ulStep == 0)
        m_ulStep = 1;
    if (m_ulStep != kOne)
        m_bFastPath = 0;
}

int32_t Resampler::Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    if (!m_pInput)
        return SND_C_NodeError;
    const uint32_t n = block->ulFrames;
    if (m_ulStep == kOne)
    {
        // These frames bypass the history, which would be stale by the time resampling resumes.
        m_bFirstCall = 1;
        m_eLastKernel = KernelNone;
        return m_pInput->Render(block, delivered, caller);
    }
    const uint32_t ch = m_ulChannels;
    // Rounds the end position up and adds one frame, because the last output also reads its
    // right-hand neighbour. Step 2048, n = 480 and phase 0 need 241 frames: the last output lies
    // between frames 239 and 240.
    const uint64_t need = (uint64_t(m_ulStep) * n + m_ulPhase + kOne - 1) / kOne + 1;
    if (need > 0x80000) // keeps 4.12 positions within 32 bits
        return SND_C_NodeError;
    const uint32_t m = uint32_t(need);
    if (m_aTemp.size() < size_t(m) * ch)
        m_aTemp.resize(size_t(m) * ch);
    int16_t* buf = m_aTemp.data();

    uint32_t history = 0;
    if (!m_bFirstCall)
    {
        // A position between two frames needs both of them again, while a whole position needs
        // only the last one. With step 6144 and n = 3 from phase 0, six frames are read and the
        // next block starts at 4.5, between the last two.
        if (m_ulPhase != 0)
        {
            std::memcpy(buf, m_aHistory[0], ch * 2);
            std::memcpy(buf + ch, m_aHistory[1], ch * 2);
            history = 2;
        }
        else
        {
            std::memcpy(buf, m_aHistory[1], ch * 2);
            history = 1;
        }
    }
    const uint32_t ask = m - history;
    MixBlock in{ask, buf + size_t(history) * ch};
    uint32_t got = 0;
    const int32_t result = m_pInput->Render(&in, &got, caller);
    if (got > ask)
        got = ask;

    // The count includes the carried frames at the front of buf, so it is a position in buf and
    // not the input's delivery.
    const auto keepHistory = [&](uint32_t frames) {
        if (frames >= 2)
        {
            std::memcpy(m_aHistory[0], buf + size_t(frames - 2) * ch, ch * 2);
            std::memcpy(m_aHistory[1], buf + size_t(frames - 1) * ch, ch * 2);
        }
        else if (frames == 1)
        {
            std::memcpy(m_aHistory[0], m_aHistory[1], sizeof(m_aHistory[1]));
            std::memcpy(m_aHistory[1], buf, ch * 2);
        }
    };

    int16_t* out = static_cast<int16_t*>(block->pvData);
    // Data and near end are taken as a full delivery; end reached counts as full only when every
    // requested frame came, and otherwise goes to the short path below.
    if (result == SND_C_NodeData || result == SND_C_NodeNearEnd || (result == SND_C_NodeEndReached && got == ask))
    {
        keepHistory(m);
        m_bFirstCall = 0;
        // On whole positions with a whole step no interpolation is needed. A phase left over from
        // an earlier step rules this out.
        if (m_ulPhase == 0 && m_ulStep % kOne == 0 && m_bFastPath)
        {
            m_eLastKernel = KernelDecimate;
            RenderDecimate(out, buf, n);
        }
        else if ((m_ulStep == 2048 || m_ulStep == 1024) && m_bFastPath && !m_bForceGeneral)
        {
            m_eLastKernel = KernelHalfQuarter;
            RenderHalfQuarter(out, buf, n);
        }
        else
        {
            m_eLastKernel = KernelLinear;
            RenderLinear(out, buf, n);
        }
        *delivered = n;
        return result;
    }
    if (result == SND_C_NodeError || result == SND_C_NodeCounted || result == SND_C_NodeSilenceEnd ||
        result == SND_C_NodeSilenceNear)
    {
        if (result != SND_C_NodeError)
        {
            // No samples are made for these answers, but the count is still converted to output
            // frames: 240 at step 2048 becomes 480, limited to the block.
            const uint64_t frames = uint64_t(got) * kOne / m_ulStep;
            *delivered = frames < n ? uint32_t(frames) : n;
        }
        return result;
    }
    // A short delivery: what can be made from the frames that came.
    if (got == 0)
        return result;
    const uint32_t avail = history + got;
    // A first estimate, which the loop below corrects to the frames really in the buffer. At step
    // 2048 and phase 0, 100 frames give 199; on a first call without history that drops to 198,
    // since output 199 would read frame 100, one past the end.
    int64_t frames = (int64_t(got) * kOne - m_ulPhase) / m_ulStep - 1;
    if (frames > int64_t(n))
        frames = n;
    // Never read beyond the frames in the buffer.
    while (frames > 0 && ((m_ulPhase + uint64_t(frames - 1) * m_ulStep) >> 12) + 1 >= avail)
        --frames;
    if (frames > 0)
    {
        m_eLastKernel = KernelLinear;
        RenderLinear(out, buf, uint32_t(frames));
        *delivered = uint32_t(frames);
    }
    // Done even when no output could be made, so that the frames already pulled are not forgotten.
    keepHistory(avail);
    m_bFirstCall = 0;
    return result;
}

void LinearResampler::RenderLinear(int16_t* out, const int16_t* in, uint32_t frames)
{
    const uint32_t ch = m_ulChannels;
    uint64_t pos = m_ulPhase;
    // The same formula as the general loop, with the channel count fixed and a 32-bit position.
    if (ch == 2)
    {
        // Positions stay below 2^31: a block takes at most 2^19 input frames.
        uint32_t p = m_ulPhase;
        const uint32_t step = m_ulStep;
        for (uint32_t i = 0; i < frames; ++i, p += step)
        {
            const int16_t* s = in + (p >> 12) * 2;
            const int32_t f = int32_t(p & 0xFFF);
            out[2 * i] = int16_t(s[0] + ((f * (s[2] - s[0])) >> 12));
            out[2 * i + 1] = int16_t(s[1] + ((f * (s[3] - s[1])) >> 12));
        }
        pos = p;
    }
    else
    {
        for (uint32_t i = 0; i < frames; ++i, pos += m_ulStep)
        {
            const int16_t* s = in + (pos >> 12) * ch;
            const uint32_t f = uint32_t(pos & 0xFFF);
            for (uint32_t c = 0; c < ch; ++c)
                out[i * ch + c] = Lerp(s[c], s[ch + c], f);
        }
    }
    // Only the fraction is kept; the whole frames are accounted for by the history that Render
    // saves.
    m_ulPhase = uint32_t(pos & 0xFFF);
}

void LinearResampler::RenderDecimate(int16_t* out, const int16_t* in, uint32_t frames)
{
    const uint32_t ch = m_ulChannels;
    const uint32_t n = m_ulStep >> 12;
    // A step of 8192 copies input frames 0, 2, 4 and so on.
    for (uint32_t i = 0; i < frames; ++i)
        std::memcpy(out + size_t(i) * ch, in + size_t(i) * n * ch, ch * 2);
    m_ulPhase = 0;
}

// Halves and quarters by shifts, aligned on the phase as the linear kernel
// is; fractions that are not a quarter use the linear formula.
void LinearResampler::RenderHalfQuarter(int16_t* out, const int16_t* in, uint32_t frames)
{
    const uint32_t ch = m_ulChannels;
    // Holds when every output falls on an input frame or halfway between two. Step 1024, or a
    // phase off that grid, takes the general loop below.
    if (m_ulStep == 2048 && (m_ulPhase & 2047) == 0)
    {
        // Whole input frames and their midpoints, two outputs an input frame.
        const uint32_t end = uint32_t((m_ulPhase + uint64_t(frames) * 2048) & 0xFFF);
        uint32_t i = 0;
        const int16_t* s = in;
        // Starting halfway, the first output is a lone midpoint; after it the pairs begin on a
        // whole frame. Phase 2048 with three frames gives the midpoint of 0 and 1, frame 1, then
        // the midpoint of 1 and 2, and ends at phase 0.
        if (m_ulPhase == 2048 && frames)
        {
            for (uint32_t c = 0; c < ch; ++c)
                out[c] = int16_t(s[c] + ((s[ch + c] - s[c]) >> 1));
            i = 1;
            s += ch;
        }
        const uint32_t pairs = (frames - i) / 2;
        int16_t* o = out + size_t(i) * ch;
        const auto halves = [&](auto channels) {
            for (uint32_t k = 0; k < pairs; ++k)
                for (uint32_t c = 0; c < channels; ++c)
                {
                    const int32_t a = s[k * channels + c], d = s[(k + 1) * channels + c] - a;
                    o[2 * k * channels + c] = int16_t(a);
                    o[(2 * k + 1) * channels + c] = int16_t(a + (d >> 1));
                }
        };
        // Passing the count as a type makes it a compile-time constant for mono and stereo, so the
        // compiler can unroll the inner loop.
        if (ch == 2)
            halves(std::integral_constant<uint32_t, 2>());
        else if (ch == 1)
            halves(std::integral_constant<uint32_t, 1>());
        else
            halves(ch);
        i += 2 * pairs;
        // An odd output left over is a whole input frame; its midpoint opens the next block, as
        // the end phase of 2048 records.
        if (i < frames)
            std::memcpy(out + size_t(i) * ch, s + size_t(pairs) * ch, ch * 2);
        m_ulPhase = end;
        return;
    }
    uint64_t pos = m_ulPhase;
    for (uint32_t i = 0; i < frames; ++i, pos += m_ulStep)
    {
        const int16_t* s = in + (pos >> 12) * ch;
        const uint32_t f = uint32_t(pos & 0xFFF);
        for (uint32_t c = 0; c < ch; ++c)
        {
            const int32_t a = s[c];
            const int32_t d = int32_t(s[ch + c]) - a;
            int32_t v;
            switch (f)
            {
            case 0:
                v = a;
                break;
            case 1024:
                v = a + (d >> 2);
                break;
            case 2048:
                v = a + (d >> 1);
                break;
            case 3072:
                // Each shift rounds down by itself, so this can be one below the linear formula: d
                // = 3 adds 1 here and 2 there.
                v = a + (d >> 2) + (d >> 1);
                break;
            default:
                v = a + ((int32_t(f) * d) >> 12);
                break;
            }
            out[i * ch + c] = int16_t(v);
        }
    }
    m_ulPhase = uint32_t(pos & 0xFFF);
}
