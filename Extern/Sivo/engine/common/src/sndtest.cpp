// System tests, answered from this machine.
#include "WinMM.h"
#include "sndopt.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#endif

int32_t SND_fn_bTestSnd_Win32()
{
    OSVERSIONINFOA info{};
    // GetVersionExA reads this size to know which structure it was given, so it must be set before
    // the call.
    info.dwOSVersionInfoSize = sizeof(info);
    return GetVersionExA(&info) && info.dwPlatformId != VER_PLATFORM_WIN32s ? 1 : 0;
}

int32_t SND_fn_bTestSnd_WinNT4()
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion == 4 ? 1 : 0;
}

// Builds the WinMM format bit: four bits per rate class, then two per sample size, then one per
// channel count. 22050 Hz, 16 bits, stereo gives 4 + 2 + 1 = 7, so the result is 0x80. Rates above
// 22050 share the last class, and sizes other than 16 count as 8 bits. The format must not be
// null.
uint32_t SND_fn_ulWaveFormatBit(const SND_tdstWaveFormat* format)
{
    const uint32_t rateClass = format->nSamplesPerSec <= 11025 ? 0 : format->nSamplesPerSec <= 22050 ? 1 : 2;
    const uint32_t bits = format->wBitsPerSample == 16 ? 1 : 0;
    const uint32_t channels = format->nChannels == 2 ? 1 : 0;
    return 1u << (4 * rateClass + 2 * bits + channels);
}

int32_t SND_fn_bTestSnd_WinMM(const SND_tdstWaveFormat* format)
{
    WAVEOUTCAPSA caps{};
    // A null format or a failed device query both answer 0.
    if (!format || waveOutGetDevCapsA(WAVE_MAPPER, &caps, 52) != MMSYSERR_NOERROR)
        return 0;
    return (caps.dwFormats & SND_fn_ulWaveFormatBit(format)) ? 1 : 0;
}

namespace
{
bool FeatureBit(unsigned bit)
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    // CPUID leaf 1 returns the feature flags in EDX, here d; bit 23 is MMX and bit 25 is SSE.
    return __get_cpuid(1, &a, &b, &c, &d) && (d & (1u << bit));
#else
    (void)bit;
    return false;
#endif
}
} // namespace

int32_t SND_fn_bTestSnd_Pentium()
{
#if defined(__x86_64__) || defined(__i386__)
    // The compiler's probe toggles the ID flag where that is needed.
    return __get_cpuid_max(0, nullptr) != 0 ? 1 : 0;
#else
    return 0;
#endif
}

int32_t SND_fn_bTestSnd_MMX()
{
    return SND_fn_bTestSnd_Pentium() && FeatureBit(23) ? 1 : 0;
}

int32_t SND_Is_SSE_Supported()
{
#if defined(__x86_64__) || defined(__i386__)
    if (!FeatureBit(25))
        return 0;
    // The system keeps SSE state and 0 / 0 is masked: no fault here.
    volatile float zero = 0.0f;
    // Reading the volatile zero stops the compiler from folding the division, so the SSE
    // instruction really runs.
    const __m128 q = _mm_div_ps(_mm_set1_ps(zero), _mm_set1_ps(zero));
    float out[4];
    _mm_storeu_ps(out, q);
    return out[0] != out[0] ? 1 : 0; // NaN, as the division must give
#else
    return 0;
#endif
}
