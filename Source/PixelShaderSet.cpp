// The pixel-shader slots.
#include "PixelShaderSet.h"

#include <cstring>

#include "GameSettingsMgr.h"
#include "PCRender.h"
#include "d3dx9.h"
#include "PCDriverStatic.h"
#include "PCStaticInit.h"

namespace
{
const char c_sz_Modulate[] = "ps.1.1\ntex t0\nmul_x2 r0.rgb, v0, t0\n+mul r0.a, v0, t0\n";
// A weighted sum of four samples. The weights come from c0 to c3, which the caller has to set.
const char c_sz_FourTaps[] = "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, c0, t0\nmad r0, c1, t1, r0\n"
                             "mad r0, c2, t2, r0\nmad r0, c3, t3, r0\n";
const char c_sz_DiffuseColour[] = "ps.1.1\ntex t0\nmov r0.rgb, v0\nmul r0.a, v0, t0\n";
const char c_sz_TextureColour[] = "ps.1.1\ntex t0\nmul r0.rgb, t0, v0\nmov r0.a, v0\n";
// The second move replaces only alpha, so colour comes from the texture and opacity from the
// vertices.
const char c_sz_TextureOnly[] = "ps.1.1\ntex t0\nmov r0, t0\nmov r0.a, v0.a\n";
// The first texture's alpha is the weight of the second: at 0.25 the result is a quarter second
// layer, tinted by c0, and three quarters first layer, tinted by the vertex colour.
const char c_sz_SecondLayer[] = "ps.1.1\ntex t0\ntex t1\nmov r0.rgb, t0\nmov_sat r0.a, t0.a\nmov r1, t1\n"
                                "mul_x2 r0.rgb, r0, v0\nmul_x2 r1.rgb, r1, c0\nlrp r0, r0.a, r1, r0\n";
const char c_sz_ConstantColour[] = "ps.1.1\n; use c7 as a constant color\nmov r0,c7\n";
// Each sample is scaled by twice c0, so c0 = 0.25 gives the plain average of the two.
const char c_sz_Diffusion[] = "ps.1.1\ntex t0\ntex t1\nmul_x2 r0, c0, t0\nmul_x2 r1, c0, t1\nadd r0, r0, r1\n";
// t0 is the highlight co-ordinate itself; t1-t3 are the scene sampled
// unshifted, half and fully shifted, their alpha the water mask.
const char c_sz_Water[] = "ps.1.1\n"
                          "def c0, 0.0, 0.0, 0.0, 0.1\n"
                          "def c1, 0.0, 0.0, 0.0, 0.085\n"
                          "def c2, 1.0, 1.0, 1.0, 1.0\n"
                          "texcoord t0\n"
                          "tex t1\n"
                          "tex t2\n"
                          "tex t3\n"
                          "lrp_sat r1, t2.a, t2, t3\n"
                          "lrp r1, r1.a, r1, t1\n"
                          "lrp r1, c1.a, v0, r1\n"
                          "lrp r0.rgb, c0.a, t0, r1\n"
                          "+mov r0.a, c2.a\n";

// The eleven slots; at exit the set deletes what they still hold.
struct SlotSet
{
    PixelShaderSlot* apst_Slots[PixelShaderSet::c_l_Slots] = {};
    SlotSet() = default;
    ~SlotSet()
    {
        for (PixelShaderSlot* s : apst_Slots)
            delete s;
    }
    // A copy would hold the same pointers and delete each slot a second time.
    SlotSet(const SlotSet&) = delete;
    SlotSet& operator=(const SlotSet&) = delete;
};

PixelShaderSlot** Slots()
{
    return PCStaticObject<SlotSet, PCStatic_PixelShaderSlots, true>::Get().apst_Slots;
}
// Borrowed: no reference is taken. Init sets it, Close clears it, and while it is null Select does
// nothing.
IDirect3DDevice9* g_pst_Device = nullptr;

void SetStage(IDirect3DDevice9* d, DWORD stage, D3DTEXTUREOP colourOp, DWORD colour1, DWORD colour2,
              D3DTEXTUREOP alphaOp, DWORD alpha1, DWORD alpha2)
{
    d->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, colour1);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, colour2);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alpha1);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alpha2);
}

PixelShaderSlot* Program(const char* text)
{
    // The length counts the terminating zero.
    return new PCProgrammablePixelShader(g_pst_Device, text, true, static_cast<UINT>(std::strlen(text) + 1));
}
} // namespace

void PixelShaderSet_Make()
{
    Slots();
}

PCProgrammablePixelShader::PCProgrammablePixelShader(IDirect3DDevice9* device, const char* textOrFile, bool fromMemory,
                                                     UINT length)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = fromMemory
                           ? D3DXAssembleShader(textOrFile, length, nullptr, nullptr, 0, &code, &errors)
                           : D3DXAssembleShaderFromFileA(textOrFile, nullptr, nullptr, 0, &code, &errors);
    if (FAILED(hr))
        PCRender_ReportError("PCProgrammablePixelShader::PCProgrammablePixelShader",
                             fromMemory ? "D3DXAssembleShader" : "D3DXAssembleShaderFromFile", hr);
    // The assembler's messages are freed unread; only the result code is reported.
    if (errors)
        errors->Release();
    // Without code there is nothing to create. The object still exists and can sit in a slot, just
    // without a shader of its own.
    if (!code)
        return;
    const HRESULT created =
        device ? device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &m_pst_Shader)
               : D3DERR_INVALIDCALL;
    // A null device also ends here, as D3DERR_INVALIDCALL, and the code buffer is still released
    // below.
    if (FAILED(created))
    {
        m_pst_Shader = nullptr;
        PCRender_ReportError("PCProgrammablePixelShader::PCProgrammablePixelShader",
                             "IDirect3DDevice9::CreatePixelShader", created);
    }
    code->Release();
}

