// The device log and the capability word.
#include "PCRender.h"

#include "GameSettingsMgr.h"
#include "PCLog.h"

namespace
{
// Passed to PCLog_Printf as the format string itself, so it must not contain a percent sign.
const char c_Rule[] = "  --------------------------------------------------\n";

struct NamedFormat
{
    D3DFORMAT e_Format;
    const char* pc_Name;
};
// The # operator turns the enumerator into its own text, so value and name cannot drift apart.
#define FMT(x) {x, #x}
const NamedFormat c_ast_Formats[] = {
    FMT(D3DFMT_R8G8B8), FMT(D3DFMT_A8R8G8B8), FMT(D3DFMT_X8R8G8B8), FMT(D3DFMT_R5G6B5), FMT(D3DFMT_X1R5G5B5),
    FMT(D3DFMT_A1R5G5B5), FMT(D3DFMT_A4R4G4B4), FMT(D3DFMT_R3G3B2), FMT(D3DFMT_A8), FMT(D3DFMT_A8R3G3B2),
    FMT(D3DFMT_X4R4G4B4), FMT(D3DFMT_A2B10G10R10), FMT(D3DFMT_A8B8G8R8), FMT(D3DFMT_X8B8G8R8), FMT(D3DFMT_G16R16),
    FMT(D3DFMT_A2R10G10B10), FMT(D3DFMT_A16B16G16R16), FMT(D3DFMT_A8P8), FMT(D3DFMT_P8), FMT(D3DFMT_L8),
    FMT(D3DFMT_A8L8), FMT(D3DFMT_A4L4), FMT(D3DFMT_V8U8), FMT(D3DFMT_L6V5U5), FMT(D3DFMT_X8L8V8U8),
    FMT(D3DFMT_Q8W8V8U8), FMT(D3DFMT_V16U16), FMT(D3DFMT_A2W10V10U10), FMT(D3DFMT_UYVY), FMT(D3DFMT_R8G8_B8G8),
    FMT(D3DFMT_YUY2), FMT(D3DFMT_G8R8_G8B8), FMT(D3DFMT_DXT1), FMT(D3DFMT_DXT2), FMT(D3DFMT_DXT3),
    FMT(D3DFMT_DXT4), FMT(D3DFMT_DXT5), FMT(D3DFMT_D16_LOCKABLE), FMT(D3DFMT_D32), FMT(D3DFMT_D15S1),
    FMT(D3DFMT_D24S8), FMT(D3DFMT_D24X8), FMT(D3DFMT_D24X4S4), FMT(D3DFMT_D16), FMT(D3DFMT_D32F_LOCKABLE),
    FMT(D3DFMT_D24FS8), FMT(D3DFMT_L16), FMT(D3DFMT_VERTEXDATA), FMT(D3DFMT_INDEX16), FMT(D3DFMT_INDEX32),
    FMT(D3DFMT_Q16W16V16U16), FMT(D3DFMT_MULTI2_ARGB8), FMT(D3DFMT_R16F), FMT(D3DFMT_G16R16F),
    FMT(D3DFMT_A16B16G16R16F), FMT(D3DFMT_R32F), FMT(D3DFMT_G32R32F), FMT(D3DFMT_A32B32G32R32F),
    FMT(D3DFMT_CxV8U8)};
#undef FMT

const D3DFORMAT c_ae_LoggedTextureFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
                                                D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_P8,       D3DFMT_DXT1,
                                                D3DFMT_DXT3,     D3DFMT_DXT5};

// Asks about adapter 0 with an X8R8G8B8 display mode and no special usage, whatever back buffer
// format is in use.
bool TextureFormatOk(IDirect3D9* d3d, D3DFORMAT format)
{
    return SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format));
}
} // namespace

// Searches the table from the front, so its order does not matter. The result is a string literal
// in every case: never null, and not to be freed.
const char* PCRender_FormatName(D3DFORMAT format)
{
    for (const NamedFormat& f : c_ast_Formats)
        if (f.e_Format == format)
            return f.pc_Name;
    return "<Unknown>";
}

