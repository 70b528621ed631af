/*
 * Builds vs_1_1 vertex shaders as text from a bit key, assembles them and keeps one per key. Set
 * looks the key up and, on a miss, has WriteText join the fragments and Assemble turn them into a
 * shader. The fragments pass values on in fixed registers: r8 holds the clip-space position, r0
 * and r1 the eye-space position and normal, r2 the gathered light, so their order matters. The
 * water shader is a separate fixed text with its own slot. Init must run before Set has any
 * effect, and Release drops the shaders and the device.
 */
#include "VertexShaderMgr.h"

#include <cstdarg>
#include <cstdio>

#include "GameSettingsMgr.h"
#include "PCRender.h"
#include "PCVertexShaderState.h"
#include "d3dx9.h"
#include "PCStaticInit.h"

namespace
{
// Selects s_pszFogA over s_pszFogB in WriteText.
constexpr uint32_t c_ul_CapInvertFogRange = 1u << 26;

// Fragments, with the registers they take as arguments.
const char* const s_pszHeader = "vs_1_1\n\n";
// Ties a vertex element to an input register. The numbers must match those the fragments read, as
// v0, v1, v2 and v7 are written out in their text.
const char* const s_pszDeclaration = "dcl_%s v%d\n";
// For positions that need no transform. It writes oPos itself, so WriteText adds no
// s_pszPositionOut after it.
const char* const s_pszPassThrough = "mov r8, v0\nmov oPos, r8\n";
// Three bone rows weighted by v1.x, v1.y, v1.z at the register offsets in
// v7; the skinned position and normal, then clip and eye space.
const char* const s_pszSkinning = "; Skinning\n"
                                  "mov a0.x, v7.x\n"
                                  "mul r9, v1.x, c[a0.x + %d]\n"
                                  "mul r10, v1.x, c[a0.x + %d]\n"
                                  "mul r11, v1.x, c[a0.x + %d]\n"
                                  "mov a0.x, v7.y\n"
                                  "mad r9, v1.y, c[a0.x + %d], r9\n"
                                  "mad r10, v1.y, c[a0.x + %d], r10\n"
                                  "mad r11, v1.y, c[a0.x + %d], r11\n"
                                  "mov a0.x, v7.z\n"
                                  "mad r9, v1.z, c[a0.x + %d], r9\n"
                                  "mad r10, v1.z, c[a0.x + %d], r10\n"
                                  "mad r11, v1.z, c[a0.x + %d], r11\n"
                                  "dp4 r0.x, v0, r9\n"
                                  "dp4 r0.y, v0, r10\n"
                                  "dp4 r0.z, v0, r11\n"
                                  "dp3 r1.x, v2, r9\n"
                                  "dp3 r1.y, v2, r10\n"
                                  "dp3 r1.z, v2, r11\n"
                                  "m3x3 r9.xyz, r1, c[%d]\n"
                                  "dp3 r9.w, r9, r9\n"
                                  "rsq r9.w, r9.w\n"
                                  "mul r1.xyz, r9, r9.w\n"
                                  "sge r0.w, r0.x, r0.x\n"
                                  "m4x4 r8, r0, c[%d]\n"
                                  "mov oPos, r8\n"
                                  "m4x3 r9.xyz, r0, c[%d]\n"
                                  "mov r0.xyz, r9\n";
// The result waits in r8 and reaches oPos through s_pszPositionOut near the end, unless the halo
// fragment writes the position instead.
const char* const s_pszTransform = "m4x4 r8, v0, c[%d]\n";
// Starts the sum in r2; each light fragment adds its share with mad, so this has to come before
// them.
const char* const s_pszAmbientLight = "; s_pszAmbientLight\n"
                                      "mov r2, c[%d]\n";
// Leaves the eye-space position in r0, which the attenuated, omni and spot fragments subtract from
// the light's position and s_pszPointSize measures.
const char* const s_pszTransformPosEye = "; s_pszTransformPosEye\n"
                                         "m4x4 r0, v0, c[%d]\n";
// Scale in the matrix would change the normal's length, so it is made 1 again: for (0, 3, 4) dp3
// gives 25, rsq 0.2 and the result is (0, 0.6, 0.8). r1.w is scratch.
const char* const s_pszTransformNormalEye = "; s_pszTransformNormalEye\n"
                                            "m3x3 r1.xyz, v2, c[%d]\n"
                                            "dp3 r1.w, r1, r1\n"
                                            "rsq r1.w, r1.w\n"
                                            "mul r1.xyz, r1, r1.w\n";
// Light fragments take the light's four registers (position, direction,
// colour, attenuation) and c16 for clamping.
const char* const s_pszDirectionalLight = "; s_pszDirectionalLight\n"
                                          "dp3 r9.x, r1, c[%2$d]\n"
                                          "max r9.x, r9.x, c[%5$d].x\n"
                                          "mad r2, r9.x, c[%3$d], r2\n";
// Only the distance is taken from the vector to the light; the angle uses the direction register.
// The attenuation register holds the end in x and 1 / (end - start) in y: with end 10 and start 6,
// a distance of 8 gives (10 - 8) x 0.25 = 0.5.
const char* const s_pszAttenuatedDirectionalLight = "; s_pszAttenuatedDirectionalLight\n"
                                                    "add r9, c[%1$d], -r0\n"
                                                    "dp3 r9.w, r9, r9\n"
                                                    "rsq r9.w, r9.w\n"
                                                    "rcp r9.w, r9.w\n"
                                                    "add r10.x, c[%4$d].x, -r9.w\n"
                                                    "mul r10.x, r10.x, c[%4$d].y\n"
                                                    "dp3 r10.y, r1, c[%2$d]\n"
                                                    "max r10.xy, r10.xy, c[%5$d].x\n"
                                                    "min r10.xy, r10.xy, c[%5$d].y\n"
                                                    "mul r10.x, r10.x, r10.y\n"
                                                    "mad r2, r10.x, c[%3$d], r2\n";
// L = light - r0 normalised into r9.xyz, its length d in r9.w, and the
// range attenuation a = (end - d) / (end - start) in r10.x.
#define TOWARDS_LIGHT                                                                                                  \
    "add r9, c[%1$d], -r0\n"                                                                                          \
    "dp3 r9.w, r9, r9\n"                                                                                              \
    "rsq r10.w, r9.w\n"                                                                                               \
    "mul r9.xyz, r9, r10.w\n"                                                                                         \
    "rcp r9.w, r10.w\n"                                                                                               \
    "add r10.x, c[%4$d].x, -r9.w\n"                                                                                   \
    "mul r10.x, r10.x, c[%4$d].y\n"
// The angle is taken from the real direction to the light, in r9. Range and angle are clamped
// before they are multiplied, otherwise two negative factors would light a surface that faces
// away: 0.5 and 0.8 give 0.4 of the colour.
const char* const s_pszOmniLight = "; s_pszOmniLight\n"
                                   TOWARDS_LIGHT
                                   "dp3 r10.y, r1, r9\n"
                                   "max r10.xy, r10.xy, c[%5$d].x\n"
                                   "min r10.xy, r10.xy, c[%5$d].y\n"
                                   "mul r10.x, r10.x, r10.y\n"
                                   "mad r2, r10.x, c[%3$d], r2\n";
// Adds a cone factor in r10.z, (cosine - z) x w of the attenuation register: with z = 0.8 and w =
// 5, a cosine of 0.9 gives 0.5. The cosine is taken against the vector towards the light, so the
// direction register must point back at the light too. The surface angle uses that register, not
// r9. All three factors are clamped before the product.
const char* const s_pszSpotLight = "; s_pszSpotLight\n"
                                   TOWARDS_LIGHT
                                   "dp3 r10.z, r9, c[%2$d]\n"
                                   "add r10.z, r10.z, -c[%4$d].z\n"
                                   "mul r10.z, r10.z, c[%4$d].w\n"
                                   "dp3 r10.y, r1, c[%2$d]\n"
                                   "max r10.xyz, r10.xyz, c[%5$d].x\n"
                                   "min r10.xyz, r10.xyz, c[%5$d].y\n"
                                   "mul r10.x, r10.x, r10.y\n"
                                   "mul r10.x, r10.x, r10.z\n"
                                   "mad r2, r10.x, c[%3$d], r2\n";
#undef TOWARDS_LIGHT
// Must follow the last light, as r2 is not complete before.
const char* const s_pszOutputDiffuseLighting = "; s_pszOutputDiffuseLighting\n"
                                               "mov oD0, r2\n";
const char* const s_pszColourPassThrough = "mov oD%d, v%d\n";
// Depth goes through r9 because it is needed again and output registers cannot be read. vs_1_1 has
// no absolute value, so max of z and -z serves: with c16.y as 1, a depth of -0.25 gives a diffuse
// of 0.75. The lower limit on oT0.w keeps the projective divide from a negative w.
const char* const s_pszTransformTexShadowMap = "; s_pszTransformTexShadowMap\n"
                                               "dp4 oT0.x, v0, c[%1$d]\n"
                                               "dp4 oT0.y, v0, c[%1$d + 1]\n"
                                               "dp4 r9.z, v0, c[%1$d + 2]\n"
                                               "dp4 r9.w, v0, c[%1$d + 3]\n"
                                               "mov oT0.z, r9.z\n"
                                               "max oT0.w, r9.w, c[%2$d].x\n"
                                               "max r9.x, r9.z, -r9.z\n"
                                               "add oD0, c[%2$d].y, -r9.x\n";
// Two-component co-ordinates arrive as (u, v, 0, 1), so the xyw swizzle yields (u, v, 1) and the
// third column of the matrix is a shift. A first row of (2, 0, 0.5) takes u = 0.25 to 1.0.
const char* const s_pszTextureTransform = "dp3 oT%d.x, v%d.xyw, c[%d + 0]\ndp3 oT%d.y, v%d.xyw, c[%d + 1]\n";
const char* const s_pszTexturePassThrough = "mov oT%d, v%d\n";
// Uses the untransformed normal in v2, not r1. A three-component normal is filled up with w = 1,
// so the fourth element of each row acts as an offset. Takes two registers from the one given.
const char* const s_pszTexGenChrome = "; s_pszTexGenChrome\n"
                                      "dp4 oT%1$d.x, v2, c[%2$d]\n"
                                      "dp4 oT%1$d.y, v2, c[%2$d + 1]\n";
// Eye-space vertex moved along its sight line by c19.z, then projected.
const char* const s_pszHaloPush = "m4x4 r9, v0, c[4]\n"
                                  "dp3 r10.w, r9, r9\n"
                                  "rsq r10.w, r10.w\n"
                                  "mul r10.xyz, r9, r10.w\n"
                                  "mad r0.xyz, r10, c[19].z, r9\n"
                                  "mov r0.w, r9.w\n"
                                  "m4x4 oPos, r0, c[21]\n";
// f = clamp((end - z) / (end - start)), z the eye-space depth.
const char* const s_pszFogFactor = "dp4 r9.z, v0, c[6]\n"
                                   "add r9.x, c[20].y, -r9.z\n"
                                   "mul r9.x, r9.x, c[20].w\n"
                                   "max r9.x, r9.x, c[16].x\n"
                                   "min r9.x, r9.x, c[16].y\n";
// Gives (1 - f) x c20.z with c16.y as 1: f = 0.25 and c20.z = 0.5 make 0.375.
const char* const s_pszFogA = "add r9.x, c[16].y, -r9.x\n"
                              "mul oFog, r9.x, c[20].z\n";
// The complement of s_pszFogA, 1 - (1 - f) x c20.z: the same f = 0.25 and c20.z = 0.5 make 0.625.
const char* const s_pszFogB = "mul r9.x, r9.x, c[20].z\n"
                              "add r9.x, c[20].z, -r9.x\n"
                              "add oFog, c[16].y, -r9.x\n";
// Needed by the plain transform alone; the pass-through, skinning and halo fragments write oPos
// themselves.
const char* const s_pszPositionOut = "mov oPos, r8\n";
// Size divided by the distance from the eye, limited to c19.x: size 2 at distance 4 gives 0.5. r0
// must hold the eye-space position.
const char* const s_pszPointSize = "dp3 r9.x, r0, r0\n"
                                   "rsq r9.x, r9.x\n"
                                   "mul r9.x, v%d.x, r9.x\n"
                                   "min oPts, r9.x, c[%d].x\n";
const char* const s_pszTrailer = "\n";

// The water surface: a highlight factor, the water colour, and three
// projective screen co-ordinates, unshifted and shifted by the refraction.
const char* const s_pszWater = "dcl_position v0\n"
                               "dcl_normal v2\n"
                               "dcl_color0 v3\n"
                               "dcl_texcoord0 v9\n"
                               "dp3 r0.w, v2, v2\n"
                               "rsq r0.w, r0.w\n"
                               "mul r0.xyz, v2, r0.w\n"
                               "mul r1, r0, r0\n"
                               "mul r1, r1, r1\n"
                               "mul r1, r1, r1\n"
                               "add r1, c[16].y, -r1\n"
                               "mov oT0, r1.z\n"
                               "mov oD0, c[14]\n"
                               "m4x4 r2, v0, c[4]\n"
                               "dp3 r2.w, r2, r2\n"
                               "rsq r2.w, r2.w\n"
                               "mul r3.xyz, r2, r2.w\n"
                               "m3x3 r4.xyz, v2, c[8]\n"
                               "dp3 r4.w, r4, r4\n"
                               "rsq r4.w, r4.w\n"
                               "mul r4.xyz, r4, r4.w\n"
                               "dp3 r5.x, r3, r4\n"
                               "mad r5.y, -r5.x, r5.x, c[16].y\n"
                               "mul r5.y, r5.y, c[12].y\n"
                               "add r5.y, c[16].y, -r5.y\n"
                               "rsq r5.z, r5.y\n"
                               "rcp r5.z, r5.z\n"
                               "mad r5.w, c[12].x, r5.x, r5.z\n"
                               "mul r6.xyz, r4, r5.w\n"
                               "mul r7.xyz, r3, c[12].x\n"
                               "add r6.xyz, r7, -r6\n"
                               "dp3 r6.w, r6, r6\n"
                               "rsq r6.w, r6.w\n"
                               "mul r6.xyz, r6, r6.w\n"
                               "add r7.xy, r6.xy, -r3.xy\n"
                               "mul r7.x, r7.x, c[12].z\n"
                               "mul r7.y, r7.y, c[12].w\n"
                               "min r8.x, r2.z, c[13].w\n"
                               "add r8.x, r8.x, c[13].z\n"
                               "mul r7.xy, r7.xy, r8.x\n"
                               "m4x4 r9, v0, c[0]\n"
                               "mov oPos, r9\n"
                               "mul r10.xy, r9.xy, c[16].z\n"
                               "mul r10.w, r9.w, c[16].z\n"
                               "add r11.x, r10.w, r10.x\n"
                               "add r11.y, r10.w, -r10.y\n"
                               "mov r11.zw, r9.w\n"
                               "mov oT1, r11\n"
                               "mov r10, r11\n"
                               "add r10.xy, r11.xy, r7.xy\n"
                               "mov oT2, r10\n"
                               "mul r7.xy, r7.xy, c[13].x\n"
                               "add r11.xy, r11.xy, r7.xy\n"
                               "mov oT3, r11\n";

// Registers the fragments name.
constexpr int c_l_RegWorldProj = 0, c_l_RegWorld = 4, c_l_RegNormal = 8, c_l_RegTexture = 12;
// Some fragments have register numbers written in their text, such as c[16], c[19], c[20] for fog
// and c[21] for the halo's projection. Changing a constant here does not move those, and the code
// that loads the registers has to agree as well.
constexpr int c_l_RegConstants = 16, c_l_RegChrome = 17, c_l_RegPointHalo = 19, c_l_RegAmbient = 25;
// Four registers a light from 26 leave room for four lights before the bones begin at 42; more
// lights would run into the bone rows.
constexpr int c_l_RegLights = 26, c_l_RegBones = 42;
constexpr int c_l_InputNormal = 2, c_l_InputColour = 3, c_l_InputPointSize = 4, c_l_InputTexture = 9;

// The attribute lets the compiler check formats given as literals. The fragments with numbered
// arguments such as %2$d rely on the POSIX extension of printf, so the C library has to support
// it.
void Append(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& s, const char* format, ...)
{
    char buffer[2048];
    va_list a;
    va_start(a, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, a);
    va_end(a);
    // vsnprintf returns the length the full text would have had. A fragment over 2047 characters
    // is cut there, and a failed or empty one adds nothing.
    if (n > 0)
        s.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

// Adds nothing for no light or for a kind above the spot light, so callers can pass each place of
// the key unchecked.
void AppendLight(std::string& s, uint32_t kind, uint32_t place)
{
    // Indexed by the light kind, so the order must follow the VSLight_ values.
    const char* const fragments[] = {nullptr, s_pszDirectionalLight, s_pszAttenuatedDirectionalLight, s_pszOmniLight,
                                     s_pszSpotLight};
    if (kind == VSLight_None || kind > VSLight_Spot)
        return;
    // Place 0 starts at c26; place 2 starts at c34 and uses c34 to c37.
    const int base = c_l_RegLights + 4 * static_cast<int>(place);
    // Each fragment names the registers it needs by position.
    Append(s, fragments[kind], base, base + 1, base + 2, base + 3, c_l_RegConstants);
}
} // namespace

VertexShaderMgr& VertexShaderMgr::Instance()
{
    return PCStaticObject<VertexShaderMgr, PCStatic_VertexShaderMgr, true>::Get();
}

void VertexShaderMgr::Make()
{
    Instance();
}

// Declarations come first, then position, lighting, texture co-ordinates, fog and point size. The
// order is part of the result: later fragments read registers the earlier ones leave and overwrite
// shared outputs, with r9 and r10 reused as scratch throughout.
std::string VertexShaderMgr::WriteText(uint32_t key)
{
    std::string s;
    s.reserve(4096);
    s += s_pszHeader;
    Append(s, s_pszDeclaration, "position", 0);
    if (key & VSKey_Normal)
        Append(s, s_pszDeclaration, "normal", c_l_InputNormal);
    if (key & VSKey_Colour)
        Append(s, s_pszDeclaration, "color0", c_l_InputColour);
    const bool skinned = (key & VSKey_Skinning) != 0;
    if (skinned)
    {
        Append(s, s_pszDeclaration, "blendweight", 1);
        Append(s, s_pszDeclaration, "blendindices", 7);
    }
    const uint32_t sets = VSKey_TexSets(key);
    // Swaps the two sets: texcoord1 lands in v9, the register the texture fragments read, so the
    // second set feeds stage 0. Both are declared whatever count the key carries.
    if (key & VSKey_SecondSetFirst)
    {
        Append(s, s_pszDeclaration, "texcoord0", 10);
        Append(s, s_pszDeclaration, "texcoord1", 9);
    }
    else
    {
        const char* const names[] = {"texcoord0", "texcoord1", "texcoord2", "texcoord3"};
        for (uint32_t i = 0; i < sets && i < 4; ++i)
            Append(s, s_pszDeclaration, names[i], c_l_InputTexture + static_cast<int>(i));
    }
    if (key & VSKey_PointSprites)
        Append(s, s_pszDeclaration, "psize", c_l_InputPointSize);

    const bool transform = (key & VSKey_Transform) != 0;
    // Skinning needs positions to transform; without them the bones are not read.
    const bool skinning = transform && skinned;
    // The skinned branch leaves more behind than the plain one: besides oPos it fills r0 with the
    // eye-space position and r1 with the normal, which is why the lighting below skips its own
    // transforms.
    if (!transform)
        s += s_pszPassThrough;
    else if (skinning)
        Append(s, s_pszSkinning, c_l_RegBones, c_l_RegBones + 1, c_l_RegBones + 2, c_l_RegBones, c_l_RegBones + 1,
               c_l_RegBones + 2, c_l_RegBones, c_l_RegBones + 1, c_l_RegBones + 2, c_l_RegNormal, c_l_RegWorldProj,
               c_l_RegWorld);
    else
        Append(s, s_pszTransform, c_l_RegWorldProj);

    if (key & VSKey_Lighting)
    {
        Append(s, s_pszAmbientLight, c_l_RegAmbient);
        // Place 0 decides whether the eye-space position and normal are computed for the later
        // places too, so a key must fill its lights from place 0 on.
        if (VSKey_LightKind(key, 0) != VSLight_None)
        {
            if (!skinning)
            {
                Append(s, s_pszTransformPosEye, c_l_RegWorld);
                Append(s, s_pszTransformNormalEye, c_l_RegNormal);
            }
            AppendLight(s, VSKey_LightKind(key, 0), 0);
        }
        for (uint32_t place = 1; place < PCVertexShaderState::c_ul_MaxLights; ++place)
            AppendLight(s, VSKey_LightKind(key, place), place);
        // The lit colour takes the place of the vertex colour, which is not read when lighting is
        // on.
        s += s_pszOutputDiffuseLighting;
    }
    else if ((key & VSKey_Colour) && !(key & VSKey_ShadowMap))
        Append(s, s_pszColourPassThrough, 0, c_l_InputColour);

    // The shadow projection replaces ordinary co-ordinates altogether: it computes oT0 from the
    // position and ignores the sets and the texture matrix flag.
    if (key & VSKey_ShadowMap)
        Append(s, s_pszTransformTexShadowMap, c_l_RegTexture, c_l_RegConstants);
    else if (sets > 0)
    {
        // Only stage 0 is fed from the vertex, through v9; further sets are declared but not
        // passed on.
        if (key & VSKey_TextureMatrix)
            Append(s, s_pszTextureTransform, 0, c_l_InputTexture, c_l_RegTexture, 0, c_l_InputTexture,
                   c_l_RegTexture);
        else
            Append(s, s_pszTexturePassThrough, 0, c_l_InputTexture);
    }
    // Written after the ordinary co-ordinates, so chrome on stage 0 overrides them. The normal bit
    // is required because v2 is declared only with it.
    if ((key & VSKey_Normal) && (key & VSKey_Chrome0))
        Append(s, s_pszTexGenChrome, 0, c_l_RegChrome);
    if ((key & VSKey_Normal) && (key & VSKey_Chrome1))
        Append(s, s_pszTexGenChrome, 1, c_l_RegChrome);
    if (key & VSKey_Halo)
        s += s_pszHaloPush;
    s += s_pszFogFactor;
    // The choice comes from the settings, not from the key, so a cached shader keeps the form that
    // was in force when its text was written.
    s += (GameSettingsMgr::Get().GetCapabilityBits() & c_ul_CapInvertFogRange) ? s_pszFogA : s_pszFogB;
    // r8 goes out here only if none of the fragments before has written oPos.
    if (!skinning && transform && !(key & VSKey_Halo))
        s += s_pszPositionOut;
    if (key & VSKey_PointSprites)
    {
        // An unlit key has not computed r0, and the halo fragment leaves a moved position there,
        // so it is computed afresh from v0.
        Append(s, s_pszTransformPosEye, c_l_RegWorld);
        Append(s, s_pszPointSize, c_l_InputPointSize, c_l_RegPointHalo);
    }
    s += s_pszTrailer;
    return s;
}

// The highlight is 1 minus the normal's z to the eighth power: z = 0.9 gives about 0.57. The eye
// ray is then refracted at the normal with the ratio in c12.x, and its change in x and y, scaled
// by c12 and depth, becomes the shift. With c16.z at 0.5, oT1 is ((w + x) / 2, (w - y) / 2, w, w),
// which the projective divide turns into screen co-ordinates from 0 to 1; oT2 and oT3 add the
// shift.
std::string VertexShaderMgr::WriteWaterText()
{
    return std::string(s_pszHeader) + s_pszWater + s_pszTrailer;
}

// Returns a shader whose reference belongs to the caller, or null with the failure reported under
// the caller's method name. Without a device it returns null and reports nothing.
IDirect3DVertexShader9* VertexShaderMgr::Assemble(const std::string& text, const char* method)
{
    if (!m_pst_Device)
        return nullptr;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, &errors);
    if (errors)
        errors->Release();
    if (FAILED(hr) || !code)
    {
        PCRender_ReportError(method, "D3DXAssembleShader", hr);
        if (code)
            code->Release();
        return nullptr;
    }
    IDirect3DVertexShader9* shader = nullptr;
    hr = m_pst_Device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    // CreateVertexShader copies the byte code, so the buffer can go at once, whether or not the
    // call succeeded.
    code->Release();
    if (FAILED(hr))
    {
        PCRender_ReportError(method, "IDirect3DDevice9::CreateVertexShader", hr);
        return nullptr;
    }
    return shader;
}

