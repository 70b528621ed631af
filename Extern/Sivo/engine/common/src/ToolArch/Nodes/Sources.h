// The first nodes of a voice's chain: they hand out a sound's coded bytes.
// SStream reads a file range through the asynchronous stream layer and counts
// against the limit of parallel streams; SMemory serves bytes already in
// memory; SSilence writes nothing but counts time.
#pragma once

#include <cstdint>

#include "ToolResource.h"
#include "sndtool.h"
#include "sndwin.h"

#define SND_C_KindCoded 2u

class SSource : public ToolNode
{
public:
    int32_t Connect(ToolNode*) override { return -1; }
    int32_t Reconnect(ToolNode*, int32_t) override { return -1; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t AcceptsFormat(const SndFormat*) override { return 0; }
    // Starts reading the data (streams); 1 ok, 0 failed.
    virtual int32_t Open(const SndSourceDesc* desc) = 0;
    // Moves the source to another resource.
    virtual int32_t Rebind(const SndSourceDesc* desc, SndToolResource* resource) = 0;

protected:
    void SetCodedFormat(const SndToolResource* resource);
    SndToolResource* m_pOwner = nullptr;
};

class SStream : public SSource
{
public:
    explicit SStream(SndToolResource* owner);
    ~SStream() override;
    SndReal GetBytePosition() override;
    int32_t GetData(MixBlock* block, uint32_t* delivered, ToolNode* caller) override;
    int32_t Open(const SndSourceDesc* desc) override;
    int32_t Rebind(const SndSourceDesc* desc, SndToolResource* resource) override;

private:
    void Close();
    void StopCounting();
    int32_t OpeningPhase(uint8_t* out, uint32_t n, uint32_t* taken);
    int32_t MainPhase(uint8_t* out, uint32_t n, uint32_t* taken);

    SND_tdhStreamSnd m_hOpening = SND_C_InvalidStream;
    SND_tdhStreamSnd m_hMain = SND_C_InvalidStream;
    uint32_t m_ulDelivered = 0;
    uint32_t m_bRestart = 0;
    uint32_t m_ulDataSize = 0;
    uint32_t m_ulOpeningLeft = 0;
    uint32_t m_ulMainLeft = 0;
    uint32_t m_bCounted = 0;
};

class SMemory : public SSource
{
public:
    SMemory(const SndSourceDesc* desc, SndToolResource* owner);
    void SeekByte(uint32_t bytes) override;
    SndReal GetBytePosition() override;
    int32_t GetData(MixBlock* block, uint32_t* delivered, ToolNode* caller) override;
    int32_t Open(const SndSourceDesc*) override { return 1; }
    int32_t Rebind(const SndSourceDesc* desc, SndToolResource* resource) override;

    uint32_t GetNearEndMark() const { return m_ulNearEndMark; }

private:
    uint32_t m_ulPosition = 0;
    SndSourceDesc m_stDesc{};
    uint32_t m_bNearEnd = 0;
    uint32_t m_ulNearEndMark = 0;
};

class SSilence : public ToolNode
{
public:
    int32_t Connect(ToolNode*) override { return -1; }
    int32_t Reconnect(ToolNode*, int32_t) override { return -1; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t AcceptsFormat(const SndFormat*) override { return 0; }
    void SeekTime(SndReal time) override;
    SndReal GetTime() override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;

    // Fails (false) for a length of 0 frames or a rate of 0.
    bool Init(const SndFormat* format, uint32_t frames);

private:
    uint32_t m_ulFrames = 0;
    SndReal m_rLength = 0;
    SndReal m_rPosition = 0;
    uint32_t m_ulRate = 0;
    uint32_t m_bNearEnd = 0;
    SndReal m_rNearEndMark = 0x8000; // 0.5 s
};

// An SStream for a streamed descriptor, else an SMemory; 0 or -1.
int32_t CreateSource(SSource** out, const SndSourceDesc* desc, SndToolResource* resource);
// The streams counted as playing in parallel, and the id recorded for each
// of the first 16.
uint32_t SND_fn_ulGetParallelStreamCount();
