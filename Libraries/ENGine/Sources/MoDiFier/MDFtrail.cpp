// Trail: a ring of samples per segment, taken and drawn in the display hook
// of the frames in which the owner registered it.
#include "MDFtrail.h"

#include <initializer_list>

#include "DISdata.h"
#include "DISwork.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MATerial/MATdraw.h"
#include "MDFarrays.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "VISstruct.h"

// One list shared by all trails: MDF_Trail_Apply registers a trail in it, and MDF_Trail_DrawAll
// draws the registered ones and empties it. It also holds the one geometry and vertex buffer that
// the ribbons are drawn through, so only one ribbon can be in work at a time.
MDF_tdst_TrailFrameList MDF_gst_TrailFrameList;

namespace
{
using namespace mdfv;

constexpr uint32_t c_ul_Ring = MDF_C_TrailSamples;
// Loaded into the sample timer, this exceeds any ordinary interval, so the next draw takes a new
// sample instead of replacing the newest.
constexpr float c_f_TakeNow = 1e13f;

MDF_tdst_Trail* Data(const MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_Trail*>(modifier->p_Data);
}

// The segments' rings lie one after another in one allocation: with 8 samples to a ring, segment 2
// starts at sample 16.
MDF_tdst_TrailSample* Block(const MDF_tdst_Trail* t, uint32_t segment)
{
    return t->dst_Ring + segment * c_ul_Ring;
}

// Clearing both pointers lets Load call this on a trail without arrays and lets Destroy follow a
// Load that failed.
void FreeArrays(MDF_tdst_Trail* t)
{
    if (t->dst_Segments)
        nok::Free(t->dst_Segments);
    if (t->dst_Ring)
        nok::Free(t->dst_Ring);
    t->dst_Segments = nullptr;
    t->dst_Ring = nullptr;
}

} // namespace

// Gives the additional matrix in the owner's frame. A missing owner, flag or array, or an index
// past the count, gives identity, which places the point at the owner's origin.
MATH_tdst_Matrix MDF_AdditionalMatrix(OBJ_tdst_GameObject* owner, uint32_t index)
{
    MATH_tdst_Matrix q{};
    MTX_SetIdentity(&q);
    const OBJ_tdst_AddMatrices* am =
        owner && (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) && owner->pst_Base
            ? owner->pst_Base->pst_AddMatrices.Get()
            : nullptr;
    if (!am || !am->p_Array || index >= am->ul_Count)
        return q;
    // The flag decides what the array holds: whole matrices, or entries that point to an object or
    // a matrix. Indexing it as the wrong type would use the wrong element size.
    if (!(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer))
        return reinterpret_cast<const MATH_tdst_Matrix*>(am->p_Array.Get())[index];
    const OBJ_tdst_AddPosition& e = reinterpret_cast<const OBJ_tdst_AddPosition*>(am->p_Array.Get())[index];
    const OBJ_tdst_GameObject* o = e.pst_Object.Get();
    // The entry's own matrix is taken unless its object has pointer entries too; in that case the
    // place is worked out from the two objects' global matrices.
    if (e.pst_Matrix && !(o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer)))
        return *e.pst_Matrix;
    if (o)
    {
        // Taking the owner's global matrix out again expresses the other object in the owner's
        // frame, which MDF_Trail_SegmentPoint needs because it applies the owner's global matrix
        // afterwards.
        MATH_tdst_Matrix inverse{};
        MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(owner));
        MATH_MulMatrix(&q, OBJ_pst_GetGlobalMatrix(o), &inverse);
    }
    return q;
}

