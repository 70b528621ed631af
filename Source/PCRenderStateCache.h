// The graphics library's render-state word, alpha reference and texture
// index turned into Direct3D states of sampler 0 and stage 0. Set only notes
// which groups of states changed; Apply, right before a draw, sends those.
#pragma once

#include <cstdint>

#include "d3d9.h"

struct MTL_tdst_Layer;

class PCRenderStateCache
{
public:
    // Groups of device states, as dirty bits.
    enum Group : uint32_t
    {
        Group_Sampler = 0x1,
        Group_ColourWrite = 0x2,
        Group_AlphaTest = 0x4,
        Group_ZWrite = 0x10,
        Group_Blend = 0x20,
        Group_Fog = 0x200,
        Group_TextureFactor = 0x400,
        Group_DepthBias = 0x800,
        Group_All = 0xFFFFFFFFu
    };

    // The cache as it starts, on this device (null: none).
    static void Init(IDirect3DDevice9* device);
    static void Set(uint32_t word, uint32_t reference, int32_t texture);
    // A texture bound in stage 0 instead of the texture index, until the next Set.
    static void SetOverrideTexture(IDirect3DBaseTexture9* texture);
    static void Apply(uint32_t displayFlags);
    static void Invalidate();
    static void SetFog(bool on);
    static void SetDepthBias(float slopeScaled, float bias);
    // A material layer drawn in stage 1 over the base texture.
    static void BeginSecondLayer(const MTL_tdst_Layer* layer);
    static void EndSecondLayer();
    // The graphics library's names for the two above.
    static void BindSecondStage(const MTL_tdst_Layer* layer);
    static void ReleaseSecondStage();
    // The water pass draws with its own states: 0 makes Apply bind the texture only.
    static void SetApplySwitch(bool on);
    // While held, no draw writes depth whatever its word says (the halos'
    // occlusion queries must not meet the depth of their own first draw).
    static void HoldDepthWritesOff(bool hold);
    // Written directly by the shadows and the glow mask (engine colour
    // word, red in the low byte); flags the texture-factor group.
    static void SetTextureFactor(uint32_t colour);

    // Read back for the drawing code and tests.
    static uint32_t GetWord();
    static uint32_t GetDirty();
    static uint32_t GetTextureFactor();
    static int32_t GetTexture();
    static bool GetFogAllowed();
    static uint32_t GetAlphaReference();
    // A saved cache put back on the current device; every group is sent again.
    static const PCRenderStateCache& Current();
    static void CopyFrom(const PCRenderStateCache& saved);

private:
    static PCRenderStateCache& Instance();
    void ApplyBlend(IDirect3DDevice9* d) const;

    uint32_t m_ul_LastFlags = 0xFFFFFFFFu;
    uint32_t m_ul_TextureFactor = 0;
    uint32_t m_ul_AlphaRef = 0;
    int32_t m_l_Texture = 0;
    IDirect3DBaseTexture9* m_pst_Override = nullptr;
    uint32_t m_ul_Word = 0;
    uint32_t m_ul_AlphaOrMask = 0;
    IDirect3DDevice9* m_pst_Device = nullptr;
    uint32_t m_ul_Dirty = Group_All;
    uint32_t m_ul_ApplySwitch = 1;
    uint32_t m_ul_NoZWriteHeld = 0;
    uint32_t m_ul_FogRequested = 0;
    // The starting word is mode 0, which allows fog.
    uint32_t m_ul_FogAllowed = 1;
    float m_f_SlopeScaledBias = 0.0f;
    float m_f_DepthBias = 0.0f;
};
