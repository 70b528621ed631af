// Texture slots, palettes, shadow render targets and named textures.
#include "PCTextureMgr.h"

#include <algorithm>
#include <cstring>

#include "GameSettingsMgr.h"
#include "PCLog.h"
#include "PCRender.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "d3dx9.h"
#include "PCStaticInit.h"

// One device serves all textures. The manager sets it in Init and nulls it in Close; no reference
// is taken here.
IDirect3DDevice9* PCTexture::s_pst_Device = nullptr;

namespace
{
constexpr int32_t c_l_PaletteColours = 256;
// Load matches these three values exactly. Another value above 96 is refused, and a lower one is
// judged by its bits per pixel.
constexpr uint8_t c_uc_KindDxt1 = 96;
constexpr uint8_t c_uc_KindDxt3 = 112;
constexpr uint8_t c_uc_KindDxt5 = 128;
constexpr int32_t c_l_EffectFullSizeTextures = 10;

// The pointer is taken by reference and nulled, so dropping the same member twice is harmless.
void DropTexture(IDirect3DTexture9*& t)
{
    if (t)
        t->Release();
    t = nullptr;
}

// Bytes of one row (of 4x4 blocks when compressed) and the number of rows.
struct LevelShape
{
    size_t rowBytes;
    UINT rows;
};

// Sizes round up to whole blocks: a 10x6 DXT1 level has 3 blocks of 8 bytes a row, 24 bytes, and 2
// rows. Uncompressed levels count 4 bytes a pixel.
LevelShape Shape(D3DFORMAT format, UINT w, UINT h)
{
    if (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5)
        return {static_cast<size_t>((w + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16), (h + 3) / 4};
    return {static_cast<size_t>(w) * 4, h};
}

// A side stops at 1 and never reaches 0, so a long texture can go on halving its other side: 5, 2,
// 1, 1.
UINT Half(UINT v)
{
    return v > 1 ? v / 2 : 1;
}

// The levels a w x h texture can have.
UINT MaxLevels(UINT w, UINT h)
{
    // The longer side decides: 256x64 halves eight times to reach 1, which makes 9 levels.
    UINT n = 1;
    for (UINT s = std::max(w, h); s > 1; s /= 2)
        n++;
    return n;
}

// Copies one level from `src` (rows of `shape.rowBytes`, at most `avail`
// bytes) into a locked level; what the data lacks stays zero.
void CopyLevel(const D3DLOCKED_RECT& lr, LevelShape shape, const uint8_t* src, size_t avail, bool swap)
{
    for (UINT y = 0; y < shape.rows; y++)
    {
        // Direct3D may pad rows, so the target steps by Pitch while the source steps by rowBytes.
        auto* row = static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * static_cast<size_t>(lr.Pitch);
        const size_t at = static_cast<size_t>(y) * shape.rowBytes;
        // With 16-byte rows and 40 bytes available, rows 0 and 1 are full, row 2 gets 8 bytes and
        // row 3 none. When n is 0, src is not read, so it may be null.
        const size_t n = at < avail ? std::min(shape.rowBytes, avail - at) : 0;
        std::memset(row, 0, shape.rowBytes);
        if (n)
            std::memcpy(row, src + at, n);
        if (swap)
            for (size_t x = 0; x + 4 <= n; x += 4)
                std::swap(row[x], row[x + 2]);
    }
}

void ShadowTexturesHook()
{
    // Creating the targets leaves the device drawing into the last shadow texture, so the back
    // buffer and viewport must be set again afterwards.
    PCTextureMgr::Get().CreateShadowTargets();
    PCRender::Get().RestoreBackBuffer();
    PCRender::Get().SetViewport(nullptr, false);
}

void ReleaseShadowTexturesHook()
{
    PCTextureMgr::Get().ReleaseShadowTargets();
}
} // namespace

// ---------------------------------------------------------------- PCTexture

HRESULT PCTexture::Create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
{
    // Whatever the object held is released first, even when no device is set and the call then
    // fails.
    ReleaseTextures();
    if (!s_pst_Device)
        return D3DERR_INVALIDCALL;
    HRESULT hr;
    // Asking for system memory makes a pair: a copy that can be locked and outlives a device
    // reset, and a default-pool texture that is bound for drawing. Any other pool makes just the
    // drawing texture.
    if (pool == D3DPOOL_SYSTEMMEM)
    {
        hr = s_pst_Device->CreateTexture(width, height, levels, usage, format, D3DPOOL_SYSTEMMEM, &m_pst_SysTexture,
                                         nullptr);
        if (SUCCEEDED(hr))
            hr = s_pst_Device->CreateTexture(width, height, levels, usage, format, D3DPOOL_DEFAULT, &m_pst_Texture,
                                             nullptr);
    }
    else
        hr = s_pst_Device->CreateTexture(width, height, levels, usage, format, pool, &m_pst_Texture, nullptr);
    // If the second of the pair fails, the first is dropped too, so callers find both or neither.
    if (FAILED(hr))
    {
        ReleaseTextures();
        PCRender_ReportError("PCTexture::Create", "IDirect3DDevice9::CreateTexture", hr);
    }
    return hr;
}

void PCTexture::ReleaseTextures()
{
    DropTexture(m_pst_Texture);
    DropTexture(m_pst_SysTexture);
}

void PCTexture::Destroy()
{
    // The palette number m_l_Palette is kept, so a slot can be given its palette before or after
    // its image is loaded.
    ReleaseTextures();
    m_auc_Indices.clear();
    m_auc_Indices.shrink_to_fit();
    m_b_Paletted = false;
    m_b_Dirty = true;
}

void PCTexture::Load(const TEX_tdst_Image* image)
{
    // The old content goes first, so an image refused further down leaves the slot empty and not
    // showing its former picture.
    Destroy();
    const uint8_t kind = image->st_Header.uc_Format;
    const uint32_t bpp = image->uc_Bpp;
    const uint8_t* data = image->puc_Pixels.Get();
    // Missing pixel data counts as 0 bytes; the copying below is limited by this count and fills
    // with zeros.
    const size_t avail = data ? image->ul_PixelBytes : 0;
    UINT w = image->uw_Width, h = image->uw_Height;
    if (!w || !h)
        return;

    D3DFORMAT format = D3DFMT_A8R8G8B8;
    bool paletted = false;
    if (kind == c_uc_KindDxt1)
        format = D3DFMT_DXT1;
    else if (kind == c_uc_KindDxt3)
        format = D3DFMT_DXT3;
    else if (kind == c_uc_KindDxt5)
        format = D3DFMT_DXT5;
    else if (kind > c_uc_KindDxt1)
        return;
    else if (bpp == 4 || bpp == 8)
        paletted = true;
    else if (bpp != 24 && bpp != 32)
        return; // no other depth reaches the driver

    // Bytes a w x h level takes in the image.
    auto levelBytes = [&](UINT lw, UINT lh) -> size_t
    {
        // A 4-bit level rounds up to a whole byte: 5x3 is 15 pixels and takes 8 bytes.
        if (paletted)
            return bpp == 4 ? (static_cast<size_t>(lw) * lh + 1) / 2 : static_cast<size_t>(lw) * lh;
        const LevelShape s = Shape(format, lw, lh);
        return s.rowBytes * s.rows;
    };

    UINT levels = 1;
    size_t offset = 0;
    const bool mips = (image->uw_Flags & TEX_C_ImgMipMaps) != 0;
    const uint32_t stored = mips ? image->ul_MipCount : 0;
    if (mips)
    {
        levels = stored + 1;
        // Without the full-size switch the largest level is skipped. A 32-bit 256x256 image with 8
        // stored mips starts 262144 bytes in, at 128x128, with 8 levels instead of 9. At least two
        // stored mips are needed for this.
        if (stored > 1 && !GameSettingsMgr::Get().GetEffectSwitch(c_l_EffectFullSizeTextures))
        {
            offset = levelBytes(w, h);
            levels--;
            w = Half(w);
            h = Half(h);
        }
        // The count in the image may exceed what the size allows, and CreateTexture fails on too
        // many levels.
        levels = std::min(levels, MaxLevels(w, h));
    }
    // A paletted image also gets an A8R8G8B8 texture, since its indices are turned into colours
    // before upload.
    if (FAILED(Create(w, h, levels, 0, format, D3DPOOL_SYSTEMMEM)))
        return;
    const uint8_t* src = offset < avail ? data + offset : nullptr;
    size_t left = offset < avail ? avail - offset : 0;

    if (paletted)
    {
        // No colours are written yet: the palette may not be loaded. The dirty flag makes
        // BindTexture expand the indices when the texture is first used with a palette.
        m_b_Paletted = true;
        m_b_Dirty = true;
        UINT lw = w, lh = h;
        for (UINT l = 0; l < levels; l++, lw = Half(lw), lh = Half(lh))
        {
            const size_t pixels = static_cast<size_t>(lw) * lh;
            const size_t bytes = levelBytes(lw, lh);
            const size_t have = std::min(bytes, left);
            const size_t at = m_auc_Indices.size();
            // The levels are appended one after another without row padding, the order in which
            // ExpandPalette reads them. Pixels missing from the data keep index 0.
            m_auc_Indices.resize(at + pixels, 0);
            // In 4-bit data rows are not aligned to bytes: in a level 5 pixels wide, the second
            // row starts in the high nibble of byte 2. A byte 0x21 gives index 1, then 2.
            uint8_t* out = m_auc_Indices.data() + at;
            // 4-bit levels hold two pixels a byte, the first in the low nibble.
            if (bpp == 4)
                for (size_t i = 0; i < pixels && i / 2 < have; i++)
                    out[i] = static_cast<uint8_t>((src[i / 2] >> ((i & 1) ? 4 : 0)) & 0xF);
            else if (have)
                std::memcpy(out, src, have);
            src = have ? src + bytes : src;
            left -= have;
        }
        return;
    }

    // The image stores red and blue the other way round from A8R8G8B8; compressed blocks are
    // copied as they are.
    const bool swap = format == D3DFMT_A8R8G8B8;
    UINT lw = w, lh = h;
    const UINT copied = mips && stored > 0 ? levels : 1;
    for (UINT l = 0; l < copied; l++, lw = Half(lw), lh = Half(lh))
    {
        const LevelShape s = Shape(format, lw, lh);
        D3DLOCKED_RECT lr;
        if (FAILED(m_pst_SysTexture->LockRect(l, &lr, nullptr, 0)))
            break;
        CopyLevel(lr, s, src, left, swap);
        m_pst_SysTexture->UnlockRect(l);
        const size_t bytes = s.rowBytes * s.rows;
        // Advancing by what was really there keeps src within the data when the image is cut
        // short; the remaining levels are then filled with zeros.
        const size_t used = std::min(bytes, left);
        src = used ? src + used : src;
        left -= used;
    }
    if (mips && stored == 0 && levels > 1)
        D3DXFilterTexture(m_pst_SysTexture, nullptr, 0, D3DX_DEFAULT);
    // Direct3D copies from system memory into a default-pool texture here; the two must agree in
    // size and format, which Create ensures.
    s_pst_Device->UpdateTexture(m_pst_SysTexture, m_pst_Texture);
}

// The table must have 256 entries, because an 8-bit index can reach 255 and is not checked.
void PCTexture::ExpandPalette(const uint32_t* colours)
{
    if (!m_pst_SysTexture || !m_pst_Texture)
        return;
    // One cursor runs through all levels, so each level must be walked at its full size even where
    // the data was short. If the indices run out, the remaining pixels become 0, transparent
    // black.
    const uint8_t* idx = m_auc_Indices.data();
    const uint8_t* end = idx + m_auc_Indices.size();
    const DWORD levels = m_pst_SysTexture->GetLevelCount();
    for (DWORD l = 0; l < levels; l++)
    {
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT lr;
        if (FAILED(m_pst_SysTexture->GetLevelDesc(l, &desc)) || FAILED(m_pst_SysTexture->LockRect(l, &lr, nullptr, 0)))
            break;
        for (UINT y = 0; y < desc.Height; y++)
        {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) +
                                                    static_cast<size_t>(y) * static_cast<size_t>(lr.Pitch));
            for (UINT x = 0; x < desc.Width; x++)
                row[x] = idx < end ? PCRender_SwapRedBlue(colours[*idx++]) : 0;
        }
        m_pst_SysTexture->UnlockRect(l);
    }
    s_pst_Device->UpdateTexture(m_pst_SysTexture, m_pst_Texture);
    // The flag is cleared after the upload; the early return above leaves it set, so the work is
    // not lost for a slot without textures.
    m_b_Dirty = false;
}

