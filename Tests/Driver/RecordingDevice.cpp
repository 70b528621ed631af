/*
 * Notes the state changes made on a Direct3D 9 device as lines of text, so that a test can check
 * which were made and in what order. A logging method first appends a tag and its numbers to the
 * shared log, then hands the unchanged arguments to the inner device and returns that device's
 * result. With no inner device nothing is drawn: the HRESULT methods here give D3D_OK, except the
 * declaration and shader creations, which give the result the test has set. The log is only
 * written, so a getter cannot answer from it.
 */
#include "RecordingDevice.h"

#include <cstring>

// Without an inner device the answer is D3D_OK, so the device never looks lost and a caller's
// recovery path is not entered.
HRESULT RecordingDevice::TestCooperativeLevel()
{
    return m_pst_Inner != nullptr ? m_pst_Inner->TestCooperativeLevel() : D3D_OK;
}

// Zero without an inner device: code that chooses texture sizes by free memory sees none.
UINT RecordingDevice::GetAvailableTextureMem()
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetAvailableTextureMem() : 0;
}

HRESULT RecordingDevice::EvictManagedResources()
{
    return m_pst_Inner != nullptr ? m_pst_Inner->EvictManagedResources() : D3D_OK;
}

// Without an inner device *ppD3D9 keeps what the caller put there although the result is D3D_OK,
// so set it to null beforehand. The same goes for the other out parameters below, apart from those
// of GetDeviceCaps and of the declaration and shader creations.
HRESULT RecordingDevice::GetDirect3D(IDirect3D9** ppD3D9)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetDirect3D(ppD3D9) : D3D_OK;
}

// The one getter that fills its result without an inner device.
HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS9* pCaps)
{
    if (m_pst_Inner == nullptr)
    {
        // Clearing the whole structure makes each capability bit read as absent and each limit as
        // zero; only the point size is then given a value.
        std::memset(pCaps, 0, sizeof *pCaps);
        pCaps->MaxPointSize = m_f_MaxPointSize;
        return D3D_OK;
    }
    const HRESULT hr = m_pst_Inner->GetDeviceCaps(pCaps);
    // A positive figure replaces the real device's too, so a test can try another limit on real
    // hardware. Zero, the default, leaves the device's own figure: with 64 set, a device reporting
    // 256 is seen as 64.
    if (m_f_MaxPointSize > 0.0f)
        pCaps->MaxPointSize = m_f_MaxPointSize;
    return hr;
}

HRESULT RecordingDevice::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetDisplayMode(iSwapChain, pMode) : D3D_OK;
}

// The result is the cursor's previous visibility, so without an inner device it reads as hidden
// before.
BOOL RecordingDevice::ShowCursor(BOOL bShow)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->ShowCursor(bShow) : 0;
}

// Neither the log nor the settings of the recorder are touched, so lines from before and after a
// reset follow each other without a mark.
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->Reset(pPresentationParameters) : D3D_OK;
}

// Leaves no line, so the log has no frame boundaries. A test that wants the calls of one frame has
// to empty the log, or note its length, before that frame.
HRESULT RecordingDevice::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride, const void* pDirtyRegion)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->Present(pSourceRect, pDestRect, hDestWindowOverride, pDirtyRegion) : D3D_OK;
}

// The surface is the inner device's own, and the reference that comes with it is the caller's to
// release.
HRESULT RecordingDevice::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetBackBuffer(iSwapChain, iBackBuffer, Type, ppBackBuffer) : D3D_OK;
}

// There is no result to return, so without an inner device the ramp is simply dropped.
void RecordingDevice::SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp)
{
    if (m_pst_Inner != nullptr)
        m_pst_Inner->SetGammaRamp(iSwapChain, Flags, pRamp);
}

void RecordingDevice::GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp)
{
    if (m_pst_Inner != nullptr)
        m_pst_Inner->GetGammaRamp(iSwapChain, pRamp);
}

// Resource creations are not logged, and m_l_CreateResult plays no part in them: without an inner
// device this returns D3D_OK and makes no texture. Vertex and index buffers, render targets, depth
// surfaces and plain surfaces behave the same way.
HRESULT RecordingDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture, pSharedHandle) : D3D_OK;
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer, pSharedHandle) : D3D_OK;
}

