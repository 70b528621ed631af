// Snap vertices, vertex wave and mirror.
#include "MDFdeform.h"

#include <cstring>

#include "BIGfat.h"
#include "DISdata.h"
#include "DISwork.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "MDFarrays.h"
#include "MDFprivate.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "base/memory/Allocator.h"

namespace
{
constexpr float c_f_TwoPi = 6.2831855f;

// The cast is made only after the type says geometry; any other graphic object, or none, gives
// null.
GEO_tdst_Object* GeometryOf(const OBJ_tdst_GameObject* object)
{
    GOBJ_tdst_Object* g = object ? OBJ_GetGraphicObject(object) : nullptr;
    if (!g || !g->pst_Type || g->pst_Type->ul_Type != GOBJ_C_Type_Geometry)
        return nullptr;
    return reinterpret_cast<GEO_tdst_Object*>(g);
}

uint32_t PointCount(const GEO_tdst_Object* g)
{
    // The count is signed, and a negative one cast to unsigned would become huge. A missing object
    // or point array gives 0 too, so callers can use a non-zero count as proof that dst_Point may
    // be read.
    return g && g->dst_Point && g->l_NbPoints > 0 ? static_cast<uint32_t>(g->l_NbPoints) : 0;
}

// The first vertex of an element: the first index of its first triangle.
bool ElementFirstVertex(const GEO_tdst_Element& e, uint32_t* first)
{
    if (e.l_NbTriangles <= 0 || !e.dst_Triangles)
        return false;
    *first = e.dst_Triangles.Get()[0].auw_Index[0];
    return true;
}

// The points of the element with the material, else all of them.
void WaveRange(const MDF_tdst_VertexWave* w, const GEO_tdst_Object* g, uint32_t* begin, uint32_t* end)
{
    const uint32_t n = PointCount(g);
    *begin = 0;
    *end = n;
    // Without a material to look for, or without elements, the range stays the whole mesh as set
    // above.
    if (w->l_ElementMaterial == -1 || !g->dst_Element)
        return;
    const GEO_tdst_Element* e = g->dst_Element.Get();
    // The first element with the material decides, and the search ends there. If that element has
    // no triangles, or if no element matches, the whole mesh is waved.
    for (int32_t i = 0; i < g->l_NbElements; i++)
    {
        if (e[i].l_SubMaterial != w->l_ElementMaterial)
            continue;
        uint32_t first = 0, next = n;
        if (!ElementFirstVertex(e[i], &first))
            return;
        // The range ends where the next element begins. With 100 points and elements starting at 0
        // and 40, the first covers 0 to 39 and the last covers 40 to 99. If the next start were
        // below this one, say 30 after 40, the clamp below gives an empty range.
        if (i + 1 < g->l_NbElements && !ElementFirstVertex(e[i + 1], &next))
            next = n;
        // Indices from the file: the range stays inside the points.
        *begin = first < n ? first : n;
        *end = next < n ? (next > *begin ? next : *begin) : n;
        return;
    }
}

// Colour weights of the range, or null for the plain amplitude.
const uint32_t* ColourWeights(const MDF_tdst_VertexWave* w, const OBJ_tdst_GameObject* drawn, uint32_t end)
{
    // The colours are taken from the drawn object's geometry, and used only if there is one for
    // every index below end. Otherwise the caller gets null and falls back to the plain amplitude.
    if (!(w->ul_Flags & MDF_C_Wave_ColourWeight))
        return nullptr;
    const GEO_tdst_Object* g = GeometryOf(drawn);
    const uint32_t* colours = g ? g->dul_Colors.Get() : nullptr;
    // The first word counts the colours.
    return colours && colours[0] >= end ? colours + 1 : nullptr;
}

// Runs the row's change over the range with each point's weight.
template <class Fn>
void ForRange(MATH_tdst_Vector* p, uint32_t begin, uint32_t end, const uint32_t* colours, const MDF_tdst_VertexWave* w,
              Fn fn)
{
    const float a = w->f_Amplitude;
    if (!colours)
    {
        for (uint32_t i = begin; i < end; i++)
            fn(p[i], a);
        return;
    }
    const bool invert = (w->ul_Flags & MDF_C_Wave_InvertWeight) != 0;
    for (uint32_t i = begin; i < end; i++)
    {
        // The weight is the colour's top byte over 256. A byte of 128 gives half the amplitude
        // either way; 0 gives none, or the full amplitude when inverted; 255 gives just under the
        // full amplitude.
        const float c = static_cast<float>(colours[i] >> 24);
        fn(p[i], invert ? (1.0f - c / 256.0f) * a : c * a / 256.0f);
    }
}

float Along(const MATH_tdst_Vector& v, uint32_t axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Same choice of axis as Along, but returns a reference so that the component can be changed in
// place.
float& AlongRef(MATH_tdst_Vector& v, uint32_t axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The y bit wins over the z bit, and with neither set the axis is x, so the default value of 1
// mirrors along x.
uint32_t MirrorAxis(const MDF_tdst_Mirror* m)
{
    return (m->ul_Axis & 0x2) ? 1 : ((m->ul_Axis & 0x4) ? 2 : 0);
}

// Changes the geometry's own normals, not a copy. Negating twice restores them, so each call from
// Apply needs exactly one from Unapply.
void NegateNormals(const MDF_tdst_Mirror* m, GEO_tdst_Object* g)
{
    if (!g || !g->dst_PointNormal)
        return;
    const uint32_t axis = MirrorAxis(m);
    MATH_tdst_Vector* n = g->dst_PointNormal.Get();
    for (uint32_t i = 0, count = PointCount(g); i < count; i++)
        AlongRef(n[i], axis) = -AlongRef(n[i], axis);
}

// Whether the work buffer can hold the geometry's points.
bool WorkFits(const GEO_tdst_Object* g)
{
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const uint32_t n = PointCount(g);
    return d && d->puc_WorkBuffer && n && n <= static_cast<uint32_t>(DISP_C_WorkVertices);
}
} // namespace

// The copy is made only while the pass is not yet marked as skinned. Once it is, the buffer
// already holds points that an earlier step of the draw may have changed, and copying again would
// lose that work. This is how several deformers add up.
MATH_tdst_Vector* MDF_WorkPoints(GEO_tdst_Object* g)
{
    if (!WorkFits(g))
        return nullptr;
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const uint32_t n = PointCount(g);
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    if (!(d->ul_PassFlags & DISP_C_Pass_Skinned))
    {
        std::memcpy(w->ast_SkinPoints, g->dst_Point.Get(), n * sizeof(MATH_tdst_Vector));
        d->ul_PassFlags |= DISP_C_Pass_Skinned;
        d->pst_CurrentPoints = w->ast_SkinPoints;
    }
    return w->ast_SkinPoints;
}

// Snap vertices.

void MDF_SnapVertices_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    // When copied from a source, the new data needs its own pair array, because Destroy frees the
    // array of each modifier. If the copy yields no array, the count drops to 0 so that the loops
    // over pairs never touch a null pointer.
    auto* s = MDF_NewData<MDF_tdst_SnapVertices>(source, {});
    if (source)
    {
        const auto* from = static_cast<const MDF_tdst_SnapVertices*>(source);
        s->dst_Pairs = MDF_CopyArray(from->dst_Pairs, s->ul_NbPairs);
        if (!s->dst_Pairs)
            s->ul_NbPairs = 0;
    }
    modifier->p_Data = s;
}

void MDF_SnapVertices_Destroy(MDF_tdst_Modifier* modifier)
{
    auto* s = static_cast<MDF_tdst_SnapVertices*>(modifier->p_Data);
    // The pairs must go first, since the pointer to them lives in the data freed next.
    if (s && s->ul_NbPairs && s->dst_Pairs)
        nok::Free(s->dst_Pairs);
    MDF_FreeDataAndClear(modifier);
}

// Returns the number of bytes read, or 0 when the block claims more pairs than the cursor still
// holds.
uint32_t MDF_SnapVertices_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* s = static_cast<MDF_tdst_SnapVertices*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Long(cursor, LOA_ReadFlag_EditorOnly);
    const uint32_t key = LOA_Cursor_Long(cursor);
    const uint32_t count = LOA_Cursor_Long(cursor);
    // Each pair takes two 32-bit words. The product is made in 64 bits: 0x20000000 pairs times 8
    // would wrap to 0 in 32 bits and pass the check.
    if (!LOA_Cursor_Has(cursor, 8ull * count))
        return 0;
    // A key of all ones leaves the source as it was. A key that the big file does not hold clears
    // it, and any other key is registered to be resolved into the slot.
    if (key != 0xFFFFFFFFu)
    {
        if (BIG_KeyToPos(key) == BIG_NoPosition)
            s->pst_Source = nullptr;
        else
            OBJ_ReferObjectKey(key, LOA_SlotOf(&s->pst_Source));
    }
    // Loading over existing data replaces the pairs, so the old array is freed before its pointer
    // is overwritten.
    if (s->ul_NbPairs && s->dst_Pairs)
        nok::Free(s->dst_Pairs);
    s->ul_NbPairs = count;
    s->dst_Pairs =
        count ? static_cast<MDF_tdst_SnapVertex*>(MDF_p_AllocZero(count * sizeof(MDF_tdst_SnapVertex))) : nullptr;
    for (uint32_t i = 0; i < count; i++)
    {
        s->dst_Pairs[i].ul_Own = LOA_Cursor_Long(cursor);
        s->dst_Pairs[i].ul_Source = LOA_Cursor_Long(cursor);
    }
    return before - LOA_Cursor_Left(cursor);
}

