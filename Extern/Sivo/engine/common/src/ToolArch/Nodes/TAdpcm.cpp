/*
 * Decodes block-based ADPCM with 4 or 6 bits a code into 16-bit frames. Render reads the 56-byte
 * header once, carries out a pending seek, then alternates between copying frames out of m_aOut
 * and having NextBlock refill it. NextBlock collects a group's state record and a block's codes
 * through Fill, and DecodeBlock runs the codes through the channel states. Header, record and
 * codes share the byte count m_ulHave, so a read cut short by a starved input goes on in the next
 * call; the count must be back at 0 before another piece begins.
 */
#include <cstring>

#include "Decoders.h"
#include "sndwin.h"

namespace
{
// Indexed by the code's magnitude, 0 to 31, and added to the log step y. As y is at most 2560, the
// first entry drags the sum far below 256, where Dequantise answers 0.
const int32_t kL6[32] = {-100000000, -369, -245, -133, -33, 56,  135, 207, 275, 338, 395,  448,  499,  548,  593,  635,
                         676,        717,  755,  791,  825, 858, 889, 919, 948, 975, 1003, 1029, 1054, 1078, 1103, 1132};
// Moves y after a code: small magnitudes let the step fall, large ones raise it. From y = 1000,
// magnitude 0 gives (246000 + 1800) >> 8 = 967 and magnitude 30 gives (246000 + 102400) >> 8 =
// 1360.
const int32_t kW6[32] = {1800,  1800,  1800,  2048,  3072,  4096,  5000,  5056,  5184,  5240,  6144,
                         6880,  9624,  12880, 14952, 18040, 20480, 22920, 25600, 28040, 32560, 35840,
                         40960, 45832, 51200, 56320, 63488, 67704, 75776, 89088, 102400, 0};
// Mantissas for one doubling in 32 steps, scaled by 1024. Dequantise picks one with the upper five
// of the log value's eight fraction bits.
const int32_t kM[32] = {1024, 1031, 1053, 1076, 1099, 1123, 1148, 1172, 1198, 1224, 1251,
                        1278, 1306, 1334, 1363, 1393, 1423, 1454, 1485, 1518, 1551, 1584,
                        1619, 1654, 1690, 1726, 1764, 1802, 1841, 1881, 1922, 1964};
const int32_t kL4[8] = {-100000000, 8, 269, 425, 545, 645, 745, 850};
const int32_t kW4[8] = {-1536, 2314, 5243, 8192, 14336, 25354, 45445, 143626};

constexpr uint32_t kPrefixBytes = 8;
constexpr uint32_t kHeaderBytes = 48;
constexpr uint32_t kRecordBytes = 52;
constexpr uint32_t kMaxBlockSamples = 0x10000;

// Indices of the little-endian 32-bit header words. kLastSamples and kBlockSamples count samples
// over all channels together, so a stereo block of 1000 samples holds 500 frames.
enum HeaderWord
{
    kVersion = 0,
    kBlocks = 2,
    kLastSamples = 3,
    kBlockSamples = 4,
    kGroupBlocks = 5,
    kJoint = 7,
    kBits = 9,
    kMode = 10,
    kChannels = 11,
};

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int16_t Lo(uint32_t w)
{
    return int16_t(uint16_t(w));
}
int16_t Hi(uint32_t w)
{
    return int16_t(uint16_t(w >> 16));
}
int32_t Sat16(int32_t v)
{
    return v > 32767 ? 32767 : v < -32768 ? -32768 : v;
}
int32_t Wrap32(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}
// Zero counts as positive, so a product of two signs is 1 or -1 and the predictor updates below
// take a step even for a zero difference.
int32_t Sgn(int32_t v)
{
    return v >= 0 ? 1 : -1;
}
int32_t ClampY(int32_t y)
{
    return y < 271 ? 271 : y > 2560 ? 2560 : y;
}
// The quantised difference of a log step: 0 below 256. A negative one is
// shifted as a negative number, so it rounds down, not toward zero.
int32_t Dequantise(int32_t c, bool negative)
{
    if (c < 256)
        return 0;
    // The bits above the low eight are the exponent. For c = 600 the mantissa is kM[11] = 1278,
    // shifted left by 2 to 5112; >> 10 gives 4, while the negative case gives -5.
    const int32_t m = kM[(c & 255) >> 3];
    return ((negative ? -m : m) << (c >> 8)) >> 10;
}
} // namespace

