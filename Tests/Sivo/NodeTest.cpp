// The processing nodes of a voice's chain: resampler, mixer, gain and fade,
// and the packed mixing loops against their plain forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ErrorLog.h"
#include "FadeFilter.h"
#include "MixKernels.h"
#include "MixerNode.h"
#include "NodeDoubles.h"
#include "Resampler.h"
#include "VolumePan.h"

namespace
{
// A sawtooth from -10000 up to 9999. With step 37, index 541 gives 20017 % 20000 - 10000 = -9983.
std::vector<int16_t> Ramp(size_t n, int step = 37)
{
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = int16_t((int(i) * step) % 20000 - 10000);
    return v;
}

std::vector<int16_t> Sine(double freq, uint32_t rate, size_t frames, double amplitude = 8000)
{
    std::vector<int16_t> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * freq * double(i) / rate)));
    return v;
}

// Renders `frames` output frames from the node in blocks of `block`.
std::vector<int16_t> RenderAll(ToolNode& node, uint32_t frames, uint32_t block, uint32_t channels)
{
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(size_t(block) * channels);
    // Asks for full blocks, so the last one may overshoot: 700 frames in blocks of 97 take 8 calls
    // and 776 frames, cut back at the end.
    while (out.size() < size_t(frames) * channels)
    {
        MixBlock b{block, buffer.data()};
        uint32_t got = 0;
        const int32_t r = node.Render(&b, &got, nullptr);
        // Appended before the answer is checked, because a node may deliver its last frames
        // together with the end.
        out.insert(out.end(), buffer.begin(), buffer.begin() + size_t(got) * channels);
        // Without this stop a node that has ended and delivers nothing would keep the loop running
        // forever.
        if (r != SND_C_NodeData && r != SND_C_NodeNearEnd)
            break;
    }
    // The minimum keeps resize from padding an early end with zeros, so a caller's size check can
    // notice it.
    out.resize(std::min(out.size(), size_t(frames) * channels));
    return out;
}

// Upward zero crossings a second.
double Frequency(const std::vector<int16_t>& s, uint32_t rate)
{
    // Measures from the first to the last crossing, which span one period fewer than there are
    // crossings. Partial periods at both ends thus do not distort the result.
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0)
        {
            if (!crossings)
                first = i;
            last = i;
            ++crossings;
        }
    // Fewer than two crossings span no period; returning 0 also avoids dividing by zero.
    return crossings > 1 ? double(crossings - 1) * rate / double(last - first) : 0;
}

// A source feeding a resampler. The destructor body deletes the resampler while the source is
// still alive, since members are destroyed only afterwards.
struct Chain
{
    Chain(std::vector<int16_t> in, uint16_t ch, uint32_t inRate, uint32_t outRate) : source(std::move(in), ch, inRate)
    {
        const SndFormat out = Pcm(ch, outRate);
        EXPECT_EQ(CreateResampler(&resampler, &out), 0);
        EXPECT_EQ(resampler->Connect(&source), 0);
    }
    ~Chain() { delete resampler; }
    PcmNode source;
    Resampler* resampler = nullptr;
};
} // namespace

TEST(ResamplerNode, PathsByRateAndPitch)
{
    // The step is the input advance per output frame in units of 1/4096: 4096 * inRate / outRate *
    // pitch, cut to an integer. 32000 to 44100 gives 2972, and 22050 to 44100 at pitch 1.01 gives
    // 2068. That last ratio is no longer a clean half, so it needs the linear kernel.
    struct Case
    {
        uint32_t inRate, outRate;
        SndReal pitch; // 0: none set
        Resampler::Kernel kernel;
        uint32_t step;
    };
    const Case cases[] = {
        {22050, 44100, 0, Resampler::KernelHalfQuarter, 2048},
        {11025, 44100, 0, Resampler::KernelHalfQuarter, 1024},
        {22050, 44100, SndReal(1.01 * 65536), Resampler::KernelLinear, 2068},
        {44100, 22050, 0, Resampler::KernelDecimate, 8192},
        {44100, 44100, 0, Resampler::KernelNone, 4096},
        {32000, 44100, 0, Resampler::KernelLinear, 2972},
    };
    for (const Case& c : cases)
    {
        Chain chain(Ramp(4000), 1, c.inRate, c.outRate);
        if (c.pitch)
            chain.resampler->SetDynamicPitch(c.pitch);
        // The kernel is read back after rendering, as it reports the path last used.
        RenderAll(*chain.resampler, 200, 100, 1);
        EXPECT_EQ(chain.resampler->GetLastKernel(), c.kernel) << c.inRate << "->" << c.outRate;
        EXPECT_EQ(chain.resampler->GetStep(), c.step) << c.inRate << "->" << c.outRate;
    }
}

