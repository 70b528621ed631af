// The vertex-shader generator: the texts written per key, the cache, the
// water shader, and triangles drawn offscreen through generated shaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GameSettingsMgr.h"
#include "LIGHTvertex.h"
#include "Math/MATHvars.h"
#include "PCGraphics.h"
#include "PCRender.h"
#include "PCRenderStateCache.h"
#include "PCStream.h"
#include "PCVertexShaderState.h"
#include "RecordingDevice.h"
#include "VertexShaderMgr.h"
#include "Win32.h"
#include "d3dx9.h"

namespace
{
// The fog test below clears and sets this bit to get both forms of the fog text.
constexpr uint32_t c_ul_CapInvertFogRange = 1u << 26;

uint32_t Sets(uint32_t n)
{
    // The count is shifted into place without a mask, so it has to fit the key's texture-set
    // field.
    return n << VSKey_TexSetShift;
}
uint32_t Light(uint32_t place, uint32_t kind)
{
    // A light's place is 0 to 3 and its kind takes three bits, so Light(1, 2) puts a 2 three bits
    // above the first light's field.
    return kind << (VSKey_LightKindShift + 3 * place);
}

// The text without its fog lines, which every shader ends with.
std::string WithoutFog(std::string text)
{
    // The fog form depends on the device capabilities, so it is cut out before texts are compared
    // literally. The cut runs from the eye-depth line to the end of the line that writes oFog.
    const size_t from = text.find("dp4 r9.z, v0, c[6]\n");
    const size_t fog = text.find("oFog", from);
    if (from == std::string::npos || fog == std::string::npos)
        return text;
    // The + 1 takes the newline as well, so the lines on either side join up cleanly.
    return text.erase(from, text.find('\n', fog) + 1 - from);
}

bool Assembles(const std::string& text, std::string* errors = nullptr)
{
    // The assembler may return messages even when it succeeds, so the result rests on the HRESULT,
    // and both buffers are released on either outcome.
    ID3DXBuffer *code = nullptr, *messages = nullptr;
    const HRESULT hr =
        D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, &messages);
    if (messages)
    {
        if (errors)
            *errors = static_cast<const char*>(messages->GetBufferPointer());
        messages->Release();
    }
    if (code)
        code->Release();
    return SUCCEEDED(hr);
}

// A spread of keys as the draw types and setters make them.
std::vector<uint32_t> SampleKeys()
{
    const uint32_t layouts[] = {
        VSKey_Colour | Sets(1),                                           // screen quad
        VSKey_Colour | Sets(0),                                           // colour-only quad
        VSKey_Colour | Sets(4),                                           // screen effect
        VSKey_Transform | VSKey_Colour | Sets(1) | VSKey_Immediate,       // sprite
        VSKey_Transform | VSKey_Colour | Sets(2),                         // two streams
        VSKey_Transform | VSKey_Colour | Sets(2) | VSKey_SecondSetFirst,  // lightmap
        VSKey_Transform | VSKey_Normal | Sets(1),                         // lit
        VSKey_Transform | VSKey_Normal | Sets(1) | VSKey_Skinning,        // skinned
        VSKey_Transform | VSKey_Normal | VSKey_Colour | Sets(1),          // lit coloured, immediate
        VSKey_Transform | VSKey_Colour | VSKey_PointSprites,              // point sprites
    };
    const uint32_t extras[] = {0,
                               VSKey_TextureMatrix,
                               VSKey_Lighting,
                               VSKey_Lighting | Light(0, 1) | Light(1, 2) | Light(2, 3) | Light(3, 4),
                               VSKey_Lighting | Light(0, 4),
                               VSKey_Chrome0 | VSKey_Chrome1,
                               VSKey_Halo,
                               VSKey_ShadowMap,
                               VSKey_Lighting | Light(0, 3) | VSKey_TextureMatrix | VSKey_Chrome0};
    // Ten layouts times nine extras give 90 keys. Some pairs are ones a game would hardly use,
    // such as lighting on a screen quad, and they must still give a valid shader.
    std::vector<uint32_t> keys;
    for (uint32_t l : layouts)
        for (uint32_t e : extras)
            keys.push_back(l | e);
    return keys;
}

