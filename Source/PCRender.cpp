/*
 * Creates the Direct3D 9 device, keeps it running through lost devices and changes of display
 * mode, and sets the state that drawing starts from. The present parameters in m_st_Present are
 * the shared centre: Create and ApplyDisplayMode fill them from the video settings, and
 * ResetDevice hands them to Direct3D. Whatever depends on the device is released before a reset
 * and bound again after it, in a fixed order. A scene is left open after Create, and the paths
 * that reset the device open a new one. The constructor also gives the settings manager its hooks,
 * which is how a changed option reaches the device.
 */
#include "PCRender.h"

#include <cmath>
#include <cstring>

#include "GameSettingsMgr.h"
#include "PCDriverObjects.h"
#include "PCInputManager.h"
#include "PCDynVertexBufferMgr.h"
#include "PCLog.h"
#include "PCRenderStateCache.h"
#include "PCStream.h"
#include "PCVertexShaderState.h"
#include "VertexShaderMgr.h"
#include "Win32.h"
#include "PCStaticInit.h"

namespace
{
constexpr UINT c_ul_CreateVersion = 31;

// Hooks the settings call when the video options change.
bool HasDevice()
{
    return PCRender::Get().GetDevice() != nullptr;
}
void GammaHook(float brightness)
{
    PCRender::Get().SetGammaRamp(brightness);
}
int32_t DisplayModeHook()
{
    return PCRender::Get().ApplyDisplayMode();
}
uint32_t DisplayFormatHook()
{
    return PCRender::Get().GetBackBufferFormat();
}

// Writes straight to the device without telling PCRenderStateCache, so the cache must be
// invalidated afterwards, as ApplyDefaultStates does.
void SetStates(IDirect3DDevice9* d, std::initializer_list<std::pair<D3DRENDERSTATETYPE, DWORD>> states)
{
    for (const auto& s : states)
        d->SetRenderState(s.first, s.second);
}

// Direct3D 9 takes float render states as the raw bits in a DWORD: 1.0f goes in as 0x3F800000,
// where a plain cast would pass 1.
DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}
} // namespace

PCRender& PCRender::Get()
{
    return PCStaticObject<PCRender, PCStatic_Render, false>::Get();
}

namespace
{
// Made before the program's entry, so the settings find the driver's hooks.
const bool s_b_Made = (PCRender::Get(), true);
} // namespace

PCRender::PCRender()
{
    // These structures have no initialisers of their own, so they are zeroed before the fixed
    // present parameters go in. Size, window and interval follow in Create.
    std::memset(&m_st_Caps, 0, sizeof m_st_Caps);
    std::memset(&m_st_Present, 0, sizeof m_st_Present);
    std::memset(&m_st_Viewport, 0, sizeof m_st_Viewport);
    m_st_Present.BackBufferFormat = D3DFMT_A8R8G8B8;
    m_st_Present.BackBufferCount = 1;
    m_st_Present.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_st_Present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_st_Present.EnableAutoDepthStencil = TRUE;
    m_st_Present.AutoDepthStencilFormat = D3DFMT_D24S8;
    GameSettingsHooks& h = GameSettingsMgr::Get().Hooks();
    h.pfnb_HasDevice = HasDevice;
    h.pfnv_SetGammaRamp = GammaHook;
    h.pfnl_ApplyDisplayMode = DisplayModeHook;
    h.pfnul_DisplayFormat = DisplayFormatHook;
}

void PCRender_ReportError(const char* method, const char* call, HRESULT result)
{
    PCLog_Printf("[D3DError] %s() - Call to %s() failed [%s]\n", method, call, DXGetErrorString9(result));
}

// Reads m_st_Present.Windowed, so a caller must set that field first. In a window the effect
// switch has no influence.
DWORD PCRender::PresentInterval() const
{
    if (m_st_Present.Windowed)
        return D3DPRESENT_INTERVAL_DEFAULT;
    return GameSettingsMgr::Get().GetEffectSwitch(c_l_EffectImmediatePresent) ? D3DPRESENT_INTERVAL_IMMEDIATE
                                                                                : D3DPRESENT_INTERVAL_ONE;
}

