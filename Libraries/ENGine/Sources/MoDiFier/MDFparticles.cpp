// Particle generator: strands placed between two faces of the owner, meshed
// after the owner is drawn and drawn in one batch by the display hook.
#include "MDFparticles.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "ANImain.h"
#include "CLRops.h"
#include "DISdata.h"
#include "DISwork.h"
#include "GEOskin.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MATerial/MATdraw.h"
#include "MDFarrays.h"
#include "MDFcloth.h"
#include "MDFnoise.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJload.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PRT/PRT.h"
#include "ENGloop.h"
#include "VISstruct.h"

// Shared by two passes: Unapply reads the clock and adds entries through Register, then DrawAll
// draws the entries, advances the clock and empties the list.
MDF_tdst_ParticleDrawList MDF_gst_ParticleDrawList;

namespace
{
using namespace mdfv;

MDF_tdst_ParticleGenerator* Data(const MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_ParticleGenerator*>(modifier->p_Data);
}

float N2(float x, float y)
{
    const float at[2] = {x, y};
    return MDF_Noise2D(&MATH_gst_NoiseTables, at);
}

// Also used for the object keys of the skin source and the particle link: neither 0 nor all ones
// is ever looked up.
bool NoMaterialKey(uint32_t key)
{
    return key == 0 || key == 0xFFFFFFFFu;
}

// Shifts the base and tip face coordinates by noise, then changes the strand's length. The length
// noise is added to f_Length, so the caller has to set that first.
void MDF_ParticleGenerator_Jitter(const MDF_tdst_ParticleGenerator* p, float* su, float* sv, float* tu, float* tv,
                                  MDF_tdst_ParticleStrand* s, float clock)
{
    auto move = [&](float* u, float* v, float amp, float freq, uint32_t flag)
    {
        if (amp == 0.0f)
            return;
        // The clock scales the sample position instead of being added to it. At clock 0 every
        // sample falls on the origin, where the noise is 0, so nothing is moved; without the flag
        // the factor 1 gives the same shift each frame.
        const float c = (p->ul_Flags & flag) ? clock : 1.0f;
        // Both sample positions are taken before *u changes, so the shift of v does not depend on
        // the shift of u.
        const float x = *u * freq * c;
        const float y = *v * freq * c;
        *u += N2(x, y) * amp;
        *v += N2(x, x) * amp; // both arguments x, as stored generators were tuned with
    };
    move(su, sv, p->f_BaseJitterAmp, p->f_BaseJitterFreq, MDF_C_PGen_BaseClock);
    move(tu, tv, p->f_TipJitterAmp, p->f_TipJitterFreq, MDF_C_PGen_TipClock);
    if (p->f_LengthNoiseAmp == 0.0f)
        return;
    const float c = (p->ul_Flags & MDF_C_PGen_LengthClock) ? clock : 1.0f;
    // Sampled at the base coordinates after their own jitter, so a moving base also changes the
    // length.
    const float n = N2(*su * p->f_LengthNoiseFreq * c, *sv * p->f_LengthNoiseFreq * c) * p->f_LengthNoiseAmp;
    // With the clock the length swings both ways, without it noise can only lengthen: a length of
    // 1 and n = -0.3 give 0.7 with the flag and 1.3 without.
    s->f_Length += (p->ul_Flags & MDF_C_PGen_LengthClock) ? n : std::fabs(n);
    // A negative length would put the tip behind the base, as the mesh adds direction times length
    // to the base.
    if (s->f_Length < 0.0f)
        s->f_Length = 0.0f;
}

// The length noise for strands that have no face coordinates. A negative index samples by base
// position, as the explicit strands do; otherwise the index picks the sample, so a skinned
// strand's length does not change just because the bones move its base.
void MDF_ParticleGenerator_LengthNoise(const MDF_tdst_ParticleGenerator* p, MDF_tdst_ParticleStrand* s, int32_t index,
                                       float clock)
{
    if (p->f_LengthNoiseAmp == 0.0f)
        return;
    const float c = (p->ul_Flags & MDF_C_PGen_LengthClock) ? clock : 1.0f;
    // The constant added to the frequency keeps the samples of different strands apart even at
    // frequency 0: index 1 samples at 0.64824 and index 2 at 0.97236 when the clock flag is off.
    const float n = index < 0
                        ? N2(s->st_Base.x * p->f_LengthNoiseFreq * c, s->st_Base.y * p->f_LengthNoiseFreq * c)
                        : MDF_Noise1D(&MATH_gst_NoiseTables, float(index + 1) * (p->f_LengthNoiseFreq + 0.32412f) * c);
    s->f_Length +=
        (p->ul_Flags & MDF_C_PGen_LengthClock) ? n * p->f_LengthNoiseAmp : std::fabs(n * p->f_LengthNoiseAmp);
    if (s->f_Length < 0.0f)
        s->f_Length = 0.0f;
}

// Maps (su, sv) onto the base face spanned from v[0] by v[1] and v[2], and (tu, tv) onto the tip
// face spanned from v[4] by v[5] and v[6]. At (0.5, 0.5) the point is the middle of a
// parallelogram face. Reads up to v[6], so the caller needs at least seven points.
void MDF_ParticleGenerator_Place(const MDF_tdst_ParticleGenerator* p, const MATH_tdst_Vector* v, float su, float sv,
                                 float tu, float tv, MDF_tdst_ParticleStrand* s, float clock)
{
    // Reset on each call, because the noise in Jitter adds to it and would otherwise pile up from
    // frame to frame.
    s->f_Length = p->f_Length;
    MDF_ParticleGenerator_Jitter(p, &su, &sv, &tu, &tv, s, clock);
    s->st_Base = Add(v[0], Add(Mul(Sub(v[1], v[0]), su), Mul(Sub(v[2], v[0]), sv)));
    const MATH_tdst_Vector tip = Add(v[4], Add(Mul(Sub(v[5], v[4]), tu), Mul(Sub(v[6], v[4]), tv)));
    // Left unnormalized, so f_Length is a fraction of the distance between the faces: base and tip
    // 2 apart with a length of 1.5 give a strand 3 long.
    s->st_Dir = Sub(tip, s->st_Base);
}

// The strand array of n entries, made only while the buffers are to be built.
bool Size(MDF_tdst_ParticleGenerator* p, uint32_t n)
{
    if (p->uc_Rebuild)
    {
        if (p->dst_Strands)
            nok::Free(p->dst_Strands);
        p->dst_Strands = MDF_NewArray<MDF_tdst_ParticleStrand>(n);
        p->ul_NumStrands = n;
    }
    // Without a rebuild a different count is refused, since the mesh buffers are still sized for
    // the old one. The old strands then stay in place and can still be drawn.
    return p->dst_Strands && p->ul_NumStrands == n;
}

// A negative count stands for zero here; cast directly it would become a huge unsigned number.
uint32_t Positive(int32_t n)
{
    return n > 0 ? uint32_t(n) : 0u;
}

// Splits a quad of four consecutive vertices along the diagonal from a + 1 to a + 2: a = 8 gives
// 8, 9, 10 and 9, 10, 11. The second set of indices picks the matching entries of ast_UV, which
// all quads share.
void SetTriangle(GEO_tdst_Triangle* t, uint32_t a)
{
    t[0] = {{uint16_t(a), uint16_t(a + 1), uint16_t(a + 2)}, {0, 1, 2}, 0};
    t[1] = {{uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 3)}, {1, 2, 3}, 0};
}

