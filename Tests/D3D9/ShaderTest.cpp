/*
 * Tests shader programs on a 4x4 Direct3D 9 target: assembly texts become token streams, the
 * streams become shader objects, and single pixels are read back after drawing with them. Each
 * text goes through the fixture's Assemble, and PixelShader adds the step to a device object. The
 * drawing tests share m_device, so constants, shaders, textures and any vertex declaration must be
 * set before the draw, and bindings are cleared again before the objects are released. The last
 * test checks refusals instead: faulty texts must give an error with a message, and unsuitable
 * token streams must not become shaders.
 */
#include "DeviceFixture.h"

#include <cstring>
#include <string>

namespace
{
constexpr D3DCOLOR kClear = 0xFF000000;

// The pixel programs of the driver's pixel-shader set, as it passes them to the assembler.
const char* const kSlotTexts[] = {
    "ps.1.1\ntex t0\nmul_x2 r0.rgb, v0, t0\n+mul r0.a, v0, t0\n",
    "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, c0, t0\nmad r0, c1, t1, r0\nmad r0, c2, t2, r0\nmad r0, c3, t3, "
    "r0\n",
    "ps.1.1\ntex t0\nmov r0.rgb, v0\nmul r0.a, v0, t0\n",
    "ps.1.1\ntex t0\nmul r0.rgb, t0, v0\nmov r0.a, v0\n",
    "ps.1.1\ntex t0\nmov r0, t0\nmov r0.a, v0.a\n",
    "ps.1.1\ntex t0\ntex t1\nmov r0.rgb, t0\nmov_sat r0.a, t0.a\nmov r1, t1\nmul_x2 r0.rgb, r0, v0\nmul_x2 r1.rgb, r1, "
    "c0\nlrp r0, r0.a, r1, r0\n",
    "ps.1.1\n; use c7 as a constant color\nmov r0,c7\n",
    "ps.1.1\ntex t0\ntex t1\nmul_x2 r0, c0, t0\nmul_x2 r1, c0, t1\nadd r0, r0, r1\n",
};

// A vertex program written the way the driver's generator writes them.
const char* const kVertexText = "vs_1_1\n\n"
                                "dcl_position v0\n"
                                "dcl_color0 v3\n"
                                "dcl_texcoord0 v9\n"
                                "m4x4 r8, v0, c[0]\n"
                                "mov oD0, v3\n"
                                "dp3 oT0.x, v9.xyw, c[12 + 0]\n"
                                "dp3 oT0.y, v9.xyw, c[12 + 1]\n"
                                "mov oPos, r8\n"
                                "\n";

// Drawn straight from memory with sizeof(SpriteVertex) as the stride, so member order and sizes
// must stay in step with the offsets in the vertex declaration: position at 0, colour at 12,
// texture set at 16, 24 bytes in all.
struct SpriteVertex // the layout of draw type 7: position, colour, texture set 0
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

class ShaderTest : public DeviceTest
{
  protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // Four pixels a side make clip-space x from -1 to 1 span screen x from 0 to 4. The
        // expected pixels in the tests below are worked out from this size.
        ASSERT_EQ(Create(4, 4), D3D_OK);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    }

    // Assembles a text (length with its terminating zero, as the driver passes it).
    std::vector<DWORD> Assemble(const char* text, std::string* errors = nullptr, HRESULT* result = nullptr)
    {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* messages = nullptr;
        const HRESULT hr = D3DXAssembleShader(text, static_cast<UINT>(std::strlen(text) + 1), nullptr, nullptr, 0,
                                              &code, &messages);
        // Both out-parameters are optional. The HRESULT is handed over before the buffers are
        // looked at, so a failed assembly reports it too.
        if (result != nullptr)
            *result = hr;
        std::vector<DWORD> tokens;
        // Without a code buffer the vector stays empty, which callers take as the sign of failure.
        if (code != nullptr)
        {
            // The buffer size is in bytes and a token is a 4-byte DWORD, so a 20-byte program
            // gives 5 tokens.
            tokens.resize(code->GetBufferSize() / 4);
            std::memcpy(tokens.data(), code->GetBufferPointer(), tokens.size() * 4);
            code->Release();
        }
        if (messages != nullptr)
        {
            // The message buffer is released whether or not the caller wants its text. When there
            // are no messages, the caller's string keeps its old value.
            if (errors != nullptr)
                *errors = static_cast<const char*>(messages->GetBufferPointer());
            messages->Release();
        }
        return tokens;
    }

