// The decoders against the fixture encoders, the IMA and adaptive tables,
// and the reports of bad streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Decoders.h"
#include "ErrorLog.h"
#include "NodeDoubles.h"
#include "SoundCodecWriter.h"

namespace
{
// Each channel has its own pitch, 440 Hz plus 110 per channel, so swapped channels show as errors.
// The second sine brings the peak to at most 1.3 * 8000 = 10400, well within 16 bits.
std::vector<int16_t> Tone(uint32_t channels, size_t frames, double amplitude = 8000)
{
    std::vector<int16_t> v(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            v[i * channels + c] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * (440.0 + 110 * c) * i / 22050) +
                                                      0.3 * amplitude * std::sin(2 * M_PI * 1234.5 * i / 22050)));
    return v;
}

// What DecodeAll saw: the samples, interleaved, and how the decoder answered on the way to its
// end.
struct Decoded
{
    std::vector<int16_t> samples;
    int32_t last = 0;
    std::vector<int32_t> answers;   // every call's result
    size_t framesAtFirstEnd = 0;    // delivered up to the first "end reached"
    bool playingAfterFirstEnd = false;
};

// Decodes everything in requests of `block` frames.
Decoded DecodeAll(uint32_t codec, std::vector<uint8_t> bytes, uint32_t channels, uint32_t block)
{
    ScriptedBytes source(std::move(bytes));
    TDecoder* decoder = nullptr;
    const SndFormat format = Pcm(uint16_t(channels), 22050);
    Decoded d;
    // If the decoder cannot be created or connected, the result stays empty with last at 0, so the
    // callers' checks of size or answer fail.
    if (Create_TDecoder(&decoder, &format, codec, nullptr) != 0 || decoder->Connect(&source) != 0)
    {
        delete decoder;
        return d;
    }
    std::vector<int16_t> buffer(size_t(block) * channels);
    // The limit on calls ends the loop if a decoder keeps answering without finishing.
    for (int i = 0; i < 100000; ++i)
    {
        MixBlock b{block, buffer.data()};
        uint32_t got = 0;
        d.last = decoder->Render(&b, &got, nullptr);
        d.answers.push_back(d.last);
        // A call may deliver fewer frames than asked for, so only the frames it reports are kept.
        d.samples.insert(d.samples.end(), buffer.begin(), buffer.begin() + size_t(got) * channels);
        const bool finished = decoder->IsFinished() != 0;
        // A frame count of 0 doubles as "no end seen yet". IsFinished is read right after the
        // call, so the two fields tell whether the end was announced before the last frame went
        // out.
        if (d.last == SND_C_NodeEndReached && d.framesAtFirstEnd == 0)
        {
            d.framesAtFirstEnd = d.samples.size() / channels;
            d.playingAfterFirstEnd = !finished;
        }
        // An end reached while frames remain keeps the node playing.
        const bool more = d.last == SND_C_NodeData || d.last == SND_C_NodeNearEnd ||
                          (d.last == SND_C_NodeEndReached && !finished);
        if (!more)
            break;
    }
    delete decoder;
    return d;
}

// from counts interleaved samples, not frames, so callers multiply by the channel count. Only the
// common length is compared, so the sizes have to be checked separately.
int MaxError(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from = 0)
{
    int e = 0;
    for (size_t i = from; i < std::min(a.size(), b.size()); ++i)
        e = std::max(e, std::abs(int(a[i]) - int(b[i])));
    return e;
}

double SnrDb(const std::vector<int16_t>& in, const std::vector<int16_t>& out)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < std::min(in.size(), out.size()); ++i)
    {
        signal += double(in[i]) * in[i];
        noise += double(in[i] - out[i]) * (in[i] - out[i]);
    }
    // The noise is taken as at least 1 so that a perfect match does not divide by zero.
    return 10 * std::log10(signal / std::max(noise, 1.0));
}
} // namespace

