// The software voices: what each resource type makes, samples through their
// chain, MultiTrack resources through the chunk stream and their mixer,
// silences, and moving a voice to another resource.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ErrorLog.h"
#include "NodeDoubles.h"
#include "SoundCodecWriter.h"
#include "Voices.h"

namespace
{
// Rounds to the nearest value instead of cutting towards zero. The default amplitude of 6000 stays
// far below the 16-bit limit of 32767.
std::vector<int16_t> Sine(double freq, uint32_t rate, size_t frames, double amplitude = 6000)
{
    std::vector<int16_t> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * freq * double(i) / rate)));
    return v;
}

// Copies the samples in the machine's own byte order, two bytes for each sample.
std::vector<uint8_t> AsBytes(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}

// A resource whose coded data lies in memory.
struct MemoryResource
{
    // The bytes are moved into the member before the body runs, so the source can point at them
    // there. The source keeps a plain pointer into this object's vector, which means that the
    // object has to outlive every voice made from it, and that a copy would still point at the
    // data of the first one.
    MemoryResource(uint32_t type, std::vector<uint8_t> bytes, uint32_t codec, uint16_t channels, uint32_t rate)
        : data(std::move(bytes))
    {
        r.m_ulId = 0x55;
        r.m_ulType = type;
        r.m_ulCodec = codec;
        r.m_uwChannels = channels;
        r.m_ulRate = rate;
        r.m_stSource.SetData(data.data());
        r.m_stSource.ulDataSize = uint32_t(data.size());
        r.m_stSource.lStreamBuffer = 4096;
    }
    std::vector<uint8_t> data;
    SndToolResource r;
};

// Neutral parameters: everything is zero except pitch 1.0, the pan in the middle and the 2D flag,
// so a test hears the resource itself.
SndPar Centre()
{
    SndPar par{};
    par.rPitch = SND_C_RealOne;
    par.ucPan = 64;
    par.ulFlags = SND_C_ParFlag2D;
    return par;
}

struct Output
{
    std::vector<int16_t> samples;
    int32_t last = 0;
};

// Renders block by block until enough frames are collected or the node answers something other
// than data or near the end. What the last call delivered is added before its answer is looked at,
// so the tail of a sample is not lost. The node counts frames, hence the factor 2 for the stereo
// samples. The limit is checked between blocks only, so the result can run over by less than one
// block.
Output Play(Voice* voice, uint32_t frames, uint32_t block = 441)
{
    Output out;
    std::vector<int16_t> buffer(size_t(block) * 2);
    while (out.samples.size() < size_t(frames) * 2)
    {
        MixBlock b{block, buffer.data()};
        uint32_t got = 0;
        out.last = voice->GetOutputNode()->Render(&b, &got, nullptr);
        out.samples.insert(out.samples.end(), buffer.begin(), buffer.begin() + size_t(got) * 2);
        if (out.last != SND_C_NodeData && out.last != SND_C_NodeNearEnd)
            break;
    }
    return out;
}

// Counts the rising zero crossings of the left channel. A number of crossings encloses one period
// less: 11 crossings over 441 frames at 44100 Hz give 10 * 44100 / 441 = 1000 Hz. Fewer than two
// crossings enclose no period, and the answer is 0.
double Frequency(const std::vector<int16_t>& stereo, uint32_t rate)
{
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0 && stereo[i] >= 0)
        {
            first = crossings ? first : i / 2;
            last = i / 2;
            ++crossings;
        }
    return crossings > 1 ? double(crossings - 1) * rate / double(last - first) : 0;
}

const SndFormat kMix = Pcm(2, 44100);
} // namespace

TEST(ToolVoices, ResourceTypesAndTrackCounts)
{
    // There are nine valid track entries, so a count of 9 is refused because of the count and not
    // because of missing data.
    std::vector<SndTrackInfo> tracks(9, SndTrackInfo{22050, 16, 1, 1, 0, 0});
    MemoryResource multi(TYPE_MULTITRACK, std::vector<uint8_t>(64), 1, 1, 22050);
    multi.r.m_pTracks = tracks.data();
    const SndPar par = Centre();
    for (uint32_t count : {0u, 1u, 9u})
    {
        multi.r.m_ulTrackCount = count;
        // Starts as a non-null dummy that is never dereferenced, so the check shows that a failed
        // creation sets the pointer to null itself.
        ToolVoice* voice = reinterpret_cast<ToolVoice*>(1);
        EXPECT_EQ(CreateToolVoice(&voice, &multi.r.m_stSource, &kMix, &multi.r, &par), -1) << count;
        EXPECT_EQ(voice, nullptr);
    }
    MemoryResource other(4, std::vector<uint8_t>(64), 1, 1, 22050);
    ToolVoice* voice = nullptr;
    EXPECT_EQ(CreateToolVoice(&voice, &other.r.m_stSource, &kMix, &other.r, &par), -1);
    // A mix format the voices cannot make.
    MemoryResource sample(TYPE_SAMPLE, std::vector<uint8_t>(64), 1, 1, 22050);
    const SndFormat eight{SND_C_FormatPCM, 8, 2, 44100};
    EXPECT_EQ(CreateToolVoice(&voice, &sample.r.m_stSource, &eight, &sample.r, &par), -1);
    EXPECT_EQ(voice, nullptr);
}

