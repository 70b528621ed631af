// Private to the Direct3D stand-in: the objects behind the interfaces.
#pragma once

#include "GLFunctions.h"
#include "d3d9.h"

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace d3d
{
class Device;

// Reference counting shared by every object. The driver never asks an
// object for another interface: only IUnknown is answered.
template <typename Interface>
class Counted : public Interface
{
  public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (iid != IID_IUnknown)
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    std::atomic<ULONG> m_refs{1};
};

// Swaps the object a slot holds, counting references.
template <typename T>
void Hold(T*& slot, std::type_identity_t<T>* value)
{
    if (value != nullptr)
        value->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = value;
}

// Formats: what a texel is and how it turns into B, G, R, A bytes.
bool IsCompressed(D3DFORMAT format);
UINT BytesPerPixel(D3DFORMAT format); // 0 for compressed or unknown formats
bool IsTextureFormat(D3DFORMAT format);
// Whether texels of the format carry alpha; the others sample alpha as 1.
bool HasAlpha(D3DFORMAT format);
UINT Pitch(D3DFORMAT format, UINT width);  // bytes of one row (of 4x4 blocks when compressed)
UINT Rows(D3DFORMAT format, UINT height);  // rows (of blocks when compressed)
// Decodes width x height texels of `format` at `src` (rows `pitch` apart) into B, G, R, A bytes.
void ToBGRA(D3DFORMAT format, const uint8_t* src, UINT pitch, UINT width, UINT height, uint8_t* dst);
// The other way, for surfaces read back from the GL.
void FromBGRA(D3DFORMAT format, const uint8_t* src, UINT width, UINT height, uint8_t* dst, UINT pitch);
const char* FormatName(D3DFORMAT format);

// Sampler parameters last given to a GL texture, so binding sends only changes.
struct SamplerParams
{
    DWORD addressU = 0, addressV = 0, mag = 0, min = 0, mip = 0, border = 0xFFFFFFFF;
    DWORD maxLevel = 0xFFFFFFFF;
};

class Texture;

class Surface final : public Counted<IDirect3DSurface9>
{
  public:
    enum class Kind
    {
        TextureLevel, // a level of a texture (which holds the pixels)
        RenderTarget, // CreateRenderTarget or the back buffer: a GL texture of its own
        DepthStencil, // a GL renderbuffer
        Plain         // system memory only
    };
    Surface(Device* device, Kind kind, D3DFORMAT format, D3DPOOL pool, DWORD usage, UINT width, UINT height);
    ~Surface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    Device* m_device;
    Kind m_kind;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    DWORD m_usage;
    UINT m_width, m_height;
    Texture* m_texture = nullptr; // TextureLevel: the owner (holds a reference while ours are held)
    UINT m_level = 0;
    GLuint m_glTexture = 0;      // RenderTarget
    GLuint m_glRenderbuffer = 0; // DepthStencil
    std::vector<uint8_t> m_bits; // Plain
    bool m_locked = false;
    bool m_implicit = false; // the back buffer and the automatic depth surface
};

class Texture final : public Counted<IDirect3DTexture9>
{
  public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~Texture() override;

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    // Updates copy whole levels, so there is nothing to remember.
    HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

    struct Level
    {
        UINT width, height;
        std::vector<uint8_t> bits; // the level in its own format (empty for render targets)
        bool locked = false;
        bool lockReadOnly = false;
        Surface* surface = nullptr; // created on first GetSurfaceLevel
    };
    void Upload(UINT level); // the level's bits into the GL texture
    bool Bindable() const { return m_pool != D3DPOOL_SYSTEMMEM && m_pool != D3DPOOL_SCRATCH; }

    Device* m_device;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    std::vector<Level> m_levels;
    GLuint m_glTexture = 0;
    SamplerParams m_params;
};

class VertexBuffer final : public Counted<IDirect3DVertexBuffer9>
{
  public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    Device* m_device;
    DWORD m_usage, m_fvf;
    D3DPOOL m_pool;
    std::vector<uint8_t> m_bits;
    GLuint m_glBuffer = 0;
    int m_locks = 0;
    UINT m_lockStart = 0, m_lockEnd = 0; // the range written under the current locks
    bool m_discard = false, m_written = false;
};

class IndexBuffer final : public Counted<IDirect3DIndexBuffer9>
{
  public:
    IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IndexBuffer() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

    Device* m_device;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    std::vector<uint8_t> m_bits;
    GLuint m_glBuffer = 0;
    int m_locks = 0;
    UINT m_lockStart = 0, m_lockEnd = 0;
    bool m_discard = false, m_written = false;
};

class VertexDeclaration final : public Counted<IDirect3DVertexDeclaration9>
{
  public:
    explicit VertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements);
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

    std::vector<D3DVERTEXELEMENT9> m_elements; // without the end marker
    UINT m_id;                                 // distinguishes layouts in program keys
    bool m_transformed = false;                // has a POSITIONT element
};

