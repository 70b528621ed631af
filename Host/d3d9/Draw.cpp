// Draw calls: checks against what the buffers hold, the program for the
// current states (cached by key), uniforms, textures, attributes, GL states.
#include "Internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace d3d
{
namespace
{
// Turns a primitive count into the number of vertices read: 10 triangles take 30 as a list but 12
// as a strip or fan. An unknown type gives 0, which the draw calls treat as an invalid call.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

GLenum GlPrimitive(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// The table is indexed by the D3DCMP value, which starts at 1 for NEVER, so LESSEQUAL (4) finds
// GL_LEQUAL. Slot 0 and values above 8 let everything pass.
GLenum GlCompare(DWORD f)
{
    static const GLenum table[] = {GL_ALWAYS, GL_NEVER,   GL_LESS,     GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < 9 ? table[f] : GL_ALWAYS;
}

// Translates one blend factor; alpha tells whether it is meant for the alpha channel. An unknown
// factor acts as ONE. BOTHSRCALPHA and BOTHINVSRCALPHA must be split by the caller first, since
// each stands for a source and destination pair.
GLenum GlBlend(DWORD b, bool alpha)
{
    switch (b)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        // The saturate factor is defined as 1 for the alpha channel, so ONE says the same there.
        return alpha ? GL_ONE : GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum GlBlendOp(DWORD op)
{
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// Indexed by the D3DSTENCILOP value. Direct3D's INCRSAT and DECRSAT (4 and 5) are GL's plain INCR
// and DECR, which clamp, while its INCR and DECR (7 and 8) wrap around.
GLenum GlStencilOp(DWORD op)
{
    static const GLenum table[] = {GL_KEEP, GL_KEEP, GL_ZERO,      GL_REPLACE, GL_INCR,
                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? table[op] : GL_KEEP;
}

GLenum GlAddress(DWORD a)
{
    switch (a)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    // GL 3.3 core has no mirror-once mode, so it shares the clamp to the edge.
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Direct3D passes float render states as raw bits in a DWORD, so the bits are copied rather than
// converted: 0x3F800000 gives 1.0. A cast would give about 1.07e9.
float AsFloat(DWORD v)
{
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX& out)
{
    // The product is built in a local, so out may be the same matrix as a or b.
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    out = r;
}

// Reorders a packed ARGB colour to the RGBA floats GL expects: 0x80FF0000 becomes (1, 0, 0,
// 0.502).
void Colour(D3DCOLOR c, float out[4])
{
    out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>(c >> 24) / 255.0f;
}

// The attribute location of a declaration element for the fixed-function programs.
int FixedLocation(const D3DVERTEXELEMENT9& e)
{
    // These numbers must agree with the names BuildProgram binds: COLOR 1 goes to 4 (a_color1) and
    // TEXCOORD 2 to 10 (a_tex2). -1 means the fixed-function programs have no input for the
    // element, and BindAttributes skips it.
    switch (e.Usage)
    {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
        return e.UsageIndex == 0 ? 0 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return 1;
    case D3DDECLUSAGE_NORMAL:
        return e.UsageIndex == 0 ? 2 : -1;
    case D3DDECLUSAGE_COLOR:
        return e.UsageIndex < 2 ? 3 + e.UsageIndex : -1;
    case D3DDECLUSAGE_PSIZE:
        return 5;
    case D3DDECLUSAGE_BLENDINDICES:
        return 6;
    case D3DDECLUSAGE_TEXCOORD:
        return e.UsageIndex < 8 ? 8 + e.UsageIndex : -1;
    default:
        return -1;
    }
}

struct GlType
{
    // Usually the component count, but it can also hold the token GL_BGRA, so it must not be used
    // for size arithmetic; TypeBytes serves for that.
    GLint size;
    GLenum type;
    GLboolean normalised;
};

GlType TypeOf(BYTE t)
{
    switch (t)
    {
    case D3DDECLTYPE_FLOAT1:
        return {1, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT2:
        return {2, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT3:
        return {3, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_D3DCOLOR:
        // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA swaps it back to RGBA on
        // fetch, and GL accepts that token with normalised data only.
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_UBYTE4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case D3DDECLTYPE_SHORT2:
        return {2, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT4:
        return {4, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_UBYTE4N:
        return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_SHORT2N:
        return {2, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_SHORT4N:
        return {4, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT2N:
        return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT4N:
        return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    default:
        // FLOAT4 is served by this default.
        return {4, GL_FLOAT, GL_FALSE};
    }
}

// Bytes taken by one element, indexed by D3DDECLTYPE from FLOAT1 (0) to USHORT4N (12): FLOAT3
// gives 12, SHORT4 gives 8. DrawCommon uses it to keep an element within its stride.
UINT TypeBytes(BYTE t)
{
    static const UINT sizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8};
    return t < 13 ? sizes[t] : 0;
}

// The switches and counters are atomics because the free functions at the end of the file reach
// them without going through a device. Both switches start on.
std::atomic<bool> g_exactTexelSampling{true};
std::atomic<uint64_t> g_exactTexelDraws{0};
std::atomic<bool> g_affineScreenPasses{true};
std::atomic<uint64_t> g_affineScreenDraws{0};

// How far (in texels) a look-up may lie from a texel's centre and still
// count as on it: a linear filter's weight of 1/1024 moves no 8-bit channel
// by half a step.
constexpr double kTexelTolerance = 1.0 / 1024.0;
// Larger draws are not screen passes; they are not worth the check.
constexpr UINT kMostExactVertices = 64;

// Accepts a value within 1/1024 of a whole number on either side: 2.0005 passes, 2.002 does not.
bool NearInteger(double v)
{
    return std::fabs(v - std::nearbyint(v)) <= kTexelTolerance;
}

// A texture co-ordinate over the screen, f(x, y) = f0 + a (x - x0) + b (y - y0),
// taken through three corners of the draw and checked at every vertex.
struct Affine
{
    double f0 = 0, a = 0, b = 0;
};

// The screen positions of a draw's vertices and the picks that span it.
struct Footprint
{
    // Fixed arrays, so a draw must be checked against kMostExactVertices before its positions are
    // written here.
    double x[kMostExactVertices], y[kMostExactVertices];
    UINT count = 0;
    UINT corner[3] = {};
    double det = 0;
};

// Picks the widest usable triangle among the vertices: vertex 0, the one farthest from it, and the
// one that gives the largest determinant with those two. Expects a fresh Footprint, with det and
// corner at zero. For the quad (0,0), (100,0), (0,50), (100,50) it takes corners 0, 3 and 1 with
// det -5000. A large determinant keeps the division in Fit well conditioned.
bool Span(Footprint& p)
{
    UINT far = 0;
    double best = 0;
    for (UINT i = 1; i < p.count; ++i)
    {
        // The sum of the two distances ranks the vertices well enough here and needs no square
        // root. If no vertex differs from the first, far stays 0 and there is no area to span.
        const double d = std::fabs(p.x[i] - p.x[0]) + std::fabs(p.y[i] - p.y[0]);
        if (d > best)
            best = d, far = i;
    }
    if (far == 0)
        return false;
    const double ex = p.x[far] - p.x[0], ey = p.y[far] - p.y[0];
    for (UINT i = 1; i < p.count; ++i)
    {
        // Twice the signed area of the triangle. The sign is kept in p.det because Fit divides by
        // it with the corners in this order.
        const double det = ex * (p.y[i] - p.y[0]) - ey * (p.x[i] - p.x[0]);
        if (std::fabs(det) > std::fabs(p.det))
            p.det = det, p.corner[2] = i;
    }
    p.corner[1] = far;
    // Less than a hundredth of a pixel's area: nothing is drawn.
    return std::fabs(p.det) > 0.01;
}

// The co-ordinate f (scaled to texels) through the spanning corners, or
// false when some vertex does not lie on that plane.
bool Fit(const Footprint& p, const double* f, Affine& out)
{
    const UINT i0 = p.corner[0], i1 = p.corner[1], i2 = p.corner[2];
    const double x1 = p.x[i1] - p.x[i0], y1 = p.y[i1] - p.y[i0], x2 = p.x[i2] - p.x[i0], y2 = p.y[i2] - p.y[i0];
    const double f1 = f[i1] - f[i0], f2 = f[i2] - f[i0];
    out.f0 = f[i0];
    // Cramer's rule for the two slopes. With the quad above and f = x + 0.5, the corner
    // differences are f1 = 100 and f2 = 100, so a = (100 * 0 - 100 * 50) / -5000 = 1 and b = 0.
    out.a = (f1 * y2 - f2 * y1) / p.det;
    out.b = (x1 * f2 - x2 * f1) / p.det;
    // Three corners always define a plane, so the remaining vertices decide whether the whole draw
    // shares it. Two triangles with different mappings fail here.
    for (UINT i = 0; i < p.count; ++i)
        if (std::fabs(out.f0 + out.a * (p.x[i] - p.x[i0]) + out.b * (p.y[i] - p.y[i0]) - f[i]) > kTexelTolerance)
            return false;
    return true;
}

// Pixel centres lie on integer screen positions: f lands on texel centres
// (k + 0.5) at every one of them when it moves by whole texels per pixel and
// lands on a centre at one integer position.
bool OnTexelCentres(const Footprint& p, const Affine& f)
{
    if (!NearInteger(f.a) || !NearInteger(f.b))
        return false;
    const double x0 = p.x[p.corner[0]], y0 = p.y[p.corner[0]];
    // Carries f back to screen position (0, 0) and takes off the half texel. A 1:1 quad starting
    // at x = -0.5 with f0 = 0 gives 0 + 0.5 - 0.5 = 0 and passes; the same quad starting at x = 0
    // gives -0.5 and fails, as its pixels fall between texels.
    return NearInteger(f.f0 - std::nearbyint(f.a) * x0 - std::nearbyint(f.b) * y0 - 0.5);
}
} // namespace

// ---------------------------------------------------------------------------

VertexShader* Device::ActiveVertexShader() const
{
    // Pre-transformed vertices bypass the vertex shader in Direct3D, so a POSITIONT element
    // selects the fixed-function path even while m_vs is set. Code that asks which shader runs
    // must go through this method and not read m_vs.
    if (m_declaration != nullptr)
        for (const D3DVERTEXELEMENT9& e : m_declaration->m_elements)
            if (e.Usage == D3DDECLUSAGE_POSITIONT)
                return nullptr;
    return m_vs;
}

// Condenses the declaration, render states and stage states into the two keys that choose and
// generate a program. Both keys must arrive zeroed, because fields that do not apply are left
// alone. Each state read here has to mark the program dirty when it changes, or SelectProgram goes
// on using the old one.
void Device::ComputeFixedKeys(FixedVertexKey& vk, FragmentKey& fk)
{
    VertexShader* const vs = ActiveVertexShader();
    const VertexDeclaration* decl = m_declaration;
    if (decl != nullptr)
        for (const D3DVERTEXELEMENT9& e : decl->m_elements)
        {
            if (e.Usage == D3DDECLUSAGE_POSITIONT)
                vk.transformed = 1;
            else if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0)
                vk.normal = 1;
            else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0)
                vk.color0 = 1;
            else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 1)
                vk.color1 = 1;
            else if (e.Usage == D3DDECLUSAGE_PSIZE)
                vk.psize = 1;
            else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < 8)
            {
                vk.texSets = static_cast<uint8_t>(vk.texSets | (1u << e.UsageIndex));
                // The FLOAT types are numbered from 0, so FLOAT2 (1) gives 2 components; other
                // types count as 4.
                vk.texSize[e.UsageIndex] = static_cast<uint8_t>(e.Type <= D3DDECLTYPE_FLOAT4 ? e.Type + 1 : 4);
            }
        }
    if (vs == nullptr)
    {
        // Transformed vertices are already lit, so lighting is off for them whatever the render
        // state says. The details below are filled in only with lighting on, which spares separate
        // programs for states that have no effect.
        vk.lighting = (m_rs[D3DRS_LIGHTING] != 0 && !vk.transformed) ? 1 : 0;
        if (vk.lighting)
        {
            vk.specular = m_rs[D3DRS_SPECULARENABLE] != 0;
            vk.normalize = m_rs[D3DRS_NORMALIZENORMALS] != 0;
            vk.localViewer = m_rs[D3DRS_LOCALVIEWER] != 0;
            const bool colourVertex = m_rs[D3DRS_COLORVERTEX] != 0;
            // Resolves where a material colour comes from: 0 the material, 1 the first vertex
            // colour, 2 the second. A source whose colour is absent from the declaration falls
            // back to the material, as does every source while COLORVERTEX is off.
            auto source = [&](D3DRENDERSTATETYPE rs) -> uint8_t {
                const DWORD v = m_rs[rs];
                if (!colourVertex || (v == D3DMCS_COLOR1 && !vk.color0) || (v == D3DMCS_COLOR2 && !vk.color1))
                    return 0;
                return static_cast<uint8_t>(v > 2 ? 0 : v);
            };
            vk.diffuseSource = source(D3DRS_DIFFUSEMATERIALSOURCE);
            vk.ambientSource = source(D3DRS_AMBIENTMATERIALSOURCE);
            vk.specularSource = source(D3DRS_SPECULARMATERIALSOURCE);
            vk.emissiveSource = source(D3DRS_EMISSIVEMATERIALSOURCE);
            // Slots follow the order of m_enabledLights, the same order UploadUniforms uses for
            // the light data, so type and data stay paired. The D3D light types start at 1, which
            // leaves 0 for an empty slot.
            for (size_t i = 0; i < m_enabledLights.size() && i < 8; ++i)
                vk.lightTypes[i] = static_cast<uint8_t>(m_lights[m_enabledLights[i]].Type);
        }
        // Vertex fog is computed only when no table fog is chosen, since table fog takes
        // precedence.
        if (m_rs[D3DRS_FOGENABLE] != 0 && m_rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE && !vk.transformed)
        {
            vk.fogVertexMode = static_cast<uint8_t>(m_rs[D3DRS_FOGVERTEXMODE] & 3);
            vk.rangeFog = m_rs[D3DRS_RANGEFOGENABLE] != 0;
        }
        for (int s = 0; s < 8; ++s)
        {
            const DWORD tci = m_tss[s][D3DTSS_TEXCOORDINDEX];
            // Packs the co-ordinate set into the low bits and the generation mode into the high
            // nibble: camera-space position (0x20000) with set 1 becomes 0x21.
            vk.texCoordIndex[s] = static_cast<uint8_t>((tci & 7) | ((tci >> 16) & 0xF) << 4);
            const DWORD ttf = m_tss[s][D3DTSS_TEXTURETRANSFORMFLAGS];
            // The component count sits in the low three bits and bit 7 marks projection, so COUNT3
            // with PROJECTED becomes 0x83.
            vk.texTransform[s] = static_cast<uint8_t>((ttf & 7) | ((ttf & D3DTTFF_PROJECTED) != 0 ? 0x80 : 0));
        }
    }
    // The pixel side.
    if (m_ps == nullptr)
    {
        for (int s = 0; s < 8; ++s)
        {
            FixedStageKey& k = fk.stages[s];
            k.colorOp = static_cast<uint8_t>(m_tss[s][D3DTSS_COLOROP]);
            if (k.colorOp == D3DTOP_DISABLE || k.colorOp > D3DTOP_LERP)
            {
                // The first disabled stage ends the chain. Clearing it, and leaving the later ones
                // at zero, gives the same key whatever leftover states those stages hold.
                k = FixedStageKey{};
                break;
            }
            k.colorArg0 = static_cast<uint8_t>(m_tss[s][D3DTSS_COLORARG0]);
            k.colorArg1 = static_cast<uint8_t>(m_tss[s][D3DTSS_COLORARG1]);
            k.colorArg2 = static_cast<uint8_t>(m_tss[s][D3DTSS_COLORARG2]);
            k.alphaOp = static_cast<uint8_t>(m_tss[s][D3DTSS_ALPHAOP]);
            k.alphaArg0 = static_cast<uint8_t>(m_tss[s][D3DTSS_ALPHAARG0]);
            k.alphaArg1 = static_cast<uint8_t>(m_tss[s][D3DTSS_ALPHAARG1]);
            k.alphaArg2 = static_cast<uint8_t>(m_tss[s][D3DTSS_ALPHAARG2]);
            k.resultTemp = m_tss[s][D3DTSS_RESULTARG] == D3DTA_TEMP;
            k.hasTexture = m_textures[s] != nullptr;
            const DWORD ttf = m_tss[s][D3DTSS_TEXTURETRANSFORMFLAGS];
            // Holds the component count to divide by, so 3 for COUNT3 with PROJECTED. At least 1
            // is stored, because 0 would mean no projection at all.
            k.projected = (ttf & D3DTTFF_PROJECTED) != 0 ? static_cast<uint8_t>(std::max<DWORD>(ttf & 7, 1)) : 0;
            if (vs != nullptr && k.projected != 0)
                k.projected = 4; // a shader's co-ordinates are divided by w
        }
    }
    else
    {
        // The shader's id stands for its code in the key, and a nonzero id is also how
        // BindTextures and TexelExactStages tell that a pixel shader is in use. The projection
        // bits cover four stages, as many as ps.1.1 to ps.1.3 can sample.
        fk.pixelShader = m_ps->m_id;
        for (int s = 0; s < 4; ++s)
            if ((m_tss[s][D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) != 0)
                fk.projected = static_cast<uint8_t>(fk.projected | (1u << s));
    }
    // With the alpha test off the comparison function is left out, so states that differ only
    // there share a program.
    fk.alphaFunc = m_rs[D3DRS_ALPHATESTENABLE] != 0 ? static_cast<uint8_t>(m_rs[D3DRS_ALPHAFUNC]) : 0;
    if (m_rs[D3DRS_FOGENABLE] != 0)
    {
        const DWORD table = m_rs[D3DRS_FOGTABLEMODE] & 3;
        // 0 means no fog, 1 fog computed per vertex, and 2 to 4 the table modes EXP, EXP2 and
        // LINEAR. Without table fog, 1 is chosen if a shader, a vertex fog mode or transformed
        // vertices can supply the factor.
        if (table != D3DFOG_NONE)
            fk.fog = static_cast<uint8_t>(1 + table);
        else if (vs != nullptr || vk.fogVertexMode != D3DFOG_NONE || vk.transformed)
            fk.fog = 1;
    }
    fk.specular = (m_ps == nullptr && m_rs[D3DRS_SPECULARENABLE] != 0) ? 1 : 0;
    // Both stages carry the flag because the vertex outputs and the fragment inputs must agree on
    // their interpolation for the program to link.
    vk.affine = fk.affine = vs == nullptr && vk.transformed != 0 && m_affineDraw ? 1 : 0;
    // Point sprites take their co-ordinates from the point.
    fk.stages[7].pad = m_pointSprite ? 1 : 0;
}

// Compiles, links and stores a program, and sets what stays constant for its life: attribute
// locations, uniform locations and sampler units. A program that fails to link is stored too, with
// linked false, so the same key does not compile again on every draw.
Program* Device::BuildProgram(const std::string& vertexSource, const std::string& fragmentSource)
{
    auto compile = [](GLenum kind, const std::string& text) {
        GLuint s = gl::CreateShader(kind);
        const char* src = text.c_str();
        gl::ShaderSource(s, 1, &src, nullptr);
        gl::CompileShader(s);
        GLint ok = 0;
        gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        // A failed shader is logged with its source and still returned; the link then fails and
        // marks the program.
        if (ok == 0)
        {
            char log[2048] = "";
            gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
            SDL_LogError(SDL_LOG_CATEGORY_RENDER, "d3d9: shader does not compile: %s\n%s", log, text.c_str());
        }
        return s;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    auto p = std::make_unique<Program>();
    p->id = gl::CreateProgram();
    gl::AttachShader(p->id, vs);
    gl::AttachShader(p->id, fs);
    static const char* const names[16] = {"a_position", "a_weight", "a_normal", "a_color0", "a_color1", "a_psize",
                                          "a_indices",  "a_unused", "a_tex0",   "a_tex1",   "a_tex2",   "a_tex3",
                                          "a_tex4",     "a_tex5",   "a_tex6",   "a_tex7"};
    // Locations take effect at link time, so they are bound before LinkProgram. Two names share
    // each number: the a_ names serve the fixed-function vertex code, and v0 to v15 the inputs of
    // translated vertex shaders, whose register number BindAttributes uses directly.
    for (GLuint i = 0; i < 16; ++i)
    {
        gl::BindAttribLocation(p->id, i, names[i]);
        char v[8];
        std::snprintf(v, sizeof v, "v%u", i);
        gl::BindAttribLocation(p->id, i, v);
    }
    gl::BindFragDataLocation(p->id, 0, "o_color");
    gl::LinkProgram(p->id);
    // A shader attached to a program is merely flagged here; GL keeps it until the program itself
    // is deleted.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(p->id, GL_LINK_STATUS, &ok);
    if (ok == 0)
    {
        char log[2048] = "";
        gl::GetProgramInfoLog(p->id, sizeof log, nullptr, log);
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "d3d9: program does not link: %s", log);
        p->linked = false;
    }
    // A uniform the linker dropped, or the source never had, gets -1. The upload methods test for
    // that and skip the work of computing its value.
    p->uPixel = gl::GetUniformLocation(p->id, "u_pixel");
    p->uViewport = gl::GetUniformLocation(p->id, "u_viewport");
    p->uWorldViewProj = gl::GetUniformLocation(p->id, "u_worldViewProj");
    p->uWorldView = gl::GetUniformLocation(p->id, "u_worldView");
    p->uNormal = gl::GetUniformLocation(p->id, "u_normal");
    p->uTexMatrix = gl::GetUniformLocation(p->id, "u_texMatrix");
    p->uMaterial = gl::GetUniformLocation(p->id, "u_material");
    p->uAmbient = gl::GetUniformLocation(p->id, "u_ambient");
    p->uLights = gl::GetUniformLocation(p->id, "u_lights");
    p->uFog = gl::GetUniformLocation(p->id, "u_fog");
    p->uFogColor = gl::GetUniformLocation(p->id, "u_fogColor");
    p->uTFactor = gl::GetUniformLocation(p->id, "u_tfactor");
    p->uAlphaRef = gl::GetUniformLocation(p->id, "u_alphaRef");
    p->uVsConst = gl::GetUniformLocation(p->id, "c");
    p->uPsConst = gl::GetUniformLocation(p->id, "pc");
    p->uPointSize = gl::GetUniformLocation(p->id, "u_pointSize");
    // Uniform1i acts on the program in use, so the new program must be made current before its
    // samplers are set. Sampler u_sN reads texture unit N for good.
    gl::UseProgram(p->id);
    for (int i = 0; i < 8; ++i)
    {
        char name[8];
        std::snprintf(name, sizeof name, "u_s%d", i);
        p->uSampler[i] = gl::GetUniformLocation(p->id, name);
        if (p->uSampler[i] >= 0)
            gl::Uniform1i(p->uSampler[i], i);
    }
    m_programs.push_back(std::move(p));
    return m_programs.back().get();
}

// Returns the program for the current states, building it on first use. While nothing is marked
// dirty the last one is returned without computing a key. Expects Prepare to have settled
// m_pointSprite and m_affineDraw, as both enter the key.
Program* Device::SelectProgram()
{
    VertexShader* const vs = ActiveVertexShader();
    if (!m_programDirty && m_program != nullptr)
        return m_program;
    // The keys are compared as raw bytes, so they are zeroed first: fields that no state fills
    // must not differ from one draw to the next.
    FixedVertexKey vk{};
    FragmentKey fk{};
    ComputeFixedKeys(vk, fk);
    std::string key;
    if (vs != nullptr)
    {
        char id[16];
        std::snprintf(id, sizeof id, "V%u", vs->m_id);
        // With a vertex shader its id replaces the fixed-function vertex key, so changes of
        // lighting or of texture transforms do not multiply its programs.
        key = id;
    }
    else
        key.assign(reinterpret_cast<const char*>(&vk), sizeof vk);
    key.append(reinterpret_cast<const char*>(&fk), sizeof fk);
    auto it = m_programIndex.find(key);
    Program* p = nullptr;
    if (it != m_programIndex.end())
        p = m_programs[it->second].get();
    else
    {
        const std::string vertex = vs != nullptr ? ShaderVertexGlsl(*vs) : FixedVertexGlsl(vk);
        p = BuildProgram(vertex, FragmentGlsl(fk, m_ps));
        // BuildProgram appends to m_programs, so the new program sits at the last index. The index
        // is stored rather than a pointer, and m_programs must keep its order for it to remain
        // right.
        m_programIndex.emplace(key, m_programs.size() - 1);
    }
    // Kept for the texture steps that follow in Prepare, which read from it which stages sample a
    // texture.
    m_fragmentKey = fk;
    m_programDirty = false;
    if (p != m_program)
    {
        m_program = p;
        gl::UseProgram(p->id);
        // Another program may expect its inputs at other locations, so BindAttributes must set
        // them up again.
        m_bound.valid = false;
    }
    return p;
}

// Computes and uploads the matrices the program uses. Translated shaders that have none of the
// three uniforms leave at once and skip the products.
void Device::UploadMatrices(Program& p)
{
    if (p.uWorldViewProj < 0 && p.uWorldView < 0 && p.uNormal < 0)
        return;
    D3DMATRIX wv, wvp;
    // Direct3D multiplies row vectors from the left, so the order is world, view, projection;
    // swapping the factors would apply the camera before the object is placed.
    Multiply(m_world, m_view, wv);
    Multiply(wv, m_projection, wvp);
    // Row vectors times a matrix: its rows handed over as GL's columns.
    if (p.uWorldViewProj >= 0)
        gl::UniformMatrix4fv(p.uWorldViewProj, 1, GL_FALSE, &wvp.m[0][0]);
    if (p.uWorldView >= 0)
        gl::UniformMatrix4fv(p.uWorldView, 1, GL_FALSE, &wv.m[0][0]);
    if (p.uNormal >= 0)
    {
        // Normals go through the inverse transpose of the upper 3 x 3.
        const float a = wv._11, b = wv._12, cc = wv._13, d = wv._21, e = wv._22, f = wv._23, g = wv._31, h = wv._32,
                    i = wv._33;
        const float det = a * (e * i - f * h) - b * (d * i - f * g) + cc * (d * h - e * g);
        // A singular matrix, such as a scale of 0 on one axis, has no inverse. The factor becomes
        // 0, which gives zero normals instead of infinities.
        const float k = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
        const float inv[9] = {(e * i - f * h) * k, (cc * h - b * i) * k, (b * f - cc * e) * k,
                              (f * g - d * i) * k, (a * i - cc * g) * k, (cc * d - a * f) * k,
                              (d * h - e * g) * k, (b * g - a * h) * k, (a * e - b * d) * k};
        D3DMATRIX n{};
        // n' = n * transpose(inverse): as a GL matrix (rows as columns) that is the inverse read row-major.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                n.m[r][col] = inv[col * 3 + r];
        gl::UniformMatrix4fv(p.uNormal, 1, GL_FALSE, &n.m[0][0]);
    }
}

// Uniform values live in the GL program, so each Program records the versions it last received. A
// change of transforms alone sends just the matrices; a change of m_uniformsVersion sends
// everything. A program unused for a while catches up on its next draw.
void Device::UploadUniforms(Program& p)
{
    if (p.transformVersion != m_transformVersion || p.uniformsVersion != m_uniformsVersion)
    {
        p.transformVersion = m_transformVersion;
        UploadMatrices(p);
    }
    // The matrix test above reads the old uniformsVersion, so the new value may be stored only
    // after it.
    if (p.uniformsVersion == m_uniformsVersion)
        return;
    p.uniformsVersion = m_uniformsVersion;
    const float vw = static_cast<float>(m_viewport.Width), vh = static_cast<float>(m_viewport.Height);
    if (p.uPixel >= 0)
        gl::Uniform2f(p.uPixel, 1.0f / vw, 1.0f / vh);
    if (p.uViewport >= 0)
        gl::Uniform4f(p.uViewport, static_cast<float>(m_viewport.X), static_cast<float>(m_viewport.Y), vw, vh);
    // The counts must fit the arrays c and pc in the generated sources as well as the device's
    // constant arrays.
    if (p.uVsConst >= 0)
        gl::Uniform4fv(p.uVsConst, 192, &m_vsConst[0][0]);
    if (p.uPsConst >= 0)
        gl::Uniform4fv(p.uPsConst, 8, &m_psConst[0][0]);
    float c[4];
    if (p.uTFactor >= 0)
    {
        Colour(m_rs[D3DRS_TEXTUREFACTOR], c);
        gl::Uniform4fv(p.uTFactor, 1, c);
    }
    if (p.uFogColor >= 0)
    {
        Colour(m_rs[D3DRS_FOGCOLOR], c);
        gl::Uniform4fv(p.uFogColor, 1, c);
    }
    if (p.uFog >= 0)
    {
        // The last component saves the shader a division: start 100 and end 300 give 1 / 200 =
        // 0.005. Equal start and end give 0 instead of a division by zero.
        const float start = AsFloat(m_rs[D3DRS_FOGSTART]), end = AsFloat(m_rs[D3DRS_FOGEND]);
        gl::Uniform4f(p.uFog, start, end, AsFloat(m_rs[D3DRS_FOGDENSITY]), end != start ? 1.0f / (end - start) : 0.0f);
    }
    // The reference is passed in the range 0 to 255, not scaled to 0 to 1, so the shader must
    // compare on that scale.
    if (p.uAlphaRef >= 0)
        gl::Uniform1f(p.uAlphaRef, static_cast<float>(m_rs[D3DRS_ALPHAREF] & 0xFF));
    // The fourth component is the viewport height when points scale with distance, and 0 when they
    // do not, so it carries the switch as well.
    if (p.uPointSize >= 0)
        gl::Uniform4f(p.uPointSize, AsFloat(m_rs[D3DRS_POINTSIZE]), AsFloat(m_rs[D3DRS_POINTSIZE_MIN]),
                      AsFloat(m_rs[D3DRS_POINTSIZE_MAX]), m_rs[D3DRS_POINTSCALEENABLE] != 0 ? vh : 0.0f);
    if (p.uTexMatrix >= 0)
        gl::UniformMatrix4fv(p.uTexMatrix, 8, GL_FALSE, &m_texMatrix[0].m[0][0]);
    if (p.uMaterial >= 0)
    {
        // Five vec4 values: diffuse, ambient, specular, emissive, and the power in the first
        // component of the last one. The order is fixed by how the generated shader indexes
        // u_material.
        const float mat[20] = {m_material.Diffuse.r,  m_material.Diffuse.g,  m_material.Diffuse.b,
                               m_material.Diffuse.a,  m_material.Ambient.r,  m_material.Ambient.g,
                               m_material.Ambient.b,  m_material.Ambient.a,  m_material.Specular.r,
                               m_material.Specular.g, m_material.Specular.b, m_material.Specular.a,
                               m_material.Emissive.r, m_material.Emissive.g, m_material.Emissive.b,
                               m_material.Emissive.a, m_material.Power,      0.0f,
                               0.0f,                  0.0f};
        gl::Uniform4fv(p.uMaterial, 5, mat);
    }
    if (p.uAmbient >= 0)
    {
        Colour(m_rs[D3DRS_AMBIENT], c);
        gl::Uniform4fv(p.uAmbient, 1, c);
    }
    if (p.uLights >= 0)
    {
        // Seven vec4 values, or 28 floats, for each of eight lights; light 1 starts at float 28.
        // Unused slots are sent as zeros.
        float lights[8 * 7 * 4] = {};
        for (size_t i = 0; i < m_enabledLights.size() && i < 8; ++i)
        {
            const D3DLIGHT9& l = m_lights[m_enabledLights[i]];
            float* o = lights + i * 28;
            // Each source is the first member of a colour of four consecutive floats, so 16 bytes
            // copy r, g, b and a.
            const float* src[3] = {&l.Diffuse.r, &l.Specular.r, &l.Ambient.r};
            for (int k = 0; k < 3; ++k)
                std::memcpy(o + k * 4, src[k], 16);
            // Position and direction in eye space.
            const D3DMATRIX& v = m_view;
            // The lights are transformed with m_view here but sent only when m_uniformsVersion
            // changes. A new view matrix must therefore raise that version too, or the lights stay
            // where the old camera saw them.
            const float px = l.Position.x, py = l.Position.y, pz = l.Position.z;
            o[12] = px * v._11 + py * v._21 + pz * v._31 + v._41;
            o[13] = px * v._12 + py * v._22 + pz * v._32 + v._42;
            o[14] = px * v._13 + py * v._23 + pz * v._33 + v._43;
            o[15] = 1.0f;
            const float dx = l.Direction.x, dy = l.Direction.y, dz = l.Direction.z;
            // A direction takes the rotation part alone; the translation in row 4 applies to
            // positions.
            o[16] = dx * v._11 + dy * v._21 + dz * v._31;
            o[17] = dx * v._12 + dy * v._22 + dz * v._32;
            o[18] = dx * v._13 + dy * v._23 + dz * v._33;
            o[19] = 0.0f;
            o[20] = l.Range;
            o[21] = l.Falloff;
            o[22] = l.Attenuation0;
            o[23] = l.Attenuation1;
            o[24] = l.Attenuation2;
            // Theta and Phi are full cone angles, so half of each is the angle from the axis. As
            // cosines they can be compared with a dot product directly: a Theta of 60 degrees
            // gives cos 30, about 0.866.
            o[25] = std::cos(l.Theta / 2.0f);
            o[26] = std::cos(l.Phi / 2.0f);
        }
        gl::Uniform4fv(p.uLights, 8 * 7, lights);
    }
}

// A screen-space pass (pre-transformed vertices, one rhw) whose look-ups all
// fall on texel centres gets the same colours from point sampling as from
// the linear filter, which costs the software rasteriser about twice the
// work: 1:1 copies, shifted copies and exact reductions. Any doubt (other
// co-ordinate sources, mip levels, point sprites, a texture shared with a
// stage that is not exact) keeps the filter asked for.
bool Device::ReadVertex(const DrawnVertices& draw, UINT i, const D3DVERTEXELEMENT9& e, float* out,
                        size_t floats) const
{
    // The draw's checks have kept every vertex it reads inside its streams.
    int64_t n = static_cast<int64_t>(draw.start) + i;
    // Without indices the vertex is start + i. With them, start counts indices and base is added
    // to the value found: an index of 10 with base 100 reads vertex 110.
    if (draw.indices != nullptr)
        n = static_cast<int64_t>(draw.indexFormat == D3DFMT_INDEX16
                                     ? static_cast<const uint16_t*>(draw.indices)[draw.start + i]
                                     : static_cast<const uint32_t*>(draw.indices)[draw.start + i]) +
            draw.base;
    const StreamUse& use = m_use[e.Stream];
    if (use.bytes == nullptr)
        return false;
    // Copies from the CPU side of the buffer, so nothing is read back from GL. The caller must ask
    // only for floats that the element's type really holds. memcpy also copes with strides that
    // leave the floats unaligned.
    std::memcpy(out, use.bytes + static_cast<size_t>(n) * use.stride + e.Offset, sizeof(float) * floats);
    return true;
}

// A pre-transformed draw whose vertices all carry one rhw (the screen passes)
// has its co-ordinates and colours affine on the screen: interpolated without
// the perspective divide they take the same values, to a rounding, for less
// of the software rasteriser's work on every pixel.
bool Device::OneRhw(const DrawnVertices& draw) const
{
    // Needs a declaration, which DrawCommon has checked by then. The vertex limit bounds the cost
    // of reading positions on every draw.
    if (!g_affineScreenPasses || draw.count > kMostExactVertices)
        return false;
    for (const D3DVERTEXELEMENT9& e : m_declaration->m_elements)
        if (e.Usage == D3DDECLUSAGE_POSITIONT && e.UsageIndex == 0 && e.Type == D3DDECLTYPE_FLOAT4)
        {
            float first[4], xyzw[4];
            if (!ReadVertex(draw, 0, e, first, 4))
                return false;
            // The comparison is exact: one differing rhw means real perspective, and the draw
            // keeps the divide.
            for (UINT i = 1; i < draw.count; ++i)
                if (!ReadVertex(draw, i, e, xyzw, 4) || xyzw[3] != first[3])
                    return false;
            return true;
        }
    return false;
}

// Returns a bit for each stage that may switch to point sampling. It narrows the stages by state
// first, then reads the positions, and only then fits the co-ordinates, so most unsuitable draws
// drop out early. It reads m_fragmentKey and must run after SelectProgram.
uint32_t Device::TexelExactStages(const DrawnVertices& draw)
{
    // Triangle lists, strips and fans have the highest type numbers, so this comparison drops
    // points and lines.
    if (!g_exactTexelSampling || m_pointSprite || ActiveVertexShader() != nullptr || draw.count > kMostExactVertices ||
        draw.type < D3DPT_TRIANGLELIST)
        return 0;
    const D3DVERTEXELEMENT9* position = nullptr;
    const D3DVERTEXELEMENT9* sets[8] = {};
    for (const D3DVERTEXELEMENT9& e : m_declaration->m_elements)
        if (e.Usage == D3DDECLUSAGE_POSITIONT && e.UsageIndex == 0 && e.Type == D3DDECLTYPE_FLOAT4)
            position = &e;
        else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < 8 && e.Type >= D3DDECLTYPE_FLOAT2 &&
                 e.Type <= D3DDECLTYPE_FLOAT4)
            sets[e.UsageIndex] = &e;
    if (position == nullptr)
        return 0;
    // The stages that would filter linearly from level 0 of a texture.
    uint32_t candidates = 0;
    for (int s = 0; s < 8; ++s)
    {
        // With a pixel shader its sampler mask says what is read; without one, the stage key does.
        const bool used = m_fragmentKey.pixelShader != 0 ? (m_ps->m_samplers & (1u << s)) != 0
                                                         : m_fragmentKey.stages[s].hasTexture != 0;
        const auto* t = static_cast<const Texture*>(m_textures[s]);
        const DWORD* st = m_samp[s];
        const DWORD tci = m_tss[s][D3DTSS_TEXCOORDINDEX];
        // Beyond linear filtering, a candidate must read level 0 only, take its co-ordinates
        // straight from a vertex set of at least two floats, and have no texture transform.
        // Otherwise the values read below would not be those the sampler sees.
        if (used && t != nullptr &&
            (st[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR || st[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR) &&
            (t->m_levels.size() == 1 || (st[D3DSAMP_MIPFILTER] == D3DTEXF_NONE && st[D3DSAMP_MAXMIPLEVEL] == 0)) &&
            (tci >> 16) == 0 && sets[tci & 7] != nullptr && m_tss[s][D3DTSS_TEXTURETRANSFORMFLAGS] == D3DTTFF_DISABLE)
            candidates |= 1u << s;
    }
    if (candidates == 0)
        return 0;
    Footprint p;
    auto read = [&](const D3DVERTEXELEMENT9& e, UINT i, float* out, size_t floats)
    { return ReadVertex(draw, i, e, out, floats); };
    float rhw = 0;
    for (UINT i = 0; i < draw.count; ++i)
    {
        float xyzw[4];
        // An infinite or NaN position would spoil the determinant and the fit, so such a draw
        // keeps its filters.
        if (!read(*position, i, xyzw, 4) || !std::isfinite(xyzw[0]) || !std::isfinite(xyzw[1]))
            return 0;
        // Equal w over the draw: its co-ordinates are affine on the screen.
        if (i == 0)
            rhw = xyzw[3];
        else if (xyzw[3] != rhw)
            return 0;
        p.x[i] = xyzw[0];
        p.y[i] = xyzw[1];
    }
    p.count = draw.count;
    if (!Span(p))
        return 0;
    uint32_t exact = 0;
    for (int s = 0; s < 8; ++s)
    {
        if ((candidates & (1u << s)) == 0)
            continue;
        const Texture::Level& level = static_cast<const Texture*>(m_textures[s])->m_levels[0];
        double u[kMostExactVertices], v[kMostExactVertices];
        for (UINT i = 0; i < draw.count; ++i)
        {
            float uv[2];
            if (!read(*sets[m_tss[s][D3DTSS_TEXCOORDINDEX] & 7], i, uv, 2))
                return 0;
            // Scaled from 0..1 to texels of level 0, the unit the fit and its tolerance work in:
            // 0.5 on a texture 256 wide becomes 128.
            u[i] = static_cast<double>(uv[0]) * level.width;
            v[i] = static_cast<double>(uv[1]) * level.height;
        }
        Affine fu, fv;
        // Both axes must fit a plane and land on centres; one axis off centre would already need
        // the filter.
        if (Fit(p, u, fu) && Fit(p, v, fv) && OnTexelCentres(p, fu) && OnTexelCentres(p, fv))
            exact |= 1u << s;
    }
    // A texture's filter is one for all the stages that sample it.
    for (int s = 0; s < 8; ++s)
        for (int o = 0; o < 8; ++o)
            if ((candidates & (1u << o)) != 0 && m_textures[o] == m_textures[s] && (exact & (1u << o)) == 0)
                exact &= ~(1u << s);
    // Counts draws, not stages, so a draw with several exact stages adds one.
    if (exact != 0)
        ++g_exactTexelDraws;
    return exact;
}

// Binds the textures the program samples and brings their sampling parameters up to date, skipping
// GL calls for what is already in place. A bit in pointStages replaces the minifying and
// magnifying filters with point sampling for this draw alone; the application's sampler states are
// untouched.
void Device::BindTextures(const FragmentKey& key, uint32_t pointStages)
{
    for (int s = 0; s < 8; ++s)
    {
        const bool used = key.pixelShader != 0 ? (m_ps->m_samplers & (1u << s)) != 0 : key.stages[s].hasTexture != 0;
        auto* t = static_cast<Texture*>(m_textures[s]);
        if (!used)
            continue;
        if (t == nullptr)
        {
            // A stage without a texture samples (0, 0, 0, 1): GL's unbound
            // texture gives the same, where a stale one would not.
            if (m_boundTextures[s] != 0)
            {
                gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
                gl::BindTexture(GL_TEXTURE_2D, 0);
                m_boundTextures[s] = 0;
            }
            continue;
        }
        if (m_boundTextures[s] != t->m_glTexture)
        {
            gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
            gl::BindTexture(GL_TEXTURE_2D, t->m_glTexture);
            m_boundTextures[s] = t->m_glTexture;
        }
        const DWORD* st = m_samp[s];
        const bool point = (pointStages & (1u << s)) != 0;
        SamplerParams want{st[D3DSAMP_ADDRESSU],
                           st[D3DSAMP_ADDRESSV],
                           point ? DWORD{D3DTEXF_POINT} : st[D3DSAMP_MAGFILTER],
                           point ? DWORD{D3DTEXF_POINT} : st[D3DSAMP_MINFILTER],
                           st[D3DSAMP_MIPFILTER],
                           st[D3DSAMP_BORDERCOLOR],
                           st[D3DSAMP_MAXMIPLEVEL]};
        // The parameters belong to the GL texture object, so the last values set are remembered in
        // the Texture and not per stage. A texture that moves to another stage with equal states
        // needs no calls.
        SamplerParams& have = t->m_params;
        if (std::memcmp(&want, &have, sizeof want) == 0)
            continue;
        // The bind above may have been skipped, so the right unit has to be made active before its
        // texture is changed.
        gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(GlAddress(want.addressU)));
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(GlAddress(want.addressV)));
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want.mag >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        const bool linear = want.min >= D3DTEXF_LINEAR;
        GLint min = linear ? GL_LINEAR : GL_NEAREST;
        // GL folds the minifying and mip filters into one value: linear with point mips becomes
        // LINEAR_MIPMAP_NEAREST. With mips off the plain filter stays, and GL samples the base
        // level alone.
        if (want.mip == D3DTEXF_POINT)
            min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (want.mip >= D3DTEXF_LINEAR)
            min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        // MAXMIPLEVEL names the most detailed level allowed, which is GL's base level. It is
        // clamped to the last one present: 9 on a texture of 4 levels becomes 3.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL,
                          static_cast<GLint>(std::min<DWORD>(want.maxLevel, t->GetLevelCount() - 1)));
        float border[4];
        Colour(want.border, border);
        gl::TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        have = want;
    }
    gl::ActiveTexture(GL_TEXTURE0);
}

// Points the program's inputs at the streams in m_use, or returns at once if program, declaration
// and streams are as at the last call. Fixed-function programs share key 0 because their locations
// are the same. Needs the VAO bound, since pointers and enables are stored in it, and runs after
// SelectProgram, which may clear m_bound.valid.
void Device::BindAttributes()
{
    VertexShader* const vs = ActiveVertexShader();
    const VertexDeclaration* decl = m_declaration;
    const GLuint programKey = vs != nullptr ? vs->m_id : 0;
    bool same = m_bound.valid && m_bound.program == programKey && m_bound.declaration == m_declaration;
    for (int s = 0; same && s < 4; ++s)
        same = m_bound.buffers[s] == m_use[s].buffer && m_bound.offsets[s] == m_use[s].offset &&
               m_bound.strides[s] == m_use[s].stride;
    if (same)
        return;
    uint32_t enabled = 0;
    for (const D3DVERTEXELEMENT9& e : decl->m_elements)
    {
        int location = -1;
        if (vs != nullptr)
        {
            // Matches by usage and usage index; the register number found is the attribute
            // location, as bound under the v names.
            for (int r = 0; r < 16; ++r)
                if ((vs->m_inputs.used & (1u << r)) != 0 && vs->m_inputs.usage[r] == e.Usage &&
                    vs->m_inputs.usageIndex[r] == e.UsageIndex)
                    location = r;
            if (location < 0 && e.Usage == D3DDECLUSAGE_POSITIONT)
                for (int r = 0; r < 16; ++r)
                    if ((vs->m_inputs.used & (1u << r)) != 0 && vs->m_inputs.usage[r] == D3DDECLUSAGE_POSITION &&
                        vs->m_inputs.usageIndex[r] == e.UsageIndex)
                        location = r;
        }
        else
            location = FixedLocation(e);
        const StreamUse& use = m_use[e.Stream];
        // The first element that claims a location keeps it; a later duplicate is ignored, as are
        // elements without an input.
        if (location < 0 || use.buffer == 0 || (enabled & (1u << location)) != 0)
            continue;
        const GlType t = TypeOf(e.Type);
        gl::BindBuffer(GL_ARRAY_BUFFER, use.buffer);
        // GL stores the buffer bound at this moment along with the pointer, hence the bind just
        // above. The pointer argument is a byte offset: a stream offset of 32 and an element
        // offset of 12 give 44.
        gl::VertexAttribPointer(static_cast<GLuint>(location), t.size, t.type, t.normalised,
                                static_cast<GLsizei>(use.stride),
                                reinterpret_cast<const void*>(use.offset + e.Offset));
        enabled |= 1u << location;
    }
    for (GLuint i = 0; i < 16; ++i)
    {
        const bool want = (enabled & (1u << i)) != 0, have = (m_enabledAttribs & (1u << i)) != 0;
        if (want && !have)
            gl::EnableVertexAttribArray(i);
        else if (!want && have)
            gl::DisableVertexAttribArray(i);
        // An input without an array reads this constant. It is set on each pass, as the value an
        // attribute keeps after its array was in use cannot be relied on.
        if (!want)
            gl::VertexAttrib4f(i, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    m_enabledAttribs = enabled;
    m_bound.program = programKey;
    m_bound.declaration = m_declaration;
    for (int s = 0; s < 4; ++s)
    {
        m_bound.buffers[s] = m_use[s].buffer;
        m_bound.offsets[s] = static_cast<UINT>(m_use[s].offset);
        m_bound.strides[s] = m_use[s].stride;
    }
    m_bound.valid = true;
}

// Translates the render states into GL state. The target is applied on every draw, the rest only
// when m_rasterDirty is set, so whoever changes a state, the viewport, the scissor or the depth
// surface must set that flag.
void Device::ApplyRasterState()
{
    ApplyRenderTarget();
    if (!m_rasterDirty)
        return;
    m_rasterDirty = false;
    gl::Viewport(static_cast<GLint>(m_viewport.X), static_cast<GLint>(m_viewport.Y),
                 static_cast<GLsizei>(m_viewport.Width), static_cast<GLsizei>(m_viewport.Height));
    gl::DepthRange(m_viewport.MinZ, m_viewport.MaxZ);
    if (m_rs[D3DRS_SCISSORTESTENABLE] != 0)
    {
        gl::Enable(GL_SCISSOR_TEST);
        // A rectangle with right below left becomes empty; GL would reject a negative size with an
        // error and keep the old rectangle.
        gl::Scissor(m_scissor.left, m_scissor.top, std::max(0, m_scissor.right - m_scissor.left),
                    std::max(0, m_scissor.bottom - m_scissor.top));
    }
    else
        gl::Disable(GL_SCISSOR_TEST);
    // Without a depth surface both test and writes are off, whatever ZENABLE says.
    const bool depth = m_rs[D3DRS_ZENABLE] != D3DZB_FALSE && m_depthStencil != nullptr;
    if (depth)
    {
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GlCompare(m_rs[D3DRS_ZFUNC]));
    }
    else
        gl::Disable(GL_DEPTH_TEST);
    gl::DepthMask(depth && m_rs[D3DRS_ZWRITEENABLE] != 0 ? GL_TRUE : GL_FALSE);
    const DWORD mask = m_rs[D3DRS_COLORWRITEENABLE];
    // The mask's bits are red 1, green 2, blue 4 and alpha 8, so 7 writes colour and leaves the
    // target's alpha alone.
    gl::ColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    if (m_rs[D3DRS_ALPHABLENDENABLE] != 0)
    {
        gl::Enable(GL_BLEND);
        DWORD src = m_rs[D3DRS_SRCBLEND], dst = m_rs[D3DRS_DESTBLEND];
        // These two source values fix both factors, so the application's destination blend is
        // overridden. It happens before srcA and dstA are derived, so the alpha channel follows
        // unless it has its own factors.
        if (src == D3DBLEND_BOTHSRCALPHA)
        {
            src = D3DBLEND_SRCALPHA;
            dst = D3DBLEND_INVSRCALPHA;
        }
        else if (src == D3DBLEND_BOTHINVSRCALPHA)
        {
            src = D3DBLEND_INVSRCALPHA;
            dst = D3DBLEND_SRCALPHA;
        }
        const bool separate = m_rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        const DWORD srcA = separate ? m_rs[D3DRS_SRCBLENDALPHA] : src, dstA = separate ? m_rs[D3DRS_DESTBLENDALPHA] : dst;
        gl::BlendFuncSeparate(GlBlend(src, false), GlBlend(dst, false), GlBlend(srcA, true), GlBlend(dstA, true));
        gl::BlendEquationSeparate(GlBlendOp(m_rs[D3DRS_BLENDOP]),
                                  GlBlendOp(separate ? m_rs[D3DRS_BLENDOPALPHA] : m_rs[D3DRS_BLENDOP]));
        float f[4];
        Colour(m_rs[D3DRS_BLENDFACTOR], f);
        gl::BlendColor(f[0], f[1], f[2], f[3]);
    }
    else
        gl::Disable(GL_BLEND);
    // Front faces are clockwise on screen; the flipped rows make them counter-clockwise for the GL.
    switch (m_rs[D3DRS_CULLMODE])
    {
    case D3DCULL_CW:
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_FRONT);
        break;
    case D3DCULL_CCW:
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_BACK);
        break;
    default:
        gl::Disable(GL_CULL_FACE);
        break;
    }
    const DWORD fill = m_rs[D3DRS_FILLMODE];
    gl::PolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    const float slope = AsFloat(m_rs[D3DRS_SLOPESCALEDEPTHBIAS]), bias = AsFloat(m_rs[D3DRS_DEPTHBIAS]);
    if (slope != 0.0f || bias != 0.0f)
    {
        gl::Enable(GL_POLYGON_OFFSET_FILL);
        // Direct3D gives the constant bias in depth units from 0 to 1, while GL counts in smallest
        // depth steps, 2^24 - 1 of them for a 24-bit buffer. A bias of 0.0001 becomes about 1678
        // steps.
        gl::PolygonOffset(slope, bias * 16777215.0f);
    }
    else
        gl::Disable(GL_POLYGON_OFFSET_FILL);
    if (m_rs[D3DRS_STENCILENABLE] != 0 && m_depthStencil != nullptr)
    {
        gl::Enable(GL_STENCIL_TEST);
        gl::StencilFunc(GlCompare(m_rs[D3DRS_STENCILFUNC]), static_cast<GLint>(m_rs[D3DRS_STENCILREF] & 0xFF),
                        m_rs[D3DRS_STENCILMASK]);
        gl::StencilOp(GlStencilOp(m_rs[D3DRS_STENCILFAIL]), GlStencilOp(m_rs[D3DRS_STENCILZFAIL]),
                      GlStencilOp(m_rs[D3DRS_STENCILPASS]));
        gl::StencilMask(m_rs[D3DRS_STENCILWRITEMASK]);
    }
    else
        gl::Disable(GL_STENCIL_TEST);
}

// Brings GL to the state the draw needs. The order matters: the context and VAO come first, the
// sprite and affine flags are settled before SelectProgram builds its key, and uniforms, textures
// and attributes follow, as they rely on the chosen program and m_fragmentKey. Returns false if
// the program did not link.
bool Device::Prepare(const DrawnVertices& draw)
{
    const bool sprite = draw.type == D3DPT_POINTLIST && m_rs[D3DRS_POINTSPRITEENABLE] != 0;
    if (sprite != m_pointSprite)
    {
        m_pointSprite = sprite;
        m_programDirty = true;
    }
    MakeCurrent();
    KeepShownPicture(m_renderTarget, false);
    BindVao();
    const bool affine = OneRhw(draw);
    if (affine)
        ++g_affineScreenDraws;
    // The flag is part of the program key, so a change forces a new look-up; a run of similar
    // draws keeps its program.
    if (affine != m_affineDraw)
    {
        m_affineDraw = affine;
        m_programDirty = true;
    }
    Program* p = SelectProgram();
    if (p == nullptr || !p->linked)
        return false;
    ApplyRasterState();
    UploadUniforms(*p);
    BindTextures(m_fragmentKey, TexelExactStages(draw));
    BindAttributes();
    return true;
}

// The common end of the four draw calls. The caller must have filled m_use and, for an indexed
// draw, bound the element buffer and set m_indexOffsetBytes. The indices argument is the CPU copy
// of that buffer, used for checking, while GL reads its own.
HRESULT Device::DrawCommon(D3DPRIMITIVETYPE type, UINT count, const void* indices, D3DFORMAT indexFormat,
                           UINT indexStart, INT baseVertex, UINT startVertex)
{
    const UINT vertices = VertexCount(type, count);
    if (vertices == 0 || m_declaration == nullptr || m_renderTarget == nullptr)
        return D3DERR_INVALIDCALL;
    // Every index (or vertex) drawn must lie inside every stream the declaration reads.
    int64_t low = startVertex, high = static_cast<int64_t>(startVertex) + vertices - 1;
    if (indices != nullptr)
    {
        // The range is found by reading the indices themselves, not from the range the application
        // states. 64-bit values keep the sum with baseVertex from overflowing: a lowest index of 2
        // with base -5 gives -3 and is refused below.
        low = INT64_MAX;
        high = INT64_MIN;
        for (UINT i = 0; i < vertices; ++i)
        {
            const uint32_t index = indexFormat == D3DFMT_INDEX16
                                       ? static_cast<const uint16_t*>(indices)[indexStart + i]
                                       : static_cast<const uint32_t*>(indices)[indexStart + i];
            low = std::min<int64_t>(low, index);
            high = std::max<int64_t>(high, index);
        }
        low += baseVertex;
        high += baseVertex;
    }
    if (low < 0)
        return D3DERR_INVALIDCALL;
    for (const D3DVERTEXELEMENT9& e : m_declaration->m_elements)
    {
        const StreamUse& use = m_use[e.Stream];
        // vertices is a count, so the highest index must be below it. A triangle list of 2 from
        // vertex 4 reads vertices 4 to 9 and needs at least 10 in each stream.
        if (use.buffer == 0 || use.stride == 0 || high >= use.vertices)
            return D3DERR_INVALIDCALL;
        if (e.Offset + TypeBytes(e.Type) > use.stride)
            return D3DERR_INVALIDCALL;
    }
    // The checks come first, so an invalid call is reported even when drawing is off; a valid one
    // then succeeds without touching GL.
    if (!Drawing())
        return D3D_OK;
    if (!Prepare({type, vertices, indices, indexFormat, indices != nullptr ? indexStart : startVertex, baseVertex}))
        return D3DERR_INVALIDCALL;
    if (indices == nullptr)
        gl::DrawArrays(GlPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    else
    {
        const size_t size = indexFormat == D3DFMT_INDEX16 ? 2 : 4;
        // The last argument but one is a byte offset into the bound element buffer: starting at
        // index 6 with 16-bit indices gives 12. GL adds baseVertex to each index, just as the
        // check above did.
        gl::DrawElementsBaseVertex(GlPrimitive(type), static_cast<GLsizei>(vertices),
                                   indexFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                   reinterpret_cast<const void*>(m_indexOffsetBytes + indexStart * size), baseVertex);
    }
    return D3D_OK;
}

// Rebuilds m_use from the streams the application has set. Runs before each draw from buffers,
// because offsets, strides or the buffers themselves may have changed and the bytes pointer is
// good only while m_bits keeps its storage.
void Device::UseStreams()
{
    for (int s = 0; s < 4; ++s)
    {
        const Stream& st = m_streams[s];
        StreamUse& use = m_use[s];
        // An unusable stream becomes an empty entry, which DrawCommon refuses if the declaration
        // reads it. The offset test also keeps the subtraction below from wrapping around.
        if (st.buffer == nullptr || st.stride == 0 || st.offset > st.buffer->m_bits.size())
        {
            use = StreamUse{};
            continue;
        }
        use.buffer = st.buffer->m_glBuffer;
        use.offset = st.offset;
        use.stride = st.stride;
        // Only whole vertices count: 1000 bytes from offset 40 with stride 32 hold 30.
        use.vertices = static_cast<UINT>((st.buffer->m_bits.size() - st.offset) / st.stride);
        use.bytes = st.buffer->m_bits.data() + st.offset;
    }
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count)
{
    DeviceCall g(*this);
    UseStreams();
    return DrawCommon(type, count, nullptr, D3DFMT_UNKNOWN, 0, 0, startVertex);
}

// The application's vertex range is left unnamed and unused, as DrawCommon scans the indices
// itself. What it cannot see is the index buffer's length, so that is checked here before anything
// reads from it.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT, UINT startIndex, UINT count)
{
    DeviceCall g(*this);
    if (m_indices == nullptr)
        return D3DERR_INVALIDCALL;
    const UINT size = m_indices->m_format == D3DFMT_INDEX16 ? 2 : 4;
    const UINT total = static_cast<UINT>(m_indices->m_bits.size() / size);
    const UINT vertices = VertexCount(type, count);
    // Comparing with what remains after startIndex avoids the sum of the two, which could wrap
    // around.
    if (startIndex > total || vertices > total - startIndex)
        return D3DERR_INVALIDCALL;
    UseStreams();
    MakeCurrent();
    // The element buffer binding is part of the VAO, so the VAO must be bound before it is changed
    // or compared with m_boundIndexBuffer.
    BindVao();
    if (m_boundIndexBuffer != m_indices->m_glBuffer)
    {
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices->m_glBuffer);
        m_boundIndexBuffer = m_indices->m_glBuffer;
    }
    m_indexOffsetBytes = 0;
    return DrawCommon(type, count, m_indices->m_bits.data(), m_indices->m_format, startIndex, baseVertex, 0);
}

// Draws from the caller's memory: the data is copied to m_upBuffer for GL, and m_use points at the
// caller's own bytes for the checks. That pointer is needed only during this call.
HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride)
{
    DeviceCall g(*this);
    const UINT vertices = VertexCount(type, count);
    if (data == nullptr || stride == 0 || vertices == 0)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    BindVao();
    gl::BindBuffer(GL_ARRAY_BUFFER, m_upBuffer);
    if (Drawing())
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * stride, data, GL_STREAM_DRAW);
    // The other streams are emptied, so a declaration that reads stream 1 or above is refused and
    // does not pick up buffers from an earlier draw.
    for (StreamUse& use : m_use)
        use = StreamUse{};
    m_use[0] = {m_upBuffer, 0, stride, vertices, static_cast<const uint8_t*>(data)};
    m_bound.valid = false;
    const HRESULT hr = DrawCommon(type, count, nullptr, D3DFMT_UNKNOWN, 0, 0, 0);
    // As Direct3D does, stream 0 is unset afterwards.
    Hold(m_streams[0].buffer, nullptr);
    m_streams[0] = Stream{};
    // The pointers now refer to the transient buffer, so the next draw must set its attributes
    // again. This also runs when DrawCommon fails.
    m_bound.valid = false;
    return hr;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT, UINT numVertices, UINT count, const void* indexData,
                                       D3DFORMAT indexFormat, const void* data, UINT stride)
{
    DeviceCall g(*this);
    const UINT vertices = VertexCount(type, count);
    // Only 16-bit and 32-bit indices are accepted, since the code below treats anything that is
    // not INDEX16 as four bytes wide.
    if (data == nullptr || indexData == nullptr || stride == 0 || vertices == 0 || numVertices == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    BindVao();
    gl::BindBuffer(GL_ARRAY_BUFFER, m_upBuffer);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_upIndexBuffer);
    // Recording the transient buffer makes the next DrawIndexedPrimitive see a different binding
    // and restore its own.
    m_boundIndexBuffer = m_upIndexBuffer;
    const size_t indexSize = indexFormat == D3DFMT_INDEX16 ? 2 : 4;
    if (Drawing())
    {
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(numVertices) * stride, data, GL_STREAM_DRAW);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices * indexSize), indexData,
                       GL_STREAM_DRAW);
    }
    for (StreamUse& use : m_use)
        use = StreamUse{};
    // numVertices is the bound for the index check: with 4 vertices an index of 4 makes the call
    // fail.
    m_use[0] = {m_upBuffer, 0, stride, numVertices, static_cast<const uint8_t*>(data)};
    m_bound.valid = false;
    m_indexOffsetBytes = 0;
    const HRESULT hr = DrawCommon(type, count, indexData, indexFormat, 0, 0, 0);
    Hold(m_streams[0].buffer, nullptr);
    m_streams[0] = Stream{};
    // The index buffer is unset along with stream 0, so the application must set both again before
    // an indexed draw from buffers.
    Hold(m_indices, nullptr);
    m_bound.valid = false;
    return hr;
}
} // namespace d3d

// Takes effect from the next draw, as TexelExactStages reads the switch each time.
void D3D9_SetExactTexelSampling(bool on)
{
    d3d::g_exactTexelSampling = on;
}

uint64_t D3D9_ExactTexelDraws()
{
    return d3d::g_exactTexelDraws;
}

// Prepare compares the result of OneRhw with the last draw's, so switching this off moves later
// draws to programs with the perspective divide without further action.
void D3D9_SetAffineScreenPasses(bool on)
{
    d3d::g_affineScreenPasses = on;
}

// A running total over the devices of the process; nothing here resets it, so a caller measures by
// taking the difference of two readings.
uint64_t D3D9_AffineScreenDraws()
{
    return d3d::g_affineScreenDraws;
}