HRESULT RecordingDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer, pSharedHandle) : D3D_OK;
}

HRESULT RecordingDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->CreateRenderTarget(Width, Height, Format, MultiSample, MultisampleQuality, Lockable, ppSurface, pSharedHandle) : D3D_OK;
}

HRESULT RecordingDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->CreateDepthStencilSurface(Width, Height, Format, MultiSample, MultisampleQuality, Discard, ppSurface, pSharedHandle) : D3D_OK;
}

// Copies and fills, from here down to ColorFill, leave no line in the log.
HRESULT RecordingDevice::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->UpdateSurface(pSourceSurface, pSourceRect, pDestinationSurface, pDestPoint) : D3D_OK;
}

HRESULT RecordingDevice::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->UpdateTexture(pSourceTexture, pDestinationTexture) : D3D_OK;
}

// Without an inner device the destination keeps its old pixels, so a read-back needs a real device
// to mean anything.
HRESULT RecordingDevice::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetRenderTargetData(pRenderTarget, pDestSurface) : D3D_OK;
}

HRESULT RecordingDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetFrontBufferData(iSwapChain, pDestSurface) : D3D_OK;
}

HRESULT RecordingDevice::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestSurface, const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->StretchRect(pSourceSurface, pSourceRect, pDestSurface, pDestRect, Filter) : D3D_OK;
}

HRESULT RecordingDevice::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->ColorFill(pSurface, pRect, color) : D3D_OK;
}

HRESULT RecordingDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->CreateOffscreenPlainSurface(Width, Height, Format, Pool, ppSurface, pSharedHandle) : D3D_OK;
}

// Target changes are not logged, so lines for different targets cannot be told apart by the log
// alone.
HRESULT RecordingDevice::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetRenderTarget(RenderTargetIndex, pRenderTarget) : D3D_OK;
}

HRESULT RecordingDevice::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetRenderTarget(RenderTargetIndex, ppRenderTarget) : D3D_OK;
}

HRESULT RecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetDepthStencilSurface(pNewZStencil) : D3D_OK;
}

HRESULT RecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetDepthStencilSurface(ppZStencilSurface) : D3D_OK;
}

// Scene calls are not logged; whether BeginScene and EndScene pair up is for the inner device to
// judge.
HRESULT RecordingDevice::BeginScene()
{
    return m_pst_Inner != nullptr ? m_pst_Inner->BeginScene() : D3D_OK;
}

HRESULT RecordingDevice::EndScene()
{
    return m_pst_Inner != nullptr ? m_pst_Inner->EndScene() : D3D_OK;
}

// Not logged either: a test that looks for a clear has to read the pixels back through a real
// device.
HRESULT RecordingDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->Clear(Count, pRects, Flags, Color, Z, Stencil) : D3D_OK;
}

// The fixed-function matrices, viewport, material and lights pass through unlogged. Only matrices
// sent as shader constants leave a trace, as a VSC or PSC line.
HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetTransform(State, pMatrix) : D3D_OK;
}

HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetTransform(State, pMatrix) : D3D_OK;
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9* pViewport)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetViewport(pViewport) : D3D_OK;
}

HRESULT RecordingDevice::GetViewport(D3DVIEWPORT9* pViewport)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetViewport(pViewport) : D3D_OK;
}

HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetMaterial(pMaterial) : D3D_OK;
}

HRESULT RecordingDevice::GetMaterial(D3DMATERIAL9* pMaterial)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetMaterial(pMaterial) : D3D_OK;
}

HRESULT RecordingDevice::SetLight(DWORD Index, const D3DLIGHT9* pLight)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetLight(Index, pLight) : D3D_OK;
}

HRESULT RecordingDevice::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetLight(Index, pLight) : D3D_OK;
}

HRESULT RecordingDevice::LightEnable(DWORD Index, BOOL Enable)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->LightEnable(Index, Enable) : D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // Written before the call goes on, so a state that the inner device refuses is in the log as
    // well. Setting state 7 to 0 adds "RS 7 0"; the same call again adds a second such line, since
    // repeats are not filtered, and that lets a test count redundant changes.
    Log("RS " + Num(State) + " " + Num(Value));
    return m_pst_Inner != nullptr ? m_pst_Inner->SetRenderState(State, Value) : D3D_OK;
}