void PCTexture::RestoreAfterReset()
{
    // The system copy is the source for rebuilding. A slot without one was not loaded, or was
    // unloaded, and has nothing to bring back.
    if (!m_pst_SysTexture)
        return;
    DropTexture(m_pst_Texture);
    D3DSURFACE_DESC desc;
    m_pst_SysTexture->GetLevelDesc(0, &desc);
    const HRESULT hr = s_pst_Device->CreateTexture(desc.Width, desc.Height, m_pst_SysTexture->GetLevelCount(),
                                                   desc.Usage, desc.Format, D3DPOOL_DEFAULT, &m_pst_Texture, nullptr);
    if (FAILED(hr))
    {
        m_pst_Texture = nullptr;
        PCRender_ReportError("PCTexture::RestoreAfterReset", "IDirect3DDevice9::CreateTexture", hr);
        return;
    }
    s_pst_Device->UpdateTexture(m_pst_SysTexture, m_pst_Texture);
    // A paletted texture is expanded again at its next bind, which also picks up a palette changed
    // in the meantime.
    m_b_Dirty = true;
}

void PCTexture::Assign(const PCTexture& other)
{
    // Destroy would otherwise release the very content about to be copied.
    if (&other == this)
        return;
    Destroy();
    // A paletted copy needs textures of its own, since either slot may later be given another
    // palette and be expanded with other colours. Its pixels are not copied; the dirty flag set at
    // the end has them made from the indices.
    if (other.m_b_Paletted)
    {
        if (other.m_pst_SysTexture)
        {
            D3DSURFACE_DESC desc;
            other.m_pst_SysTexture->GetLevelDesc(0, &desc);
            Create(desc.Width, desc.Height, other.m_pst_SysTexture->GetLevelCount(), desc.Usage, desc.Format,
                   D3DPOOL_SYSTEMMEM);
        }
        m_auc_Indices = other.m_auc_Indices;
    }
    else
    {
        // Without a palette both slots share the same textures. Each holds its own references, so
        // unloading one leaves the other intact.
        m_pst_Texture = other.m_pst_Texture;
        m_pst_SysTexture = other.m_pst_SysTexture;
        if (m_pst_Texture)
            m_pst_Texture->AddRef();
        if (m_pst_SysTexture)
            m_pst_SysTexture->AddRef();
    }
    m_b_Paletted = other.m_b_Paletted;
    m_l_Palette = other.m_l_Palette;
    m_b_Dirty = true;
}

