// The device: the window's GL context, the back buffer (an off-screen colour
// texture and depth-stencil renderbuffer, rows top-down as Direct3D keeps
// them), present, clear, render targets, copies, states and resource creation.
#include "Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace d3d
{
namespace
{
bool Pow2(UINT v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// Takes one byte of a packed colour as 0..1. Shifts 16, 8, 0 and 24 give red, green, blue and
// alpha, so 0x80 in the top byte is an alpha of about 0.5.
float Channel(D3DCOLOR c, int shift)
{
    return static_cast<float>((c >> shift) & 0xFF) / 255.0f;
}

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}
} // namespace

// Takes over the GL context, which the destructor deletes, and holds a reference on the Direct3D
// object until the very end. The constructing thread is recorded as the one the context is current
// on.
Device::Device(Direct3D* d3d, HWND window, SDL_Window* sdlWindow, SDL_GLContext context, bool ownsWindow)
    : m_d3d(d3d), m_sdlWindow(sdlWindow), m_context(context), m_ownsWindow(ownsWindow)
{
    m_d3d->AddRef();
    m_currentThread = std::this_thread::get_id();
    RegisterWindow(sdlWindow, window, this);
}

// Reached through ReleaseInternal, once the program's references and the internal ones are all
// gone.
Device::~Device()
{
    {
        // The GL objects go while the context still exists. The inner block ends the guard before
        // the context is deleted.
        DeviceCall g(*this);
        MakeCurrent();
        // Drops the reference that SetFVF's cache has held since it created each declaration.
        for (auto& [fvf, decl] : m_fvfDeclarations)
            decl->Release();
        for (auto& program : m_programs)
            gl::DeleteProgram(program->id);
        // The gamma programs are built on first use, so either may still be 0. The delete calls
        // below need no such test, as GL ignores the name 0 in them.
        for (GLuint program : {m_gammaProgram, m_gammaSlopeProgram})
            if (program != 0)
                gl::DeleteProgram(program);
        GLuint fbos[3] = {m_fbo, m_readFbo, m_drawFbo};
        gl::DeleteFramebuffers(3, fbos);
        GLuint textures[2] = {m_frontTexture, m_gammaTexture};
        gl::DeleteTextures(2, textures);
        GLuint buffers[2] = {m_upBuffer, m_upIndexBuffer};
        gl::DeleteBuffers(2, buffers);
        gl::DeleteVertexArrays(1, &m_vao);
    }
    ForgetWindow(m_sdlWindow);
    // The context is detached from the thread, then deleted, and only then may its window be
    // destroyed.
    SDL_GL_MakeCurrent(m_sdlWindow, nullptr);
    SDL_GL_DeleteContext(m_context);
    // A window handed in from outside is left alone.
    if (m_ownsWindow)
        SDL_DestroyWindow(m_sdlWindow);
    m_d3d->Release();
}

ULONG Device::AddRef()
{
    return ++m_refs;
}

// Drops one of the program's references. The last one unbinds everything, but the object lives on
// while internal references remain.
ULONG Device::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
    {
        {
            DeviceCall g(*this);
            m_released = true;
            AddInternal(); // keep us while the bindings go
            UnbindAll();
        }
        // Kept outside the block above: this may delete the device, and the guard must have
        // finished with it by then. Only the local count is used afterwards.
        ReleaseInternal();
    }
    return left;
}

// A second count, apart from the program's references, that keeps the device alive after the
// program has let go of it.
void Device::AddInternal()
{
    ++m_internal;
}

void Device::ReleaseInternal()
{
    // The count falls on every call, but the device is deleted only when it reaches zero after the
    // program's last Release. Reaching zero earlier does nothing.
    if (--m_internal == 0 && m_released)
        delete this;
}

// Drops each reference the device holds through its bindings, then its own surfaces. Release uses
// it for the last time, and Reset before it builds new surfaces.
void Device::UnbindAll()
{
    for (auto*& t : m_textures)
        Hold<IDirect3DBaseTexture9>(t, nullptr);
    for (Stream& s : m_streams)
        Hold(s.buffer, nullptr);
    Hold(m_indices, nullptr);
    Hold(m_declaration, nullptr);
    Hold(m_vs, nullptr);
    Hold(m_ps, nullptr);
    // The bindings let go of the back buffer and depth surface first; the device's own references
    // to them go last.
    Hold(m_renderTarget, nullptr);
    Hold(m_depthStencil, nullptr);
    ReleaseImplicitSurfaces();
}

// Throws away what the device remembers about GL bindings, so that later code binds again instead
// of trusting stale values. Needed after code that binds GL objects directly.
void Device::ForgetBindings()
{
    m_bound.valid = false;
    m_vaoBound = false;
    m_boundIndexBuffer = 0;
    // Unknown: whatever the creation or upload left bound.
    std::fill(std::begin(m_boundTextures), std::end(m_boundTextures), ~0u);
}

// Skips the GL call while the vertex array is known to be bound; ForgetBindings clears that
// knowledge.
void Device::BindVao()
{
    if (!m_vaoBound)
    {
        gl::BindVertexArray(m_vao);
        m_vaoBound = true;
    }
}

// A GL context can be current on only one thread at a time, so this one must let go before another
// can take it.
void Device::ReleaseCurrent()
{
    SDL_GL_MakeCurrent(m_sdlWindow, nullptr);
    // An empty thread id equals no running thread, so the next MakeCurrent binds the context
    // again, even on this thread.
    m_currentThread = std::thread::id();
}

// Comes before GL work. Both tests are needed: the thread may have changed, or something else on
// the same thread may have made another context current.
void Device::MakeCurrent()
{
    const std::thread::id self = std::this_thread::get_id();
    if (self != m_currentThread || SDL_GL_GetCurrentContext() != m_context)
    {
        SDL_GL_MakeCurrent(m_sdlWindow, m_context);
        m_currentThread = self;
    }
}

// Runs once after construction. It creates the GL objects that outlive a Reset and sets the GL
// state that stays fixed, then builds the back buffer and default states.
HRESULT Device::Init(const D3DPRESENT_PARAMETERS& pp)
{
    DeviceCall g(*this);
    MakeCurrent();
    m_pp = pp;
    if (m_pp.BackBufferFormat == D3DFMT_UNKNOWN)
        m_pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (m_pp.BackBufferCount == 0)
        m_pp.BackBufferCount = 1;
    gl::GenVertexArrays(1, &m_vao);
    gl::BindVertexArray(m_vao);
    gl::GenFramebuffers(1, &m_fbo);
    gl::GenFramebuffers(1, &m_readFbo);
    gl::GenFramebuffers(1, &m_drawFbo);
    gl::GenBuffers(1, &m_upBuffer);
    gl::GenBuffers(1, &m_upIndexBuffer);
    gl::Enable(GL_PROGRAM_POINT_SIZE);
    gl::PointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT); // v = 0 at the top row, rows stored top-down
    gl::FrontFace(GL_CCW); // Direct3D's clockwise, seen through the flipped rows
    // Only the immediate interval turns off waiting for the display; each other interval waits for
    // one refresh.
    SDL_GL_SetSwapInterval(m_pp.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // The ramp that changes nothing: i * 257 spreads 0..255 over the full 16 bits, with 255 giving
    // 65535.
    for (int i = 0; i < 256; ++i)
        m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = static_cast<WORD>(i * 257);
    return CreateImplicitSurfaces();
}

