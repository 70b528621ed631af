// The gain node: a master gain and separate left and right gains; a mono
// input is widened to the node's stereo output.
#pragma once

#include <cstdint>
#include <vector>

#include "SingleInputNode.h"

class VolumePan : public SingleInputNode
{
public:
    virtual void SetGains(SndReal left, SndReal right) = 0;
    virtual void GetGains(SndReal* left, SndReal* right) = 0;
    virtual void GetEffectiveGains(SndReal* left, SndReal* right) = 0;
};

class VolumePanFilter : public VolumePan
{
public:
    // Kind, bits and rate equal; a mono input may feed a stereo output.
    int32_t AcceptsFormat(const SndFormat* format) override;
    int32_t SetFormat(const SndFormat* format) override;
    void SetVolume(SndReal dB) override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;
    ~VolumePanFilter() override = default;
    void SetGains(SndReal left, SndReal right) override;
    void GetGains(SndReal* left, SndReal* right) override;
    void GetEffectiveGains(SndReal* left, SndReal* right) override;

    SndReal GetMasterGain() const { return m_rMaster; }

private:
    int32_t OnConnect(const SndFormat& input) override;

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
