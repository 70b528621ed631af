/*
 * Keeps a memory copy of the Direct3D 9 vertex shader constants together with a key of feature
 * bits that selects the shader, both held in one shared object. Setters change key bits and
 * registers and mark what changed; Apply then selects the shader, uploads the marked register
 * ranges and clears the marks. Texture projection, water and point sprites upload some registers
 * at once instead of waiting for Apply. World and projection matrices are stored separately, and
 * the transform registers are recomputed from them on each change. Lights are taken through the
 * world matrix as they are added, so that matrix has to be set first.
 */
#include "PCVertexShaderState.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "DISdata.h"
#include "LIGHTvertex.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "VertexShaderMgr.h"
#include "PCStaticInit.h"

namespace
{
// Constant registers.
constexpr uint32_t c_ul_RegWorldProj = 0;
constexpr uint32_t c_ul_RegWorld = 4;
constexpr uint32_t c_ul_RegNormal = 8;
constexpr uint32_t c_ul_RegTexture = 12;
// Lies inside the four texture registers c12-c15, so a texture projection, which fills all four,
// overwrites the water colour.
constexpr uint32_t c_ul_RegWaterColour = 14;
constexpr uint32_t c_ul_RegConstants = 16;
constexpr uint32_t c_ul_RegChrome = 17;
// One register for two uses: point sprites put their size in x, the halo push its distance in z.
// Each write replaces the whole register, so the last one wins.
constexpr uint32_t c_ul_RegPointHalo = 19;
constexpr uint32_t c_ul_RegFog = 20;
constexpr uint32_t c_ul_RegProjection = 21;
constexpr uint32_t c_ul_RegAmbient = 25;
// Four registers a light, c26-c41, which leaves room for four lights before the bones begin.
constexpr uint32_t c_ul_RegLights = 26;
// Three registers a bone: 50 bones take c42-c191.
constexpr uint32_t c_ul_RegBones = 42;

// Three bits for each of four lights; SetLighting clears them all together when lighting goes off.
constexpr uint32_t c_ul_LightKindBits = 0x3FFCu; // bits 2-13
constexpr float c_f_LargestPointSizeNeeded = 1024.0f;

using Mat4 = float[4][4];

// With row vectors the product applies a first, then b. out must not be a or b, since it is
// written while both are still being read.
void Multiply(Mat4 out, const Mat4 a, const Mat4 b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
}

// General inverse by cofactors; a singular matrix gives the identity.
void Invert(Mat4 out, const Mat4 m)
{
    // The cofactors go to a local array and out is written last, so out may be the same matrix as
    // m.
    const float* a = &m[0][0];
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // First row of m times first column of the cofactors. For a diagonal of 2, 2, 2, 1, inv[0] is
    // 4 and det is 2 * 4 = 8, so the first element becomes 4 / 8 = 0.5.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The finite test also catches NaN and overflow, which would otherwise spread into every
    // normal register.
    if (det == 0.0f || !std::isfinite(det))
    {
        const float id[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        std::memcpy(out, id, sizeof id);
        return;
    }
    for (int i = 0; i < 16; ++i)
        (&out[0][0])[i] = inv[i] / det;
}

// An engine matrix as a 4x4 of row vectors: affine (last column 0, 0, 0, 1)
// unless the whole 16 floats are meant, as for a projection.
void FromEngine(Mat4 out, const MATH_tdst_Matrix* m, bool affine)
{
    std::memcpy(out, m, 16 * sizeof(float));
    if (affine)
    {
        // Whatever the fourth float of each row held is dropped, so it can't disturb the products
        // and the inverse.
        out[0][3] = out[1][3] = out[2][3] = 0.0f;
        out[3][3] = 1.0f;
    }
}

// Point (w = 1) or direction (w = 0) times a row-vector matrix.
void TransformRow(float out[3], const float v[3], float w, const Mat4 m)
{
    // No divide by w, so this suits affine matrices. out must not be v, whose components are all
    // read again for each output.
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + w * m[3][c];
}

// One 8-bit channel as 0 to 1: 0x80 gives 128 / 255, about 0.502.
float Byte(uint32_t colour, int shift)
{
    return static_cast<float>(colour >> shift & 0xFF) / 255.0f;
}
} // namespace

PCVertexShaderState& PCVertexShaderState::Instance()
{
    return PCStaticObject<PCVertexShaderState, PCStatic_VertexShaderState, false>::Get();
}

// The live object, not a snapshot. To put state back later, copy it first: CopyFrom and
// RestoreTransforms do nothing when handed this same object.
const PCVertexShaderState& PCVertexShaderState::Current()
{
    return Instance();
}

void PCVertexShaderState::Init(IDirect3DDevice9* device)
{
    PCVertexShaderState& s = Instance();
    // Drops all earlier state, so the device and the constants have to be set after this line.
    s = PCVertexShaderState();
    s.m_pst_Device = device;
    // The constants the default states upload.
    s.Put(c_ul_RegConstants, 0.0f, 1.0f, 0.5f, 2.0f);
    // Identity in c12-c15, so texture coordinates pass unchanged until a matrix is set.
    for (uint32_t i = 0; i < 4; ++i)
        s.m_af_Constants[c_ul_RegTexture + i][i] = 1.0f;
    s.UpdateTransforms();
}

void PCVertexShaderState::SetDevice(IDirect3DDevice9* device)
{
    PCVertexShaderState& s = Instance();
    s.m_pst_Device = device;
    // The register copy is kept, and marking everything makes the next Apply send it to the new
    // device in full.
    s.m_ul_Dirty = Dirty_All;
}

// Changes only the memory copy. The caller must set the matching dirty bit or call Upload, or the
// device keeps the old value.
void PCVertexShaderState::Put(uint32_t reg, float x, float y, float z, float w)
{
    float* c = m_af_Constants[reg];
    c[0] = x;
    c[1] = y;
    c[2] = z;
    c[3] = w;
}

void PCVertexShaderState::Upload(uint32_t first, uint32_t count)
{
    // count is in registers of four floats. Without a device nothing is sent, but the memory copy
    // stays valid for a later SetDevice.
    if (m_pst_Device && count > 0)
        m_pst_Device->SetVertexShaderConstantF(first, m_af_Constants[first], count);
}

void PCVertexShaderState::SetKey(uint32_t key)
{
    // An unchanged key sets no mark, so repeated setter calls don't select the shader again.
    if (key != m_ul_Key)
    {
        m_ul_Key = key;
        m_ul_Dirty |= Dirty_Key;
    }
}

void PCVertexShaderState::SetKeyBits(uint32_t mask, uint32_t value)
{
    // value is masked as well, so a caller can't change bits outside its own field.
    SetKey((m_ul_Key & ~mask) | (value & mask));
}

// c0-c3 = transpose(W P), c4-c7 = transpose(W), c8-c11 = inverse(W), c21-c24 = transpose(P).
void PCVertexShaderState::UpdateTransforms()
{
    float wp[4][4], inv[4][4];
    Multiply(wp, m_af_World, m_af_Projection);
    Invert(inv, m_af_World);
    // Each transposed register holds a matrix column, so one dot product with a row vector gives
    // one output component: a move of 5 along x makes c4 = (1, 0, 0, 5). The inverse stays
    // untransposed because dot products with its rows amount to the inverse transpose, which keeps
    // normals perpendicular under uneven scale.
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c)
        {
            m_af_Constants[c_ul_RegWorldProj + r][c] = wp[c][r];
            m_af_Constants[c_ul_RegWorld + r][c] = m_af_World[c][r];
            m_af_Constants[c_ul_RegNormal + r][c] = inv[r][c];
            m_af_Constants[c_ul_RegProjection + r][c] = m_af_Projection[c][r];
        }
}

