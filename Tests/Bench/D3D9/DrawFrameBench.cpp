// A frame of 2000 small draws (one world matrix, one texture, a 12-triangle
// cube each) through the Direct3D stand-in, against the same frame drawn by a
// plain OpenGL 3.3 program written for it (the reference). Both run offscreen
// on the same GL, clear first and read the 256 x 256 picture back at the end.
#include <benchmark/benchmark.h>

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "d3d9.h"

namespace
{
// Must stay equal to the 50 x 40 grid laid out by Placements, or cubes would fall outside the
// picture or leave part of it empty.
constexpr int kDraws = 2000;
constexpr UINT kSize = 256;

// Three position floats, then two texture coordinates: 20 bytes without padding. This order has to
// match D3DFVF_XYZ | D3DFVF_TEX1 on one side and the attribute offsets 0 and 12 on the other.
struct Vertex
{
    float x, y, z, u, v;
};

// A cube of half-size 0.02: 24 vertices, 36 indices.
void Cube(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices)
{
    const float s = 0.02f;
    // Each face lists its corners around the perimeter, but the winding is not the same seen from
    // outside for every face. Both renderers therefore draw without culling.
    const float faces[6][4][3] = {{{-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s}},
                                  {{-s, -s, s}, {s, -s, s}, {s, s, s}, {-s, s, s}},
                                  {{-s, -s, -s}, {-s, s, -s}, {-s, s, s}, {-s, -s, s}},
                                  {{s, -s, -s}, {s, s, -s}, {s, s, s}, {s, -s, s}},
                                  {{-s, -s, -s}, {s, -s, -s}, {s, -s, s}, {-s, -s, s}},
                                  {{-s, s, -s}, {s, s, -s}, {s, s, s}, {-s, s, s}}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int f = 0; f < 6; ++f)
    {
        const auto base = static_cast<uint16_t>(vertices.size());
        // The 0.5 added to z puts the cube between 0.48 and 0.52, inside the depth range of
        // Direct3D (0 to 1) as well as that of OpenGL (-1 to 1), so both can use the same
        // vertices.
        for (int c = 0; c < 4; ++c)
            vertices.push_back({faces[f][c][0], faces[f][c][1], faces[f][c][2] + 0.5f, uv[c][0], uv[c][1]});
        // Splits the quad into two triangles sharing the diagonal from corner 0 to corner 2. The
        // second face starts at base 4 and gives 4, 5, 6, 4, 6, 7.
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<uint16_t>(base + i));
    }
}

// Row-vector world matrices placing the cubes on a 50 x 40 grid.
std::vector<D3DMATRIX> Placements()
{
    // Neither renderer applies a view or projection, so these translations are directly in clip
    // space. Columns run from -0.98 to 0.98 in steps of 0.04, the width of a cube, so neighbours
    // touch; rows run from -0.98 to 0.97 in steps of 0.05.
    std::vector<D3DMATRIX> m(kDraws);
    for (int i = 0; i < kDraws; ++i)
    {
        D3DMATRIX w{};
        w._11 = w._22 = w._33 = w._44 = 1.0f;
        w._41 = -0.98f + 0.04f * static_cast<float>(i % 50);
        w._42 = -0.98f + 0.05f * static_cast<float>(i / 50);
        m[i] = w;
    }
    return m;
}

// A 64 x 64 picture of 32-bit ARGB texels. Bit 3 of row plus column picks the colour, which gives
// diagonal bands: sums 0 to 7 are blue, 8 to 15 white, and so on.
std::vector<uint32_t> Checker()
{
    std::vector<uint32_t> t(64 * 64);
    for (int i = 0; i < 64 * 64; ++i)
        t[i] = ((i / 64 + i % 64) & 8) != 0 ? 0xFFFFFFFFu : 0xFF4080C0u;
    return t;
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcA(h, m, w, l);
}

// ---------------------------------------------------------------------------
// The stand-in.

struct Direct3DScene
{
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    std::vector<D3DMATRIX> worlds = Placements();