// Writes four vertices and colours starting at index at, in the order SetTriangle expects. The
// axes are scaled by g both ways from the centre, so with unit axes a side is 2 * g long.
void MDF_ParticleGenerator_GroundQuad(MDF_tdst_ParticleGenerator* p, uint32_t at, const MATH_tdst_Vector& centre,
                                      const MATH_tdst_Vector& ax, const MATH_tdst_Vector& ay, float g,
                                      const MATH_tdst_Vector& toEye)
{
    // Starts from the generator's plain alpha; the alpha noise and fade of the single strands do
    // not reach the ground quads.
    uint32_t colour = CLR_Scale(p->ul_GroundColour, p->f_Alpha);
    // Dims the quad by the cosine between the base normal and the direction to the eye: full
    // strength seen from straight above, half at 60 degrees.
    if (p->ul_Flags & MDF_C_PGen_GroundFacing)
        colour = CLR_Scale(colour, Dot(p->st_BaseNormal, Unit(toEye)));
    const MATH_tdst_Vector x = Mul(ax, g), y = Mul(ay, g);
    p->dst_Vertices[at] = Sub(Sub(centre, x), y);
    p->dst_Vertices[at + 1] = Sub(Add(centre, x), y);
    p->dst_Vertices[at + 2] = Add(Sub(centre, x), y);
    p->dst_Vertices[at + 3] = Add(Add(centre, x), y);
    for (uint32_t i = 0; i < 4; i++)
        p->dul_Colours[at + i] = colour;
}

// The object the display draws for, or the owner when it names none.
const OBJ_tdst_GameObject* Reference(const OBJ_tdst_GameObject* owner)
{
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const auto* named = d ? static_cast<const OBJ_tdst_GameObject*>(d->pst_CurrentGameObject.Get()) : nullptr;
    return named ? named : owner;
}

// The point the skinned strands look away from.
MATH_tdst_Vector SkinReference(const MDF_tdst_ParticleGenerator* p, const OBJ_tdst_GameObject* owner)
{
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    auto* named = d ? static_cast<OBJ_tdst_GameObject*>(d->pst_CurrentGameObject.Get()) : nullptr;
    // In the skinned mode l_CountV is no count: Load packs the option bits into the low half and
    // the bone number into the high half, so 0x00050001 is bone 5 with option 1.
    const uint32_t options = uint32_t(p->l_CountV) & 0xFFFF, bone = uint32_t(p->l_CountV) >> 16;
    MATH_tdst_Vector r = V(0.0f, 0.0f, 0.0f);
    // Option 1 wins over option 2 once the display names an object. If the bone cannot be found
    // then, the point stays at the world origin and the source is not tried.
    if ((options & 1) && named)
    {
        OBJ_tdst_GameObject** members = nullptr;
        const uint32_t n = ANI_GetSkeletonMembers(named, &members);
        if (bone < n && members && members[bone])
            r = OBJ_pst_GetGlobalMatrix(members[bone])->st_T;
    }
    else if ((options & 2) && p->pst_Source)
        r = OBJ_pst_GetGlobalMatrix(p->pst_Source.Get())->st_T;
    // The point is a world position up to here. Unless the strands themselves are kept in world
    // space, it is moved into the space of the reference object to match their bases.
    if (!(p->ul_Flags & MDF_C_PGen_World))
        if (const OBJ_tdst_GameObject* frame = Reference(owner))
        {
            MATH_tdst_Matrix inverse{};
            MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(frame));
            MATH_TransformPoint(&r, &inverse, &r);
        }
    return r;
}