TEST(ToolVoices, MonoSampleIsResampledAndWidened)
{
    // One second of sound. Resampled from 22050 to 44100 Hz it becomes the 44100 frames expected
    // below.
    const std::vector<int16_t> tone = Sine(1000, 22050, 22050);
    for (uint32_t codec : {SND_C_CodecPcm, SND_C_CodecIma})
    {
        MemoryResource sample(TYPE_SAMPLE, codec == SND_C_CodecPcm ? AsBytes(tone) : fix::EncodeIma(tone, 1), codec, 1,
                              22050);
        const SndPar par = Centre();
        ToolVoice* voice = nullptr;
        ASSERT_EQ(CreateToolVoice(&voice, &sample.r.m_stSource, &kMix, &sample.r, &par), 0);
        SampleVoice* sv = static_cast<SampleVoice*>(voice);
        SndFormat resampled;
        sv->GetChain()->GetResampler()->GetFormat(&resampled);
        EXPECT_EQ(resampled.uwChannels, 1); // resampled in mono, widened after
        EXPECT_EQ(voice->GetTime(), 0);
        // Asks for two seconds, twice the length of the tone, so that the voice's own end stops
        // the loop and not the frame limit.
        const Output out = Play(voice, 44100 * 2);
        EXPECT_EQ(out.last, SND_C_NodeEndReached);
        EXPECT_NEAR(double(out.samples.size()) / 2, 44100, 8); // the last frames of a short block are dropped
        EXPECT_NEAR(Frequency(out.samples, 44100), 1000, 2);
        for (size_t i = 0; i < out.samples.size(); i += 2)
            ASSERT_EQ(out.samples[i], out.samples[i + 1]) << i;
        EXPECT_TRUE(voice->IsFinished());
        ReleaseToolVoice(&voice);
        EXPECT_EQ(voice, nullptr);
    }
}

TEST(ToolVoices, PauseFadeAndSwitch)
{
    MemoryResource first(TYPE_SAMPLE, AsBytes(std::vector<int16_t>(4000, 1000)), 1, 1, 44100);
    // 8000 samples in two channels are 4000 frames, as many as the mono resource has. The opposite
    // sign tells which of the two is heard.
    MemoryResource second(TYPE_SAMPLE, AsBytes(std::vector<int16_t>(8000, -2000)), 1, 2, 44100);
    const SndPar par = Centre();
    ToolVoice* voice = nullptr;
    ASSERT_EQ(CreateToolVoice(&voice, &first.r.m_stSource, &kMix, &first.r, &par), 0);
    std::vector<int16_t> buffer(200);
    MixBlock block{100, buffer.data()};
    uint32_t got = 0;
    voice->Pause();
    EXPECT_EQ(voice->GetOutputNode()->Render(&block, &got, nullptr), SND_C_NodeIsPaused);
    voice->Resume();
    EXPECT_EQ(voice->GetOutputNode()->Render(&block, &got, nullptr), SND_C_NodeData);
    const int16_t level = buffer[0];
    EXPECT_GT(level, 0);
    // Levels are decibels in 16.16 fixed point. -6 dB is a factor of about 0.501, so the next
    // block should be near half the first level; a twentieth of that level is allowed as
    // tolerance.
    voice->SetLevel(-6 * 65536);
    voice->GetOutputNode()->Render(&block, &got, nullptr);
    EXPECT_NEAR(buffer[0], level / 2, level / 20);
    SndFadeState state;
    voice->GetFadeState(&state);
    EXPECT_EQ(state.rLevel, -6 * 65536);
    // Back to 0 dB before the switch to the second resource.
    voice->SetLevel(0);

    // On to a stereo resource: the chain is rebuilt for two channels.
    ASSERT_EQ(voice->SwitchResource(&second.r.m_stSource, &second.r), 0);
    EXPECT_EQ(voice->GetOutputNode()->Render(&block, &got, nullptr), SND_C_NodeData);
    EXPECT_EQ(got, 100u);
    EXPECT_LT(buffer[0], 0);
    EXPECT_EQ(buffer[0], buffer[1]);
    ReleaseToolVoice(&voice);
}