// Without an inner device *pValue is not written, even for a state that was set just before.
HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetRenderState(State, pValue) : D3D_OK;
}

HRESULT RecordingDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetTexture(Stage, ppTexture) : D3D_OK;
}

HRESULT RecordingDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    // Only the stage is noted, not the texture: binding one to stage 0 and clearing stage 0 with
    // null both give "TEX 0".
    Log("TEX " + Num(Stage));
    return m_pst_Inner != nullptr ? m_pst_Inner->SetTexture(Stage, pTexture) : D3D_OK;
}

HRESULT RecordingDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetTextureStageState(Stage, Type, pValue) : D3D_OK;
}

HRESULT RecordingDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    // Stage, type, value, in that order: type 11 of stage 2 set to 0 gives "TSS 2 11 0".
    Log("TSS " + Num(Stage) + " " + Num(Type) + " " + Num(Value));
    return m_pst_Inner != nullptr ? m_pst_Inner->SetTextureStageState(Stage, Type, Value) : D3D_OK;
}

HRESULT RecordingDevice::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetSamplerState(Sampler, Type, pValue) : D3D_OK;
}

HRESULT RecordingDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    // Compare whole lines rather than searching for a part: "TSS 0 1 3" contains "SS 0 1 3",
    // though one is a stage state and the other a sampler state.
    Log("SS " + Num(Sampler) + " " + Num(Type) + " " + Num(Value));
    return m_pst_Inner != nullptr ? m_pst_Inner->SetSamplerState(Sampler, Type, Value) : D3D_OK;
}

// Palettes and the scissor rectangle are passed on without a line.
HRESULT RecordingDevice::SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY* pEntries)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetPaletteEntries(PaletteNumber, pEntries) : D3D_OK;
}

HRESULT RecordingDevice::SetCurrentTexturePalette(UINT PaletteNumber)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetCurrentTexturePalette(PaletteNumber) : D3D_OK;
}

HRESULT RecordingDevice::SetScissorRect(const RECT* pRect)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetScissorRect(pRect) : D3D_OK;
}

HRESULT RecordingDevice::GetScissorRect(RECT* pRect)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetScissorRect(pRect) : D3D_OK;
}

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    // Marks where a draw falls among the state lines, so a test can see what was set before it.
    // Only the primitive count is kept: a strip of two triangles gives "DRAW 2", whatever its
    // start vertex.
    Log("DRAW " + Num(PrimitiveCount));
    return m_pst_Inner != nullptr ? m_pst_Inner->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount) : D3D_OK;
}

// Indexed draws add no DRAW line, so counting those lines counts DrawPrimitive calls alone.
HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->DrawIndexedPrimitive(PrimitiveType, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex, primCount) : D3D_OK;
}

// Draws from the caller's own memory are not logged either, with or without indices.
HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->DrawPrimitiveUP(PrimitiveType, PrimitiveCount, pVertexStreamZeroData, VertexStreamZeroStride) : D3D_OK;
}

HRESULT RecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices, UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->DrawIndexedPrimitiveUP(PrimitiveType, MinVertexIndex, NumVertices, PrimitiveCount, pIndexData, IndexDataFormat, pVertexStreamZeroData, VertexStreamZeroStride) : D3D_OK;
}

HRESULT RecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements, IDirect3DVertexDeclaration9** ppDecl)
{
    // Logged whether or not the creation succeeds, so the line counts attempts. It also contains
    // "DECL", the tag for setting a declaration.
    Log("CREATEDECL");
    if (m_pst_Inner != nullptr)
        return m_pst_Inner->CreateVertexDeclaration(pVertexElements, ppDecl);
    *ppDecl = nullptr;
    // The out pointer has been set to null above, so a caller gets no object even when this result
    // is D3D_OK, and has to accept a null declaration.
    return m_l_CreateResult;
}

HRESULT RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    // No number follows, so setting a declaration and clearing it with null look alike.
    Log("DECL");
    return m_pst_Inner != nullptr ? m_pst_Inner->SetVertexDeclaration(pDecl) : D3D_OK;
}

