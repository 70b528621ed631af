/*
 * Turns 16-bit samples into coded streams and packs finished streams into interleaved chunks. Both
 * encoders run a copy of the decoder's state: for each sample they try the candidate codes on a
 * throwaway copy, keep the closest and then apply it to the real state, so encoder and decoder
 * drift in step. Samples must therefore be encoded in playing order, each channel on its own
 * state. The chunk writer treats its tracks as plain bytes and works out the sizes before it
 * writes, since the header comes first.
 */
#include "SoundCodecWriter.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "ByteWriter.h"

namespace fix
{
namespace
{
// The IMA tables, and one nibble as the decoder takes it.
const int kImaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                           25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                           88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                           307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                           1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                           3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                           12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kImaIndex[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Decoder state of one channel: p is the last decoded sample, i the position in the step table.
// Copying the struct is enough to try a code without consequences.
struct Ima
{
    int p = 0, i = 0;
    int Step(int nibble)
    {
        // Bit 3 is the sign, the lower three bits the size. From p = 0 and i = 0 the step is 7, so
        // nibble 7 gives 7 * 15 >> 3 = 13 and moves i to 8, while nibble 3 gives 6 and leaves i at
        // 0.
        const int diff = (kImaSteps[i] * (2 * (nibble & 7) + 1)) >> 3;
        p = std::clamp(nibble & 8 ? p - diff : p + diff, -32768, 32767);
        i = std::clamp(i + kImaIndex[nibble & 7], 0, 88);
        return p;
    }
    int Encode(int target)
    {
        // The start error lies above the largest possible one, 65535, so the first nibble is
        // always taken; on a tie the lower nibble stays.
        int best = 0, bestError = 1 << 30;
        for (int n = 0; n < 16; ++n)
        {
            Ima trial = *this;
            const int e = std::abs(trial.Step(n) - target);
            if (e < bestError)
                best = n, bestError = e;
        }
        // The trials ran on copies; this step moves the real state to what the decoder will hold
        // after the nibble.
        Step(best);
        return best;
    }
};

// The adaptive codec's decoder, as a model to encode against.
const int kL6[32] = {-100000000, -369, -245, -133, -33, 56,  135, 207, 275, 338, 395,  448,  499,  548,  593,  635,
                     676,        717,  755,  791,  825, 858, 889, 919, 948, 975, 1003, 1029, 1054, 1078, 1103, 1132};
const int kW6[32] = {1800,  1800,  1800,  2048,  3072,  4096,  5000,  5056,  5184,  5240,  6144,
                     6880,  9624,  12880, 14952, 18040, 20480, 22920, 25600, 28040, 32560, 35840,
                     40960, 45832, 51200, 56320, 63488, 67704, 75776, 89088, 102400, 0};
const int kM[32] = {1024, 1031, 1053, 1076, 1099, 1123, 1148, 1172, 1198, 1224, 1251, 1278, 1306, 1334, 1363, 1393,
                    1423, 1454, 1485, 1518, 1551, 1584, 1619, 1654, 1690, 1726, 1764, 1802, 1841, 1881, 1922, 1964};
const int kL4[8] = {-100000000, 8, 269, 425, 545, 645, 745, 850};
const int kW4[8] = {-1536, 2314, 5243, 8192, 14336, 25354, 45445, 143626};

int S16(int v)
{
    return std::clamp(v, -32768, 32767);
}
// Drops the upper bits where S16 saturates: 40000 becomes -25536 here and 32767 there. The model
// needs both, each in its place.
int Wrap16(int v)
{
    return int16_t(uint16_t(v));
}
// Zero counts as positive, which the coefficient updates in Step4 rely on to move one way or the
// other.
int Sign(int v)
{
    return v >= 0 ? 1 : -1;
}
// Turns a logarithmic size with 8 fraction bits into a signed difference: the low byte picks one
// of 32 mantissas, the rest is the shift. For c = 1400 the mantissa is kM[15] = 1393 and the shift
// 5, so the result is 44576 >> 10 = 43. Sizes below 256 give 0, which also covers the huge
// negative first entry of the level tables.
int Quantised(int c, bool negative)
{
    if (c < 256)
        return 0;
    const int m = kM[(c & 255) >> 3];
    return ((negative ? -m : m) << (c >> 8)) >> 10;
}

// Decoder state of one channel for both code widths. The 6-bit steps use y, s and d; the 4-bit
// steps use y and the prediction fields, and leave s and d alone.
struct Adpcm
{
    int y = 5, sez1 = 0, sez2 = 0, a1 = 0, a2 = 0, b[4] = {}, sr1 = 0, sr2 = 0, dq[5] = {}, s = 0, d = 0;

    // Code 31 is the centre and adds no new difference; lower codes are negative. The previous
    // difference d is added once more, so from y = 1400 code 32 yields 16, and a following 31
    // still raises s to 32.
    int Step6(int code)
    {
        const int m = std::abs(code - 31);
        const int q = Quantised(y + kL6[m], code < 31);
        // Added as unsigned numbers, so that a long run wraps instead of overflowing a signed int.
        s = int(uint32_t(s) + uint32_t(q) + uint32_t(d));
        d = q;
        // The step size leaks by 246/256 and gains by the code's weight: 1400 with code 32 becomes
        // 346200 >> 8 = 1352. The limits keep it from dying out or running away.
        y = std::clamp((246 * y + kW6[m]) >> 8, 271, 2560);
        return Wrap16(s);
    }
    // Predicts from the last four differences and the last two outputs, adds the coded difference,
    // then adapts the coefficients. Code 7 is the centre. The prediction has to be taken before
    // the histories shift.
    int Step4(int code)
    {
        const int m = std::abs(code - 7);
        const int sez = (b[0] * dq[0] + b[1] * dq[1] + b[2] * dq[2] + b[3] * dq[3]) >> 10;
        const int sep = (a1 * sr1 + a2 * sr2) >> 10;
        const int q = Quantised(y + kL4[m], code < 7);
        const int sr = sez + sep + q;
        sr2 = sr1;
        sr1 = Wrap16(sr);
        for (int k = 4; k > 0; --k)
            dq[k] = dq[k - 1];
        dq[0] = Wrap16(q);
        // The histories have shifted by now, so dq[1] and dq[2] belong to the two steps before
        // this one and pair with sez1 and sez2.
        const int p = Wrap16(sez + q), p1 = S16(dq[1] + S16(sez1)), p2 = S16(dq[2] + S16(sez2));
        if (p != 0)
        {
            const int s1 = Sign(p) * Sign(p1), s2 = Sign(p) * Sign(p2);
            a1 = (255 * a1 + 3072 * s1) >> 8;
            // Uses a1 as just updated, not its earlier value; swapping the two lines would change
            // the decoded signal.
            const int f = std::clamp(4 * a1, -2048, 2048);
            a2 = (254 * a2 + 2 * (1024 * s2 - f * s1)) >> 8;
        }
        else
        {
            a1 = (255 * a1) >> 8;
            a2 = (254 * a2) >> 8;
        }
        // The order matters: a1 is first bounded by the raw a2, then a2 is limited, then a1 is
        // held within 960 - a2 on both sides. With a2 at most 768 that bound is at least 192, so
        // the clamp range stays valid.
        a1 = std::min(a1, 960 - a2);
        a2 = std::clamp(a2, -768, 768);
        a1 = std::clamp(a1, -(960 - a2), 960 - a2);
        // Each coefficient leaks by 255/256 and moves by 8 towards agreement of the new difference
        // with an older one; from 0 it becomes 8 or -8. Reading dq[k + 1] is why five differences
        // are kept.
        for (int k = 0; k < 4; ++k)
            b[k] = S16(Wrap16(255 * b[k]) + 2048 * Sign(q) * Sign(dq[k + 1])) >> 8;
        y = std::clamp((246 * y + kW4[m]) >> 8, 271, 2560);
        sez2 = sez1;
        sez1 = sez;
        return Wrap16(sr);
    }
    int Encode(int target, bool fourBit)
    {
        // The top code lies beyond the tables; the 6-bit codes 0 and 62 take
        // the largest step without growing it, which leaves a one-step
        // search stuck on small steps.
        const int codes = fourBit ? 15 : 62;
        int best = 0, bestError = 1 << 30;
        for (int c = fourBit ? 0 : 1; c < codes; ++c)
        {
            Adpcm trial = *this;
            const int e = std::abs((fourBit ? trial.Step4(c) : trial.Step6(c)) - target);
            if (e < bestError)
                best = c, bestError = e;
        }
        fourBit ? Step4(best) : Step6(best);
        return best;
    }
    // State record of 13 words, in a fixed order for both modes. The 16-bit casts keep a negative
    // low half from spilling its sign bits into the high half.
    void Record(ByteWriter& w, int first, bool fourBit) const
    {
        w.U32(0);
        w.U32(uint32_t(y));
        w.U32(uint32_t(fourBit ? sez1 : first));
        w.U32(uint32_t(sez2));
        w.U32(uint16_t(a1) | uint32_t(uint16_t(a2)) << 16);
        w.U32(0);
        w.U32(uint16_t(b[0]) | uint32_t(uint16_t(b[1])) << 16);
        w.U32(uint16_t(b[2]) | uint32_t(uint16_t(b[3])) << 16);
        w.U32(fourBit ? uint16_t(sr1) | uint32_t(uint16_t(sr2)) << 16 : uint32_t(s));
        w.U32(0);
        w.U32(fourBit ? uint16_t(dq[0]) | uint32_t(uint16_t(dq[1])) << 16 : uint32_t(d));
        w.U32(uint16_t(dq[2]) | uint32_t(uint16_t(dq[3])) << 16);
        w.U32(uint16_t(dq[4]));
    }
};

// Codes most significant bit first into 32-bit words stored little-endian.
void PackCodes(ByteWriter& w, const std::vector<int>& codes, uint32_t bits)
{
    // One spare word, because the byte count below runs one byte past the codes: 512 four-bit
    // codes fill 64 words but write 257 bytes, the last one zero.
    std::vector<uint32_t> words((codes.size() * bits + 31) / 32 + 1, 0);
    uint64_t bit = 0;
    for (int code : codes)
        for (uint32_t k = 0; k < bits; ++k, ++bit)
            if (code >> (bits - 1 - k) & 1)
                words[bit / 32] |= 1u << (31 - bit % 32);
    const size_t bytes = codes.size() * bits / 8 + 1;
    for (size_t i = 0; i < bytes; ++i)
        w.U8(uint8_t(words[i / 4] >> (8 * (i % 4))));
}
} // namespace

std::vector<uint8_t> EncodeIma(const std::vector<int16_t>& pcm, uint32_t channels)
{
    if (channels < 1 || channels > 2 || pcm.size() % channels || pcm.size() / channels < 10)
        throw std::invalid_argument("EncodeIma: 1 or 2 channels and at least 10 frames");
    const size_t frames = pcm.size() / channels;
    const bool stereo = channels == 2;
    size_t coded = frames - 10;
    // Mono codes go two to a byte. With 15 frames, 5 remain after the plain ones: 4 are coded and
    // the last is kept whole.
    const bool final = !stereo && coded % 2;
    if (final)
        --coded;
    Ima left, right;
    // Coding continues from the last plain frame, index 9, so that frame is the first prediction.
    left.p = pcm[9 * channels];
    right.p = stereo ? pcm[9 * channels + 1] : 0;
    // Start with a step near the size of the first differences.
    const auto startIndex = [&](uint32_t c) {
        int most = 0;
        // Looks at up to 8 differences; with just 10 frames there are none and the index stays 0.
        for (size_t f = 10; f < std::min<size_t>(frames, 18); ++f)
            most = std::max(most, std::abs(pcm[f * channels + c] - pcm[(f - 1) * channels + c]));
        int i = 0;
        // Picks the first step of at least half the largest difference: 100 gives index 20, whose
        // step is 50.
        while (i < 88 && kImaSteps[i] < most / 2)
            ++i;
        return i;
    };
    left.i = startIndex(0);
    right.i = stereo ? startIndex(1) : 0;
    ByteWriter w;
    w.U32(5);
    w.U32(0);
    w.U32(0);
    w.U32(stereo ? 1 : 0);
    w.U16(uint16_t(left.p));
    w.U16(uint16_t(left.i));
    w.U16(uint16_t(right.p));
    w.U16(uint16_t(right.i));
    w.U16(final ? 1 : 0);
    w.U16(final ? uint16_t(pcm.back()) : 0);
    for (size_t i = 0; i < 10 * channels; ++i)
        w.U16(uint16_t(pcm[i]));
    for (size_t f = 10; f < 10 + coded; f += stereo ? 1 : 2)
    {
        if (stereo)
        {
            const int hi = left.Encode(pcm[2 * f]);
            w.U8(uint8_t(hi << 4 | right.Encode(pcm[2 * f + 1])));
        }
        else
        {
            // A statement of its own, since the two operands of the OR below have no set order and
            // the earlier sample must be encoded first.
            const int hi = left.Encode(pcm[f]);
            w.U8(uint8_t(hi << 4 | left.Encode(pcm[f + 1])));
        }
    }
    return w.TakeBuffer();
}

std::vector<uint8_t> EncodeAdpcm(const std::vector<int16_t>& input, uint32_t channels, const AdpcmOptions& o,
                                 uint32_t* framesOut)
{
    const bool fourBit = o.ulMode == 1;
    const uint32_t bits = fourBit ? 4 : 6;
    const uint32_t wordSamples = fourBit ? 8 : 16; // samples that fill whole words
    if (channels == 0 || input.empty() || input.size() % channels || o.ulBlockSamples % (channels * wordSamples) ||
        o.ulGroupBlocks == 0)
        throw std::invalid_argument("EncodeAdpcm: block samples must fill whole words for every channel");
    std::vector<int16_t> pcm = input;
    // Smallest run that ends on a word boundary for all channels: 16 samples for 4-bit stereo, so
    // 1000 samples are padded to 1008, or 504 frames.
    const uint32_t step = channels * wordSamples;
    while (pcm.size() % step)
        pcm.insert(pcm.end(), pcm.end() - channels, pcm.end());
    const uint32_t total = uint32_t(pcm.size());
    const uint32_t spb = o.ulBlockSamples;
    // Rounded up, with the last block taking what remains: 1200 samples in blocks of 512 make 3
    // blocks, the last of 176.
    const uint32_t blocks = (total + spb - 1) / spb;
    const uint32_t last = total - (blocks - 1) * spb;
    if (framesOut)
        *framesOut = total / channels;

    ByteWriter w;
    w.Bytes("ADPCMhdr", 8);
    // The channel field option changes this header word only; the coding below still goes by the
    // real count.
    for (uint32_t v : {o.ulVersion, 0u, blocks, last, spb, o.ulGroupBlocks, 0u, o.ulJoint, 0u, bits, o.ulMode,
                       o.ulChannelsField ? o.ulChannelsField : channels})
        w.U32(v);
    std::vector<Adpcm> states(channels);
    for (uint32_t c = 0; c < channels; ++c)
    {
        states[c].y = 1400; // mid-range steps: the start adapts quickly
        if (fourBit)
            states[c].sez1 = pcm[c];
    }
    for (uint32_t b = 0; b < blocks; ++b)
    {
        // Each group opens with the state of every channel as it stands before the group's first
        // code, which lets a decoder start there.
        if (b % o.ulGroupBlocks == 0)
            for (uint32_t c = 0; c < channels; ++c)
                states[c].Record(w, pcm[size_t(b) * spb + c], fourBit);
        const uint32_t samples = b + 1 == blocks ? last : spb;
        const uint32_t frames = samples / channels;
        const size_t base = size_t(b) * spb;
        std::vector<int> codes(samples);
        for (uint32_t f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < channels; ++c)
            {
                const int code = states[c].Encode(pcm[base + size_t(f) * channels + c], fourBit);
                // Stereo blocks hold all codes of the first channel, then all of the second: with
                // 256 frames the second channel's frame 3 is at 259. Other channel counts
                // interleave frame by frame.
                codes[channels == 2 ? c * frames + f : f * channels + c] = code;
            }
        PackCodes(w, codes, bits);
    }
    return w.TakeBuffer();
}

std::vector<uint8_t> WriteMultiTrack(const MultiTrackLayout& layout)
{
    const uint32_t tracks = uint32_t(layout.aTracks.size());
    std::vector<uint32_t> pers(tracks, layout.ulTrackBytesPerChunk);
    for (uint32_t t = 0; t < tracks && t < layout.aTrackBytes.size(); ++t)
        pers[t] = layout.aTrackBytes[t];
    const uint32_t per = tracks ? *std::max_element(pers.begin(), pers.end()) : 0;
    // The track count is tested first, because the minimum of an empty list can't be read.
    if (tracks == 0 || *std::min_element(pers.begin(), pers.end()) == 0)
        throw std::invalid_argument("WriteMultiTrack: tracks and bytes per chunk");
    std::vector<uint32_t> initial(tracks, 0);
    for (uint32_t t = 0; t < tracks && t < layout.aInitialBytes.size(); ++t)
        initial[t] = std::min<uint32_t>(layout.aInitialBytes[t], uint32_t(layout.aTracks[t].size()));
    // At least one chunk is written, even when the track table already holds all the data. The
    // table size counts one size word per track plus the initial bytes.
    uint32_t chunks = 1, table = 4 * tracks;
    for (uint32_t t = 0; t < tracks; ++t)
    {
        const uint32_t rest = uint32_t(layout.aTracks[t].size()) - initial[t];
        // Rounded up: 2500 bytes with 100 initial and 1024 per chunk leave 2400, which takes 3
        // chunks. The longest track decides.
        chunks = std::max(chunks, (rest + pers[t] - 1) / pers[t]);
        table += initial[t];
    }
    const uint32_t header = 12 + 4 * tracks;
    uint32_t chunkSize = header;
    for (uint32_t p : pers)
        chunkSize += p;
    ByteWriter w;
    for (uint32_t v : {layout.ulVersion, tracks, layout.ulWord2, chunks, header, chunkSize, per, table})
        w.U32(v);
    for (uint32_t t = 0; t < tracks; ++t)
        w.U32(initial[t]);
    for (uint32_t t = 0; t < tracks; ++t)
        w.Bytes(layout.aTracks[t].data(), initial[t]);
    for (uint32_t k = 0; k < chunks; ++k)
    {
        const size_t start = w.Size();
        w.U32(k + 1);
        w.U32(0);
        w.U32(3);
        std::vector<uint32_t> sizes(tracks);
        for (uint32_t t = 0; t < tracks; ++t)
        {
            const size_t from = initial[t] + size_t(k) * pers[t];
            const size_t size = layout.aTracks[t].size();
            // A track that has run out gets size 0 but keeps its size word; in the example above
            // the third chunk carries 2500 - 2148 = 352 bytes.
            sizes[t] = from < size ? uint32_t(std::min<size_t>(pers[t], size - from)) : 0;
            w.U32(sizes[t]);
        }
        for (uint32_t t = 0; t < tracks; ++t)
            w.Bytes(layout.aTracks[t].data() + initial[t] + size_t(k) * pers[t], sizes[t]);
        // The pieces are packed at their real sizes, so the filler sits at the chunk's end and
        // brings it to the size named in the header.
        w.Zeros(start + chunkSize - w.Size());
    }
    return w.TakeBuffer();
}
} // namespace fix
