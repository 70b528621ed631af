// Animated textures: frames stepped at 60 ticks a second.
#include <cstring>

#include "BIGio.h"
#include "LOAread.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "TEXprivate.h"
#include "TXOfont.h"

// Keeps a table of animated textures and steps each through its frame list, writing the texture
// index of the current frame into w_Height of the texture's record, or 0xFFFF when there are no
// frames. TEX_ReadAnimatedImage decodes a stored list; TEX_AddAnimated takes a frame list over,
// and TEX_RemoveAnimated releases its textures and frees it. A w_Texture of -1 marks a free slot,
// which a later addition reuses, so removal leaves the count as it is.
Ptr32<TEX_tdst_AnimatedTexture> TEX_gdst_Animated;
int32_t TEX_gl_AnimatedCount;
static float TEX_gf_TickAccumulator;

TEX_tdst_AnimatedTexture* TEX_AddAnimated(int32_t texture, int32_t frameCount, uint16_t value,
                                          TEX_tdst_AnimFrame* frames)
{
    TEX_tdst_AnimatedTexture* a = nullptr;
    for (int32_t i = 0; i < TEX_gl_AnimatedCount && !a; i++)
        if (TEX_gdst_Animated.Get()[i].w_Texture == -1)
            a = &TEX_gdst_Animated.Get()[i];
    if (!a)
    {
        // The capacity is not stored but follows from the count: at 16 slots the table grows to
        // 32. Growing moves the table, so entry pointers returned earlier no longer hold.
        if (TEX_gl_AnimatedCount % 16 == 0)
        {
            auto* grown = static_cast<TEX_tdst_AnimatedTexture*>(
                TEX_p_AllocZero((TEX_gl_AnimatedCount + 16) * sizeof(TEX_tdst_AnimatedTexture)));
            if (TEX_gdst_Animated)
                std::memcpy(grown, TEX_gdst_Animated.Get(), TEX_gl_AnimatedCount * sizeof(TEX_tdst_AnimatedTexture));
            nok::Free(TEX_gdst_Animated.Get());
            TEX_gdst_Animated = grown;
        }
        a = &TEX_gdst_Animated.Get()[TEX_gl_AnimatedCount++];
    }
    a->w_Texture = static_cast<int16_t>(texture);
    a->uw_Value = value;
    // The count is kept in a byte, so a list may have at most 255 frames.
    a->uc_FrameCount = static_cast<uint8_t>(frames ? frameCount : 0);
    a->dst_Frames = frames;
    TEX_tdst_TextureRecord* t = TEX_GetTexture(texture);
    if (a->uc_FrameCount)
    {
        a->uc_Current = 0;
        a->w_TicksLeft = static_cast<int16_t>(frames[0].uw_Duration);
        if (t)
            t->w_Height = static_cast<uint16_t>(frames[0].w_Texture);
    }
    else
    {
        a->uc_Current = 255;
        a->w_TicksLeft = 0;
        if (t)
            t->w_Height = 0xFFFF;
    }
    return a;
}

TEX_tdst_AnimatedTexture* TEX_FindAnimated(int32_t texture)
{
    for (int32_t i = 0; i < TEX_gl_AnimatedCount; i++)
        if (TEX_gdst_Animated.Get()[i].w_Texture == texture && texture != -1)
            return &TEX_gdst_Animated.Get()[i];
    return nullptr;
}

void TEX_RemoveAnimated(int32_t texture)
{
    TEX_tdst_AnimatedTexture* a = TEX_FindAnimated(texture);
    if (!a)
        return;
    // The entry is emptied before its textures are released, so a lookup made during those
    // releases no longer finds it.
    a->w_Texture = -1;
    TEX_tdst_AnimFrame* frames = a->dst_Frames;
    int32_t count = a->uc_FrameCount;
    a->dst_Frames = nullptr;
    a->uc_FrameCount = 0;
    for (int32_t i = 0; i < count; i++)
        TEX_ReleaseTexture(frames[i].w_Texture);
    nok::Free(frames);
}

void TEX_UpdateAnimated(float frameTime)
{
    TEX_gf_TickAccumulator += frameTime;
    // A frameTime of 0.02 gives 1.2: one tick runs and about 0.0033 s waits for the next call.
    int32_t ticks = static_cast<int32_t>(TEX_gf_TickAccumulator * 60.0f);
    TEX_gf_TickAccumulator -= static_cast<float>(ticks) * 0.016666668f;
    if (ticks <= 0)
        return;
    for (int32_t i = 0; i < TEX_gl_AnimatedCount; i++)
    {
        TEX_tdst_AnimatedTexture* a = &TEX_gdst_Animated.Get()[i];
        if (a->w_Texture == -1 || !a->uc_FrameCount)
            continue;
        // The frame changes once the count goes below 0, by one frame per call however many ticks
        // passed: a duration of 3 lasts 4 single ticks.
        a->w_TicksLeft = static_cast<int16_t>(a->w_TicksLeft - ticks);
        if (a->w_TicksLeft >= 0)
            continue;
        a->uc_Current = static_cast<uint8_t>((a->uc_Current + 1) % a->uc_FrameCount);
        const TEX_tdst_AnimFrame& f = a->dst_Frames.Get()[a->uc_Current];
        a->w_TicksLeft = static_cast<int16_t>(f.uw_Duration);
        if (TEX_tdst_TextureRecord* t = TEX_GetTexture(a->w_Texture))
            t->w_Height = static_cast<uint16_t>(f.w_Texture);
    }
}

int32_t TEX_ReadAnimatedImage(TEX_tdst_Image* image, const uint8_t* d, uint32_t n)
{
    const bool stream = BIG_IsStreaming();
    // Sizes of the header and of one frame: 3 frames need 7 + 18 = 25 bytes when streaming, 8 + 24
    // = 32 otherwise.
    const uint32_t head = stream ? 7 : 8, per = stream ? 6 : 8;
    image->uw_Request |= TEX_C_ReqNoData;
    if (n < head)
        return 0;
    uint16_t value;
    std::memcpy(&value, d + 4, 2);
    uint32_t count = d[6];
    if (n - head < count * per)
        return 0;
    auto* frames = static_cast<TEX_tdst_AnimFrame*>(TEX_p_AllocZero(count * sizeof(TEX_tdst_AnimFrame)));
    for (uint32_t i = 0; i < count; i++)
    {
        const uint8_t* p = d + head + i * per;
        uint32_t key;
        uint16_t duration;
        std::memcpy(&key, p, 4);
        std::memcpy(&duration, p + 4, 2);
        frames[i].ul_Key = LOA_gb_BigEndian ? LOA_SwapLong(key) : key;
        frames[i].uw_Duration = LOA_gb_BigEndian ? LOA_SwapShort(duration) : duration;
        frames[i].w_Texture = -1;
    }
    nok::Free(image->puc_SecondPixels.Get());
    // For an animated image these fields change meaning: the frame list sits in puc_SecondPixels,
    // its length in ul_MipCount and the header value in ul_LinkKind.
    image->puc_SecondPixels = reinterpret_cast<uint8_t*>(frames);
    image->ul_MipCount = count;
    image->ul_LinkKind = LOA_gb_BigEndian ? LOA_SwapShort(value) : value;
    return 1;
}