namespace
{

MATH_tdst_Vector Mid(const MDF_tdst_TrailSample& s)
{
    return Mul(Add(s.st_A, s.st_B), 0.5f);
}

// The ring made camera-facing: each sample's edge crosses the view axis
// and the way the ribbon runs there.
void FaceCamera(MDF_tdst_Trail* t, MDF_tdst_TrailSample* ring, float width, const MATH_tdst_Vector& view)
{
    // The path points are copied out before any sample is rewritten, since each direction below
    // needs a neighbour's point and the loop overwrites the samples in place.
    MATH_tdst_Vector p[c_ul_Ring];
    for (uint32_t i = 0; i < c_ul_Ring; i++)
        p[i] = (t->ul_Flags & MDF_C_Trail_Centred) ? Mid(ring[i]) : ring[i].st_A;
    for (uint32_t i = 0; i < c_ul_Ring; i++)
    {
        const uint32_t before = (i + c_ul_Ring - 1) % c_ul_Ring, after = (i + 1) % c_ul_Ring;
        // The head is the oldest sample here, and the one before it in the ring is the newest, at
        // the other end of the ribbon. It therefore uses the direction to its successor, while the
        // rest look back to their predecessor.
        const MATH_tdst_Vector run = i == t->ul_Head ? Sub(p[after], p[i]) : Sub(p[i], p[before]);
        const MATH_tdst_Vector side = Unit(Cross(view, run));
        if (t->ul_Flags & MDF_C_Trail_Centred)
            ring[i] = {Sub(p[i], Mul(side, width * 0.5f)), Add(p[i], Mul(side, width * 0.5f))};
        else
            ring[i] = {p[i], Add(p[i], Mul(side, width))};
    }
}

void MDF_Trail_SmoothPoint(MATH_tdst_Vector* p, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float factor)
{
    *p = Add(*p, Mul(Sub(Mul(Add(a, b), 0.5f), *p), factor));
}

// One round on the closed ring of 32 samples: midpoints at step / 2 between
// the samples `step` apart, then each of those moved halfway toward its new
// neighbours.
void MDF_Trail_Subdivide(MDF_tdst_TrailSample* s, uint32_t step)
{
    // Step must be even and divide n. With step 4 the first loop writes 2, 6, ... 30, where 30
    // lies between 28 and 0. The second loop then moves sample 0 using 30 and 2, so all the
    // midpoints have to exist before it starts.
    const uint32_t n = MDF_C_TrailSmoothSamples, half = step / 2;
    for (uint32_t i = 0; i < n; i += step)
    {
        const MDF_tdst_TrailSample& a = s[i];
        const MDF_tdst_TrailSample& b = s[(i + step) % n];
        s[i + half] = {Mul(Add(a.st_A, b.st_A), 0.5f), Mul(Add(a.st_B, b.st_B), 0.5f)};
    }
    for (uint32_t i = 0; i < n; i += step)
    {
        const MDF_tdst_TrailSample& l = s[(i + n - half) % n];
        const MDF_tdst_TrailSample& r = s[i + half];
        MDF_Trail_SmoothPoint(&s[i].st_A, l.st_A, r.st_A, 0.5f);
        MDF_Trail_SmoothPoint(&s[i].st_B, l.st_B, r.st_B, 0.5f);
    }
}

// Draws one segment's ribbon of `samples` samples whose oldest is `oldest`.
void DrawRibbon(MDF_tdst_Trail* t, MATH_tdst_Vector* vertices, uint32_t samples, uint32_t oldest)
{
    MDF_tdst_TrailFrameList& list = MDF_gst_TrailFrameList;
    GEO_tdst_Object* g = list.pst_Geometry;
    GEO_tdst_Element& e = g->dst_Element[0];
    // Scaled so that the newest real sample gets exactly 1. With a ring of 8, 8 samples give 1/7
    // and the newest is k = 7; 32 samples give 1/28 and the newest is k = 28. The samples after
    // that belong to the seam and are not drawn.
    const float step = 1.0f / float(samples - samples / c_ul_Ring);
    g->l_NbPoints = int32_t(2 * samples);
    // The vertices are borrowed for the draw. Each sample supplies two in a row, so sample s owns
    // vertices 2s and 2s + 1, which the UV and triangle indices below count on.
    g->dst_Point = vertices;
    DISP_gpst_Current->pst_CurrentPoints = vertices;
    const bool swap = (t->ul_Flags & MDF_C_Trail_SwapUV) != 0;
    for (uint32_t k = 0; k < samples; k++)
    {
        const uint32_t s = (oldest + k) % samples;
        const float v = float(k) * step;
        g->dst_UV[2 * s] = swap ? GEO_tdst_UV{v, 0.0f} : GEO_tdst_UV{0.0f, v};
        g->dst_UV[2 * s + 1] = swap ? GEO_tdst_UV{v, 1.0f} : GEO_tdst_UV{1.0f, v};
    }
    // The seam from the newest ring sample back to the oldest stays open:
    // the pairs from the sample one ring step before the oldest.
    const uint32_t gap = samples / c_ul_Ring;
    // With a ring of 8 and the oldest at 3, the gap is 1 and only pair 2 to 3 is left out, giving
    // 14 triangles. Smoothed to 32 samples the oldest is at 12 and the gap is 4, so pairs 8 to 11
    // are left out, giving 56.
    const uint32_t seamStart = (oldest + samples - gap) % samples;
    uint32_t count = 0;
    for (uint32_t k = 0; k < samples; k++)
    {
        if ((k + samples - seamStart) % samples < gap)
            continue;
        const uint16_t m = uint16_t(2 * ((k + 1) % samples)), p = uint16_t(2 * k);
        e.dst_Triangles[count++] = {{m, uint16_t(m + 1), uint16_t(p + 1)}, {m, uint16_t(m + 1), uint16_t(p + 1)}, 0};
        e.dst_Triangles[count++] = {{m, uint16_t(p + 1), p}, {m, uint16_t(p + 1), p}, 0};
    }
    e.l_NbTriangles = int32_t(count);
    MTL_DrawElement(g, t->pst_Material.Get(), &e);
}

// Drops whatever was pushed and makes slot 0 the top again. The matrix in that slot is kept as it
// is, not set to identity.
void ResetStack(DISP_tdst_DisplayData* d)
{
    MSTK_tdst_MatrixStack* stack = &d->st_MatrixStack;
    stack->uw_Depth = 0;
    stack->pst_Top = &stack->ast_Stack[0];
}
} // namespace

