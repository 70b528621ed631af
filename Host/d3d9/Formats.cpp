// Texel formats: sizes, and decoding into B, G, R, A bytes for the GL (DXT
// blocks are decoded here, so no compression extension is needed).
#include "Internal.h"

#include <cstring>

namespace d3d
{
// Describes Direct3D texel formats and converts images between them and tightly packed B, G, R, A
// bytes. BytesPerPixel, Pitch and Rows give the memory layout; ToBGRA decodes plain formats pixel
// by pixel and DXT formats block by block through DecodeBlock, and FromBGRA packs pixels back into
// uncompressed formats. The functions keep no state and allocate nothing, so callers provide
// buffers that match the pitch and size they pass.
bool IsCompressed(D3DFORMAT f)
{
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

// 0 means that no size per pixel applies: the format is block-compressed or not handled here.
// Callers test for it, as IsTextureFormat does.
UINT BytesPerPixel(D3DFORMAT f)
{
    switch (f)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8:
        return 1;
    default:
        return 0;
    }
}

bool IsTextureFormat(D3DFORMAT f)
{
    // P8 has a size but is refused, because decoding it would need a palette and ToBGRA takes
    // none.
    return (BytesPerPixel(f) != 0 && f != D3DFMT_P8) || IsCompressed(f);
}

bool HasAlpha(D3DFORMAT f)
{
    switch (f)
    {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_L8:
        return false;
    // DXT1 lands here as well, since its blocks can hold transparent texels.
    default:
        return true;
    }
}

UINT Pitch(D3DFORMAT f, UINT width)
{
    // For DXT this is the size of a row of 4x4 blocks, with a partial block counted whole: a DXT1
    // image 5 wide has two blocks, 16 bytes. Plain rows get no padding.
    if (IsCompressed(f))
        return ((width + 3) / 4) * (f == D3DFMT_DXT1 ? 8u : 16u);
    return width * BytesPerPixel(f);
}

UINT Rows(D3DFORMAT f, UINT height)
{
    // Counts rows of blocks for DXT, so Pitch times Rows is the size of the image: a height of 10
    // gives 3.
    return IsCompressed(f) ? (height + 3) / 4 : height;
}

namespace
{
uint8_t Expand(uint32_t v, int bits)
{
    // Scales to 0 to 255 with rounding, so the largest value becomes exactly 255. For 5 bits, 16
    // gives (4080 + 15) / 31 = 132. v must already be masked to its bits.
    return static_cast<uint8_t>(bits == 8 ? v : (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

void Colour565(uint16_t c, uint8_t out[4])
{
    // Blue is in the low bits and is written first, giving B, G, R, A order.
    out[0] = Expand(c & 0x1F, 5);
    out[1] = Expand((c >> 5) & 0x3F, 6);
    out[2] = Expand(c >> 11, 5);
    out[3] = 255;
}

// The colour part of a DXT block: four colours and 2-bit indices.
void ColourBlock(const uint8_t* b, bool allowTransparent, uint8_t out[16][4])
{
    // The two end colours are little-endian and are compared below as raw 16-bit numbers, so their
    // order in the block chooses its mode.
    const uint16_t c0 = static_cast<uint16_t>(b[0] | (b[1] << 8));
    const uint16_t c1 = static_cast<uint16_t>(b[2] | (b[3] << 8));
    uint8_t pal[4][4];
    Colour565(c0, pal[0]);
    Colour565(c1, pal[1]);
    for (int ch = 0; ch < 3; ++ch)
    {
        // Four opaque colours if c0 is greater, or whenever the format has separate alpha.
        // Otherwise there are three colours, and index 3 is transparent black.
        if (c0 > c1 || !allowTransparent)
        {
            // Points one and two thirds of the way, rounded: ends of 255 and 0 give 170 and 85.
            pal[2][ch] = static_cast<uint8_t>((2 * pal[0][ch] + pal[1][ch] + 1) / 3);
            pal[3][ch] = static_cast<uint8_t>((pal[0][ch] + 2 * pal[1][ch] + 1) / 3);
        }
        else
        {
            pal[2][ch] = static_cast<uint8_t>((pal[0][ch] + pal[1][ch]) / 2);
            pal[3][ch] = 0;
        }
    }
    pal[2][3] = 255;
    pal[3][3] = (c0 > c1 || !allowTransparent) ? 255 : 0;
    // The top byte is widened before its shift because shifting it as an int could reach the sign
    // bit.
    const uint32_t bits = static_cast<uint32_t>(b[4] | (b[5] << 8) | (b[6] << 16)) | (static_cast<uint32_t>(b[7]) << 24);
    // Two bits per texel, starting from the lowest, left to right and then down.
    for (int i = 0; i < 16; ++i)
        std::memcpy(out[i], pal[(bits >> (2 * i)) & 3], 4);
}

void DecodeBlock(D3DFORMAT f, const uint8_t* b, uint8_t out[16][4])
{
    if (f == D3DFMT_DXT1)
    {
        ColourBlock(b, true, out);
        return;
    }
    // In the 16-byte formats the alpha takes the first eight bytes and the colours follow. This
    // fills in an alpha of 255, which the code below overwrites.
    ColourBlock(b + 8, false, out);
    if (f == D3DFMT_DXT2 || f == D3DFMT_DXT3)
    {
        // Four bits per texel, low half of each byte first: texel 0 is the low half of b[0] and
        // texel 1 its high half. DXT2 colours stay premultiplied.
        for (int i = 0; i < 16; ++i)
            out[i][3] = Expand((b[i / 2] >> ((i & 1) * 4)) & 0xF, 4);
        return;
    }
    uint8_t a[8];
    a[0] = b[0];
    a[1] = b[1];
    // The order of the end values picks the ramp. With 255 and 0 there are six steps between, the
    // first being (1530 + 3) / 7 = 219. Otherwise there are four steps, and the last two entries
    // are fixed at 0 and 255.
    if (a[0] > a[1])
        for (int i = 1; i < 7; ++i)
            a[i + 1] = static_cast<uint8_t>(((7 - i) * a[0] + i * a[1] + 3) / 7);
    else
    {
        for (int i = 1; i < 5; ++i)
            a[i + 1] = static_cast<uint8_t>(((5 - i) * a[0] + i * a[1] + 2) / 5);
        a[6] = 0;
        a[7] = 255;
    }
    // The sixteen 3-bit indices fill 48 bits and some cross byte borders, so the six bytes are
    // first joined into one number.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i][3] = a[(bits >> (3 * i)) & 7];
}
} // namespace

// pitch is the distance in bytes between source rows, or between rows of blocks for DXT. dst needs
// width * height * 4 bytes and has no row padding.
void ToBGRA(D3DFORMAT f, const uint8_t* src, UINT pitch, UINT width, UINT height, uint8_t* dst)
{
    if (IsCompressed(f))
    {
        const UINT blockBytes = f == D3DFMT_DXT1 ? 8 : 16;
        for (UINT by = 0; by < (height + 3) / 4; ++by)
            for (UINT bx = 0; bx < (width + 3) / 4; ++bx)
            {
                uint8_t texels[16][4];
                DecodeBlock(f, src + by * pitch + bx * blockBytes, texels);
                for (UINT i = 0; i < 16; ++i)
                {
                    const UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // Blocks at the right and bottom edges may reach past the image. With a width
                    // of 5, the second block gives just its first column; the rest would run into
                    // the next row or past the buffer.
                    if (x < width && y < height)
                        std::memcpy(dst + (y * width + x) * 4, texels[i], 4);
                }
            }
        return;
    }
    // A8R8G8B8 is B, G, R, A in memory already: whole rows (a screenshot's
    // frame each time).
    if (f == D3DFMT_A8R8G8B8)
    {
        for (UINT y = 0; y < height; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * width * 4, src + static_cast<size_t>(y) * pitch,
                        static_cast<size_t>(width) * 4);
        return;
    }
    for (UINT y = 0; y < height; ++y)
    {
        const uint8_t* s = src + y * pitch;
        uint8_t* d = dst + y * width * 4;
        for (UINT x = 0; x < width; ++x, d += 4)
        {
            uint16_t w = 0;
            // 16-bit pixels are put together low byte first, once for the cases below.
            if (BytesPerPixel(f) == 2)
                w = static_cast<uint16_t>(s[x * 2] | (s[x * 2 + 1] << 8));
            switch (f)
            {
            case D3DFMT_A8R8G8B8:
                std::memcpy(d, s + x * 4, 4);
                break;
            case D3DFMT_X8R8G8B8:
                // The fourth source byte has no meaning in this format, so it is replaced by 255.
                std::memcpy(d, s + x * 4, 3);
                d[3] = 255;
                break;
            case D3DFMT_A8B8G8R8:
            case D3DFMT_X8B8G8R8:
                // Red comes first in the source, so red and blue change places.
                d[0] = s[x * 4 + 2];
                d[1] = s[x * 4 + 1];
                d[2] = s[x * 4 + 0];
                d[3] = f == D3DFMT_A8B8G8R8 ? s[x * 4 + 3] : 255;
                break;
            case D3DFMT_R8G8B8:
                std::memcpy(d, s + x * 3, 3);
                d[3] = 255;
                break;
            case D3DFMT_R5G6B5:
                Colour565(w, d);
                break;
            case D3DFMT_X1R5G5B5:
            case D3DFMT_A1R5G5B5:
                d[0] = Expand(w & 0x1F, 5);
                d[1] = Expand((w >> 5) & 0x1F, 5);
                d[2] = Expand((w >> 10) & 0x1F, 5);
                // The single alpha bit becomes 0 or 255; for the X format it is ignored and the
                // texel is opaque.
                d[3] = (f == D3DFMT_X1R5G5B5 || (w & 0x8000) != 0) ? 255 : 0;
                break;
            case D3DFMT_A4R4G4B4:
            case D3DFMT_X4R4G4B4:
                d[0] = Expand(w & 0xF, 4);
                d[1] = Expand((w >> 4) & 0xF, 4);
                d[2] = Expand((w >> 8) & 0xF, 4);
                d[3] = f == D3DFMT_X4R4G4B4 ? 255 : Expand(w >> 12, 4);
                break;
            case D3DFMT_A8L8:
                d[0] = d[1] = d[2] = static_cast<uint8_t>(w & 0xFF);
                d[3] = static_cast<uint8_t>(w >> 8);
                break;
            case D3DFMT_L8:
                d[0] = d[1] = d[2] = s[x];
                d[3] = 255;
                break;
            case D3DFMT_A8:
                // An alpha-only texel has black as its colour.
                d[0] = d[1] = d[2] = 0;
                d[3] = s[x];
                break;
            default:
                d[0] = d[1] = d[2] = 0;
                d[3] = 255;
                break;
            }
        }
    }
}

// The reverse of ToBGRA for uncompressed formats: here src is the packed side and pitch belongs to
// dst.
void FromBGRA(D3DFORMAT f, const uint8_t* src, UINT width, UINT height, uint8_t* dst, UINT pitch)
{
    if (f == D3DFMT_A8R8G8B8)
    {
        for (UINT y = 0; y < height; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * pitch, src + static_cast<size_t>(y) * width * 4,
                        static_cast<size_t>(width) * 4);
        return;
    }
    for (UINT y = 0; y < height; ++y)
    {
        const uint8_t* s = src + y * width * 4;
        uint8_t* d = dst + y * pitch;
        for (UINT x = 0; x < width; ++x, s += 4)
        {
            uint16_t w = 0;
            switch (f)
            {
            case D3DFMT_A8R8G8B8:
                std::memcpy(d + x * 4, s, 4);
                break;
            case D3DFMT_X8R8G8B8:
                std::memcpy(d + x * 4, s, 3);
                d[x * 4 + 3] = 255;
                break;
            case D3DFMT_R5G6B5:
                // Keeps the top bits without rounding: 255 becomes 31 and 7 becomes 0. Values that
                // Expand produced return to their original bits, so reading and writing back loses
                // nothing.
                w = static_cast<uint16_t>(((s[2] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[0] >> 3));
                break;
            case D3DFMT_A1R5G5B5:
            case D3DFMT_X1R5G5B5:
                // Alpha has one bit, set from 128 upwards.
                w = static_cast<uint16_t>(((s[3] >= 128 ? 1 : 0) << 15) | ((s[2] >> 3) << 10) | ((s[1] >> 3) << 5) |
                                          (s[0] >> 3));
                break;
            case D3DFMT_A4R4G4B4:
            case D3DFMT_X4R4G4B4:
                w = static_cast<uint16_t>(((s[3] >> 4) << 12) | ((s[2] >> 4) << 8) | ((s[1] >> 4) << 4) | (s[0] >> 4));
                break;
            default:
                break;
            }
            // The cases above just build w for 16-bit formats; it is stored here low byte first,
            // matching how ToBGRA reads it.
            if (BytesPerPixel(f) == 2)
            {
                d[x * 2] = static_cast<uint8_t>(w & 0xFF);
                d[x * 2 + 1] = static_cast<uint8_t>(w >> 8);
            }
        }
    }
}

const char* FormatName(D3DFORMAT f)
{
    switch (f)
    {
// Turns an enumerator into a case returning its own spelling, so name and value cannot drift
// apart. The result is a string literal, which callers may keep and must not free.
#define NAME(x)                                                                                                        \
    case x:                                                                                                            \
        return #x;
        NAME(D3DFMT_UNKNOWN) NAME(D3DFMT_R8G8B8) NAME(D3DFMT_A8R8G8B8) NAME(D3DFMT_X8R8G8B8) NAME(D3DFMT_R5G6B5)
        NAME(D3DFMT_X1R5G5B5) NAME(D3DFMT_A1R5G5B5) NAME(D3DFMT_A4R4G4B4) NAME(D3DFMT_R3G3B2) NAME(D3DFMT_A8)
        NAME(D3DFMT_A8R3G3B2) NAME(D3DFMT_X4R4G4B4) NAME(D3DFMT_A2B10G10R10) NAME(D3DFMT_A8B8G8R8)
        NAME(D3DFMT_X8B8G8R8) NAME(D3DFMT_G16R16) NAME(D3DFMT_A2R10G10B10) NAME(D3DFMT_A16B16G16R16)
        NAME(D3DFMT_A8P8) NAME(D3DFMT_P8) NAME(D3DFMT_L8) NAME(D3DFMT_A8L8) NAME(D3DFMT_A4L4) NAME(D3DFMT_V8U8)
        NAME(D3DFMT_L6V5U5) NAME(D3DFMT_X8L8V8U8) NAME(D3DFMT_Q8W8V8U8) NAME(D3DFMT_V16U16)
        NAME(D3DFMT_A2W10V10U10) NAME(D3DFMT_UYVY) NAME(D3DFMT_R8G8_B8G8) NAME(D3DFMT_YUY2)
        NAME(D3DFMT_G8R8_G8B8) NAME(D3DFMT_DXT1) NAME(D3DFMT_DXT2) NAME(D3DFMT_DXT3) NAME(D3DFMT_DXT4)
        NAME(D3DFMT_DXT5) NAME(D3DFMT_D16_LOCKABLE) NAME(D3DFMT_D32) NAME(D3DFMT_D15S1) NAME(D3DFMT_D24S8)
        NAME(D3DFMT_D24X8) NAME(D3DFMT_D24X4S4) NAME(D3DFMT_D16) NAME(D3DFMT_D32F_LOCKABLE) NAME(D3DFMT_D24FS8)
        NAME(D3DFMT_L16) NAME(D3DFMT_VERTEXDATA) NAME(D3DFMT_INDEX16) NAME(D3DFMT_INDEX32)
        NAME(D3DFMT_Q16W16V16U16) NAME(D3DFMT_MULTI2_ARGB8) NAME(D3DFMT_R16F) NAME(D3DFMT_G16R16F)
        NAME(D3DFMT_A16B16G16R16F) NAME(D3DFMT_R32F) NAME(D3DFMT_G32R32F) NAME(D3DFMT_A32B32G32R32F)
        NAME(D3DFMT_CxV8U8)
#undef NAME
    default:
        // Reached for values that are not in the list, including codes that are not enumerators at
        // all.
        return "<Unknown>";
    }
}
} // namespace d3d
