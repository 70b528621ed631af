// The entry points the graphics library reaches the device through.
#include "PCGraphics.h"

#include <cmath>
#include <cstring>

#include "GameSettingsMgr.h"
#include "LGTstruct.h"
#include "LIGHTvertex.h"
#include "Math/MATHmatrix.h"
#include "PCDriverObjects.h"
#include "PCDynVertexBufferMgr.h"
#include "PCLog.h"
#include "PCRender.h"
#include "PCRenderStateCache.h"
#include "PCStream.h"
#include "PCVertexShaderState.h"
#include "TEXfile.h"
#include "TEXlist.h"
#include "VertexShaderMgr.h"
#include "VIEWcamera.h"

namespace
{
// Implements the calls the graphics library makes on the device, and DISP_SetupDriverTable enters
// them in the display's driver table. Many only pass their arguments on to the renderer, the
// texture manager or the cached render and vertex-shader states; the larger ones handle startup,
// shutdown, the camera's viewport and projection, requests and render targets. Xbox_l_Init has to
// succeed before drawing, since it creates the device, hands it to the managers and sets
// DISP_gpst_Current, which Xbox_v_SetCamera needs. Table entries with nothing to do get small
// stubs.
int32_t DRV_Zero()
{
    return 0;
}
void DRV_Nothing() {}
int32_t DRV_Reattach(void*, DISP_tdst_DisplayData*)
{
    return 0;
}
int32_t DRV_TexInit(DISP_tdst_DisplayData*, int32_t, int32_t)
{
    return 0;
}
int32_t DRV_LoadTextureZero(DISP_tdst_DisplayData*, TEX_tdst_TextureRecord*, TEX_tdst_Image*, int32_t)
{
    return 0;
}
void DRV_LightSet(void*) {}
} // namespace

int32_t Xbox_l_Init(void* window, DISP_tdst_DisplayData* display)
{
    DISP_gpst_Current = display;
    PCRender& r = PCRender::Get();
    // The managers below need a live device, so a failure leaves here with the HRESULT before one
    // of them is bound.
    const HRESULT hr = r.Create(static_cast<HWND>(window));
    if (FAILED(hr))
        return hr;
    IDirect3DDevice9* d = r.GetDevice();
    PCStream::Init(d);
    PCAfterEffects_Bind(d);
    PCRenderStateCache::Init(d);
    VertexShaderMgr::Init(d);
    PCTextureMgr::Get().Init(d, 500, 150);
    PixelShaderSet::Init(d);
    PCVertexShaderState::Init(d);
    PCDynVertexBufferMgr::SetDevice(d);
    PCWaterRenderer_Bind(d);
    PCHaloOcclusionMgr::Bind(d);
    PCGlowMaskRecorder::Bind(d);
    ShadowMgr_Bind(d);
    PCVideoDisplay_SetHooks();
    // The managers above set device states and textures directly.
    PCRenderStateCache::Invalidate();
    r.RestoreBackBuffer();
    r.SetViewport(nullptr, false);
    return 0;
}

// Shuts down in dependency order: the owners of device objects let go first, then the renderer
// releases the device, and last the state caches get a null device.
int32_t Xbox_l_Close(DISP_tdst_DisplayData*)
{
    PCVideoDisplay_Release();
    PCAfterEffects_Release();
    PCStream::Release();
    PCDynVertexBufferMgr::Close();
    PCTextureMgr::Get().Close();
    PixelShaderSet::Close();
    VertexShaderMgr::Release();
    PCWaterRenderer_Release();
    PCHaloOcclusionMgr::Release();
    PCRender::Get().Release();
    // The device is gone: nothing may reach it through the cached objects.
    PCRenderStateCache::Init(nullptr);
    PCVertexShaderState::SetDevice(nullptr);
    PCStream::Init(nullptr);
    return 0;
}

int32_t Xbox_l_Clear(uint32_t flags, uint32_t colour)
{
    IDirect3DDevice9* d = PCRender::Get().GetDevice();
    if (!d)
        return 0;
    // Other flag bits are dropped, stencil among them: 7 becomes 3, target and depth. Depth is
    // cleared to 1.0, the far end.
    const DWORD what = flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    return d->Clear(0, nullptr, what, PCRender_SwapRedBlue(colour), 1.0f, 0);
}