// Null leaves the matrix as it was. Lights already added are not transformed again.
void PCVertexShaderState::SetWorldMatrix(const MATH_tdst_Matrix* matrix)
{
    PCVertexShaderState& s = Instance();
    if (!matrix)
        return;
    FromEngine(s.m_af_World, matrix, true);
    s.UpdateTransforms();
    s.m_ul_Dirty |= Dirty_World;
}

void PCVertexShaderState::SetProjection(const MATH_tdst_Matrix* matrix)
{
    PCVertexShaderState& s = Instance();
    if (!matrix)
        return;
    FromEngine(s.m_af_Projection, matrix, false);
    s.UpdateTransforms();
    // Dirty_World is needed too: c0-c3 hold the product with the projection, and Apply looks at
    // Dirty_Projection only inside its world branch.
    s.m_ul_Dirty |= Dirty_World | Dirty_Projection;
}

void PCVertexShaderState::SetLighting(bool on, uint32_t ambient)
{
    PCVertexShaderState& s = Instance();
    // Nothing happens when the state is already as asked, so a new ambient colour or a restart of
    // the light count needs lighting switched off first.
    if (on == ((s.m_ul_Key & VSKey_Lighting) != 0))
        return;
    if (on)
    {
        s.SetKeyBits(VSKey_Lighting, VSKey_Lighting);
        s.Put(c_ul_RegAmbient, Byte(ambient, 0), Byte(ambient, 8), Byte(ambient, 16), 1.0f);
        s.m_ul_Dirty |= Dirty_Lights;
    }
    else
        // Lighting off takes its own bit too, or it could never be switched off.
        s.SetKeyBits(VSKey_Lighting | c_ul_LightKindBits, 0);
    s.m_ul_Dirty |= Dirty_Key;
    s.m_ul_LightCount = 0;
}

