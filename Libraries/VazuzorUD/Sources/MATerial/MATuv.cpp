// Packed UV words and the per-frame UV transform of a layer.
#include <bit>
#include <cmath>

#include "CVCRManager.h"
#include "DISdata.h"
#include "MATstruct.h"
#include "Math/MATHfloat.h"
#include "PCClock.h"

// Unpacks and packs the two UV words of a layer and turns them into a 2D texture transform. Each
// word holds the upper bits of a float scale in bits 17-31, those of a float offset in the low
// half, and two rotation bits at 16 and 0. The matrix step reads these, replaces offset or angle
// with running values where the layer scrolls or rotates, and stamps the layer so those values
// advance once per frame.
static bool MTL_IsNeutralWord(uint32_t w)
{
    return w == 0 || w == MTL_C_UVWord_Neutral;
}

static float MTL_RawScale(uint32_t w)
{
    return std::bit_cast<float>(w & ~0x1FFFFu);
}

static float MTL_RawOffset(uint32_t w)
{
    return std::bit_cast<float>((w & 0xFFFFu) << 16);
}

static uint32_t MTL_RotationIndex(uint32_t u, uint32_t v)
{
    // From the top, the index bits are U16, U0, V16 and V0; index 5 sets bit 0 of both words and
    // means 112.5 degrees.
    return 8 * ((u >> 16) & 1) + 4 * (u & 1) + 2 * ((v >> 16) & 1) + (v & 1);
}

float MTL_GetLayerUVScale(uint32_t w)
{
    return MTL_IsNeutralWord(w) ? 1.0f : MTL_RawScale(w);
}

float MTL_GetLayerUVOffset(uint32_t w)
{
    return MTL_IsNeutralWord(w) ? 0.0f : MTL_RawOffset(w);
}

// The low 17 bits, offset and rotation, are kept. Six mantissa bits survive, so 1.01 is stored as
// 1.0.
void MTL_SetLayerUVScale(uint32_t* w, float scale)
{
    *w = (*w & 0x1FFFFu) | (std::bit_cast<uint32_t>(scale) & ~0x1FFFFu);
}

void MTL_SetLayerUVOffset(uint32_t* w, float offset)
{
    *w = (*w & ~0xFFFEu) | ((std::bit_cast<uint32_t>(offset) >> 16) & 0xFFFEu);
}

void MTL_SetLayerUVRotation(uint32_t* u, uint32_t* v, float turns)
{
    // Cuts down to a sixteenth of a turn and wraps: 0.25 gives 64, then index 4, while -0.25 gives
    // index 12, three quarters of a turn.
    const uint32_t i = (static_cast<uint32_t>(MATH_i_Round(turns * 256.0f)) >> 4) & 15;
    *u = (*u & ~0x10001u) | (((i >> 3) & 1) << 16) | ((i >> 2) & 1);
    *v = (*v & ~0x10001u) | (((i >> 1) & 1) << 16) | (i & 1);
}

float MTL_GetLayerUVRotation(uint32_t u, uint32_t v)
{
    return static_cast<float>(MTL_RotationIndex(u, v)) / 16.0f;
}

uint32_t MTL_IsLayerUVIdentity(const MTL_tdst_Layer* l)
{
    return l->ul_UWord == 0 || l->ul_VWord == 0 || (l->ul_UWord == MTL_C_UVWord_One && l->ul_VWord == MTL_C_UVWord_One);
}

// The step rotations, 22.5 degrees apart.
static float MTL_StepSin(uint32_t i)
{
    return static_cast<float>(std::sin(static_cast<double>(i) * 3.14159265358979 / 8.0));
}
static float MTL_StepCos(uint32_t i)
{
    return static_cast<float>(std::cos(static_cast<double>(i) * 3.14159265358979 / 8.0));
}

static float MTL_Scroll(float accumulated, float speed, bool rewinding)
{
    const float a = rewinding ? accumulated - speed : accumulated + speed;
    // Keeps the signed fraction, so the sum stays between -1 and 1: 0.9 plus 0.3 gives 0.2, and
    // rewinding 0.1 by 0.3 gives -0.2.
    return a - std::trunc(a);
}

void MTL_ComputeLayerUVMatrix(MTL_tdst_Layer* l, float* m)
{
    const float su = MTL_RawScale(l->ul_UWord), sv = MTL_RawScale(l->ul_VWord);
    const float ou = MTL_GetLayerUVOffset(l->ul_UWord), ov = MTL_GetLayerUVOffset(l->ul_VWord);
    m[0] = su;
    m[1] = 0.0f;
    m[2] = 0.0f;
    m[3] = sv;
    m[4] = ou * su;
    m[5] = ov * sv;

    const uint32_t frame = DISP_gpst_Current ? (DISP_gpst_Current->ul_FrameCounter & 15) : 0;
    // Taken once, before the stamp is rewritten, so both scrolls and the angle advance together
    // and repeated calls in a frame reuse the stored values.
    const bool newFrame = ((l->ul_Anim >> 16) & 15) != frame;
    const bool rewinding = CVCRManager::IsRewinding();
    const float dt = g_PCClock.m_f_FrameSeconds;
    // On a scrolling axis the scaled offset is a speed per second, not a position.
    if (l->ul_Flags & MTL_C_Layer_ScrollU)
    {
        if (newFrame)
            l->f_ScrollU = MTL_Scroll(l->f_ScrollU, dt * m[4], rewinding);
        m[4] = l->f_ScrollU;
    }
    if (l->ul_Flags & MTL_C_Layer_ScrollV)
    {
        if (newFrame)
            l->f_ScrollV = MTL_Scroll(l->f_ScrollV, dt * m[5], rewinding);
        m[5] = l->f_ScrollV;
    }

    float s, c;
    if (l->ul_Anim & MTL_C_Anim_Rotating)
    {
        if (newFrame)
        {
            // The speed is in tenths of a degree per second: 900 makes 1.5708 radians, a quarter
            // turn, each second.
            float step = static_cast<float>(l->ul_Anim & MTL_C_Anim_Speed) * dt * 0.0017453333f;
            float a = l->f_Angle + (rewinding ? -step : step);
            if (a > 6.2831855f)
                a -= 6.2831855f;
            else if (a < -6.2831855f)
                a += 6.2831855f;
            l->f_Angle = a;
        }
        s = std::sin(l->f_Angle);
        c = std::cos(l->f_Angle);
    }
    else
    {
        const uint32_t i = MTL_RotationIndex(l->ul_UWord, l->ul_VWord);
        s = MTL_StepSin(i);
        c = MTL_StepCos(i);
    }
    // The old values are copied first because each result mixes two of them. A quarter turn gives
    // 0, -sv, su, 0; the offsets are not rotated.
    const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    m[0] = m0 * c - m2 * s;
    m[1] = m1 * c - m3 * s;
    m[2] = m2 * c + m0 * s;
    m[3] = m3 * c + m1 * s;
    l->ul_Anim = (l->ul_Anim & ~MTL_C_Anim_Stamp) | (frame << 16);
}