TEST(VertexShaderText, LiteralFragmentsPerKey)
{
    const std::string head = "vs_1_1\n\ndcl_position v0\n";
    // The literal texts fix the register use: v0 is the position, v3 the colour and v9 the set
    // that is sent out. For the swapped sets the declarations change places, so the output line
    // stays "mov oT0, v9".
    struct
    {
        uint32_t key;
        std::string text;
    } const cases[] = {
        // Pre-transformed: positions pass through.
        {VSKey_Colour | Sets(1),
         head + "dcl_color0 v3\ndcl_texcoord0 v9\nmov r8, v0\nmov oPos, r8\nmov oD0, v3\nmov oT0, v9\n\n"},
        {VSKey_Colour, head + "dcl_color0 v3\nmov r8, v0\nmov oPos, r8\nmov oD0, v3\n\n"},
        {VSKey_Colour | Sets(4),
         head + "dcl_color0 v3\ndcl_texcoord0 v9\ndcl_texcoord1 v10\ndcl_texcoord2 v11\ndcl_texcoord3 v12\n"
                "mov r8, v0\nmov oPos, r8\nmov oD0, v3\nmov oT0, v9\n\n"},
        // A sprite with a texture matrix.
        {VSKey_TextureMatrix | VSKey_Transform | VSKey_Colour | Sets(1) | VSKey_Immediate,
         head + "dcl_color0 v3\ndcl_texcoord0 v9\nm4x4 r8, v0, c[0]\nmov oD0, v3\n"
                "dp3 oT0.x, v9.xyw, c[12 + 0]\ndp3 oT0.y, v9.xyw, c[12 + 1]\nmov oPos, r8\n\n"},
        // Two sets: only set 0 goes out; the lightmap pass swaps them.
        {VSKey_Transform | VSKey_Colour | Sets(2),
         head + "dcl_color0 v3\ndcl_texcoord0 v9\ndcl_texcoord1 v10\nm4x4 r8, v0, c[0]\nmov oD0, v3\n"
                "mov oT0, v9\nmov oPos, r8\n\n"},
        {VSKey_Transform | VSKey_Colour | Sets(2) | VSKey_SecondSetFirst,
         head + "dcl_color0 v3\ndcl_texcoord0 v10\ndcl_texcoord1 v9\nm4x4 r8, v0, c[0]\nmov oD0, v3\n"
                "mov oT0, v9\nmov oPos, r8\n\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        const std::string text = VertexShaderMgr::WriteText(c.key);
        EXPECT_EQ(WithoutFog(text), c.text);
        // None of these keys asks for chrome, so a second texture output would be an error even
        // with two or four sets declared.
        EXPECT_EQ(text.find("oT1"), std::string::npos);
    }
}

TEST(VertexShaderText, FragmentOrderAndRegisters)
{
    const uint32_t lit = VSKey_Transform | VSKey_Normal | Sets(1) | VSKey_Lighting | Light(0, 1) | Light(1, 2) |
                         Light(2, 3) | Light(3, 4) | VSKey_Chrome1;
    std::string text = VertexShaderMgr::WriteText(lit);
    // Each search starts where the last part was found, so the parts must appear in this order as
    // well as be present.
    size_t at = 0;
    for (const char* part : {"dcl_normal v2\n", "m4x4 r8, v0, c[0]\n", "; s_pszAmbientLight\nmov r2, c[25]\n",
                             "; s_pszTransformPosEye\nm4x4 r0, v0, c[4]\n", "; s_pszTransformNormalEye\nm3x3 r1.xyz, v2, c[8]\n",
                             "; s_pszDirectionalLight\ndp3 r9.x, r1, c[27]\n",
                             "; s_pszAttenuatedDirectionalLight\nadd r9, c[30], -r0\n",
                             "; s_pszOmniLight\nadd r9, c[34], -r0\n", "; s_pszSpotLight\nadd r9, c[38], -r0\n",
                             "mad r2, r10.x, c[40], r2\n", "; s_pszOutputDiffuseLighting\nmov oD0, r2\n",
                             "mov oT0, v9\n", "; s_pszTexGenChrome\ndp4 oT1.x, v2, c[17]\n", "oFog",
                             "mov oPos, r8\n\n"})
    {
        const size_t next = text.find(part, at);
        ASSERT_NE(next, std::string::npos) << part << "\n" << text;
        at = next;
    }
    // Lighting writes oD0 itself, so the plain copy of the vertex colour must be absent.
    EXPECT_EQ(text.find("oD0, v3"), std::string::npos);

    // Skinned: the bones give the eye-space position and normal and oPos.
    text = VertexShaderMgr::WriteText(VSKey_Transform | VSKey_Normal | Sets(1) | VSKey_Skinning | VSKey_Lighting |
                                      Light(0, 3));
    EXPECT_NE(text.find("dcl_blendweight v1\ndcl_blendindices v7\n"), std::string::npos);
    // The index is added to 42 unscaled, so vertices have to carry the bone number times three,
    // the registers per bone.
    EXPECT_NE(text.find("mov a0.x, v7.y\nmad r9, v1.y, c[a0.x + 42], r9\n"), std::string::npos);
    EXPECT_EQ(text.find("s_pszTransformPosEye"), std::string::npos);
    EXPECT_EQ(text.find("m4x4 r8, v0"), std::string::npos);
    EXPECT_EQ(text.find("mov oPos, r8\n\n"), std::string::npos);

    // Shadow maps take the colour and texture outputs; halos and point sprites.
    text = VertexShaderMgr::WriteText(VSKey_Transform | VSKey_Colour | Sets(1) | VSKey_ShadowMap);
    // The shadow-map output reads c12 on, the registers the texture matrix also uses.
    EXPECT_NE(text.find("; s_pszTransformTexShadowMap\ndp4 oT0.x, v0, c[12]\n"), std::string::npos);
    EXPECT_EQ(text.find("mov oD0, v3"), std::string::npos);
    text = VertexShaderMgr::WriteText(VSKey_Transform | VSKey_Colour | VSKey_Halo);
    // A halo takes its position from the eye-space r0 through the projection at c21, in place of
    // the combined matrix at c0.
    EXPECT_NE(text.find("m4x4 oPos, r0, c[21]\n"), std::string::npos);
    EXPECT_EQ(text.find("mov oPos, r8"), std::string::npos);
    text = VertexShaderMgr::WriteText(VSKey_Transform | VSKey_Colour | VSKey_PointSprites);
    EXPECT_NE(text.find("dcl_psize v4\n"), std::string::npos);
    // The computed point size is limited to c19.x, where the state keeps the device's maximum.
    EXPECT_NE(text.find("min oPts, r9.x, c[19].x\n\n"), std::string::npos);
}

TEST(VertexShaderText, FogFormFollowsTheCapability)
{
    GameSettingsMgr& s = GameSettingsMgr::Get();
    // The capabilities are global, so they are kept here and put back once both texts are written.
    const uint32_t caps = s.GetCapabilityBits();
    const uint32_t key = VSKey_Transform | VSKey_Colour;
    s.SetHardwareCaps(caps & ~c_ul_CapInvertFogRange);
    const std::string b = VertexShaderMgr::WriteText(key);
    s.SetHardwareCaps(caps | c_ul_CapInvertFogRange);
    const std::string a = VertexShaderMgr::WriteText(key);
    s.SetHardwareCaps(caps);
    EXPECT_NE(a.find("mul oFog, r9.x, c[20].z\n"), std::string::npos);
    // c16.y is 1, so without the capability the output is 1 - r9.x. With it, r9.x goes out
    // multiplied by the density in c20.z.
    EXPECT_NE(b.find("add oFog, c[16].y, -r9.x\n"), std::string::npos);
    EXPECT_EQ(WithoutFog(a), WithoutFog(b));
}

TEST(VertexShaderText, EveryTextAssembles)
{
    for (uint32_t key : SampleKeys())
    {
        std::string errors;
        // The key is printed in hex with the assembler's messages, which tells which of the many
        // keys failed.
        EXPECT_TRUE(Assembles(VertexShaderMgr::WriteText(key), &errors)) << std::hex << key << "\n" << errors;
    }
    std::string errors;
    EXPECT_TRUE(Assembles(VertexShaderMgr::WriteWaterText(), &errors)) << errors;
}

TEST(VertexShaderCache, KeysAndTheWaterShader)
{
    GameSettingsMgr& s = GameSettingsMgr::Get();
    const uint32_t caps = s.GetCapabilityBits();
    const bool water = s.GetEffectSwitch(c_l_EffectWater);
    // The manager keeps using this device until Release, so Release has to come before the device
    // goes out of scope.
    RecordingDevice d;
    s.SetHardwareCaps(c_ul_CapPixelShader);
    VertexShaderMgr::Init(&d);
    EXPECT_FALSE(VertexShaderMgr::HasWaterShader());
    const uint32_t key = VSKey_Transform | VSKey_Colour | Sets(1);
    VertexShaderMgr::Set(key, 0);
    VertexShaderMgr::Set(key | VSKey_Immediate, 0);
    VertexShaderMgr::Set(key, 0);
    // Three calls use two different keys. The immediate bit gives the same text but a cache entry
    // of its own, and the repeated key creates nothing new.
    EXPECT_EQ(VertexShaderMgr::GetCachedCount(), 2u);
    EXPECT_EQ(VertexShaderMgr::WriteText(key), VertexShaderMgr::WriteText(key | VSKey_Immediate));
    EXPECT_EQ(std::count(d.m_as_Log.begin(), d.m_as_Log.end(), "CREATEVS"), 2);
    // The shader is set on the device at every call, including the one that finds its key in the
    // cache.
    EXPECT_EQ(std::count(d.m_as_Log.begin(), d.m_as_Log.end(), "VS"), 3);
    // The water key: made on first use once option and capabilities allow it.
    VertexShaderMgr::Set(VSKey_Water, 0);
    // One capability alone is not enough: the request makes no water shader, and a later request
    // succeeds once both capabilities and the option are on.
    EXPECT_FALSE(VertexShaderMgr::HasWaterShader());
    s.SetHardwareCaps(c_ul_CapPixelShader | c_ul_CapVertexShader);
    s.SetEffectSwitch(c_l_EffectWater, true);
    VertexShaderMgr::Set(VSKey_Water, 0);
    EXPECT_TRUE(VertexShaderMgr::HasWaterShader());
    // The water shader is held apart from the keyed cache, so the count does not change.
    EXPECT_EQ(VertexShaderMgr::GetCachedCount(), 2u);
    VertexShaderMgr::Release();
    EXPECT_EQ(VertexShaderMgr::GetCachedCount(), 0u);
    EXPECT_FALSE(VertexShaderMgr::HasWaterShader());
    s.SetHardwareCaps(caps);
    s.SetEffectSwitch(c_l_EffectWater, water);
}

// ---------------------------------------------------------------------------
// Drawn offscreen through the driver's own objects.

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcA(h, m, w, l);
}