// Creates the back buffer, the optional depth surface and the front texture at the size in m_pp,
// then puts every state back to its default. Init and Reset both end here, and Reset must have
// released the old surfaces first.
HRESULT Device::CreateImplicitSurfaces()
{
    const UINT w = m_pp.BackBufferWidth, h = m_pp.BackBufferHeight;
    m_backBuffer = new Surface(this, Surface::Kind::RenderTarget, m_pp.BackBufferFormat, D3DPOOL_DEFAULT,
                               D3DUSAGE_RENDERTARGET, w, h);
    m_backBuffer->m_implicit = true;
    // The device's own surfaces are kept out of the count that Reset requires to be zero.
    --m_defaultPoolObjects;
    // The back buffer now has two references, one from its creation and one from this binding.
    // Reset relies on that number.
    Hold(m_renderTarget, m_backBuffer);
    if (m_pp.EnableAutoDepthStencil)
    {
        m_autoDepth = new Surface(this, Surface::Kind::DepthStencil, m_pp.AutoDepthStencilFormat, D3DPOOL_DEFAULT,
                                  D3DUSAGE_DEPTHSTENCIL, w, h);
        m_autoDepth->m_implicit = true;
        --m_defaultPoolObjects;
        Hold(m_depthStencil, m_autoDepth);
    }
    // The name is created once; after a Reset the same texture just gets storage of the new size.
    if (m_frontTexture == 0)
        gl::GenTextures(1, &m_frontTexture);
    gl::BindTexture(GL_TEXTURE_2D, m_frontTexture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA,
                   GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 has storage. Without this limit GL would expect a full mip chain and treat the
    // texture as incomplete when sampled.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    ForgetBindings();

    // Direct3D's defaults.
    m_rs.fill(0);
    // Depth testing starts on only when the device made a depth surface of its own.
    m_rs[D3DRS_ZENABLE] = m_pp.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    m_rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    m_rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    m_rs[D3DRS_ZWRITEENABLE] = TRUE;
    m_rs[D3DRS_LASTPIXEL] = TRUE;
    m_rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    const float one = 1.0f;
    // Float states are kept as their bit pattern in a DWORD, so 1.0f is stored as 0x3F800000. A
    // plain assignment would store the integer 1.
    std::memcpy(&m_rs[D3DRS_FOGEND], &one, 4);
    std::memcpy(&m_rs[D3DRS_FOGDENSITY], &one, 4);
    std::memcpy(&m_rs[D3DRS_POINTSIZE], &one, 4);
    std::memcpy(&m_rs[D3DRS_POINTSIZE_MIN], &one, 4);
    std::memcpy(&m_rs[D3DRS_POINTSCALE_A], &one, 4);
    const float pointMax = 2048.0f;
    std::memcpy(&m_rs[D3DRS_POINTSIZE_MAX], &pointMax, 4);
    m_rs[D3DRS_STENCILFAIL] = m_rs[D3DRS_STENCILZFAIL] = m_rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    m_rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    m_rs[D3DRS_STENCILMASK] = m_rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    m_rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    m_rs[D3DRS_CLIPPING] = TRUE;
    m_rs[D3DRS_LIGHTING] = TRUE;
    m_rs[D3DRS_COLORVERTEX] = TRUE;
    m_rs[D3DRS_LOCALVIEWER] = TRUE;
    m_rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    m_rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    m_rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    // All four channels are written.
    m_rs[D3DRS_COLORWRITEENABLE] = 0xF;
    m_rs[D3DRS_BLENDOP] = m_rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    m_rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    m_rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    // Stage 0 starts by multiplying texture and current colour and taking alpha from the texture.
    // Stages 1 to 7 start disabled.
    for (DWORD s = 0; s < 8; ++s)
    {
        std::fill(std::begin(m_tss[s]), std::end(m_tss[s]), 0u);
        m_tss[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        m_tss[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        m_tss[s][D3DTSS_COLORARG1] = m_tss[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        m_tss[s][D3DTSS_COLORARG2] = m_tss[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        m_tss[s][D3DTSS_COLORARG0] = m_tss[s][D3DTSS_ALPHAARG0] = m_tss[s][D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Stage s reads texture coordinate set s until told otherwise.
        m_tss[s][D3DTSS_TEXCOORDINDEX] = s;
        m_texMatrix[s] = Identity();
    }
    for (auto& sampler : m_samp)
    {
        std::fill(std::begin(sampler), std::end(sampler), 0u);
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    m_world = m_view = m_projection = Identity();
    m_material = {};
    m_lights.clear();
    m_enabledLights.clear();
    m_viewport = {0, 0, w, h, 0.0f, 1.0f};
    m_scissor = {0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    // Nothing applied to GL earlier matches the new surfaces and states, so everything is marked
    // to be set again.
    m_targetDirty = m_rasterDirty = m_programDirty = true;
    ++m_uniformsVersion;
    return D3D_OK;
}

void Device::ReleaseImplicitSurfaces()
{
    // The back buffer's texture is about to go, so the shown picture can no longer be looked up
    // there.
    m_shownInBack = false;
    if (m_backBuffer != nullptr)
    {
        // Gives up the creation reference only; a surface still referenced elsewhere survives
        // this.
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
    if (m_autoDepth != nullptr)
    {
        m_autoDepth->Release();
        m_autoDepth = nullptr;
    }
}

// ---------------------------------------------------------------------------

bool Device::Minimised() const
{
    // Either source is enough: the device's own flag or what SDL reports for the window.
    return m_minimised || (SDL_GetWindowFlags(m_sdlWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

// A minimised window counts as a lost device. Once restored, the answer is D3DERR_DEVICENOTRESET
// until a Reset succeeds.
HRESULT Device::TestCooperativeLevel()
{
    DeviceCall g(*this);
    if (Minimised())
    {
        m_lost = true;
        return D3DERR_DEVICELOST;
    }
    return m_lost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

UINT Device::GetAvailableTextureMem()
{
    // A fixed figure of 256 MB, or 268435456 bytes; it does not fall as textures are created.
    return 256u << 20;
}

HRESULT Device::EvictManagedResources()
{
    return D3D_OK;
}

HRESULT Device::GetDirect3D(IDirect3D9** pp)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller gets its own reference and has to release it.
    m_d3d->AddRef();
    *pp = m_d3d;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps)
{
    if (caps == nullptr)
        return D3DERR_INVALIDCALL;
    Direct3D::FillCaps(*caps);
    return D3D_OK;
}

// Reports the back buffer's size and format at a fixed 60 Hz, not the desktop's mode.
HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (swapChain != 0 || mode == nullptr)
        return D3DERR_INVALIDCALL;
    *mode = {m_pp.BackBufferWidth, m_pp.BackBufferHeight, 60, m_pp.BackBufferFormat};
    return D3D_OK;
}

BOOL Device::ShowCursor(BOOL show)
{
    return SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE) == SDL_ENABLE ? TRUE : FALSE;
}

// Rebuilds the back buffer and the default states from new parameters. The textures, buffers and
// targets bound to the device are unbound, but a call that is refused leaves the bindings as they
// were.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp)
{
    DeviceCall g(*this);
    MakeCurrent();
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    // Every default-pool object, and every reference the program took to the
    // back buffer or the depth surface, must be gone first.
    const bool heldImplicit = (m_backBuffer != nullptr && m_backBuffer->m_refs > (m_renderTarget == m_backBuffer ? 2u : 1u)) ||
                              (m_autoDepth != nullptr && m_autoDepth->m_refs > (m_depthStencil == m_autoDepth ? 2u : 1u));
    // The device itself accounts for one reference to a surface and a second while it is bound. A
    // bound back buffer with three references is therefore still held by the program, and the
    // reset is refused.
    if (m_defaultPoolObjects > 0 || heldImplicit)
    {
        // A refused reset leaves the device lost, so TestCooperativeLevel keeps asking for a reset
        // and Present keeps failing.
        m_lost = true;
        return D3DERR_INVALIDCALL;
    }
    // Works on a copy, so the caller's structure changes only after every check has passed.
    D3DPRESENT_PARAMETERS next = *pp;
    // A zero side takes the window's current size; a side that was given is kept.
    if (next.BackBufferWidth == 0 || next.BackBufferHeight == 0)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_sdlWindow, &w, &h);
        if (next.BackBufferWidth == 0)
            next.BackBufferWidth = static_cast<UINT>(w);
        if (next.BackBufferHeight == 0)
            next.BackBufferHeight = static_cast<UINT>(h);
    }
    // The sides are tested again, because the window may have reported zero as well.
    if (next.BackBufferWidth == 0 || next.BackBufferHeight == 0 || next.BackBufferWidth > 8192 ||
        next.BackBufferHeight > 8192 ||
        m_d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, next.BackBufferFormat, next.Windowed) != D3D_OK)
        return D3DERR_INVALIDCALL;
    if (next.BackBufferFormat == D3DFMT_UNKNOWN)
        next.BackBufferFormat = D3DFMT_X8R8G8B8;
    *pp = next;
    // Must come before CreateImplicitSurfaces, which overwrites the surface pointers without
    // releasing what they held.
    UnbindAll();
    m_pp = next;
    SDL_SetWindowFullscreen(m_sdlWindow, FullScreenFlag(m_pp.Windowed));
    SDL_SetWindowSize(m_sdlWindow, static_cast<int>(m_pp.BackBufferWidth), static_cast<int>(m_pp.BackBufferHeight));
    SDL_GL_SetSwapInterval(m_pp.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    m_lost = false;
    // A scene left open before the reset is forgotten, so the next BeginScene succeeds.
    m_inScene = false;
    return CreateImplicitSurfaces();
}

namespace
{
// Set by D3D9_SetFrameFilter and shared by all devices. The first decides whether a frame is
// drawn, the second is told after one was shown; both may be null.
bool (*g_frameWanted)() = nullptr;
void (*g_frameDrawn)() = nullptr;
// Starts true, so that before the first Present the answer is that the frame was drawn.
bool g_lastFrameDrawn = true;
} // namespace

// Asks the frame filter once per frame, at the first call that needs to know, and keeps the answer
// until Present. A frame is thus drawn completely or not at all. With no filter, every frame is
// drawn.
bool Device::Drawing()
{
    if (!m_frameDecided)
    {
        m_frameDrawn = g_frameWanted == nullptr || g_frameWanted();
        m_frameDecided = true;
    }
    return m_frameDrawn;
}

bool Device::SoftwareRenderer() const
{
    return m_d3d->m_softwareRenderer;
}

// Ends the frame: shows the back buffer if the frame was wanted, then lets the next frame be
// decided afresh. The rectangles and window arguments are ignored, so the whole picture goes to
// the device's own window.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*)
{
    bool drawn = false;
    {
        DeviceCall g(*this);
        MakeCurrent();
        // The lost state stays after the window is restored; only a successful Reset clears it.
        if (m_lost || Minimised())
        {
            m_lost = true;
            return D3DERR_DEVICELOST;
        }
        // Presenting between BeginScene and EndScene is refused, and the frame's decision stays as
        // it was.
        if (m_inScene)
            return D3DERR_INVALIDCALL;
        // Also makes the decision for a frame in which nothing was drawn or cleared.
        drawn = Drawing();
        if (drawn)
            PresentToWindow();
        // Recorded before the callback runs, so that D3D9_LastFrameDrawn already speaks of this
        // frame there.
        g_lastFrameDrawn = drawn;
        m_frameDecided = false;
    }
    // Outside the device's call: the callback may read the picture back.
    if (drawn && g_frameDrawn != nullptr)
        g_frameDrawn();
    return D3D_OK;
}

// The GL texture behind a surface, or 0 for null, plain and depth surfaces. Callers also use the 0
// to refuse surfaces that GL cannot copy from or draw to.
GLuint Device::ColourTextureOf(Surface* s) const
{
    if (s == nullptr)
        return 0;
    if (s->m_kind == Surface::Kind::RenderTarget)
        return s->m_glTexture;
    if (s->m_kind == Surface::Kind::TextureLevel)
        return s->m_texture->m_glTexture;
    return 0;
}

// Makes a surface the source for blits and pixel reads. It changes the read framebuffer, so
// callers mark m_targetDirty to have the device's own framebuffer bound again.
bool Device::BindReadSurface(Surface* s)
{
    const GLuint texture = ColourTextureOf(s);
    if (texture == 0)
        return false;
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    // A texture's surface names one of its mip levels; a plain render target has only level 0.
    gl::FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                             s->m_kind == Surface::Kind::TextureLevel ? static_cast<GLint>(s->m_level) : 0);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

void Device::PresentToWindow()
{
    const GLint w = static_cast<GLint>(m_pp.BackBufferWidth), h = static_cast<GLint>(m_pp.BackBufferHeight);
    // The scissor would cut a framebuffer blit as well.
    gl::Disable(GL_SCISSOR_TEST);
    // What is shown stays in the back buffer until the next write to it.
    m_shownInBack = true;
    BindReadSurface(m_backBuffer);
    // The back buffer's size is only the starting value; SDL overwrites it with the window's size
    // in pixels, which can differ from its size in screen units.
    int ww = w, wh = h;
    SDL_GL_GetDrawableSize(m_sdlWindow, &ww, &wh);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::DrawBuffer(GL_BACK);
    // Rows back to bottom-up. At the window's own size every pixel lands on
    // one of the picture's: no filtering, which the software rasteriser's
    // blit pays for with a pass of filtered look-ups.
    if (m_gammaIdentity)
        gl::BlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT, ww == w && wh == h ? GL_NEAREST : GL_LINEAR);
    else
    {
        // The ramp goes through a small pass: texel fetches, as every look-up
        // falls on a texel's centre and the software rasteriser's filtered
        // look-ups cost far more. A ramp that is a clamped line is worked
        // out rather than looked up: three look-ups a pixel fewer.
        const bool slope = m_gammaSlope[0] > 0.0f;
        // SetGammaRamp zeroes the first slope unless all three channels have one, so testing that
        // one is enough. The reference lets either program be built on first use and kept for
        // later frames.
        GLuint& program = slope ? m_gammaSlopeProgram : m_gammaProgram;
        if (program == 0)
            program = BuildQuadProgram(
                "#version 330 core\nnoperspective out vec2 uv;\nvoid main(){vec2 p=vec2(gl_VertexID&1,gl_VertexID>>1);"
                "uv=vec2(p.x,1.0-p.y);gl_Position=vec4(p*2.0-1.0,0.0,1.0);}\n",
                slope ? "#version 330 core\nnoperspective in vec2 uv;uniform sampler2D img;uniform vec4 slope;"
                        "out vec4 o;\n"
                        "void main(){ivec2 n=textureSize(img,0);vec4 c=texelFetch(img,min(ivec2(uv*vec2(n)),n-1),0);"
                        "vec3 i=floor(c.rgb*255.0+0.5);o=vec4(min(floor(i*slope.xyz),255.0)/255.0,1.0);}\n"
                      : "#version 330 core\nnoperspective in vec2 uv;uniform sampler2D img;uniform sampler2D ramp;"
                        "out vec4 o;\n"
                        "void main(){ivec2 n=textureSize(img,0);vec4 c=texelFetch(img,min(ivec2(uv*vec2(n)),n-1),0);"
                        "ivec3 i=ivec3(c.rgb*255.0+0.5);o=vec4(texelFetch(ramp,ivec2(i.r,0),0).r,"
                        "texelFetch(ramp,ivec2(i.g,0),0).g,texelFetch(ramp,ivec2(i.b,0),0).b,1.0);}\n");
        // Framebuffer 0 is still bound for drawing, so the quad goes straight to the window.
        BeginOwnPass();
        gl::Viewport(0, 0, ww, wh);
        gl::UseProgram(program);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, ShownTexture());
        gl::Uniform1i(gl::GetUniformLocation(program, "img"), 0);
        if (slope)
        {
            // The shader multiplies each 8-bit level and clamps it: with a slope of 1.5, level 100
            // becomes 150, and level 200 would be 300 and becomes 255.
            const float slopes[4] = {m_gammaSlope[0], m_gammaSlope[1], m_gammaSlope[2], 0.0f};
            gl::Uniform4fv(gl::GetUniformLocation(program, "slope"), 1, slopes);
        }
        else
        {
            gl::ActiveTexture(GL_TEXTURE1);
            gl::BindTexture(GL_TEXTURE_2D, m_gammaTexture);
            gl::Uniform1i(gl::GetUniformLocation(program, "ramp"), 1);
        }
        // Vertex numbers 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), a strip that
        // covers the window. No vertex buffer is read, and uv is turned over in y to flip the
        // rows.
        gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl::ActiveTexture(GL_TEXTURE0);
        EndOwnPass();
    }
    SDL_GL_SwapWindow(m_sdlWindow);
    // The window's framebuffer and changed raster state are left behind, so the next draw must set
    // up its own again.
    m_targetDirty = true;
    m_rasterDirty = true;
}

// The front texture gets the picture shown only when the back buffer is
// written next: as a copy, or, when that write clears the whole buffer, by
// trading the two textures, which costs nothing.
void Device::KeepShownPicture(Surface* target, bool clearsAll)
{
    // Nothing needs saving unless the back buffer still holds the shown picture and is the surface
    // about to be written.
    if (!m_shownInBack || target != m_backBuffer)
        return;
    m_shownInBack = false;
    // Either way below makes the device's framebuffer stale: the trade changes the back buffer's
    // texture, and the copy binds other framebuffers.
    m_targetDirty = true;
    if (clearsAll)
    {
        // The back buffer receives the older front picture here. That is harmless only because the
        // caller clears all of it next.
        std::swap(m_backBuffer->m_glTexture, m_frontTexture);
        return;
    }
    const GLint w = static_cast<GLint>(m_backBuffer->m_width), h = static_cast<GLint>(m_backBuffer->m_height);
    gl::Disable(GL_SCISSOR_TEST);
    BindReadSurface(m_backBuffer);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
    gl::FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_frontTexture, 0);
    gl::DrawBuffer(GL_COLOR_ATTACHMENT0);
    // Both textures keep their rows top-down, so this copy is not flipped as the one to the window
    // is.
    gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_rasterDirty = true;
}

// Where the last presented picture is now: still in the back buffer until something writes there,
// in the front texture after that.
GLuint Device::ShownTexture() const
{
    return m_shownInBack && m_backBuffer != nullptr ? m_backBuffer->m_glTexture : m_frontTexture;
}

GLuint Device::BuildQuadProgram(const char* vertexShader, const char* fragmentShader)
{
    const GLuint v = gl::CreateShader(GL_VERTEX_SHADER), f = gl::CreateShader(GL_FRAGMENT_SHADER);
    gl::ShaderSource(v, 1, &vertexShader, nullptr);
    gl::ShaderSource(f, 1, &fragmentShader, nullptr);
    gl::CompileShader(v);
    gl::CompileShader(f);
    const GLuint program = gl::CreateProgram();
    gl::AttachShader(program, v);
    gl::AttachShader(program, f);
    gl::LinkProgram(program);
    // A shader that is still attached is only marked here; GL frees it together with the program.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    return program;
}

void Device::BeginOwnPass()
{
    // The quad comes from gl_VertexID, but a core context draws nothing without a vertex array.
    gl::BindVertexArray(m_vao);
    // The program's own blending, tests, culling or colour mask could hide or alter the quad, so
    // all of it is switched off. EndOwnPass has the states set again.
    gl::Disable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_STENCIL_TEST);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Device::EndOwnPass()
{
    // The pass put its own GL program in use, so the remembered one no longer holds.
    m_program = nullptr;
    m_targetDirty = m_rasterDirty = true;
    ForgetBindings();
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** pp)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    if (swapChain != 0 || index != 0 || m_backBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    // This reference is the caller's. Until it is released, Reset refuses to run.
    m_backBuffer->AddRef();
    *pp = m_backBuffer;
    return D3D_OK;
}

namespace
{
// The slope s of a ramp whose 8-bit levels are min(255, floor(i * s)) for
// every i, with the product in float as the gamma pass works it out; 0 when
// no such s exists.
float GammaSlope(const WORD* ramp)
{
    // Each level short of 255 bounds s to [level / i, (level + 1) / i).
    double low = 0.0, high = 1e9;
    // Narrows down the slopes that fit every entry. For the ramp that changes nothing, low ends at
    // 1 and high at 255 / 254, so a value between the two is tried.
    for (int i = 1; i < 256; ++i)
    {
        const int level = ramp[i] >> 8;
        // A level of 255 sets no upper bound, since any larger product is clamped to 255 too.
        if (level < 255)
            high = std::min(high, (level + 1.0) / i);
        low = std::max(low, static_cast<double>(level) / i);
    }
    // Entry 0 times any slope is 0, so a ramp that starts higher cannot be a line of this kind.
    if ((ramp[0] >> 8) != 0 || !(low < high))
        return 0.0f;
    // The middle of the range stays clear of rounding at its ends. The cap of low + 2 matters when
    // no entry set an upper bound: with 255 from entry 1 on, low is 255 and the slope 256.
    const float s = static_cast<float>((low + std::min(high, low + 2.0)) / 2.0);
    // The range was found in double, but the pass multiplies in float, so each entry is checked
    // again that way. One mismatch sends the ramp to the table instead.
    for (int i = 0; i < 256; ++i)
    {
        const float level = std::min(std::floor(static_cast<float>(i) * s), 255.0f);
        if (static_cast<int>(level) != (ramp[i] >> 8))
            return 0.0f;
    }
    return s;
}
} // namespace

// Stores the ramp and prepares three ways to show it, from cheapest to dearest: a plain blit when
// it changes nothing, a slope per channel, or a look-up texture.
void Device::SetGammaRamp(UINT swapChain, DWORD, const D3DGAMMARAMP* ramp)
{
    DeviceCall g(*this);
    if (swapChain != 0 || ramp == nullptr)
        return;
    MakeCurrent();
    m_gamma = *ramp;
    m_gammaIdentity = true;
    std::vector<uint8_t> texels(256 * 4);
    for (int i = 0; i < 256; ++i)
    {
        // The division forgives small differences: for i = 1 any value from 257 to 513 counts as
        // unchanged. A single entry outside its range in any channel ends the identity.
        if (m_gamma.red[i] / 257 != i || m_gamma.green[i] / 257 != i || m_gamma.blue[i] / 257 != i)
            m_gammaIdentity = false;
        // Blue, green, red, alpha, the order the GL_BGRA upload below expects. Only the upper
        // eight bits of each entry are kept.
        texels[i * 4 + 0] = static_cast<uint8_t>(m_gamma.blue[i] >> 8);
        texels[i * 4 + 1] = static_cast<uint8_t>(m_gamma.green[i] >> 8);
        texels[i * 4 + 2] = static_cast<uint8_t>(m_gamma.red[i] >> 8);
        texels[i * 4 + 3] = 255;
    }
    for (int c = 0; c < 3; ++c)
        m_gammaSlope[c] = GammaSlope(c == 0 ? m_gamma.red : c == 1 ? m_gamma.green : m_gamma.blue);
    // One channel without a slope sends all three to the table; the zero in the first element is
    // the sign PresentToWindow looks for.
    if (m_gammaSlope[0] == 0.0f || m_gammaSlope[1] == 0.0f || m_gammaSlope[2] == 0.0f)
        m_gammaSlope[0] = 0.0f;
    if (m_gammaTexture == 0)
        gl::GenTextures(1, &m_gammaTexture);
    gl::BindTexture(GL_TEXTURE_2D, m_gammaTexture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    // The shader fetches exact entries, so neighbouring ones must not be blended. The nearest
    // filter and the single level also make this one-level texture complete.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    ForgetBindings();
}

void Device::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp)
{
    // For another swap chain the caller's structure is left untouched.
    if (swapChain == 0 && ramp != nullptr)
        *ramp = m_gamma;
}

// ---------------------------------------------------------------------------

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** pp, HANDLE*)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    DeviceCall g(*this);
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    if (!IsTextureFormat(format))
        return D3DERR_INVALIDCALL;
    // A render target has to be in the default pool, with an uncompressed format of at least two
    // bytes per texel.
    if ((usage & D3DUSAGE_RENDERTARGET) != 0 &&
        (pool != D3DPOOL_DEFAULT || IsCompressed(format) || BytesPerPixel(format) < 2))
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) != 0 && pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    // Counts the levels down to 1 x 1 by the longer side: 256 x 64 takes eight halvings, so the
    // full chain has nine levels.
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++full;
    // A request for 0 levels becomes the full chain. One for more levels than the chain has
    // becomes 0, which the next test refuses.
    if (levels == 0 || levels > full)
        levels = levels == 0 ? full : 0;
    if (levels == 0)
        return D3DERR_INVALIDCALL;
    (void)Pow2; // every size is allowed here
    *pp = new Texture(this, width, height, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** pp,
                                   HANDLE*)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    DeviceCall g(*this);
    // At most 256 MB for one buffer.
    if (length == 0 || length > (256u << 20) || pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    // A buffer with a vertex format must hold at least one whole vertex. FvfElements is called
    // only for the stride it works out.
    if (fvf != 0)
    {
        UINT stride = 0;
        FvfElements(fvf, stride);
        if (length < stride)
            return D3DERR_INVALIDCALL;
    }
    *pp = new VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** pp, HANDLE*)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    DeviceCall g(*this);
    if (length == 0 || length > (256u << 20) || pool > D3DPOOL_SCRATCH ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *pp = new IndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

// The multisample and lockable arguments are ignored: the surface is always made with a single
// sample per pixel as far as this call asks.
HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                   IDirect3DSurface9** pp, HANDLE*)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    DeviceCall g(*this);
    if (width == 0 || height == 0 || width > 8192 || height > 8192 ||
        m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
                                 format) != D3D_OK)
        return D3DERR_INVALIDCALL;
    *pp = new Surface(this, Surface::Kind::RenderTarget, format, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, width,
                      height);
    return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                          IDirect3DSurface9** pp, HANDLE*)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    DeviceCall g(*this);
    // The format is checked against an X8R8G8B8 target, not against the render target bound at the
    // moment.
    if (width == 0 || height == 0 || width > 8192 || height > 8192 ||
        m_d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, format) != D3D_OK)
        return D3DERR_INVALIDCALL;
    *pp = new Surface(this, Surface::Kind::DepthStencil, format, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, width,
                      height);
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** pp, HANDLE*)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    DeviceCall g(*this);
    // Managed surfaces are refused, while the default, system-memory and scratch pools are
    // accepted. The format must be compressed or have a known texel size.
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || pool == D3DPOOL_MANAGED ||
        pool > D3DPOOL_SCRATCH || (BytesPerPixel(format) == 0 && !IsCompressed(format)))
        return D3DERR_INVALIDCALL;
    *pp = new Surface(this, Surface::Kind::Plain, format, pool, 0, width, height);
    return D3D_OK;
}

