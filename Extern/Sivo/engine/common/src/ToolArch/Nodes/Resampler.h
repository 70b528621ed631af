// The resampler of a voice's chain: converts its input's rate to its own
// output rate and applies a pitch factor, by linear interpolation between
// input frames (4.12 fixed-point positions), with exact shortcuts for steps of
// whole frames, halves and quarters.
#pragma once

#include <cstdint>
#include <vector>

#include "SingleInputNode.h"

class Resampler : public SingleInputNode
{
public:
    int32_t AcceptsFormat(const SndFormat* format) override;
    int32_t SetFormat(const SndFormat* format) override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;
    ~Resampler() override = default;

    // Mode 1 keeps the shortcuts only where the step allows them (0 when it
    // does not); any other mode is stored as the flag.
    int32_t SetFastPaths(uint32_t mode);
    void SetForceGeneral(uint32_t flag) { m_bForceGeneral = flag; }
    // 16.16 pitch; outside (0.008, 128) it is reported and 1.0 is used.
    void SetDynamicPitch(SndReal pitch);

    enum Kernel : uint32_t
    {
        KernelNone = 0,
        KernelDecimate,
        KernelHalfQuarter,
        KernelLinear,
    };
    // Which kernel made the last block (tests).
    Kernel GetLastKernel() const { return m_eLastKernel; }
    uint32_t GetStep() const { return m_ulStep; }
    uint32_t GetPhase() const { return m_ulPhase; }
protected:
    // Ratio, shortcut flag and step from the input's rate.
    int32_t OnConnect(const SndFormat& input) override;
    // From `count` frames at `in`, starting at the phase: `out` output frames.
    virtual void RenderDecimate(int16_t* out, const int16_t* in, uint32_t frames) = 0;
    virtual void RenderHalfQuarter(int16_t* out, const int16_t* in, uint32_t frames) = 0;
    virtual void RenderLinear(int16_t* out, const int16_t* in, uint32_t frames) = 0;

    uint32_t m_ulStep = 4096;
    uint32_t m_ulPitch = 4096;
    SndReal m_rRatio = SND_C_RealOne;
    uint32_t m_ulChannels = 0;
    uint32_t m_ulBytesPerFrame = 0;
    uint32_t m_ulPhase = 0;
    uint32_t m_bFastPath = 1;
    uint32_t m_bForceGeneral = 0;
    int16_t m_aHistory[2][2] = {};
    uint32_t m_bFirstCall = 1;
    std::vector<int16_t> m_aTemp;
    Kernel m_eLastKernel = KernelNone;
};

class LinearResampler : public Resampler
{
protected:
    void RenderDecimate(int16_t* out, const int16_t* in, uint32_t frames) override;
    void RenderHalfQuarter(int16_t* out, const int16_t* in, uint32_t frames) override;
    void RenderLinear(int16_t* out, const int16_t* in, uint32_t frames) override;
};

int32_t CreateResampler(Resampler** out, const SndFormat* format);