void PCVertexShaderState::AddLight(uint32_t kind, uint32_t place)
{
    PCVertexShaderState& s = Instance();
    if (!(s.m_ul_Key & VSKey_Lighting) || place >= c_ul_MaxLights || kind == VSLight_None || kind > VSLight_Spot)
        return;
    const LIGHT_tdst_Context& l = LIGHT_gst_Context;
    // Place 1 starts at c30: position in c30, direction in c31, colour in c32, ranges and cone in
    // c33. Registers a kind doesn't use keep their old values.
    const uint32_t reg = c_ul_RegLights + 4 * place;
    if (kind != VSLight_Directional)
    {
        float p[3];
        const float pos[3] = {l.st_Light.st_T.x, l.st_Light.st_T.y, l.st_Light.st_T.z};
        TransformRow(p, pos, 1.0f, s.m_af_World);
        s.Put(reg, p[0], p[1], p[2], 1.0f);
        const float start = l.f_Near, end = l.f_Far;
        const float cosOuter = MTH_FastCos(l.f_OuterAngle), cosInner = MTH_FastCos(l.f_InnerAngle);
        // Reciprocals turn the falloff into a multiply: near 10 and far 60 give 1 / 50 = 0.02.
        // Equal bounds give FLT_MAX instead of a division by zero, making the edge practically a
        // hard step.
        const float range = end != start ? 1.0f / (end - start) : FLT_MAX;
        const float cone = cosInner != cosOuter ? 1.0f / (cosInner - cosOuter) : FLT_MAX;
        s.Put(reg + 3, end, range, cosOuter, cone);
    }
    if (kind != VSLight_Omni)
    {
        float d[3];
        const float axis[3] = {l.st_Light.st_Y.x, l.st_Light.st_Y.y, l.st_Light.st_Y.z};
        TransformRow(d, axis, 0.0f, s.m_af_World);
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The world matrix may scale the axis, so it is normalised again; a zero axis gives a zero
        // direction rather than NaN.
        const float k = len > 0.0f ? 1.0f / len : 0.0f;
        s.Put(reg + 1, d[0] * k, d[1] * k, d[2] * k, 0.0f);
    }
    s.Put(reg + 2, Byte(l.ul_Color, 0), Byte(l.ul_Color, 8), Byte(l.ul_Color, 16), 1.0f);
    SetLightKind(place, kind);
    // The light's registers go up with the key, whether or not lighting just came on.
    s.m_ul_Dirty |= Dirty_Key | Dirty_Lights;
}

