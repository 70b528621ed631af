// The D3DX helpers besides the assembler: textures from image files in
// memory (BMP, TGA, DDS), mip-map filtering, saving a surface as BMP, matrices.
#include "Internal.h"
#include "d3dx9.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Puts the value together byte by byte, so it works at any alignment and always reads
// little-endian: the bytes 01 02 00 00 give 0x0201, or 513. The caller must have checked that four
// bytes are there.
uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// What the three readers below fill in. A reader that returns true leaves at least one entry in
// levels, the largest first; BMP and TGA files give exactly one.
struct Image
{
    UINT width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::vector<std::vector<uint8_t>> levels; // in `format`, rows top-down
};

// Uncompressed 24- and 32-bit BMP files.
bool ReadBmp(const uint8_t* d, size_t size, Image& img)
{
    // 54 is the 14-byte file header plus the 40-byte info header. The size is tested first, so the
    // header reads below stay inside the data.
    if (size < 54 || d[0] != 'B' || d[1] != 'M')
        return false;
    const uint32_t offset = Read32(d + 10);
    const int32_t w = static_cast<int32_t>(Read32(d + 18)), h = static_cast<int32_t>(Read32(d + 22));
    const uint16_t bits = Read16(d + 28);
    // Only uncompressed pixels pass. The width must be positive, but a negative height is valid
    // and means that the rows are stored top-down.
    if (Read32(d + 30) != 0 || (bits != 24 && bits != 32) || w <= 0 || h == 0 || w > 4096 || std::abs(h) > 4096)
        return false;
    const UINT width = static_cast<UINT>(w), height = static_cast<UINT>(std::abs(h));
    // File rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 9 bytes, so the
    // stride is 12.
    const size_t stride = ((static_cast<size_t>(width) * bits / 8) + 3) & ~size_t{3};
    // The offset is compared first, so size - offset cannot wrap below zero in the second test.
    if (offset > size || stride * height > size - offset)
        return false;
    img.width = width;
    img.height = height;
    img.format = bits == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    for (UINT y = 0; y < height; ++y)
    {
        // With a positive height the file's last row is the top one, so output row 0 reads file
        // row height - 1.
        const uint8_t* row = d + offset + stride * (h > 0 ? height - 1 - y : y);
        for (UINT x = 0; x < width; ++x)
        {
            uint8_t* o = out.data() + (static_cast<size_t>(y) * width + x) * 4;
            std::memcpy(o, row + x * bits / 8, 3);
            // 24-bit files have no alpha byte, so the texel is made opaque.
            o[3] = bits == 32 ? row[x * 4 + 3] : 255;
        }
    }
    img.levels.push_back(std::move(out));
    return true;
}

// Uncompressed true-colour TGA files (24 or 32 bits).
bool ReadTga(const uint8_t* d, size_t size, Image& img)
{
    // Byte 1 must say there is no colour map, and type 2 is uncompressed true colour. Run-length
    // coded files have another type and are refused.
    if (size < 18 || d[1] != 0 || d[2] != 2 || (d[16] != 24 && d[16] != 32))
        return false;
    const UINT width = Read16(d + 12), height = Read16(d + 14), bytes = d[16] / 8u;
    // d[0] is the length of an ID field that follows the 18-byte header. With an ID of 26 bytes
    // the pixels start at 44.
    const size_t start = 18u + d[0];
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || start > size ||
        static_cast<size_t>(width) * height * bytes > size - start)
        return false;
    // This descriptor bit means the first stored row is the top one; without it the rows run
    // bottom-up and are flipped below.
    const bool topDown = (d[17] & 0x20) != 0;
    img.width = width;
    img.height = height;
    img.format = bytes == 4 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    for (UINT y = 0; y < height; ++y)
    {
        const uint8_t* row = d + start + static_cast<size_t>(topDown ? y : height - 1 - y) * width * bytes;
        for (UINT x = 0; x < width; ++x)
        {
            uint8_t* o = out.data() + (static_cast<size_t>(y) * width + x) * 4;
            std::memcpy(o, row + x * bytes, 3);
            o[3] = bytes == 4 ? row[x * 4 + 3] : 255;
        }
    }
    img.levels.push_back(std::move(out));
    return true;
}