TEST(Decoders, CreatedByCodecType)
{
    const SndFormat format = Pcm(2, 22050);
    for (uint32_t type : {1u, 2u, 3u})
    {
        TDecoder* d = nullptr;
        EXPECT_EQ(Create_TDecoder(&d, &format, type, nullptr), 0) << type;
        EXPECT_NE(d, nullptr);
        ToolNode* node = d;
        ReleaseNode(&node);
        EXPECT_EQ(node, nullptr);
    }
    ErrorLog log;
    TDecoder* d = nullptr;
    // Type 4 is refused silently, while the unknown type 7 below is refused with a report. Hence
    // the log is checked between the two.
    EXPECT_EQ(Create_TDecoder(&d, &format, 4, nullptr), -1);
    EXPECT_TRUE(log.Reports().empty());
    EXPECT_EQ(Create_TDecoder(&d, &format, 7, nullptr), -1);
    EXPECT_EQ(d, nullptr);
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.Reports()[0], std::make_pair(24, std::string("Create_TDecoder : Invalid decoder type")));
    const SndFormat eightBits{SND_C_FormatPCM, 8, 1, 22050};
    // A valid type is refused as well when the format is not 16-bit.
    EXPECT_EQ(Create_TDecoder(&d, &eightBits, 1, nullptr), -1);
}

TEST(ImaDecoder, NibblesFollowTheTables)
{
    // Differences by one multiplication: step 7 with code 7 is 13, where the
    // sum of shifted steps would give 11.
    struct Step
    {
        uint8_t nibble;
        int16_t sample, index;
    };
    // Each row starts from the sample and index the row before left. The first: 7 * 15 / 8 = 13,
    // and the index goes up by 8. The second: the step at index 8 is 16, 16 * 15 / 8 = 30, and 13
    // + 30 = 43. Code 8 has only the sign bit set and still moves the sample: 31 / 8 = 3, so 47
    // becomes 44.
    const Step steps[] = {{7, 13, 8}, {7, 43, 16}, {0, 47, 15}, {8, 44, 14}, {15, -8, 22}, {3, 44, 21}};
    int16_t p = 0, i = 0;
    for (const Step& s : steps)
    {
        EXPECT_EQ(TImaAdpcm::DecodeNibble(s.nibble, &p, &i), s.sample);
        EXPECT_EQ(i, s.index);
    }
    // The largest step would carry the sample far beyond 16 bits, so it is clamped at both ends,
    // and the index stays at its last entry, 88.
    p = 32000, i = 88;
    EXPECT_EQ(TImaAdpcm::DecodeNibble(7, &p, &i), 32767);
    EXPECT_EQ(i, 88);
    p = -32000, i = 88;
    EXPECT_EQ(TImaAdpcm::DecodeNibble(15, &p, &i), -32768);
    p = 0, i = 1;
    TImaAdpcm::DecodeNibble(1, &p, &i);
    EXPECT_EQ(i, 0);
}

TEST(ImaDecoder, RoundTripsMonoAndStereo)
{
    struct Case
    {
        uint32_t channels, frames, block;
    };
    // The mono sizes cover an odd and an even number of coded frames after the 10 plain ones, and
    // 11 frames leave a single sample beyond them. Requests of 37 frames split the two codes of a
    // byte.
    for (const Case& c : {Case{1, 5001, 37}, Case{1, 5000, 64}, Case{2, 4000, 37}, Case{1, 11, 4}})
    {
        const std::vector<int16_t> in = Tone(c.channels, c.frames);
        const Decoded out = DecodeAll(SND_C_CodecIma, fix::EncodeIma(in, c.channels), c.channels, c.block);
        EXPECT_EQ(out.last, SND_C_NodeEndReached);
        ASSERT_EQ(out.samples.size(), in.size()) << c.channels << "/" << c.frames;
        // The first 10 frames are stored uncoded. Leaving them out must not change the largest
        // error, so they cannot be where it lies.
        EXPECT_EQ(MaxError(in, out.samples, 0), MaxError(in, out.samples, 10 * c.channels)); // plain start
        EXPECT_TRUE(std::equal(in.begin(), in.begin() + 10 * c.channels, out.samples.begin()));
        // Two mono codes share a byte. With 5001 frames, 4991 follow the plain ones, and the odd
        // one left over is stored exactly in the header.
        if (c.channels == 1 && (c.frames - 10) % 2)
        {
            EXPECT_EQ(out.samples.back(), in.back()); // the header's final sample
        }
        // The error bounds are only applied to tones long enough for the step to adapt.
        if (c.frames > 100)
        {
            EXPECT_LT(MaxError(in, out.samples), 700) << c.channels << "/" << c.frames;
            EXPECT_GT(SnrDb(in, out.samples), 30.0) << c.channels << "/" << c.frames;
        }
    }
}