// Ends the frame and opens the next scene at once, so that later draws already fall between
// BeginScene and EndScene. The dynamic vertex buffers are rewound only after Present, when the
// frame's draws have been issued.
void Xbox_v_Flip()
{
    PCRender& r = PCRender::Get();
    IDirect3DDevice9* d = r.GetDevice();
    if (!d)
        return;
    PCRenderStateCache::Invalidate();
    d->EndScene();
    // A failed Present, as with a lost device, does not count as a shown frame.
    if (SUCCEEDED(d->Present(nullptr, nullptr, nullptr, nullptr)))
        r.CountShownFrame();
    d->BeginScene();
    r.HandleLostDevice();
    PCDynVertexBufferMgr::RewindDynamicBuffers();
    PCDynVertexBufferMgr::EndFrame(false);
}

int32_t Xbox_l_SetWorldMatrix(const MATH_tdst_Matrix* matrix)
{
    MATH_tdst_Matrix baked;
    MATH_BakeScale(&baked, matrix);
    PCVertexShaderState::SetWorldMatrix(&baked);
    return 0;
}

// Fits a picture of the wanted aspect into W by H, places the camera's viewport inside it and
// builds the matching projection. It also writes the resulting position back into the camera.
void PCGraphics_CameraProjection(const DISP_tdst_Viewport& display, VIEW_tdst_Camera* camera, uint32_t W, uint32_t H,
                                 D3DVIEWPORT9* viewport, MATH_tdst_Matrix* projection)
{
    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    // Height over width: in modes 1 to 6 it comes from the screen, 0.75 for 800 by 600, otherwise
    // from the display's own factor.
    const float r = display.l_AspectMode >= 1 && display.l_AspectMode <= 6 ? fh / fw : display.f_AspectFactor;
    const float A = display.f_PixelAspect * camera->f_CameraAspect * r;
    const uint32_t flags = display.ul_Flags;
    const bool shrink = (flags & VIEW_C_FitShrink) != 0, grow = (flags & VIEW_C_FitGrow) != 0;
    const bool byHeight = (flags & VIEW_C_FitHeight) != 0;
    int32_t X, Y;
    const int32_t iw = static_cast<int32_t>(W), ih = static_cast<int32_t>(H);
    if (byHeight)
    {
        // The height is kept and the width follows: at 800 by 600 with A = 0.5, X is 1200. With
        // shrink set, X falls back to 800 and Y becomes 400.
        X = static_cast<int32_t>(fh / A);
        Y = ih;
        if ((shrink && X > iw) || (grow && X < iw))
        {
            X = iw;
            const int32_t y = static_cast<int32_t>(fw * A);
            Y = y < ih ? y : ih;
        }
    }
    else
    {
        X = iw;
        // The width is kept and the height follows: at 800 by 600 with A = 0.5, Y is 400, which
        // leaves 100 rows free above and below. With grow set, Y becomes 600 and X 1200 instead.
        Y = static_cast<int32_t>(fw * A);
        if ((shrink && Y > ih) || (grow && Y < ih))
        {
            X = static_cast<int32_t>(fh / A);
            Y = ih;
        }
        else if (Y > ih)
            Y = ih;
    }
    // The library hands the offsets over in pixels of the screen.
    float ox = W ? static_cast<float>(camera->l_ViewportX) / fw : 0.0f;
    // A screen size of zero gives offset 0 rather than a division by zero.
    float oy = H ? static_cast<float>(camera->l_ViewportY) / fh : 0.0f;
    float sx = camera->f_ViewportWidth, sy = camera->f_ViewportHeight;
    // A width of zero selects the whole fitted picture; the height and the offsets are then
    // ignored.
    if (sx == 0.0f)
    {
        sx = sy = 1.0f;
        ox = oy = 0.0f;
    }
    // The offset is a share of the fitted picture, counted from its centred corner. With H = 600,
    // Y = 400 and an incoming offset of 150, oy is 0.25 and y is 100 + 100 = 200.
    const int32_t x = static_cast<int32_t>(static_cast<float>((iw - X) / 2) + static_cast<float>(X) * ox);
    const int32_t y = static_cast<int32_t>(static_cast<float>((ih - Y) / 2) + static_cast<float>(Y) * oy);
    // Input and output share these fields, so a repeated call needs fresh screen offsets. The
    // values stored here may be negative; only the viewport's corner is held at 0.
    camera->l_ViewportX = x;
    camera->l_ViewportY = y;
    *viewport = {static_cast<DWORD>(x < 0 ? 0 : x), static_cast<DWORD>(y < 0 ? 0 : y),
                 static_cast<DWORD>(static_cast<int32_t>(static_cast<float>(X) * sx)),
                 static_cast<DWORD>(static_cast<int32_t>(static_cast<float>(Y) * sy)), 0.0f, 1.0f};

    std::memset(projection, 0, sizeof *projection);
    // The field of view is in radians; a right angle gives t = 1.
    const float t = 1.0f / std::tan(camera->f_FieldOfView / 2.0f);
    const float n = camera->f_NearPlane, f = camera->f_FarPlane;
    // The field of view spans the axis that was kept above, and r scales the other. With t = 1 and
    // r = 0.75, the x and y scales are 0.75 and -1 by height, 1 and -1.333 by width.
    if (byHeight)
    {
        projection->st_X.x = t * r;
        projection->st_Y.y = -t;
    }
    else
    {
        projection->st_X.x = t;
        projection->st_Y.y = -t / r;
    }
    // The planes must differ, or this divides by zero. Near 1 and far 101 give 102 / 100 = 1.02.
    projection->st_Z.z = (n + f) / (f - n);
    // Makes w the view-space depth, so that the divide by w produces the perspective.
    projection->f_ScaleZ = 1.0f; // m34
    projection->st_T.z = -0.05f; // m43
    projection->f_W = 0.0f;
    projection->ul_Type = 0;
}