// The device must be stored first, as CreateWaterShader reads it. It is held without a reference
// of its own, and shaders already cached are not dropped, so Release has to come before a change
// of device.
void VertexShaderMgr::Init(IDirect3DDevice9* device)
{
    VertexShaderMgr& m = Instance();
    m.m_pst_Device = device;
    CreateWaterShader();
}

// Binds the shader for the key, building it on first use. The word is stored with the entry when
// it is made; a later call with the same key and another word leaves it as it was.
void VertexShaderMgr::Set(uint32_t key, uint32_t word)
{
    VertexShaderMgr& m = Instance();
    if (!m.m_pst_Device)
        return;
    // The water bit overrides the rest of the key. CreateWaterShader binds the shader itself when
    // it runs through; if its conditions are not met, the shader bound before stays.
    if (key & VSKey_Water)
    {
        if (m.m_b_WaterCreated)
            m.m_pst_Device->SetVertexShader(m.m_pst_Water);
        else
            CreateWaterShader();
        return;
    }
    auto it = m.m_st_Shaders.find(key);
    if (it == m.m_st_Shaders.end())
    {
        // A failed text is kept as none, so it is not assembled again each draw.
        IDirect3DVertexShader9* shader = m.Assemble(WriteText(key), "VertexShaderMgr::Set");
        it = m.m_st_Shaders.emplace(key, Entry{key, word, shader}).first;
    }
    // For an entry kept as none this binds null, which in Direct3D 9 returns the device to
    // fixed-function vertex processing.
    m.m_pst_Device->SetVertexShader(it->second.pst_Shader);
}