    // Returns null if assembling or creating fails; otherwise the caller owns the reference and
    // must release it.
    IDirect3DPixelShader9* PixelShader(const char* text)
    {
        const std::vector<DWORD> tokens = Assemble(text);
        IDirect3DPixelShader9* ps = nullptr;
        // EXPECT rather than ASSERT, because a fatal googletest assertion returns without a value
        // and so cannot stand in a function that returns one. The if below then does the guarding.
        EXPECT_FALSE(tokens.empty());
        if (!tokens.empty())
        {
            EXPECT_EQ(m_device->CreatePixelShader(tokens.data(), &ps), D3D_OK);
        }
        return ps;
    }

    // Loads a 4x4 identity into the four constants from first on: Identity(12) fills c12 to c15.
    // The last argument of the call counts four-float registers, not floats. A failed ASSERT here
    // leaves only this helper; the calling test runs on.
    void Identity(UINT first)
    {
        const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(m_device->SetVertexShaderConstantF(first, rows, 4), D3D_OK);
    }
};

TEST_F(ShaderTest, DriverTextsAssemble)
{
    for (const char* text : kSlotTexts)
    {
        std::string errors;
        const std::vector<DWORD> tokens = Assemble(text, &errors);
        // Has to be fatal, since front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(tokens.empty()) << text << errors;
        // A stream opens with its version token, 0xFFFF in the high half for a pixel shader and
        // the version 1.1 in the low half, and closes with the end token 0x0000FFFF.
        EXPECT_EQ(tokens.front(), 0xFFFF0101u);
        EXPECT_EQ(tokens.back(), 0x0000FFFFu);
        IDirect3DPixelShader9* ps = nullptr;
        ASSERT_EQ(m_device->CreatePixelShader(tokens.data(), &ps), D3D_OK) << text;
        UINT size = 0;
        // With a null buffer GetFunction only reports the size needed, in bytes, hence the factor
        // of 4 in the comparison.
        ASSERT_EQ(ps->GetFunction(nullptr, &size), D3D_OK);
        EXPECT_EQ(size, tokens.size() * 4);
        ps->Release();
    }
    const std::vector<DWORD> vs = Assemble(kVertexText);
    ASSERT_FALSE(vs.empty());
    // The high half 0xFFFE marks a vertex shader, where the pixel programs have 0xFFFF.
    EXPECT_EQ(vs.front(), 0xFFFE0101u);
}

// vs_1_1 transform with a pass-through colour and texture set, and the modulate-by-two pixel program.
TEST_F(ShaderTest, VertexAndPixelProgramsDrawTogether)
{
    const std::vector<DWORD> code = Assemble(kVertexText);
    IDirect3DVertexShader9* vs = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(code.data(), &vs), D3D_OK);
    IDirect3DPixelShader9* ps = PixelShader(kSlotTexts[0]);
    ASSERT_NE(ps, nullptr);
    const D3DCOLOR texel[1] = {0xFFC86428}; // 200, 100, 40
    // With a single texel, every texture coordinate gives the same colour, so the expected pixel
    // depends only on the colour arithmetic.
    IDirect3DTexture9* t = Texture(1, 1, D3DFMT_A8R8G8B8, texel, 4);
    // Usage and usage index, not position in this list, tie the elements to the dcl_ lines of the
    // program: position to v0, colour to v3, texture set to v9.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    // c0 to c3 carry the clip transform and c12 onwards the texture transform. A two-float texture
    // set reaches v9 as (u, v, 0, 1), so v9.xyw is (u, v, 1): the dp3 with c12 gives u, the one
    // with c13 gives v.
    Identity(0);
    Identity(12);
    ASSERT_EQ(m_device->SetVertexDeclaration(decl), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, t), D3D_OK);
    const D3DCOLOR diffuse = 0x80408020; // 64, 128, 32, alpha 128
    // The left half of the screen in clip space.
    const SpriteVertex v[4] = {{-1, 1, 0.5f, diffuse, 0, 0}, {0, 1, 0.5f, diffuse, 1, 0},
                               {-1, -1, 0.5f, diffuse, 0, 1}, {0, -1, 0.5f, diffuse, 1, 1}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(SpriteVertex)), D3D_OK);
    // 2 x 64 x 200 / 255 = 100.4; 2 x 128 x 100 / 255 = 100.4; 2 x 32 x 40 / 255 = 10.04; alpha 128 x 1.
    EXPECT_TRUE(Near(0x8064640A, Pixel(1, 2))) << std::hex << Pixel(1, 2);
    // Clip x = 0 is screen x = 2, exactly on the centre of column 2. The fill rule leaves out
    // pixels on a right edge, so only columns 0 and 1 are drawn.
    EXPECT_EQ(Pixel(2, 2), kClear);
    // The constant-colour program ignores everything but c7.
    IDirect3DPixelShader9* constant = PixelShader(kSlotTexts[6]);
    // Scaled by 255 and rounded, 0.5 becomes 128 (0x80) and 0.25 becomes 64 (0x40), which gives
    // the expected 0xFFFF8040.
    const float c7[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    ASSERT_EQ(m_device->SetPixelShaderConstantF(7, c7, 1), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(constant), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(SpriteVertex)), D3D_OK);
    EXPECT_TRUE(Near(0xFFFF8040, Pixel(0, 0))) << std::hex << Pixel(0, 0);
    // Unbinding first leaves the device with none of these objects in use when the test drops its
    // own references.
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    m_device->SetTexture(0, nullptr);
    m_device->SetVertexDeclaration(nullptr);
    constant->Release();
    decl->Release();
    t->Release();
    ps->Release();
    vs->Release();
}