// Copies a system-memory surface into one level of a default-pool texture of the same format and
// size. The main-memory copy is replaced first and then uploaded to GL.
HRESULT Device::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                              const POINT* destPoint)
{
    auto* src = static_cast<Surface*>(source);
    auto* dst = static_cast<Surface*>(dest);
    if (src == nullptr || dst == nullptr || src->m_format != dst->m_format || src->m_pool != D3DPOOL_SYSTEMMEM ||
        dst->m_pool != D3DPOOL_DEFAULT || dst->m_kind != Surface::Kind::TextureLevel)
        return D3DERR_INVALIDCALL;
    if (sourceRect != nullptr || destPoint != nullptr)
    {
        if (sourceRect == nullptr || destPoint == nullptr || sourceRect->left != 0 || sourceRect->top != 0 ||
            destPoint->x != 0 || destPoint->y != 0)
            return D3DERR_INVALIDCALL; // whole-surface copies only
    }
    if (src->m_width != dst->m_width || src->m_height != dst->m_height)
        return D3DERR_INVALIDCALL;
    DeviceCall g(*this);
    // A surface that belongs to a texture has its pixels in that texture's level; a plain one
    // holds them itself.
    const std::vector<uint8_t>& bits =
        src->m_kind == Surface::Kind::TextureLevel ? src->m_texture->m_levels[src->m_level].bits : src->m_bits;
    Texture::Level& level = dst->m_texture->m_levels[dst->m_level];
    // The vector is replaced whole, so its size must already be the one the destination level
    // needs.
    if (bits.size() != level.bits.size())
        return D3DERR_INVALIDCALL;
    level.bits = bits;
    dst->m_texture->Upload(dst->m_level);
    return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest)
{
    auto* src = static_cast<Texture*>(source);
    auto* dst = static_cast<Texture*>(dest);
    if (src == nullptr || dst == nullptr || src->m_pool != D3DPOOL_SYSTEMMEM || dst->m_pool != D3DPOOL_DEFAULT ||
        src->m_format != dst->m_format || (dst->m_usage & D3DUSAGE_RENDERTARGET) != 0)
        return D3DERR_INVALIDCALL;
    // The destination's level 0 matches one of the source's levels; the levels from there on are copied.
    size_t first = 0;
    // With a 256 x 256 source of nine levels and a 64 x 64 destination of seven, this stops at
    // level 2. Seven source levels remain, just enough for the copy.
    while (first < src->m_levels.size() && src->m_levels[first].width != dst->m_levels[0].width)
        ++first;
    // Only the width was searched for, so the height is checked here, along with there being
    // enough source levels from that point on.
    if (first == src->m_levels.size() || src->m_levels[first].height != dst->m_levels[0].height ||
        src->m_levels.size() - first < dst->m_levels.size())
        return D3DERR_INVALIDCALL;
    DeviceCall g(*this);
    for (size_t i = 0; i < dst->m_levels.size(); ++i)
    {
        dst->m_levels[i].bits = src->m_levels[first + i].bits;
        dst->Upload(static_cast<UINT>(i));
    }
    return D3D_OK;
}