void MDF_Trail_InitShared()
{
    MDF_tdst_TrailFrameList& list = MDF_gst_TrailFrameList;
    // Each trail's Create comes through here, but only the first one builds the geometry; later
    // trails share it.
    if (list.pst_Geometry)
        return;
    // One UV a vertex: the triangles' UV indices are their vertex indices.
    GEO_tdst_Object* g = GEO_Create(2 * MDF_C_TrailSmoothSamples, 2 * MDF_C_TrailSmoothSamples, 1, 0);
    // The count is set first because GEO_AllocTriangles is given the element alone. Two triangles
    // for each smoothed sample is an upper bound, as the open seam uses fewer.
    g->dst_Element[0].l_NbTriangles = 2 * MDF_C_TrailSmoothSamples;
    GEO_AllocTriangles(&g->dst_Element[0]);
    // The points are those of the ribbon being drawn.
    nok::Free(g->dst_Point.Get());
    // From here on dst_Point refers to memory the geometry does not own, either this shared buffer
    // or a trail's ring, so it must not be freed through the geometry.
    g->dst_Point = list.ast_Vertices;
    list.pst_Geometry = g;
}

void MDF_Trail_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    MDF_Trail_InitShared();
    MDF_tdst_Trail defaults{};
    defaults.ul_MaterialKey = 0xFFFFFFFFu;
    MDF_tdst_Trail* t = MDF_NewData(source, defaults);
    modifier->p_Data = t;
    t->pst_Owner = owner;
    if (!source)
    {
        modifier->ul_Flags = MDF_C_Flag_DisplayPass;
        return;
    }
    t->dst_Segments = nullptr;
    t->dst_Ring = nullptr;
    const auto* s = static_cast<const MDF_tdst_Trail*>(source);
    // The arrays are duplicated and not shared, because MDF_Trail_Destroy frees them for each
    // trail. The rings are copied with their samples, segments times ring length in all.
    t->dst_Segments = MDF_CopyArray(s->dst_Segments, s->ul_NumSegments);
    t->dst_Ring = MDF_CopyArray(s->dst_Ring, s->ul_NumSegments * c_ul_Ring);
}

void MDF_Trail_Destroy(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_Trail* t = Data(modifier);
    if (!t)
        return;
    // A trail may be destroyed between its Apply and the draw. Its slots are emptied so that
    // MDF_Trail_DrawAll, which passes over null, does not reach freed memory.
    for (MDF_tdst_Trail*& slot : MDF_gst_TrailFrameList.apst_Trails)
        if (slot == t)
            slot = nullptr;
    FreeArrays(t);
    MDF_FreeDataAndClear(modifier);
}

