// The display driver's Direct3D 9 device: creation over the adapters, the
// capability word, the device log, lost devices and resets, display modes,
// gamma, default states and screenshots.
#pragma once

#include <cstdint>
#include <string>

#include "PCStaticInit.h"
#include "d3d9.h"

class PCDynVertexBuffer;

class PCRender
{
public:
    static PCRender& Get();

    // 0, or a negative result when no device could be made.
    HRESULT Create(HWND window);
    void ResetDevice();
    // Whether the device was reset.
    bool HandleLostDevice();
    // 0 when nothing changed, else the result of the final BeginScene.
    HRESULT ApplyDisplayMode();
    void SetGammaRamp(float brightness);
    void SaveBackBufferToFile();
    void RestoreBackBuffer();
    // Without a viewport: the remembered one.
    void SetViewport(const D3DVIEWPORT9* viewport, bool remember);
    void DrawImmediate(D3DPRIMITIVETYPE type, UINT primitives);
    // A full-screen quad of one colour (engine order), or of its alpha only.
    void ClearWithQuad(bool alphaOnly, uint32_t colour);
    void ApplyDefaultStates();
    void LogDeviceInfo();
    // 0 when no adapter identifier could be read, else 1.
    uint32_t ComputeCapabilities();
    void Release();

    IDirect3DDevice9* GetDevice() const { return m_pst_Device; }
    // Frames presented: counted at each flip, taken (and reset) by whoever shows the rate.
    void CountShownFrame() { ++m_ul_FramesShown; }
    uint32_t TakeShownFrames()
    {
        const uint32_t n = m_ul_FramesShown;
        m_ul_FramesShown = 0;
        return n;
    }
    uint32_t GetCapabilities() const { return m_ul_Caps; }
    UINT GetScreenWidth() const { return m_st_Present.BackBufferWidth; }
    UINT GetScreenHeight() const { return m_st_Present.BackBufferHeight; }
    D3DFORMAT GetBackBufferFormat() const { return m_st_Present.BackBufferFormat; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_st_Present; }
    const D3DVIEWPORT9& GetRememberedViewport() const { return m_st_Viewport; }
    float GetBrightness() const { return m_f_Brightness; }
    // Where screenshots go; empty: the working folder.
    void SetScreenshotFolder(const std::string& folder) { m_s_ScreenshotFolder = folder; }
    // A measuring tool can put a device of its own over the one created (it
    // takes over the created device's reference); none by default.
    using DeviceWrapper = IDirect3DDevice9* (*)(IDirect3DDevice9* created);
    void SetDeviceWrapper(DeviceWrapper wrapper) { m_pfn_Wrapper = wrapper; }
    // The immediate-draw buffer: 45000 vertices of 36 bytes.
    PCDynVertexBuffer* GetImmediateBuffer() const { return m_pst_Immediate; }

    static constexpr UINT c_ul_ImmediateVertices = 45000;
    static constexpr UINT c_ul_ImmediateStride = 36;
    static constexpr DWORD c_ul_ImmediateFVF = 0x152;

private:
    friend class PCStaticObject<PCRender, PCStatic_Render, false>;
    PCRender();
    void ReleaseSurfaces();
    bool AcquireSurfaces();
    void CreateImmediateBuffer();
    void ReleaseImmediateBuffer();
    DWORD PresentInterval() const;

    D3DCAPS9 m_st_Caps;
    IDirect3D9* m_pst_D3D = nullptr;
    IDirect3DDevice9* m_pst_Device = nullptr;
    DeviceWrapper m_pfn_Wrapper = nullptr;
    IDirect3DSurface9* m_pst_BackBuffer = nullptr;
    IDirect3DSurface9* m_pst_DepthStencil = nullptr;
    HWND m_h_FocusWindow = nullptr;
    bool m_b_FullScreen = false;
    D3DPRESENT_PARAMETERS m_st_Present;
    D3DVIEWPORT9 m_st_Viewport;
    float m_f_Brightness = 1.0f;
    uint32_t m_ul_BitDepth = 32;
    PCDynVertexBuffer* m_pst_Immediate = nullptr;
    uint32_t m_ul_Caps = 0;
    uint32_t m_ul_FramesShown = 0;
    std::string m_s_ScreenshotFolder;
};

// Engine colours carry red in the low byte; Direct3D's in the third.
inline uint32_t PCRender_SwapRedBlue(uint32_t c)
{
    return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}

// One log line for a failing Direct3D or D3DX call.
void PCRender_ReportError(const char* method, const char* call, HRESULT result);
// The D3DFORMAT enumerator's name, or "<Unknown>".
const char* PCRender_FormatName(D3DFORMAT format);
// Bit 23 is refused on these adapters.
bool PCRender_OcclusionExcluded(uint32_t vendor, uint32_t device);