TEST(ImaDecoder, OddMonoRequestHoldsOneSampleBack)
{
    const std::vector<int16_t> in = Tone(1, 41);
    const std::vector<uint8_t> bytes = fix::EncodeIma(in, 1);
    // One large request gives the reference that the split requests must reproduce.
    const Decoded whole = DecodeAll(SND_C_CodecIma, bytes, 1, 1000);
    ASSERT_EQ(whole.samples.size(), 41u);

    ScriptedBytes source(bytes);
    TDecoder* decoder = nullptr;
    const SndFormat format = Pcm(1, 22050);
    ASSERT_EQ(Create_TDecoder(&decoder, &format, SND_C_CodecIma, nullptr), 0);
    ASSERT_EQ(decoder->Connect(&source), 0);
    std::vector<int16_t> out(64);
    uint32_t got = 0;
    MixBlock eleven{11, out.data()};
    EXPECT_EQ(decoder->Render(&eleven, &got, nullptr), SND_C_NodeData);
    EXPECT_EQ(got, 11u);
    // The eleventh frame needs one code, but a byte holds two, so the second sample is decoded as
    // well and kept for the next request: 28 + 20 + 1 = 49 bytes read.
    EXPECT_EQ(source.m_Position, 28u + 20 + 1); // header, 10 plain frames, one byte of two codes
    MixBlock one{1, out.data() + 11};
    EXPECT_EQ(decoder->Render(&one, &got, nullptr), SND_C_NodeData);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(source.m_Position, 49u); // the held-back sample needed no byte
    MixBlock three{3, out.data() + 12};
    EXPECT_EQ(decoder->Render(&three, &got, nullptr), SND_C_NodeData);
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 15, whole.samples.begin()));
    // 11 + 1 + 3 = 15 frames have been delivered. The time is in 65536ths of a second: 983040 /
    // 22050 gives 44 in whole numbers. The held-back sample does not count.
    EXPECT_EQ(decoder->GetTime(), SndReal((15 << 16) / 22050));
    delete decoder;
}

TEST(ImaDecoder, BadHeadersAreReported)
{
    std::vector<uint8_t> bytes = fix::EncodeIma(Tone(1, 40), 1);
    SndToolResource resource;
    // The id comes back in hexadecimal in both messages, as 0x2a.
    resource.m_ulId = 0x2A;
    struct Case
    {
        uint32_t word, value;
        std::string text;
    };
    const Case cases[] = {
        {0, 4, "TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x2a)."},
        {12, 1, "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x2a)."},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = bytes;
        // Despite its name, word is a byte offset here: the cases spoil the fields at bytes 0 and
        // 12.
        std::memcpy(bad.data() + c.word, &c.value, 4);
        ScriptedBytes source(bad);
        TDecoder* decoder = nullptr;
        const SndFormat format = Pcm(1, 22050);
        ASSERT_EQ(Create_TDecoder(&decoder, &format, SND_C_CodecIma, &resource), 0);
        // Connecting accepts the spoiled data; the header is read and refused at the first Render.
        ASSERT_EQ(decoder->Connect(&source), 0);
        ErrorLog log;
        std::vector<int16_t> out(32);
        MixBlock block{32, out.data()};
        uint32_t got = 0;
        EXPECT_EQ(decoder->Render(&block, &got, nullptr), SND_C_NodeError);
        EXPECT_EQ(got, 0u);
        ASSERT_EQ(log.Reports().size(), 1u);
        EXPECT_EQ(log.Reports()[0], std::make_pair(8, c.text));
        // After the failure the decoder counts as ended, so the second call answers differently
        // from the first.
        EXPECT_EQ(decoder->Render(&block, &got, nullptr), SND_C_NodeEnded);
        delete decoder;
    }
}