    // Creates the device and everything Frame uses, and sets the state that stays the same for all
    // frames. It has to succeed once before the first Frame; it returns false when the device
    // cannot be created.
    bool Open()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "DrawFrameBench";
        RegisterClassA(&wc);
        // Style 0 lacks WS_VISIBLE, so the window is not shown.
        HWND window = CreateWindowExA(0, "DrawFrameBench", "bench", 0, 0, 0, kSize, kSize, nullptr, nullptr, nullptr,
                                      nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = kSize;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        // The depth buffer is needed by the z-buffer clear in Frame and matches the depth
        // attachment of the reference.
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK)
            return false;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        Cube(vertices, indices);
        void* p = nullptr;
        device->CreateVertexBuffer(static_cast<UINT>(vertices.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY,
                                   D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED, &vb, nullptr);
        // Offset and size 0 lock the whole buffer.
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex));
        vb->Unlock();
        device->CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &ib, nullptr);
        ib->Lock(0, 0, &p, 0);
        std::memcpy(p, indices.data(), indices.size() * 2);
        ib->Unlock();
        device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT lr{};
        texture->LockRect(0, &lr, nullptr, 0);
        const std::vector<uint32_t> texels = Checker();
        // Copies row by row, as the locked texture's pitch may be larger than the 256 bytes (64
        // texels of 4 bytes) of a source row.
        for (int y = 0; y < 64; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, texels.data() + y * 64, 256);
        texture->UnlockRect(0);
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        // GetRenderTargetData needs a system memory surface of the same size and format as the
        // back buffer, so these arguments must follow the present parameters above.
        device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
        // The vertices carry no normals, so lighting is switched off and the texture colour comes
        // through as it is.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        device->SetStreamSource(0, vb, 0, sizeof(Vertex));
        device->SetIndices(ib);
        return true;
    }

    // Draws and reads back one picture. There is no Present; the copy at the end is what brings
    // the finished picture to system memory, so the drawing is part of the measured time.
    void Frame()
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < kDraws; ++i)
        {
            device->SetTransform(D3DTS_WORLD, &worlds[i]);
            // Set again for every draw although it does not change, as the reference does with its
            // own texture.
            device->SetTexture(0, texture);
            // One cube: vertices 0 to 23, starting at index 0, 12 triangles and so 36 indices.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 24, 0, 12);
        }
        device->EndScene();
        device->GetRenderTargetData(back, copy);
    }
};

// ---------------------------------------------------------------------------
// The reference: the same frame written straight against OpenGL 3.3.

#define GL_FUNCTIONS(X)                                                                                                \
    X(PFNGLCLEARPROC, Clear)                                                                                           \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                                 \
    X(PFNGLENABLEPROC, Enable)                                                                                         \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                     \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                 \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                 \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                 \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                       \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                       \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                             \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                             \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                           \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                           \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                             \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                                 \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                               \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                 \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                                     \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                               \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                 \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                             \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                       \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                             \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                                     \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                                     \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                               \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                       \
    X(PFNGLREADPIXELSPROC, ReadPixels)

// The reference renderer. GL_FUNCTIONS is expanded twice, once to declare a pointer for each GL
// function and once to load it, so a new function needs only one more entry in the list.
struct PlainGl
{
#define DECLARE(type, name) type name = nullptr;
    GL_FUNCTIONS(DECLARE)
#undef DECLARE
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLint matrix = -1;
    GLuint texture = 0;
    std::vector<D3DMATRIX> worlds = Placements();
    // 256 x 256 pixels of 4 bytes, 262144 bytes, allocated once so that Frame does no allocation
    // of its own.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kSize * kSize * 4);