// Reads w x h B, G, R, A pixels of the bound read framebuffer into a buffer
// kept between calls: a screenshot a frame would otherwise map, clear and
// unmap megabytes each time.
const uint8_t* Device::ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h)
{
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // The buffer only grows, so after a large read a smaller one fills just its start. The
    // returned pointer holds good until the next call, which overwrites the pixels.
    if (m_readBack.size() < bytes)
        m_readBack.resize(bytes);
    // Rows are packed without gaps, so row y starts at y * w * 4.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, m_readBack.data());
    return m_readBack.data();
}

// Reads a target back from GL into a plain system-memory surface of the same size, converting to
// that surface's format. No flip is needed, as the target's rows are stored top-down.
HRESULT Device::GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* destSurface)
{
    auto* src = static_cast<Surface*>(target);
    auto* dst = static_cast<Surface*>(destSurface);
    if (src == nullptr || dst == nullptr || dst->m_kind != Surface::Kind::Plain || dst->m_pool != D3DPOOL_SYSTEMMEM ||
        src->m_width != dst->m_width || src->m_height != dst->m_height || BytesPerPixel(dst->m_format) < 2)
        return D3DERR_INVALIDCALL;
    DeviceCall g(*this);
    // A frame turned down draws nothing to read: the copy keeps what it holds.
    if (m_frameDecided && !m_frameDrawn)
        return ColourTextureOf(src) != 0 ? D3D_OK : D3DERR_INVALIDCALL;
    MakeCurrent();
    if (!BindReadSurface(src))
        return D3DERR_INVALIDCALL;
    const uint8_t* pixels = ReadPixels(0, 0, static_cast<GLsizei>(src->m_width), static_cast<GLsizei>(src->m_height));
    FromBGRA(dst->m_format, pixels, dst->m_width, dst->m_height, dst->m_bits.data(),
             Pitch(dst->m_format, dst->m_width));
    // The read framebuffer was switched, so the device's own has to be bound again before the next
    // draw.
    m_targetDirty = true;
    return D3D_OK;
}