int32_t TAdpcm::Decode6(AdpcmChannel* ch, uint32_t code)
{
    // Codes are biased by 31: 31 is magnitude 0, lower codes are negative and higher ones
    // positive.
    int32_t m = int32_t(code) - 31;
    const bool negative = m < 0;
    m = negative ? -m : m;
    if (m > 31) // code 63 lies beyond the tables
        m = 31;
    const int32_t dq = Dequantise(ch->y + kL6[m], negative);
    // Adds the new difference and the previous one, so a difference takes effect in two successive
    // samples. The sum is done unsigned because it may wrap, which is not defined for signed
    // integers.
    ch->s = int32_t(uint32_t(ch->s) + uint32_t(dq) + uint32_t(ch->d));
    ch->d = dq;
    ch->y = ClampY((246 * ch->y + kW6[m]) >> 8);
    return ch->s;
}

// Predicts from two sums, sez over the last four differences and sep over the last two outputs,
// with 1024 standing for a coefficient of 1, then adds the dequantised difference. Coefficients
// and y are adapted afterwards from the result, so a change in statement order, rounding or cast
// width also alters the samples that follow.
int32_t TAdpcm::Decode4(AdpcmChannel* ch, uint32_t code)
{
    int32_t m = int32_t(code) - 7;
    const bool negative = m < 0;
    m = negative ? -m : m;
    if (m > 7) // code 15 lies beyond the tables
        m = 7;
    // 32-bit sums that wrap as the 32-bit products would.
    const int32_t sez = Wrap32(int64_t(ch->b[0]) * ch->dq[0] + int64_t(ch->b[1]) * ch->dq[1] +
                               int64_t(ch->b[2]) * ch->dq[2] + int64_t(ch->b[3]) * ch->dq[3]) >>
                        10;
    const int32_t sep = Wrap32(int64_t(ch->a1) * ch->sr1 + int64_t(ch->a2) * ch->sr2) >> 10;
    const int32_t dq = Dequantise(ch->y + kL4[m], negative);
    const int32_t sr = Wrap32(int64_t(sez) + sep + dq);
    ch->sr2 = ch->sr1;
    ch->sr1 = int16_t(uint16_t(sr));
    // The history moves before the adaptation below, so that there dq[0] is the new difference and
    // dq[1] to dq[4] are the four that sez was formed from.
    for (int i = 4; i > 0; --i)
        ch->dq[i] = ch->dq[i - 1];
    ch->dq[0] = int16_t(uint16_t(dq));

    const int32_t p = int16_t(uint16_t(uint32_t(sez) + uint32_t(dq)));
    const int32_t p1 = Sat16(ch->dq[1] + Sat16(ch->sez1));
    const int32_t p2 = Sat16(ch->dq[2] + Sat16(ch->sez2));
    int32_t a1 = ch->a1, a2 = ch->a2;
    // Only signs steer a1: it leaks by 1/256 and moves by 12, so 256 becomes (65280 + 3072) >> 8 =
    // 267 when p and p1 have the same sign. With p = 0 both coefficients just leak.
    if (p != 0)
    {
        const int32_t s1 = Sgn(p) * Sgn(p1), s2 = Sgn(p) * Sgn(p2);
        a1 = (255 * a1 + 3072 * s1) >> 8;
        int32_t f = 4 * a1;
        f = f < -2048 ? -2048 : f > 2048 ? 2048 : f;
        a2 = (254 * a2 + 2 * (1024 * s2 - f * s1)) >> 8;
    }
    else
    {
        a1 = (255 * a1) >> 8;
        a2 = (254 * a2) >> 8;
    }
    // This first limit uses a2 before its own clamp and can be the tighter one: with a2 = 780, a1
    // is cut to 180, though the later limit for a2 = 768 would let 192 through. Merging the two
    // clamps would change the output.
    if (a1 > 960 - a2)
        a1 = 960 - a2;
    a2 = a2 < -768 ? -768 : a2 > 768 ? 768 : a2;
    const int32_t limit = 960 - a2;
    a1 = a1 < -limit ? -limit : a1 > limit ? limit : a1;
    ch->a1 = int16_t(a1);
    ch->a2 = int16_t(a2);

    for (int i = 0; i < 4; ++i)
    {
        // A coefficient grows when the new difference and the older one have the same sign: 100
        // becomes (25500 + 2048) >> 8 = 107. Saturating the sum to 16 bits keeps the result within
        // -128 to 127.
        const int32_t leak = int16_t(uint16_t(255 * ch->b[i]));
        const int32_t sum = Sat16(leak + 2048 * Sgn(dq) * Sgn(ch->dq[i + 1]));
        ch->b[i] = int16_t(sum >> 8);
    }
    ch->y = ClampY((246 * ch->y + kW4[m]) >> 8);
    ch->sez2 = ch->sez1;
    ch->sez1 = sez;
    return sr;
}