// DDS files of DXT1/3/5 or 32-bit A8R8G8B8 texels, with their mip levels.
bool ReadDds(const uint8_t* d, size_t size, Image& img)
{
    // 128 is the four-byte magic plus the 124-byte header, whose own size field is checked as
    // well.
    if (size < 128 || std::memcmp(d, "DDS ", 4) != 0 || Read32(d + 4) != 124)
        return false;
    const UINT height = Read32(d + 12), width = Read32(d + 16);
    // The mip count field counts only when its header flag is set. A flagged count of 0 still
    // becomes one level.
    const UINT mips = std::max<UINT>(1, (Read32(d + 8) & 0x20000) != 0 ? Read32(d + 28) : 1);
    const uint32_t pfFlags = Read32(d + 80), fourcc = Read32(d + 84), bits = Read32(d + 88);
    // 13 levels is the full chain of a 4096 texel side: twelve halvings down to 1, plus the top
    // level.
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || mips > 13)
        return false;
    if ((pfFlags & 4) != 0 && (fourcc == D3DFMT_DXT1 || fourcc == D3DFMT_DXT3 || fourcc == D3DFMT_DXT5))
        img.format = static_cast<D3DFORMAT>(fourcc);
    else if ((pfFlags & 0x40) != 0 && bits == 32)
        img.format = (pfFlags & 1) != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    else
        return false;
    img.width = width;
    img.height = height;
    size_t at = 128;
    UINT w = width, h = height;
    for (UINT i = 0; i < mips; ++i)
    {
        const size_t bytes = static_cast<size_t>(d3d::Pitch(img.format, w)) * d3d::Rows(img.format, h);
        // A file that ends early is accepted with the levels read so far, provided the first was
        // complete. Since at never passes size, the subtraction cannot wrap.
        if (bytes > size - at)
            return img.levels.size() > 0;
        img.levels.emplace_back(d + at, d + at + bytes);
        at += bytes;
        // Sides halve separately and stop at 1, so a 4 x 1 level is followed by 2 x 1 and 1 x 1.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return true;
}