// Moves each own vertex onto its source vertex. The source point goes to the world through the
// source's matrix, then into the drawn object's space. With both unrotated and unscaled, a source
// point at world x 12 and a drawn object at x 10 give a local x of 2.
void MDF_SnapVertices_Apply(MDF_tdst_Modifier* modifier, void* geometry)
{
    auto* s = static_cast<MDF_tdst_SnapVertices*>(modifier->p_Data);
    auto* g = static_cast<GEO_tdst_Object*>(geometry);
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const OBJ_tdst_GameObject* source = s ? s->pst_Source.Get() : nullptr;
    const GEO_tdst_Object* sg = GeometryOf(source);
    const auto* drawn = d ? static_cast<const OBJ_tdst_GameObject*>(d->pst_CurrentGameObject.Get()) : nullptr;
    // Without a source geometry or a drawn object there is nothing to snap to.
    if (!sg || !drawn || !PointCount(g))
        return;
    MATH_tdst_Matrix inverse;
    MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(drawn));
    const MATH_tdst_Matrix* sm = OBJ_pst_GetGlobalMatrix(source);
    MATH_tdst_Vector* own = g->dst_Point.Get();
    // Once the pass is skinned the work buffer is what gets drawn, so the result must go there.
    // Otherwise the geometry's own points are changed, and Unapply has to put them back.
    MATH_tdst_Vector* dst = (d->ul_PassFlags & DISP_C_Pass_Skinned) ? DISP_pst_Work(d)->ast_SkinPoints : own;
    const uint32_t n = PointCount(g), sn = PointCount(sg);
    for (uint32_t i = 0; i < s->ul_NbPairs; i++)
    {
        MDF_tdst_SnapVertex& pair = s->dst_Pairs[i];
        // Indices from the file that lie outside either mesh skip their pair.
        if (pair.ul_Own >= n || pair.ul_Source >= sn)
            continue;
        // The geometry's own point is saved in both cases, even when only the work buffer is
        // written. Unapply can then restore it without knowing which of the two was used.
        pair.st_Saved = own[pair.ul_Own];
        MATH_tdst_Vector world;
        MATH_TransformPoint(&world, sm, &sg->dst_Point.Get()[pair.ul_Source]);
        MATH_TransformPoint(&dst[pair.ul_Own], &inverse, &world);
    }
}