HRESULT PCRender::Create(HWND window)
{
    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    const PCVideoSettings& video = settings.GetVideoSettings();
    m_st_Present.BackBufferWidth = video.ul_Width;
    m_st_Present.BackBufferHeight = video.ul_Height;
    m_b_FullScreen = video.ul_FullScreen != 0;
    m_st_Present.Windowed = m_b_FullScreen ? FALSE : TRUE;
    m_st_Present.FullScreen_RefreshRateInHz = 0;
    m_st_Present.PresentationInterval = PresentInterval();
    m_st_Present.hDeviceWindow = window;

    m_pst_D3D = Direct3DCreate9(c_ul_CreateVersion);
    if (m_pst_D3D == nullptr)
        return E_FAIL;
    // FPU_PRESERVE keeps Direct3D from lowering the calling thread's floating-point precision,
    // which would change double arithmetic elsewhere in the program.
    DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;
    if (settings.GetCapabilityBits() & c_ul_CapPureDevice)
        flags |= D3DCREATE_PUREDEVICE;
    HRESULT hr = E_FAIL;
    // The first adapter that yields a device ends the loop. If none does, hr holds the last
    // failure for the log, or E_FAIL when there are no adapters at all.
    for (UINT a = 0; a < m_pst_D3D->GetAdapterCount() && m_pst_Device == nullptr; ++a)
    {
        hr = m_pst_D3D->CreateDevice(a, D3DDEVTYPE_HAL, window, flags, &m_st_Present, &m_pst_Device);
        if (FAILED(hr))
            m_pst_Device = nullptr;
    }
    if (m_pst_Device == nullptr)
    {
        PCRender_ReportError("PCRender::Create", "IDirect3D9::CreateDevice", hr);
        Release();
        return E_FAIL;
    }
    // The wrapper comes in before anything is fetched from the device, so the surfaces and buffers
    // below are all obtained through it.
    if (m_pfn_Wrapper)
        m_pst_Device = m_pfn_Wrapper(m_pst_Device);
    m_h_FocusWindow = window;
    m_pst_Device->GetDeviceCaps(&m_st_Caps);
    LogDeviceInfo();
    // Zero means that no adapter identifier could be read, and the device is then given up. The
    // result is only a success flag; the capability word itself is in m_ul_Caps.
    if ((ComputeCapabilities() & 0xFF) == 0)
    {
        Release();
        return E_FAIL;
    }
    AcquireSurfaces();
    CreateImmediateBuffer();
    InputManagerPC::Get().Hooks().pfnv_SaveScreenshot = [] { PCRender::Get().SaveBackBufferToFile(); };
    InputManagerPC::CenterPointer(GetScreenWidth(), GetScreenHeight());
    SetGammaRamp(m_f_Brightness);
    m_pst_Device->BeginScene();
    ApplyDefaultStates();
    return 0;
}

// Both getters add a reference, which ReleaseSurfaces gives back. The old pointers are
// overwritten, so they must have been released before this is called. A missing depth surface is
// only logged; the result speaks for the back buffer alone.
bool PCRender::AcquireSurfaces()
{
    HRESULT hr = m_pst_Device->GetDepthStencilSurface(&m_pst_DepthStencil);
    if (FAILED(hr))
        PCRender_ReportError("PCRender::Create", "IDirect3DDevice9::GetDepthStencilSurface", hr);
    hr = m_pst_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &m_pst_BackBuffer);
    if (FAILED(hr))
        PCRender_ReportError("PCRender::Create", "IDirect3DDevice9::GetBackBuffer", hr);
    return m_pst_BackBuffer != nullptr;
}

void PCRender::ReleaseSurfaces()
{
    if (m_pst_BackBuffer)
        m_pst_BackBuffer->Release();
    if (m_pst_DepthStencil)
        m_pst_DepthStencil->Release();
    m_pst_BackBuffer = m_pst_DepthStencil = nullptr;
}

// The immediate buffer is the shared dynamic buffer of its format; the
// buffer manager takes care of it around resets.
void PCRender::CreateImmediateBuffer()
{
    PCDynVertexBufferMgr::SetDevice(m_pst_Device);
    // Asked for once only: after a reset the pointer is still set and the same buffer is used
    // again. Its full size is 45000 * 36 = 1620000 bytes.
    if (!m_pst_Immediate)
        m_pst_Immediate =
            PCDynVertexBufferMgr::GetDynamicBuffer(c_ul_ImmediateVertices, c_ul_ImmediateStride, c_ul_ImmediateFVF);
}

void PCRender::ReleaseImmediateBuffer()
{
    // After the manager's close the buffer is gone with everything else.
    if (m_pst_Immediate && PCDynVertexBufferMgr::IsBound())
        m_pst_Immediate->ReleaseRef();
    m_pst_Immediate = nullptr;
}

// Draws the vertices last written to the immediate buffer. They are flushed first, and GetStart
// gives the vertex where they begin, so the stream offset stays 0. The vertex format or shader
// must already be set, as only the stream is bound here.
void PCRender::DrawImmediate(D3DPRIMITIVETYPE type, UINT primitives)
{
    if (!m_pst_Device || !m_pst_Immediate)
        return;
    m_pst_Immediate->Flush();
    m_pst_Device->SetStreamSource(0, m_pst_Immediate->GetBuffer(), 0, c_ul_ImmediateStride);
    const HRESULT hr = m_pst_Device->DrawPrimitive(type, m_pst_Immediate->GetStart(), primitives);
    if (FAILED(hr))
        PCRender_ReportError("PCRender::DrawImmediate", "IDirect3DDevice9::DrawPrimitive", hr);
}