TEST(ResamplerNode, KernelsGiveTheirFormulasAcrossBlocks)
{
    // The large step makes neighbouring samples differ widely, so an output taken from the wrong
    // input frame shows up.
    const std::vector<int16_t> in = Ramp(2000, 911);
    {
        // Every second frame of a 44100 source at 22050.
        Chain chain(in, 1, 44100, 22050);
        // The odd block size forces the read position to carry over from one call to the next.
        const std::vector<int16_t> out = RenderAll(*chain.resampler, 700, 97, 1);
        ASSERT_EQ(out.size(), 700u);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], in[2 * i]) << i;
    }
    {
        // Halves: each input frame, then the midpoint by a shift; odd blocks
        // keep the alignment.
        Chain chain(in, 1, 22050, 44100);
        const std::vector<int16_t> out = RenderAll(*chain.resampler, 1500, 33, 1);
        ASSERT_EQ(out.size(), 1500u);
        for (size_t k = 0; k + 1 < out.size() / 2; ++k)
        {
            ASSERT_EQ(out[2 * k], in[k]) << k;
            // The shift rounds down: between -10000 and -9089 the difference 911 >> 1 is 455,
            // giving -9545 for a true midpoint of -9544.5.
            ASSERT_EQ(out[2 * k + 1], int16_t(in[k] + ((in[k + 1] - in[k]) >> 1))) << k;
        }
    }
    {
        // The general path in blocks gives what one long block gives.
        Chain whole(in, 2, 32000, 44100), pieces(in, 2, 32000, 44100);
        whole.resampler->SetDynamicPitch(SndReal(0.93 * 65536));
        pieces.resampler->SetDynamicPitch(SndReal(0.93 * 65536));
        // Equal results need both the fractional position and the input frames around it to
        // survive each block boundary.
        const std::vector<int16_t> a = RenderAll(*whole.resampler, 900, 900, 2);
        const std::vector<int16_t> b = RenderAll(*pieces.resampler, 900, 41, 2);
        EXPECT_EQ(a, b);
    }
}

TEST(ResamplerNode, DynamicPitchOutOfRangePlaysAtOne)
{
    // Zero, the upper bound 128.0 itself and a negative pitch are refused. The log is created anew
    // for each so that exactly one report per call can be checked.
    for (const SndReal pitch : {SndReal(0), SndReal(128 * 65536), SndReal(-65536)})
    {
        ErrorLog log;
        Chain chain(Ramp(100), 1, 22050, 44100);
        chain.resampler->SetDynamicPitch(pitch);
        ASSERT_EQ(log.Reports().size(), 1u);
        EXPECT_EQ(log.Reports()[0].first, 29);
        EXPECT_EQ(log.Reports()[0].second, "Dynamic Pitch is too high or too low.");
        // 2048 is the step of the bare rate ratio, 4096 * 22050 / 44100, with no pitch applied.
        EXPECT_EQ(chain.resampler->GetStep(), 2048u);
    }
}

TEST(ResamplerNode, ResampledSinesKeepTheirFrequency)
{
    struct Case
    {
        uint32_t inRate, outRate;
        double pitch, expect;
    };
    for (const Case& c : {Case{22050, 44100, 1.0, 1000}, Case{22050, 44100, 1.01, 1010}, Case{44100, 22050, 1.0, 1000},
                          Case{32000, 44100, 1.0, 1000}, Case{44100, 44100, 1.25, 1250}})
    {
        // One second of input covers the half second of output even at pitch 1.25, which uses
        // 0.625 s.
        Chain chain(Sine(1000, c.inRate, c.inRate), 1, c.inRate, c.outRate);
        // Pitch 1.0 stays unset, which leaves the paths without a dynamic pitch in use.
        if (c.pitch != 1.0)
            chain.resampler->SetDynamicPitch(SndReal(c.pitch * 65536));
        const std::vector<int16_t> out = RenderAll(*chain.resampler, c.outRate / 2, 441, 1);
        // The tolerance of 0.2 percent, 2 Hz at 1000, is tighter than the 1 percent shift of the
        // 1.01 case, so a lost pitch fails.
        EXPECT_NEAR(Frequency(out, c.outRate), c.expect, c.expect * 0.002) << c.inRate << "->" << c.outRate;
    }
}

