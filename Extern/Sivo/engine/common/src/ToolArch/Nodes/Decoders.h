// The decoders: the first node after a source. They pull coded bytes and
// deliver 16-bit PCM frames: TPcm (plain PCM), TAdpcm (the engine's adaptive
// codec, 1, 2, 4 or 6 channels) and TImaAdpcm (IMA-ADPCM).
#pragma once

#include <cstdint>
#include <vector>

#include "ToolResource.h"
#include "SingleInputNode.h"

// The renderer mixes every 10 ms (16.16 s).
#define SND_C_MixPeriod static_cast<SndReal>(655)

enum : uint32_t
{
    SND_C_CodecPcm = 1,
    SND_C_CodecAdpcm = 2,
    SND_C_CodecIma = 3,
    SND_C_CodecNone = 4,
};

class TDecoder : public SingleInputNode
{
public:
    explicit TDecoder(SndToolResource* resource) : m_pResource(resource) {}
    // One input whose format is coded bytes (kind 2).
    int32_t AcceptsFormat(const SndFormat* format) override;
    int32_t SetFormat(const SndFormat* format) override;
    // Coded bytes needed for one mixing period.
    virtual uint32_t GetReadAhead() = 0;

    void SetOwner(SndToolResource* resource) { m_pResource = resource; }

protected:
    uint32_t ResourceId() const { return m_pResource ? m_pResource->m_ulId : 0; }
    SndReal TimeOf(uint32_t frames) const;
    // Reads until `need` bytes are in `buffer` (counting `have`) or the input
    // answers anything but 0 and 5; the input's last answer.
    int32_t Fill(uint8_t* buffer, uint32_t need, uint32_t* have);

    SndToolResource* m_pResource = nullptr;
};

class TPcm : public TDecoder
{
public:
    using TDecoder::TDecoder;
    int32_t SetFormat(const SndFormat* format) override;
    void SeekTime(SndReal time) override;
    SndReal GetTime() override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;
    uint32_t GetReadAhead() override;

private:
    uint32_t m_ulShift = 1;
};

struct ImaState
{
    int16_t wLeftPredictor;
    int16_t wLeftIndex;
    int16_t wRightPredictor;
    int16_t wRightIndex;
};

class TImaAdpcm : public TDecoder
{
public:
    using TDecoder::TDecoder;
    int32_t SetFormat(const SndFormat* format) override;
    void SeekTime(SndReal) override {}
    SndReal GetTime() override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;
    void Reset() override;
    uint32_t GetReadAhead() override;

    // One nibble: the new sample; predictor and index move on.
    static int16_t DecodeNibble(uint8_t nibble, int16_t* predictor, int16_t* index);

private:
    int32_t Finish(int16_t* out, uint32_t room, uint32_t* delivered);

    uint32_t m_ulShift = 1;
    uint32_t m_ulDecoded = 0;
    uint32_t m_ulRawLeft = 10;
    std::vector<uint8_t> m_aInput;
    ImaState m_stState{};
    uint32_t m_bStereo = 0;
    uint8_t m_aHeader[28] = {};
    int16_t m_wHeld = 0;
    uint32_t m_bHeld = 0;
    uint32_t m_bHeaderRead = 0;
    uint32_t m_bEndPending = 0;
    uint32_t m_bFinalDone = 0;
};

// One channel's decoding state (the 52-byte record as read).
struct AdpcmChannel
{
    int32_t y;
    int32_t sez1, sez2;
    int16_t a1, a2;
    int16_t b[4];
    int16_t sr1, sr2;
    int16_t dq[5];
    int32_t s; // 6-bit path: last sample
    int32_t d; // 6-bit path: last difference
};

class TAdpcm : public TDecoder
{
public:
    using TDecoder::TDecoder;
    int32_t SetFormat(const SndFormat* format) override;
    void SeekTime(SndReal time) override;
    SndReal GetTime() override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;
    void Reset() override;
    uint32_t GetReadAhead() override { return 1153; }

    // One code of each path: the decoded value; the state moves on.
    static int32_t Decode6(AdpcmChannel* ch, uint32_t code);
    static int32_t Decode4(AdpcmChannel* ch, uint32_t code);
    static void LoadRecord(AdpcmChannel* ch, const uint8_t* record);

private:
    int32_t ReadHeader();
    int32_t NextBlock(int32_t* answer);
    void DecodeBlock(uint32_t samples);
    uint32_t BlockBytes(uint32_t block) const;

    uint8_t m_aPrefix[8] = {};
    uint32_t m_aulHeader[12] = {};
    uint32_t m_ulChannels = 0;
    uint32_t m_bHeaderDone = 0;
    uint32_t m_ulHave = 0; // bytes of the piece being read
    std::vector<AdpcmChannel> m_aStates;
    std::vector<uint8_t> m_aRecord;
    std::vector<uint8_t> m_aCodes;
    std::vector<int16_t> m_aOut;
    uint32_t m_ulOutLeft = 0;
    uint32_t m_ulOutPos = 0;
    uint32_t m_ulBlock = 0;
    uint32_t m_ulBlockInGroup = 0;
    uint32_t m_bRecordRead = 0;
    uint32_t m_bFirstRecord = 1;
    uint32_t m_bFirstSamples = 0;
    uint32_t m_ulDecoded = 0;
    uint32_t m_bSeekPending = 0;
    uint32_t m_ulSeekTarget = 0;
    uint32_t m_ulSkip = 0;
    uint32_t m_bEndAfterBuffer = 0;
    uint32_t m_bPastEnd = 0;
};

// 1 TPcm, 2 TAdpcm, 3 TImaAdpcm; 4 gives none without a report.
int32_t Create_TDecoder(TDecoder** out, const SndFormat* format, uint32_t type, SndToolResource* resource);
// Drops a node through its deleting destructor and clears the reference.
void ReleaseNode(ToolNode** node);