// A vs_1_1 or ps.1.x program: its tokens and what the translation made of them.
struct ShaderInputs
{
    // vs: input register -> (usage, usage index); ps: unused
    std::array<int, 16> usage{};
    std::array<int, 16> usageIndex{};
    uint32_t used = 0; // input registers read
};

class VertexShader final : public Counted<IDirect3DVertexShader9>
{
  public:
    HRESULT GetFunction(void* pData, UINT* pSizeOfData) override;
    std::vector<DWORD> m_tokens;
    std::string m_glsl; // the body, see ShaderTranslate.cpp
    ShaderInputs m_inputs;
    UINT m_id = 0;
};

class PixelShader final : public Counted<IDirect3DPixelShader9>
{
  public:
    HRESULT GetFunction(void* pData, UINT* pSizeOfData) override;
    std::vector<DWORD> m_tokens;
    std::string m_glsl;
    uint32_t m_samplers = 0; // texture stages sampled
    UINT m_id = 0;
};

// Checks a token stream and writes the GLSL of its body; false with a message when the stream is bad.
bool TranslateVertexShader(const DWORD* tokens, VertexShader& out, std::string& error);
bool TranslatePixelShader(const DWORD* tokens, PixelShader& out, std::string& error);

class Query final : public Counted<IDirect3DQuery9>
{
  public:
    Query(Device* device, D3DQUERYTYPE type);
    ~Query() override;
    D3DQUERYTYPE GetType() override { return m_type; }
    DWORD GetDataSize() override { return m_type == D3DQUERYTYPE_OCCLUSION ? 4u : 4u; }
    HRESULT Issue(DWORD dwIssueFlags) override;
    HRESULT GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) override;

    Device* m_device;
    D3DQUERYTYPE m_type;
    GLuint m_glQuery = 0;
    bool m_issued = false, m_building = false;
    // Issued over a frame not drawn: it answers what it last counted.
    bool m_skipped = false;
    DWORD m_lastCount = 0;
};

// What the fixed-function pipeline needs to know to write its GLSL.
struct FixedVertexKey
{
    uint8_t transformed = 0, normal = 0, color0 = 0, color1 = 0, psize = 0, lighting = 0, specular = 0,
            normalize = 0, localViewer = 0;
    uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
    uint8_t fogVertexMode = 0, rangeFog = 0;
    uint8_t lightTypes[8] = {};
    uint8_t texCoordIndex[8] = {}; // low bits: set; high nibble: generation mode
    uint8_t texTransform[8] = {};  // count | 0x80 projected
    uint8_t texSets = 0;           // sets present in the vertex
    uint8_t texSize[8] = {};       // their float counts
    uint8_t affine = 0;            // pre-transformed, one rhw: outputs interpolated without perspective
    bool operator==(const FixedVertexKey&) const = default;
};

struct FixedStageKey
{
    uint8_t colorOp = D3DTOP_DISABLE, colorArg0 = 0, colorArg1 = 0, colorArg2 = 0;
    uint8_t alphaOp = D3DTOP_DISABLE, alphaArg0 = 0, alphaArg1 = 0, alphaArg2 = 0;
    uint8_t resultTemp = 0, hasTexture = 0, projected = 0, pad = 0;
    bool operator==(const FixedStageKey&) const = default;
};