uint32_t MDF_Trail_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_Trail* t = Data(modifier);
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Skip(cursor, 4, LOA_ReadFlag_EditorOnly);
    const uint32_t version = LOA_Cursor_Long(cursor);
    // MaterialAsked is state of the running trail: the bit in the stream is ignored, and the flag
    // is set further down only when there is no material to load.
    const uint32_t flags = LOA_Cursor_Long(cursor) & ~MDF_C_Trail_MaterialAsked;
    const uint32_t n = LOA_Cursor_Long(cursor);
    // The count is checked against the bytes left before anything is made.
    if (cursor->b_Short || !LOA_Cursor_Has(cursor, uint64_t(n) * 8))
        return MDF_RefuseBlock(cursor);
    FreeArrays(t);
    t->ul_Flags = flags;
    t->ul_NumSegments = n;
    if (n)
    {
        t->dst_Segments = static_cast<MDF_tdst_TrailSegment*>(MDF_p_AllocZero(n * 8));
        t->dst_Ring =
            static_cast<MDF_tdst_TrailSample*>(MDF_p_AllocZero(n * c_ul_Ring * uint32_t(sizeof(MDF_tdst_TrailSample))));
    }
    for (uint32_t i = 0; i < n; i++)
    {
        t->dst_Segments[i].ul_Matrix = LOA_Cursor_Long(cursor);
        t->dst_Segments[i].f_Width = LOA_Cursor_Float(cursor);
    }
    t->ul_MaterialKey = LOA_Cursor_Long(cursor);
    // Each version adds fields at the end of the block, and a field the version lacks gets 0. An
    // interval of 0 means a new sample each frame, since the timer is then never below it. The
    // word added by version 3 is read only to keep the cursor in step.
    t->ul_PointMode = version >= 1 ? LOA_Cursor_Long(cursor) : 0;
    t->f_SampleInterval = version >= 2 ? LOA_Cursor_Float(cursor) : 0.0f;
    if (version >= 3)
        LOA_Cursor_Long(cursor);
    t->st_PointOffset = {0.0f, 0.0f, 0.0f};
    if (version >= 4)
        LOA_Cursor_Vector(cursor, &t->st_PointOffset);
    t->pst_Owner = modifier->pst_Owner;
    t->ul_Head = 0;
    t->ul_FrameStamp = 0;
    t->pst_Material = nullptr;
    // The arrays made above stay with the trail: MDF_LoadModifierList destroys the modifier when
    // the cursor is short, and that frees them.
    if (cursor->b_Short)
        return 0;
    // Both 0 and 0xFFFFFFFF mean that there is no material key, so no file is asked for and
    // pst_Material stays null.
    if (t->ul_MaterialKey == 0 || t->ul_MaterialKey == 0xFFFFFFFFu)
        t->ul_Flags |= MDF_C_Trail_MaterialAsked;
    else
        LOA_MakeFileRef(t->ul_MaterialKey, LOA_SlotOf(&t->pst_Material), GOBJ_LoadCallback, 1);
    return before - LOA_Cursor_Left(cursor);
}

// Only registers the trail for this frame; sampling and drawing wait for MDF_Trail_DrawAll. The
// modulo keeps the write inside the array once ul_Count has stopped at its limit, slot 0 then
// being the one replaced.
void MDF_Trail_Apply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_TrailFrameList& list = MDF_gst_TrailFrameList;
    list.apst_Trails[list.ul_Count % MDF_C_TrailFrameSlots] = Data(modifier);
    if (list.ul_Count < MDF_C_TrailFrameSlots)
        list.ul_Count++;
}

// A null material falls back on the one of the owner's visual, provided the owner has the Visu
// flag. Without either, nothing is marked.
void MDF_MarkMaterialTextures(GOBJ_tdst_Object* material, OBJ_tdst_GameObject* owner, uint8_t* textureMap)
{
    GOBJ_tdst_Object* m = material;
    if (!m && owner && (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu))
        if (const VIS_tdst_Visual* v = OBJ_pst_GetVisual(owner))
            m = v->pst_Material.Get();
    if (m && m->pst_Type && m->pst_Type->pfn_MarkTextures)
        m->pst_Type->pfn_MarkTextures(m, textureMap, m);
}

void MDF_Trail_CollectTextures(MDF_tdst_Modifier* modifier, uint8_t* textureMap)
{
    if (const MDF_tdst_Trail* t = Data(modifier))
        MDF_MarkMaterialTextures(t->pst_Material.Get(), t->pst_Owner, textureMap);
}

