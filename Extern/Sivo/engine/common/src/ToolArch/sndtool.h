// The tool architecture's two bases: ToolNode, a processing node of a voice's
// chain, and SndRenderer, the sink at the end of it. Both carry the sample
// format they produce; only 16-bit mono or stereo PCM is accepted.
#pragma once

#include <cstdint>

#include "sndmath.h"

struct SndFormat
{
    uint32_t ulKind; // 1 PCM, 0 none
    uint16_t uwBits;
    uint16_t uwChannels;
    uint32_t ulRate;
};
static_assert(sizeof(SndFormat) == 12);

#define SND_C_FormatPCM 1u

// One block the renderer asks its input for: so many frames into this memory.
struct MixBlock
{
    uint32_t ulFrames;
    void* pvData;
};

// What Render answers; the renderer zeroes the rest of a block after the
// frames delivered for the short and ending kinds.
enum SndNodeResult : int32_t
{
    SND_C_NodeFull = 0,
    SND_C_NodeShort = 1,
    SND_C_NodeEnded = 2,
    SND_C_NodeMore = 3,
    SND_C_NodeEmpty = 4,
    SND_C_NodeWaiting = 5,
    SND_C_NodeSilent = 6,
    // The same codes by what a node of a voice's chain means with them.
    SND_C_NodeData = 0,        // delivered, more follows
    SND_C_NodeIsPaused = 1,    // paused: nothing delivered
    SND_C_NodeCounted = 3,     // frames counted, no samples written (silence)
    SND_C_NodeEndReached = 4,  // end of data within this call
    SND_C_NodeNearEnd = 5,     // delivered, the end is near
    SND_C_NodeStarved = 6,     // data not ready yet
    SND_C_NodeSilenceEnd = 7,  // silence ended within this call
    SND_C_NodeSilenceNear = 8, // silence near its end
    SND_C_NodeError = -1,
};

// Time and byte position of a node that has ended.
#define SND_C_EndedTime static_cast<SndReal>(-0x20000)

enum ToolNodeState : uint32_t
{
    SND_C_NodePlaying = 0,
    SND_C_NodePaused = 1,
    SND_C_NodeFinished = 2,
};

class SndRenderer;

class ToolNode
{
public:
    ToolNode() = default;
    virtual int32_t Connect(ToolNode* input) = 0;
    virtual int32_t Reconnect(ToolNode* input, int32_t key) = 0;
    virtual int32_t Disconnect(int32_t key) = 0;
    virtual int32_t AcceptsFormat(const SndFormat* format) = 0;
    virtual int32_t IsFormatSupported(const SndFormat* format);
    virtual int32_t SetFormat(const SndFormat* format);
    virtual void SetVolume(SndReal dB);
    virtual void SeekByte(uint32_t bytes);
    virtual SndReal GetBytePosition();
    virtual void SeekTime(SndReal time);
    virtual SndReal GetTime();
    virtual int32_t Query();
    virtual int32_t IsFinished();
    // Sources: block->ulFrames counts bytes; the caller is the asking node.
    virtual int32_t GetData(MixBlock* block, uint32_t* delivered, ToolNode* caller);
    virtual int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller);
    virtual void Reset();
    virtual ~ToolNode() = default;

    void GetFormat(SndFormat* out) const { *out = m_stFormat; }
    // Pauses a playing node; the state it had.
    uint32_t TryPause();
    void Unpause();
    uint32_t GetState() const { return m_ulState; }

protected:
    uint32_t m_ulReserved0 = 0;
    uint32_t m_ulState = SND_C_NodePlaying;
    uint32_t m_ulReserved1 = 0;
    SndFormat m_stFormat{};
};

class SndRenderer
{
public:
    SndRenderer() = default;
    virtual int32_t AttachInput(ToolNode* node) = 0;
    virtual int32_t ReplaceInput(ToolNode* node, int32_t index) = 0;
    virtual int32_t DetachInput(int32_t index) = 0;
    virtual int32_t IsFormatCompatible(const SndFormat* format) = 0;
    virtual int32_t SetOutputType(uint32_t type);
    virtual int32_t IsOutputTypeValid(uint32_t type);
    virtual uint32_t GetOutputType();
    virtual void GetVoiceLimits(int32_t* limits, int32_t* count) = 0;
    virtual SndReal GetLatency();
    virtual SndReal GetMaxLatency();
    virtual SndReal GetBufferDuration() = 0;
    virtual int32_t GetVoiceCount() = 0;
    virtual void SetVoiceCount(int32_t n);
    virtual void Update() = 0;
    virtual void SetDefaultDistances(const SndRollOff* rollOff) = 0;
    virtual void SetListenerDoppler(SndReal factor) = 0;
    virtual void ActivateListener(const SndMicrophoneParams* params) = 0;
    virtual void SetListener(const SndMicrophoneParams* params) = 0;
    virtual void DeactivateListener() = 0;
    virtual int32_t ProjectLoaded() = 0;
    virtual void ProjectUnloaded() = 0;
    virtual void SetReverb(int32_t effect) = 0;
    virtual int32_t AcceptProject(void* project) = 0;
    virtual int32_t LoadDS3DResource(void* resource, void* description) = 0;
    virtual int32_t UnusedHook() = 0;
    virtual int32_t DescribeDS3DResource(void* resource, void* description, void* data) = 0;
    virtual void UnloadDS3DResource(void* description, void* resource) = 0;
    virtual int32_t CreateResourceLoader(void* resource, void* description, void* data) = 0;
    virtual int32_t PollResourceLoader(int32_t loader) = 0;
    virtual int32_t SetOutputFormat(const SndFormat* format);
    virtual ~SndRenderer() = default;

    void GetFormat(SndFormat* out) const { *out = m_stFormat; }

protected:
    uint32_t m_ulOutputType = 1;
    uint32_t m_ulInputCount = 0;
    SndFormat m_stFormat{};
};

// 16 bits and 1 or 2 channels (the kind too when asked).
bool SND_fn_bIsToolFormat(const SndFormat* format, bool needKind);