// Must follow Apply on the same geometry, since it writes back what Apply saved in the pairs.
void MDF_SnapVertices_Unapply(MDF_tdst_Modifier* modifier, void* geometry)
{
    auto* s = static_cast<MDF_tdst_SnapVertices*>(modifier->p_Data);
    auto* g = static_cast<GEO_tdst_Object*>(geometry);
    const uint32_t n = PointCount(g);
    if (!s || !n || !GeometryOf(s->pst_Source.Get()))
        return;
    const uint32_t sn = PointCount(GeometryOf(s->pst_Source.Get()));
    // Uses the same two limits as Apply: a pair skipped there saved nothing, so writing it back
    // would put a stale position into the mesh.
    for (uint32_t i = 0; i < s->ul_NbPairs; i++)
        if (s->dst_Pairs[i].ul_Own < n && s->dst_Pairs[i].ul_Source < sn)
            g->dst_Point.Get()[s->dst_Pairs[i].ul_Own] = s->dst_Pairs[i].st_Saved;
}

// Vertex wave.

void MDF_VertexWave_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    // The defaults are no flags, phase 0, amplitude 1, frequency 1, speed 0.1 and all points. With
    // no axis flag set, Apply advances the phase but moves no point.
    modifier->p_Data = MDF_NewData<MDF_tdst_VertexWave>(source, {0, 0.0f, 1.0f, 1.0f, 0.1f, -1});
}