// Unpacks the 13 words of one channel's record for both codecs at once. Words 8 and 10 are
// therefore read twice: as pairs of 16-bit history values for Decode4, and as the whole 32-bit s
// and d for Decode6.
void TAdpcm::LoadRecord(AdpcmChannel* ch, const uint8_t* record)
{
    uint32_t w[13];
    for (int i = 0; i < 13; ++i)
        w[i] = Le32(record + 4 * i);
    // A log step beyond the tables' reach is not a valid state.
    ch->y = w[1] > 2560 ? 2560 : int32_t(w[1]);
    ch->sez1 = int32_t(w[2]);
    ch->sez2 = int32_t(w[3]);
    ch->a1 = Lo(w[4]);
    ch->a2 = Hi(w[4]);
    ch->b[0] = Lo(w[6]);
    ch->b[1] = Hi(w[6]);
    ch->b[2] = Lo(w[7]);
    ch->b[3] = Hi(w[7]);
    ch->sr1 = Lo(w[8]);
    ch->sr2 = Hi(w[8]);
    ch->dq[0] = Lo(w[10]);
    ch->dq[1] = Hi(w[10]);
    ch->dq[2] = Lo(w[11]);
    ch->dq[3] = Hi(w[11]);
    ch->dq[4] = Lo(w[12]);
    ch->s = int32_t(w[8]);
    ch->d = int32_t(w[10]);
}

int32_t TAdpcm::SetFormat(const SndFormat* format)
{
    if (!TDecoder::SetFormat(format))
        return 0;
    m_aStates.assign(format->uwChannels, AdpcmChannel{});
    return 1;
}

// Goes back to before the header: the next Render collects its 56 bytes anew, so the input has to
// deliver from its start again.
void TAdpcm::Reset()
{
    ToolNode::Reset();
    m_bHeaderDone = 0;
    m_ulHave = 0;
    m_ulOutLeft = m_ulOutPos = 0;
    m_ulBlock = m_ulBlockInGroup = 0;
    m_bRecordRead = 0;
    m_bFirstRecord = 1;
    m_bFirstSamples = 0;
    m_ulDecoded = 0;
    m_bSeekPending = 0;
    m_ulSkip = 0;
    m_bEndAfterBuffer = 0;
    m_bPastEnd = 0;
}

SndReal TAdpcm::GetTime()
{
    return m_ulState == SND_C_NodeFinished || m_bPastEnd ? SND_C_EndedTime : TimeOf(m_ulDecoded);
}

void TAdpcm::SeekTime(SndReal time)
{
    if (!m_pInput)
        return;
    // The target's block cannot be worked out before the header is known, so only the frame is
    // noted here and Render does the rest. The input goes to byte 0, where a header still to be
    // read is found. Times are 16.16 seconds: 0x18000 at 44100 Hz is frame 66150.
    m_pInput->SeekByte(0);
    m_bSeekPending = 1;
    m_ulSeekTarget = uint32_t((int64_t(time < 0 ? 0 : time) * m_stFormat.ulRate) >> 16);
}

uint32_t TAdpcm::BlockBytes(uint32_t block) const
{
    const uint32_t samples = block + 1 == m_aulHeader[kBlocks] ? m_aulHeader[kLastSamples] : m_aulHeader[kBlockSamples];
    // The byte added also covers codes that do not fill the last one: 1001 samples of 4 bits take
    // 500 + 1 bytes.
    return samples * m_aulHeader[kBits] / 8 + 1;
}