HRESULT Device::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destSurface)
{
    auto* dst = static_cast<Surface*>(destSurface);
    if (swapChain != 0 || dst == nullptr || dst->m_kind != Surface::Kind::Plain ||
        dst->m_pool != D3DPOOL_SYSTEMMEM || dst->m_format != D3DFMT_A8R8G8B8)
        return D3DERR_INVALIDCALL;
    DeviceCall g(*this);
    MakeCurrent();
    // The window's picture at the top left of the destination (the desktop), the rest black.
    std::fill(dst->m_bits.begin(), dst->m_bits.end(), 0);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    // Reads the picture last presented, not what may have been drawn since.
    gl::FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ShownTexture(), 0);
    // Reads only the part that both the destination and the back buffer cover.
    const UINT w = std::min(dst->m_width, m_pp.BackBufferWidth), h = std::min(dst->m_height, m_pp.BackBufferHeight);
    const uint8_t* pixels = ReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    for (UINT y = 0; y < h; ++y)
    {
        // The destination may be wider than the picture, so its rows are stepped by its own width
        // and those read by w.
        uint8_t* d = dst->m_bits.data() + static_cast<size_t>(y) * dst->m_width * 4;
        std::memcpy(d, pixels + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
        // The alpha left in the back buffer means nothing on screen, so the copy is made opaque.
        for (UINT x = 0; x < w; ++x)
            d[x * 4 + 3] = 255;
    }
    m_targetDirty = true;
    return D3D_OK;
}

