/*
 * Binds vertex buffers to the Direct3D device in one of twelve layouts and tells the shader state
 * which inputs that layout has. Tables give each layout's elements, strides and texture sets; Init
 * turns them into vertex declarations, and without a device SetDrawType does nothing. SetDrawType
 * binds streams and declaration, sets the shader state and records type and buffers in one shared
 * object. Restore replays that record, while CopyCurrent overwrites it without touching the
 * device, so a Restore must follow before the copied state takes effect.
 */
#include "PCStream.h"

#include "PCRender.h"
#include "PCVertexShaderState.h"
#include "PCStaticInit.h"

namespace
{
constexpr BYTE F1 = D3DDECLTYPE_FLOAT1, F2 = D3DDECLTYPE_FLOAT2, F3 = D3DDECLTYPE_FLOAT3, F4 = D3DDECLTYPE_FLOAT4;
constexpr BYTE CLR = D3DDECLTYPE_D3DCOLOR, S4 = D3DDECLTYPE_SHORT4;
constexpr BYTE POS = D3DDECLUSAGE_POSITION, POST = D3DDECLUSAGE_POSITIONT, NRM = D3DDECLUSAGE_NORMAL;
constexpr BYTE COL = D3DDECLUSAGE_COLOR, TEX = D3DDECLUSAGE_TEXCOORD, BI = D3DDECLUSAGE_BLENDINDICES;
constexpr BYTE BW = D3DDECLUSAGE_BLENDWEIGHT, PSZ = D3DDECLUSAGE_PSIZE;

#define ELEMENT(stream, offset, type, usage, index) {stream, offset, type, D3DDECLMETHOD_DEFAULT, usage, index}

// Offsets restart at 0 in each stream: stream 0 takes 12 + 8 = 20 bytes a vertex and stream 1
// takes 4 + 8 = 12, the strides given in c_ast_Types.
const D3DVERTEXELEMENT9 c_ast_TwoStreams[] = {ELEMENT(0, 0, F3, POS, 0), ELEMENT(0, 12, F2, TEX, 0),
                                              ELEMENT(1, 0, CLR, COL, 0), ELEMENT(1, 4, F2, TEX, 1), D3DDECL_END()};
const D3DVERTEXELEMENT9 c_ast_Lit[] = {ELEMENT(0, 0, F3, POS, 0), ELEMENT(0, 12, F3, NRM, 0),
                                       ELEMENT(0, 24, F2, TEX, 0), D3DDECL_END()};
// The four SHORT4 indices take 8 bytes and the three float weights 12, so a vertex is 12 + 12 + 8
// + 12 + 8 = 52 bytes.
const D3DVERTEXELEMENT9 c_ast_Skinned[] = {ELEMENT(0, 0, F3, POS, 0),  ELEMENT(0, 12, F3, NRM, 0),
                                           ELEMENT(0, 24, S4, BI, 0),  ELEMENT(0, 32, F3, BW, 0),
                                           ELEMENT(0, 44, F2, TEX, 0), D3DDECL_END()};
const D3DVERTEXELEMENT9 c_ast_LitColoured[] = {ELEMENT(0, 0, F3, POS, 0), ELEMENT(0, 12, F3, NRM, 0),
                                               ELEMENT(0, 24, F2, TEX, 0), ELEMENT(1, 0, CLR, COL, 0),
                                               D3DDECL_END()};
const D3DVERTEXELEMENT9 c_ast_Immediate[] = {ELEMENT(0, 0, F3, POS, 0), ELEMENT(0, 12, F3, NRM, 0),
                                             ELEMENT(0, 24, CLR, COL, 0), ELEMENT(0, 28, F2, TEX, 0),
                                             D3DDECL_END()};
const D3DVERTEXELEMENT9 c_ast_Sprite[] = {ELEMENT(0, 0, F3, POS, 0), ELEMENT(0, 12, CLR, COL, 0),
                                          ELEMENT(0, 16, F2, TEX, 0), D3DDECL_END()};
// POSITIONT marks positions already in screen space, which Direct3D does not transform again;
// SetDrawType turns the shader transform off for these layouts to match.
const D3DVERTEXELEMENT9 c_ast_ScreenColour[] = {ELEMENT(0, 0, F4, POST, 0), ELEMENT(0, 16, CLR, COL, 0),
                                                D3DDECL_END()};
const D3DVERTEXELEMENT9 c_ast_ScreenTextured[] = {ELEMENT(0, 0, F4, POST, 0), ELEMENT(0, 16, CLR, COL, 0),
                                                  ELEMENT(0, 20, F2, TEX, 0), D3DDECL_END()};
const D3DVERTEXELEMENT9 c_ast_ScreenEffect[] = {ELEMENT(0, 0, F4, POST, 0),  ELEMENT(0, 16, CLR, COL, 0),
                                                ELEMENT(0, 20, F2, TEX, 0),  ELEMENT(0, 28, F2, TEX, 1),
                                                ELEMENT(0, 36, F2, TEX, 2),  ELEMENT(0, 44, F2, TEX, 3),
                                                D3DDECL_END()};
const D3DVERTEXELEMENT9 c_ast_PointSprite[] = {ELEMENT(0, 0, F3, POS, 0), ELEMENT(0, 12, F1, PSZ, 0),
                                               ELEMENT(0, 16, CLR, COL, 0), D3DDECL_END()};
#undef ELEMENT

// One row per draw type, indexed by the type's number, so the rows must keep the order of
// PCDrawType. The strides must agree with the element table beside them; a second stride of 0
// means the type has one stream.
struct DrawTypeInfo
{
    const D3DVERTEXELEMENT9* pst_Elements;
    UINT ul_Stride0, ul_Stride1;
    uint32_t ul_TexSets;
};

// Types 0 and 1, and 4 and 5, are separate objects made from one table.
const DrawTypeInfo c_ast_Types[PCStream::c_ul_Types] = {
    {c_ast_TwoStreams, 20, 12, 2},   {c_ast_TwoStreams, 20, 12, 2},  {c_ast_Lit, 32, 0, 1},
    {c_ast_Skinned, 52, 0, 1},       {c_ast_LitColoured, 32, 4, 1},  {c_ast_LitColoured, 32, 4, 1},
    {c_ast_Immediate, 36, 0, 1},     {c_ast_Sprite, 24, 0, 1},       {c_ast_ScreenColour, 20, 0, 0},
    {c_ast_ScreenTextured, 28, 0, 1}, {c_ast_ScreenEffect, 52, 0, 4}, {c_ast_PointSprite, 20, 0, 0},
};

// Content still pending is sent here, just before binding, so the draw reads current vertices. A
// null buffer gives a null stream, which unbinds it.
IDirect3DVertexBuffer9* Prepared(PCStreamBuffer* b)
{
    return b ? b->PrepareStream() : nullptr;
}
UINT StrideOf(const PCStreamBuffer* b)
{
    return b ? b->GetStride() : 0;
}
} // namespace

