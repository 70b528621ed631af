// A device that hands every call to another one; tests derive from it to
// watch the calls they care about. Given a counter, it adds to it the time
// spent in the other device's calls.
#pragma once

#include <chrono>
#include <cstdint>

#include "d3d9.h"

// Measures how long calls into a Direct3D 9 device take, by wrapping that device in one with the
// same interface. A forwarded call builds a scope timer from the wrapper's counter pointer, runs
// the same method on the inner device, and the timer's destructor adds the elapsed nanoseconds
// once the result is ready. The counter pointer is the only link between the two classes: while it
// is null the timers do nothing, and once a derived class sets it, the following calls add to one
// running total. Nothing here resets that total, and the addition is not atomic, so calls and
// reads of the total belong on one thread.
class CallTimer
{
public:
    // A null total turns the timer off. Otherwise the pointed-to integer must outlive this object,
    // because it is written in the destructor.
    explicit CallTimer(int64_t* total) : m_pll_Total(total)
    {
        // Without a counter the clock is not read, so a device that is not being timed pays only
        // for two pointer tests per call. The start time then stays at the clock's epoch, which is
        // why the destructor has to make the same test.
        if (total)
            m_st_Start = std::chrono::steady_clock::now();
    }
    // Runs after the return expression of the enclosing method has been evaluated, so the inner
    // call lies wholly inside the measured span and its result is unaffected. With a total of 200,
    // a start at 1000 ns and an end at 1450 ns, the total becomes 650.
    ~CallTimer()
    {
        // Tests the pointer stored at construction, not the device's current one. If the device's
        // counter is switched during a call, that call still adds to the old counter and the next
        // one uses the new.
        if (m_pll_Total)
            *m_pll_Total +=
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_st_Start)
                    .count();
    }
    // A copy would carry the same start time and its destructor would add the same span a second
    // time. Deleting the copy operations also leaves the class without implicit moves.
    CallTimer(const CallTimer&) = delete;
    CallTimer& operator=(const CallTimer&) = delete;

private:
    // Borrowed, never freed here.
    int64_t* m_pll_Total;
    // Meaningful only when the total is not null. The steady clock never runs backwards, so a
    // change of the system time cannot make a span negative.
    std::chrono::steady_clock::time_point m_st_Start;
};

// Timed methods pass their arguments on in the same order and return the inner result, error codes
// included, without looking at it. A derived class overrides a method, does its own work and calls
// the version here to forward; its own work is outside the timer and is not counted.
// QueryInterface is not timed and hands out whatever the inner device returns, so calls through
// such a pointer do not come back through this object.
class ForwardingDevice : public IDirect3DDevice9
{
public:
    // The inner device must not be null and must outlive this object: the pointer is stored
    // without AddRef and used without a check. Timing is off at first, since the counter pointer
    // starts as null.
    explicit ForwardingDevice(IDirect3DDevice9* inner) : m_pst_Inner(inner) {}
    // The test owns this object; the inner device keeps its own count.
    HRESULT QueryInterface(REFIID iid, void** out) override { return m_pst_Inner->QueryInterface(iid, out); }
    // Nothing is counted, so holding a reference does not keep this object alive; its lifetime is
    // set by whoever created it.
    ULONG AddRef() override { return 1; }
    // Never reports 0 and destroys nothing, so code under test may release the device while the
    // test goes on using it. The inner device's count is untouched, which matches AddRef above.
    ULONG Release() override { return 1; }