void Xbox_v_SetCamera(VIEW_tdst_Camera* camera)
{
    if (!camera || !DISP_gpst_Current)
        return;
    // The fit uses the size in the video settings, whatever render target is set at the moment.
    const PCVideoSettings& v = GameSettingsMgr::Get().GetVideoSettings();
    D3DVIEWPORT9 vp;
    MATH_tdst_Matrix projection;
    PCGraphics_CameraProjection(DISP_gpst_Current->st_Viewport, camera, v.ul_Width, v.ul_Height, &vp, &projection);
    PCVertexShaderState::SetProjection(&projection);
    PCRender::Get().SetViewport(&vp, true);
}

// The meaning of the argument depends on the id: a pointer to the fog record for fog, a palette
// number for a palette reload. The result is 0 even for an unknown id, which is only logged.
int32_t Xbox_l_Request(uint32_t id, uintptr_t argument)
{
    switch (id)
    {
    case DriverRequest_Fog:
    {
        const DISP_tdst_Fog* fog = reinterpret_cast<const DISP_tdst_Fog*>(argument);
        const GameSettingsMgr& s = GameSettingsMgr::Get();
        // A null record switches fog off, and so does a missing capability or a disabled option.
        // Later reads of fog depend on this flag, so they never touch a null pointer.
        const bool on = fog && (fog->uc_Kind & 1) && (s.GetCapabilityBits() & c_ul_CapPixelFog) &&
                        s.GetEffectSwitch(8);
        IDirect3DDevice9* d = PCRender::Get().GetDevice();
        if (on && d)
            d->SetRenderState(D3DRS_FOGCOLOR, PCRender_SwapRedBlue(fog->ul_Colour));
        PCRenderStateCache::SetFog(on);
        if (on)
            PCVertexShaderState::SetFog(true, fog->f_Near, fog->f_Far, fog->f_Density);
        else
            PCVertexShaderState::SetFog(false, 0.0f, 0.0f, 0.0f);
        break;
    }
    case DriverRequest_ReloadPalette:
    {
        const auto n = static_cast<int32_t>(argument);
        PCTextureMgr::Get().ReloadPalette(n, TEX_GetPalette(n));
    }
        break;
    // Accepted without any work, which keeps them out of the warning below.
    case DriverRequest_Accepted31:
    case DriverRequest_Accepted32:
    case DriverRequest_ListLoaded:
        break;
    default:
        PCLog_DebugPrintf("\nWARNING: Xbox_l_Request(): Unsupported request id (0x%08x)\n", id);
        break;
    }
    return 0;
}

void Xbox_v_SetRenderTarget(int32_t n, int32_t clear)
{
    PCRender& r = PCRender::Get();
    IDirect3DDevice9* d = r.GetDevice();
    if (!d)
        return;
    // -1 returns to the back buffer and the full viewport; any other n names a shadow texture.
    if (n == -1)
    {
        r.RestoreBackBuffer();
        r.SetViewport(nullptr, false);
        return;
    }
    PCTextureMgr& textures = PCTextureMgr::Get();
    const int32_t s = textures.GetShadowSize();
    // With no shadow size or no surface the function leaves early, and the previous target stays
    // set.
    IDirect3DSurface9* target = s > 0 ? textures.GetShadowSurface(n) : nullptr;
    if (!target)
        return;
    d->SetRenderTarget(0, target);
    d->SetDepthStencilSurface(nullptr);
    // Gives up the reference obtained above; the device holds its own while the surface is its
    // target.
    target->Release();
    // Leaves a border of one pixel: a size of 128 gives 126 by 126 starting at 1, 1. It has to
    // follow SetRenderTarget, which resets the viewport to the full surface. The clear below is
    // limited to this area too.
    const D3DVIEWPORT9 vp = {1, 1, static_cast<DWORD>(s - 2), static_cast<DWORD>(s - 2), 0.0f, 1.0f};
    r.SetViewport(&vp, false);
    if (clear)
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
}