uint32_t MDF_VertexWave_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* w = static_cast<MDF_tdst_VertexWave*>(modifier->p_Data);
    // Taken before the first read, so that the difference at the end is the number of bytes used,
    // the size word included.
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t size = LOA_Cursor_Long(cursor);
    w->ul_Flags = LOA_Cursor_Long(cursor);
    w->f_Phase = LOA_Cursor_Float(cursor);
    w->f_Amplitude = LOA_Cursor_Float(cursor);
    w->f_Frequency = LOA_Cursor_Float(cursor);
    w->f_Speed = LOA_Cursor_Float(cursor);
    const int32_t element = static_cast<int32_t>(LOA_Cursor_Long(cursor));
    // Older blocks had no element restriction.
    w->l_ElementMaterial = size <= 24 ? -1 : element;
    return before - LOA_Cursor_Left(cursor);
}

void MDF_VertexWave_Apply(MDF_tdst_Modifier* modifier, void* geometry)
{
    auto* w = static_cast<MDF_tdst_VertexWave*>(modifier->p_Data);
    auto* g = static_cast<GEO_tdst_Object*>(geometry);
    if (!w)
        return;
    // The phase moves on before any early return, so the wave keeps its time even when the points
    // cannot be deformed. At speed 0.1 it grows by 3 radians a second, or 0.06 in a frame of 0.02
    // s. A negative speed runs it backwards, hence the wrap at both ends.
    float phase = w->f_Phase + w->f_Speed * 30.0f * g_PCClock.m_f_FrameSeconds;
    if (phase > c_f_TwoPi)
        phase -= c_f_TwoPi;
    else if (phase < 0.0f)
        phase += c_f_TwoPi;
    w->f_Phase = phase;
    MATH_tdst_Vector* p = MDF_WorkPoints(g);
    if (!p)
        return;
    // Only one axis is used: x wins over y, and y over z. The value 3 means that none is set.
    const uint32_t axisFlag = w->ul_Flags & 0x1 ? 0 : (w->ul_Flags & 0x2 ? 1 : (w->ul_Flags & 0x4 ? 2 : 3));
    if (axisFlag == 3)
        return;
    uint32_t begin, end;
    WaveRange(w, g, &begin, &end);
    // Not null here, because MDF_WorkPoints returns points only when there is current display
    // data.
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const uint32_t* colours =
        ColourWeights(w, static_cast<const OBJ_tdst_GameObject*>(d->pst_CurrentGameObject.Get()), end);
    const float k = w->f_Frequency;
    // The two axes other than the wave's, in the order the rows use them.
    const uint32_t o1 = axisFlag == 0 ? 1 : 0;
    const uint32_t o2 = axisFlag == 2 ? 1 : 2;
    if (!(w->ul_Flags & MDF_C_Wave_Cross))
    {
        // The sine on one side axis and the cosine on the other turn each point around a circle of
        // radius a, and the angle grows along the wave's axis, so a straight strip becomes a
        // moving spiral. The coordinate along the axis is not changed, so t is the same for both
        // rows.
        ForRange(p, begin, end, colours, w,
                 [&](MATH_tdst_Vector& v, float a)
                 {
                     const float t = k * Along(v, axisFlag) + phase;
                     AlongRef(v, o1) += a * MTH_FastSin(t);
                     AlongRef(v, o2) += a * MTH_FastCos(t);
                 });
        return;
    }
    // Colour weights need an amplitude for each point, so a weighted z wave takes the general path
    // further down.
    if (axisFlag == 2 && !colours)
    {
        // A standing wave whose height pulses with the phase.
        const float pulse = 2.0f * w->f_Amplitude * MTH_FastSin(phase);
        // Phase 0 leaves the surface flat. At a quarter turn pulse is twice the amplitude, so with
        // amplitude 1 a point where both sines are 1 rises by 4.
        for (uint32_t i = begin; i < end; i++)
            p[i].z += (MTH_FastSin(k * p[i].x) + MTH_FastSin(k * p[i].y)) * pulse;
        return;
    }
    // Two travelling waves, one along each of the other axes, are added up on the chosen axis, so
    // a point moves by at most twice its amplitude. Only the chosen axis is written, so the second
    // row reads coordinates that the first has not touched.
    ForRange(p, begin, end, colours, w,
             [&](MATH_tdst_Vector& v, float a)
             {
                 AlongRef(v, axisFlag) += a * MTH_FastSin(k * Along(v, o1) + phase);
                 AlongRef(v, axisFlag) += a * MTH_FastSin(k * Along(v, o2) + phase);
             });
}