HRESULT Device::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                            const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    auto* src = static_cast<Surface*>(source);
    auto* dst = static_cast<Surface*>(dest);
    // Both surfaces need a GL texture and the destination must be a render target. Copying a
    // surface onto itself is refused.
    if (src == nullptr || dst == nullptr || src == dst || ColourTextureOf(src) == 0 ||
        ColourTextureOf(dst) == 0 || (dst->m_usage & D3DUSAGE_RENDERTARGET) == 0)
        return D3DERR_INVALIDCALL;
    const RECT full[2] = {{0, 0, static_cast<LONG>(src->m_width), static_cast<LONG>(src->m_height)},
                          {0, 0, static_cast<LONG>(dst->m_width), static_cast<LONG>(dst->m_height)}};
    const RECT s = sourceRect != nullptr ? *sourceRect : full[0];
    const RECT d = destRect != nullptr ? *destRect : full[1];
    // Accepts only rectangles that are not empty and lie within the surface. Reversed edges fail
    // too, so a blit cannot mirror.
    auto inside = [](const RECT& r, const RECT& bounds) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= bounds.right &&
               r.bottom <= bounds.bottom;
    };
    if (!inside(s, full[0]) || !inside(d, full[1]))
        return D3DERR_INVALIDCALL;
    DeviceCall g(*this);
    // In a frame the filter turned down, the call reports success and copies nothing.
    if (!Drawing())
        return D3D_OK;
    MakeCurrent();
    // Has to come before the framebuffers are set up below, because saving the shown picture binds
    // the same two framebuffers itself.
    KeepShownPicture(dst, false);
    BindReadSurface(src);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
    gl::FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ColourTextureOf(dst),
                             dst->m_kind == Surface::Kind::TextureLevel ? static_cast<GLint>(dst->m_level) : 0);
    gl::DrawBuffer(GL_COLOR_ATTACHMENT0);
    gl::Disable(GL_SCISSOR_TEST);
    // Filtering matters only when the size changes; a copy at equal size takes the exact texels
    // whatever filter was asked for.
    const bool scaled = (s.right - s.left) != (d.right - d.left) || (s.bottom - s.top) != (d.bottom - d.top);
    gl::BlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                        scaled && filter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    m_targetDirty = m_rasterDirty = true;
    return D3D_OK;
}

HRESULT Device::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    auto* s = static_cast<Surface*>(surface);
    if (s == nullptr || ColourTextureOf(s) == 0 || (s->m_usage & D3DUSAGE_RENDERTARGET) == 0)
        return D3DERR_INVALIDCALL;
    DeviceCall g(*this);
    if (!Drawing())
        return D3D_OK;
    MakeCurrent();
    // Without a rectangle the whole surface is overwritten, so the shown picture can be saved by
    // trading textures rather than by a copy.
    KeepShownPicture(s, rect == nullptr);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
    gl::FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ColourTextureOf(s),
                             s->m_kind == Surface::Kind::TextureLevel ? static_cast<GLint>(s->m_level) : 0);
    gl::DrawBuffer(GL_COLOR_ATTACHMENT0);
    if (rect != nullptr)
    {
        gl::Enable(GL_SCISSOR_TEST);
        // Rows are stored top-down, so the Direct3D rectangle serves as the GL scissor without
        // turning y over.
        gl::Scissor(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    }
    else
        gl::Disable(GL_SCISSOR_TEST);
    // A GL clear obeys the colour mask, so one left by an earlier draw could keep channels from
    // being filled.
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::ClearColor(Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
    gl::Clear(GL_COLOR_BUFFER_BIT);
    m_targetDirty = m_rasterDirty = true;
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* target)
{
    auto* s = static_cast<Surface*>(target);
    // There is a single target slot, and it cannot be emptied by passing null.
    if (index != 0 || s == nullptr || ColourTextureOf(s) == 0 || (s->m_usage & D3DUSAGE_RENDERTARGET) == 0)
        return D3DERR_INVALIDCALL;
    DeviceCall g(*this);
    Hold(m_renderTarget, s);
    // As Direct3D does: the viewport and scissor become the whole new target.
    m_viewport = {0, 0, s->m_width, s->m_height, 0.0f, 1.0f};
    m_scissor = {0, 0, static_cast<LONG>(s->m_width), static_cast<LONG>(s->m_height)};
    m_targetDirty = m_rasterDirty = true;
    // The viewport just changed with the target, and SetViewport raises this version for the same
    // reason.
    ++m_uniformsVersion;
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** pp)
{
    if (pp == nullptr || index != 0)
        return D3DERR_INVALIDCALL;
    *pp = m_renderTarget;
    if (m_renderTarget == nullptr)
        return D3DERR_NOTFOUND;
    // The caller's reference; with no target bound the call has already returned with a null
    // pointer.
    m_renderTarget->AddRef();
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    auto* s = static_cast<Surface*>(surface);
    // Null is allowed and leaves the device without a depth buffer.
    if (s != nullptr && s->m_kind != Surface::Kind::DepthStencil)
        return D3DERR_INVALIDCALL;
    DeviceCall g(*this);
    Hold(m_depthStencil, s);
    m_targetDirty = true;
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** pp)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = m_depthStencil;
    if (m_depthStencil == nullptr)
        return D3DERR_NOTFOUND;
    m_depthStencil->AddRef();
    return D3D_OK;
}

// Attaches the current target and depth surface to the device's framebuffer, but only when
// something marked them as changed. Code that binds another framebuffer must set m_targetDirty, or
// drawing would go to the wrong place.
void Device::ApplyRenderTarget()
{
    if (!m_targetDirty)
        return;
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    Surface* rt = m_renderTarget;
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ColourTextureOf(rt),
                             rt != nullptr && rt->m_kind == Surface::Kind::TextureLevel ? static_cast<GLint>(rt->m_level)
                                                                                         : 0);
    // Renderbuffer 0 detaches whatever depth surface was attached before.
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                m_depthStencil != nullptr ? m_depthStencil->m_glRenderbuffer : 0);
    gl::DrawBuffer(GL_COLOR_ATTACHMENT0);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    m_targetDirty = false;
}