// Adds the light at the next free place. A kind the other overload rejects still uses up its
// place.
void PCVertexShaderState::AddLight(uint32_t kind)
{
    PCVertexShaderState& s = Instance();
    if (!(s.m_ul_Key & VSKey_Lighting) || s.m_ul_LightCount >= c_ul_MaxLights)
        return;
    AddLight(kind, s.m_ul_LightCount);
    s.m_ul_LightCount++;
}

bool PCVertexShaderState::IsHardwareLit()
{
    const PCVertexShaderState& s = Instance();
    return s.m_pst_Device && (s.m_ul_Key & VSKey_Lighting);
}

void PCVertexShaderState::SetTextureMatrix(const float* t)
{
    PCVertexShaderState& s = Instance();
    if (t)
    {
        // The offsets t[4] and t[5] go into z, to be added for a coordinate whose z is 1. With
        // t[0] = 2, t[1] = 0 and t[4] = 0.25, u = 0.5 becomes 1.25.
        s.Put(c_ul_RegTexture, t[0], t[1], t[4], 0.0f);
        s.Put(c_ul_RegTexture + 1, t[2], t[3], t[5], 0.0f);
        s.SetKeyBits(VSKey_TextureMatrix, VSKey_TextureMatrix);
        s.m_ul_Dirty |= Dirty_Key | Dirty_TexMatrix;
    }
    else if (s.m_ul_Key & VSKey_TextureMatrix)
        s.SetKeyBits(VSKey_TextureMatrix, 0);
}

void PCVertexShaderState::SetTextureTransform(const float* uvMatrix)
{
    SetTextureMatrix(uvMatrix);
}

void PCVertexShaderState::SetTextureProjection(const MATH_tdst_Matrix* matrix)
{
    PCVertexShaderState& s = Instance();
    if (matrix)
    {
        float m[4][4];
        FromEngine(m, matrix, false);
        // Each register takes a column of the matrix. All 16 floats count here, because a
        // projection needs its fourth column.
        for (uint32_t r = 0; r < 4; ++r)
            s.Put(c_ul_RegTexture + r, m[0][r], m[1][r], m[2][r], m[3][r]);
        s.Upload(c_ul_RegTexture, 4);
        s.SetKeyBits(VSKey_ShadowMap, VSKey_ShadowMap);
        // c12-c15 have just gone up, so a pending upload of the same range is dropped.
        s.m_ul_Dirty = (s.m_ul_Dirty & ~Dirty_TexMatrix) | Dirty_Key;
    }
    else if (s.m_ul_Key & VSKey_ShadowMap)
    {
        s.SetKeyBits(VSKey_ShadowMap, 0);
        s.m_ul_Dirty |= Dirty_Key | Dirty_TexMatrix;
    }
}

void PCVertexShaderState::SetReflectionMatrix(const MATH_tdst_Matrix* matrix)
{
    SetChromeConstants(matrix);
}

// Call this for each new set of bones: SetBoneMatrix sets no mark of its own, and Apply sends only
// the first m_ul_BoneCount slots.
void PCVertexShaderState::SetBoneCount(uint32_t count)
{
    PCVertexShaderState& s = Instance();
    // Only 50 bones fit in the constant block.
    s.m_ul_BoneCount = count < c_ul_MaxBones ? count : c_ul_MaxBones;
    if (count > 0)
        s.m_ul_Dirty |= Dirty_Bones;
    s.SetKeyBits(VSKey_Skinning, count > 0 ? VSKey_Skinning : 0);
}