int32_t TAdpcm::ReadHeader()
{
    uint8_t piece[kPrefixBytes + kHeaderBytes];
    static_assert(sizeof(piece) == 56);
    // The record buffer doubles as the collecting place for the header, because a local array
    // would lose a partial read when the input starves. The bytes are copied to piece once
    // complete, before the buffer is resized for the records.
    if (m_aRecord.size() < sizeof(piece))
        m_aRecord.resize(sizeof(piece));
    const int32_t answer = Fill(m_aRecord.data(), sizeof(piece), &m_ulHave);
    if (m_ulHave < sizeof(piece))
    {
        if (answer == SND_C_NodeStarved || answer == SND_C_NodeIsPaused)
            return answer;
        m_ulState = SND_C_NodeFinished;
        return answer == SND_C_NodeError ? SND_C_NodeError : SND_C_NodeEndReached;
    }
    std::memcpy(piece, m_aRecord.data(), sizeof(piece));
    m_ulHave = 0;
    std::memcpy(m_aPrefix, piece, kPrefixBytes);
    for (int i = 0; i < 12; ++i)
        m_aulHeader[i] = Le32(piece + kPrefixBytes + 4 * i);
    const uint32_t* h = m_aulHeader;
    if (h[kVersion] != 8)
    {
        const char* name = "unknown";
        char file[41] = {};
        if (m_pResource && m_pResource->m_stSource.ulStreamed)
        {
            // The array has 41 zeroed bytes, so a name that fills all 40 still ends in a zero.
            std::memcpy(file, m_pResource->m_stSource.szFileName, 40);
            name = file;
        }
        SND_fn_vDisplayError(13, SND_fn_szTraceSnd("The ADPCM file used by resource 0x%x (%s) is too old: compress it "
                                                    "again.",
                                                    ResourceId(), name));
        m_ulState = SND_C_NodeFinished;
        return SND_C_NodeEnded;
    }
    const uint32_t channels = h[kChannels];
    if (channels == 4 || channels == 6)
    {
        if (h[kMode] != 1 || h[kJoint] != 0)
        {
            SND_fn_vDisplayError(0, "Only adpcm 4 Bits Separate work with sounds having more than 2 channels");
            m_ulState = SND_C_NodeFinished;
            return SND_C_NodeError;
        }
    }
    else if (channels != 1 && channels != 2)
    {
        SND_fn_vDisplayError(0, "Adpcm allows only sound files with 1, 2, 4 and 6 channels");
        m_ulState = SND_C_NodeFinished;
        return SND_C_NodeError;
    }
    // Shapes the decoder cannot follow safely end it as a bad file.
    const uint32_t bits = h[kMode] == 1 ? 4 : 6;
    // These checks carry the arithmetic that follows: block and group sizes are divisors, the
    // buffers are sized from kBlockSamples and so must also hold the last block, and samples have
    // to divide evenly into frames. The channel count must equal the one set by SetFormat.
    if (channels != m_stFormat.uwChannels || h[kBits] != bits || h[kBlocks] == 0 || h[kGroupBlocks] == 0 ||
        h[kBlockSamples] == 0 || h[kBlockSamples] > kMaxBlockSamples || h[kBlockSamples] % channels != 0 ||
        h[kLastSamples] == 0 || h[kLastSamples] > h[kBlockSamples] || h[kLastSamples] % channels != 0)
    {
        SND_fn_vDisplayError(13, SND_fn_szTraceSnd("ADPCM header of resource 0x%x is not valid.", ResourceId()));
        m_ulState = SND_C_NodeFinished;
        return SND_C_NodeError;
    }
    m_ulChannels = channels;
    m_aStates.assign(channels, AdpcmChannel{});
    for (AdpcmChannel& c : m_aStates)
        c.y = 5;
    m_aRecord.resize(channels * kRecordBytes);
    // One byte matches BlockBytes; the other 8 are there because codeAt reads two whole words,
    // which for the last codes reach past the block's bytes.
    m_aCodes.resize(h[kBlockSamples] * bits / 8 + 1 + 8);
    m_aOut.resize(h[kBlockSamples]);
    m_bHeaderDone = 1;
    return SND_C_NodeData;
}