TEST(MixerNode, SumsClampAndChooseTheirRoutine)
{
    const SndFormat format = Pcm(2, 44100);
    MixerNode* mixer = nullptr;
    ASSERT_EQ(CreateMixer(&mixer, &format), 0);
    // The negative peaks lie 40 samples apart, which is one block of 20 stereo frames, so each
    // block starts with the same pattern and out[1] is at the negative limit in both full renders.
    std::vector<int16_t> full(400, 32767);
    for (size_t i = 1; i < full.size(); i += 40)
        full[i] = -32768;
    PcmNode a(full, 2, 44100), b(full, 2, 44100), c(full, 2, 44100);
    const int32_t ka = mixer->Connect(&a), kb = mixer->Connect(&b), kc = mixer->Connect(&c);
    EXPECT_EQ(ka, 1);
    EXPECT_EQ(kb, 2);
    EXPECT_EQ(kc, 3);
    // With one to three inputs the routine number equals the input count, and it follows each
    // disconnect.
    EXPECT_EQ(mixer->GetRoutine(), 3u);
    std::vector<int16_t> out(40);
    MixBlock block{20, out.data()};
    uint32_t got = 0;
    EXPECT_EQ(mixer->Render(&block, &got, nullptr), SND_C_NodeData);
    EXPECT_EQ(got, 20u);
    // The sum of three peaks is 98301, clamped to the 16-bit limit.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[39], 32767);

    // Disconnect takes the key that Connect returned and answers 1 when it removed an input, 0
    // when the key is no longer known.
    EXPECT_EQ(mixer->Disconnect(kc), 1);
    EXPECT_EQ(mixer->GetRoutine(), 2u);
    EXPECT_EQ(mixer->Render(&block, &got, nullptr), SND_C_NodeData);
    EXPECT_EQ(out[0], 32767); // saturated, not wrapped
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(mixer->Disconnect(kb), 1);
    EXPECT_EQ(mixer->GetRoutine(), 1u);
    EXPECT_EQ(mixer->Disconnect(kb), 0);

    // A short input: the rest of the block is silence.
    a.m_Position = a.m_Samples.size() - 10;
    // The filler makes a stale buffer visible: samples the mixer fails to clear would still read
    // 77.
    out.assign(40, 77);
    EXPECT_EQ(mixer->Render(&block, &got, nullptr), SND_C_NodeEndReached);
    // Ten samples were left, which is 5 stereo frames; the count reports these although the whole
    // block was written.
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(out[9], 32767);
    EXPECT_EQ(out[10], 0);
    EXPECT_EQ(out[39], 0);

    // A mono input cannot join, nor one that changed its channels.
    PcmNode mono(std::vector<int16_t>(8, 1), 1, 44100);
    EXPECT_EQ(mixer->Connect(&mono), -1);
    a.SetChannels(1);
    // The format is checked again on rendering, not just on connecting.
    EXPECT_EQ(mixer->Render(&block, &got, nullptr), SND_C_NodeError);
    mixer->Disconnect(ka);
    // With no input left the mixer answers that it is paused, which is neither an end nor an
    // error.
    EXPECT_EQ(mixer->Render(&block, &got, nullptr), SND_C_NodeIsPaused);
    delete mixer;
}

TEST(MixerNode, CombinedAnswer)
{
    // Columns are the answer combined so far, the next input's answer, the new combined answer and
    // the returned flag. The outcome depends on both: input answer 2 turns 1 into 2 but leaves 0
    // as it is, so one input's 2 does not override another's 0.
    struct Case
    {
        int32_t combined, input, result;
        bool mixed;
    };
    const Case cases[] = {
        {1, 0, 0, true},  {5, 0, 5, true},  {-1, 1, -1, true}, {1, 2, 2, true},  {0, 2, 0, true},
        {5, 3, 0, false}, {2, 4, 4, true},  {0, 4, 0, true},   {0, 5, 5, true},  {1, 6, 6, true},
        {0, 6, 0, true},  {1, 7, 4, false}, {0, 7, 0, false},  {0, 8, 5, false}, {0, -1, -1, false},
    };
    for (const Case& c : cases)
    {
        // The function rewrites the combined answer through its pointer, so it works on a copy of
        // the table's value.
        int32_t combined = c.combined;
        EXPECT_EQ(SND_fn_bCombineMixResult(&combined, c.input), c.mixed) << c.combined << " " << c.input;
        EXPECT_EQ(combined, c.result) << c.combined << " " << c.input;
    }
}