// ---------------------------------------------------------------- PCTextureMgr

PCTextureMgr& PCTextureMgr::Get()
{
    return PCStaticObject<PCTextureMgr, PCStatic_TextureMgr, true>::Get();
}

namespace
{
// Made before the program's entry, so the settings find the shadow hooks.
const bool s_b_Made = (PCTextureMgr::Get(), true);
} // namespace

PCTextureMgr::PCTextureMgr()
{
    // Just function pointers are stored, so this can run before a device exists; the targets are
    // made later, from Init or the hook.
    GameSettingsHooks& h = GameSettingsMgr::Get().Hooks();
    h.pfnv_CreateShadowTextures = ShadowTexturesHook;
    h.pfnv_ReleaseShadowTextures = ReleaseShadowTexturesHook;
}

void PCTextureMgr::Init(IDirect3DDevice9* device, int32_t textures, int32_t palettes)
{
    m_pst_Device = device;
    PCTexture::s_pst_Device = device;
    // Slots are added but not removed, so calling Init again with the same or a smaller number
    // keeps the loaded textures and their pointers.
    for (int32_t i = static_cast<int32_t>(m_apst_Slots.size()); i < textures; i++)
        m_apst_Slots.push_back(new PCTexture);
    m_aapul_Palettes.resize(static_cast<size_t>(std::max(palettes, 0)), nullptr);
    // New slots hold no system copy and pass through unchanged.
    for (PCTexture* t : m_apst_Slots)
        t->RestoreAfterReset();
    CreateShadowTargets();
}

