// The gain node: a master gain and separate left and right gains; a mono
// input is widened to the node's stereo output.
#pragma once

#include <cstdint>
#include <vector>

#include "sndtool.h"

class VolumePan : public ToolNode
{
public:
    virtual void SetGains(SndReal left, SndReal right) = 0;
    virtual void GetGains(SndReal* left, SndReal* right) = 0;
    virtual void GetEffectiveGains(SndReal* left, SndReal* right) = 0;
};

class VolumePanFilter : public VolumePan
{
public:
    int32_t Connect(ToolNode* input) override;
    int32_t Reconnect(ToolNode* input, int32_t key) override;
    int32_t Disconnect(int32_t key) override;
    // Kind, bits and rate equal; a mono input may feed a stereo output.
    int32_t AcceptsFormat(const SndFormat* format) override;
    int32_t SetFormat(const SndFormat* format) override;
    void SetVolume(SndReal dB) override;
    void SeekTime(SndReal time) override;
    SndReal GetTime() override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;
    ~VolumePanFilter() override = default;
    void SetGains(SndReal left, SndReal right) override;
    void GetGains(SndReal* left, SndReal* right) override;
    void GetEffectiveGains(SndReal* left, SndReal* right) override;

    SndReal GetMasterGain() const { return m_rMaster; }
    ToolNode* GetInput() const { return m_pInput; }

private:
    uint32_t m_ulInputCount = 0;
    ToolNode* m_pInput = nullptr;
    uint32_t m_ulInputBytesPerFrame = 0;
    uint32_t m_ulInputChannels = 0;
    SndReal m_rMaster = SND_C_RealOne;
    SndReal m_rEffectiveLeft = SND_C_RealOne;
    SndReal m_rEffectiveRight = SND_C_RealOne;
    int32_t m_lLeftQ14 = 0x4000;
    int32_t m_lRightQ14 = 0x4000;
    SndReal m_rLeft = SND_C_RealOne;
    SndReal m_rRight = SND_C_RealOne;
    std::vector<int16_t> m_aTemp;
};

int32_t CreateVolumePan(VolumePanFilter** out, const SndFormat* format);
