// The video layer's frame texture and screen quad on the display device.
#include "PCDriverObjects.h"
#include "PCRender.h"
#include "PCRenderStateCache.h"
#include "PCStream.h"
#include "PCVertexShaderState.h"
#include "PCVideoHooks.h"
#include "PixelShaderSet.h"

#include <atomic>
#include <cstring>

namespace
{
// Shows video frames through the driver's Direct3D 9 device. The functions are handed out as a
// table of pointers, through which the frame is written into a texture between lock and unlock,
// four screen-space vertices are copied into a buffer, and the two are drawn as a strip and
// flipped. Drawing needs both the texture and the quad to exist. It talks to the device directly,
// so the driver's caches are reset before and after it.
constexpr DWORD kQuadFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

IDirect3DTexture9* g_pst_Frame = nullptr;
IDirect3DVertexBuffer9* g_pst_Quad = nullptr;
// Raised by PCMovie_RestoreDeviceObjects and lowered by the poll in DeviceWasReset; being atomic,
// it can be shared between threads.
std::atomic<bool> g_b_WasReset{false};

IDirect3DDevice9* Device()
{
    return PCRender::Get().GetDevice();
}

// The driver's caches no longer know what the device holds.
void ForgetDeviceState()
{
    PCRenderStateCache::Invalidate();
    PCStream::ResetStreams();
    if (IDirect3DDevice9* d = Device())
        PCVertexShaderState::SetDevice(d);
}

void Present(IDirect3DDevice9* d)
{
    // The driver keeps a scene open between flips.
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
    d->BeginScene();
}

bool CreateFrameTexture(uint32_t _ul_Width, uint32_t _ul_Height)
{
    IDirect3DDevice9* d = Device();
    if (!d)
        return false;
    if (g_pst_Frame)
    {
        g_pst_Frame->Release();
        g_pst_Frame = nullptr;
    }
    // One level in the managed pool: Direct3D keeps a system-memory copy, so the texture can be
    // locked and outlives a device reset.
    return SUCCEEDED(
        d->CreateTexture(_ul_Width, _ul_Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_pst_Frame, nullptr));
}

void ReleaseFrameTexture()
{
    if (g_pst_Frame)
    {
        g_pst_Frame->Release();
        g_pst_Frame = nullptr;
    }
}

bool LockFrameTexture(void** _pp_Bits, int32_t* _pl_Pitch)
{
    D3DLOCKED_RECT st_Rect{};
    // The outputs are written only on success. Rows lie Pitch bytes apart, which can be more than
    // width times four, so a writer must step by the pitch.
    if (!g_pst_Frame || FAILED(g_pst_Frame->LockRect(0, &st_Rect, nullptr, 0)))
        return false;
    *_pp_Bits = st_Rect.pBits;
    *_pl_Pitch = st_Rect.Pitch;
    return true;
}

void UnlockFrameTexture()
{
    if (g_pst_Frame)
        g_pst_Frame->UnlockRect(0);
}

void ClearAndPresent()
{
    IDirect3DDevice9* d = Device();
    if (!d)
        return;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Present(d);
}

bool FillQuad(const PCVideoVertex* _pst_Vertices)
{
    IDirect3DDevice9* d = Device();
    if (!d)
        return false;
    // The buffer is made by the first fill and reused until ReleaseQuad.
    if (!g_pst_Quad && FAILED(d->CreateVertexBuffer(4 * sizeof(PCVideoVertex), D3DUSAGE_WRITEONLY, kQuadFVF,
                                                    D3DPOOL_MANAGED, &g_pst_Quad, nullptr)))
    {
        g_pst_Quad = nullptr;
        return false;
    }
    void* p_Data = nullptr;
    if (FAILED(g_pst_Quad->Lock(0, 0, &p_Data, 0)))
        return false;
    std::memcpy(p_Data, _pst_Vertices, 4 * sizeof(PCVideoVertex));
    g_pst_Quad->Unlock();
    return true;
}

void ReleaseQuad()
{
    if (g_pst_Quad)
    {
        g_pst_Quad->Release();
        g_pst_Quad = nullptr;
    }
}

bool DeviceWasReset()
{
    // Reading and clearing are one step, so a reset is reported once, and two resets before a poll
    // count as one.
    return g_b_WasReset.exchange(false);
}

void DrawQuadAndPresent()
{
    IDirect3DDevice9* d = Device();
    if (!d || !g_pst_Frame || !g_pst_Quad)
        return;
    ForgetDeviceState();
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    d->SetFVF(kQuadFVF);
    // The vertex format takes 16 bytes of position, 4 of colour and 8 of texture co-ordinates, 28
    // in all; PCVideoVertex has to keep that layout.
    d->SetStreamSource(0, g_pst_Quad, 0, sizeof(PCVideoVertex));
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetTexture(0, g_pst_Frame);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // Colour from the texture alone, alpha from the vertices.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // The device holds a reference to a bound texture, so a later release would not free the frame
    // if it stayed bound.
    d->SetTexture(0, nullptr);
    Present(d);
    // The states above went past the caches, which must not go on trusting what they held before.
    ForgetDeviceState();
}

void RestoreAfterMovie()
{
    if (!Device())
        return;
    PCRender::Get().RestoreBackBuffer();
    PixelShaderSet::Select(0);
}

void ShareDisplay(bool _b_On)
{
    if (IDirect3DDevice9* d = Device())
        D3D9_ShareDeviceBetweenThreads(d, _b_On);
}

uint32_t ScreenWidth()
{
    return PCRender::Get().GetScreenWidth();
}

uint32_t ScreenHeight()
{
    return PCRender::Get().GetScreenHeight();
}
} // namespace

void PCMovie_RestoreDeviceObjects()
{
    // The flag goes up before the call, so a poll made during VIDEO_OnDisplayReset already sees
    // the reset.
    g_b_WasReset = true;
    VIDEO_OnDisplayReset();
}

void PCVideoDisplay_SetHooks()
{
    PCVideoHooks& st_Hooks = PCVideo_Hooks();
    st_Hooks.pfnul_ScreenWidth = ScreenWidth;
    st_Hooks.pfnul_ScreenHeight = ScreenHeight;
    st_Hooks.pfnb_CreateFrameTexture = CreateFrameTexture;
    st_Hooks.pfnv_ReleaseFrameTexture = ReleaseFrameTexture;
    st_Hooks.pfnb_LockFrameTexture = LockFrameTexture;
    st_Hooks.pfnv_UnlockFrameTexture = UnlockFrameTexture;
    st_Hooks.pfnv_ClearAndPresent = ClearAndPresent;
    st_Hooks.pfnb_FillQuad = FillQuad;
    st_Hooks.pfnv_ReleaseQuad = ReleaseQuad;
    st_Hooks.pfnb_DeviceWasReset = DeviceWasReset;
    st_Hooks.pfnv_DrawQuadAndPresent = DrawQuadAndPresent;
    st_Hooks.pfnv_RestoreAfterMovie = RestoreAfterMovie;
    st_Hooks.pfnv_ResetCaches = ForgetDeviceState;
    st_Hooks.pfnv_ShareDisplay = ShareDisplay;
}

void PCVideoDisplay_Release()
{
    // Both calls null their pointer, so this may run twice or with nothing created.
    ReleaseFrameTexture();
    ReleaseQuad();
}