PCTexture* PCTextureMgr::GetSlot(int32_t n)
{
    return n >= 0 && n < static_cast<int32_t>(m_apst_Slots.size()) ? m_apst_Slots[static_cast<size_t>(n)] : nullptr;
}

// Null means either a number outside the range or a place where no palette has been loaded.
const uint32_t* PCTextureMgr::GetPalette(int32_t n) const
{
    return ValidPalette(n) ? m_aapul_Palettes[static_cast<size_t>(n)] : nullptr;
}

void PCTextureMgr::LoadTexture(int32_t n, const TEX_tdst_Image* image)
{
    PCTexture* t = GetSlot(n);
    if (!t || !image || !m_pst_Device)
        return;
    t->ReleaseTextures();
    t->Load(image);
}

void PCTextureMgr::UnloadTexture(int32_t n)
{
    if (PCTexture* t = GetSlot(n))
        t->Destroy();
}

void PCTextureMgr::LoadPalette(int32_t n, const TEX_tdst_Palette* palette)
{
    if (!ValidPalette(n))
        return;
    uint32_t*& place = m_aapul_Palettes[static_cast<size_t>(n)];
    // An existing table is reused, so a pointer from GetPalette stays good over a second load. A
    // new one starts zeroed, which covers colours the palette does not supply.
    if (!place)
        place = new uint32_t[c_l_PaletteColours]();
    ReloadPalette(n, palette);
}