TEST(AdpcmDecoder, SixBitCodes)
{
    // Code 31: dq 0, the sample moves by the previous difference only and
    // the log step leaks.
    AdpcmChannel ch{};
    ch.y = 1000, ch.s = 500, ch.d = 20;
    // 500 + 20 + 0 = 520. The new difference of 0 then replaces the old one, so the movement does
    // not carry on by itself.
    EXPECT_EQ(TAdpcm::Decode6(&ch, 31), 520);
    EXPECT_EQ(ch.d, 0);
    // The old log step keeps 246 parts of 256 and gains the code's 1800: 247800 / 256 gives 967.
    EXPECT_EQ(ch.y, (246 * 1000 + 1800) >> 8);
    // Code 40: m 9, c = 1000 + 338 = 1338, M[(1338 & 255) >> 3] = M[7] = 1172.
    ch = {};
    ch.y = 1000;
    // 1172 * 32 = 37504, and shifting by 10 gives 36. Both the sample and the last difference
    // become 36, which the next code builds on.
    EXPECT_EQ(TAdpcm::Decode6(&ch, 40), (1172 << 5) >> 10);
    // Code 22: m 9 again with y leaked to 981: c = 1319, M[4] = 1099; the
    // negative difference rounds down (-34.3 -> -35), and the last difference
    // is added.
    EXPECT_EQ(TAdpcm::Decode6(&ch, 22), 36 - 35 + 36);
    // Fresh y 1000, code 22: c = 1338, M[7] = 1172, -37504 / 1024 = -36.6 -> -37.
    ch = {};
    ch.y = 1000, ch.s = 100, ch.d = 20;
    // 100 + 20 - 37 = 83. The shift rounds toward minus infinity, so -36.6 becomes -37 where a
    // division would give -36.
    EXPECT_EQ(TAdpcm::Decode6(&ch, 22), 83);
    EXPECT_EQ(ch.d, -37);
    // 4-bit, fresh state, code 2: m 5, c = 1000 + 645, M[13] = 1334 << 6,
    // -85376 / 1024 = -83.4 -> -84, and both predictors are 0.
    ch = {};
    ch.y = 1000;
    EXPECT_EQ(TAdpcm::Decode4(&ch, 2), -84);
    // Codes past the tables' ends decode as their last entries.
    AdpcmChannel a{}, b{};
    a.y = b.y = 2000;
    // Besides the sample, the state left behind must match too, or the two channels would drift
    // apart on later codes.
    EXPECT_EQ(TAdpcm::Decode6(&a, 63), TAdpcm::Decode6(&b, 62));
    EXPECT_EQ(a.y, b.y);
    a = {}, b = {};
    a.y = b.y = 2000;
    EXPECT_EQ(TAdpcm::Decode4(&a, 15), TAdpcm::Decode4(&b, 14));
    EXPECT_EQ(a.a1, b.a1);
    EXPECT_EQ(a.y, b.y);
}