// The scene is closed and everything taken from the device is let go before the device itself, and
// the device before the Direct3D object. The pointers end up null, which is what the other methods
// test, so a second call does nothing.
void PCRender::Release()
{
    if (m_pst_Device)
        m_pst_Device->EndScene();
    ReleaseImmediateBuffer();
    ReleaseSurfaces();
    if (m_pst_Device)
        m_pst_Device->Release();
    if (m_pst_D3D)
        m_pst_D3D->Release();
    m_pst_Device = nullptr;
    m_pst_D3D = nullptr;
}

void PCRender::RestoreBackBuffer()
{
    if (!m_pst_Device)
        return;
    m_pst_Device->SetRenderTarget(0, m_pst_BackBuffer);
    m_pst_Device->SetDepthStencilSurface(m_pst_DepthStencil);
}

void PCRender::SetViewport(const D3DVIEWPORT9* viewport, bool remember)
{
    // A null viewport selects the remembered one. A new one is stored before the device check, so
    // it is kept even while there is no device.
    if (viewport == nullptr)
        viewport = &m_st_Viewport;
    else if (remember)
        m_st_Viewport = *viewport;
    if (!m_pst_Device)
        return;
    const HRESULT hr = m_pst_Device->SetViewport(viewport);
    if (FAILED(hr))
        PCRender_ReportError("PCRender::SetViewport", "IDirect3DDevice9::SetViewport", hr);
}

void PCRender::ApplyDefaultStates()
{
    IDirect3DDevice9* d = m_pst_Device;
    if (!d)
        return;
    // With the forced vertex-shader fog capability table fog is switched off, so that the fog
    // factor comes from the vertices; otherwise the device computes linear fog from 0 to 1.
    const bool vsFog = (GameSettingsMgr::Get().GetCapabilityBits() & c_ul_CapForceVSFog) != 0;
    SetStates(d, {{D3DRS_LIGHTING, 0},
                  {D3DRS_DITHERENABLE, 1},
                  {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                  {D3DRS_SLOPESCALEDEPTHBIAS, 0},
                  {D3DRS_DEPTHBIAS, 0},
                  {D3DRS_FOGSTART, FloatBits(0.0f)},
                  {D3DRS_FOGEND, FloatBits(1.0f)},
                  {D3DRS_FOGTABLEMODE, vsFog ? D3DFOG_NONE : D3DFOG_LINEAR},
                  {D3DRS_CULLMODE, D3DCULL_NONE}});
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // MODULATE2X doubles the product of texture and vertex colour, so a vertex colour of one half
    // leaves the texture as it is: 0.8 * 0.5 * 2 = 0.8. Alpha below uses the plain product.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Five registers from c12: an identity matrix in c12 to c15, then the values 0, 1, 0.5 and 2
    // in c16.
    const float constants[5][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 1, 0.5f, 2}};
    d->SetVertexShaderConstantF(12, &constants[0][0], 5);
    // Must come before the viewport, because SetRenderTarget resets the viewport to the whole
    // target.
    RestoreBackBuffer();
    const D3DVIEWPORT9 full = {0, 0, GetScreenWidth(), GetScreenHeight(), 0.0f, 1.0f};
    SetViewport(&full, true);
    SetStates(d, {{D3DRS_POINTSPRITEENABLE, 1}, {D3DRS_POINTSIZE_MIN, FloatBits(0.0f)},
                  {D3DRS_POINTSIZE_MAX, FloatBits(100.0f)}});
    // These states went past the cache.
    PCRenderStateCache::Invalidate();
}

bool PCRender::HandleLostDevice()
{
    // A device that is still lost reports another code and is left alone; only one that is ready
    // to be reset goes on.
    if (!m_pst_Device || m_pst_Device->TestCooperativeLevel() != D3DERR_DEVICENOTRESET)
        return false;
    ResetDevice();
    // ResetDevice may have released the device, so the pointer is tested again before a scene is
    // opened.
    if (m_pst_Device)
        m_pst_Device->BeginScene();
    return true;
}

