// Block framing and decoding of the bigfile's speed-mode streams.
//
// A compressed stream is a run of blocks {u32 decoded size d, u32 stored word
// (bit 31: compressed twice, bits 0-30: stored size s), s bytes of payload};
// d = 0 is the 4-byte end block. A payload with s < d is LZO1X data, else it is
// stored. The two header words are little-endian whatever the byte-swap switch
// says. A raw stream (BIG_gb_Compressed = 0) is cut into 128 KB chunks.
#pragma once

#include <cstdint>

constexpr uint32_t BIGcomp_RawChunkSize = 0x20000;
constexpr uint32_t BIGcomp_BlockHeaderSize = 8;
constexpr uint32_t BIGcomp_EndBlockSize = 4;
constexpr uint32_t BIGcomp_TwiceBit = 0x80000000;
// A twice-compressed payload decompresses once into a scratch block this big.
constexpr uint32_t BIGcomp_ScratchSize = 0x20000;

struct BIGcomp_tdst_State
{
    const uint8_t* puc_In; // next block
    uint8_t* puc_Out;      // where its bytes go
    uint32_t ul_Produced;  // bytes produced by the last call
};

// Whether the block at p lies whole within `available` bytes. Never reads
// past them: an end block needs its 4 bytes, any other block its 8 header
// bytes and its payload.
bool BIGcomp_HasCompleteBlock(const uint8_t* p, uint32_t available);
// Bytes the block at p occupies (header included); 0x20000 for raw chunks.
uint32_t BIGcomp_BlockSize(const uint8_t* p);
// d & 0x7FFFFFFF of the block at p; 0x20000 for raw chunks.
uint32_t BIGcomp_BlockDecodedSize(const uint8_t* p);
// Whether the block at p decodes into `room` bytes (d compared unsigned).
bool BIGcomp_FitsOutput(const uint8_t* p, uint32_t room);

// Decodes `count` blocks (the caller made sure they are complete and fit);
// returns the next input.
const uint8_t* BIGcomp_DecodeBlocks(BIGcomp_tdst_State* state, uint32_t count);
// Decodes every block complete before `end` that fits `room`; returns the
// first byte not decoded. An end block is stepped over and stops decoding.
const uint8_t* BIGcomp_DecodeAllAvailableBlocks(BIGcomp_tdst_State* state, const uint8_t* end, int32_t room);
// LZO1X decode of one payload of `stored` & 0x7FFFFFFF bytes (twice when bit
// 31 is set) into at most *length bytes; *length is the decoded length on
// return, 0 when the payload does not decode.
void BIGcomp_DecodePayload(uint32_t stored, const uint8_t* payload, uint8_t* output, uint32_t* length);