struct FragmentKey
{
    FixedStageKey stages[8];
    UINT pixelShader = 0; // id, 0 = fixed function
    uint8_t projected = 0; // ps: stages whose co-ordinates are divided by w
    uint8_t alphaFunc = 0; // 0 = no alpha test
    uint8_t fog = 0;       // 0 none, else 1 + table mode (0 = vertex fog factor)
    uint8_t specular = 0;
    uint8_t affine = 0;     // inputs interpolated without perspective (see FixedVertexKey)
    uint8_t unused[3] = {}; // no padding: the key is compared as bytes
    bool operator==(const FragmentKey&) const = default;
};

std::string FixedVertexGlsl(const FixedVertexKey& key);
std::string FragmentGlsl(const FragmentKey& key, const PixelShader* ps);
std::string ShaderVertexGlsl(const VertexShader& vs);

struct Program
{
    GLuint id = 0;
    // A program that failed to link draws nothing.
    bool linked = true;
    GLint uPixel = -1, uViewport = -1, uWorldViewProj = -1, uWorldView = -1, uNormal = -1, uTexMatrix = -1,
          uMaterial = -1, uAmbient = -1, uLights = -1, uFog = -1, uFogColor = -1, uTFactor = -1, uAlphaRef = -1,
          uVsConst = -1, uPsConst = -1, uPointSize = -1;
    GLint uSampler[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int attribOfRegister[16]; // vs: attribute location = register
    uint64_t uniformsVersion = 0, transformVersion = 0;
};

class Direct3D;

class Device final : public Counted<IDirect3DDevice9>
{
  public:
    Device(Direct3D* d3d, HWND window, SDL_Window* sdlWindow, SDL_GLContext context, bool ownsWindow);
    ~Device() override;
    HRESULT Init(const D3DPRESENT_PARAMETERS& pp);

#include "DeviceMethods.inc"

    ULONG AddRef() override;
    ULONG Release() override;
    // Resources keep their device alive: it goes when the program's last
    // reference and the last resource are gone.
    void AddInternal();
    void ReleaseInternal();
    void SetMinimised(bool minimised) { m_minimised = minimised; }
    // The GL bindings changed behind the draw path's back (an upload).
    void ForgetBindings();

    // Used by the resources.
    void MakeCurrent();
    std::recursive_mutex m_lock;
    // Shared between threads: every outermost call lets the GL context go at
    // its end, so the next call may make it current on another thread.
    std::atomic<bool> m_shared{false};
    int m_callDepth = 0;
    void ReleaseCurrent();
    int m_defaultPoolObjects = 0; // default-pool resources the program holds (Reset refuses while any live)

    // The GL side of a surface that can be rendered to or read.
    GLuint ColourTextureOf(Surface* s) const;
    bool BindReadSurface(Surface* s);
    // Whether this frame is drawn (see D3D9_SetFrameFilter).
    bool Drawing();
    bool SoftwareRenderer() const;