void PCRender::ResetDevice()
{
    if (!m_pst_Device)
        return;
    // Reset fails while the back buffer, the depth surface or any other default-pool resource is
    // still referenced, so all the holders let go first.
    ReleaseSurfaces();
    PCDynVertexBufferMgr::OnLostDevice();
    PCAfterEffects_Release();
    PCStream::Release();
    VertexShaderMgr::Release();
    PixelShaderSet::Release();
    PCWaterRenderer_Release();
    PCHaloOcclusionMgr::Release();
    PCTextureMgr::Get().OnLostDevice();

    HRESULT hr = m_pst_Device->Reset(&m_st_Present);
    if (FAILED(hr))
    {
        PCRender_ReportError("PCRender::ResetDevice", "IDirect3DDevice9::Reset", hr);
        // The device pointer is kept here, so a later HandleLostDevice can try the reset again.
        return;
    }
    m_pst_Device->GetDeviceCaps(&m_st_Caps);
    LogDeviceInfo();
    if ((ComputeCapabilities() & 0xFF) == 0)
    {
        Release();
        return;
    }
    // The surfaces must be fetched before ApplyDefaultStates further down, which sets them as
    // render target and depth buffer.
    AcquireSurfaces();

    PCStream::Init(m_pst_Device);
    VertexShaderMgr::Init(m_pst_Device);
    PixelShaderSet::Init(m_pst_Device);
    PCTextureMgr::Get().OnResetDevice();
    PCVertexShaderState::SetDevice(m_pst_Device);
    PCWaterRenderer_Bind(m_pst_Device);
    PCHaloOcclusionMgr::Bind(m_pst_Device);
    ShadowMgr_Bind(m_pst_Device);
    PCDynVertexBufferMgr::OnResetDevice();
    PCAfterEffects_Restore();
    // Reset puts the device's states back to Direct3D's defaults, so the driver's own have to be
    // set again, and the gamma ramp after them.
    ApplyDefaultStates();
    SetGammaRamp(m_f_Brightness);
    InputManagerPC::CenterPointer(GetScreenWidth(), GetScreenHeight());
    PCMovie_RestoreDeviceObjects();
    PCLog_Printf("\nDevice reset succeeded\n\n");
}

HRESULT PCRender::ApplyDisplayMode()
{
    if (!m_pst_Device)
        return 0;
    const PCVideoSettings& v = GameSettingsMgr::Get().GetVideoSettings();
    const bool full = v.ul_FullScreen != 0;
    // The interval matters only when the display was fullscreen and stays so. Switching between
    // window and fullscreen already shows in the comparison with m_b_FullScreen.
    const bool intervalChanged = full && !m_st_Present.Windowed && PresentInterval() != m_st_Present.PresentationInterval;
    if (v.ul_Width == m_st_Present.BackBufferWidth && v.ul_Height == m_st_Present.BackBufferHeight &&
        v.ul_Depth == m_ul_BitDepth && full == m_b_FullScreen && !intervalChanged)
        return 0;
    m_st_Present.BackBufferWidth = v.ul_Width;
    m_st_Present.BackBufferHeight = v.ul_Height;
    m_b_FullScreen = full;
    m_st_Present.Windowed = full ? FALSE : TRUE;
    m_st_Present.FullScreen_RefreshRateInHz = 0;
    // Windowed has just been updated above, and PresentInterval depends on it.
    m_st_Present.PresentationInterval = PresentInterval();
    if (m_h_FocusWindow)
        SetWindowLongPtrA(m_h_FocusWindow, GWL_STYLE, full ? 0x90000000 : 0x10C00000);
    m_ul_BitDepth = v.ul_Depth;
    // Only a depth of exactly 16 selects the 16-bit format; every other value gives the 32-bit
    // one.
    m_st_Present.BackBufferFormat = v.ul_Depth == 16 ? D3DFMT_R5G6B5 : D3DFMT_A8R8G8B8;
    // The open scene is closed before the reset; the last line opens the next one, if a device is
    // left.
    m_pst_Device->EndScene();
    ResetDevice();
    const D3DVIEWPORT9 full_vp = {0, 0, v.ul_Width, v.ul_Height, 0.0f, 1.0f};
    SetViewport(&full_vp, true);
    return m_pst_Device ? m_pst_Device->BeginScene() : E_FAIL;
}

void PCRender::SetGammaRamp(float brightness)
{
    if (!(GameSettingsMgr::Get().GetCapabilityBits() & c_ul_CapFullscreenGamma))
        return;
    // Written as a negated range test so that a NaN is caught too: it fails both comparisons and
    // becomes 1.
    if (!(brightness >= 0.0f && brightness <= 1.0f))
        brightness = brightness < 0.0f ? 0.0f : 1.0f;
    D3DGAMMARAMP ramp;
    // At brightness 0 the scale is 255 and the ramp ends at 255 * 255 = 65025. At 1 it is about
    // 420.4, so entries from 156 up are held at 65535; without that limit they would overflow the
    // 16-bit WORD.
    const double scale = 255.0 * std::exp(brightness / 2.0);
    for (int i = 0; i < 256; ++i)
    {
        const double v = i * scale;
        const WORD w = static_cast<WORD>(v > 65535.0 ? 65535.0 : v);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = w;
    }
    if (m_pst_Device)
        m_pst_Device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    // Kept even without a device, so Create and ResetDevice can apply it later. Without the gamma
    // capability the method returns early and the old value stays.
    m_f_Brightness = brightness;
}