PCStream& PCStream::Instance()
{
    return PCStaticObject<PCStream, PCStatic_Stream, true>::Get();
}

const PCStream& PCStream::Current()
{
    return Instance();
}

void PCStream::Init(IDirect3DDevice9* device)
{
    PCStream& s = Instance();
    s.m_pst_Device = device;
    if (!device)
        return;
    // A failed declaration is left null and the loop goes on, so one bad layout does not cost the
    // others.
    for (uint32_t t = 0; t < c_ul_Types; ++t)
    {
        const HRESULT hr = device->CreateVertexDeclaration(c_ast_Types[t].pst_Elements, &s.m_apst_Declarations[t]);
        if (FAILED(hr))
        {
            s.m_apst_Declarations[t] = nullptr;
            PCRender_ReportError("PCStream::Init", "IDirect3DDevice9::CreateVertexDeclaration", hr);
        }
    }
    // The default is borrowed from the sprite entry without a reference of its own, so Release
    // clears this pointer but releases the declaration once, through the array.
    s.m_pst_Default = s.m_apst_Declarations[DrawType_Sprite];
    if (s.m_pst_Default)
        device->SetVertexDeclaration(s.m_pst_Default);
}

void PCStream::Release()
{
    PCStream& s = Instance();
    // Taking each pointer by reference lets the array entry itself be nulled, so a second Release
    // finds nothing to free.
    for (IDirect3DVertexDeclaration9*& d : s.m_apst_Declarations)
    {
        if (d)
            d->Release();
        d = nullptr;
    }
    s.m_pst_Default = nullptr;
}

