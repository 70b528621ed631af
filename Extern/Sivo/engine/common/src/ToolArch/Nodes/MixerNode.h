// The mixer: sums any number of inputs of its own format. One input renders
// straight into the output, two are added with 16-bit saturation, three or
// more are summed in 32 bits and clamped once at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "sndtool.h"

class MixerNode;

struct MixerInput
{
    ToolNode* pNode;
    int32_t lKey;
    SndFormat stFormat;
    MixerInput* pNext;
    MixerInput* pPrevious;
    MixerNode* pOwner;
};

class MixerNode : public ToolNode
{
public:
    MixerNode() = default;
    MixerNode(const MixerNode&) = delete;
    MixerNode& operator=(const MixerNode&) = delete;
    // Connection keys count from 1; -1 when the input's format differs.
    int32_t Connect(ToolNode* input) override;
    int32_t Reconnect(ToolNode* input, int32_t key) override;
    int32_t Disconnect(int32_t key) override;
    int32_t AcceptsFormat(const SndFormat* format) override;
    int32_t SetFormat(const SndFormat* format) override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;
    ~MixerNode() override;

    uint32_t GetInputCount() const { return m_ulInputCount; }
    // The routine for the current input count: 1, 2 or 3 (three or more).
    uint32_t GetRoutine() const { return m_ulRoutine; }

private:
    void ChooseRoutine();
    int32_t RenderOne(MixBlock* block, uint32_t* delivered, SndRenderer* caller);
    int32_t RenderMixed(MixBlock* block, uint32_t* delivered, SndRenderer* caller, bool wide);
    bool InputFits(MixerInput* entry) const;

    uint32_t m_ulInputCount = 0;
    MixerInput* m_pHead = nullptr;
    MixerInput* m_pTail = nullptr;
    int32_t m_lNextKey = 1;
    uint32_t m_ulChannels = 0;
    uint32_t m_ulBytesPerFrame = 0;
    std::vector<int16_t> m_aScratch;
    std::vector<int32_t> m_aAccumulator;
    uint32_t m_ulRoutine = 1;
};

int32_t CreateMixer(MixerNode** out, const SndFormat* format);
// How one input's answer changes the mixer's combined answer; false when the
// input's data must not be mixed.
bool SND_fn_bCombineMixResult(int32_t* combined, int32_t input);
