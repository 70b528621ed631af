// The eleven pixel-stage set-ups of the driver: ps.1.1 programs where the
// hardware has pixel shaders, fixed-function stages otherwise.
#pragma once

#include <cstdint>

#include "d3d9.h"

// One numbered set-up.
class PixelShaderSlot
{
public:
    virtual ~PixelShaderSlot() = default;
    virtual void Apply(IDirect3DDevice9* device) = 0;
};

// A ps.1.1 program assembled from text (or read from a file).
class PCProgrammablePixelShader : public PixelShaderSlot
{
public:
    PCProgrammablePixelShader(IDirect3DDevice9* device, const char* textOrFile, bool fromMemory, UINT length);
    ~PCProgrammablePixelShader() override;
    void Apply(IDirect3DDevice9* device) override;
    IDirect3DPixelShader9* GetShader() const { return m_pst_Shader; }

private:
    IDirect3DPixelShader9* m_pst_Shader = nullptr;
};

// Texture-stage states with no pixel shader.
class PCFixedPixelStage : public PixelShaderSlot
{
public:
    enum Kind
    {
        Modulate,
        DiffuseColour,      // colour = diffuse, alpha = texture x diffuse
        TextureColour,      // colour = texture x diffuse, alpha = diffuse
        TextureOnly,        // colour = texture, alpha = diffuse
        TextureFactor,      // colour and alpha = texture factor
        FourTaps,           // four textures x texture factor, summed
    };
    explicit PCFixedPixelStage(Kind kind) : m_e_Kind(kind) {}
    void Apply(IDirect3DDevice9* device) override;

private:
    Kind m_e_Kind;
};

class PixelShaderSet
{
public:
    static constexpr int32_t c_l_Slots = 11;

    // Builds the slots for the capability bit of the settings.
    static void Init(IDirect3DDevice9* device);
    // Slot n's set-up; a slot that is none changes nothing.
    static void Select(int32_t n);
    // Slots 1-10 go; slot 0 stays.
    static void Release();
    // Released, and the device forgotten.
    static void Close();
    static PixelShaderSlot* GetSlot(int32_t n);
};