void TAdpcm::DecodeBlock(uint32_t samples)
{
    const uint32_t bits = m_aulHeader[kBits];
    const uint32_t mask = (1u << bits) - 1;
    const uint8_t* codes = m_aCodes.data();
    const auto codeAt = [&](uint32_t index) {
        // Codes are packed from the top bit of each word down and may straddle two words. The
        // 6-bit code 5 starts at bit 30, so it takes the last 2 bits of word 0 and the first 4 of
        // word 1; the 64-bit window makes that one shift, here by 28.
        const uint32_t bit = index * bits;
        const uint32_t w = bit >> 5;
        const uint64_t window = (uint64_t(Le32(codes + 4 * w)) << 32) | Le32(codes + 4 * w + 4);
        return uint32_t(window >> (64 - (bit & 31) - bits)) & mask;
    };
    const uint32_t channels = m_ulChannels;
    const uint32_t frames = samples / channels;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
        {
            // Stereo blocks hold the left codes, then the right ones.
            const uint32_t index = channels == 2 ? c * frames + f : f * channels + c;
            const uint32_t code = codeAt(index);
            const int32_t v = bits == 4 ? Decode4(&m_aStates[c], code) : Decode6(&m_aStates[c], code);
            m_aOut[f * channels + c] = int16_t(uint16_t(v));
        }
    // The very first frame comes from the record, word 2 of each channel, in place of the decoded
    // value. Its codes are still run above, as the channel states have to advance over them.
    if (m_bFirstSamples)
    {
        for (uint32_t c = 0; c < channels && frames; ++c)
            m_aOut[c] = int16_t(uint16_t(Le32(m_aRecord.data() + c * kRecordBytes + 8)));
        m_bFirstSamples = 0;
    }
    m_ulOutLeft = frames;
    m_ulOutPos = 0;
}

// Reads the group's state record when one is due and the next block's codes,
// and decodes them. 0 with a block ready; else what to answer.
int32_t TAdpcm::NextBlock(int32_t* answer)
{
    const uint32_t recordBytes = m_ulChannels * kRecordBytes;
    // m_bRecordRead stays set when the codes after the record starve, so the next call resumes
    // with the codes instead of taking them for another record.
    if (m_ulBlockInGroup == 0 && !m_bRecordRead)
    {
        *answer = Fill(m_aRecord.data(), recordBytes, &m_ulHave);
        if (m_ulHave < recordBytes)
            return *answer == SND_C_NodeStarved ? SND_C_NodeStarved : SND_C_NodeEndReached;
        m_ulHave = 0;
        m_bRecordRead = 1;
        const uint32_t mode = m_aulHeader[kMode];
        // Only the record in front of block 0 is loaded, and only in modes 1 and 3. The others are
        // read to step over their bytes, and the channel states run on.
        if (m_bFirstRecord && (mode == 1 || mode == 3))
        {
            for (uint32_t c = 0; c < m_ulChannels; ++c)
                LoadRecord(&m_aStates[c], m_aRecord.data() + c * kRecordBytes);
            m_bFirstSamples = 1;
        }
        m_bFirstRecord = 0;
    }
    if (m_ulBlock >= m_aulHeader[kBlocks])
    {
        m_bPastEnd = 1;
        return SND_C_NodeError;
    }
    const uint32_t bytes = BlockBytes(m_ulBlock);
    *answer = Fill(m_aCodes.data(), bytes, &m_ulHave);
    if (m_ulHave < bytes)
        return *answer == SND_C_NodeStarved ? SND_C_NodeStarved : SND_C_NodeEndReached;
    m_ulHave = 0;
    // A shorter last block would otherwise leave codes of the block before it within codeAt's
    // reach.
    std::memset(m_aCodes.data() + bytes, 0, m_aCodes.size() - bytes);
    const bool last = m_ulBlock + 1 == m_aulHeader[kBlocks];
    DecodeBlock(last ? m_aulHeader[kLastSamples] : m_aulHeader[kBlockSamples]);
    ++m_ulBlock;
    if (++m_ulBlockInGroup == m_aulHeader[kGroupBlocks])
    {
        m_ulBlockInGroup = 0;
        m_bRecordRead = 0;
    }
    // An input that ends early counts like the last block: what has been decoded is still played,
    // and then the node finishes.
    if (last || *answer == SND_C_NodeEndReached)
        m_bEndAfterBuffer = 1;
    return SND_C_NodeData;
}