TEST(AdpcmDecoder, RoundTrips)
{
    struct Case
    {
        uint32_t mode, channels, frames, blockSamples, group, block;
        int maxError;
        double snr;
    };
    // Bounds a little beyond what the codec reaches on this tone once its
    // steps have adapted (the first 64 frames). The fixture's encoder picks
    // each code alone; on the 6-bit stereo tone that search lets the right
    // channel swing further.
    const Case cases[] = {
        {1, 1, 6000, 512, 4, 37, 700, 36}, {1, 2, 3000, 512, 3, 100, 700, 33}, {3, 1, 6000, 512, 4, 37, 250, 42},
        {3, 2, 3000, 1024, 2, 41, 600, 38}, {1, 4, 1000, 256, 2, 33, 700, 28},  {1, 6, 800, 384, 1, 50, 700, 26},
    };
    for (const Case& c : cases)
    {
        const std::vector<int16_t> in = Tone(c.channels, c.frames);
        fix::AdpcmOptions options;
        options.ulMode = c.mode;
        options.ulBlockSamples = c.blockSamples;
        options.ulGroupBlocks = c.group;
        // The encoder tells how many frames it wrote, and the decoded size is checked against that
        // number.
        uint32_t frames = 0;
        const Decoded out = DecodeAll(SND_C_CodecAdpcm, fix::EncodeAdpcm(in, c.channels, options, &frames),
                                      c.channels, c.block);
        const std::string what = std::to_string(c.mode) + "/" + std::to_string(c.channels);
        EXPECT_EQ(out.last, SND_C_NodeEndReached) << what;
        ASSERT_EQ(out.samples.size(), size_t(frames) * c.channels) << what << " last " << out.last;
        for (uint32_t ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ(out.samples[ch], in[ch]) << what; // the first record's samples
        // The first 64 frames are left out while the steps adapt; the index is in interleaved
        // samples, hence the factor. The signal-to-noise check below does cover the start.
        EXPECT_LT(MaxError(in, out.samples, 64 * c.channels), c.maxError) << what;
        EXPECT_GT(SnrDb(in, out.samples), c.snr) << what;
    }
}

// 11 full blocks make 5632 frames. The request that crosses them is the 153rd and ends at 153 * 37
// = 5661, so the end must be announced after 5632 but before 6000, with the decoder still playing
// until its frames are out.
TEST(AdpcmDecoder, InputEndIsPassedOnWhileFramesRemain)
{
    // 6000 frames in blocks of 512: the last block holds 368, and the input
    // ends as it is read, in a request of 37 frames.
    for (uint32_t mode : {1u, 3u})
    {
        fix::AdpcmOptions options;
        options.ulMode = mode;
        options.ulBlockSamples = 512;
        uint32_t frames = 0;
        const Decoded out = DecodeAll(SND_C_CodecAdpcm, fix::EncodeAdpcm(Tone(1, 6000), 1, options, &frames), 1, 37);
        ASSERT_EQ(frames, 6000u);
        EXPECT_EQ(out.samples.size(), size_t(frames)) << mode;
        // The early end comes through as it is, not turned into a "near end" answer.
        EXPECT_EQ(std::count(out.answers.begin(), out.answers.end(), SND_C_NodeNearEnd), 0) << mode;
        EXPECT_GT(out.framesAtFirstEnd, size_t(frames - 368)) << mode;
        EXPECT_LT(out.framesAtFirstEnd, size_t(frames)) << mode;
        EXPECT_TRUE(out.playingAfterFirstEnd) << mode;
        EXPECT_EQ(out.last, SND_C_NodeEndReached) << mode;
    }
}

TEST(AdpcmDecoder, BadStreamsAreReported)
{
    struct Case
    {
        uint32_t mode, channels, field, version;
        int code;
        std::string text;
        int32_t answer;
    };
    // A bad channel count and a mode that cannot take the channels end in an error. An old
    // version, 7, is reported under code 13 and only ends the stream.
    const Case cases[] = {
        {1, 1, 3, 8, 0, "Adpcm allows only sound files with 1, 2, 4 and 6 channels", SND_C_NodeError},
        {3, 4, 0, 8, 0, "Only adpcm 4 Bits Separate work with sounds having more than 2 channels", SND_C_NodeError},
        {1, 1, 0, 7, 13, "", SND_C_NodeEnded},
    };
    for (const Case& c : cases)
    {
        fix::AdpcmOptions options;
        options.ulMode = c.mode;
        options.ulBlockSamples = c.mode == 1 ? 256 : 512;
        options.ulChannelsField = c.field;
        options.ulVersion = c.version;
        ErrorLog log;
        const Decoded out =
            DecodeAll(SND_C_CodecAdpcm, fix::EncodeAdpcm(Tone(c.channels, 400), c.channels, options), c.channels, 64);
        EXPECT_EQ(out.last, c.answer) << c.text;
        EXPECT_TRUE(out.samples.empty());
        ASSERT_EQ(log.Reports().size(), 1u) << c.text;
        EXPECT_EQ(log.Reports()[0].first, c.code);
        // The version case gives no full text, so just the word "unknown" is looked for in its
        // message.
        if (!c.text.empty())
            EXPECT_EQ(log.Reports()[0].second, c.text);
        else
            EXPECT_NE(log.Reports()[0].second.find("unknown"), std::string::npos);
    }
}

TEST(PcmDecoder, FramesAndTime)
{
    // 300 frames in requests of 64 are four full ones and a last one of 44, so a short final
    // delivery is covered too.
    const std::vector<int16_t> in = Tone(2, 300);
    std::vector<uint8_t> bytes(in.size() * 2);
    std::memcpy(bytes.data(), in.data(), bytes.size());
    const Decoded out = DecodeAll(SND_C_CodecPcm, bytes, 2, 64);
    // PCM is passed through unchanged, so the samples must match exactly and no error bound
    // applies.
    EXPECT_EQ(out.samples, in);
    EXPECT_EQ(out.last, SND_C_NodeEndReached);
}