void PCVertexShaderState::SetBoneMatrix(uint32_t slot, const MATH_tdst_Matrix* matrix)
{
    PCVertexShaderState& s = Instance();
    if (!matrix || slot >= c_ul_MaxBones)
        return;
    MATH_tdst_Matrix baked;
    MATH_BakeScale(&baked, matrix);
    float m[4][4];
    FromEngine(m, &baked, true);
    // The first three columns are enough, since the fourth is fixed at 0, 0, 0, 1. Slot 2 fills
    // c48-c50.
    for (uint32_t r = 0; r < 3; ++r)
        s.Put(c_ul_RegBones + 3 * slot + r, m[0][r], m[1][r], m[2][r], m[3][r]);
}

void PCVertexShaderState::SetFog(bool on, float start, float end, float density)
{
    PCVertexShaderState& s = Instance();
    s.m_b_Fog = on;
    if (on)
    {
        // The last component saves a division: start 100 and end 300 give 0.005. Equal distances
        // give 0.
        s.Put(c_ul_RegFog, start, end, density, end != start ? 1.0f / (end - start) : 0.0f);
        s.m_ul_Dirty |= Dirty_Fog;
    }
    else
        s.m_ul_Dirty &= ~Dirty_Fog;
    // Fog has no bit in the key here, so SetKey would not notice the change; the mark makes Apply
    // select the shader again.
    s.m_ul_Dirty |= Dirty_Key;
}

void PCVertexShaderState::SetChromeConstants(const MATH_tdst_Matrix* m)
{
    PCVertexShaderState& s = Instance();
    if (!m)
        return;
    // Maps a unit direction's x and y from -1..1 to texture coordinates with the sign turned: 1
    // gives 0, 0 gives 0.5 and -1 gives 1.
    s.Put(c_ul_RegChrome, -0.5f * m->st_X.x, -0.5f * m->st_Y.x, -0.5f * m->st_Z.x, 0.5f);
    s.Put(c_ul_RegChrome + 1, -0.5f * m->st_X.y, -0.5f * m->st_Y.y, -0.5f * m->st_Z.y, 0.5f);
    s.m_ul_Dirty |= Dirty_Chrome;
}

// The two halves take effect at different times: the chrome registers wait for Apply, the colour
// goes up at once. Either pointer may be null, which skips its half.
void PCVertexShaderState::SetWaterConstants(const float* colour, const MATH_tdst_Matrix* matrix)
{
    PCVertexShaderState& s = Instance();
    SetChromeConstants(matrix);
    if (!colour)
        return;
    s.Put(c_ul_RegWaterColour, colour[0], colour[1], colour[2], colour[3]);
    s.Upload(c_ul_RegWaterColour, 1);
}

void PCVertexShaderState::SetChrome(uint32_t stage, bool on)
{
    PCVertexShaderState& s = Instance();
    if (stage > 1)
        return;
    const uint32_t bit = stage == 0 ? VSKey_Chrome0 : VSKey_Chrome1;
    s.SetKeyBits(bit, on ? bit : 0);
}

void PCVertexShaderState::SetWater(bool on)
{
    PCVertexShaderState& s = Instance();
    s.SetKeyBits(VSKey_Water, on ? VSKey_Water : 0);
    if (on)
    {
        // Replaces the texture matrix in the memory copy as well, so a later upload of this range
        // sends the refraction values, not the former matrix.
        std::memcpy(s.m_af_Constants[c_ul_RegTexture], c_af_WaterRefraction, sizeof c_af_WaterRefraction);
        s.Upload(c_ul_RegTexture, 2);
    }
    else
    {
        s.m_ul_Dirty |= Dirty_Key | Dirty_TexMatrix;
        // Sends all pending state, not just the water's, so a caller should expect unrelated
        // changes to reach the device here.
        Apply();
    }
}

void PCVertexShaderState::SetHalo(bool on)
{
    Instance().SetKeyBits(VSKey_Halo, on ? VSKey_Halo : 0);
}

void PCVertexShaderState::SetHaloPush(float distance)
{
    PCVertexShaderState& s = Instance();
    s.Put(c_ul_RegPointHalo, 0.0f, 0.0f, distance, 0.0f);
    s.m_ul_Dirty |= Dirty_PointHalo;
}