int32_t Xbox_l_LoadTexture(DISP_tdst_DisplayData*, TEX_tdst_TextureRecord*, TEX_tdst_Image* image, int32_t n)
{
    PCTextureMgr::Get().LoadTexture(n, image);
    return 0;
}

int32_t Xbox_l_LoadPalette(DISP_tdst_DisplayData*, TEX_tdst_Palette* palette, int32_t n)
{
    PCTextureMgr::Get().LoadPalette(n, palette);
    return 0;
}

int32_t Xbox_l_SetTexturePalette(DISP_tdst_DisplayData*, int32_t n, int32_t image, int32_t p, int32_t source)
{
    PCTextureMgr& textures = PCTextureMgr::Get();
    // An explicit source wins over the image number; -1 means there is none.
    if (source != -1)
        textures.CopySlot(n, source);
    else if (image != n)
    {
        // The library binds a palette reference with no source: its own slot
        // was never loaded, so it takes the index image it names, or it
        // would draw as no texture at all.
        const PCTexture* own = textures.GetSlot(n);
        const PCTexture* indices = textures.GetSlot(image);
        // Copies only into a slot that is still empty, and only from a paletted image, so a
        // texture already loaded in slot n is kept.
        if (own && indices && !own->m_pst_Texture && !own->m_b_Paletted && indices->m_b_Paletted)
            textures.CopySlot(n, image);
    }
    // Runs after a possible copy, so that the palette is set on the slot's final content.
    textures.SetTexturePalette(n, p);
    return 0;
}

int32_t Xbox_l_UnloadTexture(DISP_tdst_DisplayData*, int32_t n)
{
    PCTextureMgr::Get().UnloadTexture(n);
    return 0;
}

int32_t Xbox_l_UnloadPalette(DISP_tdst_DisplayData*, int32_t n)
{
    PCTextureMgr::Get().UnloadPalette(n);
    return 0;
}

// The light record's kind as the shader key counts it; the light's place,
// colour and range come from the lighting context.
void Xbox_v_AddLight(const void* light)
{
    const LGT_tdst_Light* l = static_cast<const LGT_tdst_Light*>(light);
    if (!l)
        return;
    switch (LGT_ul_Kind(l))
    {
    case LIGHT_C_Kind_Omni:
        // A flagged omni light is counted as an attenuated directional one; kinds not listed here
        // add no light.
        PCVertexShaderState::AddLight((l->ul_Flags & LIGHT_C_Flag_OmniAsDirect) ? VSLight_AttenuatedDirectional
                                                                                 : VSLight_Omni);
        break;
    case LIGHT_C_Kind_Direct:
        PCVertexShaderState::AddLight(VSLight_Directional);
        break;
    case LIGHT_C_Kind_Spot:
        PCVertexShaderState::AddLight(VSLight_Spot);
        break;
    default:
        break;
    }
}

// The alpha reference rides in the top byte of the extra word.
void Xbox_v_SetRenderState(uint32_t texture, uint32_t word, uint32_t extra)
{
    // An extra word of 0x80FFFFFF gives the reference 128; the lower 24 bits are not used.
    PCRenderStateCache::Set(word, extra >> 24, static_cast<int32_t>(texture));
}

int32_t DISP_SetupDriverTable(DISP_tdst_DisplayData* d)
{
    DISP_tdst_DriverTable& t = d->st_Driver;
    // The entries are matched by position, so their order must follow the members of
    // DISP_tdst_DriverTable. Xbox_l_SetWorldMatrix fills two of them.
    t = {DRV_Zero,
         DRV_Nothing,
         Xbox_l_Init,
         Xbox_l_Close,
         DRV_Reattach,
         Xbox_l_Clear,
         Xbox_l_DrawRectangle,
         Xbox_v_Flip,
         Xbox_l_SetWorldMatrix,
         Xbox_v_SetCamera,
         Xbox_l_DrawElement,
         Xbox_l_Request,
         Xbox_v_SetRenderState,
         Xbox_l_DrawSprites,
         DRV_TexInit,
         Xbox_l_LoadTexture,
         DRV_LoadTextureZero,
         Xbox_l_LoadPalette,
         Xbox_l_SetTexturePalette,
         DRV_LightSet,
         Xbox_l_UnloadTexture,
         Xbox_l_UnloadPalette,
         Xbox_v_SetRenderTarget,
         Xbox_l_SetWorldMatrix};
    return 1;
}