// Does nothing unless there is a device, the water effect is switched on and both the pixel and
// vertex shader capability bits are present.
void VertexShaderMgr::CreateWaterShader()
{
    VertexShaderMgr& m = Instance();
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    const uint32_t caps = c_ul_CapPixelShader | c_ul_CapVertexShader;
    if (!m.m_pst_Device || !s.GetEffectSwitch(c_l_EffectWater) || (s.GetCapabilityBits() & caps) != caps)
        return;
    // A repeated Init comes through here again, so the earlier shader's reference is given up
    // before the pointer is overwritten.
    if (m.m_pst_Water)
        m.m_pst_Water->Release();
    m.m_pst_Water = m.Assemble(WriteWaterText(), "VertexShaderMgr::CreateWaterShader");
    m.m_pst_Device->SetVertexShader(m.m_pst_Water);
    // Set even when the text failed to assemble, so Set then binds null instead of assembling
    // again at each draw.
    m.m_b_WaterCreated = true;
}

// Gives up the cache's references and forgets the device, after which Set does nothing until the
// next Init. Entries without a shader are skipped, and a second call finds nothing left to
// release.
void VertexShaderMgr::Release()
{
    VertexShaderMgr& m = Instance();
    for (auto& e : m.m_st_Shaders)
        if (e.second.pst_Shader)
            e.second.pst_Shader->Release();
    m.m_st_Shaders.clear();
    if (m.m_pst_Water)
        m.m_pst_Water->Release();
    m.m_pst_Water = nullptr;
    m.m_b_WaterCreated = false;
    m.m_pst_Device = nullptr;
}

// Entries whose text failed count as well; the water shader does not, as it is kept outside the
// map.
size_t VertexShaderMgr::GetCachedCount()
{
    return Instance().m_st_Shaders.size();
}

// True once creation has been tried with its conditions met, whether or not a shader came of it.
bool VertexShaderMgr::HasWaterShader()
{
    return Instance().m_b_WaterCreated;
}
