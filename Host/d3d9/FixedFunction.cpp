// GLSL for the fixed-function pipeline, written from a state key, and the
// frames around translated shaders. Direct3D's rules live here: clip depth
// 0..w, pixel centres on integers, rows stored top-down.
#include "Internal.h"

#include <cstdio>

namespace d3d
{
namespace
{
// Builds GLSL 3.30 source text from compact keys that describe Direct3D state. FixedVertexGlsl
// writes a whole vertex shader for transform, lighting, fog and texture co-ordinates, while
// ShaderVertexGlsl wraps an already translated vertex shader in register declarations and output
// code. FragmentGlsl does the same for pixels, from a translated pixel shader or from the texture
// stages, then adds specular, alpha test and fog. The vertex and fragment sides meet through the
// v_ varyings, so their names and types must agree in both texts. Nothing here calls the GL; the
// caller gets strings.
const char* const kVertexCommon = R"(#version 330 core
uniform vec2 u_pixel;
uniform vec4 u_viewport;
out vec4 v_diffuse;
out vec4 v_specular;
out vec4 v_tex0;
out vec4 v_tex1;
out vec4 v_tex2;
out vec4 v_tex3;
out vec4 v_tex4;
out vec4 v_tex5;
out vec4 v_tex6;
out vec4 v_tex7;
out float v_fog;
out float v_depth;
// Direct3D clip space to the GL's: depth 0..w, half-pixel offset, rows top-down.
vec4 ToGl(vec4 p)
{
    return vec4(p.x + u_pixel.x * p.w, -p.y + u_pixel.y * p.w, 2.0 * p.z - p.w, p.w);
}
// A screen position (pixel centres on integers) with its reciprocal w.
vec4 FromScreen(vec4 p)
{
    float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
    vec2 ndc = vec2((p.x + 0.5 - u_viewport.x) / u_viewport.z, (p.y + 0.5 - u_viewport.y) / u_viewport.w) * 2.0 - 1.0;
    return vec4(ndc * w, (2.0 * p.z - 1.0) * w, w);
}
)";

// The varyings of an affine draw: interpolated without the perspective divide.
std::string Noperspective(std::string s, const char* qualifier)
{
    // The leading newline makes this match a qualifier only at the start of a line, so each
    // varying needs a line of its own. Uniforms are left alone. GLSL 3.30 wants the qualifiers of
    // both stages to match, so the vertex and fragment keys of one program should agree on affine.
    const std::string from = std::string("\n") + qualifier + " ";
    const std::string to = std::string("\nnoperspective ") + qualifier + " ";
    // The search resumes after the inserted text, so a replaced line is not matched again.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

void Append(std::string& s, const char* format, int a = 0, int b = 0, int c = 0)
{
    // A formatted piece longer than 511 characters would be cut off, so long text is added with +=
    // instead. A literal percent sign in the format has to be doubled.
    char line[512];
    std::snprintf(line, sizeof line, format, a, b, c);
    s += line;
}

const char* Source(int source, const char* material)
{
    // 1 and 2 pick the vertex colours; other values pick the material uniform passed in.
    return source == 1 ? "a_color0" : source == 2 ? "a_color1" : material;
}
} // namespace

std::string FixedVertexGlsl(const FixedVertexKey& k)
{
    // The qualifier is changed before the attributes are added, so only the shared varyings become
    // noperspective.
    std::string s = k.affine ? Noperspective(kVertexCommon, "out") : kVertexCommon;
    s += "in vec4 a_position;\nin vec3 a_normal;\nin vec4 a_color0;\nin vec4 a_color1;\nin float a_psize;\n";
    for (int i = 0; i < 8; ++i)
        Append(s, "in vec4 a_tex%d;\n", i);
    // The lights are eight groups of seven vec4s, hence 56. The materials are diffuse, ambient,
    // specular and emissive in that order, with the specular power in the x of the fifth.
    s += "uniform mat4 u_worldViewProj;\nuniform mat4 u_worldView;\nuniform mat4 u_normal;\nuniform mat4 "
         "u_texMatrix[8];\nuniform vec4 u_material[5];\nuniform vec4 u_ambient;\nuniform vec4 u_lights[56];\n"
         "uniform vec4 u_fog;\nuniform vec4 u_pointSize;\n";
    s += "void main()\n{\n    vec4 eye;\n    vec3 n = vec3(0.0);\n";
    // Transformed vertices are already in screen pixels, so the matrices are skipped. With a
    // viewport at 0 and 640 wide, x = -0.5 maps to -1 and x = 319.5 to 0. The position is
    // multiplied by w again because the GL will divide by it.
    if (k.transformed)
        s += "    gl_Position = FromScreen(a_position);\n    eye = vec4(0.0, 0.0, gl_Position.w, 1.0);\n";
    else
        s += "    eye = u_worldView * a_position;\n    gl_Position = ToGl(u_worldViewProj * a_position);\n";
    s += "    v_depth = eye.z;\n";
    // Without a normal n stays zero, so the diffuse and specular terms vanish and lighting leaves
    // emissive and ambient light.
    if (k.normal)
        s += k.normalize ? "    n = normalize(mat3(u_normal) * a_normal);\n" : "    n = mat3(u_normal) * a_normal;\n";
    if (k.lighting)
    {
        s += "    vec3 diffuseSum = vec3(0.0), specularSum = vec3(0.0), ambientSum = vec3(0.0);\n";
        // Without a local viewer the direction to the eye is the same for each vertex, straight
        // back along -z.
        s += k.localViewer ? "    vec3 V = normalize(-eye.xyz);\n" : "    vec3 V = vec3(0.0, 0.0, -1.0);\n";
        s += "    vec4 md = " + std::string(Source(k.diffuseSource, "u_material[0]")) + ";\n";
        s += "    vec4 ma = " + std::string(Source(k.ambientSource, "u_material[1]")) + ";\n";
        s += "    vec4 ms = " + std::string(Source(k.specularSource, "u_material[2]")) + ";\n";
        s += "    vec4 me = " + std::string(Source(k.emissiveSource, "u_material[3]")) + ";\n";
        for (int i = 0; i < 8; ++i)
        {
            const int type = k.lightTypes[i];
            // Lights are packed from slot 0; the first empty slot ends the list and anything after
            // it is ignored.
            if (type == 0)
                break;
            // b is the first vec4 of this light: light 2 starts at 14. From there come diffuse,
            // specular, ambient, position and direction, then range, falloff and the first two
            // attenuation factors, then the third factor and the two cone cosines.
            Append(s, "    {\n        int b = %d;\n        vec3 L;\n        float att = 1.0;\n", i * 7);
            if (type == D3DLIGHT_DIRECTIONAL)
                s += "        L = -normalize(u_lights[b + 4].xyz);\n";
            else
            {
                // The attenuation is 1 / (a0 + a1 * d + a2 * d * d), and 0 beyond the range. With
                // factors 1, 0.5 and 0 at distance 2 it is 0.5. A vertex exactly at the light gets
                // a fixed direction, and a sum that is not positive counts as 1, so neither
                // divides by zero.
                s += "        vec3 d = u_lights[b + 3].xyz - eye.xyz;\n        float dist = length(d);\n"
                     "        L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n"
                     "        vec4 a = u_lights[b + 5];\n"
                     "        float q = a.z + a.w * dist + u_lights[b + 6].x * dist * dist;\n"
                     "        att = dist > a.x ? 0.0 : (q > 0.0 ? 1.0 / q : 1.0);\n";
                // rho is the cosine of the angle to the spot's axis, so larger means nearer the
                // centre. Full light inside ct, none outside cp, and a falloff curve between; the
                // division is reached only when rho lies between them, where ct is greater than
                // cp.
                if (type == D3DLIGHT_SPOT)
                    s += "        float rho = dot(-L, normalize(u_lights[b + 4].xyz));\n"
                         "        float ct = u_lights[b + 6].y, cp = u_lights[b + 6].z;\n"
                         "        att *= rho > ct ? 1.0 : (rho <= cp ? 0.0 : pow(max((rho - cp) / (ct - cp), 0.0), "
                         "a.y));\n";
            }
            // Ambient light is attenuated but does not depend on the normal, while the diffuse
            // part also scales with the angle.
            s += "        float nl = max(dot(n, L), 0.0);\n"
                 "        ambientSum += u_lights[b + 2].rgb * att;\n"
                 "        diffuseSum += u_lights[b].rgb * nl * att;\n";
            // The half-vector highlight is limited to surfaces facing the light; otherwise L + V
            // could put one on the far side.
            if (k.specular)
                s += "        if (nl > 0.0)\n            specularSum += u_lights[b + 1].rgb * pow(max(dot(n, "
                     "normalize(L + V)), 0.0), u_material[4].x) * att;\n";
            s += "    }\n";
        }
        // Lights change the colour alone; the alpha is that of the diffuse source.
        s += "    v_diffuse = clamp(vec4(me.rgb + (u_ambient.rgb + ambientSum) * ma.rgb + diffuseSum * md.rgb, md.a), "
             "0.0, 1.0);\n";
        s += "    v_specular = clamp(vec4(specularSum * ms.rgb, ms.a), 0.0, 1.0);\n";
    }
    else
    {
        // Without lighting the vertex colours pass through. A missing diffuse is white and a
        // missing specular is zero, so neither alters the later stages.
        s += k.color0 ? "    v_diffuse = a_color0;\n" : "    v_diffuse = vec4(1.0);\n";
        s += k.color1 ? "    v_specular = a_color1;\n" : "    v_specular = vec4(0.0);\n";
    }
    // Transformed vertices bring their own fog factor in the specular alpha. 1 means no fog, here
    // and in the modes below.
    if (k.transformed)
        s += k.color1 ? "    v_fog = a_color1.a;\n" : "    v_fog = 1.0;\n";
    else if (k.fogVertexMode != D3DFOG_NONE)
    {
        s += k.rangeFog ? "    float fd = length(eye.xyz);\n" : "    float fd = abs(eye.z);\n";
        // u_fog.y is the end distance and w the scale: with an end of 100 and a scale of 0.02, a
        // distance of 75 gives 0.5. The exponential modes use the density in z.
        if (k.fogVertexMode == D3DFOG_LINEAR)
            s += "    v_fog = clamp((u_fog.y - fd) * u_fog.w, 0.0, 1.0);\n";
        else if (k.fogVertexMode == D3DFOG_EXP)
            s += "    v_fog = exp(-u_fog.z * fd);\n";
        else
            s += "    v_fog = exp(-(u_fog.z * fd) * (u_fog.z * fd));\n";
    }
    else
        s += "    v_fog = 1.0;\n";
    for (int st = 0; st < 8; ++st)
    {
        // The low three bits name the vertex's co-ordinate set and the bits from 4 up the
        // generated source. 0x21 is therefore set 1 with eye position, and the set is then used
        // just for its size.
        const int index = k.texCoordIndex[st] & 7, gen = k.texCoordIndex[st] >> 4;
        const int size = k.texSize[index] != 0 ? k.texSize[index] : 2;
        // 1 is the eye-space normal, 2 the eye-space position and 3 the reflection vector. These
        // come first, so they work without the vertex having the set.
        if (gen == 1)
            Append(s, "    vec4 tc%d = vec4(n, 1.0);\n", st);
        else if (gen == 2)
            Append(s, "    vec4 tc%d = vec4(eye.xyz, 1.0);\n", st);
        else if (gen == 3)
            Append(s, "    vec4 tc%d = vec4(reflect(normalize(eye.xyz), n), 1.0);\n", st);
        else if ((k.texSets & (1u << index)) == 0)
            Append(s, "    vec4 tc%d = vec4(0.0, 0.0, 0.0, 1.0);\n", st);
        else if ((k.texTransform[st] & 7) != 0 && size < 4)
        {
            // A transformed co-ordinate is padded with a 1 after its last component.
            static const char* const pads[] = {"", "vec4(a_tex%d.x, 1.0, 0.0, 0.0)", "vec4(a_tex%d.xy, 1.0, 0.0)",
                                               "vec4(a_tex%d.xyz, 1.0)"};
            // The pad still contains its own %d, so the joined line is a format taking the stage
            // and then the set. Stage 1 reading set 0 with two components gives "vec4 tc1 =
            // vec4(a_tex0.xy, 1.0, 0.0);". The 1 in third place lets the matrix's third row act as
            // the translation.
            std::string line = std::string("    vec4 tc%d = ") + pads[size] + ";\n";
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, line.c_str(), st, index);
            s += buffer;
        }
        else
            Append(s, "    vec4 tc%d = a_tex%d;\n", st, index);
        // Runs for generated co-ordinates too, and after padding, since the matrix expects the
        // padded form.
        if ((k.texTransform[st] & 7) != 0)
            Append(s, "    tc%d = u_texMatrix[%d] * tc%d;\n", st, st, st);
        Append(s, "    v_tex%d = tc%d;\n", st, st);
    }
    s += k.psize ? "    float ps = a_psize;\n" : "    float ps = u_pointSize.x;\n";
    // The lower limit is never below one pixel, whatever u_pointSize.y says; z is the upper limit.
    s += "    gl_PointSize = clamp(ps, max(u_pointSize.y, 1.0), u_pointSize.z);\n}\n";
    return s;
}