HRESULT Device::BeginScene()
{
    DeviceCall g(*this);
    // Scenes do not nest: a second BeginScene without an EndScene fails.
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    DeviceCall g(*this);
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    MakeCurrent();
    // Hands the scene's commands to the driver without waiting for them to finish.
    gl::Flush();
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    DeviceCall g(*this);
    // The three low bits are target, depth and stencil. At least one must be set and no other bit
    // may be.
    if ((count != 0 && rects == nullptr) || (flags & 7u) == 0 || (flags & ~7u) != 0)
        return D3DERR_INVALIDCALL;
    // Asking to clear depth or stencil with no surface for it fails the whole call, colour
    // included.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && m_depthStencil == nullptr)
        return D3DERR_INVALIDCALL;
    if (!Drawing())
        return D3D_OK;
    MakeCurrent();
    if ((flags & D3DCLEAR_TARGET) != 0 && m_renderTarget != nullptr)
    {
        const Surface& t = *m_renderTarget;
        // An enabled scissor counts only when it really cuts into the target; one that covers it
        // all does not stop the clear from being whole.
        const bool scissored = m_rs[D3DRS_SCISSORTESTENABLE] != 0 && (m_scissor.left > 0 || m_scissor.top > 0 ||
                                                                      m_scissor.right < static_cast<LONG>(t.m_width) ||
                                                                      m_scissor.bottom < static_cast<LONG>(t.m_height));
        // Only a clear that reaches every pixel may trade the textures in KeepShownPicture.
        // Otherwise the old front picture would show through where nothing was cleared.
        const bool whole = count == 0 && !scissored && m_viewport.X == 0 && m_viewport.Y == 0 &&
                           m_viewport.Width >= t.m_width && m_viewport.Height >= t.m_height;
        KeepShownPicture(m_renderTarget, whole);
    }
    // Comes after KeepShownPicture, which may have given the back buffer another texture to
    // attach.
    ApplyRenderTarget();
    GLbitfield mask = 0;
    if ((flags & D3DCLEAR_TARGET) != 0)
    {
        mask |= GL_COLOR_BUFFER_BIT;
        // GL clears obey the write masks, so each buffer's mask is opened first. The dirty flag at
        // the end has the program's own masks set again.
        gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl::ClearColor(Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
    }
    if ((flags & D3DCLEAR_ZBUFFER) != 0)
    {
        mask |= GL_DEPTH_BUFFER_BIT;
        gl::DepthMask(GL_TRUE);
        gl::ClearDepth(std::clamp(z, 0.0f, 1.0f));
    }
    if ((flags & D3DCLEAR_STENCIL) != 0)
    {
        mask |= GL_STENCIL_BUFFER_BIT;
        gl::StencilMask(0xFF);
        // The stencil buffer has eight bits, so only the low byte of the value is used.
        gl::ClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    // The viewport bounds the clear, then each rectangle (and the scissor when on).
    RECT bounds{static_cast<LONG>(m_viewport.X), static_cast<LONG>(m_viewport.Y),
                static_cast<LONG>(m_viewport.X + m_viewport.Width), static_cast<LONG>(m_viewport.Y + m_viewport.Height)};
    if (m_rs[D3DRS_SCISSORTESTENABLE] != 0)
        bounds = {std::max(bounds.left, m_scissor.left), std::max(bounds.top, m_scissor.top),
                  std::min(bounds.right, m_scissor.right), std::min(bounds.bottom, m_scissor.bottom)};
    gl::Enable(GL_SCISSOR_TEST);
    auto clearRect = [&](LONG l, LONG t, LONG r, LONG b) {
        // Cuts each rectangle to the bounds: one from x = 600 to 700 in a 640 wide viewport clears
        // 600 to 640, a width of 40.
        l = std::max(l, bounds.left);
        t = std::max(t, bounds.top);
        r = std::min(r, bounds.right);
        b = std::min(b, bounds.bottom);
        // A rectangle outside the bounds is skipped; its negative width would be an error in
        // glScissor.
        if (l >= r || t >= b)
            return;
        gl::Scissor(l, t, r - l, b - t);
        gl::Clear(mask);
    };
    if (count == 0)
        clearRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    for (DWORD i = 0; i < count; ++i)
        clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    m_rasterDirty = true;
    return D3D_OK;
}

// ---------------------------------------------------------------------------

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m)
{
    if (m == nullptr)
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    // The world matrix has a version of its own, so changing it does not count as a change to the
    // other uniforms.
    if (state == D3DTS_WORLD)
    {
        m_world = *m;
        ++m_transformVersion; // only the matrices change
        return D3D_OK;
    }
    // The view, projection and eight texture matrices share the general uniform version raised
    // below.
    if (state == D3DTS_VIEW)
        m_view = *m;
    else if (state == D3DTS_PROJECTION)
        m_projection = *m;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        m_texMatrix[state - D3DTS_TEXTURE0] = *m;
    else if (static_cast<DWORD>(state) > 256 && static_cast<DWORD>(state) < 512)
        return D3D_OK; // further world matrices: no vertex blending here
    else
        return D3DERR_INVALIDCALL;
    ++m_uniformsVersion;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m)
{
    // The further world matrices that SetTransform accepts and drops cannot be read back; asking
    // for one fails.
    if (m == nullptr)
        return D3DERR_INVALIDCALL;
    if (state == D3DTS_WORLD)
        *m = m_world;
    else if (state == D3DTS_VIEW)
        *m = m_view;
    else if (state == D3DTS_PROJECTION)
        *m = m_projection;
    else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        *m = m_texMatrix[state - D3DTS_TEXTURE0];
    else
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp)
{
    if (vp == nullptr || vp->Width == 0 || vp->Height == 0 || vp->MinZ < 0.0f || vp->MaxZ > 1.0f || vp->MinZ > vp->MaxZ)
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    // With no target bound both sides are 0, so any viewport is refused.
    const UINT tw = m_renderTarget != nullptr ? m_renderTarget->m_width : 0;
    const UINT th = m_renderTarget != nullptr ? m_renderTarget->m_height : 0;
    // Subtracting after the first two tests avoids overflow: X = 600 and Width = 100 on a 640 wide
    // target compares 100 with 40 and is refused.
    if (vp->X >= tw || vp->Y >= th || vp->Width > tw - vp->X || vp->Height > th - vp->Y)
        return D3DERR_INVALIDCALL;
    m_viewport = *vp;
    m_rasterDirty = true;
    ++m_uniformsVersion;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* vp)
{
    if (vp == nullptr)
        return D3DERR_INVALIDCALL;
    *vp = m_viewport;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material)
{
    if (material == nullptr)
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    m_material = *material;
    // Tells the code that sends uniforms that its last values are out of date.
    ++m_uniformsVersion;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material)
{
    if (material == nullptr)
        return D3DERR_INVALIDCALL;
    *material = m_material;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light)
{
    // The range is checked only for lights that have a position; a directional light's is ignored.
    if (light == nullptr || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL ||
        (light->Type != D3DLIGHT_DIRECTIONAL && light->Range < 0.0f))
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    // Lights are kept by index in a map, so the numbers may have gaps. Setting one again replaces
    // it and does not enable it.
    m_lights[index] = *light;
    ++m_uniformsVersion;
    m_programDirty = true;
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light)
{
    auto it = m_lights.find(index);
    // An index that was never set or enabled has no light to return.
    if (light == nullptr || it == m_lights.end())
        return D3DERR_INVALIDCALL;
    *light = it->second;
    return D3D_OK;
}

// Adds an index to the list of enabled lights or takes it out. Enabling one twice, or disabling
// one that is off, leaves the list unchanged.
HRESULT Device::LightEnable(DWORD index, BOOL enable)
{
    StateCall g(*this);
    // The default light is made even when the call disables the index, so GetLight finds it
    // afterwards.
    if (m_lights.find(index) == m_lights.end())
    {
        // Direct3D makes a default (white, directional along +z) light for an unset index.
        D3DLIGHT9 l{};
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        l.Direction = {0.0f, 0.0f, 1.0f};
        m_lights[index] = l;
    }
    auto it = std::find(m_enabledLights.begin(), m_enabledLights.end(), index);
    if (enable && it == m_enabledLights.end())
    {
        // At most eight lights are on at once; a ninth is refused until another is turned off.
        if (m_enabledLights.size() >= 8)
            return D3DERR_INVALIDCALL;
        m_enabledLights.push_back(index);
    }
    else if (!enable && it != m_enabledLights.end())
        m_enabledLights.erase(it);
    ++m_uniformsVersion;
    m_programDirty = true;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // The cast to an unsigned type makes a negative value large, so one test covers both ends of
    // the array.
    if (static_cast<DWORD>(state) >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    // Setting the same value again is common and costs nothing: no flag is raised.
    if (m_rs[state] == value)
        return D3D_OK;
    m_rs[state] = value;
    // States are not sorted by what they affect; a change to any one marks raster state, program
    // and uniforms alike.
    m_rasterDirty = m_programDirty = true;
    ++m_uniformsVersion;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (static_cast<DWORD>(state) >= D3DRS_COUNT || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = m_rs[state];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** pp)
{
    if (stage >= 16 || pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = m_textures[stage];
    // The caller gets a reference of its own when a texture is bound; an empty stage gives null
    // and still succeeds.
    if (*pp != nullptr)
        (*pp)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= 16)
        return D3DERR_INVALIDCALL;
    // A texture that cannot be bound is refused here and the stage keeps what it had.
    if (texture != nullptr && !static_cast<Texture*>(texture)->Bindable())
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    if (m_textures[stage] == texture)
        return D3D_OK;
    // Only going from no texture to one, or back, can call for another program. Swapping one
    // texture for another does not.
    if ((m_textures[stage] == nullptr) != (texture == nullptr))
        m_programDirty = true;
    Hold(m_textures[stage], texture);
    m_bound.valid = m_bound.valid; // attribute layout unaffected
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage >= 8 || static_cast<DWORD>(type) >= D3DTSS_COUNT || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = m_tss[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= 8 || static_cast<DWORD>(type) >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    // These states take part in choosing the program, so an unchanged value must not mark it dirty
    // for nothing.
    if (m_tss[stage][type] != value)
    {
        m_tss[stage][type] = value;
        m_programDirty = true;
        ++m_uniformsVersion;
    }
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (sampler >= 16 || static_cast<DWORD>(type) >= D3DSAMP_COUNT || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = m_samp[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= 16 || static_cast<DWORD>(type) >= D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    // Raises neither a dirty flag nor a version, so no other code here learns of the change except
    // by reading m_samp.
    m_samp[sampler][type] = value;
    return D3D_OK;
}

// No paletted formats here (P8 textures are refused), so palettes are kept and not used.
HRESULT Device::SetPaletteEntries(UINT number, const PALETTEENTRY* entries)
{
    if (entries == nullptr || number > 0xFFFF)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::SetCurrentTexturePalette(UINT number)
{
    return number > 0xFFFF ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect)
{
    // Only reversed edges are refused. An empty rectangle is valid and lets nothing through.
    if (rect == nullptr || rect->left > rect->right || rect->top > rect->bottom)
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    m_scissor = *rect;
    m_rasterDirty = true;
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect)
{
    if (rect == nullptr)
        return D3DERR_INVALIDCALL;
    *rect = m_scissor;
    return D3D_OK;
}

// ---------------------------------------------------------------------------

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** pp)
{
    if (pp == nullptr || elements == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    std::vector<D3DVERTEXELEMENT9> list;
    // The list ends at the element whose stream is 0xFF. That end mark is not copied into the
    // declaration.
    for (UINT i = 0; elements[i].Stream != 0xFF; ++i)
    {
        const D3DVERTEXELEMENT9& e = elements[i];
        // The index test also stops a list that has no end mark. Offsets must be multiples of
        // four, and only streams 0 to 3 exist.
        if (i >= MAXD3DDECLLENGTH || e.Stream >= 4 || e.Type > D3DDECLTYPE_USHORT4N || e.Usage > D3DDECLUSAGE_SAMPLE ||
            e.UsageIndex > 15 || (e.Offset & 3) != 0)
            return D3DERR_INVALIDCALL;
        list.push_back(e);
    }
    *pp = new VertexDeclaration(std::move(list));
    return D3D_OK;
}

// Replaces any vertex format set through SetFVF, so GetFVF then returns 0.
HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl)
{
    StateCall g(*this);
    Hold(m_declaration, static_cast<VertexDeclaration*>(decl));
    m_fvf = 0;
    m_programDirty = true;
    // The attribute layout was set up for the old declaration and has to be built again.
    m_bound.valid = false;
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** pp)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = m_declaration;
    if (m_declaration != nullptr)
        m_declaration->AddRef();
    return D3D_OK;
}

// Turns a vertex format code into a declaration and binds that, so both ways of describing
// vertices end in m_declaration.
HRESULT Device::SetFVF(DWORD fvf)
{
    StateCall g(*this);
    if (fvf == 0)
        return D3D_OK; // the driver's way of saying "the declaration stands"
    m_fvf = fvf;
    // Each code is translated once. The cache keeps its declaration until the device is destroyed,
    // so switching between formats creates nothing new.
    auto it = m_fvfDeclarations.find(fvf);
    if (it == m_fvfDeclarations.end())
    {
        UINT stride = 0;
        it = m_fvfDeclarations.emplace(fvf, new VertexDeclaration(FvfElements(fvf, stride))).first;
    }
    Hold(m_declaration, it->second);
    m_programDirty = true;
    m_bound.valid = false;
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf)
{
    if (fvf == nullptr)
        return D3DERR_INVALIDCALL;
    *fvf = m_fvf;
    return D3D_OK;
}

HRESULT Device::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** pp)
{
    if (pp == nullptr || function == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    auto* vs = new VertexShader();
    std::string error;
    // The shader is translated when it is created, so bad code fails here and not at the first
    // draw. The half-made object is released and the caller's pointer stays null.
    if (!TranslateVertexShader(function, *vs, error))
    {
        vs->Release();
        return D3DERR_INVALIDCALL;
    }
    // The counter is static, so numbers are unique among the vertex shaders of all devices, and it
    // starts at 1. It is atomic because no device guard is taken here.
    static std::atomic<UINT> s_next{1};
    vs->m_id = s_next++;
    *pp = vs;
    return D3D_OK;
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader)
{
    StateCall g(*this);
    // Binding the shader already in place changes nothing. A new one also calls for the attribute
    // layout to be set up again.
    if (m_vs != shader)
    {
        Hold(m_vs, static_cast<VertexShader*>(shader));
        m_programDirty = true;
        m_bound.valid = false;
    }
    return D3D_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** pp)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = m_vs;
    if (m_vs != nullptr)
        m_vs->AddRef();
    return D3D_OK;
}

HRESULT Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count)
{
    // Registers 0 to 255 exist. Written as a subtraction the test cannot overflow: start 250 with
    // count 10 compares 10 with 6 and is refused.
    if (data == nullptr || start >= 256 || count > 256 - start)
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    // A register is four floats, or 16 bytes, so a count of 3 copies 48 bytes.
    std::memcpy(m_vsConst[start], data, count * 16u);
    ++m_uniformsVersion;
    return D3D_OK;
}

HRESULT Device::GetVertexShaderConstantF(UINT start, float* data, UINT count)
{
    if (data == nullptr || start >= 256 || count > 256 - start)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, m_vsConst[start], count * 16u);
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    // A stride must fit in 0 to 255, and an offset makes no sense for a bound buffer with stride
    // 0. A null buffer empties the stream.
    if (stream >= 4 || stride > 255 || (buffer != nullptr && stride == 0 && offset != 0))
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    Hold(m_streams[stream].buffer, static_cast<VertexBuffer*>(buffer));
    m_streams[stream].offset = offset;
    m_streams[stream].stride = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** pp, UINT* offset, UINT* stride)
{
    if (stream >= 4 || pp == nullptr || offset == nullptr || stride == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = m_streams[stream].buffer;
    // The buffer comes with a reference for the caller; an empty stream returns null along with
    // the offset and stride last set.
    if (*pp != nullptr)
        (*pp)->AddRef();
    *offset = m_streams[stream].offset;
    *stride = m_streams[stream].stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indices)
{
    StateCall g(*this);
    // Null unbinds the index buffer.
    Hold(m_indices, static_cast<IndexBuffer*>(indices));
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** pp)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = m_indices;
    if (m_indices != nullptr)
        m_indices->AddRef();
    return D3D_OK;
}

HRESULT Device::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** pp)
{
    if (pp == nullptr || function == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = nullptr;
    auto* ps = new PixelShader();
    std::string error;
    // Works as for vertex shaders: translated at once, and released again if that fails.
    if (!TranslatePixelShader(function, *ps, error))
    {
        ps->Release();
        return D3DERR_INVALIDCALL;
    }
    // A separate count from that of the vertex shaders, so a pixel shader and a vertex shader may
    // carry the same number.
    static std::atomic<UINT> s_next{1};
    ps->m_id = s_next++;
    *pp = ps;
    return D3D_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader)
{
    StateCall g(*this);
    if (m_ps != shader)
    {
        Hold(m_ps, static_cast<PixelShader*>(shader));
        // Unlike a new vertex shader, this leaves the attribute layout valid, since a pixel shader
        // reads no vertex data directly.
        m_programDirty = true;
    }
    return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** pp)
{
    if (pp == nullptr)
        return D3DERR_INVALIDCALL;
    *pp = m_ps;
    if (m_ps != nullptr)
        m_ps->AddRef();
    return D3D_OK;
}

HRESULT Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count)
{
    // Pixel shaders have eight constant registers, against 256 for vertex shaders.
    if (data == nullptr || start >= 8 || count > 8 - start)
        return D3DERR_INVALIDCALL;
    StateCall g(*this);
    std::memcpy(m_psConst[start], data, count * 16u);
    ++m_uniformsVersion;
    return D3D_OK;
}

HRESULT Device::GetPixelShaderConstantF(UINT start, float* data, UINT count)
{
    if (data == nullptr || start >= 8 || count > 8 - start)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, m_psConst[start], count * 16u);
    return D3D_OK;
}