// Strands at the skinned rest positions of the weight records, pointing away
// from the reference point.
void Skinned(MDF_tdst_ParticleGenerator* p, const GEO_tdst_Object* g, const OBJ_tdst_GameObject* owner, float clock)
{
    const auto* skin = g ? static_cast<const GEO_tdst_Skin*>(g->p_Skin.Get()) : nullptr;
    const uint32_t n = p->ul_NumStrands;
    // Returning here leaves any strands as they were; Unapply stops by itself when there are none
    // yet.
    if (!owner || !skin || !p->dst_Weights || !n || (!(p->l_CountV & 3) && !g->dst_PointNormal))
        return;
    // One slot per bone number the skin uses; weight records naming any
    // other bone lose that influence.
    uint32_t bones = 0;
    // Sizes the table by the highest weighted bone number, not by the number of bones: bones 2 and
    // 7 alone still need eight slots, because the weight records index it directly.
    for (uint32_t i = 0; i < skin->uw_NbBones && skin->dpst_Bones; i++)
        if (const GEO_tdst_SkinBone* b = skin->dpst_Bones[i]; b && b->uw_NbWeights && b->uw_Bone >= bones)
            bones = b->uw_Bone + 1u;
    // Kept between draws: this runs every frame.
    static std::vector<MATH_tdst_Matrix> matrices;
    matrices.resize(bones);
    GEO_ComputeBoneMatrices(owner, g, matrices.data(), bones);
    if (!Size(p, n))
        return;
    const MATH_tdst_Vector r = SkinReference(p, owner);
    for (uint32_t k = 0; k < n; k++)
    {
        const MDF_tdst_ParticleWeight& w = p->dst_Weights[k];
        MATH_tdst_Vector base = V(0.0f, 0.0f, 0.0f);
        for (uint32_t i = 0; i < 4; i++)
        {
            if (!w.auc_Weight[i] || w.auc_Bone[i] >= bones)
                continue;
            MATH_tdst_Vector at{};
            MATH_TransformPoint(&at, &matrices[w.auc_Bone[i]], &w.st_Rest);
            // The factor is 1/255, so weights adding up to 255 make a full position. A skipped
            // influence is not made up for: of weights 128 and 127, losing the second leaves about
            // 0.502 of the position.
            base = Add(base, Mul(at, float(w.auc_Weight[i]) * 0.003921569f));
        }
        MDF_tdst_ParticleStrand& s = p->dst_Strands[k];
        s.st_Base = base;
        // Normalized here, so for skinned strands f_Length is a real distance, unlike in Place.
        s.st_Dir = Unit(Sub(base, r));
        s.f_Length = p->f_Length;
        MDF_ParticleGenerator_LengthNoise(p, &s, int32_t(k + 1), clock);
    }
}
} // namespace

// Fills the strands by the rule of ul_Mode and reports nothing back: a mode that cannot run
// returns with the strands unchanged, and the caller checks the array. It has to run before
// AllocBuffers, which relies on the strand count and ground flag it leaves behind.
void MDF_ParticleGenerator_Generate(MDF_tdst_ParticleGenerator* p, const GEO_tdst_Object* g, float clock,
                                    const OBJ_tdst_GameObject* owner)
{
    if (p->ul_Mode == 4)
    {
        // This mode works out no base edges or normal to lay ground quads along. The flag has to
        // go before AllocBuffers sizes the buffers by it.
        p->ul_Flags &= ~MDF_C_PGen_Ground;
        Skinned(p, g, owner, clock);
        return;
    }
    // Explicit strands need no geometry; the other modes left here read the two faces up to point
    // 6.
    if (p->ul_Mode != 3 && (!g || g->l_NbPoints < 7 || !g->dst_Point))
        return;
    const MATH_tdst_Vector* v = p->ul_Mode != 3 ? g->dst_Point.Get() : nullptr;
    if (v && (p->ul_Flags & MDF_C_PGen_Ground))
    {
        // The unit edges later serve as ground axes, so the size of a ground quad depends on the
        // half width and not on the size of the face.
        const MATH_tdst_Vector e1 = Sub(v[1], v[0]), e2 = Sub(v[2], v[0]);
        p->st_Edge1 = Unit(e1);
        p->st_Edge2 = Unit(e2);
        p->st_BaseNormal = Unit(Cross(e1, e2));
    }
    const uint32_t u = Positive(p->l_CountU), w = Positive(p->l_CountV);
    switch (p->ul_Mode)
    {
    case 0:
        if (!Size(p, u * w))
            return;
        for (uint32_t i = 0; i < u; i++)
            for (uint32_t k = 0; k < w; k++)
            {
                // Dividing by count + 1 keeps the grid off the edges of the face: three rows lie
                // at 0.25, 0.5 and 0.75. Base and tip get the same coordinates, so without jitter
                // strands join matching points of the two faces.
                const float su = float(i + 1) / float(u + 1), sv = float(k + 1) / float(w + 1);
                MDF_ParticleGenerator_Place(p, v, su, sv, su, sv, &p->dst_Strands[i * w + k], clock);
            }
        break;
    case 1:
    {
        if (!Size(p, w))
            return;
        // In this mode l_CountU is a seed and l_CountV alone is the number of strands, so a
        // negative l_CountU is fine and is read without Positive.
        const float s = float(p->l_CountU);
        for (uint32_t k = 0; k < w; k++)
        {
            const float fk = float(k);
            // Each coordinate samples the noise along its own line, so base and tip scatter
            // independently. Seed and index fully decide the values, which makes every frame place
            // the strands alike; adding 0.5 centres them on the face.
            MDF_ParticleGenerator_Place(p, v, N2(0.031416f * s, 0.888f * fk + 0.01f) + 0.5f,
                                        N2(0.12345f * fk + 0.01f, 0.00666f * s) + 0.5f,
                                        N2(0.031416f * s, 0.0846f * fk + 0.51f) + 0.5f,
                                        N2(0.21354234f * fk + 0.51f, 0.00666f * s) + 0.5f, &p->dst_Strands[k], clock);
        }
        break;
    }
    // Strands are placed only during a rebuild, so base, tip and length clocks do not animate this
    // mode afterwards.
    case 2:
    {
        // A single row or column has no spacing to divide by: no disc.
        if (!p->uc_Rebuild || u < 2 || w < 2)
            return;
        // Runs from 0 to 1 with both edges included: for n = 3 the values are 0, 0.5 and 1.
        auto at = [](uint32_t i, uint32_t n) { return float(i) / float(n - 1); };
        auto inside = [&](uint32_t i, uint32_t k)
        {
            const float a = at(i, u) - 0.5f, b = at(k, w) - 0.5f;
            // Keeps grid points within 0.5 of the centre, border included. A 3 by 3 grid loses its
            // corners, at squared distance 0.5, and keeps five points, the edge middles lying
            // exactly at 0.25.
            return a * a + b * b <= 0.25f;
        };
        uint32_t n = 0;
        // Counted first because Size needs the exact number. The second pass has to use the same
        // test, or n would run past the array.
        for (uint32_t i = 0; i < u; i++)
            for (uint32_t k = 0; k < w; k++)
                n += inside(i, k);
        if (!Size(p, n))
            return;
        n = 0;
        for (uint32_t i = 0; i < u; i++)
            for (uint32_t k = 0; k < w; k++)
                if (inside(i, k))
                    MDF_ParticleGenerator_Place(p, v, at(i, u), at(k, w), at(i, u), at(k, w), &p->dst_Strands[n++],
                                                clock);
        break;
    }
    case 3:
        for (uint32_t i = 0; i < p->ul_NumStrands && p->dst_Strands; i++)
        {
            // Base and direction stay as loaded or copied; the length alone is set anew, since the
            // noise adds to it.
            p->dst_Strands[i].f_Length = p->f_Length;
            MDF_ParticleGenerator_LengthNoise(p, &p->dst_Strands[i], -1, clock);
        }
        break;
    case 5:
    {
        // A checkerboard: odd rows start one column later. The extra 1 rounds up when both counts
        // are odd, so 3 by 3 gives (9 + 1) / 2 = 5 strands, in rows of 2, 1 and 2, while 2 by 3
        // gives 3.
        if (!Size(p, (u * w + (u & w & 1)) / 2))
            return;
        uint32_t n = 0;
        for (uint32_t i = 0; i < u; i++)
            for (uint32_t k = i & 1; k < w; k += 2)
            {
                const float su = float(i + 1) / float(u + 1), sv = float(k + 1) / float(w + 1);
                if (n < p->ul_NumStrands)
                    MDF_ParticleGenerator_Place(p, v, su, sv, su, sv, &p->dst_Strands[n++], clock);
            }
        break;
    }
    default:
        break;
    }
}