PCProgrammablePixelShader::~PCProgrammablePixelShader()
{
    if (m_pst_Shader)
        m_pst_Shader->Release();
}

void PCProgrammablePixelShader::Apply(IDirect3DDevice9* device)
{
    device->SetPixelShader(m_pst_Shader);
}

void PCFixedPixelStage::Apply(IDirect3DDevice9* d)
{
    // Texture stages take effect only while no pixel shader is bound.
    d->SetPixelShader(nullptr);
    switch (m_e_Kind)
    {
    case Modulate:
        // Doubling makes a vertex colour of 0.5 neutral: texture 0.8 times 0.5 times 2 is 0.8
        // again. Alpha is not doubled.
        SetStage(d, 0, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        break;
    case DiffuseColour:
        SetStage(d, 0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        break;
    case TextureColour:
        SetStage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        break;
    case TextureOnly:
        SetStage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
                 D3DTA_DIFFUSE);
        break;
    case TextureFactor:
        // Colour and alpha come from D3DRS_TEXTUREFACTOR, so setting c7, which the program in the
        // same slot reads, has no effect here.
        SetStage(d, 0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
                 D3DTA_TFACTOR);
        break;
    case FourTaps:
        // Equal weights of 63/255 stand in for the program's c0-c3.
        d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x3F3F3F3F);
        SetStage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR);
        for (DWORD s = 1; s < 4; s++)
        {
            // For colour, each stage adds its own texture times the factor to the running result.
            // Four weights of 63/255 sum to 252/255, so white comes out at about 0.988.
            SetStage(d, s, D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE,
                     D3DTA_TFACTOR);
            d->SetTextureStageState(s, D3DTSS_COLORARG0, D3DTA_CURRENT);
            d->SetTextureStageState(s, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
        }
        // Returns early because stage 1 is in use here; the line after the switch would cut the
        // sum off after the first sample.
        return;
    }
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void PixelShaderSet::Init(IDirect3DDevice9* device)
{
    g_pst_Device = device;
    if (!Slots()[0])
        Slots()[0] = new PCFixedPixelStage(PCFixedPixelStage::Modulate);
    // Runs after slot 0 is filled and before the rest are, so calling Init again frees the old
    // programs instead of leaking them.
    Release();
    if (GameSettingsMgr::Get().GetCapabilityBits() & c_ul_CapPixelShader)
    {
        Slots()[1] = Program(c_sz_Modulate);
        Slots()[3] = Program(c_sz_DiffuseColour);
        Slots()[4] = Program(c_sz_TextureColour);
        Slots()[5] = Program(c_sz_TextureOnly);
        Slots()[6] = Program(c_sz_SecondLayer);
        Slots()[2] = Program(c_sz_FourTaps);
        Slots()[8] = Program(c_sz_ConstantColour);
        Slots()[9] = Program(c_sz_Diffusion);
        // Where the sample at half shift lies on water it is used, otherwise the fully shifted
        // one; if that is off the water too, the unshifted scene stays. Then 8.5% vertex colour
        // and 10% highlight are mixed in.
        Slots()[7] = Program(c_sz_Water);
        return;
    }
    Slots()[1] = new PCFixedPixelStage(PCFixedPixelStage::Modulate);
    Slots()[2] = new PCFixedPixelStage(PCFixedPixelStage::FourTaps);
    Slots()[3] = new PCFixedPixelStage(PCFixedPixelStage::DiffuseColour);
    Slots()[4] = new PCFixedPixelStage(PCFixedPixelStage::TextureColour);
    Slots()[5] = new PCFixedPixelStage(PCFixedPixelStage::TextureOnly);
    // Slots 6 and 7 stay empty on this path.
    Slots()[8] = new PCFixedPixelStage(PCFixedPixelStage::TextureFactor);
}

void PixelShaderSet::Select(int32_t n)
{
    PixelShaderSlot* s = GetSlot(n);
    // An empty slot or a number out of range leaves the previous selection in force, with no
    // error.
    if (s && g_pst_Device)
        s->Apply(g_pst_Device);
}

void PixelShaderSet::Release()
{
    // Starts at 1 to spare slot 0, which Init makes once and SlotSet deletes at exit.
    for (int32_t i = 1; i < c_l_Slots; i++)
    {
        delete Slots()[i];
        Slots()[i] = nullptr;
    }
}

void PixelShaderSet::Close()
{
    Release();
    g_pst_Device = nullptr;
}

PixelShaderSlot* PixelShaderSet::GetSlot(int32_t n)
{
    return n >= 0 && n < c_l_Slots ? Slots()[n] : nullptr;
}