void PCVertexShaderState::SetPointSprites(bool on)
{
    PCVertexShaderState& s = Instance();
    if (!s.m_pst_Device)
        return;
    D3DCAPS9 caps;
    // Zeroed first, so if the query fails the size reads 0 and the call ends without a change.
    std::memset(&caps, 0, sizeof caps);
    s.m_pst_Device->GetDeviceCaps(&caps);
    const float largest = std::trunc(caps.MaxPointSize);
    // Below 1024 the call does nothing, whether switching on or off: a limit of 256 is ignored,
    // while 8192 puts 8192 in c19.x.
    if (!(largest >= c_f_LargestPointSizeNeeded))
        return;
    const bool was = (s.m_ul_Key & VSKey_PointSprites) != 0;
    s.SetKeyBits(VSKey_PointSprites, on ? VSKey_PointSprites : 0);
    if (on && !was)
    {
        s.Put(c_ul_RegPointHalo, largest, 0.0f, 0.0f, 0.0f);
        s.Upload(c_ul_RegPointHalo, 1);
    }
    else if (!on && was)
        s.m_ul_Dirty |= Dirty_PointHalo | Dirty_Key;
}

void PCVertexShaderState::SetKeyBit27(bool on)
{
    SetPointSprites(on);
}

void PCVertexShaderState::SetUnlit()
{
    PCVertexShaderState& s = Instance();
    // Shifts bind before the ors: this is bits 0-15, bits 21 and 22, and the shadow map bit. Other
    // key bits survive.
    const uint32_t cleared = 0xFFFFu | 3u << 21 | VSKey_ShadowMap;
    s.SetKey((s.m_ul_Key & ~cleared) | VSKey_Transform | 1u << VSKey_TexSetShift);
    // Also stops Apply from sending bones, even if their mark is still set.
    s.m_ul_BoneCount = 0;
}

// The colour comes from the current display data, or is 0 without any. The first argument is
// ignored.
void PCVertexShaderState::SetAddedColour(uint32_t, bool on)
{
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    SetLighting(on, d ? d->ul_AddedColour : 0);
}

void PCVertexShaderState::SetLightKind(uint32_t place, uint32_t kind)
{
    if (place >= c_ul_MaxLights)
        return;
    // Each place has a three-bit field, so place 2 lies 6 bits above place 0.
    const uint32_t shift = VSKey_LightKindShift + 3 * place;
    Instance().SetKeyBits(7u << shift, (kind & 7) << shift);
}

void PCVertexShaderState::SetImmediate(bool on)
{
    Instance().SetKeyBits(VSKey_Immediate, on ? VSKey_Immediate : 0);
}
void PCVertexShaderState::SetSecondSetFirst(bool on)
{
    Instance().SetKeyBits(VSKey_SecondSetFirst, on ? VSKey_SecondSetFirst : 0);
}
void PCVertexShaderState::SetColour(bool on)
{
    Instance().SetKeyBits(VSKey_Colour, on ? VSKey_Colour : 0);
}
void PCVertexShaderState::SetTransform(bool on)
{
    Instance().SetKeyBits(VSKey_Transform, on ? VSKey_Transform : 0);
}
void PCVertexShaderState::SetNormal(bool on)
{
    Instance().SetKeyBits(VSKey_Normal, on ? VSKey_Normal : 0);
}
void PCVertexShaderState::SetTexSets(uint32_t count)
{
    // Clamped to 4 so the count fits its three-bit field and can't spill into the neighbouring
    // bits.
    Instance().SetKeyBits(7u << VSKey_TexSetShift, (count > 4 ? 4 : count) << VSKey_TexSetShift);
}