  private:
    HRESULT CreateImplicitSurfaces();
    const uint8_t* ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h);
    void ReleaseImplicitSurfaces();
    void ApplyRenderTarget();
    void ApplyRasterState();
    HRESULT DrawCommon(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                       UINT indexStart, INT baseVertex, UINT startVertex);
    // The vertices a draw reads: from `start` on, or those of indices[start...] plus `base`.
    struct DrawnVertices
    {
        D3DPRIMITIVETYPE type;
        UINT count;
        const void* indices;
        D3DFORMAT indexFormat;
        UINT start;
        INT base;
    };
    bool Prepare(const DrawnVertices& draw);
    Program* SelectProgram();
    Program* BuildProgram(const std::string& vertexSource, const std::string& fragmentSource);
    void UploadUniforms(Program& p);
    void UploadMatrices(Program& p);
    void BindTextures(const FragmentKey& key, uint32_t pointStages);
    // The stages whose look-ups in this draw all fall on texel centres of
    // their texture (see Draw.cpp).
    uint32_t TexelExactStages(const DrawnVertices& draw);
    // Whether a pre-transformed draw's vertices all carry one rhw (see Draw.cpp).
    bool OneRhw(const DrawnVertices& draw) const;
    // The first `floats` floats of element e of the draw's vertex i.
    bool ReadVertex(const DrawnVertices& draw, UINT i, const D3DVERTEXELEMENT9& e, float* out, size_t floats) const;
    bool m_affineDraw = false; // the draw being prepared is OneRhw
    void BindAttributes();
    void ComputeFixedKeys(FixedVertexKey& vk, FragmentKey& fk);
    // The vertex shader that runs: none while the declaration carries
    // pre-transformed positions, which skip vertex processing.
    VertexShader* ActiveVertexShader() const;
    FragmentKey m_fragmentKey{};
    struct StreamUse
    {
        GLuint buffer = 0;
        size_t offset = 0;
        UINT stride = 0;
        UINT vertices = 0; // how many the buffer holds from the offset on
        const uint8_t* bytes = nullptr; // the buffer's copy in memory, from the offset on
    };
    StreamUse m_use[4];
    size_t m_indexOffsetBytes = 0;
    void UseStreams();
    void PresentToWindow();
    void KeepShownPicture(Surface* target, bool clearsAll);
    GLuint ShownTexture() const;
    // A program drawing one quad over the viewport from gl_VertexID: its
    // vertex stage gives `uv`, the fragment stage is the caller's.
    static GLuint BuildQuadProgram(const char* vertexShader, const char* fragmentShader);
    // The GL state of a pass of our own (no blending, depth, stencil, scissor
    // or culling) and, after it, the device's own state sent again.
    void BeginOwnPass();
    void EndOwnPass();

    Direct3D* m_d3d;
    SDL_Window* m_sdlWindow;
    SDL_GLContext m_context;
    bool m_ownsWindow;
    std::thread::id m_currentThread;
    std::atomic<int> m_internal{0};
    bool m_released = false;
    void UnbindAll();
    D3DPRESENT_PARAMETERS m_pp{};
    bool m_lost = false;
    std::atomic<bool> m_minimised{false};
    bool Minimised() const;
    bool m_inScene = false;
    // Whether this frame is drawn (see D3D9_SetFrameFilter), asked at its
    // first drawing call.
    bool m_frameDecided = false, m_frameDrawn = true;

    Surface* m_backBuffer = nullptr;
    Surface* m_autoDepth = nullptr;
    Surface* m_renderTarget = nullptr;
    Surface* m_depthStencil = nullptr;
    GLuint m_fbo = 0, m_readFbo = 0, m_drawFbo = 0, m_vao = 0, m_upBuffer = 0, m_upIndexBuffer = 0;
    GLuint m_frontTexture = 0;  // what the last Present showed, unless m_shownInBack
    bool m_shownInBack = false; // the back buffer still holds what the last Present showed
    bool m_targetDirty = true;
    std::vector<uint8_t> m_readBack; // see ReadPixels

    // States.
    std::array<DWORD, D3DRS_COUNT> m_rs{};
    DWORD m_tss[8][D3DTSS_COUNT]{};
    DWORD m_samp[16][D3DSAMP_COUNT]{};
    IDirect3DBaseTexture9* m_textures[16]{};
    D3DMATRIX m_world{}, m_view{}, m_projection{}, m_texMatrix[8]{};
    D3DMATERIAL9 m_material{};
    std::map<DWORD, D3DLIGHT9> m_lights;
    std::vector<DWORD> m_enabledLights;
    D3DVIEWPORT9 m_viewport{};
    RECT m_scissor{};
    struct Stream
    {
        VertexBuffer* buffer = nullptr;
        UINT offset = 0, stride = 0;
    };
    Stream m_streams[4];
    IndexBuffer* m_indices = nullptr;
    VertexDeclaration* m_declaration = nullptr;
    DWORD m_fvf = 0;
    std::map<DWORD, VertexDeclaration*> m_fvfDeclarations;
    VertexShader* m_vs = nullptr;
    PixelShader* m_ps = nullptr;
    float m_vsConst[256][4]{};
    float m_psConst[8][4]{};
    D3DGAMMARAMP m_gamma{};
    bool m_gammaIdentity = true;
    // Each channel's ramp as min(255, floor(i * slope)) on 8-bit levels, when
    // float arithmetic gives every entry of it (0: the ramp is looked up).
    float m_gammaSlope[3] = {};

