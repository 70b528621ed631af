// Lines and surfaces in the world: beam bands, lightning arcs, motion
// streaks, ribbon trails, ring waves and light shafts.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "GFXprivate.h"
#include "LIGht/CLRops.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "VISstruct.h"

namespace
{
// The corners are given in order around the quad, and both triangles share the diagonal a-c: 0, 1,
// 2, 3 gives (0, 1, 2) and (2, 3, 0). The mesh therefore needs a UV for each vertex used.
void GFX_QuadTriangles(int32_t t, int32_t a, int32_t b, int32_t c, int32_t d)
{
    // (a, b, c) and (c, d, a) with the UVs of the same indices.
    GFX_SetTriangle(0, t, a, b, c, a, b, c);
    GFX_SetTriangle(0, t + 1, c, d, a, c, d, a);
}

// side = unit((K - eye) x dir) with K the point of AB nearest to the eye; the
// fallback when the product is zero. Scaled by s.
void GFX_SideOfSegment(MATH_tdst_Vector* side, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                       const MATH_tdst_Vector* fallback, float s, bool eyeFirst)
{
    // Working from the nearest point of the segment turns the band's flat side towards the eye.
    MATH_tdst_Vector k, toK, ab;
    GFX_NearestOnSegment(&k, a, b, GFX_Eye());
    VEC_Sub(&toK, &k, GFX_Eye());
    VEC_Sub(&ab, b, a);
    // Swapping the factors of a cross product reverses it, so the flag decides which edge of the
    // band comes first.
    if (eyeFirst)
        VEC_Cross(side, &toK, &ab);
    else
        VEC_Cross(side, &ab, &toK);
    // The product vanishes when the segment has no length or the eye lies on its line. The
    // fallback is rescaled as well, so just its direction counts.
    if (VEC_IsNull(side))
        *side = *fallback;
    VEC_SetLength(side, side, s);
}

// ---------------------------------------------------------------------------
// Beam band (type 1).

struct GFX_tdst_Beam
{
    MATH_tdst_Vector st_A;
    MATH_tdst_Vector st_B;
    MATH_tdst_Vector st_Fallback;
    float f_HalfWidth;
    // Length of the fading part at each end; 0 draws one plain quad.
    float f_Cap;
    uint32_t ul_Colour;
};

// The cap is not set here, so a new beam relies on GFX_New handing out zeroed memory for its plain
// form.
void* GFX_CreateBeam(OBJ_tdst_GameObject*)
{
    auto* b = GFX_New<GFX_tdst_Beam>();
    b->st_A = {-10.0f, 0.0f, 0.0f};
    b->st_B = {10.0f, 10.0f, 0.0f};
    b->st_Fallback = {0.0f, 0.0f, 1.0f};
    b->f_HalfWidth = 0.1f;
    b->ul_Colour = 0xFFFFFFFFu;
    return b;
}

// The colours go to the shared object's visual for the draw only.
void GFX_DrawWithVisualColours(uint32_t clearMask, uint32_t setMask)
{
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(GFX_gpst_SharedObject);
    // Taken after the mesh was reserved and filled, and cleared after the draw, because other
    // effects draw through the same object.
    v->pul_InstanceColours = GFX_Geo()->dul_Colors;
    GFX_DrawShared(clearMask, setMask);
    v->pul_InstanceColours = nullptr;
}

int32_t GFX_DrawBeam(GFX_tdst_Effect* e)
{
    auto* b = static_cast<GFX_tdst_Beam*>(e->p_Data.Get());
    MATH_tdst_Vector side;
    GFX_SideOfSegment(&side, &b->st_A, &b->st_B, &b->st_Fallback, 1.0f, true);
    if (!VEC_IsNull(&side))
        VEC_SetLength(&side, &side, b->f_HalfWidth);
    // The plain form stretches the texture once over the whole beam, whatever its length; the
    // capped form below repeats it by distance.
    if (b->f_Cap == 0.0f)
    {
        GFX_ReserveMesh(4, 4, 2, 1);
        MATH_tdst_Vector* p = GFX_Geo()->dst_Point.Get();
        VEC_Add(&p[0], &b->st_A, &side);
        VEC_Sub(&p[1], &b->st_A, &side);
        VEC_Sub(&p[2], &b->st_B, &side);
        VEC_Add(&p[3], &b->st_B, &side);
        GEO_tdst_UV* uv = GFX_Geo()->dst_UV.Get();
        uv[0] = {0, 0};
        uv[1] = {0, 1};
        uv[2] = {1, 1};
        uv[3] = {1, 0};
        for (int32_t i = 0; i < 4; i++)
            GFX_Colours()[i] = b->ul_Colour;
        GFX_QuadTriangles(0, 0, 1, 2, 3);
    }
    else
    {
        MATH_tdst_Vector ab, u, a2, b2;
        VEC_Sub(&ab, &b->st_B, &b->st_A);
        const float len = VEC_Length(&ab);
        float c = b->f_Cap;
        // Two caps may not overlap: a cap of 8 on a beam of length 10 becomes 5, and the middle
        // quad shrinks to nothing.
        if (2.0f * c > len)
            c = len * 0.5f;
        VEC_SetLength(&u, &ab, 1.0f);
        VEC_AddScaled(&a2, &b->st_A, &u, c);
        VEC_AddScaled(&b2, &b->st_B, &u, -c);
        const MATH_tdst_Vector* centre[4] = {&b->st_A, &a2, &b2, &b->st_B};
        // Distances of the four vertex pairs from A. Divided by 10 they become the texture
        // coordinate: length 20 with cap 5 gives 0, 0.5, 1.5 and 2.
        const float along[4] = {0.0f, c, len - c, len};
        GFX_ReserveMesh(8, 8, 6, 1);
        for (int32_t i = 0; i < 4; i++)
        {
            // The outermost pairs lose the high byte of the colour, so it runs from 0 to its full
            // value across each cap.
            const uint32_t colour = (i == 0 || i == 3) ? (b->ul_Colour & 0x00FFFFFFu) : b->ul_Colour;
            VEC_Add(&GFX_Geo()->dst_Point[2 * i], centre[i], &side);
            VEC_Sub(&GFX_Geo()->dst_Point[2 * i + 1], centre[i], &side);
            GFX_Geo()->dst_UV[2 * i] = {along[i] / 10.0f, 0.0f};
            GFX_Geo()->dst_UV[2 * i + 1] = {along[i] / 10.0f, 1.0f};
            GFX_Colours()[2 * i] = GFX_Colours()[2 * i + 1] = colour;
        }
        // Pair k is vertices 2k and 2k + 1, so the far pair is passed in reverse to go around the
        // quad: k = 1 takes 2, 3, 5, 4.
        for (int32_t k = 0; k < 3; k++)
            GFX_QuadTriangles(2 * k, 2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2);
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawWithVisualColours(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

// An entry's place in these tables belongs to the parameter's identifier, so reordering them
// changes which field a script reaches.
constexpr uint16_t kBeamFloat[2] = {GFX_FIELD(GFX_tdst_Beam, f_HalfWidth), GFX_FIELD(GFX_tdst_Beam, f_Cap)};
constexpr uint16_t kBeamInt[1] = {GFX_FIELD(GFX_tdst_Beam, ul_Colour)};
constexpr uint16_t kBeamVector[3] = {GFX_FIELD(GFX_tdst_Beam, st_A), GFX_FIELD(GFX_tdst_Beam, st_B),
                                     GFX_FIELD(GFX_tdst_Beam, st_Fallback)};

// ---------------------------------------------------------------------------
// Lightning arc (type 2).

struct GFX_tdst_ArcPoint
{
    // Direction of the offset in the plane spanned by the arc's normal and its up vector; the
    // radius is the distance, and the fraction is the place between A and B.
    float f_Angle;
    float f_Radius;
    float f_Fraction;
};

struct GFX_tdst_Lightning
{
    MATH_tdst_Vector st_A;
    MATH_tdst_Vector st_B;
    MATH_tdst_Vector st_Up;
    float f_HalfWidth;
    float f_Amplitude;
    float f_Time;
    float f_GrowTime;
    float f_FadeStart;
    float f_EndTime;
    // The wanted number of inner points; GFX_ResizeArc replaces it with the number really used.
    int32_t l_Count;
    int32_t l_Flags;
    uint32_t ul_Colour;
    // Length of the point array, which differs from the count only between a change of the count
    // and the next resize.
    int32_t l_Allocated;
    Ptr32<GFX_tdst_ArcPoint> dst_Point;
};

// The nearer of 2^k - 1 and 2^(k+1) - 1 (the larger on a tie).
int32_t GFX_ArcCount(int32_t n)
{
    // For 20 the loop stops at k = 4 and chooses between 15 and 31: 5 against 11 gives 15. For 23
    // both are 8 away, so 31 is taken. Counts of this form let repeated halving land on a point
    // each time.
    if (n <= 0)
        return 0;
    int32_t k = 0;
    while ((int64_t{2} << k) <= n)
        k++;
    const int64_t lo = (int64_t{1} << k) - 1, hi = (int64_t{2} << k) - 1;
    return static_cast<int32_t>(n - lo < hi - n ? lo : hi);
}

// Two vertices a point, indexed by 16 bits: 16383 inner points at most.
constexpr int32_t GFX_C_MaxArcPoints = 16383;

// Carries the old shape over to the new count, so a script can change the count without the arc
// jumping.
void GFX_ResizeArc(GFX_tdst_Lightning* l)
{
    // Clamped before rounding: 16383 is itself 2^14 - 1 and so rounds to itself, while the next
    // size up would need more vertices than 16 bits can index.
    const int32_t n = GFX_ArcCount(l->l_Count > GFX_C_MaxArcPoints ? GFX_C_MaxArcPoints : l->l_Count);
    l->l_Count = n;
    if (n == l->l_Allocated)
        return;
    auto* a = n ? static_cast<GFX_tdst_ArcPoint*>(GFX_p_AllocZero(uint64_t{12} * static_cast<uint32_t>(n))) : nullptr;
    const int32_t old = l->l_Allocated;
    if (!old)
        for (int32_t i = 0; i < n; i++)
            a[i].f_Fraction = static_cast<float>(i + 1) / static_cast<float>(n + 1);
    else if (n < old)
    {
        // Shrinking from 15 to 7 gives r = 2 and keeps the old points 1, 3, 5 and so on, whose
        // fractions are already the even eighths.
        const int32_t r = (old + 1) / (n + 1);
        for (int32_t i = 0; i < n; i++)
            a[i] = l->dst_Point[(i + 1) * r - 1];
    }
    else if (n)
    {
        // Growing from 7 to 15 puts old point 0 into slot 1, point 1 into slot 3 and so on. The
        // slots between stay zero until GFX_ArcFractal fills them.
        const int32_t r = (n + 1) / (old + 1);
        for (int32_t j = 0; j < old; j++)
            a[(j + 1) * r - 1] = l->dst_Point[j];
    }
    GFX_Free(l->dst_Point.Get());
    l->dst_Point = a;
    l->l_Allocated = n;
}

void* GFX_CreateLightning(OBJ_tdst_GameObject*)
{
    auto* l = GFX_New<GFX_tdst_Lightning>();
    l->st_A = {-10.0f, -10.0f, 3.0f};
    l->st_B = {10.0f, 10.0f, 3.0f};
    l->st_Up = {0.0f, 0.0f, 1.0f};
    l->f_HalfWidth = 0.1f;
    l->f_Amplitude = 2.0f;
    l->f_FadeStart = GFX_C_EndlessLife;
    l->f_EndTime = GFX_C_EndlessLife;
    l->l_Count = 15;
    l->ul_Colour = 0xFFFFFFFFu;
    // Comes after the count is set, and takes the allocated length as 0, so it spreads the
    // fractions evenly.
    GFX_ResizeArc(l);
    return l;
}

void GFX_ReleaseLightning(GFX_tdst_Effect* e)
{
    // Frees just the point array, the one allocation the record owns.
    GFX_Free(static_cast<GFX_tdst_Lightning*>(e->p_Data.Get())->dst_Point.Get());
}

// The point of index i of 0..n+1, the ends included.
GFX_tdst_ArcPoint GFX_ArcAt(const GFX_tdst_Lightning* l, int32_t i)
{
    // The ends are not stored. They have radius 0, which pins the arc to A and B however much the
    // inner points move.
    if (i <= 0)
        return {0.0f, 0.0f, 0.0f};
    if (i > l->l_Allocated)
        return {0.0f, 0.0f, 1.0f};
    return l->dst_Point[i - 1];
}

// Displaces midpoints from coarse to fine, so each level builds on neighbours that the level
// before has already moved. With 15 points there are 4 levels: first index 8 between 0 and 16,
// then 4 and 12, and finally the odd ones.
void GFX_ArcFractal(GFX_tdst_Lightning* l)
{
    int32_t levels = 0;
    while ((1 << levels) - 1 < l->l_Allocated)
        levels++;
    for (int32_t i = 0; i < levels; i++)
    {
        const int32_t e = 1 << (levels - 1 - i), g = 1 << i;
        for (int32_t m = 0; m < g; m++)
        {
            const int32_t at = e * (2 * m + 1);
            const GFX_tdst_ArcPoint a = GFX_ArcAt(l, at - e), b = GFX_ArcAt(l, at + e);
            GFX_tdst_ArcPoint& p = l->dst_Point[at - 1];
            // The random part is divided by the number of midpoints in the level, so fine levels
            // add small kinks to the large bends.
            const float targetAngle =
                (a.f_Angle + b.f_Angle) * 0.5f + 2.0f * GFX_C_Pi / static_cast<float>(g) * (2.0f * GFX_Rand01() - 1.0f);
            const float targetRadius =
                (a.f_Radius + b.f_Radius) * 0.5f + GFX_Rand01() * l->f_Amplitude / static_cast<float>(g);
            // Coarse points follow slowly and fine ones jump: with 15 points index 8 moves an
            // eighth of the way to its target each time, while the odd points take theirs at once.
            const float k = 1.0f / static_cast<float>(e);
            p.f_Fraction = (a.f_Fraction + b.f_Fraction) * 0.5f;
            p.f_Angle = (1.0f - k) * p.f_Angle + targetAngle * k;
            p.f_Radius = (1.0f - k) * p.f_Radius + targetRadius * k;
        }
    }
}

bool GFX_ArcHidden(const GFX_tdst_Lightning* l)
{
    const VIEW_tdst_Camera* c = GFX_Camera();
    MATH_tdst_Vector a, b;
    MATH_TransformPoint(&a, &c->st_ViewMatrix, &l->st_A);
    MATH_TransformPoint(&b, &c->st_ViewMatrix, &l->st_B);
    // Both ends have to be behind the eye, or below outside the same side plane. An arc that
    // crosses the view with its ends beyond different planes is still drawn.
    if (a.z < 0.01f && b.z < 0.01f)
        return true;
    for (const MATH_tdst_Vector* plane : {&c->st_PlaneLeft, &c->st_PlaneRight})
        if (VEC_Dot(&a, plane) < 0.0f && VEC_Dot(&b, plane) < 0.0f)
            return true;
    return false;
}

// Moves pair `moved` of the vertex pairs to the point at fraction c of the
// segment between pairs from and to.
void GFX_CutPair(int32_t moved, int32_t from, int32_t to, float f0, float f1, float c)
{
    // Between fractions 0.25 and 0.5 a cut at 0.3 gives t = 0.2. Equal fractions give 0 instead of
    // a division by zero.
    const float t = f1 > f0 ? (c - f0) / (f1 - f0) : 0.0f;
    MATH_tdst_Vector* p = GFX_Geo()->dst_Point.Get();
    for (int32_t s = 0; s < 2; s++)
        VEC_Lerp(&p[2 * moved + s], &p[2 * from + s], &p[2 * to + s], t);
}

int32_t GFX_DrawLightning(GFX_tdst_Effect* e)
{
    auto* l = static_cast<GFX_tdst_Lightning*>(e->p_Data.Get());
    // Time advances before the visibility test, so a hidden arc still grows, fades and ends.
    l->f_Time += GFX_FrameTime();
    if (l->f_Time > l->f_EndTime)
        return 0;
    // Run at each draw because the count is a script parameter and may have changed since the last
    // one.
    GFX_ResizeArc(l);
    if (!GFX_OwnerDisplayed(e) || GFX_ArcHidden(l))
        return 1;
    // While the engine stands still the arc keeps its last shape but is still drawn.
    if (GFX_EngineRuns())
        GFX_ArcFractal(l);

    // The two fixed ends join the n inner points: 15 give 17 vertex pairs and 16 segments.
    const int32_t n = l->l_Allocated, pts = n + 2, segs = n + 1;
    const bool along = (l->l_Flags & 2) != 0;
    GFX_ReserveMesh(2 * pts, along ? 2 * pts : 4, 2 * segs, 1);
    MATH_tdst_Vector ab, nrm, w;
    VEC_Sub(&ab, &l->st_B, &l->st_A);
    // This normal and the up vector span the plane in which GFX_ArcPoint angles are measured.
    VEC_Cross(&nrm, &l->st_Up, &ab);
    VEC_Normalize(&nrm, &nrm);
    MATH_tdst_Vector fallback;
    VEC_Scale(&fallback, &l->st_Up, l->f_HalfWidth);
    GFX_SideOfSegment(&w, &l->st_A, &l->st_B, &fallback, 1.0f, false);
    if (!VEC_IsNull(&w))
        VEC_SetLength(&w, &w, l->f_HalfWidth);
    GEO_tdst_UV* uv = GFX_Geo()->dst_UV.Get();
    for (int32_t k = 0; k < pts; k++)
    {
        const GFX_tdst_ArcPoint a = GFX_ArcAt(l, k);
        MATH_tdst_Vector p, r;
        // The vector from A to B keeps its full length here, so a fraction of 0.5 is the middle of
        // the segment.
        VEC_AddScaled(&p, &l->st_A, &ab, a.f_Fraction);
        VEC_Scale(&r, &nrm, MTH_FastCos(a.f_Angle));
        VEC_AddScaled(&r, &r, &l->st_Up, MTH_FastSin(a.f_Angle));
        VEC_AddScaled(&p, &p, &r, a.f_Radius);
        VEC_Add(&GFX_Geo()->dst_Point[2 * k], &p, &w);
        VEC_Sub(&GFX_Geo()->dst_Point[2 * k + 1], &p, &w);
        // Colour 0 at both ends makes the arc fade out towards A and B.
        const uint32_t colour = (k == 0 || k == pts - 1) ? 0 : l->ul_Colour;
        GFX_Colours()[2 * k] = GFX_Colours()[2 * k + 1] = colour;
        if (along)
        {
            uv[2 * k] = {a.f_Fraction, 0.0f};
            uv[2 * k + 1] = {a.f_Fraction, 1.0f};
        }
    }
    if (!along)
    {
        uv[0] = {0, 0};
        uv[1] = {1, 0};
        uv[2] = {0, 1};
        uv[3] = {1, 1};
    }

    // Growth cuts the far part, the fade the near part.
    int32_t first = 0, last = segs;
    // A grow time of 0 never enters this branch, so the division is always by a positive number.
    if (l->f_Time < l->f_GrowTime)
    {
        const float c = l->f_Time / l->f_GrowTime;
        int32_t k = 0;
        // Finds the segment that holds the cut. With 15 evenly spaced points and c = 0.3 it stops
        // at k = 4; pair 5 is pulled back from 0.3125 to 0.3, and the segments from 5 on are
        // dropped.
        while (k < segs - 1 && GFX_ArcAt(l, k + 1).f_Fraction < c)
            k++;
        GFX_CutPair(k + 1, k, k + 1, GFX_ArcAt(l, k).f_Fraction, GFX_ArcAt(l, k + 1).f_Fraction, c);
        last = k + 1;
    }
    if (l->f_Time > l->f_FadeStart)
    {
        // The divisor is positive: the time is past the fade start here and was not past the end
        // time above.
        const float c = (l->f_Time - l->f_FadeStart) / (l->f_EndTime - l->f_FadeStart);
        int32_t k = 0;
        while (k < segs - 1 && GFX_ArcAt(l, k + 1).f_Fraction < c)
            k++;
        // The mirror image of the growth cut: the near pair of the segment moves forward, and
        // everything before it is dropped.
        GFX_CutPair(k, k, k + 1, GFX_ArcAt(l, k).f_Fraction, GFX_ArcAt(l, k + 1).f_Fraction, c);
        first = k;
    }
    if (last <= first)
        return 1;
    // Lowers the triangle count to the segments left. The vertex and UV counts are repeated
    // unchanged because the vertices written above are still needed.
    GFX_ReserveMesh(2 * pts, along ? 2 * pts : 4, 2 * (last - first), 1);
    for (int32_t k = first; k < last; k++)
    {
        const int32_t t = 2 * (k - first), v = 2 * k;
        if (along)
            GFX_QuadTriangles(t, v, v + 1, v + 3, v + 2);
        else
        {
            // Without the flag all segments share the same four UVs, so each shows the whole
            // texture.
            GFX_SetTriangle(0, t, v, v + 1, v + 3, 0, 1, 3);
            GFX_SetTriangle(0, t + 1, v + 3, v + 2, v, 3, 2, 0);
        }
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

constexpr uint16_t kArcFloat[6] = {
    GFX_FIELD(GFX_tdst_Lightning, f_HalfWidth), GFX_FIELD(GFX_tdst_Lightning, f_Amplitude),
    GFX_FIELD(GFX_tdst_Lightning, f_Time),      GFX_FIELD(GFX_tdst_Lightning, f_GrowTime),
    GFX_FIELD(GFX_tdst_Lightning, f_FadeStart), GFX_FIELD(GFX_tdst_Lightning, f_EndTime)};
constexpr uint16_t kArcInt[3] = {GFX_FIELD(GFX_tdst_Lightning, l_Count), GFX_FIELD(GFX_tdst_Lightning, l_Flags),
                                 GFX_FIELD(GFX_tdst_Lightning, ul_Colour)};
constexpr uint16_t kArcVector[3] = {GFX_FIELD(GFX_tdst_Lightning, st_A), GFX_FIELD(GFX_tdst_Lightning, st_B),
                                    GFX_FIELD(GFX_tdst_Lightning, st_Up)};

// ---------------------------------------------------------------------------
// Motion streak (type 8).

struct GFX_tdst_MotionStreak
{
    MATH_tdst_Vector st_Position;
    float f_Life;
    float f_Width;
    uint32_t ul_Colour;
    MATH_tdst_Vector st_Previous; // camera space; first word -1 before the first draw
};

constexpr uint32_t GFX_C_NoPrevious = 0xFFFFFFFFu;

void* GFX_CreateMotionStreak(OBJ_tdst_GameObject*)
{
    auto* m = GFX_New<GFX_tdst_MotionStreak>();
    m->f_Life = 1.0f;
    m->f_Width = 1.0f;
    m->ul_Colour = 0xFFFFFFFFu;
    // These bits are a NaN, which equals nothing as a float, so the mark is written and tested as
    // an integer.
    std::memcpy(&m->st_Previous.x, &GFX_C_NoPrevious, 4);
    return m;
}

// Draws a quad from the current position to where the point stood relative to the camera at the
// last draw, so camera motion leaves a streak as well as motion of the point.
int32_t GFX_DrawMotionStreak(GFX_tdst_Effect* e)
{
    auto* m = static_cast<GFX_tdst_MotionStreak*>(e->p_Data.Get());
    m->f_Life -= GFX_FrameTime();
    if (m->f_Life < 0.0f)
        return 0;
    const VIEW_tdst_Camera* c = GFX_Camera();
    uint32_t first;
    std::memcpy(&first, &m->st_Previous.x, 4);
    // Copied before the next line replaces it. The new value is stored ahead of the early returns,
    // so the first draw just records a position.
    const MATH_tdst_Vector previous = m->st_Previous;
    MATH_TransformPoint(&m->st_Previous, &c->st_ViewMatrix, &m->st_Position);
    if (first == GFX_C_NoPrevious)
        return 1;
    // A previous point behind the camera ends the effect, as running out of life does.
    if (previous.z < 0.0f)
        return 0;
    MATH_tdst_Vector q, toEye, back, side;
    // Taken back to the world with the present camera: a point that moved along with the camera
    // gives q equal to its position.
    MATH_TransformPoint(&q, &c->st_Matrix, &previous);
    VEC_Sub(&toEye, &m->st_Position, GFX_Eye());
    VEC_Sub(&back, &m->st_Position, &q);
    // Perpendicular to both the line of sight and the streak, so the quad faces the eye.
    VEC_Cross(&side, &toEye, &back);
    VEC_SetLength(&side, &side, m->f_Width * 0.5f);
    GFX_ReserveMesh(4, 4, 2, 1);
    MATH_tdst_Vector* p = GFX_Geo()->dst_Point.Get();
    VEC_Add(&p[0], &m->st_Position, &side);
    VEC_Add(&p[1], &q, &side);
    VEC_Sub(&p[2], &q, &side);
    VEC_Sub(&p[3], &m->st_Position, &side);
    for (int32_t i = 0; i < 4; i++)
        GFX_Colours()[i] = m->ul_Colour;
    GFX_SetQuadUVs(0);
    GFX_SetQuadTriangles(0, 0, 0, 0);
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

// The position is exposed as three separate floats, ahead of life and width.
constexpr uint16_t kStreakFloat[5] = {
    GFX_FIELD(GFX_tdst_MotionStreak, st_Position.x), GFX_FIELD(GFX_tdst_MotionStreak, st_Position.y),
    GFX_FIELD(GFX_tdst_MotionStreak, st_Position.z), GFX_FIELD(GFX_tdst_MotionStreak, f_Life),
    GFX_FIELD(GFX_tdst_MotionStreak, f_Width)};
constexpr uint16_t kStreakInt[1] = {GFX_FIELD(GFX_tdst_MotionStreak, ul_Colour)};
// Three words from the colour on, as the parameter tables lay it out.
constexpr uint16_t kStreakVector[1] = {GFX_FIELD(GFX_tdst_MotionStreak, ul_Colour)};
} // namespace

// The rows start at the identifiers GFX_ParamId gives for type 1 and kinds 0 to 2, and each count
// must match the length of its table. The empty last row means the beam takes no game objects.
const GFX_tdst_Type GFX_gst_BeamType = {
    GFX_CreateBeam,
    GFX_DrawBeam,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{1000, 2, kBeamFloat}, {1100, 1, kBeamInt}, {1200, 3, kBeamVector}, {}},
};

// The one type of these three with a release function, because its points are a separate
// allocation.
const GFX_tdst_Type GFX_gst_LightningType = {
    GFX_CreateLightning,
    GFX_DrawLightning,
    GFX_ReleaseLightning,
    nullptr,
    nullptr,
    nullptr,
    {{2000, 6, kArcFloat}, {2100, 3, kArcInt}, {2200, 3, kArcVector}, {}},
};

const GFX_tdst_Type GFX_gst_MotionStreakType = {
    GFX_CreateMotionStreak,
    GFX_DrawMotionStreak,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{8000, 5, kStreakFloat}, {8100, 1, kStreakInt}, {8200, 1, kStreakVector}, {}},
};
