// The Direct3D textures of the graphics library's texture list, paletted
// textures expanded in software, the shadow render targets and the textures
// the menus load by name from image files in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PCStaticInit.h"
#include "d3d9.h"

struct TEX_tdst_Image;
struct TEX_tdst_Palette;

// One texture slot: the bound default-pool texture and the system-memory one
// it is updated and restored from.
class PCTexture
{
public:
    PCTexture() = default;
    PCTexture(const PCTexture&) = delete;
    PCTexture& operator=(const PCTexture&) = delete;
    ~PCTexture() { Destroy(); }

    HRESULT Create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    void Load(const TEX_tdst_Image* image);
    void RestoreAfterReset();
    // Writes the palette's colours for the index data into every level.
    void ExpandPalette(const uint32_t* colours);
    void Assign(const PCTexture& other);
    // Both textures released.
    void ReleaseTextures();
    // Textures and index data.
    void Destroy();

    IDirect3DTexture9* m_pst_Texture = nullptr;
    std::vector<uint8_t> m_auc_Indices; // paletted: one byte a pixel, every level
    bool m_b_Paletted = false;
    int32_t m_l_Palette = 0;
    bool m_b_Dirty = true;
    IDirect3DTexture9* m_pst_SysTexture = nullptr;

    static IDirect3DDevice9* s_pst_Device;
};

// A texture loaded from an image file in memory, shared by name.
struct PCNamedTexture
{
    int32_t l_RefCount;
    std::string s_Name;
    IDirect3DTexture9* pst_Texture;
    UINT ul_Width;
    UINT ul_Height;
};

class PCTextureMgr
{
public:
    static PCTextureMgr& Get();

    static constexpr int32_t MaxShadows = 16;
    // A texture index with this bit names a shadow target.
    static constexpr uint32_t c_ul_ShadowBit = 0x80000000u;

    void Init(IDirect3DDevice9* device, int32_t textures, int32_t palettes);
    void LoadTexture(int32_t n, const TEX_tdst_Image* image);
    void UnloadTexture(int32_t n);
    void LoadPalette(int32_t n, const TEX_tdst_Palette* palette);
    void ReloadPalette(int32_t n, const TEX_tdst_Palette* palette);
    void UnloadPalette(int32_t n);
    void SetTexturePalette(int32_t n, int32_t p);
    void CopySlot(int32_t destination, int32_t source);
    // -1: none; bit 31: a shadow target.
    void BindTexture(DWORD stage, uint32_t n);
    void SetShadowRenderTarget(int32_t n);
    PCNamedTexture* CreateTextureFromMemory(const char* name, const void* data, UINT size, UINT mipLevels);
    PCNamedTexture* FindTexture(const char* name);
    void ReleaseTexture(PCNamedTexture* texture);
    void CreateShadowTargets();
    void ReleaseShadowTargets();
    void OnLostDevice();
    void OnResetDevice();
    void Close();

    int32_t GetShadowSize() const { return m_l_ShadowSize; }
    // Level 0 of shadow target n (a new reference), or null.
    IDirect3DSurface9* GetShadowSurface(int32_t n);
    PCTexture* GetSlot(int32_t n);
    const uint32_t* GetPalette(int32_t n) const;
    int32_t GetSlotCount() const { return static_cast<int32_t>(m_apst_Slots.size()); }

private:
    friend class PCStaticObject<PCTextureMgr, PCStatic_TextureMgr, true>;
    PCTextureMgr();
    bool ValidPalette(int32_t n) const { return n >= 0 && n < static_cast<int32_t>(m_aapul_Palettes.size()); }

    IDirect3DDevice9* m_pst_Device = nullptr;
    std::vector<PCTexture*> m_apst_Slots;
    std::vector<uint32_t*> m_aapul_Palettes; // 256 colours each, red in the low byte
    std::map<std::string, PCNamedTexture*> m_st_Named;
    std::vector<PCTexture*> m_apst_Shadows;
    int32_t m_l_ShadowSize = 0;
};
