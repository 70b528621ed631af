// Textures, surfaces, vertex and index buffers, declarations, queries: a
// system-memory copy in Direct3D's layout for locks, the GL object for drawing.
#include "Internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace d3d
{
namespace
{
// Carries what a program writes under a lock into GL: texels are converted and sent when their
// level is unlocked, buffer bytes go up as one merged range at the last unlock. GL work runs
// inside a Guard, and code that changes a texture or buffer binding ends with ForgetBindings, so
// the draw path does not rely on stale ones. Textures, buffers, queries and standalone surfaces
// take an internal device reference when built and return it last, after the Guard's scope has
// closed, since that may end the device whose lock the Guard holds. Texture levels leave counting
// and locking to their texture.
struct Guard
{
    explicit Guard(Device* d) : call(*d) {}
    DeviceCall call;
};

HRESULT ReturnDevice(Device* d, IDirect3DDevice9** pp)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller gets a program reference of its own and must Release it; this is not the internal
    // count that resources hold.
    d->AddRef();
    *pp = d;
    return D3D_OK;
}
} // namespace

// ---------------------------------------------------------------------------

Surface::Surface(Device* device, Kind kind, D3DFORMAT format, D3DPOOL pool, DWORD usage, UINT width, UINT height)
    : m_device(device), m_kind(kind), m_format(format), m_pool(pool), m_usage(usage), m_width(width), m_height(height)
{
    // A level has no GL object, device reference or pool count of its own: its texture has them.
    // The destructor returns early for the same reason, so the two must stay in step.
    if (kind == Kind::TextureLevel)
        return;
    device->AddInternal();
    Guard g(device);
    if (kind == Kind::RenderTarget)
    {
        gl::GenTextures(1, &m_glTexture);
        gl::BindTexture(GL_TEXTURE_2D, m_glTexture);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                       GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter reads mipmaps, and this texture has level 0 only; without
        // this limit and the filters below it would count as incomplete when sampled.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // GL keeps an alpha channel in every target; a format without one reads as opaque.
        if (!HasAlpha(format))
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        device->ForgetBindings();
    }
    else if (kind == Kind::DepthStencil)
    {
        // The storage is 24-bit depth with 8-bit stencil whatever format was asked for; m_format
        // still reports the requested one through GetDesc.
        gl::GenRenderbuffers(1, &m_glRenderbuffer);
        gl::BindRenderbuffer(GL_RENDERBUFFER, m_glRenderbuffer);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                                static_cast<GLsizei>(height));
    }
    else
        m_bits.assign(static_cast<size_t>(Pitch(format, width)) * Rows(format, height), 0);
    if (pool == D3DPOOL_DEFAULT && !m_implicit)
        ++device->m_defaultPoolObjects;
}

Surface::~Surface()
{
    if (m_kind == Kind::TextureLevel)
        return;
    {
        // The inner scope lets the device's lock go before ReleaseInternal, which may destroy the
        // device and that lock with it.
        Guard g(m_device);
        if (m_glTexture != 0)
            gl::DeleteTextures(1, &m_glTexture);
        if (m_glRenderbuffer != 0)
            gl::DeleteRenderbuffers(1, &m_glRenderbuffer);
        if (m_pool == D3DPOOL_DEFAULT && !m_implicit)
            --m_device->m_defaultPoolObjects;
    }
    m_device->ReleaseInternal();
}

// A texture level lives as long as its texture.
ULONG Surface::AddRef()
{
    // The surface's own count stays at 1 for a level, so it never deletes itself; the texture's
    // destructor does that.
    return m_kind == Kind::TextureLevel ? m_texture->AddRef() : Counted::AddRef();
}

ULONG Surface::Release()
{
    // For a level this may delete the texture and this surface with it, so nothing may touch
    // members after the call.
    return m_kind == Kind::TextureLevel ? m_texture->Release() : Counted::Release();
}