std::string ShaderVertexGlsl(const VertexShader& vs)
{
    std::string s = kVertexCommon;
    // Bit r of the mask declares input v-r, so registers the shader does not read need no
    // attribute.
    for (int r = 0; r < 16; ++r)
        if ((vs.m_inputs.used & (1u << r)) != 0)
            Append(s, "in vec4 v%d;\n", r);
    s += "uniform vec4 c[192];\n";
    // Helpers the translated text can call. Reciprocals and logarithms of zero give the largest
    // finite float, not an infinity that could spread as NaN. Lit handles 0 to the power 0 itself
    // because GLSL leaves pow(0, 0) undefined.
    s += "float Rcp(float x) { return x == 1.0 ? 1.0 : (x == 0.0 ? 3.402823e38 : 1.0 / x); }\n"
         "float Rsq(float x) { x = abs(x); return x == 1.0 ? 1.0 : (x == 0.0 ? 3.402823e38 : inversesqrt(x)); }\n"
         "float Log(float x) { x = abs(x); return x == 0.0 ? -3.402823e38 : log2(x); }\n"
         "vec4 Expp(float x) { return vec4(exp2(floor(x)), fract(x), exp2(x), 1.0); }\n"
         "vec4 Lit(vec4 s)\n{\n    float d = max(s.x, 0.0), y = max(s.y, 0.0), p = clamp(s.w, -128.0, 128.0);\n"
         "    return vec4(1.0, d, s.x > 0.0 ? (y == 0.0 && p == 0.0 ? 1.0 : pow(y, p)) : 0.0, 1.0);\n}\n";
    // Registers and outputs get starting values because GLSL locals are otherwise undefined. An
    // output the shader leaves unwritten thus means white diffuse, no specular, no fog and a point
    // size of 1.
    s += "void main()\n{\n"
         "    vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0), r3 = vec4(0.0), r4 = vec4(0.0), r5 = vec4(0.0);\n"
         "    vec4 r6 = vec4(0.0), r7 = vec4(0.0), r8 = vec4(0.0), r9 = vec4(0.0), r10 = vec4(0.0), r11 = "
         "vec4(0.0);\n"
         "    vec4 a0 = vec4(0.0);\n"
         "    vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0), oD0 = vec4(1.0), oD1 = vec4(0.0), oFog = vec4(1.0), oPts = "
         "vec4(1.0);\n"
         "    vec4 oT0 = vec4(0.0, 0.0, 0.0, 1.0), oT1 = oT0, oT2 = oT0, oT3 = oT0, oT4 = oT0, oT5 = oT0, oT6 = oT0, "
         "oT7 = oT0;\n";
    // The translated body is pasted inside main, so it can use the names declared above and must
    // leave its results in the o registers for the code below.
    s += vs.m_glsl;
    // ToGl turns a depth of 0 into -w and a depth of w into w, and flips y. It is applied last, so
    // the shader's own arithmetic stays in Direct3D's clip space.
    s += "    gl_Position = ToGl(oPos);\n"
         "    v_depth = oPos.w;\n"
         "    v_diffuse = clamp(oD0, 0.0, 1.0);\n"
         "    v_specular = clamp(oD1, 0.0, 1.0);\n"
         "    v_fog = clamp(oFog.x, 0.0, 1.0);\n"
         "    gl_PointSize = max(oPts.x, 1.0);\n"
         "    v_tex0 = oT0; v_tex1 = oT1; v_tex2 = oT2; v_tex3 = oT3;\n"
         "    v_tex4 = oT4; v_tex5 = oT5; v_tex6 = oT6; v_tex7 = oT7;\n}\n";
    return s;
}