// The bounds are inclusive except for the first vendor's, where 0x24F is refused and 0x250 is
// accepted. For the second vendor a device is refused if it lies in any of the three ranges, such
// as 0x5950 in the first. Other vendors are never refused.
bool PCRender_OcclusionExcluded(uint32_t vendor, uint32_t device)
{
    if (vendor == 0x10DE)
        return device < 0x250;
    if (vendor == 0x1002)
        return (device >= 0x5941 && device <= 0x5964) || (device >= 0x5148 && device <= 0x516D) ||
               (device >= 0x4242 && device <= 0x496F);
    return false;
}

// Prints m_st_Caps and m_st_Present as they stand, so GetDeviceCaps has to run first, as it does
// in Create and ResetDevice.
void PCRender::LogDeviceInfo()
{
    if (!m_pst_D3D)
        return;
    // Zeroed so that the strings are empty and the numbers 0 if the identifier cannot be read,
    // since the result is not checked.
    D3DADAPTER_IDENTIFIER9 id{};
    m_pst_D3D->GetAdapterIdentifier(0, 0, &id);
    // The driver version packs four 16-bit parts, highest first: 0x0006000E000A1234 is printed as
    // 6.14.0010.4660.
    const uint64_t v = static_cast<uint64_t>(id.DriverVersion.QuadPart);
    PCLog_Printf("Device successfully created\n");
    PCLog_Printf("\n");
    PCLog_Printf("  Device information\n");
    PCLog_Printf(c_Rule);
    PCLog_Printf("  Device   : %s\n", id.Description);
    PCLog_Printf("  Driver   : %s version %u.%02u.%04u.%04u\n", id.Driver, static_cast<unsigned>(v >> 48 & 0xFFFF),
                 static_cast<unsigned>(v >> 32 & 0xFFFF), static_cast<unsigned>(v >> 16 & 0xFFFF),
                 static_cast<unsigned>(v & 0xFFFF));
    PCLog_Printf("  Vendor ID: 0x%x\n", static_cast<unsigned>(id.VendorId));
    PCLog_Printf("  Device ID: 0x%x\n", static_cast<unsigned>(id.DeviceId));
    PCLog_Printf("\n");
    PCLog_Printf("  Device capabilities\n");
    PCLog_Printf(c_Rule);
    PCLog_Printf("  Current mode           : %ux%u [%s] (%s)\n", GetScreenWidth(), GetScreenHeight(),
                 PCRender_FormatName(m_st_Present.BackBufferFormat), m_st_Present.Windowed ? "windowed" : "fullscreen");
    const D3DCAPS9& c = m_st_Caps;
    PCLog_Printf("  Max texture size       : %ux%u\n", static_cast<unsigned>(c.MaxTextureWidth),
                 static_cast<unsigned>(c.MaxTextureHeight));
    PCLog_Printf("  MaxSimultaneousTextures: %u\n", static_cast<unsigned>(c.MaxSimultaneousTextures));
    PCLog_Printf("  MaxTextureBlendStages  : %u\n", static_cast<unsigned>(c.MaxTextureBlendStages));
    PCLog_Printf("  MaxPrimitiveCount      : %u\n", static_cast<unsigned>(c.MaxPrimitiveCount));
    PCLog_Printf("  MaxVertexIndex         : %u\n", static_cast<unsigned>(c.MaxVertexIndex));
    PCLog_Printf("  MaxStreams             : %u\n", static_cast<unsigned>(c.MaxStreams));
    PCLog_Printf("  MaxStreamStride        : %u\n", static_cast<unsigned>(c.MaxStreamStride));
    // The major version is in the second byte and the minor in the lowest: 0xFFFE0300 gives 3.0.
    // The upper half only marks the kind of shader and is left out.
    PCLog_Printf("  VertexShaderVersion    : %u.%u\n", static_cast<unsigned>(c.VertexShaderVersion >> 8 & 0xFF),
                 static_cast<unsigned>(c.VertexShaderVersion & 0xFF));
    PCLog_Printf("  MaxVertexShaderConst   : %u\n", static_cast<unsigned>(c.MaxVertexShaderConst));
    PCLog_Printf("  PixelShaderVersion     : %u.%u\n", static_cast<unsigned>(c.PixelShaderVersion >> 8 & 0xFF),
                 static_cast<unsigned>(c.PixelShaderVersion & 0xFF));
    PCLog_Printf("\n");
    PCLog_Printf("  Texture formats\n");
    PCLog_Printf(c_Rule);
    for (D3DFORMAT f : c_ae_LoggedTextureFormats)
        PCLog_Printf("  %-15s: %s\n", PCRender_FormatName(f), TextureFormatOk(m_pst_D3D, f) ? "Yes" : "No");
    PCLog_Printf("\n");
}