// A vertex buffer of the test's own as a stream.
class TestBuffer : public PCStreamBuffer
{
public:
    // A failed creation leaves the pointer null, since the member's initialiser runs before this
    // body. The data is copied, so changing the source array later does not alter the buffer.
    TestBuffer(IDirect3DDevice9* d, const void* data, UINT bytes, UINT stride) : m_ul_Stride(stride)
    {
        if (SUCCEEDED(d->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &m_pst_Buffer, nullptr)))
        {
            void* p = nullptr;
            if (SUCCEEDED(m_pst_Buffer->Lock(0, bytes, &p, 0)))
            {
                std::memcpy(p, data, bytes);
                m_pst_Buffer->Unlock();
            }
        }
    }
    ~TestBuffer() override
    {
        // The device keeps its own reference to a buffer set as a stream, so this release gives up
        // the test's reference and no more.
        if (m_pst_Buffer)
            m_pst_Buffer->Release();
    }
    // No reference is added for the caller, so the TestBuffer must live until the draws that use
    // it are done.
    IDirect3DVertexBuffer9* PrepareStream() override { return m_pst_Buffer; }
    UINT GetStride() const override { return m_ul_Stride; }
    IDirect3DVertexBuffer9* m_pst_Buffer = nullptr;
    UINT m_ul_Stride;
};