HRESULT Device::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** pp)
{
    // The type is checked before the pointer, so a program can pass null just to ask whether a
    // query type is supported.
    if (type != D3DQUERYTYPE_OCCLUSION && type != D3DQUERYTYPE_EVENT)
        return D3DERR_NOTAVAILABLE;
    if (pp == nullptr)
        return D3D_OK; // the support test: no object asked for
    DeviceCall g(*this);
    *pp = new Query(this, type);
    return D3D_OK;
}
} // namespace d3d

// Turns sharing of one device between threads on or off. An object that is not this kind of device
// is ignored.
void D3D9_ShareDeviceBetweenThreads(IDirect3DDevice9* device, bool on)
{
    auto* d = dynamic_cast<d3d::Device*>(device);
    if (d == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> g(d->m_lock);
    d->m_shared = on;
    // The calling thread may still have the context current from earlier work, which would keep
    // another thread from taking it. Inside a device call it is left in place, as that call still
    // needs it.
    if (on && d->m_callDepth == 0)
        d->ReleaseCurrent();
}

// Sets both callbacks for all devices. Null for the first draws every frame, and null for the
// second reports none.
void D3D9_SetFrameFilter(bool (*wanted)(), void (*drawn)())
{
    d3d::g_frameWanted = wanted;
    d3d::g_frameDrawn = drawn;
}

// Tells whether the last Present that got through showed a picture or the filter had turned the
// frame down. A Present that failed leaves the answer unchanged.
bool D3D9_LastFrameDrawn()
{
    return d3d::g_lastFrameDrawn;
}
