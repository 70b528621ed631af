// Decoding 60 s of stereo sound through the decoder nodes (memory source,
// decoder, blocks of one mixing period) against the same decode written as a
// plain loop over the whole stream; and resampling 22050 -> 44100 Hz through
// the resampler node against a plain interpolation loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Decoders.h"
#include "Resampler.h"
#include "SoundCodecWriter.h"
#include "Sources.h"

namespace
{
// 441 frames at 22050 Hz last 20 ms, so the 60 s stream of 1323000 frames is exactly 3000 blocks.
constexpr uint32_t kRate = 22050;
constexpr uint32_t kFrames = 60 * kRate;
constexpr uint32_t kBlock = 441;

// Interleaved stereo, left at even indices. The two sines of a channel add up to at most 8000 or
// 7500, well inside 16 bits.
std::vector<int16_t> Music(uint32_t frames)
{
    std::vector<int16_t> v(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / kRate;
        v[2 * i] = int16_t(6000 * std::sin(2 * M_PI * 220 * t) + 2000 * std::sin(2 * M_PI * 1375 * t));
        v[2 * i + 1] = int16_t(5000 * std::sin(2 * M_PI * 330 * t) + 2500 * std::sin(2 * M_PI * 990 * t));
    }
    return v;
}

const std::vector<int16_t>& Input()
{
    static const std::vector<int16_t> music = Music(kFrames);
    return music;
}

// The first call encodes both streams, whichever codec is asked for. They then live until the
// program ends, so the returned reference stays valid.
const std::vector<uint8_t>& Coded(uint32_t codec)
{
    static const std::vector<uint8_t> ima = fix::EncodeIma(Input(), 2);
    static const std::vector<uint8_t> adpcm = [] {
        fix::AdpcmOptions o;
        o.ulMode = 1;
        o.ulBlockSamples = 1024;
        return fix::EncodeAdpcm(Input(), 2, o);
    }();
    return codec == SND_C_CodecIma ? ima : adpcm;
}

// Through the nodes, one mixing period at a time.
uint64_t DecodeNodes(uint32_t codec, std::vector<int16_t>& out)
{
    const std::vector<uint8_t>& bytes = Coded(codec);
    SndSourceDesc desc{};
    desc.SetData(bytes.data());
    desc.ulDataSize = uint32_t(bytes.size());
    SndToolResource resource;
    SMemory source(&desc, &resource);
    const SndFormat format{SND_C_FormatPCM, 16, 2, kRate};
    TDecoder* decoder = nullptr;
    Create_TDecoder(&decoder, &format, codec, &resource);
    decoder->Connect(&source);
    uint64_t frames = 0;
    for (;;)
    {
        // Twice the frame count because the output is interleaved. Advancing by what was
        // delivered, not by kBlock, leaves no gap after a short block.
        MixBlock block{kBlock, out.data() + 2 * frames};
        uint32_t got = 0;
        const int32_t r = decoder->Render(&block, &got, nullptr);
        // Counted before the status is tested, so frames that arrive together with the final
        // status are not lost.
        frames += got;
        if (r != SND_C_NodeData && r != SND_C_NodeNearEnd)
            break;
    }
    // The decoder goes first, while the source and resource it was given still exist.
    delete decoder;
    return frames;
}

uint32_t Le32(const uint8_t* p)
{
    // The copy allows p to have any alignment.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The plain loops: the whole stream at once, with the codecs' own steps.
uint64_t DecodeImaPlain(std::vector<int16_t>& out)
{
    const std::vector<uint8_t>& b = Coded(SND_C_CodecIma);
    int16_t lp, li, rp, ri;
    std::memcpy(&lp, &b[16], 2);
    std::memcpy(&li, &b[18], 2);
    std::memcpy(&rp, &b[20], 2);
    std::memcpy(&ri, &b[22], 2);
    // The 40 bytes at 28 are plain samples, ten stereo frames, copied as they are. Coded data
    // therefore starts at 28 + 40 = 68 and n starts at 20.
    std::memcpy(out.data(), &b[28], 40);
    size_t n = 20;
    for (size_t i = 68; i < b.size(); ++i)
    {
        // One byte holds one stereo frame: high nibble left, low nibble right. Each call gets its
        // channel's state by pointer, so bytes must be taken in stream order.
        out[n++] = TImaAdpcm::DecodeNibble(b[i] >> 4, &lp, &li);
        out[n++] = TImaAdpcm::DecodeNibble(b[i] & 15, &rp, &ri);
    }
    return n / 2;
}

uint64_t DecodeAdpcmPlain(std::vector<int16_t>& out)
{
    const std::vector<uint8_t>& b = Coded(SND_C_CodecAdpcm);
    const uint8_t* h = b.data() + 8;
    const uint32_t blocks = Le32(h + 8), last = Le32(h + 12), spb = Le32(h + 16), group = Le32(h + 20);
    size_t at = 56, n = 0;
    AdpcmChannel st[2];
    for (uint32_t k = 0; k < blocks; ++k)
    {
        // Two 52-byte records, one per channel, stand before each group of blocks. Only the first
        // pair is loaded; later pairs are stepped over, as st carries the state on from block to
        // block.
        if (k % group == 0)
        {
            if (k == 0)
                for (int c = 0; c < 2; ++c)
                    TAdpcm::LoadRecord(&st[c], b.data() + at + 52 * c);
            at += 104;
        }
        // samples counts both channels together and must be even, so that c below stays 0 or 1.
        const uint32_t samples = k + 1 == blocks ? last : spb, frames = samples / 2;
        for (uint32_t i = 0; i < samples; ++i)
        {
            // Codes lie in 4-byte words read from the last byte down, high nibble first. Code 0 is
            // the high nibble of byte 3; code 10 is the high nibble of byte 4 + 3 - 1 = 6.
            const uint32_t code = b[at + (i / 8) * 4 + 3 - (i % 8) / 2] >> (4 * (1 - i % 2)) & 15;
            // A block holds all of the left channel, then all of the right. With 512 frames, code
            // 513 is frame 1 of the right channel and is interleaved into the output.
            const uint32_t c = i / frames;
            out[2 * (n + i % frames) + c] = int16_t(TAdpcm::Decode4(&st[c], code));
        }
        n += frames;
        // Two codes to a byte, plus one further byte that ends each block: 1024 samples take 513
        // bytes.
        at += samples / 2 + 1;
    }
    return n;
}

// The buffer is allocated outside the timed loop. The frames counter shows how much each variant
// decoded, so that their times can be compared.
void DecodeIma(benchmark::State& state)
{
    std::vector<int16_t> out(size_t(kFrames) * 2 + 64);
    uint64_t frames = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(frames = state.range(0) ? DecodeNodes(SND_C_CodecIma, out) : DecodeImaPlain(out));
    state.counters["frames"] = double(frames);
}

void DecodeAdpcm(benchmark::State& state)
{
    std::vector<int16_t> out(size_t(kFrames) * 2 + 4096);
    uint64_t frames = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(frames = state.range(0) ? DecodeNodes(SND_C_CodecAdpcm, out) : DecodeAdpcmPlain(out));
    state.counters["frames"] = double(frames);
}

// A source that hands out the stereo input as it is.
class PcmInput : public ToolNode
{
public:
    PcmInput() { m_stFormat = {SND_C_FormatPCM, 16, 2, kRate}; }
    int32_t Connect(ToolNode*) override { return -1; }
    int32_t Reconnect(ToolNode*, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t AcceptsFormat(const SndFormat*) override { return 0; }
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer*) override
    {
        // Cut to what is left, so the copy stops at the end of the input. A stereo frame is 4
        // bytes. The end status comes with the last frames, and a further call delivers none.
        const uint32_t n = std::min<uint32_t>(block->ulFrames, kFrames - m_Position);
        std::memcpy(block->pvData, Input().data() + 2 * size_t(m_Position), size_t(n) * 4);
        m_Position += n;
        *delivered = n;
        return m_Position == kFrames ? SND_C_NodeEndReached : SND_C_NodeData;
    }
    uint32_t m_Position = 0;
};

void Resample(benchmark::State& state)
{
    // Doubling the rate doubles the frames, so there are four output samples for each input frame.
    std::vector<int16_t> out(size_t(kFrames) * 4 + 64);
    const std::vector<int16_t>& in = Input();
    for (auto _ : state)
    {
        if (state.range(0))
        {
            // A fresh source for each iteration, since m_Position only moves forward.
            PcmInput input;
            Resampler* r = nullptr;
            const SndFormat format{SND_C_FormatPCM, 16, 2, 44100};
            CreateResampler(&r, &format);
            r->Connect(&input);
            r->SetForceGeneral(state.range(0) == 1); // 1: the general kernel, as a pitched voice plays
            uint64_t frames = 0;
            for (;;)
            {
                // 882 frames at 44100 Hz, the same 20 ms as kBlock at the input rate.
                MixBlock block{2 * kBlock, out.data() + 2 * frames};
                uint32_t got = 0;
                const int32_t res = r->Render(&block, &got, nullptr);
                frames += got;
                if (res != SND_C_NodeData)
                    break;
            }
            delete r;
            benchmark::DoNotOptimize(frames);
        }
        else
        {
            // Stops one frame early because each step reads the following frame.
            for (size_t i = 0; i + 1 < kFrames; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    const int32_t a = in[2 * i + c], d = in[2 * i + 2 + c] - a;
                    out[4 * i + c] = int16_t(a);
                    // 2048 / 4096 is one half. From 100 to 201, d is 101 and (2048 * 101) >> 12 =
                    // 50, giving 150. The largest possible d, 65535, still fits 32 bits after the
                    // multiplication.
                    out[4 * i + 2 + c] = int16_t(a + ((2048 * d) >> 12));
                }
            benchmark::DoNotOptimize(out.data());
        }
    }
}
} // namespace

// Argument 0: the plain loop (the reference); 1: through the nodes; for the
// resampler, 2: through the node's half-step kernel.
BENCHMARK(DecodeIma)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAdpcm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Arguments 1 and 2 both take the node branch; only 1 forces the general kernel.
BENCHMARK(Resample)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
