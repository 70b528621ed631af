/*
 * Mixes and scales 16-bit samples with SSE2, each routine paired with a plain loop of the same
 * arithmetic. A packed routine handles whole groups of samples and passes the remainder to its
 * plain twin, so any length works and short buffers run entirely in the plain loop. Widen,
 * accumulate and clamp form one sequence over a shared 32-bit buffer: the first input sets it,
 * later ones add to it, and the clamp brings it back to 16 bits.
 */
#include "MixKernels.h"

#include <emmintrin.h>

namespace
{
inline int16_t Saturate(int64_t v)
{
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

inline int16_t GainSample(int16_t s, int32_t gain)
{
    // The shift rounds down, not towards zero: -1 at gain 8192 (0.5) gives -1, not 0.
    return Saturate((int64_t(s) * gain) >> 14);
}

// Eight products (s x g) >> 14 saturated to 16 bits, for a gain that fits
// 16 bits: the 32-bit products come from the low and high halves.
inline __m128i GainPacked(__m128i s, __m128i g)
{
    // Interleaving the low and high words of each product rebuilds it in 32 bits. For s = 20000
    // and g = 24576 (1.5) that is 491520000, and the shift by 14 gives 30000; the final pack
    // saturates as Saturate does.
    const __m128i lo = _mm_mullo_epi16(s, g);
    const __m128i hi = _mm_mulhi_epi16(s, g);
    const __m128i p0 = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 14);
    const __m128i p1 = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 14);
    return _mm_packs_epi32(p0, p1);
}

// Gains above 32767 (about 2.0) do not fit the packed product.
inline bool Packable(int32_t g)
{
    // Cast to 16 bits, 32768 would turn into -32768 and flip the sign of the signal, so such a
    // gain sends the whole buffer through the plain loop.
    return g >= -32768 && g <= 32767;
}
} // namespace

void SND_fn_vMixAddSaturatePlain(int16_t* out, const int16_t* in, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i] = Saturate(int32_t(out[i]) + in[i]);
}

void SND_fn_vMixAddSaturate(int16_t* out, const int16_t* in, uint32_t n)
{
    // The index outlives the packed loop and marks where the plain loop takes over: for n = 19 the
    // packed part does 16 samples and the plain part 3.
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        // Unaligned loads and stores are used, so callers need not align their buffers.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epi16(a, b));
    }
    SND_fn_vMixAddSaturatePlain(out + i, in + i, n - i);
}

void SND_fn_vMixWidenPlain(int32_t* acc, const int16_t* in, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        acc[i] = in[i];
}

void SND_fn_vMixWiden(int32_t* acc, const int16_t* in, uint32_t n)
{
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Pairing a sample with itself puts it in the upper half of a 32-bit lane; the arithmetic
        // shift by 16 then leaves it sign-extended.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i + 4), _mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16));
    }
    SND_fn_vMixWidenPlain(acc + i, in + i, n - i);
}

void SND_fn_vMixAccumulatePlain(int32_t* acc, const int16_t* in, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        acc[i] += in[i];
}

// The 32-bit sums do not saturate, but even 65536 inputs at full scale still fit.
void SND_fn_vMixAccumulate(int32_t* acc, const int16_t* in, uint32_t n)
{
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i* a0 = reinterpret_cast<__m128i*>(acc + i);
        __m128i* a1 = reinterpret_cast<__m128i*>(acc + i + 4);
        _mm_storeu_si128(a0, _mm_add_epi32(_mm_loadu_si128(a0), _mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16)));
        _mm_storeu_si128(a1, _mm_add_epi32(_mm_loadu_si128(a1), _mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16)));
    }
    SND_fn_vMixAccumulatePlain(acc + i, in + i, n - i);
}

void SND_fn_vMixClampPlain(int16_t* out, const int32_t* acc, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i] = Saturate(acc[i]);
}

void SND_fn_vMixClamp(int16_t* out, const int32_t* acc, uint32_t n)
{
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i + 4));
        // The pack saturates as signed 16-bit and keeps the order, with a's four values first.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
    SND_fn_vMixClampPlain(out + i, acc + i, n - i);
}

void SND_fn_vGainMonoToStereoPlain(int16_t* out, const int16_t* in, uint32_t frames, int32_t left, int32_t right)
{
    for (uint32_t i = 0; i < frames; ++i)
    {
        out[2 * i] = GainSample(in[i], left);
        out[2 * i + 1] = GainSample(in[i], right);
    }
}

// Each input sample becomes two output samples, so out must not overlap in: the first frame
// written would already replace the second input sample.
void SND_fn_vGainMonoToStereo(int16_t* out, const int16_t* in, uint32_t frames, int32_t left, int32_t right)
{
    uint32_t i = 0;
    if (Packable(left) && Packable(right))
    {
        // The arguments run from the highest lane to the lowest, so left lands in lane 0 and
        // matches the left, right order in memory.
        const __m128i g = _mm_set_epi16(int16_t(right), int16_t(left), int16_t(right), int16_t(left), int16_t(right),
                                        int16_t(left), int16_t(right), int16_t(left));
        for (; i + 8 <= frames; i += 8)
        {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), GainPacked(_mm_unpacklo_epi16(s, s), g));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), GainPacked(_mm_unpackhi_epi16(s, s), g));
        }
    }
    SND_fn_vGainMonoToStereoPlain(out + 2 * i, in + i, frames - i, left, right);
}

void SND_fn_vGainStereoPlain(int16_t* out, const int16_t* in, uint32_t frames, int32_t left, int32_t right)
{
    for (uint32_t i = 0; i < frames; ++i)
    {
        out[2 * i] = GainSample(in[2 * i], left);
        out[2 * i + 1] = GainSample(in[2 * i + 1], right);
    }
}

// May run in place, since each group is loaded before the same positions are stored.
void SND_fn_vGainStereo(int16_t* out, const int16_t* in, uint32_t frames, int32_t left, int32_t right)
{
    uint32_t i = 0;
    if (Packable(left) && Packable(right))
    {
        const __m128i g = _mm_set_epi16(int16_t(right), int16_t(left), int16_t(right), int16_t(left), int16_t(right),
                                        int16_t(left), int16_t(right), int16_t(left));
        for (; i + 4 <= frames; i += 4)
        {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), GainPacked(s, g));
        }
    }
    SND_fn_vGainStereoPlain(out + 2 * i, in + 2 * i, frames - i, left, right);
}

void SND_fn_vGainMonoPlain(int16_t* out, const int16_t* in, uint32_t frames, int32_t gain)
{
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = GainSample(in[i], gain);
}

void SND_fn_vGainMono(int16_t* out, const int16_t* in, uint32_t frames, int32_t gain)
{
    uint32_t i = 0;
    if (Packable(gain))
    {
        const __m128i g = _mm_set1_epi16(int16_t(gain));
        for (; i + 8 <= frames; i += 8)
        {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), GainPacked(s, g));
        }
    }
    SND_fn_vGainMonoPlain(out + i, in + i, frames - i, gain);
}