// Frees the strands along with the mesh, so explicit strands are lost as well and cannot be
// generated again. The weight records are not touched here.
void MDF_ParticleGenerator_FreeBuffers(MDF_tdst_ParticleGenerator* p)
{
    for (void* a : {static_cast<void*>(p->dst_Strands), static_cast<void*>(p->dst_Triangles),
                    static_cast<void*>(p->dst_Vertices), static_cast<void*>(p->dul_Colours)})
        if (a)
            nok::Free(a);
    // Cleared pointers and a zero count make a second call do nothing.
    p->dst_Strands = nullptr;
    p->dst_Triangles = nullptr;
    p->dst_Vertices = nullptr;
    p->dul_Colours = nullptr;
    p->ul_NumStrands = 0;
}

// Replaces the mesh buffers for the current strand count and points the geometry at them without
// copying. The strand quads come first and the ground quads after them, a layout BuildMesh relies
// on.
void MDF_ParticleGenerator_AllocBuffers(MDF_tdst_ParticleGenerator* p)
{
    const uint32_t n = p->ul_NumStrands;
    const bool ground = (p->ul_Flags & MDF_C_PGen_Ground) != 0, one = ground && (p->ul_Flags & MDF_C_PGen_OneGround);
    // Four vertices per quad: ten strands need 40 without ground, 44 with one shared ground quad
    // and 80 with a ground quad each.
    const uint32_t vertices = !ground ? 4 * n : one ? 4 * n + 4 : 8 * n;
    // Two triangles for every four vertices.
    const uint32_t triangles = vertices / 2;
    if (p->dst_Triangles)
        nok::Free(p->dst_Triangles);
    if (p->dst_Vertices)
        nok::Free(p->dst_Vertices);
    if (p->dul_Colours)
        nok::Free(p->dul_Colours);
    p->dst_Triangles = MDF_NewArray<GEO_tdst_Triangle>(triangles);
    p->dst_Vertices = MDF_NewArray<MATH_tdst_Vector>(vertices);
    p->dul_Colours = MDF_NewArray<uint32_t>(vertices);
    p->st_Strands = {int32_t(2 * n), 0, p->dst_Triangles, nullptr, nullptr};
    // The ground element starts behind the 2 * n strand triangles, so one vertex array and one
    // triangle array serve both draws.
    p->st_Ground = {ground ? int32_t(one ? 2 : 2 * n) : 0, 1, p->dst_Triangles ? p->dst_Triangles + 2 * n : nullptr,
                    nullptr, nullptr};
    p->st_Geometry = GEO_tdst_Object{};
    GOBJ_Init(&p->st_Geometry.st_Header, 1);
    p->st_Geometry.l_NbPoints = int32_t(vertices);
    p->st_Geometry.dst_Point = p->dst_Vertices;
    p->st_Geometry.dul_Colors = p->dul_Colours;
    p->st_Geometry.l_NbUVs = 4;
    p->st_Geometry.dst_UV = p->ast_UV;
    // With ground there are two elements behind one pointer, so st_Ground has to lie directly
    // after st_Strands in the struct.
    p->st_Geometry.l_NbElements = ground ? 2 : 1;
    p->st_Geometry.dst_Element = &p->st_Strands;
}