// Builds the capability word from m_st_Caps, which must be filled beforehand, and stores it in
// m_ul_Caps. The return value tells only whether an adapter identifier was read.
uint32_t PCRender::ComputeCapabilities()
{
    const D3DCAPS9& c = m_st_Caps;
    uint32_t caps = 0;
    // Shader versions carry a fixed upper half, 0xFFFF for pixel and 0xFFFE for vertex shaders, so
    // these comparisons mean version 1.1 or later.
    if (c.PixelShaderVersion >= 0xFFFF0101u)
        caps |= 1u << 0;
    if (c.VertexShaderVersion >= 0xFFFE0101u)
        caps |= 1u << 1;
    if (c.MaxVertexShaderConst > 95)
    {
        // 42 constants are set aside and each bone takes three. With 96 constants that gives 54 /
        // 3 = 18 bones; with 256 it gives 71, cut to 63 because the count has only the six bits 3
        // to 8 before bit 9. The test above also keeps the unsigned subtraction from wrapping.
        const uint32_t bones = (c.MaxVertexShaderConst - 42) / 3;
        caps |= 1u << 2 | (bones > 63 ? 63u : bones) << 3;
    }
    if (m_pst_D3D && TextureFormatOk(m_pst_D3D, D3DFMT_P8))
        caps |= 1u << 9;
    if (c.MaxSimultaneousTextures > 3)
        caps |= 1u << 10;
    // POW2 states a restriction, so this bit is set when the flag is absent, unlike the tests
    // around it.
    if (!(c.TextureCaps & D3DPTEXTURECAPS_POW2))
        caps |= 1u << 11;
    if (c.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE)
        caps |= 1u << 12;
    if (c.DevCaps2 & D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES)
        caps |= 1u << 13;
    if (c.MaxStreams > 1)
        caps |= 1u << 14;
    if (c.RasterCaps & D3DPRASTERCAPS_FOGTABLE)
        caps |= 1u << 15;
    // Stored already here so that the early returns below still leave a valid word, just without
    // the occlusion bit.
    m_ul_Caps = caps;
    if (!m_pst_D3D)
        return 0;

    // The first adapter of a known vendor, else adapter 0.
    D3DADAPTER_IDENTIFIER9 id{};
    bool found = false;
    for (UINT a = 0; a < m_pst_D3D->GetAdapterCount(); ++a)
    {
        // A failed read ends the search, and the fallback below then tries adapter 0.
        if (FAILED(m_pst_D3D->GetAdapterIdentifier(a, 0, &id)))
            break;
        if (id.VendorId == 0x10DE || id.VendorId == 0x1002 || id.VendorId == 0x102B)
        {
            found = true;
            break;
        }
    }
    // After an unsuccessful search id may describe the last adapter looked at, so adapter 0 is
    // read again.
    if (!found && FAILED(m_pst_D3D->GetAdapterIdentifier(0, 0, &id)))
        return 0;
    // CreateQuery with a null pointer makes no query and only reports whether the type is
    // supported. Support alone is not enough: the adapter must not be on the refused list either.
    if (m_pst_Device && SUCCEEDED(m_pst_Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr)) &&
        !PCRender_OcclusionExcluded(id.VendorId, id.DeviceId))
        caps |= c_ul_CapOcclusion;
    m_ul_Caps = caps;
    GameSettingsMgr& s = GameSettingsMgr::Get();
    // Only the occlusion bit of the settings' word is replaced. It is cleared first, so a bit from
    // an earlier call does not survive when the device no longer qualifies.
    s.SetHardwareCaps((s.GetHardwareCaps() & ~c_ul_CapOcclusion) | (caps & c_ul_CapOcclusion));
    return 1;
}