namespace
{
// Returns a vec4 expression that is a name, a constructor or something in brackets, so Operation
// can join arguments without adding brackets. For an alpha operation the alpha is copied to all
// four channels.
std::string Argument(int arg, int stage, bool alpha)
{
    std::string v;
    switch (arg & D3DTA_SELECTMASK)
    {
    case D3DTA_DIFFUSE:
        v = "v_diffuse";
        break;
    case D3DTA_CURRENT:
        // Before the first stage has run, the current colour is the diffuse.
        v = stage == 0 ? "v_diffuse" : "cur";
        break;
    case D3DTA_TEXTURE:
        v = "tex";
        break;
    case D3DTA_TFACTOR:
    case D3DTA_CONSTANT:
        v = "u_tfactor";
        break;
    case D3DTA_SPECULAR:
        v = "v_specular";
        break;
    case D3DTA_TEMP:
        v = "tmp";
        break;
    default:
        v = "vec4(0.0)";
        break;
    }
    // Replication comes before the complement: a complemented texture alpha becomes "(vec4(1.0) -
    // vec4((tex).a))".
    if ((arg & D3DTA_ALPHAREPLICATE) != 0 || alpha)
        v = "vec4((" + v + ").a)";
    if ((arg & D3DTA_COMPLEMENT) != 0)
        v = "(vec4(1.0) - " + v + ")";
    return v;
}

// One texture operation on its arguments; `c` selects the channels it writes.
std::string Operation(int op, const std::string& a0, const std::string& a1, const std::string& a2, int stage)
{
    // The result may be a bare sum, so the caller puts brackets around it before taking .rgb or
    // .a. Values outside 0 to 1 are left for the caller's clamp.
    const std::string cur = stage == 0 ? "v_diffuse" : "cur";
    switch (op)
    {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
        return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X:
        return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD:
        return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED:
        return a1 + " + " + a2 + " - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X:
        return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case D3DTOP_SUBTRACT:
        return a1 + " - " + a2;
    // Adds without reaching past 1: 0.5 and 0.5 give 0.75.
    case D3DTOP_ADDSMOOTH:
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // In the blends a factor of 1 gives the first argument and 0 the second, hence a2 before a1 in
    // mix.
    case D3DTOP_BLENDDIFFUSEALPHA:
        return "mix(" + a2 + ", " + a1 + ", v_diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + a2 + ", " + a1 + ", tex.a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + a2 + ", " + a1 + ", u_tfactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return a1 + " + " + a2 + " * (1.0 - tex.a)";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(" + a2 + ", " + a1 + ", " + cur + ".a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        return a1 + " + (" + a1 + ").a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return a1 + " * " + a2 + " + vec4((" + a1 + ").a)";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return a1 + " + (1.0 - (" + a1 + ").a) * " + a2;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return "(vec4(1.0) - " + a1 + ") * " + a2 + " + vec4((" + a1 + ").a)";
    // Undoes the packing of signed vectors into 0 to 1. Two equal vectors (1.0, 0.5, 0.5) give 4 *
    // 0.25 = 1, copied to all channels.
    case D3DTOP_DOTPRODUCT3:
        return "vec4(clamp(4.0 * dot((" + a1 + ").rgb - 0.5, (" + a2 + ").rgb - 0.5), 0.0, 1.0))";
    case D3DTOP_MULTIPLYADD:
        return a0 + " + " + a1 + " * " + a2;
    // The extra argument a0 is the weight: 1 selects a1 and 0 selects a2.
    case D3DTOP_LERP:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
        return a1;
    }
}

std::string Coordinates(int stage, int projected, bool pointSprite)
{
    char buffer[128];
    // Point sprites replace the interpolated co-ordinates in whichever stage asks, and projection
    // is not applied to them.
    if (pointSprite)
        return "gl_PointCoord";
    if (projected == 0)
        std::snprintf(buffer, sizeof buffer, "v_tex%d.xy", stage);
    else
    {
        // projected is the count of components, and the last one is the divisor: 3 gives
        // "(v_tex0.xy / v_tex0.z)" for stage 0. The table ends at 4, so callers must not pass
        // more.
        static const char* const last[] = {"x", "x", "y", "z", "w"};
        std::snprintf(buffer, sizeof buffer, "(v_tex%d.xy / v_tex%d.%s)", stage, stage, last[projected]);
    }
    return buffer;
}
} // namespace

