// Writers of the sound engine's coded sample data: IMA-ADPCM streams, the
// engine's own adaptive (ADPCM) streams with 4- or 6-bit codes, and the
// MultiTrack chunk streams that interleave several coded tracks. The two
// encoders are the decoders' inverse: each code is the one whose decoded
// value comes closest to the input, worked out on a model of the decoder.
#pragma once

#include <cstdint>
#include <vector>

namespace fix
{
// Header (version 5), 10 plain frames, then codes; a mono stream whose code
// count is odd keeps its last sample in the header. At least 10 frames.
std::vector<uint8_t> EncodeIma(const std::vector<int16_t>& pcm, uint32_t channels);

struct AdpcmOptions
{
    uint32_t ulMode = 1;           // 1: 4-bit codes; 3: 6-bit codes
    uint32_t ulBlockSamples = 512; // all channels together
    uint32_t ulGroupBlocks = 4;
    uint32_t ulVersion = 8;
    uint32_t ulJoint = 0;
    uint32_t ulChannelsField = 0; // written in place of the channel count when set
};
// Prefix, header, state records and blocks. The input is padded with its
// last frame so that every block's codes fill whole 32-bit words; the padded
// frame count comes back through `frames`.
std::vector<uint8_t> EncodeAdpcm(const std::vector<int16_t>& pcm, uint32_t channels, const AdpcmOptions& options,
                                 uint32_t* frames = nullptr);

struct MultiTrackLayout
{
    std::vector<std::vector<uint8_t>> aTracks; // each track's coded stream
    std::vector<uint32_t> aInitialBytes;       // leading bytes of each track kept in the track table
    uint32_t ulTrackBytesPerChunk = 1024;
    // Per track, in place of the value above: tracks whose codings differ in
    // bytes a second carry pieces of equal time.
    std::vector<uint32_t> aTrackBytes;
    uint32_t ulVersion = 4;
    uint32_t ulWord2 = 64;
};
// Header, track table with the initial data, then chunks of equal size
// numbered from 1, each with up to the track bytes per chunk of every track;
// the header names the largest of them.
std::vector<uint8_t> WriteMultiTrack(const MultiTrackLayout& layout);
} // namespace fix