void PCStream::SetDrawType(uint32_t type, PCStreamBuffer* b0, PCStreamBuffer* b1)
{
    PCStream& s = Instance();
    IDirect3DDevice9* d = s.m_pst_Device;
    // DrawType_None is 12 and so is refused here as well; the device and the remembered state stay
    // as they were.
    if (type >= c_ul_Types || !d)
        return;
    const DrawTypeInfo& info = c_ast_Types[type];
    switch (type)
    {
    case DrawType_TwoStreams:
    case DrawType_Lightmap:
    case DrawType_LitColoured:
    case DrawType_LitColoured2:
        // These layouts read both streams. Leaving before the first device call keeps the previous
        // bindings and the record in step with each other.
        if (!b0 || !b1)
            return;
        d->SetStreamSource(0, Prepared(b0), 0, StrideOf(b0));
        d->SetStreamSource(1, Prepared(b1), 0, StrideOf(b1));
        d->SetVertexDeclaration(s.m_apst_Declarations[type]);
        d->SetFVF(0);
        PCVertexShaderState::SetColour(true);
        // The first two types share a table without normals, so the shader must not expect any;
        // the two lit ones have a normal at offset 12.
        PCVertexShaderState::SetNormal(type == DrawType_LitColoured || type == DrawType_LitColoured2);
        PCVertexShaderState::SetTransform(true);
        PCVertexShaderState::SetTexSets(info.ul_TexSets);
        PCVertexShaderState::SetBoneCount(0);
        s.m_ul_Type = type;
        s.m_pst_Stream0 = b0;
        s.m_pst_Stream1 = b1;
        return;
    case DrawType_Lit:
    case DrawType_Skinned:
        if (!b0)
            return;
        d->SetStreamSource(0, Prepared(b0), 0, StrideOf(b0));
        // Stream 1 is unbound so that the second buffer of an earlier two-stream draw does not
        // stay attached.
        d->SetStreamSource(1, nullptr, 0, 0);
        d->SetVertexDeclaration(s.m_apst_Declarations[type]);
        d->SetFVF(0);
        PCVertexShaderState::SetColour(false);
        PCVertexShaderState::SetNormal(true);
        PCVertexShaderState::SetTransform(true);
        PCVertexShaderState::SetTexSets(1);
        // A skinned draw keeps the bone count the library set.
        if (type == DrawType_Lit)
            PCVertexShaderState::SetBoneCount(0);
        s.m_ul_Type = type;
        s.m_pst_Stream0 = b0;
        s.m_pst_Stream1 = b1;
        return;
    default:
        // A null buffer is allowed here: the stream is unbound with stride 0, while the
        // declaration and shader state are still set for the type.
        d->SetStreamSource(0, Prepared(b0), 0, StrideOf(b0));
        d->SetStreamSource(1, nullptr, 0, 0);
        d->SetVertexDeclaration(s.m_apst_Declarations[type]);
        d->SetFVF(0);
        PCVertexShaderState::SetNormal(type == DrawType_Immediate);
        PCVertexShaderState::SetColour(true);
        PCVertexShaderState::SetTransform(type != DrawType_ScreenColour && type != DrawType_ScreenTextured &&
                                          type != DrawType_ScreenEffect);
        PCVertexShaderState::SetTexSets(info.ul_TexSets);
        PCVertexShaderState::SetBoneCount(0);
        // Only the type is kept: a restore must not bind a buffer of another layout.
        s.m_ul_Type = type;
        s.m_pst_Stream0 = s.m_pst_Stream1 = nullptr;
        return;
    }
}

void PCStream::SetDrawType(uint32_t type, void* driverObject, VIS_tdst_SharedRecord*)
{
    // The cast is unchecked, so the pointer must really be a PCVertexBuffer. With no second buffer
    // to pass, the four two-stream types return early and change nothing.
    SetDrawType(type, PCVertexBuffer_Stream(static_cast<PCVertexBuffer*>(driverObject)), nullptr);
}

void PCStream::Restore()
{
    const PCStream& s = Instance();
    // Before the first successful SetDrawType there is nothing to replay. A remembered buffer is
    // prepared again, so it must still be alive at this point.
    if (s.m_ul_Type != DrawType_None)
        SetDrawType(s.m_ul_Type, s.m_pst_Stream0, s.m_pst_Stream1);
}

void PCStream::ResetStreams()
{
    PCStream& s = Instance();
    if (s.m_pst_Device)
    {
        s.m_pst_Device->SetStreamSource(0, nullptr, 0, 0);
        s.m_pst_Device->SetStreamSource(1, nullptr, 0, 0);
        // The remembered type and buffers are left alone, so a later Restore can bind them again.
        s.m_pst_Device->SetVertexDeclaration(s.m_pst_Default);
    }
    PCVertexShaderState::SetColour(true);
}

void PCStream::CopyCurrent(const PCStream& from)
{
    // Device and declarations are not copied: they belong to the shared object, and a saved copy
    // could hold ones released since.
    PCStream& s = Instance();
    s.m_ul_Type = from.m_ul_Type;
    s.m_pst_Stream0 = from.m_pst_Stream0;
    s.m_pst_Stream1 = from.m_pst_Stream1;
}

uint32_t PCStream::GetDrawType()
{
    return Instance().m_ul_Type;
}

IDirect3DVertexDeclaration9* PCStream::GetDeclaration(uint32_t type)
{
    // The result is also null before Init and for a type whose declaration could not be made. No
    // reference is added for the caller.
    return type < c_ul_Types ? Instance().m_apst_Declarations[type] : nullptr;
}

UINT PCStream::GetStride(uint32_t type, uint32_t stream)
{
    if (type >= c_ul_Types)
        return 0;
    // Type 4, for example, gives 32 for stream 0 and 4 for stream 1; a stream number of 2 or more
    // gives 0.
    return stream == 0 ? c_ast_Types[type].ul_Stride0 : stream == 1 ? c_ast_Types[type].ul_Stride1 : 0;
}