void PCTextureMgr::ReloadPalette(int32_t n, const TEX_tdst_Palette* palette)
{
    uint32_t* place = ValidPalette(n) ? m_aapul_Palettes[static_cast<size_t>(n)] : nullptr;
    if (!place || !palette || !palette->pul_Colours)
        return;
    // Flag 1 marks a 16-colour palette; entries 16 to 255 then keep their earlier values. Without
    // flag 2 the colours are made opaque: 0x00112233 becomes 0xFF112233.
    const int32_t count = (palette->uw_Flags & 1) ? 16 : c_l_PaletteColours;
    const uint32_t* src = palette->pul_Colours.Get();
    for (int32_t i = 0; i < count; i++)
        place[i] = (palette->uw_Flags & 2) ? src[i] : src[i] | 0xFF000000u;
    // Textures are marked and not expanded at once, so several palette changes before a draw cost
    // a single expansion.
    for (PCTexture* t : m_apst_Slots)
        if (t->m_b_Paletted && t->m_l_Palette == n)
            t->m_b_Dirty = true;
}

void PCTextureMgr::UnloadPalette(int32_t n)
{
    if (!ValidPalette(n))
        return;
    delete[] m_aapul_Palettes[static_cast<size_t>(n)];
    m_aapul_Palettes[static_cast<size_t>(n)] = nullptr;
    // The textures go with the palette. Loading a palette again does not recreate them, so the
    // image must be loaded again before the slot can draw.
    for (PCTexture* t : m_apst_Slots)
        if (t->m_b_Paletted && t->m_l_Palette == n)
            t->ReleaseTextures();
}

void PCTextureMgr::SetTexturePalette(int32_t n, int32_t p)
{
    if (PCTexture* t = GetSlot(n))
    {
        // The number is not checked here. If it has no palette at bind time, the expansion is put
        // off and the texture keeps the dirty flag.
        t->m_l_Palette = p;
        t->m_b_Dirty = true;
    }
}