// Turns each strand into a quad that faces the eye and writes the colours. Eye and camera have to
// be in the same space as the strands, and AllocBuffers must have run for this strand count and
// these ground flags.
void MDF_ParticleGenerator_BuildMesh(MDF_tdst_ParticleGenerator* p, const MATH_tdst_Vector& eye,
                                     const MATH_tdst_Matrix* camera, float clock)
{
    const uint32_t n = p->ul_NumStrands;
    const bool ground = (p->ul_Flags & MDF_C_PGen_Ground) != 0, one = ground && (p->ul_Flags & MDF_C_PGen_OneGround);
    MATH_tdst_Vector ax = p->st_Edge1, ay = p->st_Edge2;
    // The camera's axes replace the base edges, so that ground quads lie parallel to the view
    // instead of on the base face.
    if (ground && (p->ul_Flags & MDF_C_PGen_GroundCamera) && camera)
    {
        ax = Unit(camera->st_X);
        ay = Unit(camera->st_Y);
    }
    for (uint32_t a = 0; a < n; a++)
    {
        const MDF_tdst_ParticleStrand& s = p->dst_Strands[a];
        const MATH_tdst_Vector& b = s.st_Base;
        float t = p->f_Alpha;
        if (p->f_AlphaNoiseAmp != 0.0f)
        {
            const float c = (p->ul_Flags & MDF_C_PGen_AlphaClock) ? clock : 1.0f;
            t += N2(p->f_AlphaNoiseFreq * b.x * c, p->f_AlphaNoiseFreq * b.y * c) * p->f_AlphaNoiseAmp;
        }
        // Perpendicular to both the strand and the line of sight, so widening along it shows the
        // strand's full width to the eye.
        const MATH_tdst_Vector side = Unit(Cross(Sub(eye, b), s.st_Dir));
        if (p->ul_Flags & MDF_C_PGen_Fade)
        {
            // Fades strands that point at the eye, where the quad would be seen end-on. The factor
            // is about 1/0.002: for a unit direction a cosine of 0.998 keeps the full alpha, 0.999
            // leaves half and 1 leaves nothing.
            const float k = Dot(Unit(Sub(eye, b)), s.st_Dir) - 0.998f;
            if (k > 0.0f)
                t *= 1.0f - 499.99997f * k;
        }
        // Clamped after both noise and fade, as either can push the value out of range; a
        // direction longer than 1 can make the fade factor negative.
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const uint32_t cb = CLR_Scale(p->ul_BaseColour, t), ct = CLR_Scale(p->ul_TipColour, t);
        float w = 0.0f;
        if (p->f_WidthNoiseAmp != 0.0f)
        {
            const float c = (p->ul_Flags & MDF_C_PGen_WidthClock) ? clock : 1.0f;
            w = N2(p->f_WidthNoiseFreq * b.x * c, p->f_WidthNoiseFreq * b.y * c) * p->f_WidthNoiseAmp;
        }
        const float h = p->f_HalfWidth + w;
        if (ground && !one)
        {
            // The plain flag keeps the width noise of the strand out of its ground quad.
            const float g = (p->ul_Flags & MDF_C_PGen_GroundPlain) ? p->f_HalfWidth : h;
            // Strand quads fill the first 4 * n vertices and 2 * n triangles. With n = 10, the
            // ground quad of strand 2 starts at vertex 48 and triangle 24.
            MDF_ParticleGenerator_GroundQuad(p, 4 * n + 4 * a, b, ax, ay, g, Sub(eye, b));
            SetTriangle(p->dst_Triangles + 2 * n + 2 * a, 4 * n + 4 * a);
        }
        const MATH_tdst_Vector q = Add(b, Mul(s.st_Dir, s.f_Length));
        // Worked out again at the tip, because the line of sight differs from the one at the base
        // and a long strand would otherwise not face the eye at both ends.
        const MATH_tdst_Vector tipSide = Unit(Cross(Sub(eye, q), s.st_Dir));
        // Base pair first, then tip pair: SetTriangle and the shared texture coordinates count on
        // this order.
        MATH_tdst_Vector* v = p->dst_Vertices + 4 * a;
        v[0] = Sub(b, Mul(side, h));
        v[1] = Add(b, Mul(side, h));
        v[2] = Sub(q, Mul(tipSide, h));
        v[3] = Add(q, Mul(tipSide, h));
        uint32_t* c = p->dul_Colours + 4 * a;
        c[0] = c[1] = cb;
        c[2] = c[3] = ct;
        SetTriangle(p->dst_Triangles + 2 * a, 4 * a);
    }
    if (one)
    {
        // The shared quad sits at the origin of the strands' space, whatever the strands do, so
        // the direction to the eye is the eye position itself. Its size takes no width noise.
        const MATH_tdst_Vector origin = V(0.0f, 0.0f, 0.0f);
        MDF_ParticleGenerator_GroundQuad(p, 4 * n, origin, ax, ay, p->f_HalfWidth, eye);
        SetTriangle(p->dst_Triangles + 2 * n, 4 * n);
    }
}

// Queues a generator for DrawAll. The matrix is copied because the display's current matrix may
// have changed by then; the modifier is kept by pointer, which is why Destroy has to search the
// list.
void MDF_ParticleGenerator_Register(MDF_tdst_Modifier* modifier, const MATH_tdst_Matrix* matrix)
{
    MDF_tdst_ParticleDrawList& list = MDF_gst_ParticleDrawList;
    // A full list keeps its first 128 generators: the rest wait for a frame
    // with room, and rebuild their buffers only once they get one.
    if (list.ul_Count >= MDF_C_ParticleDrawSlots)
        return;
    MDF_tdst_ParticleDrawEntry& e = list.ast_Entries[list.ul_Count++];
    e.pst_Modifier = modifier;
    if (matrix)
        e.st_Matrix = *matrix;
    else
        MTX_SetIdentity(&e.st_Matrix);
    // From the next frame on, Size and AllocBuffers leave the buffers alone and just their
    // contents are written again.
    Data(modifier)->uc_Rebuild = 0;
}

// Makes a new generator from the defaults, or a copy of source. A copy must not keep the source's
// array pointers, or both would free the same memory, so each is replaced by its own copy or by
// null.
void MDF_ParticleGenerator_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    MDF_tdst_ParticleGenerator defaults{};
    defaults.l_CountU = defaults.l_CountV = 1;
    defaults.f_Length = 1.0f;
    defaults.f_HalfWidth = 0.1f;
    defaults.f_Alpha = 1.0f;
    defaults.ul_BaseColour = defaults.ul_TipColour = 0xFFFFFFFFu;
    defaults.ul_MaterialKey = 0xFFFFFFFFu;
    defaults.uc_Rebuild = 1;
    MDF_tdst_ParticleGenerator* p = MDF_NewData(source, defaults);
    // In step with the vertex order in BuildMesh: the first coordinate runs from base to tip, the
    // second across the width.
    p->ast_UV[0] = {0.0f, 0.0f};
    p->ast_UV[1] = {0.0f, 1.0f};
    p->ast_UV[2] = {1.0f, 0.0f};
    p->ast_UV[3] = {1.0f, 1.0f};
    modifier->p_Data = p;
    if (!source)
        return;
    const auto* s = static_cast<const MDF_tdst_ParticleGenerator*>(source);
    // The copy owns its strands (explicit ones are copied) and builds its
    // own buffers.
    p->uc_Rebuild = 1;
    p->dst_Strands = p->ul_Mode == 3 ? MDF_CopyArray(s->dst_Strands, s->ul_NumStrands) : nullptr;
    // A skinned copy places strands from its own copy of the weight records:
    // a shared array would be gone once the source is destroyed.
    if (p->ul_Mode == 4 && s->dst_Weights)
        p->dst_Weights = MDF_CopyArray(s->dst_Weights, s->ul_NumStrands);
    else
        p->dst_Weights = nullptr;
    // Skinned walks as many records as there are strands, so without weight records the count has
    // to be zero.
    if (p->ul_Mode == 4 && !p->dst_Weights)
        p->ul_NumStrands = 0;
    // For these modes the count is a result of Generate; the source's value would describe an
    // array this copy does not have.
    if (p->ul_Mode != 3 && p->ul_Mode != 4)
        p->ul_NumStrands = 0;
    p->dst_Triangles = nullptr;
    p->dst_Vertices = nullptr;
    p->dul_Colours = nullptr;
    p->ul_Flags |= MDF_C_PGen_Copy;
    // The copy holds a reference of its own, given back in Destroy.
    if (GOBJ_tdst_Object* m = p->pst_Material.Get())
        GOBJ_AddRef(m);
}

