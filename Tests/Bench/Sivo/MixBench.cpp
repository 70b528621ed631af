// Mixing cost of 32 hardware voices: 10 s of 44.1 kHz stereo mixed from 32
// looping DirectSound buffers played through the renderer's voices, against
// a plain loop that mixes the same samples with the same gains. The device's
// own pulls are held so that both run as fast as they can.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "RDSound3D.h"
#include "snddir.h"
#include "sndopt.h"
#include "sndthrd.h"

namespace
{
constexpr int kVoices = 32;
constexpr int kRate = 44100;
constexpr int kFrames = 10 * kRate; // 10 s
// Neither mixing loop trims its last block: 441000 frames take 431 blocks of 1024, or 441344
// frames, so both sides do the same small excess.
constexpr int kBlock = 1024;
constexpr uint32_t kSampleFrames = 44100; // 1 s loops

// Samples owns the sound that Resources points into through m_pData, so a Voices must outlive the
// voices played from it. Index i means the same voice in all three vectors.
struct Voices
{
    std::vector<std::vector<int16_t>> Samples;
    std::vector<float> Gains;
    std::vector<DS3DResource> Resources;
};

Voices MakeVoices()
{
    Voices v;
    v.Samples.resize(kVoices);
    v.Resources.resize(kVoices);
    for (int i = 0; i < kVoices; ++i)
    {
        // Sized once, before data() is taken below; a later resize could move the samples and
        // leave m_pData dangling. Returning the struct keeps the heap buffers where they are.
        v.Samples[i].resize(kSampleFrames);
        const double f = 110.0 + 10.0 * i; // whole cycles in one second
        for (uint32_t n = 0; n < kSampleFrames; ++n)
            v.Samples[i][n] = int16_t(std::lround(3000 * std::sin(2 * M_PI * f * n / kRate)));
        // -i/2 dB each, in whole hundredths as DirectSound takes them.
        v.Gains.push_back(float(std::pow(10.0, -(i * 50) / 2000.0)));
        DS3DResource& r = v.Resources[i];
        r.m_ulType = 1;
        r.m_uwBits = 16;
        r.m_uwChannels = 1;
        r.m_ulFrameRate = kRate;
        r.m_ulBytesPerSecond = kRate * 2;
        // Ten seconds are drawn from one second of data, so without looping the voices would run
        // out after the first tenth of an iteration.
        r.m_bLoop = 1;
        r.m_ulTotalBytes = kSampleFrames * 2;
        r.m_pData = reinterpret_cast<const uint8_t*>(v.Samples[i].data());
    }
    return v;
}

// CPU seconds per second of sound: the share of one core mixing at real time.
void RealTimeShare(benchmark::State& state)
{
    // kIsRate divides the seconds of sound by the time spent and kInvert turns the quotient over.
    // Five iterations make 50 s of sound; if they took 1 s of CPU, the counter shows 0.02.
    state.counters["core_share"] = benchmark::Counter(double(state.iterations()) * kFrames / kRate,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Adds the voices into a float block, then rounds and clips that block to 16 bits. One position,
// at, serves all voices because their loops have the same length.
void PlainMix(const Voices& v, std::vector<int16_t>& out)
{
    std::vector<float> mix(size_t(kBlock) * 2);
    uint32_t at = 0;
    for (int done = 0; done < kFrames; done += kBlock)
    {
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (int i = 0; i < kVoices; ++i)
        {
            const int16_t* s = v.Samples[i].data();
            const float g = v.Gains[i] / 32768.0f;
            // Each voice starts the block from the same frame and wraps on its own copy; at moves
            // on only once all voices are in.
            uint32_t p = at;
            for (int n = 0; n < kBlock; ++n)
            {
                const float x = s[p] * g;
                mix[2 * n] += x;
                mix[2 * n + 1] += x;
                if (++p == kSampleFrames)
                    p = 0;
            }
        }
        at = (at + kBlock) % kSampleFrames;
        // The gains add up to about 15, so peaks of 3000 could reach about 45000 if they met. The
        // clamp keeps that within int16_t before the conversion.
        for (int n = 0; n < kBlock * 2; ++n)
            out[n] = int16_t(std::lrint(std::clamp(mix[n] * 32768.0f, -32768.0f, 32767.0f)));
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PlainMixLoop32(benchmark::State& state)
{
    const Voices v = MakeVoices();
    std::vector<int16_t> out(size_t(kBlock) * 2);
    for (auto _ : state)
        PlainMix(v, out);
    RealTimeShare(state);
}
BENCHMARK(BM_PlainMixLoop32)->Unit(benchmark::kMillisecond);

void BM_HardwareVoices32(benchmark::State& state)
{
    // Set before the renderer is created, so that SDL opens its dummy driver and no sound card is
    // needed.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The process id keeps runs going at the same time out of each other's folder.
    const std::string folder = "/tmp/varek-bench-sivo-" + std::to_string(getpid()) + "/";
    std::system(("mkdir -p " + folder).c_str());
    SND_fn_vSetSoftDirectory(folder.c_str());
    StartOptions();
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    RDSound3D* renderer = nullptr;
    const SndFormat format{SND_C_FormatPCM, 16, 2, kRate};
    if (CreateRDSound3D(&renderer, &format, nullptr) != 0)
    {
        state.SkipWithError("no DirectSound device");
        return;
    }
    Voices v = MakeVoices();
    std::vector<int32_t> handles;
    // The voices are started and the renderer updated inside the tool section, as the stops after
    // the timed loop are.
    EnterCriticalSectionTool_();
    for (int i = 0; i < kVoices; ++i)
    {
        SndPar par{};
        par.ulFlags = SND_C_ParFlag2D;
        par.rPitch = 0x10000;
        par.ucPan = 64;
        // Half of 0x10000 per voice, the counterpart of the -i/2 dB in MakeVoices: voice 3 gets
        // -98304, that is -1.5. The two formulas must change together or the loops no longer mix
        // with the same gains.
        par.rVolume = -(i * 0x10000) / 2;
        handles.push_back(PlayDS3DVoice(&v.Resources[i], &par, 1));
    }
    renderer->Update();
    QuitCriticalSectionTool();
    host::DirectSoundHold(true);

    std::vector<int16_t> out(size_t(kBlock) * 2);
    for (auto _ : state)
        for (int done = 0; done < kFrames; done += kBlock)
        {
            host::DirectSoundMixFrames(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
    RealTimeShare(state);

    host::DirectSoundHold(false);
    EnterCriticalSectionTool_();
    // A handle of -1 stands for no voice and is passed over. The stops come before the renderer
    // shuts down and while v still holds the samples.
    for (int32_t h : handles)
        if (h != -1)
            StopDS3DVoice(h);
    QuitCriticalSectionTool();
    ShutdownRDSound3D(&renderer);
    SND_fn_vDesInitThreadSnd();
    ShutdownOptions();
    std::system(("rm -rf " + folder).c_str());
}
BENCHMARK(BM_HardwareVoices32)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