// Copies registers but not the world and projection matrices behind them. Call RestoreTransforms
// as well, or the next matrix setter recomputes c0-c11 from the old ones.
void PCVertexShaderState::CopyFrom(const PCVertexShaderState& other)
{
    PCVertexShaderState& s = Instance();
    if (&other == &s)
        return;
    s.m_ul_Dirty = Dirty_All;
    if (other.m_ul_Key == s.m_ul_AppliedKey)
        s.m_ul_Dirty &= ~Dirty_Key;
    else
    {
        s.m_ul_Key = other.m_ul_Key;
        s.m_ul_Word = other.m_ul_Word;
    }
    s.m_ul_BoneCount = other.m_ul_BoneCount;
    s.m_b_Fog = other.m_b_Fog;
    if (other.m_ul_BoneCount > 0)
        std::memcpy(s.m_af_Constants, other.m_af_Constants, sizeof s.m_af_Constants);
    else
    {
        // Without bones only c0-c24 are copied; ambient, lights and bones from c25 up keep this
        // object's values.
        std::memcpy(s.m_af_Constants, other.m_af_Constants, 25 * sizeof s.m_af_Constants[0]);
        s.m_ul_Dirty &= ~(Dirty_Bones | Dirty_TexMatrix | Dirty_Lights | Dirty_Chrome | Dirty_PointHalo);
    }
}

void PCVertexShaderState::RestoreTransforms(const PCVertexShaderState& saved)
{
    PCVertexShaderState& s = Instance();
    if (&saved == &s)
        return;
    std::memcpy(s.m_af_World, saved.m_af_World, sizeof s.m_af_World);
    std::memcpy(s.m_af_Projection, saved.m_af_Projection, sizeof s.m_af_Projection);
    // The derived registers are rebuilt from the matrices rather than copied, so the two can't
    // disagree.
    s.UpdateTransforms();
    s.m_ul_Dirty |= Dirty_World | Dirty_Projection;
}

void PCVertexShaderState::Apply()
{
    PCVertexShaderState& s = Instance();
    // One snapshot of the marks decides the whole pass.
    const uint32_t d = s.m_ul_Dirty;
    if (d & Dirty_Key)
    {
        VertexShaderMgr::Set(s.m_ul_Key, s.m_ul_Word);
        // Remembers which key the device now has; CopyFrom compares against it to avoid selecting
        // the same shader again.
        s.m_ul_AppliedKey = s.m_ul_Key;
        s.m_ul_AppliedWord = s.m_ul_Word;
    }
    if (d & Dirty_TexMatrix)
        s.Upload(c_ul_RegTexture, 4);
    if (d & Dirty_World)
    {
        // c0-c11 in one call: world-projection, world and inverse lie next to each other.
        s.Upload(c_ul_RegWorldProj, 12);
        if (d & Dirty_Projection)
            s.Upload(c_ul_RegProjection, 4);
    }
    if ((d & Dirty_Bones) && s.m_ul_BoneCount > 0)
        s.Upload(c_ul_RegBones, 3 * s.m_ul_BoneCount);
    if (d & Dirty_Lights)
        s.Upload(c_ul_RegAmbient, 17);
    if (d & Dirty_Fog)
        s.Upload(c_ul_RegFog, 1);
    if (d & Dirty_Chrome)
        s.Upload(c_ul_RegChrome, 2);
    if (d & Dirty_PointHalo)
        s.Upload(c_ul_RegPointHalo, 1);
    // Cleared even when there was no device to upload to, which is why SetDevice marks everything
    // again.
    s.m_ul_Dirty = 0;
}

uint32_t PCVertexShaderState::GetKey()
{
    return Instance().m_ul_Key;
}
uint32_t PCVertexShaderState::GetDirty()
{
    return Instance().m_ul_Dirty;
}
uint32_t PCVertexShaderState::GetBoneCount()
{
    return Instance().m_ul_BoneCount;
}
uint32_t PCVertexShaderState::GetLightCount()
{
    return Instance().m_ul_LightCount;
}
// Points into the live memory copy, which may hold values not yet uploaded. A register out of
// range gives null.
const float* PCVertexShaderState::GetConstant(uint32_t reg)
{
    return reg < c_ul_Registers ? Instance().m_af_Constants[reg] : nullptr;
}