void MDF_ParticleGenerator_Destroy(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_ParticleGenerator* p = Data(modifier);
    if (!p)
        return;
    MDF_tdst_ParticleDrawList& list = MDF_gst_ParticleDrawList;
    // Entries are blanked rather than removed, and DrawOne skips them. The search goes on after a
    // hit, since a modifier applied more than once in a frame has several entries.
    for (uint32_t i = 0; i < list.ul_Count; i++)
        if (list.ast_Entries[i].pst_Modifier == modifier)
            list.ast_Entries[i].pst_Modifier = nullptr;
    // Explicit strands exist before the buffers do: they go in every case.
    MDF_ParticleGenerator_FreeBuffers(p);
    if (p->ul_Mode == 4 && p->dst_Weights)
        nok::Free(p->dst_Weights);
    if (GOBJ_tdst_Object* m = p->pst_Material.Get())
        GOBJ_Release(m);
    MDF_FreeDataAndClear(modifier);
}

// Reads the block into data that Create has already made and returns the number of bytes used, or
// 0 when the data ran short. The order of reads is the file format, so it can't be rearranged.
uint32_t MDF_ParticleGenerator_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_ParticleGenerator* p = Data(modifier);
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t version = LOA_Cursor_Long(cursor);
    if (version >= 1)
    {
        p->ul_Flags = LOA_Cursor_Long(cursor);
        p->ul_Mode = LOA_Cursor_Long(cursor);
        switch (p->ul_Mode)
        {
        case 0:
        case 2:
        case 5:
            p->l_CountU = int32_t(LOA_Cursor_Long(cursor));
            p->l_CountV = int32_t(LOA_Cursor_Long(cursor));
            break;
        // Stored the other way round from the grid modes: the strand count comes first, then the
        // seed.
        case 1:
            p->l_CountV = int32_t(LOA_Cursor_Long(cursor));
            p->l_CountU = int32_t(LOA_Cursor_Long(cursor));
            break;
        case 3:
        {
            LOA_Cursor_Skip(cursor, 4, LOA_ReadFlag_EditorOnly);
            const uint32_t n = LOA_Cursor_Long(cursor);
            // Each strand takes 24 bytes, two vectors of three floats. The product is made in 64
            // bits and checked before allocating: 178956971 strands would wrap to 8 bytes in 32
            // bits and pass.
            if (cursor->b_Short || !LOA_Cursor_Has(cursor, uint64_t(n) * 24))
                return MDF_RefuseBlock(cursor);
            if (p->dst_Strands)
                nok::Free(p->dst_Strands);
            p->dst_Strands = MDF_NewArray<MDF_tdst_ParticleStrand>(n);
            p->ul_NumStrands = n;
            for (uint32_t i = 0; i < n; i++)
            {
                LOA_Cursor_Vector(cursor, &p->dst_Strands[i].st_Base);
                LOA_Cursor_Vector(cursor, &p->dst_Strands[i].st_Dir);
            }
            break;
        }
        case 4:
        {
            p->l_CountU = int16_t(LOA_Cursor_Short(cursor));
            LOA_Cursor_Skip(cursor, 4, LOA_ReadFlag_EditorOnly);
            const uint32_t key = LOA_Cursor_Long(cursor);
            uint32_t options = 0;
            // The options field is two bytes wide from version 3 on; older blocks have one byte
            // there, which is skipped, leaving no option set.
            if (version >= 3)
                options = LOA_Cursor_Short(cursor);
            else
                LOA_Cursor_Skip(cursor, 1, LOA_ReadFlag_EditorOnly);
            LOA_Cursor_Skip(cursor, 4, LOA_ReadFlag_EditorOnly);
            const uint32_t bone = version >= 6 ? LOA_Cursor_Short(cursor) : 0;
            p->l_CountV = int32_t((bone << 16) | (options & 0xFFFF));
            const uint32_t n = LOA_Cursor_Long(cursor);
            // A record is 20 bytes from version 7 on: a 12-byte rest position, four bone numbers
            // and four weights. Older blocks have 4 bytes per entry that are skipped, so they end
            // with no strands and draw nothing.
            const uint64_t size = uint64_t(n) * (version >= 7 ? 20 : 4);
            if (cursor->b_Short || !LOA_Cursor_Has(cursor, size, version >= 7 ? 0u : uint32_t(LOA_ReadFlag_EditorOnly)))
                return MDF_RefuseBlock(cursor);
            if (p->dst_Weights)
                nok::Free(p->dst_Weights);
            p->dst_Weights = nullptr;
            p->ul_NumStrands = 0;
            if (version >= 7)
            {
                p->dst_Weights = MDF_NewArray<MDF_tdst_ParticleWeight>(n);
                p->ul_NumStrands = n;
                for (uint32_t i = 0; i < n; i++)
                {
                    LOA_Cursor_Vector(cursor, &p->dst_Weights[i].st_Rest);
                    for (uint8_t& b : p->dst_Weights[i].auc_Bone)
                        b = LOA_Cursor_Char(cursor);
                    for (uint8_t& w : p->dst_Weights[i].auc_Weight)
                        w = LOA_Cursor_Char(cursor);
                }
            }
            else
                LOA_Cursor_Skip(cursor, uint32_t(size), LOA_ReadFlag_EditorOnly);
            p->ul_Flags &= ~MDF_C_PGen_Copy;
            // After a short read the key may not be a real one, so no object is asked for.
            if (!cursor->b_Short && !NoMaterialKey(key))
                OBJ_ReferObjectKey(key, LOA_SlotOf(&p->pst_Source));
            break;
        }
        default:
            break;
        }
        // Listed in file order, not grouped for reading: moving an entry would load values into
        // the wrong fields.
        for (float* f :
             {&p->f_Length, &p->f_LengthNoiseAmp, &p->f_LengthNoiseFreq, &p->f_HalfWidth, &p->f_WidthNoiseAmp,
              &p->f_WidthNoiseFreq, &p->f_BaseJitterAmp, &p->f_BaseJitterFreq, &p->f_TipJitterAmp, &p->f_TipJitterFreq,
              &p->f_Alpha, &p->f_AlphaNoiseAmp, &p->f_AlphaNoiseFreq})
            *f = LOA_Cursor_Float(cursor);
        p->ul_BaseColour = LOA_Cursor_Long(cursor);
        p->ul_TipColour = LOA_Cursor_Long(cursor);
        p->ul_GroundColour = LOA_Cursor_Long(cursor);
        p->ul_MaterialKey = LOA_Cursor_Long(cursor);
        if (version >= 2)
            p->ul_Id = LOA_Cursor_Long(cursor);
    }
    // Up to version 3 the colours are blended halfway with 0. Version 0 stores no fields, so there
    // the colours set by Create are the ones blended.
    if (version <= 3)
        for (uint32_t* c : {&p->ul_BaseColour, &p->ul_TipColour, &p->ul_GroundColour})
            *c = CLR_Blend(0, *c, 0.5f);
    // Checked before the material is requested, so a truncated block starts no load.
    if (cursor->b_Short)
        return 0;
    if (version >= 1 && !NoMaterialKey(p->ul_MaterialKey))
        LOA_MakeFileRef(p->ul_MaterialKey, LOA_SlotOf(&p->pst_Material), GOBJ_LoadCallback, 1);
    // Measured from the cursor, because the size depends on the version, the mode and the fields
    // skipped.
    return before - LOA_Cursor_Left(cursor);
}