void PCTextureMgr::CopySlot(int32_t destination, int32_t source)
{
    PCTexture* d = GetSlot(destination);
    const PCTexture* s = GetSlot(source);
    if (d && s)
        d->Assign(*s);
}

void PCTextureMgr::BindTexture(DWORD stage, uint32_t n)
{
    if (!m_pst_Device)
        return;
    IDirect3DBaseTexture9* bound = nullptr;
    // This test must come before the shadow test, because a value with all bits set contains the
    // shadow bit too.
    if (n == 0xFFFFFFFFu)
        bound = nullptr;
    else if (n & c_ul_ShadowBit)
    {
        const uint32_t dwTextureNum = n & ~c_ul_ShadowBit;
        // An index past MaxShadows is a caller's error and is logged. One within it may still find
        // no target, as when shadows are switched off, and then quietly binds nothing.
        if (dwTextureNum >= static_cast<uint32_t>(MaxShadows))
            // A bad index from the caller: told, and nothing is bound.
            PCLog_Printf("[Error] PCTextureMgr::BindTexture(): Maximum number of shadows exceeded "
                         "(dwTextureNum < MaxShadows)\n");
        else if (dwTextureNum < m_apst_Shadows.size())
            bound = m_apst_Shadows[dwTextureNum]->m_pst_Texture;
    }
    else if (PCTexture* t = GetSlot(static_cast<int32_t>(n)))
    {
        // Palettes are applied here, at the last moment, so a texture that is never bound is never
        // expanded.
        const uint32_t* palette = GetPalette(t->m_l_Palette);
        if (t->m_b_Paletted && t->m_b_Dirty && palette)
            t->ExpandPalette(palette);
        bound = t->m_pst_Texture;
    }
    m_pst_Device->SetTexture(stage, bound);
}

IDirect3DSurface9* PCTextureMgr::GetShadowSurface(int32_t n)
{
    if (n < 0 || n >= static_cast<int32_t>(m_apst_Shadows.size()) || !m_apst_Shadows[static_cast<size_t>(n)]->m_pst_Texture)
        return nullptr;
    // GetSurfaceLevel adds a reference that passes to the caller, who must release the surface.
    IDirect3DSurface9* s = nullptr;
    m_apst_Shadows[static_cast<size_t>(n)]->m_pst_Texture->GetSurfaceLevel(0, &s);
    return s;
}

void PCTextureMgr::SetShadowRenderTarget(int32_t n)
{
    IDirect3DSurface9* s = GetShadowSurface(n);
    if (!s)
        return;
    m_pst_Device->SetRenderTarget(0, s);
    // The depth surface is detached as well, so whoever returns to normal drawing must set both
    // the target and the depth surface again.
    m_pst_Device->SetDepthStencilSurface(nullptr);
    // The device holds its own reference while the surface is the target, so the one from
    // GetShadowSurface can go.
    s->Release();
}

void PCTextureMgr::CreateShadowTargets()
{
    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    // Init, a device reset and the settings hook all come here; existing targets are kept, so a
    // new size takes effect after ReleaseShadowTargets.
    if (!m_pst_Device || !m_apst_Shadows.empty())
        return;
    m_l_ShadowSize = 0;
    if (settings.GetRenderCapabilityBits() & 1)
    {
        const uint32_t level = settings.GetVideoSettings().aul_Level[c_l_LevelShadows];
        // Shadow level 0 gives no targets, level 1 gives 128x128 and higher levels 256x256.
        m_l_ShadowSize = level == 0 ? 0 : level == 1 ? 128 : 256;
    }
    if (m_l_ShadowSize == 0)
        return;
    const auto s = static_cast<UINT>(m_l_ShadowSize);
    const D3DVIEWPORT9 vp = {0, 0, s, s, 0.0f, 1.0f};
    for (int32_t i = 0; i < MaxShadows; i++)
    {
        auto* t = new PCTexture;
        // The object is added even if its texture then fails, so place i in the list stays shadow
        // number i. Such an entry binds as nothing.
        m_apst_Shadows.push_back(t);
        if (FAILED(t->Create(s, s, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT)))
            continue;
        SetShadowRenderTarget(i);
        m_pst_Device->SetViewport(&vp);
        // Default-pool memory starts with undefined content, so each target is cleared before it
        // can be sampled.
        m_pst_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    }
}