HRESULT Surface::GetDevice(IDirect3DDevice9** pp)
{
    return ReturnDevice(m_device, pp);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* d)
{
    if (d == nullptr)
        return D3DERR_INVALIDCALL;
    *d = {m_format, D3DRTYPE_SURFACE, m_usage, m_pool, D3DMULTISAMPLE_NONE, 0, m_width, m_height};
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags)
{
    // A level's lock state lives in the texture's Level, so locking through the surface and
    // through the texture exclude each other. m_locked below serves plain surfaces only.
    if (m_kind == Kind::TextureLevel)
        return m_texture->LockRect(m_level, out, rect, flags);
    // Render targets and depth surfaces have no copy in memory to hand out, so only plain surfaces
    // get past here, one lock at a time.
    if (m_kind != Kind::Plain || out == nullptr || m_locked)
        return D3DERR_INVALIDCALL;
    UINT x = 0, y = 0;
    if (rect != nullptr)
    {
        // Right and bottom are exclusive: right equal to the width is accepted, while an empty or
        // reversed rectangle is refused.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(m_width) ||
            rect->bottom > static_cast<LONG>(m_height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        x = static_cast<UINT>(rect->left);
        y = static_cast<UINT>(rect->top);
    }
    out->Pitch = static_cast<INT>(Pitch(m_format, m_width));
    // Rows and Pitch double as offsets here: the rows above y and the bytes before x, both counted
    // in blocks for a compressed format.
    out->pBits = m_bits.data() + static_cast<size_t>(Rows(m_format, y)) * out->Pitch + Pitch(m_format, x);
    m_locked = true;
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (m_kind == Kind::TextureLevel)
        return m_texture->UnlockRect(m_level);
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

// ---------------------------------------------------------------------------

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_device(device), m_usage(usage), m_format(format), m_pool(pool)
{
    device->AddInternal();
    // Sizes halve with a floor of 1, so a 16x4 texture goes 16x4, 8x2, 4x1, 2x1, 1x1.
    UINT w = width, h = height;
    for (UINT i = 0; i < levels; ++i)
    {
        Level l{w, h, {}, false, false, nullptr};
        // Render targets keep no bytes in memory. The empty vector also makes Upload return at
        // once for them.
        if ((usage & D3DUSAGE_RENDERTARGET) == 0)
            l.bits.assign(static_cast<size_t>(Pitch(format, w)) * Rows(format, h), 0);
        m_levels.push_back(std::move(l));
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    if (pool == D3DPOOL_DEFAULT)
        ++device->m_defaultPoolObjects;
    // System-memory and scratch textures stop here with m_glTexture at 0; they can be locked but
    // are never uploaded.
    if (!Bindable())
        return;
    Guard g(device);
    gl::GenTextures(1, &m_glTexture);
    gl::BindTexture(GL_TEXTURE_2D, m_glTexture);
    for (UINT i = 0; i < levels; ++i)
        gl::TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8, static_cast<GLsizei>(m_levels[i].width),
                       static_cast<GLsizei>(m_levels[i].height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // Limits sampling to the levels that were allocated; GL would otherwise expect the chain to go
    // down to 1x1 and treat a shorter one as incomplete.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    // Only render targets need the swizzle, as GL writes their alpha itself. Other textures get
    // their alpha from ToBGRA when uploaded.
    if ((usage & D3DUSAGE_RENDERTARGET) != 0 && !HasAlpha(format))
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    device->ForgetBindings();
    // Upload opens a second Guard inside this one. That works because the device's lock is
    // recursive and only the outermost call lets a shared context go.
    if ((usage & D3DUSAGE_RENDERTARGET) == 0)
        for (UINT i = 0; i < levels; ++i)
            Upload(i); // zeroed texels, in the format's meaning (opaque for X8R8G8B8)
}

Texture::~Texture()
{
    // Deleted directly rather than through Release, which would forward to this texture's own
    // count, already at zero.
    for (Level& l : m_levels)
        delete l.surface;
    {
        Guard g(m_device);
        if (m_glTexture != 0)
            gl::DeleteTextures(1, &m_glTexture);
        if (m_pool == D3DPOOL_DEFAULT)
            --m_device->m_defaultPoolObjects;
        // GL may give the deleted name to the next texture, and a remembered binding would then
        // wrongly match it.
        m_device->ForgetBindings();
    }
    m_device->ReleaseInternal();
}

HRESULT Texture::GetDevice(IDirect3DDevice9** pp)
{
    return ReturnDevice(m_device, pp);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* d)
{
    if (level >= m_levels.size() || d == nullptr)
        return D3DERR_INVALIDCALL;
    *d = {m_format, D3DRTYPE_SURFACE, m_usage, m_pool, D3DMULTISAMPLE_NONE, 0, m_levels[level].width,
          m_levels[level].height};
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** pp)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    Level& l = m_levels[level];
    // Made once and kept, so asking again for a level returns the same pointer until the texture
    // dies.
    if (l.surface == nullptr)
    {
        l.surface = new Surface(m_device, Surface::Kind::TextureLevel, m_format, m_pool, m_usage, l.width, l.height);
        l.surface->m_texture = this;
        l.surface->m_level = level;
    }
    // This is the reference the caller receives: it counts on the texture, and releasing the
    // surface gives it back there.
    AddRef();
    *pp = l.surface;
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags)
{
    if (out == nullptr || level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    Level& l = m_levels[level];
    // Render targets cannot be locked, and default-pool textures only when created dynamic. Other
    // pools are lockable with any other usage.
    const bool lockable = (m_usage & D3DUSAGE_RENDERTARGET) == 0 &&
                          (m_pool != D3DPOOL_DEFAULT || (m_usage & D3DUSAGE_DYNAMIC) != 0);
    if (!lockable || l.locked)
        return D3DERR_INVALIDCALL;
    UINT x = 0, y = 0;
    if (rect != nullptr)
    {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(l.width) ||
            rect->bottom > static_cast<LONG>(l.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        x = static_cast<UINT>(rect->left);
        y = static_cast<UINT>(rect->top);
        // Compressed data is addressed by 4x4 block, so a corner inside a block has no address of
        // its own. Only left and top are checked, as they alone decide the pointer.
        if (IsCompressed(m_format) && ((x % 4) != 0 || (y % 4) != 0))
            return D3DERR_INVALIDCALL;
    }
    out->Pitch = static_cast<INT>(Pitch(m_format, l.width));
    // With a pitch of 400 and 4-byte texels, left 10 and top 3 give 3 * 400 + 10 * 4 = 1240 bytes.
    // In a compressed level, left 4 and top 8 mean two block rows down and one block in.
    out->pBits = l.bits.data() + static_cast<size_t>(Rows(m_format, y)) * out->Pitch +
                 (IsCompressed(m_format) ? Pitch(m_format, x) : x * BytesPerPixel(m_format));
    l.locked = true;
    // Remembered because UnlockRect gets no flags and must know whether there is anything to
    // upload.
    l.lockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= m_levels.size() || !m_levels[level].locked)
        return D3DERR_INVALIDCALL;
    m_levels[level].locked = false;
    // The whole level is converted and sent even if the lock covered a small rectangle, since the
    // rectangle is not kept.
    if (!m_levels[level].lockReadOnly && Bindable())
        Upload(level);
    return D3D_OK;
}

void Texture::Upload(UINT level)
{
    const Level& l = m_levels[level];
    if (m_glTexture == 0 || l.bits.empty())
        return;
    // Four bytes a texel whatever the format, matching the GL_BGRA bytes sent below. The stored
    // bits keep their own format for later locks.
    std::vector<uint8_t> bgra(static_cast<size_t>(l.width) * l.height * 4);
    ToBGRA(m_format, l.bits.data(), Pitch(m_format, l.width), l.width, l.height, bgra.data());
    Guard g(m_device);
    gl::BindTexture(GL_TEXTURE_2D, m_glTexture);
    // The converted rows follow one another without padding, so GL must not expect any.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                      static_cast<GLsizei>(l.height), GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    m_device->ForgetBindings();
}

// ---------------------------------------------------------------------------

namespace
{
// A buffer lock: the range in system memory, uploaded at the last unlock.
template <typename B>
HRESULT LockBuffer(B& b, UINT offset, UINT size, void** out, DWORD flags)
{
    if (out == nullptr)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    const UINT length = static_cast<UINT>(b.m_bits.size());
    // A size of 0 means everything from the offset to the end; an offset equal to the length gives
    // an empty range and still succeeds.
    if (size == 0)
    {
        if (offset > length)
            return D3DERR_INVALIDCALL;
        size = length - offset;
    }
    // Written as a subtraction because offset + size could wrap round in 32 bits and pass for a
    // small range.
    if (offset > length || size > length - offset)
        return D3DERR_INVALIDCALL;
    // Discard only means something on dynamic buffers; the old content stays readable here.
    if ((flags & D3DLOCK_DISCARD) != 0 && (b.m_usage & D3DUSAGE_DYNAMIC) != 0)
        b.m_discard = true;
    if ((flags & D3DLOCK_READONLY) == 0)
    {
        // The first writing lock since the last upload starts the range, and later ones widen it.
        // Writes of 64 bytes at 0 and 32 bytes at 128 give 0 to 160; the gap goes up too, with the
        // bytes m_bits already holds.
        if (!b.m_written)
        {
            b.m_lockStart = offset;
            b.m_lockEnd = offset + size;
        }
        b.m_lockStart = std::min(b.m_lockStart, offset);
        b.m_lockEnd = std::max(b.m_lockEnd, offset + size);
        b.m_written = true;
    }
    // Locks nest and are counted. The pointer goes straight into m_bits, which CreateBuffer sizes
    // once, so overlapping locks see each other's writes.
    ++b.m_locks;
    *out = b.m_bits.data() + offset;
    return D3D_OK;
}

template <typename B>
HRESULT UnlockBuffer(B& b, GLenum target)
{
    if (b.m_locks == 0)
        return D3DERR_INVALIDCALL;
    // Only the last unlock uploads, and only if some lock was not read-only; until then GL keeps
    // the previous content.
    if (--b.m_locks > 0 || !b.m_written)
        return D3D_OK;
    Guard g(b.m_device);
    // The index buffer binding is part of the bound vertex array, so binding one here would
    // otherwise change the array used for drawing.
    gl::BindVertexArray(0);
    gl::BindBuffer(target, b.m_glBuffer);
    // A discard gives the buffer fresh storage (no wait on draws still reading
    // the old one) and, as Direct3D leaves the rest undefined, only the range
    // written since is uploaded (VAREK_D3D9_WHOLE_UPLOADS=1 uploads it all,
    // to compare). A software rasteriser allocates and clears all of the
    // fresh storage, which cost most of a run's frame: there the range goes
    // into the buffer in place. A draw queued before still sees the old data,
    // as GL orders glBufferSubData after every command issued before it (a
    // driver waits or copies if it must); a software rasteriser has already
    // fetched and transformed a draw's vertices when the call returns, so it
    // does not even wait.
    static const bool whole = [] {
        const char* e = std::getenv("VAREK_D3D9_WHOLE_UPLOADS");
        return e != nullptr && std::strcmp(e, "1") == 0;
    }();
    if (b.m_discard && whole)
        gl::BufferData(target, static_cast<GLsizeiptr>(b.m_bits.size()), b.m_bits.data(), GL_STREAM_DRAW);
    else
    {
        if (b.m_discard && !b.m_device->SoftwareRenderer())
            gl::BufferData(target, static_cast<GLsizeiptr>(b.m_bits.size()), nullptr, GL_STREAM_DRAW);
        // The range is the same in both copies, so m_lockStart is the offset into each. Without a
        // discard the rest of the GL buffer already matches m_bits from earlier uploads.
        gl::BufferSubData(target, b.m_lockStart, b.m_lockEnd - b.m_lockStart, b.m_bits.data() + b.m_lockStart);
    }
    // Clearing both flags makes the next writing lock start a new range instead of widening this
    // one.
    b.m_discard = false;
    b.m_written = false;
    b.m_device->ForgetBindings();
    return D3D_OK;
}

// Shared by both buffer classes. The constructor must have set m_device, m_usage and m_pool before
// calling it, as they are read here.
template <typename B>
void CreateBuffer(B& b, UINT length, GLenum target)
{
    b.m_device->AddInternal();
    b.m_bits.assign(length, 0);
    if (b.m_pool == D3DPOOL_DEFAULT)
        ++b.m_device->m_defaultPoolObjects;
    Guard g(b.m_device);
    gl::BindVertexArray(0);
    gl::GenBuffers(1, &b.m_glBuffer);
    gl::BindBuffer(target, b.m_glBuffer);
    // The GL buffer starts with the same zeros as m_bits, so the two copies agree before the first
    // lock.
    gl::BufferData(target, length, b.m_bits.data(),
                   (b.m_usage & D3DUSAGE_DYNAMIC) != 0 ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    b.m_device->ForgetBindings();
}

template <typename B>
void DestroyBuffer(B& b)
{
    {
        Guard g(b.m_device);
        gl::DeleteBuffers(1, &b.m_glBuffer);
        if (b.m_pool == D3DPOOL_DEFAULT)
            --b.m_device->m_defaultPoolObjects;
        // A new buffer may get the deleted name, so the draw path must not take a remembered one
        // for it.
        b.m_device->ForgetBindings();
    }
    b.m_device->ReleaseInternal();
}
} // namespace

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_device(device), m_usage(usage), m_fvf(fvf), m_pool(pool)
{
    CreateBuffer(*this, length, GL_ARRAY_BUFFER);
}

VertexBuffer::~VertexBuffer()
{
    DestroyBuffer(*this);
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice9** pp)
{
    return ReturnDevice(m_device, pp);
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** out, DWORD flags)
{
    return LockBuffer(*this, offset, size, out, flags);
}

HRESULT VertexBuffer::Unlock()
{
    return UnlockBuffer(*this, GL_ARRAY_BUFFER);
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* d)
{
    if (d == nullptr)
        return D3DERR_INVALIDCALL;
    *d = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, static_cast<UINT>(m_bits.size()), m_fvf};
    return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_device(device), m_usage(usage), m_format(format), m_pool(pool)
{
    CreateBuffer(*this, length, GL_ELEMENT_ARRAY_BUFFER);
}

IndexBuffer::~IndexBuffer()
{
    DestroyBuffer(*this);
}

HRESULT IndexBuffer::GetDevice(IDirect3DDevice9** pp)
{
    return ReturnDevice(m_device, pp);
}

HRESULT IndexBuffer::Lock(UINT offset, UINT size, void** out, DWORD flags)
{
    return LockBuffer(*this, offset, size, out, flags);
}

HRESULT IndexBuffer::Unlock()
{
    return UnlockBuffer(*this, GL_ELEMENT_ARRAY_BUFFER);
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* d)
{
    if (d == nullptr)
        return D3DERR_INVALIDCALL;
    *d = {m_format, D3DRTYPE_INDEXBUFFER, m_usage, m_pool, static_cast<UINT>(m_bits.size())};
    return D3D_OK;
}

// ---------------------------------------------------------------------------

VertexDeclaration::VertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements) : m_elements(std::move(elements))
{
    // Ids are unique across devices and threads and start at 1. Two declarations with equal
    // elements still get different ids.
    static std::atomic<UINT> s_next{1};
    m_id = s_next++;
    for (const D3DVERTEXELEMENT9& e : m_elements)
        if (e.Usage == D3DDECLUSAGE_POSITIONT)
            m_transformed = true;
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count)
{
    if (count == nullptr)
        return D3DERR_INVALIDCALL;
    // Without an array only the count is returned, so a caller can ask for the size first. The
    // array must have room for the end marker too: three elements need four entries.
    if (out != nullptr)
    {
        std::copy(m_elements.begin(), m_elements.end(), out);
        out[m_elements.size()] = D3DDECL_END();
    }
    *count = static_cast<UINT>(m_elements.size() + 1);
    return D3D_OK;
}

UINT FvfTexSize(DWORD fvf, UINT n)
{
    // Each set has a two-bit code from bit 16 up, so set 1 is read from bits 18 and 19. The codes
    // are not the float counts: a code of 0 means two floats, which the default covers.
    switch ((fvf >> (16 + 2 * n)) & 3)
    {
    case D3DFVF_TEXTUREFORMAT1:
        return 1;
    case D3DFVF_TEXTUREFORMAT3:
        return 3;
    case D3DFVF_TEXTUREFORMAT4:
        return 4;
    default:
        return 2;
    }
}

// Elements follow the fixed order of an FVF vertex, all in stream 0. Position, normal, diffuse and
// one two-float texture set land at 0, 12, 24 and 28, with a stride of 36.
std::vector<D3DVERTEXELEMENT9> FvfElements(DWORD fvf, UINT& stride)
{
    std::vector<D3DVERTEXELEMENT9> e;
    WORD offset = 0;
    // Places an element at the running offset and then moves the offset on, so the order of the
    // calls below is the memory layout.
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD size) {
        e.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = static_cast<WORD>(offset + size);
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // POSITIONT is what makes VertexDeclaration mark the layout as pre-transformed.
    if (position == D3DFVF_XYZRHW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
    else if (position == D3DFVF_XYZW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, 16);
    else if (position != 0)
    {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
        const UINT blend = position >= D3DFVF_XYZB1 ? (position - D3DFVF_XYZ) / 2 : 0;
        if (blend > 0)
            add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + std::min(blend, 4u) - 1), D3DDECLUSAGE_BLENDWEIGHT, 0,
                static_cast<WORD>(4 * blend));
    }
    if ((fvf & D3DFVF_NORMAL) != 0)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if ((fvf & D3DFVF_PSIZE) != 0)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if ((fvf & D3DFVF_DIFFUSE) != 0)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    // Specular is the second colour, told apart from diffuse by usage index 1 alone.
    if ((fvf & D3DFVF_SPECULAR) != 0)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    // The count field can hold more than the eight sets Direct3D allows, so it is capped.
    const UINT sets = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    for (UINT n = 0; n < sets; ++n)
    {
        const UINT size = FvfTexSize(fvf, n);
        // The float types are numbered in sequence, so a set of 3 floats becomes FLOAT1 + 2, which
        // is FLOAT3, and takes 12 bytes.
        add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + size - 1), D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(n),
            static_cast<WORD>(4 * size));
    }
    stride = offset;
    return e;
}

// ---------------------------------------------------------------------------

namespace
{
// The size is in bytes both ways: room on entry, full length on return, so 10 tokens report 40. A
// smaller buffer gets only the part that fits, and a null one just the length.
HRESULT CopyTokens(const std::vector<DWORD>& tokens, void* data, UINT* size)
{
    if (size == nullptr)
        return D3DERR_INVALIDCALL;
    if (data != nullptr)
        std::memcpy(data, tokens.data(), std::min<size_t>(*size, tokens.size() * 4));
    *size = static_cast<UINT>(tokens.size() * 4);
    return D3D_OK;
}
} // namespace

HRESULT VertexShader::GetFunction(void* data, UINT* size)
{
    return CopyTokens(m_tokens, data, size);
}

HRESULT PixelShader::GetFunction(void* data, UINT* size)
{
    return CopyTokens(m_tokens, data, size);
}

// ---------------------------------------------------------------------------

Query::Query(Device* device, D3DQUERYTYPE type) : m_device(device), m_type(type)
{
    device->AddInternal();
    // Queries count as default-pool objects whatever their type, so a live one also makes Reset
    // refuse.
    ++device->m_defaultPoolObjects;
    Guard g(device);
    gl::GenQueries(1, &m_glQuery);
}

Query::~Query()
{
    {
        Guard g(m_device);
        if (m_building && m_type == D3DQUERYTYPE_OCCLUSION)
            gl::EndQuery(GL_SAMPLES_PASSED);
        gl::DeleteQueries(1, &m_glQuery);
        --m_device->m_defaultPoolObjects;
    }
    m_device->ReleaseInternal();
}

HRESULT Query::Issue(DWORD flags)
{
    Guard g(m_device);
    // An event has only an end, and issuing it sends nothing to GL; any waiting is left to
    // GetData.
    if (m_type == D3DQUERYTYPE_EVENT)
    {
        if ((flags & D3DISSUE_END) == 0)
            return D3DERR_INVALIDCALL;
        m_issued = true;
        return D3D_OK;
    }
    if ((flags & D3DISSUE_BEGIN) != 0)
    {
        // A second begin restarts the count. GL allows one active samples query at a time, so the
        // running one must end first, unless it was skipped and never began in GL.
        if (m_building && !m_skipped)
            gl::EndQuery(GL_SAMPLES_PASSED);
        // Decided once at the begin and kept, so that the end and GetData treat the query the same
        // way.
        m_skipped = !m_device->Drawing();
        if (!m_skipped)
            gl::BeginQuery(GL_SAMPLES_PASSED, m_glQuery);
        m_building = true;
        m_issued = false;
        return D3D_OK;
    }
    if ((flags & D3DISSUE_END) != 0)
    {
        if (!m_building)
            return D3DERR_INVALIDCALL;
        if (!m_skipped)
            gl::EndQuery(GL_SAMPLES_PASSED);
        m_building = false;
        m_issued = true;
        return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT Query::GetData(void* data, DWORD size, DWORD flags)
{
    Guard g(m_device);
    // There is no answer before an end has been issued, nor while a new count is running.
    if (!m_issued || m_building)
        return D3DERR_INVALIDCALL;
    if (m_type == D3DQUERYTYPE_EVENT)
    {
        // A caller asking with the flush flag loops until the device has
        // caught up: wait for it here, so that what came before is done.
        if ((flags & D3DGETDATA_FLUSH) != 0)
            gl::Finish();
        // Without the flush flag the event is reported as reached at once, without asking GL.
        if (data != nullptr && size >= 4)
            *static_cast<BOOL*>(data) = TRUE;
        return D3D_OK;
    }
    // GL holds no result for a skipped count, so the last one read is given again, or 0 if none
    // has been read yet.
    if (m_skipped)
    {
        if (data != nullptr)
        {
            if (size < 4)
                return D3DERR_INVALIDCALL;
            std::memcpy(data, &m_lastCount, 4);
        }
        return D3D_OK;
    }
    // Asking for availability does not block, whereas reading the result would wait for it.
    GLuint ready = 0;
    gl::GetQueryObjectuiv(m_glQuery, GL_QUERY_RESULT_AVAILABLE, &ready);
    if (ready == 0)
    {
        if ((flags & D3DGETDATA_FLUSH) == 0)
        {
            // A device sends its queued commands on its own; GL may hold
            // them (a query over nothing drawn never completes) until told.
            gl::Flush();
            return S_FALSE;
        }
        // With the flush flag the caller loops until the result comes:
        // wait for it once instead.
        gl::Finish();
        gl::GetQueryObjectuiv(m_glQuery, GL_QUERY_RESULT_AVAILABLE, &ready);
        if (ready == 0)
            return S_FALSE;
    }
    // A null pointer only asks whether the result is ready; m_lastCount is then left as it was.
    if (data != nullptr)
    {
        if (size < 4)
            return D3DERR_INVALIDCALL;
        GLuint samples = 0;
        gl::GetQueryObjectuiv(m_glQuery, GL_QUERY_RESULT, &samples);
        // Kept for a later count that falls on a frame not drawn.
        m_lastCount = samples;
        std::memcpy(data, &m_lastCount, 4);
    }
    return D3D_OK;
}
} // namespace d3d