// Each texel of level n + 1 the average of four texels of level n (B, G, R, A bytes).
std::vector<uint8_t> Halve(const std::vector<uint8_t>& src, UINT w, UINT h, UINT nw, UINT nh)
{
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    for (UINT y = 0; y < nh; ++y)
        for (UINT x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c)
            {
                // The clamp repeats the last column or row when a side is already 1: with w = 1
                // both x0 and x1 are 0, and the average is taken over the rows alone.
                const UINT x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const UINT y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                const UINT sum = src[(y0 * w + x0) * 4 + c] + src[(y0 * w + x1) * 4 + c] + src[(y1 * w + x0) * 4 + c] +
                                 src[(y1 * w + x1) * 4 + c];
                // Adding 2 rounds to the nearest value: a sum of 6 gives 2, a sum of 5 gives 1.
                // The largest sum, 1020, gives 255, so the byte cannot overflow.
                out[(static_cast<size_t>(y) * nw + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}
} // namespace

// Decodes the file, creates a texture of the file's own size and format, and fills its levels. The
// unnamed parameters, among them the requested size, format and filters, have no effect.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT, UINT,
                                            UINT mipLevels, DWORD usage, D3DFORMAT, D3DPOOL pool, DWORD, DWORD,
                                            D3DCOLOR colourKey, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                            IDirect3DTexture9** pp)
{
    if (pp != nullptr)
        *pp = nullptr;
    if (device == nullptr || data == nullptr || size == 0 || pp == nullptr)
        return D3DERR_INVALIDCALL;
    const auto* bytes = static_cast<const uint8_t*>(data);
    Image img;
    D3DXIMAGE_FILEFORMAT kind = D3DXIFF_DDS;
    // DDS and BMP files start with a signature. TGA is told only by a few header fields, so it is
    // tried last.
    if (ReadDds(bytes, size, img))
        kind = D3DXIFF_DDS;
    else if (ReadBmp(bytes, size, img))
        kind = D3DXIFF_BMP;
    else if (ReadTga(bytes, size, img))
        kind = D3DXIFF_TGA;
    else
        return D3DXERR_INVALIDDATA;
    // Colour key: texels of that colour (alpha included) become transparent black.
    if (colourKey != 0 && !d3d::IsCompressed(img.format))
        for (auto& level : img.levels)
            for (size_t i = 0; i + 3 < level.size(); i += 4)
                if (Read32(level.data() + i) == colourKey)
                    std::memset(level.data() + i, 0, 4);
    // 0 asks CreateTexture for the full chain down to 1 x 1.
    UINT levels = mipLevels == 0 || mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
    if (d3d::IsCompressed(img.format))
        levels = static_cast<UINT>(img.levels.size()); // no compressor here: the file's levels only
    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = device->CreateTexture(img.width, img.height, levels, usage, img.format, pool, &texture, nullptr);
    if (FAILED(hr))
        return hr;
    auto* t = static_cast<d3d::Texture*>(texture);
    std::vector<uint8_t> previous;
    for (UINT i = 0; i < t->GetLevelCount(); ++i)
    {
        auto& level = t->m_levels[i];
        // A level from the file is used when its byte size fits; otherwise the level is averaged
        // from the one before. The loop must run upwards, because level i reads the finished bits
        // of level i - 1.
        if (i < img.levels.size() && img.levels[i].size() == level.bits.size())
            level.bits = img.levels[i];
        else if (i > 0)
            level.bits = Halve(t->m_levels[i - 1].bits, t->m_levels[i - 1].width, t->m_levels[i - 1].height,
                               level.width, level.height);
        if (t->Bindable())
            t->Upload(i);
    }
    // The level count reported is the file's, not that of the texture, which may have more levels
    // made by averaging.
    if (info != nullptr)
        *info = {img.width, img.height, 1, static_cast<UINT>(img.levels.size()), img.format, D3DRTYPE_TEXTURE, kind};
    *pp = texture;
    return D3D_OK;
}

// Rebuilds each level after srcLevel from the level above it, always with the box average of
// Halve; the filter argument is ignored.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* base, const PALETTEENTRY*, UINT srcLevel, DWORD)
{
    auto* t = static_cast<d3d::Texture*>(base);
    if (t == nullptr)
        return D3DERR_INVALIDCALL;
    if (srcLevel == D3DX_DEFAULT)
        srcLevel = 0;
    if (srcLevel >= t->GetLevelCount() || (t->m_usage & D3DUSAGE_RENDERTARGET) != 0)
        return D3DERR_INVALIDCALL;
    if (d3d::IsCompressed(t->m_format) || d3d::BytesPerPixel(t->m_format) < 2)
        return D3DERR_NOTAVAILABLE; // no encoder for these formats
    // Each pass reads the level the previous pass wrote, so the order matters. The trip through B,
    // G, R, A bytes lets Halve serve formats whose texels are not four bytes wide.
    for (UINT i = srcLevel + 1; i < t->GetLevelCount(); ++i)
    {
        const auto& from = t->m_levels[i - 1];
        auto& to = t->m_levels[i];
        std::vector<uint8_t> bgra(static_cast<size_t>(from.width) * from.height * 4);
        d3d::ToBGRA(t->m_format, from.bits.data(), d3d::Pitch(t->m_format, from.width), from.width, from.height,
                    bgra.data());
        const std::vector<uint8_t> half = Halve(bgra, from.width, from.height, to.width, to.height);
        d3d::FromBGRA(t->m_format, half.data(), to.width, to.height, to.bits.data(), d3d::Pitch(t->m_format, to.width));
        if (t->Bindable())
            t->Upload(i);
    }
    return D3D_OK;
}

// Builds a complete 24-bit BMP in memory and writes it in one go. Alpha is dropped.
HRESULT D3DXSaveSurfaceToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY*, const RECT* rect)
{
    auto* s = static_cast<d3d::Surface*>(surface);
    if (file == nullptr || s == nullptr || format != D3DXIFF_BMP)
        return D3DERR_INVALIDCALL;
    // Only pixels held in main memory can be saved: a plain surface's own bits or a texture
    // level's copy. For other surfaces bits stays null and the call fails.
    const std::vector<uint8_t>* bits = nullptr;
    if (s->m_kind == d3d::Surface::Kind::Plain)
        bits = &s->m_bits;
    else if (s->m_kind == d3d::Surface::Kind::TextureLevel && !s->m_texture->m_levels[s->m_level].bits.empty())
        bits = &s->m_texture->m_levels[s->m_level].bits;
    if (bits == nullptr || d3d::IsCompressed(s->m_format) || d3d::BytesPerPixel(s->m_format) < 2)
        return D3DERR_INVALIDCALL;
    RECT r{0, 0, static_cast<LONG>(s->m_width), static_cast<LONG>(s->m_height)};
    if (rect != nullptr)
        r = {std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
             std::min<LONG>(rect->right, static_cast<LONG>(s->m_width)),
             std::min<LONG>(rect->bottom, static_cast<LONG>(s->m_height))};
    // The rectangle was clipped to the surface above, so one lying wholly outside ends up empty or
    // reversed here.
    if (r.left >= r.right || r.top >= r.bottom)
        return D3DERR_INVALIDCALL;
    const UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    // Rounds a row up to four bytes: 5 pixels are 15 bytes, stored as 16.
    const UINT stride = (w * 3 + 3) & ~3u;
    // The zero fill also supplies the row padding and the header fields not set below.
    std::vector<uint8_t> out(54 + static_cast<size_t>(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A positive height declares bottom-up rows, which is why the copy loop below writes row y at
    // h - 1 - y.
    put32(22, h);
    out[26] = 1;
    out[28] = 24;
    put32(34, stride * h);
    // A row at a time: a run saves a screenshot a frame, and a whole copy of
    // the surface cost more than the rest of the save.
    const UINT pitch = d3d::Pitch(s->m_format, s->m_width);
    const size_t left = static_cast<size_t>(r.left) * d3d::BytesPerPixel(s->m_format);
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * 4);
    for (UINT y = 0; y < h; ++y)
    {
        // Converts one row of w pixels, starting at the clipped left edge; pitch is that of the
        // whole surface, so y steps over full rows.
        d3d::ToBGRA(s->m_format, bits->data() + (static_cast<size_t>(r.top) + y) * pitch + left, pitch, w, 1,
                    bgra.data());
        uint8_t* d = out.data() + 54 + static_cast<size_t>(h - 1 - y) * stride;
        const uint8_t* from = bgra.data();
        for (UINT x = 0; x < w; ++x, d += 3, from += 4)
        {
            d[0] = from[0];
            d[1] = from[1];
            d[2] = from[2];
        }
    }
    // The name is a Windows path: either separator, "C:" the root.
    char path[4096];
    if (!host::ToLinuxPath(file, path, sizeof path))
        return D3DERR_INVALIDCALL;
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return D3DERR_INVALIDCALL;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The file is closed even after a short write, and a failure in fclose counts too, since
    // buffered data may only reach the disk then.
    return (std::fclose(f) == 0 && ok) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Only the diagonal is written, so the other elements rely on D3DXMATRIX() giving zeros.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX();
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // The result is built in a local, so out may be the same matrix as a or b.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    // A local again, so a matrix can be transposed in place.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Right-handed view: z axis from the target to the eye.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // A zero vector is left as it is instead of being divided by zero.
    auto normalise = [](float v[3]) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0.0f)
            for (int i = 0; i < 3; ++i)
                v[i] /= l;
    };
    float z[3] = {eye->x - at->x, eye->y - at->y, eye->z - at->z};
    normalise(z);
    // x is up cross z, and y is then z cross x. Both factors of y are perpendicular unit vectors,
    // so y needs no normalising.
    float x[3] = {up->y * z[2] - up->z * z[1], up->z * z[0] - up->x * z[2], up->x * z[1] - up->y * z[0]};
    normalise(x);
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    const float e[3] = {eye->x, eye->y, eye->z};
    D3DXMATRIX r;
    for (int i = 0; i < 3; ++i)
    {
        r.m[i][0] = x[i];
        r.m[i][1] = y[i];
        r.m[i][2] = z[i];
    }
    // The last row moves the eye to the origin. With the eye at (0, 0, 5), the target at the
    // origin and up along y, _43 is -5, so the target lies at view z = -5.
    r._41 = -(x[0] * e[0] + x[1] * e[1] + x[2] * e[2]);
    r._42 = -(y[0] * e[0] + y[1] * e[1] + y[2] * e[2]);
    r._43 = -(z[0] * e[0] + z[1] * e[1] + z[2] * e[2]);
    r._44 = 1.0f;
    *out = r;
    return out;
}

// Right-handed orthographic projection to depth 0..1.
D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, float w, float h, float zn, float zf)
{
    D3DXMATRIX r;
    r._11 = 2.0f / w;
    r._22 = 2.0f / h;
    // View z is negative in front of the eye. With zn = 1 and zf = 101, _33 and _43 are both
    // -0.01: z = -1 gives depth 0 and z = -101 gives depth 1.
    r._33 = 1.0f / (zn - zf);
    r._43 = zn / (zn - zf);
    r._44 = 1.0f;
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf)
{
    // The cotangent of half the vertical angle: a 90 degree view gives 1, and a narrower one more.
    const float y = 1.0f / std::tan(fovy / 2.0f);
    D3DXMATRIX r;
    r._11 = y / aspect;
    r._22 = y;
    r._33 = zf / (zf - zn);
    // Copies view z into w, so the divide by w makes distant points smaller. With _33 and _43, z =
    // zn comes out at depth 0 and z = zf at depth 1.
    r._34 = 1.0f;
    r._43 = -zn * zf / (zf - zn);
    *out = r;
    return out;
}