// Mirror.

void MDF_Mirror_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    // Mirrors along x through the origin by default.
    modifier->p_Data = MDF_NewData<MDF_tdst_Mirror>(source, {1, 0.0f});
}

uint32_t MDF_Mirror_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* m = static_cast<MDF_tdst_Mirror*>(modifier->p_Data);
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Long(cursor, LOA_ReadFlag_EditorOnly);
    m->ul_Axis = LOA_Cursor_Long(cursor);
    m->f_Offset = LOA_Cursor_Float(cursor);
    return before - LOA_Cursor_Left(cursor);
}

// Reflects the points in the work buffer across the plane where the chosen coordinate equals the
// offset. With an offset of 1, a coordinate of 3 becomes 2 - 3 = -1, as far from the plane on the
// other side.
void MDF_Mirror_Apply(MDF_tdst_Modifier* modifier, void* geometry)
{
    auto* m = static_cast<MDF_tdst_Mirror*>(modifier->p_Data);
    auto* g = static_cast<GEO_tdst_Object*>(geometry);
    MATH_tdst_Vector* p = m ? MDF_WorkPoints(g) : nullptr;
    if (!p)
        return;
    const uint32_t axis = MirrorAxis(m);
    const float twice = 2.0f * m->f_Offset;
    for (uint32_t i = 0, n = PointCount(g); i < n; i++)
        AlongRef(p[i], axis) = twice - AlongRef(p[i], axis);
    // The points were changed in the buffer only, but the normals are flipped in the geometry
    // itself, which is why this modifier needs an Unapply.
    NegateNormals(m, g);
}

// Flips the normals back. The points need nothing, since Apply left the geometry's own ones
// untouched. The test has to agree with the one MDF_WorkPoints made in Apply, or normals would be
// flipped that never were before.
void MDF_Mirror_Unapply(MDF_tdst_Modifier* modifier, void* geometry)
{
    auto* m = static_cast<MDF_tdst_Mirror*>(modifier->p_Data);
    // A geometry the buffer could not hold was not mirrored.
    if (m && WorkFits(static_cast<GEO_tdst_Object*>(geometry)))
        NegateNormals(m, static_cast<GEO_tdst_Object*>(geometry));
}