// Does the per-frame work for one generator: strands, then buffers if needed, then mesh, then its
// place in the draw list. Each step uses what the one before left in the generator, so the order
// is fixed. Nothing is drawn here.
void MDF_ParticleGenerator_Unapply(MDF_tdst_Modifier* modifier, void* target)
{
    MDF_tdst_ParticleGenerator* p = Data(modifier);
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!p || p->f_Length <= 0.0001f)
        return;
    auto* g = static_cast<GOBJ_tdst_Object*>(target);
    // A target that is not geometry counts as none; explicit strands still work then, while the
    // other modes produce nothing new.
    const GEO_tdst_Object* geometry =
        g && GOBJ_ul_GetType(g) == GOBJ_C_Type_Geometry ? reinterpret_cast<const GEO_tdst_Object*>(g) : nullptr;
    const float clock = MDF_gst_ParticleDrawList.f_Clock;
    MDF_ParticleGenerator_Generate(p, geometry, clock, modifier->pst_Owner);
    if (!p->ul_NumStrands || !p->dst_Strands)
        return;
    // Done after Generate, because the strand count and ground flag are final only then.
    if (p->uc_Rebuild)
        MDF_ParticleGenerator_AllocBuffers(p);
    // The inverse of the display's matrix supplies the eye from its translation and the camera
    // axes from its rotation. Without a current matrix the identity puts the eye at the origin.
    const MATH_tdst_Matrix* current = d ? d->pst_CurrentMatrix.Get() : nullptr;
    MATH_tdst_Matrix inverse{};
    MTX_SetIdentity(&inverse);
    if (current)
        MATH_InvertMatrix(&inverse, current);
    // World strands are not in the owner's space, so the owner's global matrix is combined in to
    // take the eye to where they are.
    if ((p->ul_Flags & MDF_C_PGen_World) && modifier->pst_Owner)
    {
        MATH_tdst_Matrix world{};
        MATH_MulMatrix(&world, &inverse, OBJ_pst_GetGlobalMatrix(modifier->pst_Owner));
        inverse = world;
    }
    MDF_ParticleGenerator_BuildMesh(p, inverse.st_T, &inverse, clock);
    MDF_ParticleGenerator_Register(modifier, current);
}

void MDF_ParticleGenerator_CollectTextures(MDF_tdst_Modifier* modifier, uint8_t* textureMap)
{
    if (const MDF_tdst_ParticleGenerator* p = Data(modifier))
        MDF_MarkMaterialTextures(p->pst_Material.Get(), modifier->pst_Owner, textureMap);
}

namespace
{
// Draws one entry by lending the display its matrix, points, draw mask and colours. All checks
// come before the first change, so an entry that is skipped, such as one blanked by Destroy,
// leaves the display as it was.
void MDF_ParticleGenerator_DrawOne(MDF_tdst_ParticleDrawEntry& e)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    MDF_tdst_ParticleGenerator* p = e.pst_Modifier ? Data(e.pst_Modifier) : nullptr;
    if (!d || !p || !p->dst_Vertices || !p->pst_Material)
        return;
    const uint32_t mask = d->ul_CurrentDrawMask;
    const Ptr32<MATH_tdst_Vector> points = d->pst_CurrentPoints;
    d->pst_CurrentGameObject = e.pst_Modifier->pst_Owner;
    // The entry's matrix lives in the draw list, where the display's
    // 4-byte field can hold its address.
    d->pst_CurrentMatrix = &e.st_Matrix;
    if (d->st_Driver.pfnl_SetWorldMatrix)
        d->st_Driver.pfnl_SetWorldMatrix(&e.st_Matrix);
    d->ul_CurrentDrawMask |= 0x800 | 0x8;
    const OBJ_tdst_GameObject* owner = e.pst_Modifier->pst_Owner;
    const VIS_tdst_Visual* visual =
        owner && (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) ? OBJ_pst_GetVisual(owner) : nullptr;
    // This bit can only be taken away here: it stays if it was already set and the owner's visual
    // has it too.
    if (!visual || !(visual->ul_DrawMask & 0x4000))
        d->ul_CurrentDrawMask &= ~0x4000u;
    d->pst_CurrentPoints = p->dst_Vertices;
    // A visual names no light set of its own: the strands are lit by the
    // display's default set, when it has one.
    DISP_b_SelectLightSet(d, d->l_DefaultLightSet);
    // The strands' colours are what the element draw hands to the driver;
    // more than the colour buffer holds are handed over in place.
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    const Ptr32<uint32_t> source = w->pul_SourceColors;
    const auto count = uint32_t(p->st_Geometry.l_NbPoints);
    if (count <= uint32_t(DISP_C_WorkVertices))
    {
        std::memcpy(w->aul_Colors, p->dul_Colours, count * sizeof(uint32_t));
        w->pul_SourceColors = w->aul_Colors;
    }
    else
        w->pul_SourceColors = p->dul_Colours;
    MTL_DrawElement(&p->st_Geometry, p->pst_Material.Get(), &p->st_Strands);
    if (p->ul_Flags & MDF_C_PGen_Ground)
        MTL_DrawElement(&p->st_Geometry, p->pst_Material.Get(), &p->st_Ground);
    // The colour pointer has to be put back, or later draws would read this generator's colours,
    // which may be freed by then.
    w->pul_SourceColors = source;
    d->ul_CurrentDrawMask = mask;
    d->pst_CurrentPoints = points;
    // The entry is reused for another generator next frame, so the display must not go on pointing
    // at its matrix.
    d->pst_CurrentMatrix = nullptr;
}
} // namespace