std::string FragmentGlsl(const FragmentKey& k, const PixelShader* ps)
{
    // The pad of the last stage carries the point-sprite flag for the whole key, so it is part of
    // what tells two shaders apart.
    const bool pointSprite = k.stages[7].pad != 0;
    std::string s = "#version 330 core\nin vec4 v_diffuse;\nin vec4 v_specular;\nin vec4 v_tex0;\nin vec4 v_tex1;\nin vec4 v_tex2;\nin vec4 v_tex3;\nin vec4 v_tex4;\nin vec4 v_tex5;\nin vec4 v_tex6;\nin vec4 v_tex7;\nin float v_fog;\n"
                    "in float v_depth;\nuniform vec4 u_tfactor;\nuniform float u_alphaRef;\nuniform vec4 u_fogColor;\n"
                    "uniform vec4 u_fog;\nuniform vec4 pc[8];\nout vec4 o_color;\n";
    // Done while the text holds just the declarations, so code added later cannot be touched.
    if (k.affine)
        s = Noperspective(s, "in");
    for (int i = 0; i < 8; ++i)
        Append(s, "uniform sampler2D u_s%d;\n", i);
    // The sampling functions have to stand before main, where the translated text can call them. A
    // set bit i in the mask divides by w, the fourth component.
    if (ps != nullptr)
        for (int i = 0; i < 4; ++i)
        {
            const int projected = (k.projected & (1u << i)) != 0 ? 4 : 0;
            Append(s, "vec4 Tex%d() { return texture(u_s%d, ", i, i);
            s += Coordinates(i, projected, pointSprite) + "); }\n";
        }
    // cur starts as the diffuse colour, which is the result if no stage is active.
    s += "void main()\n{\n    vec4 cur = v_diffuse;\n    vec4 tmp = vec4(0.0);\n    vec4 tex = vec4(1.0);\n";
    if (ps != nullptr)
    {
        s += "    vec4 r0 = vec4(0.0), r1 = vec4(0.0), t0 = vec4(0.0), t1 = vec4(0.0), t2 = vec4(0.0), t3 = vec4(0.0);\n"
             "    vec4 v0 = v_diffuse, v1 = v_specular;\n";
        s += ps->m_glsl;
        // A pixel shader's result is in r0; copying it to cur lets the specular, alpha test and
        // fog code below serve both paths.
        s += "    cur = r0;\n";
    }
    else
        for (int st = 0; st < 8; ++st)
        {
            const FixedStageKey& f = k.stages[st];
            // The first disabled stage ends the chain, even if later stages are set.
            if (f.colorOp == 0 || f.colorOp == D3DTOP_DISABLE)
                break;
            s += "    {\n";
            // The comma keeps both appends under the one if: first the sampler, then the
            // co-ordinates and the closing bracket.
            if (f.hasTexture)
                Append(s, "        tex = texture(u_s%d, ", st), s += Coordinates(st, f.projected, pointSprite) + ");\n";
            else
                s += "        tex = vec4(1.0);\n";
            const std::string colour = Operation(f.colorOp, Argument(f.colorArg0, st, false),
                                                 Argument(f.colorArg1, st, false), Argument(f.colorArg2, st, false), st);
            // Colour on with alpha disabled must keep the alpha so far, so this becomes a plain
            // selection of the current value.
            const int alphaOp = f.alphaOp == D3DTOP_DISABLE ? static_cast<int>(D3DTOP_SELECTARG1) : f.alphaOp;
            const int alphaArg1 = f.alphaOp == D3DTOP_DISABLE ? static_cast<int>(D3DTA_CURRENT) : f.alphaArg1;
            const std::string alpha = Operation(alphaOp, Argument(f.alphaArg0, st, true),
                                                Argument(alphaArg1, st, true), Argument(f.alphaArg2, st, true), st);
            // Colour and alpha are worked out from the same inputs and written together, so the
            // alpha expression does not see this stage's new colour. The clamp stops overflow from
            // passing to the next stage.
            s += "        vec4 result = clamp(vec4((" + colour + ").rgb, (" + alpha + ").a), 0.0, 1.0);\n";
            // Writing to tmp leaves cur as it was for the next stage.
            s += f.resultTemp ? "        tmp = result;\n" : "        cur = result;\n";
            s += "    }\n";
        }
    // Added after the stages and before fog, so highlights fade into the fog as well.
    if (k.specular)
        s += "    cur.rgb = clamp(cur.rgb + v_specular.rgb, 0.0, 1.0);\n";
    if (k.alphaFunc != 0 && k.alphaFunc != D3DCMP_ALWAYS)
    {
        static const char* const tests[] = {"", "false", "a < u_alphaRef", "a == u_alphaRef", "a <= u_alphaRef",
                                            "a > u_alphaRef", "a != u_alphaRef", "a >= u_alphaRef", "true"};
        // Alpha is rounded to 0 to 255 so that the equality tests are exact; 0.5 becomes 128.
        // u_alphaRef has to use the same scale.
        s += "    float a = floor(clamp(cur.a, 0.0, 1.0) * 255.0 + 0.5);\n";
        // The table is indexed by the D3DCMP value, 1 to 8. Larger values use the last entry and
        // let the pixel through.
        s += std::string("    if (!(") + tests[k.alphaFunc < 9 ? k.alphaFunc : 8] + "))\n        discard;\n";
    }
    if (k.fog != 0)
    {
        // 1 means the factor from the vertex stage; higher values are 1 plus the per-pixel mode,
        // so linear, which is 3, arrives as 4. What matches neither linear nor exponential is
        // taken as squared exponential.
        if (k.fog == 1)
            s += "    float f = v_fog;\n";
        else if (k.fog == 1 + D3DFOG_LINEAR)
            s += "    float f = clamp((u_fog.y - abs(v_depth)) * u_fog.w, 0.0, 1.0);\n";
        else if (k.fog == 1 + D3DFOG_EXP)
            s += "    float f = exp(-u_fog.z * abs(v_depth));\n";
        else
            s += "    float f = exp(-(u_fog.z * v_depth) * (u_fog.z * v_depth));\n";
        // A factor of 1 keeps the colour and 0 gives pure fog. Alpha is left alone, so blending is
        // not affected.
        s += "    cur.rgb = mix(u_fogColor.rgb, cur.rgb, clamp(f, 0.0, 1.0));\n";
    }
    s += "    o_color = clamp(cur, 0.0, 1.0);\n}\n";
    return s;
}
} // namespace d3d