struct LitVertex // draw type 2
{
    float x, y, z, nx, ny, nz, u, v;
};
struct SkinVertex // draw type 3
{
    float x, y, z, nx, ny, nz;
    int16_t index[4];
    float weight[3];
    float u, v;
};
// 24 bytes of position and normal, 8 of indices, 12 of weights and 8 of texture co-ordinates make
// 52. The compiler must add no padding, as the size is used as the stride.
static_assert(sizeof(SkinVertex) == 52);
struct SpriteVertex // draw type 7
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

// The driver table and the calls through it refer to this object from SetUp to TearDown, so it
// lives outside the tests.
DISP_tdst_DisplayData g_st_Display;

class ShaderDrawTest : public ::testing::Test
{
protected:
    static constexpr int W = 16, H = 16;

    void SetUp() override
    {
        // A window class can be registered once per process under one name, while SetUp runs for
        // every test.
        static bool s_registered = false;
        if (!s_registered)
        {
            WNDCLASSA wc{};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "ShaderDrawTest";
            ASSERT_NE(RegisterClassA(&wc), 0);
            s_registered = true;
        }
        MATH_Init();
        GameSettingsMgr& s = GameSettingsMgr::Get();
        m_caps = s.GetCapabilityBits();
        s.SetVideoDefaults();
        PCChunkWriter w;
        // The settings are written to a chunk, one byte is changed and the chunk is read back. The
        // writer has to stay alive while the reader walks its bytes.
        s.SaveVideoData(w, false);
        w.m_auc_Bytes[2 + 12] = 0; // windowed
        PCChunkReader r(w.m_auc_Bytes.data(), w.m_auc_Bytes.size());
        s.LoadVideoData(r);
        // The size is set after the load, so that values from the chunk cannot replace it.
        s.SetScreenSize(W, H);
        // Vertex fog from the shader; fog allowed.
        s.SetHardwareCaps(c_ul_CapPixelFog | c_ul_CapForceVSFog);
        s.SetEffectSwitch(8, true);
        m_window = CreateWindowExA(0, "ShaderDrawTest", "Shader draw test", WS_POPUP, 0, 0, W, H, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        g_st_Display = DISP_tdst_DisplayData{};
        // This fills in the function pointers, so it must come before the call through pfnl_Init.
        ASSERT_EQ(DISP_SetupDriverTable(&g_st_Display), 1);
        ASSERT_EQ(g_st_Display.st_Driver.pfnl_Init(m_window, &g_st_Display), 0);
        m_device = PCRender::Get().GetDevice();
        ASSERT_NE(m_device, nullptr);
        // Object space is clip space: identity world and projection.
        MATH_tdst_Matrix id{};
        // With both matrices identity, a vertex keeps its co-ordinates and gets w = 1: x and y
        // from -1 to 1 span the window.
        id.st_X.x = id.st_Y.y = id.st_Z.z = id.f_W = 1.0f;
        PCVertexShaderState::SetWorldMatrix(&id);
        PCVertexShaderState::SetProjection(&id);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        PCRenderStateCache::Set(0, 0, -1); // no texture: the diffuse colour
        // Culling is off, so the winding of the test triangles does not matter.
        PCRenderStateCache::Apply(c_ul_NoCull);
    }
    void TearDown() override
    {
        // The device draws into the window, so the driver is closed before the window is
        // destroyed. The device pointer is borrowed and not released here.
        g_st_Display.st_Driver.pfnl_Close(&g_st_Display);
        if (m_window)
            DestroyWindow(m_window);
        GameSettingsMgr::Get().SetHardwareCaps(m_caps);
        DISP_gpst_Current = nullptr;
    }

    void Draw()
    {
        // The setters only mark most changes, so without Apply the draw would use the shader and
        // constants of the previous one.
        PCVertexShaderState::Apply();
        ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    }

    D3DCOLOR Pixel(int x, int y)
    {
        IDirect3DSurface9 *back = nullptr, *copy = nullptr;
        // If reading fails the caller gets this pattern, or 0xADBEEF after the mask, which matches
        // none of the colours the tests expect.
        D3DCOLOR c = 0xDEADBEEF;
        if (FAILED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return c;
        // GetRenderTargetData copies between surfaces of equal size and format, so the copy is
        // made W by H in the target's format and in system memory, where it can be locked.
        if (SUCCEEDED(m_device->CreateOffscreenPlainSurface(W, H, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
            SUCCEEDED(m_device->GetRenderTargetData(back, copy)))
        {
            D3DLOCKED_RECT lr;
            if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY)))
            {
                c = static_cast<const D3DCOLOR*>(lr.pBits)[y * (lr.Pitch / 4) + x];
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        back->Release();
        // Alpha is dropped, so expected colours are written as 0xRRGGBB.
        return c & 0xFFFFFF;
    }

    static constexpr uint32_t c_ul_NoCull = 0x800;
    HWND m_window = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    uint32_t m_caps = 0;
};

::testing::AssertionResult Near(D3DCOLOR want, D3DCOLOR got)
{
    for (int s = 0; s < 24; s += 8)
    {
        const int a = static_cast<int>(want >> s & 0xFF), b = static_cast<int>(got >> s & 0xFF);
        // The three colour bytes may each be off by 2 from rounding: 0x7F007F passes for 0x800080,
        // while 0x7C0080 does not.
        if (std::abs(a - b) > 2)
            return ::testing::AssertionFailure() << std::hex << "want 0x" << want << ", got 0x" << got;
    }
    return ::testing::AssertionSuccess();
}

// A triangle over the whole left half and most of the screen: corners in clip space.
const float c_af_Triangle[3][2] = {{-1.0f, -1.0f}, {-1.0f, 3.0f}, {3.0f, -1.0f}};

TEST_F(ShaderDrawTest, LitByOneDirectionalLight)
{
    LitVertex v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = {c_af_Triangle[i][0], c_af_Triangle[i][1], 0.5f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f};
    TestBuffer b(m_device, v, sizeof v, sizeof(LitVertex));
    PCStream::SetDrawType(DrawType_Lit, &b, nullptr);
    // Lighting must be on before AddLight, which does nothing otherwise.
    PCVertexShaderState::SetLighting(true, 0x00202020);
    LIGHT_gst_Context.ul_Color = 0x00000080; // half red
    LIGHT_gst_Context.st_Light = MATH_tdst_Matrix{};
    LIGHT_gst_Context.st_Light.st_Y = {0.0f, 0.0f, -1.0f}; // towards the viewer, along the normal
    PCVertexShaderState::AddLight(VSLight_Directional);
    Draw();
    // The normal and the light's axis are equal, so their dot product is 1 and the light adds its
    // full 0x80 to the ambient 0x20 in red.
    EXPECT_TRUE(Near(0xA02020, Pixel(8, 8)));
    // Turned away from the light: ambient only.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The dot product is now -1 and is clamped to 0. A second buffer is needed because the first
    // holds its own copy of the old normals.
    for (LitVertex& p : v)
        p.nz = 1.0f;
    TestBuffer away(m_device, v, sizeof v, sizeof(LitVertex));
    PCStream::SetDrawType(DrawType_Lit, &away, nullptr);
    Draw();
    EXPECT_TRUE(Near(0x202020, Pixel(8, 8)));
}

TEST_F(ShaderDrawTest, SkinnedByTwoBones)
{
    // Bone 0 still, bone 1 moved right by 1: half of each moves the triangle by 0.5.
    MATH_tdst_Matrix bone{};
    bone.st_X.x = bone.st_Y.y = bone.st_Z.z = bone.f_W = 1.0f;
    PCVertexShaderState::SetBoneMatrix(0, &bone);
    // The same matrix is altered and used again, so SetBoneMatrix must have taken bone 0's values
    // by this point.
    bone.st_T.x = 1.0f;
    PCVertexShaderState::SetBoneMatrix(1, &bone);
    PCVertexShaderState::SetBoneCount(2);
    const float tri[3][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {0.0f, -1.0f}}; // left half, lower-left part
    SkinVertex v[3];
    // The indices are 0 and 3 because bone 1 starts three registers after bone 0. Equal weights
    // give 0.5x + 0.5(x + 1) = x + 0.5.
    for (int i = 0; i < 3; ++i)
        v[i] = {tri[i][0], tri[i][1], 0.5f, 0, 0, -1, {0, 3, 0, 0}, {0.5f, 0.5f, 0.0f}, 0, 0};
    TestBuffer b(m_device, v, sizeof v, sizeof(SkinVertex));
    PCStream::SetDrawType(DrawType_Skinned, &b, nullptr);
    ASSERT_NE(PCVertexShaderState::GetKey() & VSKey_Skinning, 0u);
    PCVertexShaderState::SetLighting(true, 0x0000FF00); // ambient green, no light
    Draw();
    // Shifted right by a quarter of the screen: the left edge is empty, the moved corner drawn.
    EXPECT_TRUE(Near(0x000000, Pixel(1, 14)));
    EXPECT_TRUE(Near(0x00FF00, Pixel(5, 14)));
}

TEST_F(ShaderDrawTest, FoggedByDepth)
{
    DISP_tdst_Fog fog{};
    fog.uc_Kind = 1;
    fog.f_Near = 0.0f;
    fog.f_Far = 1.0f;
    fog.f_Density = 1.0f;
    // Engine colours have blue in the high byte, whereas the vertex colour below is a D3DCOLOR
    // with red there.
    fog.ul_Colour = 0x00FF0000; // blue
    Xbox_l_Request(DriverRequest_Fog, reinterpret_cast<uintptr_t>(&fog));
    SpriteVertex v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = {c_af_Triangle[i][0], c_af_Triangle[i][1], 0.5f, 0xFFFF0000, 0, 0}; // red
    TestBuffer b(m_device, v, sizeof v, sizeof(SpriteVertex));
    PCStream::SetDrawType(DrawType_Sprite, &b, nullptr);
    PCRenderStateCache::Apply(c_ul_NoCull | 0x4000);
    Draw();
    // Halfway between start and end: half the vertex colour, half the fog colour.
    EXPECT_TRUE(Near(0x800080, Pixel(8, 8)));
}

TEST_F(ShaderDrawTest, EveryGeneratedShaderDraws)
{
    // A triangle of the largest layout (immediate elements); every sample key drawn from it.
    float v[3][13] = {};
    for (int i = 0; i < 3; ++i)
    {
        v[i][0] = c_af_Triangle[i][0];
        v[i][1] = c_af_Triangle[i][1];
        v[i][2] = 0.5f;
    }
    TestBuffer b(m_device, v, sizeof v, 52);
    PCStream::SetDrawType(DrawType_Skinned, &b, nullptr);
    for (uint32_t key : SampleKeys())
    {
        SCOPED_TRACE(key);
        // The shader is set directly, and the draw below does not go through Draw(), whose Apply
        // works from the state's own key.
        VertexShaderMgr::Set(key, 0);
        IDirect3DVertexShader9* shader = nullptr;
        m_device->GetVertexShader(&shader);
        ASSERT_NE(shader, nullptr);
        shader->Release();
        // The result of the call is checked and not the pixels, since many sample keys have no
        // meaningful picture with zeroed vertices.
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    }
}
} // namespace

namespace
{
TEST_F(ShaderDrawTest, NothingReachesAClosedDevice)
{
    // TearDown closes the display again, so Close also has to bear being called twice.
    g_st_Display.st_Driver.pfnl_Close(&g_st_Display);
    // Sanitisers catch any use of the released device.
    PCRenderStateCache::Set(0x00040000, 0, 1);
    PCRenderStateCache::Apply(0);
    // The cast gives the null a type, which selects the overload taking a stream buffer.
    PCStream::SetDrawType(DrawType_Sprite, static_cast<PCStreamBuffer*>(nullptr), nullptr);
    PCVertexShaderState::SetFog(true, 0.0f, 1.0f, 1.0f);
    PCVertexShaderState::Apply();
    // Nothing was sent: the changed groups wait for the next device.
    EXPECT_NE(PCRenderStateCache::GetDirty(), 0u);
    // The fixture's pointer now refers to a released device and is cleared so that nothing can go
    // through it.
    m_device = nullptr;
}
} // namespace

namespace
{
struct ScreenVertex // draw type 8
{
    // rhw marks the position as already transformed. Direct3D then takes x and y as pixels and
    // runs no vertex shader.
    float x, y, z, rhw;
    D3DCOLOR colour;
};

TEST_F(ShaderDrawTest, PreTransformedVerticesSkipTheShader)
{
    // Pixel co-ordinates: the left half of the screen, whatever shader the key selects.
    const ScreenVertex v[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFF00FF00},
                               {-0.5f, H - 0.5f, 0.5f, 1, 0xFF00FF00},
                               {W / 2 - 0.5f, H - 0.5f, 0.5f, 1, 0xFF00FF00}};
    TestBuffer b(m_device, v, sizeof v, sizeof(ScreenVertex));
    PCStream::SetDrawType(DrawType_ScreenColour, &b, nullptr);
    // Choosing this draw type must clear the transform bit, which the sprite and lit types need.
    EXPECT_EQ(PCVertexShaderState::GetKey() & VSKey_Transform, 0u);
    Draw();
    EXPECT_TRUE(Near(0x00FF00, Pixel(1, 14)));
    // The triangle runs down the left side with its wide end at the bottom, so the upper right
    // stays at the clear colour.
    EXPECT_TRUE(Near(0x000000, Pixel(14, 1)));
}
} // namespace

namespace
{
TEST_F(ShaderDrawTest, OmniAndSpotLightsFallOffWithDistanceAndCone)
{
    // Lighting is per vertex: the three corners sit at one distance from a
    // light at the eye, so the whole triangle takes one colour.
    const float R = 1.5f, z = 0.5f;
    LitVertex v[3];
    for (int i = 0; i < 3; ++i)
    {
        // The corners start at 90 degrees and follow at steps of 120, given in radians. The inner
        // circle has radius 0.75, so the centre pixel is covered.
        const float a = 1.5708f + 2.0944f * static_cast<float>(i);
        v[i] = {R * std::cos(a), R * std::sin(a), z, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f};
    }
    TestBuffer b(m_device, v, sizeof v, sizeof(LitVertex));
    // d is the square root of 2.5, about 1.581, and the cosine to the light is 0.5 / 1.581 =
    // 0.316, an angle of about 1.25 radians.
    const float d = std::sqrt(R * R + z * z), cosToLight = z / d;
    LIGHT_tdst_Context& l = LIGHT_gst_Context;
    l.ul_Color = 0x000000FF; // red
    l.f_Near = 0.0f;
    l.f_Far = 4.0f;
    l.st_Light = MATH_tdst_Matrix{};
    l.st_Light.st_Y = {0.0f, 0.0f, -1.0f}; // the spot's axis: towards the viewer, along the normal
    // The light reaches 4 units and starts to fade at 0, so (4 - 1.581) / 4 leaves about 0.605 of
    // it.
    const float attenuation = (4.0f - d) / 4.0f;
    // The angle of 1.25 lies between 1.0 and 1.4, so the first spot lights the corners partly. It
    // is outside the second spot's outer 1.2, so that case must come out black.
    struct
    {
        uint32_t kind;
        float inner, outer;
    } const cases[] = {{VSLight_Omni, 1.0f, 1.4f}, {VSLight_Spot, 1.0f, 1.4f}, {VSLight_Spot, 0.8f, 1.2f}};
    for (const auto& c : cases)
    {
        // The trace joins kind and outer angle into one number: a spot of kind 4 with outer angle
        // 1.4 shows as 41.4.
        SCOPED_TRACE(c.kind * 10 + c.outer);
        l.f_InnerAngle = c.inner;
        l.f_OuterAngle = c.outer;
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // Switching lighting off empties the light list. Without this, each round would add to the
        // lights of the round before.
        PCVertexShaderState::SetLighting(false, 0);
        PCStream::SetDrawType(DrawType_Lit, &b, nullptr);
        PCVertexShaderState::SetLighting(true, 0);
        PCVertexShaderState::AddLight(c.kind);
        Draw();
        // Omni: lambert on the direction to the light. Spot: lambert on its axis
        // (1 here) times the cone term from the loaded cosines.
        float red = attenuation * cosToLight;
        if (c.kind == VSLight_Spot)
        {
            // c29 belongs to the first light. Its cosines come from a table, so the loaded values
            // are used here to keep table error out of the comparison.
            const float* cone = PCVertexShaderState::GetConstant(29);
            red = attenuation * std::min(std::max((cosToLight - cone[2]) * cone[3], 0.0f), 1.0f);
        }
        EXPECT_TRUE(Near(static_cast<D3DCOLOR>(std::lround(red * 255.0f)) << 16, Pixel(8, 8))) << red;
    }
}
} // namespace