    HRESULT TestCooperativeLevel() override
    {
        // The timer needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, before the inner call, and would measure almost nothing. The same holds in
        // the methods below.
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->TestCooperativeLevel();
    }
    UINT GetAvailableTextureMem() override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetAvailableTextureMem();
    }
    HRESULT EvictManagedResources() override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->EvictManagedResources();
    }
    // The interface returned is the inner device's parent, not a wrapped one. The reference that
    // comes with it is the caller's to release.
    HRESULT GetDirect3D(IDirect3D9** ppD3D9) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetDirect3D(ppD3D9);
    }
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetDeviceCaps(pCaps);
    }
    HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetDisplayMode(iSwapChain, pMode);
    }
    BOOL ShowCursor(BOOL bShow) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->ShowCursor(bShow);
    }
    // This class keeps no copy of device state and no references to resources, so it has nothing
    // to release before a reset or to restore after it.
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->Reset(pPresentationParameters);
    }
    // The time counted is what the caller spends inside Present, including any wait there for the
    // display or for queued work.
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride, const void* pDirtyRegion) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->Present(pSourceRect, pDestRect, hDestWindowOverride, pDirtyRegion);
    }
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetBackBuffer(iSwapChain, iBackBuffer, Type, ppBackBuffer);
    }
    // With no result to return, the timer ends at the closing brace, directly after the inner
    // call.
    void SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        m_pst_Inner->SetGammaRamp(iSwapChain, Flags, pRamp);
    }
    void GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        m_pst_Inner->GetGammaRamp(iSwapChain, pRamp);
    }
    // The texture comes from the inner device and is not wrapped. Locking, filling or releasing it
    // is therefore neither seen by a derived class nor timed; the same goes for the buffers,
    // surfaces and shaders created below.
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture, pSharedHandle);
    }
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer, pSharedHandle);
    }
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer, pSharedHandle);
    }
    // Has the same parameter types in the same order as CreateDepthStencilSurface, so the compiler
    // would not notice if the two forwards were mixed up.
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreateRenderTarget(Width, Height, Format, MultiSample, MultisampleQuality, Lockable, ppSurface, pSharedHandle);
    }
    // The sixth argument is Discard here, where CreateRenderTarget has Lockable; both are BOOL.
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreateDepthStencilSurface(Width, Height, Format, MultiSample, MultisampleQuality, Discard, ppSurface, pSharedHandle);
    }
    // The destination is a point, not a rectangle, because this copy does not scale. StretchRect,
    // which can, takes two rectangles and a filter.
    HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->UpdateSurface(pSourceSurface, pSourceRect, pDestinationSurface, pDestPoint);
    }
    HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->UpdateTexture(pSourceTexture, pDestinationTexture);
    }
    // Reading back a render target can make the caller wait until the device has finished drawing
    // to it, and that wait goes into the total.
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetRenderTargetData(pRenderTarget, pDestSurface);
    }
    HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetFrontBufferData(iSwapChain, pDestSurface);
    }
    HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestSurface, const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->StretchRect(pSourceSurface, pSourceRect, pDestSurface, pDestRect, Filter);
    }
    HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->ColorFill(pSurface, pRect, color);
    }
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreateOffscreenPlainSurface(Width, Height, Format, Pool, ppSurface, pSharedHandle);
    }
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetRenderTarget(RenderTargetIndex, pRenderTarget);
    }
    // The surface arrives with a reference added by the inner device for the caller; this layer
    // adds none. The other getters that return an interface work the same way.
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetRenderTarget(RenderTargetIndex, ppRenderTarget);
    }
    // Null is a valid argument that unbinds the depth buffer, so it is passed on like any other
    // value.
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetDepthStencilSurface(pNewZStencil);
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetDepthStencilSurface(ppZStencilSurface);
    }
    // Whether scenes are properly paired is not tracked here; a wrong order shows up as the inner
    // device's error code.
    HRESULT BeginScene() override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->BeginScene();
    }
    HRESULT EndScene() override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->EndScene();
    }
    // A count of 0 with null rectangles clears the whole viewport, so neither argument is checked
    // here.
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->Clear(Count, pRects, Flags, Color, Z, Stencil);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetTransform(State, pMatrix);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetTransform(State, pMatrix);
    }
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetViewport(pViewport);
    }
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetViewport(pViewport);
    }
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetMaterial(pMaterial);
    }
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetMaterial(pMaterial);
    }
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetLight(Index, pLight);
    }
    HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetLight(Index, pLight);
    }
    HRESULT LightEnable(DWORD Index, BOOL Enable) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->LightEnable(Index, Enable);
    }
    // For short, frequent calls like this one, part of the cost of reading the clock falls inside
    // the measured span, so a total made of many such calls comes out somewhat high.
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetRenderState(State, Value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetRenderState(State, pValue);
    }
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetTexture(Stage, ppTexture);
    }
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetTexture(Stage, pTexture);
    }
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetTextureStageState(Stage, Type, pValue);
    }
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetTextureStageState(Stage, Type, Value);
    }
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetSamplerState(Sampler, Type, pValue);
    }
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetSamplerState(Sampler, Type, Value);
    }
    HRESULT SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY* pEntries) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetPaletteEntries(PaletteNumber, pEntries);
    }
    HRESULT SetCurrentTexturePalette(UINT PaletteNumber) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetCurrentTexturePalette(PaletteNumber);
    }
    HRESULT SetScissorRect(const RECT* pRect) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetScissorRect(pRect);
    }
    HRESULT GetScissorRect(RECT* pRect) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetScissorRect(pRect);
    }
    // A device may only queue a draw, so the total covers the time to submit it, not the time
    // until its pixels are finished.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
    }
    // BaseVertexIndex is signed and is added to each index: with base 100, an index of 3 reads
    // vertex 103. The four values after it are all UINT, so swapping two of them would still
    // compile.
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->DrawIndexedPrimitive(PrimitiveType, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex, primCount);
    }
    // The vertices are read from the caller's memory, which must stay valid until the call
    // returns. Any copying the inner device does within the call is counted.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->DrawPrimitiveUP(PrimitiveType, PrimitiveCount, pVertexStreamZeroData, VertexStreamZeroStride);
    }
    // Unlike DrawIndexedPrimitive, there is no base vertex or start index, as both arrays are
    // given by pointer. Index data comes before vertex data, and both are const void*, so their
    // order is not checked by the compiler.
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices, UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->DrawIndexedPrimitiveUP(PrimitiveType, MinVertexIndex, NumVertices, PrimitiveCount, pIndexData, IndexDataFormat, pVertexStreamZeroData, VertexStreamZeroStride);
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements, IDirect3DVertexDeclaration9** ppDecl) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreateVertexDeclaration(pVertexElements, ppDecl);
    }
    // SetFVF is the other way to choose a vertex layout, and each replaces the other's choice. A
    // derived class that follows the current layout has to watch both.
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetVertexDeclaration(pDecl);
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetVertexDeclaration(ppDecl);
    }
    HRESULT SetFVF(DWORD FVF) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetFVF(FVF);
    }
    HRESULT GetFVF(DWORD* pFVF) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetFVF(pFVF);
    }
    HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreateVertexShader(pFunction, ppShader);
    }
    // Null selects the fixed-function vertex pipeline and is passed on as it is.
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetVertexShader(pShader);
    }
    HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetVertexShader(ppShader);
    }
    // The count is in registers of four floats, not in floats: a start of 5 and a count of 2 read
    // 8 floats and set registers 5 and 6.
    HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    // The caller's buffer needs room for four floats per register, so a count of 3 writes 12
    // floats.
    HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    // Offset and stride are both in bytes: with a stride of 32, an offset of 64 starts at the
    // third vertex.
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetStreamSource(StreamNumber, pStreamData, OffsetInBytes, Stride);
    }
    // The two UINT pointers have the same type and must stay in this order, offset first and then
    // stride.
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes, UINT* pStride) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetStreamSource(StreamNumber, ppStreamData, pOffsetInBytes, pStride);
    }
    // Only the buffer is bound. The width of an index was fixed when the buffer was created, and
    // the base vertex comes with each draw.
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetIndices(pIndexData);
    }
    HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetIndices(ppIndexData);
    }
    HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreatePixelShader(pFunction, ppShader);
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetPixelShader(pShader);
    }
    HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetPixelShader(ppShader);
    }
    // Counts registers as the vertex version does, but pixel shader constants are a separate set,
    // so register 0 here is not register 0 there.
    HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->SetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->GetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount);
    }
    // Issue and GetData are methods of the returned query, so they go straight to the inner
    // object, and time spent polling for a result is not in the total. A null ppQuery, which only
    // asks whether the type is supported, is passed on too.
    HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override
    {
        const CallTimer timer(m_pll_Nanoseconds);
        return m_pst_Inner->CreateQuery(Type, ppQuery);
    }

protected:
    // Derived classes can call it directly to reach the device without adding to the total. It is
    // not released here.
    IDirect3DDevice9* m_pst_Inner;
    // Null means no timing. A derived class points it at its own integer, which must stay valid
    // while calls are made; each call reads the pointer once, on entry, so it can be set or
    // cleared between calls to time only a part of a test.
    int64_t* m_pll_Nanoseconds = nullptr;
};