// Finds a segment's point in world space and the direction its width runs in. Modes 0, 1 and 2
// take the matrix's Z, Y or X axis directly. Modes 6, 5 and 4 take the same axes, and mode 3 the
// view axis, but cross them with the movement since *d, so the edge stands at right angles to the
// path.
void MDF_Trail_SegmentPoint(OBJ_tdst_GameObject* owner, uint32_t index, const MATH_tdst_Vector* d,
                            const MATH_tdst_Vector* offset, uint32_t mode, MATH_tdst_Vector* point,
                            MATH_tdst_Vector* edge)
{
    const MATH_tdst_Matrix q = MDF_AdditionalMatrix(owner, index);
    const MATH_tdst_Matrix* global = OBJ_pst_GetGlobalMatrix(owner);
    const MATH_tdst_Vector local = Add(q.st_T, *offset);
    MATH_TransformPoint(point, global, &local);
    MATH_tdst_Vector a;
    if (mode == 3)
    {
        const MATH_tdst_Matrix& view = DISP_gpst_Current->st_Camera.st_ViewMatrix;
        a = V(view.st_X.z, view.st_Y.z, view.st_Z.z);
    }
    else
    {
        a = (mode == 0 || mode == 6) ? q.st_Z : (mode == 1 || mode == 5) ? q.st_Y : q.st_X;
        MATH_TransformVector(&a, global, &a);
    }
    *edge = (mode >= 3 && mode <= 6) ? Unit(Cross(a, Sub(*point, *d))) : a;
}

void MDF_Trail_Draw(MDF_tdst_Trail* t)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!t || !t->ul_NumSegments || !t->dst_Ring || !d || !t->pst_Owner)
        return;
    d->pst_CurrentGameObject = nullptr;
    const uint32_t counter = MDF_gst_TrailFrameList.ul_Counter;
    // MDF_Trail_DrawAll raises the counter before drawing and stamps the trail afterwards. At
    // counter 12 a stamp of 11 means it was drawn last frame and continues; a stamp of 10 means it
    // missed one and starts afresh.
    const bool restart = t->ul_FrameStamp != counter - 1;
    if (restart)
    {
        t->ul_Head = 0;
        t->f_SampleTimer = c_f_TakeNow;
    }
    t->f_SampleTimer += g_PCClock.m_f_FrameSeconds;
    // With an interval of 0.05 s and frames of 0.02 s, the timer reads 0.02 and 0.04, and the
    // newest sample is rewritten so the ribbon's end stays with the owner. At 0.06 it returns to 0
    // and the head stays put, so the oldest sample is given up for a new one.
    if (t->f_SampleTimer < t->f_SampleInterval)
        t->ul_Head = (t->ul_Head + c_ul_Ring - 1) % c_ul_Ring; // this frame's sample replaces the newest
    else
        t->f_SampleTimer = 0.0f;

    for (uint32_t seg = t->ul_NumSegments; seg-- > 0;)
    {
        MDF_tdst_TrailSample* ring = Block(t, seg);
        const MDF_tdst_TrailSample& prev = ring[(t->ul_Head + c_ul_Ring - 1) % c_ul_Ring];
        const float w = t->dst_Segments[seg].f_Width;
        const bool mid = t->ul_PointMode == 3 || (t->ul_Flags & MDF_C_Trail_Centred);
        const MATH_tdst_Vector ref = mid ? Mid(prev) : prev.st_A;
        MATH_tdst_Vector pc, u;
        MDF_Trail_SegmentPoint(t->pst_Owner, t->dst_Segments[seg].ul_Matrix, &ref, &t->st_PointOffset, t->ul_PointMode,
                               &pc, &u);
        MDF_tdst_TrailSample& fresh = ring[t->ul_Head];
        // Mode 3 stores the bare point in both edges; FaceCamera gives it its width once the whole
        // ring is known.
        if (t->ul_PointMode == 3)
            fresh = {pc, pc};
        else if (t->ul_Flags & MDF_C_Trail_Centred)
            fresh = {Sub(pc, Mul(u, w * 0.5f)), Add(pc, Mul(u, w * 0.5f))};
        else
            fresh = {pc, Add(pc, Mul(u, w))};
    }
    // After this step the head names the oldest sample, which FaceCamera and DrawRibbon both rely
    // on.
    t->ul_Head = (t->ul_Head + 1) % c_ul_Ring;
    if (restart)
    {
        // The ribbon starts again from one point: each segment's block is
        // filled with its own fresh sample.
        t->ul_Head = 0;
        // With the timer full again, the next frame adds a second sample instead of replacing the
        // only one.
        t->f_SampleTimer = c_f_TakeNow;
        for (uint32_t seg = 0; seg < t->ul_NumSegments; seg++)
            for (uint32_t i = 1; i < c_ul_Ring; i++)
                Block(t, seg)[i] = Block(t, seg)[0];
    }
    // Runs over the whole ring each frame, as older edges must turn with the camera too. Repeating
    // it does not shift the path: the path point is still st_A, or the middle of both edges when
    // centred, after the width has been added.
    if (t->ul_PointMode == 3)
        for (uint32_t seg = 0; seg < t->ul_NumSegments; seg++)
            FaceCamera(t, Block(t, seg), t->dst_Segments[seg].f_Width, d->st_Camera.st_Matrix.st_Z);

    ResetStack(d);
    MSTK_tdst_MatrixStack* stack = &d->st_MatrixStack;
    if (!(t->ul_Flags & MDF_C_Trail_NoOwnerMatrix))
        MSTK_PushMultiply(stack, OBJ_pst_GetGlobalMatrix(t->pst_Owner));
    d->pst_CurrentMatrix = stack->pst_Top;
    d->st_Driver.pfnl_SetWorldMatrix(stack->pst_Top.Get());

    MDF_tdst_TrailFrameList& list = MDF_gst_TrailFrameList;
    for (uint32_t seg = t->ul_NumSegments; seg-- > 0;)
    {
        MDF_tdst_TrailSample* ring = Block(t, seg);
        if (!(t->ul_Flags & MDF_C_Trail_Smooth))
        {
            // The ring itself serves as the vertex array, which relies on a sample being its two
            // edge vectors, st_A then st_B, with nothing between them.
            DrawRibbon(t, &ring[0].st_A, c_ul_Ring, t->ul_Head);
            continue;
        }
        // Smoothing works in the shared buffer, so the ring keeps its samples as taken and the
        // smoothing does not build up from frame to frame.
        auto* s = reinterpret_cast<MDF_tdst_TrailSample*>(list.ast_Vertices);
        std::memset(s, 0, sizeof list.ast_Vertices);
        const uint32_t spread = MDF_C_TrailSmoothSamples / c_ul_Ring;
        for (uint32_t i = 0; i < c_ul_Ring; i++)
            s[i * spread] = ring[i];
        const uint32_t oldest = t->ul_Head, newest = (t->ul_Head + c_ul_Ring - 1) % c_ul_Ring;
        // With a ring of 8, the samples sit 4 apart in the 32. Step 4 fills the places halfway
        // between them and step 2 the odd ones. Each round treats the ring as closed and pulls
        // oldest and newest toward each other, so both are put back before the next round builds
        // on them.
        for (uint32_t step : {4u, 2u})
        {
            MDF_Trail_Subdivide(s, step);
            // The ends of the ribbon stay where they were sampled.
            s[oldest * spread] = ring[oldest];
            s[newest * spread] = ring[newest];
        }
        DrawRibbon(t, list.ast_Vertices, MDF_C_TrailSmoothSamples, oldest * spread);
    }
    // An unsmoothed draw leaves dst_Point on a trail's own ring, which may be freed with that
    // trail, so the shared buffer is put back.
    list.pst_Geometry->dst_Point = list.ast_Vertices;
    ResetStack(d);
}