    // Needs SDL's video to be running. It returns false if the window or the context cannot be
    // made. The framebuffer, program and vertex array bound here stay bound in this context, and
    // Frame relies on that.
    bool Open()
    {
        window = SDL_CreateWindow("reference", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr)
            return false;
        context = SDL_GL_CreateContext(window);
        if (context == nullptr)
            return false;
// Builds the GL name from the member's, so Clear is looked up as glClear. This has to wait for the
// context, which SDL_GL_CreateContext also makes current; no member can be called before it.
#define LOAD(type, name) name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));
        GL_FUNCTIONS(LOAD)
#undef LOAD
        const char* vs = "#version 330 core\nuniform mat4 m;\nin vec3 p;\nin vec2 t;\nout vec2 uv;\n"
                         "void main() { uv = t; gl_Position = m * vec4(p, 1.0); }\n";
        // The sampler uniform is not set anywhere and keeps its default of 0, the texture unit
        // that is active by default.
        const char* fs = "#version 330 core\nuniform sampler2D s;\nin vec2 uv;\nout vec4 o;\n"
                         "void main() { o = texture(s, uv); }\n";
        const GLuint program = CreateProgram();
        for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}})
        {
            const GLuint s = CreateShader(kind);
            ShaderSource(s, 1, &text, nullptr);
            CompileShader(s);
            AttachShader(program, s);
        }
        // Attribute locations take effect at link time, so they are bound before LinkProgram. They
        // must agree with the VertexAttribPointer calls below.
        BindAttribLocation(program, 0, "p");
        BindAttribLocation(program, 1, "t");
        LinkProgram(program);
        UseProgram(program);
        matrix = GetUniformLocation(program, "m");
        GLuint fbo = 0, colour = 0, depth = 0, vao = 0, buffers[2] = {};
        // Draws into a framebuffer object of its own, with a colour texture and a depth
        // renderbuffer, so the result does not depend on the hidden window.
        GenFramebuffers(1, &fbo);
        BindFramebuffer(GL_FRAMEBUFFER, fbo);
        GenTextures(1, &colour);
        BindTexture(GL_TEXTURE_2D, colour);
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        GenRenderbuffers(1, &depth);
        BindRenderbuffer(GL_RENDERBUFFER, depth);
        RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
        FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        Viewport(0, 0, kSize, kSize);
        Enable(GL_DEPTH_TEST);
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        Cube(vertices, indices);
        GenVertexArrays(1, &vao);
        // Bound before the buffers because the vertex array records the index buffer binding and
        // the attribute pointers.
        BindVertexArray(vao);
        GenBuffers(2, buffers);
        BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                   GL_STATIC_DRAW);
        BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                   GL_STATIC_DRAW);
        VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        // The texture coordinates follow the three position floats, hence the byte offset of 12.
        VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(12));
        EnableVertexAttribArray(0);
        EnableVertexAttribArray(1);
        GenTextures(1, &texture);
        BindTexture(GL_TEXTURE_2D, texture);
        const std::vector<uint32_t> texels = Checker();
        // On a little-endian machine a 32-bit ARGB texel lies in memory as blue, green, red,
        // alpha, which is what GL_BGRA with unsigned bytes reads.
        TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        // The default minifying filter wants mipmaps, and with level 0 alone the texture would be
        // incomplete. Nearest filtering also matches Direct3D 9's default point sampling.
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return true;
    }

    void Frame()
    {
        SDL_GL_MakeCurrent(window, context);
        ClearColor(0, 0, 0, 1);
        Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < kDraws; ++i)
        {
            // No transpose is needed: a row-vector matrix stored by rows has the same memory
            // layout as the matching column-vector matrix stored by columns. The translation in
            // _41 and _42 lands in elements 12 and 13, where the shader's m * vec4 expects it.
            UniformMatrix4fv(matrix, 1, GL_FALSE, &worlds[i].m[0][0]);
            BindTexture(GL_TEXTURE_2D, texture);
            // With an index buffer bound, the null pointer is an offset of 0 into it.
            DrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
        }
        ReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
};

// The scene is opened on the first call and then shared. Google Benchmark may call a benchmark
// function several times to settle the iteration count, and the statics keep the setup from being
// repeated.
Direct3DScene& Stand()
{
    static Direct3DScene s_scene;
    static const bool s_open = s_scene.Open();
    if (!s_open)
        std::fprintf(stderr, "the Direct3D device could not be created\n");
    return s_scene;
}

PlainGl& Reference()
{
    Stand(); // SDL's video is started by the stand-in
    static PlainGl s_gl;
    static const bool s_open = s_gl.Open();
    if (!s_open)
        std::fprintf(stderr, "the reference GL context could not be created\n");
    return s_gl;
}

void BM_StandInFrame(benchmark::State& state)
{
    Direct3DScene& scene = Stand();
    for (auto _ : state)
        scene.Frame();
    // Items are draws, not frames, so the reported rate is draws per second in both benchmarks.
    state.SetItemsProcessed(state.iterations() * kDraws);
}

void BM_PlainGlFrame(benchmark::State& state)
{
    PlainGl& gl = Reference();
    for (auto _ : state)
        gl.Frame();
    state.SetItemsProcessed(state.iterations() * kDraws);
}
} // namespace

BENCHMARK(BM_PlainGlFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandInFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