    // Caches.
    bool m_rasterDirty = true, m_programDirty = true;
    uint64_t m_uniformsVersion = 1;
    uint64_t m_transformVersion = 1; // the world matrix alone
    Program* m_program = nullptr;
    std::vector<std::unique_ptr<Program>> m_programs;
    std::unordered_map<std::string, size_t> m_programIndex;
    GLuint m_gammaProgram = 0, m_gammaTexture = 0, m_gammaSlopeProgram = 0;
    // What the attribute pointers were last set from.
    struct BoundLayout
    {
        GLuint program = 0;
        VertexDeclaration* declaration = nullptr;
        GLuint buffers[4] = {};
        UINT offsets[4] = {}, strides[4] = {};
        INT base = 0;
        bool valid = false;
    } m_bound;
    GLuint m_boundTextures[8] = {};
    uint32_t m_enabledAttribs = 0;
    bool m_pointSprite = false;
    GLuint m_boundIndexBuffer = 0;
    bool m_vaoBound = false;
    void BindVao();
};

// One call into the device: its lock held, its GL context current on this
// thread, and let go at the end of the outermost call while shared.
struct DeviceCall
{
    explicit DeviceCall(Device& device) : m_device(device), m_lock(device.m_lock)
    {
        ++m_device.m_callDepth;
        m_device.MakeCurrent();
    }
    ~DeviceCall()
    {
        if (--m_device.m_callDepth == 0 && m_device.m_shared)
            m_device.ReleaseCurrent();
    }
    DeviceCall(const DeviceCall&) = delete;
    DeviceCall& operator=(const DeviceCall&) = delete;
    Device& m_device;
    std::lock_guard<std::recursive_mutex> m_lock;
};

// A state call: it only records what the next draw applies, so it needs no
// GL context; the lock is taken only while another thread may call too.
struct StateCall
{
    explicit StateCall(Device& device) : m_lock(device.m_lock, std::defer_lock)
    {
        if (device.m_shared.load(std::memory_order_relaxed))
            m_lock.lock();
    }
    StateCall(const StateCall&) = delete;
    StateCall& operator=(const StateCall&) = delete;
    std::unique_lock<std::recursive_mutex> m_lock;
};

class Direct3D final : public Counted<IDirect3D9>
{
  public:
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
    HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                            BOOL bWindowed) override;
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;

    static void FillCaps(D3DCAPS9& caps);
    std::vector<D3DDISPLAYMODE> Modes();
    std::string m_renderer = "OpenGL";
    // Mesa's software rasterisers: they give a buffer fresh storage by allocating and clearing all of it.
    bool m_softwareRenderer = false;
};

// The SDL window of a device and the Win32 window whose messages its events become.
void RegisterWindow(SDL_Window* window, HWND hwnd, Device* device);
void ForgetWindow(SDL_Window* window);
void InstallEventPump();

// Starts SDL's video once (the offscreen driver when there is no display).
bool StartVideo();
// The window flag of a full-screen device: the desktop's size, except on
// the offscreen driver, where no one sees the window and its picture keeps
// the back buffer's size (as a real change of display mode would).
Uint32 FullScreenFlag(BOOL windowed);
// Number of texture-co-ordinate floats of set n in an FVF.
UINT FvfTexSize(DWORD fvf, UINT n);
std::vector<D3DVERTEXELEMENT9> FvfElements(DWORD fvf, UINT& stride);
} // namespace d3d
