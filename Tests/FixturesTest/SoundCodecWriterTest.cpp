#include "SoundCodecWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

uint32_t Word(const Bytes& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
} // namespace

TEST(SoundCodecWriter, ImaHeaderPlainFramesAndCodes)
{
    std::vector<int16_t> pcm(10, 0);
    pcm[9] = 0x0102;
    pcm.push_back(0x0102 + 13);
    pcm.push_back(0x0102 + 43);
    // Start step: half the largest first difference (30) rounds up to
    // step 16 (index 8). 13 -> code 3 (+14), index 7 (step 14); 43 -> code 7
    // (+26).
    const Bytes expected = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 1, 0x37};
    EXPECT_EQ(fix::EncodeIma(pcm, 1), expected);

    // One coded sample left over: it goes to the header.
    pcm.pop_back();
    const Bytes odd = fix::EncodeIma(pcm, 1);
    ASSERT_EQ(odd.size(), 48u);
    EXPECT_EQ(odd[24], 1);
    EXPECT_EQ(odd[26] | odd[27] << 8, 0x0102 + 13);
    EXPECT_THROW(fix::EncodeIma(std::vector<int16_t>(9), 1), std::invalid_argument);
}

TEST(SoundCodecWriter, AdpcmLayout)
{
    std::vector<int16_t> pcm(16);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(100 * i - 700);
    fix::AdpcmOptions options;
    options.ulMode = 3;
    options.ulBlockSamples = 16;
    uint32_t frames = 0;
    const Bytes b = fix::EncodeAdpcm(pcm, 1, options, &frames);
    EXPECT_EQ(frames, 16u);
    ASSERT_EQ(b.size(), 8u + 48 + 52 + 13); // prefix, header, one record, 16 six-bit codes and a spare byte
    const uint32_t header[12] = {8, 0, 1, 16, 16, 4, 0, 0, 0, 6, 3, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Word(b, 8 + 4 * i), header[i]) << i;
    EXPECT_EQ(Word(b, 56 + 4), 1400u);                // log step
    EXPECT_EQ(int32_t(Word(b, 56 + 8)), -700);         // first sample
    EXPECT_EQ(Word(b, 56 + 32), 0u);                   // last sample
    // 17 samples pad with the last to 32: two blocks. A block size that
    // splits a word is refused.
    pcm.push_back(900);
    EXPECT_EQ(fix::EncodeAdpcm(pcm, 1, options, &frames).size(), 8u + 48 + 52 + 2 * 13); // one group of 4 blocks
    EXPECT_EQ(frames, 32u);
    options.ulBlockSamples = 8;
    EXPECT_THROW(fix::EncodeAdpcm(pcm, 1, options), std::invalid_argument);
}

TEST(SoundCodecWriter, MultiTrackChunks)
{
    fix::MultiTrackLayout layout;
    layout.aTracks = {{1, 2, 3}, {4}};
    layout.aInitialBytes = {1, 0};
    layout.ulTrackBytesPerChunk = 2;
    const Bytes expected = {
        4, 0, 0, 0, 2, 0, 0, 0, 64, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 24, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, // header
        1, 0, 0, 0, 0, 0, 0, 0, 1,                                                                     // table
        1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 3, 4, 0,                         // chunk 1
    };
    EXPECT_EQ(fix::WriteMultiTrack(layout), expected);
}