HRESULT RecordingDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetVertexDeclaration(ppDecl) : D3D_OK;
}

HRESULT RecordingDevice::SetFVF(DWORD FVF)
{
    // The flags are written in decimal: 0x144 appears as "FVF 324".
    Log("FVF " + Num(FVF));
    return m_pst_Inner != nullptr ? m_pst_Inner->SetFVF(FVF) : D3D_OK;
}

HRESULT RecordingDevice::GetFVF(DWORD* pFVF)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetFVF(pFVF) : D3D_OK;
}

HRESULT RecordingDevice::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader)
{
    // Comes before the branch, so the line is there with or without an inner device.
    Log("CREATEVS");
    if (m_pst_Inner != nullptr)
        return m_pst_Inner->CreateVertexShader(pFunction, ppShader);
    *ppShader = nullptr;
    // A test sets a failure code here to take the caller through its path for a shader that cannot
    // be made; the default reports success with a null shader.
    return m_l_CreateResult;
}

HRESULT RecordingDevice::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    // The shader itself is not identified: selecting one and going back to fixed-function vertices
    // with null both add "VS".
    Log("VS");
    return m_pst_Inner != nullptr ? m_pst_Inner->SetVertexShader(pShader) : D3D_OK;
}

HRESULT RecordingDevice::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetVertexShader(ppShader) : D3D_OK;
}

HRESULT RecordingDevice::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    // Start register and number of four-float registers, not the values: a 4x4 matrix sent to
    // register 4 gives "VSC 4 4" and fills registers 4 to 7. A test of the values needs a real
    // device to read them back from.
    Log("VSC " + Num(StartRegister) + " " + Num(Vector4fCount));
    return m_pst_Inner != nullptr ? m_pst_Inner->SetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount) : D3D_OK;
}

HRESULT RecordingDevice::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount) : D3D_OK;
}

HRESULT RecordingDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride)
{
    // Stream number and stride only; the buffer and its byte offset are left out, so moving the
    // offset within one buffer repeats the same line.
    Log("STREAM " + Num(StreamNumber) + " " + Num(Stride));
    return m_pst_Inner != nullptr ? m_pst_Inner->SetStreamSource(StreamNumber, pStreamData, OffsetInBytes, Stride) : D3D_OK;
}

HRESULT RecordingDevice::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes, UINT* pStride)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetStreamSource(StreamNumber, ppStreamData, pOffsetInBytes, pStride) : D3D_OK;
}

// Index buffers leave no line, in keeping with the indexed draws.
HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->SetIndices(pIndexData) : D3D_OK;
}

HRESULT RecordingDevice::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetIndices(ppIndexData) : D3D_OK;
}

// Unlike vertex shaders, creating a pixel shader is not logged.
HRESULT RecordingDevice::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader)
{
    if (m_pst_Inner != nullptr)
        return m_pst_Inner->CreatePixelShader(pFunction, ppShader);
    *ppShader = nullptr;
    // The same setting serves declarations, vertex shaders and pixel shaders, so a failure code
    // set for one makes all three fail.
    return m_l_CreateResult;
}

HRESULT RecordingDevice::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    // As with "VS", null and a real shader give the same line.
    Log("PS");
    return m_pst_Inner != nullptr ? m_pst_Inner->SetPixelShader(pShader) : D3D_OK;
}

HRESULT RecordingDevice::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetPixelShader(ppShader) : D3D_OK;
}

HRESULT RecordingDevice::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    // One register written at 7 gives "PSC 7 1"; the four floats are not noted.
    Log("PSC " + Num(StartRegister) + " " + Num(Vector4fCount));
    return m_pst_Inner != nullptr ? m_pst_Inner->SetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount) : D3D_OK;
}

HRESULT RecordingDevice::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->GetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount) : D3D_OK;
}

// In Direct3D 9 a null ppQuery asks whether the query type is supported, so without an inner
// device each type appears to be.
HRESULT RecordingDevice::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery)
{
    return m_pst_Inner != nullptr ? m_pst_Inner->CreateQuery(Type, ppQuery) : D3D_OK;
}