void MDF_Trail_DrawAll()
{
    MDF_tdst_TrailFrameList& list = MDF_gst_TrailFrameList;
    if (DISP_tdst_DisplayData* d = DISP_gpst_Current)
    {
        // DrawRibbon writes one UV for each vertex, so the pass has to read UVs by point. These
        // flags are not restored afterwards.
        d->ul_PassFlags = (d->ul_PassFlags & ~DISP_C_Pass_Skinned) | DISP_C_Pass_UVPerPoint;
        d->ul_CurrentDrawMask |= 0x800;
    }
    // Raised before the first draw, because MDF_Trail_Draw compares a trail's stamp with the
    // counter less one.
    list.ul_Counter++;
    for (uint32_t i = list.ul_Count; i-- > 0;)
    {
        MDF_tdst_Trail* t = list.apst_Trails[i];
        // A trail registered twice in a frame is drawn once, since the first draw sets its stamp.
        // The stamp must be written after the draw, which still needs last frame's value to tell
        // whether the trail continues.
        if (t && t->ul_FrameStamp != list.ul_Counter)
        {
            MDF_Trail_Draw(t);
            t->ul_FrameStamp = list.ul_Counter;
        }
        list.apst_Trails[i] = nullptr;
    }
    // Emptying the list means a trail has to be registered again by its Apply in the next frame;
    // one that is not restarts when it comes back.
    list.ul_Count = 0;
}