int32_t TAdpcm::Render(MixBlock* block, uint32_t* delivered, SndRenderer*)
{
    *delivered = 0;
    if (m_ulState == SND_C_NodeFinished || m_ulState == SND_C_NodePaused)
        return int32_t(m_ulState);
    if (!m_pInput)
        return SND_C_NodeError;
    if (!m_bHeaderDone)
    {
        const int32_t r = ReadHeader();
        if (r != SND_C_NodeData)
            return r;
    }
    if (m_bSeekPending)
    {
        // Start again at the block that holds the target frame.
        m_bSeekPending = 0;
        const uint32_t spb = m_aulHeader[kBlockSamples];
        // Rounds down to an even block; m_ulSkip makes up for the distance. With 1000 samples a
        // block in stereo, frame 5600 gives 11200 / 1000 = 11, so block 10, which starts at frame
        // 5000, and 600 frames are dropped.
        uint32_t b = uint32_t((uint64_t(m_ulSeekTarget) * m_ulChannels) / spb) & ~1u;
        if (b >= m_aulHeader[kBlocks])
            b = m_aulHeader[kBlocks] - 1;
        const uint32_t g = m_aulHeader[kGroupBlocks];
        // Counts the records lying before block b. Inside a group its own record has been passed
        // too: with 4 blocks a group, block 6 has 2 records before it. Block 8 also has 2, and the
        // third is then read by NextBlock.
        const uint64_t offset = kPrefixBytes + kHeaderBytes +
                                uint64_t(b / g + (b % g ? 1 : 0)) * m_ulChannels * kRecordBytes +
                                uint64_t(b) * (spb * m_aulHeader[kBits] / 8 + 1);
        m_pInput->SeekByte(uint32_t(offset));
        m_ulBlock = b;
        m_ulBlockInGroup = b % g;
        m_bRecordRead = 0;
        m_bFirstRecord = b == 0;
        m_ulHave = 0;
        m_ulOutLeft = 0;
        m_bEndAfterBuffer = 0;
        m_bPastEnd = 0;
        m_ulDecoded = uint32_t(uint64_t(b) * spb / m_ulChannels);
        m_ulSkip = m_ulSeekTarget > m_ulDecoded ? m_ulSeekTarget - m_ulDecoded : 0;
    }
    const uint32_t n = block->ulFrames;
    const uint32_t ch = m_ulChannels;
    int16_t* out = static_cast<int16_t*>(block->pvData);
    int32_t answer = SND_C_NodeData;
    bool ended = false;
    while (*delivered < n)
    {
        if (m_ulOutLeft)
        {
            if (m_ulSkip)
            {
                const uint32_t skip = m_ulSkip < m_ulOutLeft ? m_ulSkip : m_ulOutLeft;
                m_ulSkip -= skip;
                m_ulOutPos += skip;
                m_ulOutLeft -= skip;
                continue;
            }
            const uint32_t take = n - *delivered < m_ulOutLeft ? n - *delivered : m_ulOutLeft;
            std::memcpy(out + size_t(*delivered) * ch, m_aOut.data() + size_t(m_ulOutPos) * ch, size_t(take) * ch * 2);
            *delivered += take;
            m_ulOutPos += take;
            m_ulOutLeft -= take;
            m_ulDecoded += take;
            continue;
        }
        // Tested only once the buffer is empty, so the frames of the last block are played before
        // the end is told.
        if (m_bEndAfterBuffer)
        {
            ended = true;
            break;
        }
        const int32_t r = NextBlock(&answer);
        if (r == SND_C_NodeStarved)
            return SND_C_NodeStarved;
        if (r == SND_C_NodeError)
        {
            m_ulState = SND_C_NodeFinished;
            return SND_C_NodeError;
        }
        if (r != SND_C_NodeData)
        {
            if (answer == SND_C_NodeError)
            {
                m_ulState = SND_C_NodeFinished;
                return SND_C_NodeError;
            }
            ended = true;
            break;
        }
    }
    // The end is answered together with the last frames when they exactly use up the buffer, not
    // by an empty call afterwards.
    if (ended || *delivered == 0 || (m_bEndAfterBuffer && m_ulOutLeft == 0))
    {
        m_ulState = SND_C_NodeFinished;
        return SND_C_NodeEndReached;
    }
    // Frames of the last buffer remain: the input's end is passed on as it
    // came, and the node goes on playing them until the buffer is empty.
    return answer;
}