TEST(MixKernels, PackedAndPlainAgree)
{
    // The fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937 random(55);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    // Gains are scaled so that 0x4000 is 1.0. The list includes zero, values on both sides of 1.0
    // and of the 16-bit signed limit, and a negative gain.
    const int32_t gains[] = {0, 1, 0x2000, 0x3FFF, 0x4000, 0x5A00, 0x7FFF, 0x8000, 0x12345, -0x4000};
    // Multiples of 3 include 0 and both odd and even counts, so leftovers after whole packed
    // groups are exercised too.
    for (uint32_t n = 0; n < 70; n += 3)
    {
        // The buffers are longer than n and are compared whole, so a packed loop that writes past
        // its count is caught.
        std::vector<int16_t> a(2 * n + 16), b(2 * n + 16);
        for (auto& s : a)
            s = int16_t(sample(random));
        for (auto& s : b)
            s = int16_t(sample(random));
        // Full-scale values where the sums and products saturate.
        if (n > 4)
            a[0] = b[0] = 32767, a[1] = b[1] = -32768;

        std::vector<int16_t> p = a, q = a;
        SND_fn_vMixAddSaturate(p.data(), b.data(), n);
        SND_fn_vMixAddSaturatePlain(q.data(), b.data(), n);
        ASSERT_EQ(p, q) << n;

        std::vector<int32_t> accP(n + 8, 9), accQ(n + 8, 9);
        SND_fn_vMixWiden(accP.data(), a.data(), n);
        SND_fn_vMixWidenPlain(accQ.data(), a.data(), n);
        SND_fn_vMixAccumulate(accP.data(), b.data(), n);
        SND_fn_vMixAccumulatePlain(accQ.data(), b.data(), n);
        // Adding b a second time makes sums of three inputs, well outside 16 bits, for the clamp
        // to cut.
        SND_fn_vMixAccumulate(accP.data(), b.data(), n);
        SND_fn_vMixAccumulatePlain(accQ.data(), b.data(), n);
        ASSERT_EQ(accP, accQ) << n;
        std::vector<int16_t> cp(n + 1, 5), cq(n + 1, 5);
        SND_fn_vMixClamp(cp.data(), accP.data(), n);
        SND_fn_vMixClampPlain(cq.data(), accQ.data(), n);
        ASSERT_EQ(cp, cq) << n;

        for (int32_t g : gains)
        {
            // The fill of 3 matches in both buffers, and the two extra samples guard the end of
            // the stereo output.
            std::vector<int16_t> gp(2 * n + 2, 3), gq(2 * n + 2, 3);
            SND_fn_vGainMonoToStereo(gp.data(), a.data(), n, g, 0x4000 - g / 2);
            SND_fn_vGainMonoToStereoPlain(gq.data(), a.data(), n, g, 0x4000 - g / 2);
            ASSERT_EQ(gp, gq) << n << " " << g;
            SND_fn_vGainStereo(gp.data(), a.data(), n, g, 0x3000);
            SND_fn_vGainStereoPlain(gq.data(), a.data(), n, g, 0x3000);
            ASSERT_EQ(gp, gq) << n << " " << g;
            SND_fn_vGainMono(gp.data(), a.data(), n, g);
            SND_fn_vGainMonoPlain(gq.data(), a.data(), n, g);
            ASSERT_EQ(gp, gq) << n << " " << g;
        }
    }
    // The plain forms saturate rather than wrap.
    int16_t out[2];
    // 30000 * 0x6000 >> 14 is 45000, which saturates, while 30000 * 0x2000 >> 14 is 15000 and
    // passes unchanged.
    const int16_t in[1] = {30000};
    SND_fn_vGainMonoToStereoPlain(out, in, 1, 0x6000, 0x2000);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 15000);
}