// The second material layer: saturate, replicated alpha, two textures and lrp, from fixed-function vertices.
TEST_F(ShaderTest, SecondLayerProgramBlendsByTheBaseAlpha)
{
    IDirect3DPixelShader9* ps = PixelShader(kSlotTexts[5]);
    const D3DCOLOR base[1] = {0x40C86428}, layer[1] = {0xFF0000FF};
    IDirect3DTexture9* t0 = Texture(1, 1, D3DFMT_A8R8G8B8, base, 4);
    IDirect3DTexture9* t1 = Texture(1, 1, D3DFMT_A8R8G8B8, layer, 4);
    // The program doubles its product with c0, so 0.5 keeps the layer's colour as it is: 2 x 0.5 x
    // 255 = 255 in blue.
    const float c0[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    m_device->SetPixelShaderConstantF(0, c0, 1);
    m_device->SetPixelShader(ps);
    m_device->SetTexture(0, t0);
    m_device->SetTexture(1, t1);
    // lrp weights r1 by the base alpha, 64/255 = 0.251, and r0 by the remaining 0.749. Red is
    // 0.749 x 200.8 = 150 (0x96), blue is 64 + 0.749 x 40.2 = 94 (0x5E), and alpha is 64 + 0.749 x
    // 64 = 112 (0x70).
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF808080);
    // r0 = 2 x t0 x v0 = (200.8, 100.4, 40.2); r1 = (0, 0, 255, 255); mixed by 64/255.
    EXPECT_TRUE(Near(0x70964B5E, Pixel(2, 2))) << std::hex << Pixel(2, 2);
    m_device->SetPixelShader(nullptr);
    m_device->SetTexture(0, nullptr);
    m_device->SetTexture(1, nullptr);
    t0->Release();
    t1->Release();
    ps->Release();
}

// Co-issued instructions read their sources before either writes.
TEST_F(ShaderTest, CoIssuedInstructionsReadBeforeTheyWrite)
{
    // The plus sign pairs the alpha mov with the rgb mov before it. Alpha must receive the blue
    // that v0 left in r0, 0x30; run one after the other, it would pick up the 1.0 from c0 and come
    // out as 0xFF.
    IDirect3DPixelShader9* ps = PixelShader("ps.1.1\nmov r0, v0\nmov r0.rgb, c0\n+mov r0.a, r0.b\n");
    const float c0[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_device->SetPixelShaderConstantF(0, c0, 1);
    m_device->SetPixelShader(ps);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF102030);
    EXPECT_TRUE(Near(0x30FFFFFF, Pixel(1, 1))) << std::hex << Pixel(1, 1);
    m_device->SetPixelShader(nullptr);
    ps->Release();
}