TEST(ToolVoices, MultiTrackMixesItsTracks)
{
    // Track 0: a 500 Hz tone coded as IMA at 22050 Hz; track 1: silence in
    // plain PCM at 11025 Hz. Mixed at 22050, played at 44100.
    const std::vector<int16_t> tone = Sine(500, 22050, 22050);
    fix::MultiTrackLayout layout;
    // Both tracks last one second: 22050 samples at 22050 Hz and 11025 samples at 11025 Hz.
    layout.aTracks = {fix::EncodeIma(tone, 1), AsBytes(std::vector<int16_t>(11025, 0))};
    layout.aInitialBytes = {28, 0};
    // IMA packs a sample into 4 bits, so 1024 bytes are 2048 samples at 22050 Hz. 2048 bytes of
    // 16-bit PCM are 1024 samples at 11025 Hz. Both come to about 93 ms.
    layout.aTrackBytes = {1024, 2048}; // the same time in each chunk
    const std::vector<SndTrackInfo> tracks = {{22050, 16, 1, SND_C_CodecIma, 0, 0},
                                              {11025, 16, 1, SND_C_CodecPcm, 0, 0}};
    MemoryResource multi(TYPE_MULTITRACK, fix::WriteMultiTrack(layout), 0, 1, 22050);
    multi.r.m_ulTrackCount = 2;
    multi.r.m_pTracks = tracks.data();
    SndPar par = Centre();
    // Asks for 1.5, which would raise the tone to 750 Hz. The 500 Hz measured further down shows
    // that the clamp works on the sound as well as in the report.
    par.rPitch = 3 * SND_C_RealOne / 2;
    ErrorLog log;
    ToolVoice* voice = nullptr;
    ASSERT_EQ(CreateToolVoice(&voice, &multi.r.m_stSource, &kMix, &multi.r, &par), 0);
    ASSERT_EQ(log.Reports().size(), 1u); // the pitch is clamped to 1.0
    EXPECT_EQ(log.Reports()[0].second,
              "Pitch factor cannot be greater than 1.0 for MultiTrack resources.\nPitch ratio will be clamp to 1.0)");
    MultiTrackVoice* mv = static_cast<MultiTrackVoice*>(voice);
    EXPECT_EQ(mv->GetMixer()->GetInputCount(), 2u);
    // Both decoders read from the same chunk stream object, although each track has a chain of its
    // own.
    for (const MultiTrackVoice::Track& t : mv->GetTracks())
        EXPECT_EQ(t.pChain->GetDecoder()->GetInput(), mv->GetChunkStream());
    const Output out = Play(voice, 44100 * 2, 441);
    EXPECT_EQ(out.last, SND_C_NodeEndReached);
    // The tolerance is a little more than one block of 441 frames.
    EXPECT_NEAR(double(out.samples.size()) / 2, 44100, 450);
    EXPECT_NEAR(Frequency(out.samples, 44100), 500, 2);
    int peak = 0;
    for (int16_t s : out.samples)
        peak = std::max(peak, std::abs(int(s)));
    // The tone must come through the mixer at a good part of its amplitude of 6000; the silent
    // track adds nothing to the peak.
    EXPECT_GT(peak, 2000);
    SndReal l, r;
    voice->GetGains(&l, &r);
    EXPECT_GT(l, 0);
    EXPECT_EQ(l, r);
    ReleaseToolVoice(&voice);
}

TEST(ToolVoices, SilenceCountsItsDuration)
{
    SndToolResource silence;
    silence.m_ulType = TYPE_SILENCE;
    // Half a second is 22050 frames at the mix rate, or five blocks of 4410. The seven calls below
    // go past that, so the answers around the end are covered too.
    silence.m_rDuration = SND_C_RealOne / 2;
    ToolVoice* voice = nullptr;
    const SndPar par = Centre();
    ASSERT_EQ(CreateToolVoice(&voice, &silence.m_stSource, &kMix, &silence, &par), 0);
    std::vector<int32_t> answers;
    std::vector<int16_t> buffer(8820);
    for (int i = 0; i < 7; ++i)
    {
        MixBlock block{4410, buffer.data()};
        uint32_t got = 0;
        answers.push_back(voice->GetOutputNode()->Render(&block, &got, nullptr));
    }
    EXPECT_EQ(answers, (std::vector<int32_t>{8, 3, 3, 3, 3, 7, 2}));
    EXPECT_TRUE(voice->IsFinished());
    ReleaseToolVoice(&voice);
    silence.m_rDuration = 0;
    // A silence without a duration is refused at creation.
    EXPECT_EQ(CreateToolVoice(&voice, &silence.m_stSource, &kMix, &silence, &par), -1);
}
