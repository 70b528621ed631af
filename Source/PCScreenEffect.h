// The screen effects behind PCAfterEffectsMgr's slots (private to the driver).
#pragma once

#include <cstdint>

#include "DRVservices.h"
#include "d3d9.h"

class PCScreenEffect
{
public:
    virtual ~PCScreenEffect() = default;
    virtual void SetParam(int32_t, float) {}
    virtual float GetParam(int32_t) { return 0.0f; }
    virtual void Apply() {}
    virtual void OnResetDevice() {}
    virtual void OnLostDevice() {}
};

// The slots and their effects.
inline constexpr ScreenEffectId c_l_SlotMotionBlur = 1;
inline constexpr ScreenEffectId c_l_SlotMotionSmooth = 4;
inline constexpr ScreenEffectId c_l_SlotPinch = 17;
inline constexpr ScreenEffectId c_l_SlotColorDiffusion = 21;
inline constexpr ScreenEffectId c_l_SlotSmartBlur = 22;

// Video options (effect switches of the settings).
inline constexpr int32_t c_l_OptionPinch = 0;
inline constexpr int32_t c_l_OptionSmartBlur = 1;
inline constexpr int32_t c_l_OptionColorDiffusion = 2;
inline constexpr int32_t c_l_OptionMotionSmooth = 3;
inline constexpr int32_t c_l_OptionMotionBlur = 4;

// The effect of a slot, or null for an empty one.
PCScreenEffect* PCScreenEffect_Create(ScreenEffectId slot);
// MotionBlur skips the frame after it is switched on: it has no previous frame yet.
void PCScreenEffect_ArmFirstFrame(PCScreenEffect* motionBlur);

// How ColorDiffusion adds its levels to the picture: in one pass over the
// part of the screen where a level holds light (the default), in one pass
// over the whole screen, or in the three passes of two levels each. All give
// the same picture to a rounding; the choice is there to compare them (tests,
// benchmarks, and `VAREK_BLOOM_PASSES=1` or `3` in the environment, read at
// the first bloom).
enum class PCBloomComposite
{
    e_WhereLit,
    e_WholeScreen,
    e_Pairs,
};
PCBloomComposite PCScreenEffect_BloomComposite();
void PCScreenEffect_SetBloomComposite(PCBloomComposite how);

// How SmartBlur makes its 256 x 256 picture from the effects' copy: in one
// reduction applying the copy's colour and the reduction's together (the
// default), or as a 512 x 512 copy and then its reduction. The same picture
// to a step a channel; the choice is there to compare them (tests,
// benchmarks, and `VAREK_SMARTBLUR_COPY=1` in the environment, read at the
// first blur).
enum class PCSmartBlurReduction
{
    e_OnePass,
    e_CopyThenReduce,
};
PCSmartBlurReduction PCScreenEffect_SmartBlurReduction();
void PCScreenEffect_SetSmartBlurReduction(PCSmartBlurReduction how);

// A quad's four texture rectangles all the same.
struct PCQuadRects
{
    float af[4][4];
    PCQuadRects(float u0, float v0, float u1, float v1)
    {
        for (auto& r : af)
        {
            r[0] = u0;
            r[1] = v0;
            r[2] = u1;
            r[3] = v1;
        }
    }
};