// Skinning reads its bone rows through the address register: c[a0.x + 42].
TEST_F(ShaderTest, RelativeConstantsFollowTheAddressRegister)
{
    // m4x3 writes only x, y and z, so w has to be made separately: sge of a value with itself
    // yields 1, which the following m4x4 needs for a proper position.
    const char* text = "vs_1_1\n"
                       "dcl_position v0\n"
                       "dcl_blendindices v7\n"
                       "mov a0.x, v7.x\n"
                       "m4x3 r0.xyz, v0, c[a0.x + 42]\n"
                       "sge r0.w, r0.x, r0.x\n"
                       "m4x4 oPos, r0, c0\n"
                       "mov oD0, c16.yxxy\n";
    const std::vector<DWORD> code = Assemble(text);
    IDirect3DVertexShader9* vs = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(code.data(), &vs), D3D_OK);
    Identity(0);
    // The swizzle yxxy turns this into (1, 0, 0, 1), opaque red. The 0.5 and 2 are not selected,
    // so a wrong swizzle would show in the colour.
    const float c16[4] = {0, 1, 0.5f, 2};
    m_device->SetVertexShaderConstantF(16, c16, 1);
    // Bone 1 (rows c45-c47) moves x by 0.5; bone 0 (c42-c44) is left at zero.
    const float bone[12] = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0};
    m_device->SetVertexShaderConstantF(45, bone, 3);
    struct V
    {
        float x, y, z;
        short index[4];
    };
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    m_device->SetVertexDeclaration(decl);
    m_device->SetVertexShader(vs);
    // The index counts constant rows, not bones: a bone takes three rows, so bone 1 is given as 3
    // and 3 + 42 reaches c45. Reading the zero rows of bone 0 instead would collapse the quad to a
    // point.
    const V v[4] = {{-1, 1, 0.5f, {3, 0, 0, 0}}, {0, 1, 0.5f, {3, 0, 0, 0}}, {-1, -1, 0.5f, {3, 0, 0, 0}},
                    {0, -1, 0.5f, {3, 0, 0, 0}}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V)), D3D_OK);
    // The left half moved right by a quarter of the screen: columns 1 and 2.
    EXPECT_EQ(Pixel(0, 1), kClear);
    // Clip x now runs from -0.5 to 0.5, screen x from 1 to 3. Column 1 lies on the left edge and
    // is filled, column 3 on the right edge and is not.
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(2, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(3, 1), kClear);
    m_device->SetVertexShader(nullptr);
    m_device->SetVertexDeclaration(nullptr);
    decl->Release();
    vs->Release();
}

TEST_F(ShaderTest, BadTextsAreRefusedWithTheirMessages)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"ps.1.1\nfoo r0, t0\n", "unknown instruction 'foo'"},
        {"ps.1.1\nmov r0, t9\n", "invalid source register 't9'"},
        {"ps.1.1\nmov r2, v0\n", "invalid destination register 'r2'"},
        {"vs_1_1\nmov r12, v0\n", "invalid destination register 'r12'"},
        {"vs_1_1\nmov oPos, q0\n", "invalid source register 'q0'"},
        {"ps.1.1\nmul_x3 r0, v0, v1\n", "unknown instruction modifier '_x3'"},
        {"ps.1.1\nmov r0.xzy, v0\n", "invalid write mask"},
        {"ps.1.1\nmul r0, v0\n", "takes 3 operands"},
        {"vs_1_1\ntex t0\n", "unknown instruction 'tex'"},
        {"vs_3_0\nmov oPos, v0\n", "unsupported shader version"},
        {"vs_1_1\ndcl_wobble v0\n", "unknown declaration usage"},
    };
    for (const Case& c : cases)
    {
        std::string errors;
        // Starts as success, so the check below also fails if Assemble never stores a result.
        HRESULT hr = D3D_OK;
        const std::vector<DWORD> tokens = Assemble(c.text, &errors, &hr);
        EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << c.text;
        EXPECT_TRUE(tokens.empty()) << c.text;
        // Looks for the expected words anywhere in the message, leaving the text around them free.
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.text << " gave: " << errors;
    }
    // Token streams that are not programs of the right kind.
    const DWORD garbage[] = {0xFFFF0101u, 0x00001234u, 0x0000FFFFu};
    IDirect3DPixelShader9* ps = nullptr;
    EXPECT_EQ(m_device->CreatePixelShader(garbage, &ps), D3DERR_INVALIDCALL);
    // A well-formed pixel program, so only its kind is wrong for CreateVertexShader. The output
    // pointer must still be null after the refusal.
    const std::vector<DWORD> pixel = Assemble(kSlotTexts[0]);
    IDirect3DVertexShader9* vs = nullptr;
    EXPECT_EQ(m_device->CreateVertexShader(pixel.data(), &vs), D3DERR_INVALIDCALL);
    EXPECT_EQ(vs, nullptr);
}
} // namespace