// Draws and then empties the list, so a generator shows for one frame and has to register again
// for the next.
void MDF_ParticleGenerator_DrawAll()
{
    MDF_tdst_ParticleDrawList& list = MDF_gst_ParticleDrawList;
    for (uint32_t i = 0; i < list.ul_Count; i++)
        MDF_ParticleGenerator_DrawOne(list.ast_Entries[i]);
    // Advanced after drawing and once per call, so all generators built for one frame share the
    // same time.
    list.f_Clock += g_PCClock.m_f_FrameSeconds;
    // A frame without entries restarts the clock at 0. Otherwise one period is subtracted instead
    // of resetting, which keeps the part beyond the limit. The count has to be cleared after this
    // test.
    if (!list.ul_Count)
        list.f_Clock = 0.0f;
    else if (list.f_Clock > MDF_C_ParticleClockWrap)
        list.f_Clock -= MDF_C_ParticleClockWrap;
    list.ul_Count = 0;
}

// Tells whether the modifier is a particle generator and hands out its id. The type is tested
// before the data is cast, as other types keep other structs there; *id stays untouched when the
// answer is false.
bool MDF_b_ParticleGeneratorId(const MDF_tdst_Modifier* modifier, uint32_t* id)
{
    const MDF_tdst_ParticleGenerator* p =
        modifier && modifier->pst_Type && modifier->pst_Type->ul_Type == 23 ? Data(modifier) : nullptr;
    if (p && id)
        *id = p->ul_Id;
    return p != nullptr;
}

void MDF_AfterLoadAttachedObjects(OBJ_tdst_GameObject* object)
{
    // The material a generator draws with is finished like a visual's.
    for (uint32_t n = 0;; n++)
    {
        // An object can carry several generators: the ordinal goes up until no further one is
        // found.
        MDF_tdst_Modifier* m = MDF_FindModifier(object, 23, MDF_C_Find_ByOrdinal, n);
        if (!m)
            break;
        if (const MDF_tdst_ParticleGenerator* p = Data(m); p && p->pst_Material)
            GOBJ_AfterLoad(p->pst_Material.Get());
    }
}

void MDF_ParticleLink_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    modifier->p_Data = MDF_NewData(source, MDF_tdst_ParticleLink{});
}

// Looks the generator up anew each time through the linked object, so a link with no object, or
// one without a generator, does nothing.
void MDF_ParticleLink_Unapply(MDF_tdst_Modifier* modifier, void*)
{
    const auto* l = static_cast<const MDF_tdst_ParticleLink*>(modifier->p_Data);
    OBJ_tdst_GameObject* po = l ? l->pst_Particle.Get() : nullptr;
    if (PRT_tdst_Generator* g = po ? PRT_GetGenerator(po) : nullptr)
        MDF_ParticleLink_Step(g, po, modifier->pst_Owner, l->ul_Flags & 1);
}

void MDF_ParticleLink_Step(PRT_tdst_Generator* g, OBJ_tdst_GameObject* particle, OBJ_tdst_GameObject* owner,
                           uint32_t onTriangles)
{
    // The owner emits; the generator's own draw neither emits nor updates,
    // the link steps it here with the owner's points as drawn.
    g->pst_Emitter = owner;
    g->ul_Flags |= PRT_C_NoEmission | PRT_C_NoUpdate;
    if (onTriangles)
        g->ul_Flags |= PRT_C_OnTriangles;
    else
        g->ul_Flags &= ~PRT_C_OnTriangles;
    // Made even while the engine loop is stopped; it is the stepping below that waits for the loop
    // to run.
    PRT_tdst_Instance* in = PRT_CreateInstance(OBJ_pst_GetVisual(particle));
    if (!in || !ENG_gi_LoopRunning)
        return;
    // The instance is matched to the generator before the passes, which work on both together.
    PRT_SyncInstance(g, in);
    const float dt = g_PCClock.m_f_FrameSeconds;
    PRT_UpdatePass1(particle, g, in, dt, 0, 1);
    PRT_UpdatePass2(particle, g, in, dt, 1);
}

uint32_t MDF_ParticleLink_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* l = static_cast<MDF_tdst_ParticleLink*>(modifier->p_Data);
    // Checked up front for the whole block: 8 skipped bytes, 4 of flags and 4 of key make 16, so
    // the reads below cannot run short.
    if (!LOA_Cursor_Has(cursor, 16))
        return MDF_RefuseBlock(cursor);
    LOA_Cursor_Skip(cursor, 8);
    l->ul_Flags = LOA_Cursor_Long(cursor);
    const uint32_t key = LOA_Cursor_Long(cursor);
    // Cleared first, so that a block without a usable key leaves no old object linked.
    l->pst_Particle = nullptr;
    if (!NoMaterialKey(key))
        OBJ_ReferObjectKey(key, LOA_SlotOf(&l->pst_Particle));
    return 16;
}