void PCTextureMgr::ReleaseShadowTargets()
{
    for (PCTexture* t : m_apst_Shadows)
        delete t;
    m_apst_Shadows.clear();
    // The empty list and zero size let CreateShadowTargets run again.
    m_l_ShadowSize = 0;
}

PCNamedTexture* PCTextureMgr::CreateTextureFromMemory(const char* name, const void* data, UINT size, UINT mipLevels)
{
    // A known name returns the existing texture with one more reference; the data and size passed
    // in are then ignored.
    if (PCNamedTexture* known = FindTexture(name))
        return known;
    if (!m_pst_Device || !name)
        return nullptr;
    IDirect3DTexture9* texture = nullptr;
    // The managed pool lets Direct3D restore these textures itself after a reset, so OnLostDevice
    // and OnResetDevice leave them out.
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(m_pst_Device, data, size, D3DX_DEFAULT, D3DX_DEFAULT,
                                                           mipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                           D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
    if (FAILED(hr))
    {
        // The caller skips what it would have drawn with it.
        PCRender_ReportError("PCTextureMgr::CreateTextureFromMemory", "D3DXCreateTextureFromFileInMemoryEx", hr);
        return nullptr;
    }
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    // The count starts at 1 for the caller, who must hand it back through ReleaseTexture.
    auto* t = new PCNamedTexture{1, name, texture, desc.Width, desc.Height};
    m_st_Named[name] = t;
    return t;
}

PCNamedTexture* PCTextureMgr::FindTexture(const char* name)
{
    auto it = name ? m_st_Named.find(name) : m_st_Named.end();
    if (it == m_st_Named.end())
        return nullptr;
    // Finding counts as taking: each successful call needs its own ReleaseTexture.
    it->second->l_RefCount++;
    return it->second;
}

void PCTextureMgr::ReleaseTexture(PCNamedTexture* t)
{
    if (!t)
        return;
    // The entry leaves the map before the object is deleted, while its name can still be read, so
    // FindTexture cannot return a freed texture.
    if (t->l_RefCount == 1)
        m_st_Named.erase(t->s_Name);
    if (--t->l_RefCount > 0)
        return;
    if (t->pst_Texture)
        t->pst_Texture->Release();
    delete t;
}

void PCTextureMgr::OnLostDevice()
{
    // Direct3D refuses a reset while default-pool resources exist, so the shadow targets and the
    // drawing textures go, and the system copies stay.
    ReleaseShadowTargets();
    for (PCTexture* t : m_apst_Slots)
    {
        DropTexture(t->m_pst_Texture);
        // The next update copies the whole of it.
        if (t->m_pst_SysTexture)
            t->m_pst_SysTexture->AddDirtyRect(nullptr);
    }
}

void PCTextureMgr::OnResetDevice()
{
    // Call this after the device has been reset. If shadow targets are made, the device is left on
    // the last of them, so the back buffer must be set again.
    for (PCTexture* t : m_apst_Slots)
        t->RestoreAfterReset();
    CreateShadowTargets();
}

void PCTextureMgr::Close()
{
    for (uint32_t*& p : m_aapul_Palettes)
        delete[] p;
    m_aapul_Palettes.clear();
    ReleaseShadowTargets();
    for (PCTexture* t : m_apst_Slots)
        delete t;
    m_apst_Slots.clear();
    // Named textures are freed whatever their reference count, so pointers handed out earlier must
    // not be used or released after this.
    for (auto& e : m_st_Named)
    {
        if (e.second->pst_Texture)
            e.second->pst_Texture->Release();
        delete e.second;
    }
    m_st_Named.clear();
    // With the device pointers null, later loads, binds and creations return early until Init is
    // called again.
    m_pst_Device = nullptr;
    PCTexture::s_pst_Device = nullptr;
}
