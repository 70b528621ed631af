// What the generated vertex shaders need: the constant block c0-c191
// (transforms, texture matrices, lights, fog, bones) and the 32-bit key that
// picks the shader's fragments. Setters note what changed; Apply, before a
// draw, selects the shader for a changed key and uploads changed ranges only.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "d3d9.h"

// Key bits.
inline constexpr uint32_t VSKey_TextureMatrix = 1u << 0;
inline constexpr uint32_t VSKey_Lighting = 1u << 1;
inline constexpr uint32_t VSKey_LightKindShift = 2; // three bits a light place, places 0-3
inline constexpr uint32_t VSKey_Skinning = 1u << 14;
inline constexpr uint32_t VSKey_Immediate = 1u << 15;
inline constexpr uint32_t VSKey_SecondSetFirst = 1u << 16;
inline constexpr uint32_t VSKey_Colour = 1u << 17;
inline constexpr uint32_t VSKey_Transform = 1u << 18;
inline constexpr uint32_t VSKey_Normal = 1u << 19;
inline constexpr uint32_t VSKey_TexSetShift = 20; // three bits: texture sets 0-4
inline constexpr uint32_t VSKey_Water = 1u << 23;
inline constexpr uint32_t VSKey_Chrome0 = 1u << 24;
inline constexpr uint32_t VSKey_Chrome1 = 1u << 25;
inline constexpr uint32_t VSKey_Halo = 1u << 26;
inline constexpr uint32_t VSKey_PointSprites = 1u << 27;
inline constexpr uint32_t VSKey_ShadowMap = 1u << 28;

// Light kinds as the key holds them.
enum VSLightKind : uint32_t
{
    VSLight_None = 0,
    VSLight_Directional = 1,
    VSLight_AttenuatedDirectional = 2,
    VSLight_Omni = 3,
    VSLight_Spot = 4
};

inline uint32_t VSKey_LightKind(uint32_t key, uint32_t place)
{
    return key >> (VSKey_LightKindShift + 3 * place) & 7;
}
inline uint32_t VSKey_TexSets(uint32_t key)
{
    return key >> VSKey_TexSetShift & 7;
}

class PCVertexShaderState
{
public:
    // Dirty flags: what Apply sends.
    enum Dirty : uint32_t
    {
        Dirty_Key = 0x1,
        Dirty_Bones = 0x2,
        Dirty_TexMatrix = 0x4,
        Dirty_World = 0x10,
        Dirty_Projection = 0x20,
        Dirty_Lights = 0x40,
        Dirty_Fog = 0x80,
        Dirty_Chrome = 0x100,
        Dirty_PointHalo = 0x200,
        Dirty_All = 0xFFFFFFFFu
    };
    static constexpr uint32_t c_ul_Registers = 192;
    static constexpr uint32_t c_ul_MaxLights = 4;
    static constexpr uint32_t c_ul_MaxBones = 50;

    // The state as it starts (key 1, all dirty, identity world) on this device.
    static void Init(IDirect3DDevice9* device);
    static void SetDevice(IDirect3DDevice9* device);
    static void SetWorldMatrix(const MATH_tdst_Matrix* matrix);
    static void SetProjection(const MATH_tdst_Matrix* matrix);
    // Ambient colour: engine colour word, red in the low byte.
    static void SetLighting(bool on, uint32_t ambient);
    static void AddLight(uint32_t kind, uint32_t place);
    // The lighting context's current light at the next free place; a fifth is ignored.
    static void AddLight(uint32_t kind);
    static bool IsHardwareLit();
    // (a, b, c, d, e, f): u' = a u + b v + e, v' = c u + d v + f; null: off.
    static void SetTextureMatrix(const float* transform);
    static void SetTextureTransform(const float* uvMatrix);
    static void SetTextureProjection(const MATH_tdst_Matrix* matrix);
    static void SetReflectionMatrix(const MATH_tdst_Matrix* matrix);
    static void SetBoneCount(uint32_t count);
    static void SetBoneMatrix(uint32_t slot, const MATH_tdst_Matrix* matrix);
    static void SetFog(bool on, float start, float end, float density);
    static void SetChromeConstants(const MATH_tdst_Matrix* matrix);
    // Colour as four floats.
    static void SetWaterConstants(const float* colour, const MATH_tdst_Matrix* matrix);
    static void SetChrome(uint32_t stage, bool on);
    static void SetWater(bool on);
    static void SetHalo(bool on);
    static void SetHaloPush(float distance);
    static void SetPointSprites(bool on);
    static void SetKeyBit27(bool on);
    static void SetUnlit();
    // The display's added colour as the ambient term of unlit drawing.
    static void SetAddedColour(uint32_t state, bool on);
    static void SetLightKind(uint32_t place, uint32_t kind);
    static void SetImmediate(bool on);
    static void SetSecondSetFirst(bool on);
    static void SetColour(bool on);
    static void SetTransform(bool on);
    static void SetNormal(bool on);
    static void SetTexSets(uint32_t count);
    static void CopyFrom(const PCVertexShaderState& other);
    // The world and projection of a saved state made current again.
    static void RestoreTransforms(const PCVertexShaderState& saved);
    static void Apply();

    static const PCVertexShaderState& Current();
    static uint32_t GetKey();
    static uint32_t GetDirty();
    static uint32_t GetBoneCount();
    static uint32_t GetLightCount();
    static const float* GetConstant(uint32_t reg);

private:
    static PCVertexShaderState& Instance();
    void SetKey(uint32_t key);
    void SetKeyBits(uint32_t mask, uint32_t value);
    void UpdateTransforms();
    void Upload(uint32_t first, uint32_t count);
    void Put(uint32_t reg, float x, float y, float z, float w);

    uint32_t m_ul_LightCount = 0;
    uint32_t m_ul_Dirty = Dirty_All;
    IDirect3DDevice9* m_pst_Device = nullptr;
    uint32_t m_ul_Key = 1;
    uint32_t m_ul_Word = 0;
    uint32_t m_ul_AppliedKey = 0;
    uint32_t m_ul_AppliedWord = 0;
    uint32_t m_ul_BoneCount = 0;
    float m_af_World[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float m_af_Projection[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float m_af_Constants[c_ul_Registers][4] = {};
    bool m_b_Fog = false;
};

// The water program's refraction constants (c12, c13).
inline constexpr float c_af_WaterRefraction[2][4] = {{0.6f, 0.36f, 0.04375f, 0.009375f}, {0.5f, 0.0f, 1.0f, 3.0f}};