TEST(GainNode, UnityCopiesGainsSaturateMonoWidens)
{
    // 64 samples are 32 stereo frames, enough for exactly two blocks of 16.
    std::vector<int16_t> stereo = Ramp(64, 1013);
    stereo[0] = 30000;
    PcmNode input(stereo, 2, 44100);
    VolumePanFilter* gain = nullptr;
    const SndFormat format = Pcm(2, 44100);
    ASSERT_EQ(CreateVolumePan(&gain, &format), 0);
    ASSERT_EQ(gain->Connect(&input), 0);
    // The node takes a single input and refuses a second connection.
    EXPECT_EQ(gain->Connect(&input), -1);
    std::vector<int16_t> out(32);
    MixBlock block{16, out.data()};
    uint32_t got = 0;
    EXPECT_EQ(gain->Render(&block, &got, nullptr), SND_C_NodeData);
    EXPECT_EQ(got, 16u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), stereo.begin()));

    gain->SetGains(0x18000, 0x8000); // 1.5 and 0.5
    EXPECT_EQ(gain->Render(&block, &got, nullptr), SND_C_NodeEndReached);
    // The 16.16 gain 1.5 becomes 0x18000 >> 2 = 0x6000 for the 14-bit shift. stereo[32] is 2416,
    // so the output is 3624.
    EXPECT_EQ(out[0], int16_t(std::clamp((stereo[32] * 0x6000) >> 14, -32768, 32767)));
    EXPECT_EQ(gain->Render(&block, &got, nullptr), SND_C_NodeEnded); // ended with its input
    delete gain;

    // Mono into stereo: (s, s) at unity, the master gain applies to both.
    std::vector<int16_t> mono = {30000, -30000, 100, -1};
    PcmNode monoInput(mono, 1, 44100);
    ASSERT_EQ(CreateVolumePan(&gain, &format), 0);
    ASSERT_EQ(gain->Connect(&monoInput), 0);
    MixBlock two{2, out.data()};
    EXPECT_EQ(gain->Render(&two, &got, nullptr), SND_C_NodeData);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 4), (std::vector<int16_t>{30000, 30000, -30000, -30000}));
    gain->SetVolume(SndReal(-6.0206 * 65536)); // half
    EXPECT_EQ(gain->Render(&two, &got, nullptr), SND_C_NodeEndReached);
    // The expected samples are computed from the gain actually in effect, which may differ from
    // 0x8000 by rounding.
    SndReal l, r;
    gain->GetEffectiveGains(&l, &r);
    EXPECT_NEAR(l, 0x8000, 2);
    EXPECT_EQ(out[0], int16_t((100 * (l >> 2)) >> 14));
    // The shift rounds down, so -1 at half gain stays -1 and does not become 0.
    EXPECT_EQ(out[2], int16_t((-1 * (l >> 2)) >> 14));
    delete gain;
}

TEST(FadeNode, FadesOverBlocksAndRestartsWhereItGot)
{
    // Two seconds of stereo, or 200 blocks of 441 frames. The renders below use 154 of them, so
    // the input does not end during the test.
    PcmNode input(std::vector<int16_t>(44100 * 4, 100), 2, 44100);
    FadeFilter* fade = nullptr;
    const SndFormat format = Pcm(2, 44100);
    ASSERT_EQ(CreateFade(&fade, &format), 0);
    ASSERT_EQ(fade->Connect(&input), 0);
    std::vector<int16_t> out(882);
    MixBlock block{441, out.data()};
    uint32_t got = 0;

    // One second, curve shape 0, down to -40 dB.
    fade->FadeTo(SND_C_RealOne, 0, -40 * 65536);
    int blocks = 0;
    while (fade->IsFading())
    {
        ASSERT_EQ(fade->Render(&block, &got, nullptr), SND_C_NodeData);
        ++blocks;
        ASSERT_LE(blocks, 200);
    }
    // A second is 100 blocks of 441 frames. The first block plays at position 0, so position 1.0
    // is reached in block 101.
    EXPECT_EQ(blocks, 101);
    // The fade acts through the input's SetVolume, where the node double records each level.
    ASSERT_EQ(input.m_Volumes.size(), 101u);
    for (size_t i = 1; i < input.m_Volumes.size(); ++i)
        EXPECT_LT(input.m_Volumes[i], input.m_Volumes[i - 1]) << i; // once a block, always lower
    EXPECT_EQ(input.m_Volumes.front(), 0);
    fade->Render(&block, &got, nullptr); // after the fade: its target
    EXPECT_EQ(input.m_Volumes.back(), -40 * 65536);

    // A new fade during a running one starts from the level reached.
    fade->SetLevel(0);
    fade->FadeTo(SND_C_RealOne, 0, -40 * 65536);
    for (int i = 0; i < 50; ++i)
        fade->Render(&block, &got, nullptr);
    const SndReal reached = fade->GetLastLevel();
    EXPECT_LT(reached, 0);
    fade->FadeTo(SND_C_RealOne, 0, 0);
    fade->Render(&block, &got, nullptr);
    // The tolerance 0x4000 is 0.25 dB.
    EXPECT_NEAR(input.m_Volumes.back(), reached, 0x4000); // not from 0 dB

    // Duration 0 jumps at the next block; the offset adds to the level.
    fade->SetVolume(-3 * 65536);
    fade->FadeTo(0, 0, -10 * 65536);
    // Not counted as fading even though the new level reaches the input only with the next render.
    EXPECT_FALSE(fade->IsFading());
    fade->Render(&block, &got, nullptr);
    // The target of -10 dB plus the offset of -3 dB.
    EXPECT_EQ(input.m_Volumes.back(), -13 * 65536);
    delete fade;
}
