// The fade node: moves a level in dB towards a target over a duration along
// a fade curve, and drives its input's volume with it once per block.
#pragma once

#include <cstdint>

#include "SingleInputNode.h"

struct SndFadeState
{
    int32_t lFramesLeft;
    SndReal rLevel;
    uint32_t bFading;
    SndReal rLastLevel;
};

class FadeFilter : public SingleInputNode
{
public:
    int32_t AcceptsFormat(const SndFormat* format) override;
    void SetVolume(SndReal dB) override;
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer* caller) override;
    ~FadeFilter() override = default;

    void FadeTo(SndReal duration, uint32_t curve, SndReal target);
    void SetLevel(SndReal dB);
    void GetFadeState(SndFadeState* out) const;
    void SetFadeState(const SndFadeState* state);

    bool IsFading() const { return m_bFading != 0; }
    SndReal GetLevel() const { return m_rLevel; }
    // The level the last block was played at (fades only).
    SndReal GetLastLevel() const { return m_rLastLevel; }

private:
    SndReal m_rOffset = 0;
    int32_t m_lFramesLeft = 0;
    SndReal m_rLevel = 0;
    uint32_t m_bFading = 0;
    SndReal m_rDuration = 0;
    uint32_t m_ulCurve = 0;
    SndReal m_rStart = 0;
    SndReal m_rLastLevel = 0;
};

int32_t CreateFade(FadeFilter** out, const SndFormat* format);
