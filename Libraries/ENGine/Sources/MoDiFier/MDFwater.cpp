// Water surfaces: the triangles' subdivision points streamed as sprites in
// batches of 256, spread over four layers.
#include "MDFwater.h"

#include <algorithm>
#include <cmath>

#include "DISdata.h"
#include "DRVservices.h"
#include "GEOstruct.h"
#include "LOAcursor.h"
#include "MATerial/MATdraw.h"
#include "MATerial/MATstruct.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "SORTlist.h"
#include "VISstruct.h"
#include "WORlists.h"
#include "WORnetworks.h"
#include "Win32.h"

namespace
{
using namespace mdfv;

// A full batch of 256 gives each layer 64 points. Entry i of layer j names point 4i + j, so the
// largest, 4 * 63 + 3 = 255, is the last point of the batch.
constexpr uint32_t c_ul_PerLayer = MDF_C_WaterBatch / 4;

// One value more than a batch, because Emit reads entries k and k + 1 for slot k, and slot 255
// needs entry 256. The table is shared by all water modifiers and refilled by each
// MDF_Water_Create; its values run from -0.5 to just under 0.5.
float g_af_Random[MDF_C_WaterBatch + 1];

// The draw in progress: one water draw at a time.
struct DrawState
{
    // MDF_Water_Unapply sets the material, MDF_Water_DrawSprites the water and the geometry;
    // Triangle, MDF_Water_EmitTriangle and Emit then read them from here instead of taking them as
    // arguments.
    MDF_tdst_Water* pst_Water;
    GEO_tdst_Object* pst_Geometry;
    GOBJ_tdst_Object* pst_Material;
    // Filled by MDF_Water_Unapply for a river, before the sprites are drawn;
    // MDF_Water_EmitTriangle takes the corners to world space with the first and back with the
    // second.
    MATH_tdst_Matrix st_ToWorld, st_FromWorld;
    // One subdivision step along each of the two edges that meet at p0, times f_Jitter. They
    // belong to the triangle being emitted and are rewritten for the next one.
    MATH_tdst_Vector st_J1, st_J2;
    MATH_tdst_Vector ast_Points[MDF_C_WaterBatch];
    uint32_t aul_Colours[MDF_C_WaterBatch];
    // Points waiting in the batch, and also the slot that the next Emit writes.
    uint32_t ul_Count;
    GEO_tdst_SpriteElement ast_Layers[4];
    GEO_tdst_StripPoint aast_Entries[4][c_ul_PerLayer];
    // Total over the whole draw. Unlike ul_Count it is not reset by a flush.
    uint32_t ul_Emitted;
} g_st_Draw;

// Counts emitted points, including those whose layer was skipped when the batch was drawn.
uint32_t g_ul_LastPoints = 0;

MDF_tdst_Water* Data(const MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_Water*>(modifier->p_Data);
}

// The sprite element carries floats in integer words, so the bit pattern is copied; a cast would
// turn 0.5 into 0 where 0x3F000000 is wanted.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Draws the batch: layer j takes points j, j + 4, ... of it.
void MDF_Water_FlushSprites(const uint32_t (&counts)[4], bool skipLayer1)
{
    DrawState& s = g_st_Draw;
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!d || !s.ul_Count)
        return;
    // The sprite draw finds positions and colours through the display data, so the batch arrays
    // stand in for the mesh's own during the loop and the old pointers are put back after it.
    const Ptr32<MATH_tdst_Vector> points = d->pst_CurrentPoints;
    const Ptr32<uint32_t> colours = d->pul_SpriteColours;
    d->pst_CurrentPoints = s.ast_Points;
    d->pul_SpriteColours = s.aul_Colours;
    for (uint32_t j = 0; j < 4; j++)
    {
        if (!counts[j] || (skipLayer1 && j == 1))
            continue;
        // The entry tables stay as MDF_Water_DrawSprites built them; a partial batch just uses the
        // first counts[j] entries of each.
        s.ast_Layers[j].l_NbPoints = int32_t(counts[j]);
        MTL_DrawSpriteElement(s.pst_Geometry, s.pst_Material, &s.ast_Layers[j]);
    }
    d->pst_CurrentPoints = points;
    d->pul_SpriteColours = colours;
    // Starting again at slot 0 lets the next batch reuse the same entry tables.
    s.ul_Count = 0;
}

// The jitter is picked by batch slot, not drawn anew, so a point keeps its offset from frame to
// frame while the same triangles come in the same order. With f_Jitter at 1 a point moves at most
// half a subdivision step along each of the two edges.
void Emit(const MATH_tdst_Vector& p, uint32_t colour)
{
    DrawState& s = g_st_Draw;
    const uint32_t k = s.ul_Count;
    s.ast_Points[k] = Add(p, Add(Mul(s.st_J1, g_af_Random[k]), Mul(s.st_J2, g_af_Random[k + 1])));
    s.aul_Colours[k] = colour;
    s.ul_Emitted++;
    // Flushing as soon as the batch is full keeps the next write inside the arrays.
    if (++s.ul_Count == MDF_C_WaterBatch)
    {
        const uint32_t full[4] = {c_ul_PerLayer, c_ul_PerLayer, c_ul_PerLayer, c_ul_PerLayer};
        MDF_Water_FlushSprites(full, false);
    }
}

// Splits each edge into n = 2^b steps and emits the inner lattice points, then the points of the
// edges whose bit is set. The three corners themselves are not emitted. Level 2 gives n = 4: three
// inner points and three on each chosen edge, so at most 12.
void MDF_Water_EmitTriangle(MATH_tdst_Vector p0, MATH_tdst_Vector p1, MATH_tdst_Vector p2, uint32_t c0, uint32_t c1,
                            uint32_t edges)
{
    DrawState& s = g_st_Draw;
    MDF_tdst_Water* w = s.pst_Water;
    if (w->ul_RiverMode)
    {
        MATH_tdst_Vector q[3];
        MATH_TransformPoint(&q[0], &s.st_ToWorld, &p0);
        MATH_TransformPoint(&q[1], &s.st_ToWorld, &p1);
        MATH_TransformPoint(&q[2], &s.st_ToWorld, &p2);
        // The path height is looked up once, at the centre, so the three corners share one base
        // height and differ only by the wave. x and y are kept; the old z is replaced.
        const MATH_tdst_Vector centre = Mul(Add(Add(q[0], q[1]), q[2]), 0.33333334f);
        const float height = MDF_Water_PathHeight(w, &centre) + w->f_Level;
        for (MATH_tdst_Vector& v : q)
            v.z = MTH_FastCos(v.y * w->f_WaveFrequency + w->f_WavePhase) * w->f_WaveAmplitude + height;
        MATH_TransformPoint(&p0, &s.st_FromWorld, &q[0]);
        MATH_TransformPoint(&p1, &s.st_FromWorld, &q[1]);
        MATH_TransformPoint(&p2, &s.st_FromWorld, &q[2]);
    }
    // Without an edge length each triangle gets the full level; otherwise the level grows until
    // the step is short enough.
    int32_t b = w->l_MaxLevel;
    if (w->f_EdgeLength != 0.0f)
    {
        const MATH_tdst_Vector e1 = Sub(p1, p0), e2 = Sub(p2, p0);
        // Works on squared lengths of the shorter edge at p0, so halving the edge divides the
        // value by four. With an edge of 10 and f_EdgeLength 3, 100 falls to 25 and then 6.25,
        // which is below 9: level 2, steps of 2.5.
        float g = std::min(Dot(e1, e1), Dot(e2, e2));
        b = 0;
        while (g > w->f_EdgeLength * w->f_EdgeLength && b < w->l_MaxLevel)
        {
            b++;
            g *= 0.25f;
        }
    }
    // With a single step per edge there are neither inner nor edge points, so a triangle that is
    // already small enough gets no sprites.
    if (b == 0)
        return;
    const int32_t n = 1 << b;
    const float inv = 1.0f / float(n);
    const MATH_tdst_Vector u = Mul(Sub(p1, p0), inv), v = Mul(Sub(p2, p0), inv), e = Mul(Sub(p2, p1), inv);
    s.st_J1 = Mul(u, w->f_Jitter);
    s.st_J2 = Mul(v, w->f_Jitter);
    // The bound k < n - r stops short of the edge from p1 to p2, where r + k equals n; that edge
    // is left to its own loop below.
    for (int32_t r = 1; r < n; r++)
        for (int32_t k = 1; k < n - r; k++)
            Emit(Add(Add(p0, Mul(u, float(r))), Mul(v, float(k))), c0);
    // Bit 0 is the edge p0 to p1, bit 1 p1 to p2, bit 2 p2 to p0.
    for (int32_t k = 1; k < n && (edges & 1); k++)
        Emit(Add(p0, Mul(u, float(k))), c0);
    for (int32_t k = 1; k < n && (edges & 2); k++)
        Emit(Add(p1, Mul(e, float(k))), c1);
    for (int32_t k = 1; k < n && (edges & 4); k++)
        Emit(Add(p0, Mul(v, float(k))), c0);
}

// Fetches the corners, lifts them by f_Level along their normals, shifts them by the offset and
// passes them on with their lit colours. A triangle with an index outside the mesh is dropped.
void Triangle(uint32_t i0, uint32_t i1, uint32_t i2, const MATH_tdst_Vector* offset)
{
    DrawState& s = g_st_Draw;
    const GEO_tdst_Object* g = s.pst_Geometry;
    const uint32_t count = uint32_t(g->l_NbPoints);
    if (i0 >= count || i1 >= count || i2 >= count)
        return;
    // An edge is taken where its indices descend. Two triangles that walk a shared edge in
    // opposite directions thus emit it once: for vertices 3 and 7, the one going 7 to 3 takes it
    // and the one going 3 to 7 leaves it.
    const uint32_t edges = (i0 > i1 ? 1u : 0u) | (i1 > i2 ? 2u : 0u) | (i2 > i0 ? 4u : 0u);
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const uint32_t* lit = d && d->pul_CurrentColours ? d->pul_CurrentColours.Get() : nullptr;
    MATH_tdst_Vector p[3];
    const uint32_t idx[3] = {i0, i1, i2};
    for (int j = 0; j < 3; j++)
    {
        // A mesh without normals gets a zero vector here, so f_Level does not lift it.
        const MATH_tdst_Vector n = g->dst_PointNormal ? g->dst_PointNormal[idx[j]] : V(0.0f, 0.0f, 0.0f);
        p[j] = Add(g->dst_Point[idx[j]], Mul(n, s.pst_Water->f_Level));
        if (offset)
            p[j] = Add(p[j], *offset);
    }
    MDF_Water_EmitTriangle(p[0], p[1], p[2], lit ? lit[i0] : 0xFFFFFFFFu, lit ? lit[i1] : 0xFFFFFFFFu, edges);
}
} // namespace

uint32_t MDF_Water_ul_LastPoints()
{
    return g_ul_LastPoints;
}

void MDF_Water_InitData(MDF_tdst_Water* w)
{
    std::memset(w, 0, sizeof *w);
    // Negative means the path has not been built, which makes the first river draw build it. Zero
    // would mean that it was built and no usable path was found.
    w->l_PathCount = -1;
    w->f_GlobalSize = 0.01f;
    w->f_GlobalRatio = 1.0f;
    w->l_MaxLevel = 2;
    w->ul_ElementMask = 0xFFFFFFFFu;
    w->f_FadeFactor = 1.0f;
    for (MDF_tdst_WaterLayer& l : w->ast_Layers)
        l = {0, 1.0f, 0.0f, 1.0f};
    w->ul_Flags = 1;
    w->f_GrazingTransparency = w->f_SteepTransparency = 1.0f;
    w->af_Spare[0] = w->af_Spare[1] = 1.0f;
}

void MDF_Water_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* w = static_cast<MDF_tdst_Water*>(MDF_p_AllocZero(sizeof(MDF_tdst_Water)));
    modifier->p_Data = w;
    for (uint32_t i = 0; i < MDF_C_WaterBatch; i++)
        g_af_Random[i] = float(host::Rand() & 0xFF) / 256.0f - 0.5f;
    // The partner of the last slot's second read; zero leaves that point without jitter along the
    // second edge.
    g_af_Random[MDF_C_WaterBatch] = 0.0f;
    // The copy takes the whole structure, path points and pointers included, so a copy of a water
    // whose path is already built does not build it again.
    if (source)
        *w = *static_cast<const MDF_tdst_Water*>(source);
    else
        MDF_Water_InitData(w);
}

// Starts from the defaults and then reads the fields that the record's version has, so an older
// record keeps defaults for the rest. Version 2, for example, ends after ul_ElementMask and leaves
// f_Jitter at 0. Returns the bytes consumed, or 0 if the cursor ran short.
uint32_t MDF_Water_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_Water* w = Data(modifier);
    MDF_Water_InitData(w);
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Long(cursor);
    const uint32_t v = LOA_Cursor_Long(cursor);
    w->f_GlobalSize = LOA_Cursor_Float(cursor);
    w->f_GlobalRatio = LOA_Cursor_Float(cursor);
    if (v >= 1)
    {
        w->f_Level = LOA_Cursor_Float(cursor);
        w->f_EdgeLength = LOA_Cursor_Float(cursor);
        w->l_MaxLevel = int32_t(LOA_Cursor_Long(cursor));
    }
    if (v >= 2)
        w->ul_ElementMask = LOA_Cursor_Long(cursor);
    if (v >= 3)
        w->f_Jitter = LOA_Cursor_Float(cursor);
    // The block is copied straight from the cursor's memory, so the room left has to be checked
    // here first.
    if (v >= 4 && LOA_Cursor_Has(cursor, sizeof w->auc_Records))
    {
        std::memcpy(w->auc_Records, cursor->pc_Cur, sizeof w->auc_Records);
        LOA_Cursor_Skip(cursor, sizeof w->auc_Records);
    }
    if (v >= 5)
        for (MDF_tdst_WaterLayer& l : w->ast_Layers)
        {
            l.ul_Material = LOA_Cursor_Long(cursor);
            l.f_Size = LOA_Cursor_Float(cursor);
            l.f_SizeVariation = LOA_Cursor_Float(cursor);
            l.f_Ratio = LOA_Cursor_Float(cursor);
        }
    if (v >= 6)
        w->f_FadeFactor = LOA_Cursor_Float(cursor);
    if (v >= 7)
        w->ul_Flags = LOA_Cursor_Long(cursor);
    if (v >= 8)
        w->f_ViewOffset = LOA_Cursor_Float(cursor);
    if (v >= 9)
    {
        w->f_GrazingTransparency = LOA_Cursor_Float(cursor);
        w->f_SteepTransparency = LOA_Cursor_Float(cursor);
        w->ul_RiverMode = LOA_Cursor_Long(cursor);
        w->f_WaveAmplitude = LOA_Cursor_Float(cursor);
        w->f_WavePhase = LOA_Cursor_Float(cursor);
        w->f_WavePhaseStep = LOA_Cursor_Float(cursor);
        w->f_WaveFrequency = LOA_Cursor_Float(cursor);
    }
    if (v >= 10)
        for (float& f : w->af_Spare)
            f = LOA_Cursor_Float(cursor);
    return cursor->b_Short ? 0 : before - LOA_Cursor_Left(cursor);
}

void MDF_Water_CollectTextures(MDF_tdst_Modifier* modifier, uint8_t* textureMap)
{
    const MDF_tdst_Water* w = Data(modifier);
    const VIS_tdst_Visual* visual = modifier->pst_Owner ? OBJ_pst_GetVisual(modifier->pst_Owner) : nullptr;
    GOBJ_tdst_Object* m = visual ? visual->pst_Material.Get() : nullptr;
    if (!w || !m)
        return;
    auto mark = [&](GOBJ_tdst_Object* x)
    {
        if (x && x->pst_Type && x->pst_Type->pfn_MarkTextures)
            x->pst_Type->pfn_MarkTextures(x, textureMap, x);
    };
    // A plain material is marked whole; of a multi-material just the entries named by the four
    // layers are marked.
    if (GOBJ_ul_GetType(m) != GOBJ_C_Type_MultiMaterial)
    {
        mark(m);
        return;
    }
    const auto* multi = reinterpret_cast<const MTL_tdst_MultiMaterial*>(m);
    // The count is raised to at least 0 before the unsigned comparison; a negative one would
    // otherwise become huge and let any index through.
    for (const MDF_tdst_WaterLayer& l : w->ast_Layers)
        if (multi->dpst_Material && l.ul_Material < uint32_t(std::max(multi->l_NbMaterials, 0)))
            if (MTL_tdst_Material* sub = multi->dpst_Material[l.ul_Material].Get())
                mark(&sub->st_Header);
}

// Stores the network without touching l_PathCount. MDF_Water_Unapply builds the path while that
// count is negative, so set the network before the first river draw or call MDF_Water_BuildPath
// afterwards.
void MDF_Water_SetPathNetwork(MDF_tdst_Modifier* modifier, WOR_tdst_Network* network)
{
    if (MDF_tdst_Water* w = Data(modifier))
        w->pst_Network = network;
}

// Walks from the network's first node along the first link of each node and records the positions
// as they are now; nodes that move later do not move the path.
void MDF_Water_BuildPath(MDF_tdst_Water* w)
{
    int32_t n = 0;
    OBJ_tdst_GameObject* node = w->pst_Network ? w->pst_Network->pst_FirstNode.Get() : nullptr;
    if (node)
    {
        w->apst_PathNodes[0] = node;
        w->ast_PathPoints[0] = OBJ_pst_GetGlobalMatrix(node)->st_T;
        n = 1;
        while (n < MDF_C_WaterPathPoints)
        {
            const OBJ_tdst_LinkEntry* list = OBJ_Links_FindList(node, w->pst_Network);
            const OBJ_tdst_Link* link = list && list->ul_NbLinks ? list->pst_Links.Get() : nullptr;
            OBJ_tdst_GameObject* next = link ? link->pst_Target.Get() : nullptr;
            // Stopping at a node already visited ends closed loops: A, B, C and back to A gives
            // three points, without a segment from C to A.
            if (!next || std::find(w->apst_PathNodes, w->apst_PathNodes + n, next) != w->apst_PathNodes + n)
                break;
            w->apst_PathNodes[n] = next;
            w->ast_PathPoints[n++] = OBJ_pst_GetGlobalMatrix(next)->st_T;
            node = next;
        }
    }
    // A single point has no direction, so it counts as no path. The count becomes 0 and not -1,
    // which keeps the draw from trying again each frame.
    if (n < 2)
        n = 0;
    for (int32_t k = 0; k + 1 < n; k++)
        w->ast_PathDirections[k] = Unit(Sub(w->ast_PathPoints[k + 1], w->ast_PathPoints[k]));
    w->l_PathCount = n;
}

// Projects the point onto the line of each segment and averages the heights of those projections
// that fall inside their segment. If none does, the height of the nearest path point is used;
// without a path the point keeps its own z.
float MDF_Water_PathHeight(const MDF_tdst_Water* w, const MATH_tdst_Vector* point)
{
    if (w->l_PathCount < 2)
        return point->z;
    float sum = 0.0f;
    int32_t counted = 0;
    for (int32_t k = 0; k + 1 < w->l_PathCount; k++)
    {
        const MATH_tdst_Vector& a = w->ast_PathPoints[k];
        const MATH_tdst_Vector& dir = w->ast_PathDirections[k];
        const MATH_tdst_Vector q = Add(a, Mul(dir, Dot(Sub(*point, a), dir)));
        // Positive while q lies between both ends. On a segment from 0 to 10, q = 4 gives 6 * 4 =
        // 24 and counts, q = 12 gives -2 * 12 = -24 and does not.
        if (Dot(Sub(w->ast_PathPoints[k + 1], q), Sub(q, a)) >= 0.0f)
        {
            sum += q.z;
            counted++;
        }
    }
    if (counted)
        return sum / float(counted);
    int32_t best = 0;
    for (int32_t k = 1; k < w->l_PathCount; k++)
        if (Distance(w->ast_PathPoints[k], *point) < Distance(w->ast_PathPoints[best], *point))
            best = k;
    return w->ast_PathPoints[best].z;
}

void MDF_Water_DrawSprites(MDF_tdst_Modifier* modifier, GEO_tdst_Object* g, float fade, const MATH_tdst_Vector* offset)
{
    MDF_tdst_Water* w = Data(modifier);
    DrawState& s = g_st_Draw;
    // The clamped level is written back to the data. The upper limit of 8 bounds an edge to 256
    // steps.
    w->l_MaxLevel = std::clamp(w->l_MaxLevel, 0, MDF_C_WaterMaxLevel);
    g_ul_LastPoints = 0;
    if (w->l_MaxLevel > 0 && g && g->dst_Point && g->l_NbPoints > 0)
    {
        s.pst_Water = w;
        s.pst_Geometry = g;
        s.ul_Count = 0;
        s.ul_Emitted = 0;
        float scale = 1.0f;
        const MATH_tdst_Matrix* m = modifier->pst_Owner ? OBJ_pst_GetGlobalMatrix(modifier->pst_Owner) : nullptr;
        // Dividing by the owner's x scale cancels its effect on the sprite size: a scale of 2
        // halves the value. A zero scale is left out to avoid the division.
        if ((w->ul_Flags & 0x4) && m && (m->ul_Type & 8))
        {
            MATH_tdst_Vector axes;
            MATH_GetScale(&axes, m);
            if (axes.x != 0.0f)
                scale = 1.0f / axes.x;
        }
        for (uint32_t j = 0; j < 4; j++)
        {
            const MDF_tdst_WaterLayer& l = w->ast_Layers[j];
            GEO_tdst_SpriteElement& e = s.ast_Layers[j];
            e = {};
            e.ul_Value1 = l.ul_Material & 0xFF;
            // Each entry pairs a point index with the upper 16 bits of a float factor, 1 - random
            // * f_SizeVariation; 1.0 is stored as 0x3F80. A variation of 1 gives factors from
            // about 0.5 to 1.5.
            e.dst_Points = s.aast_Entries[j];
            // The fade goes into the size, so sprites shrink as the owner fades out.
            e.ul_Value3 = Bits(l.f_Size * w->f_GlobalSize * scale * fade);
            e.ul_Value4 = Bits(l.f_Ratio * w->f_GlobalRatio);
            // Entry i of layer j is batch point 4i + j.
            for (uint32_t i = 0; i < c_ul_PerLayer; i++)
                s.aast_Entries[j][i] = {uint16_t(4 * i + j),
                                        uint16_t(Bits(1.0f - g_af_Random[i] * l.f_SizeVariation) >> 16)};
        }
        for (int32_t ei = 0; ei < g->l_NbElements && g->dst_Element; ei++)
        {
            const GEO_tdst_Element& e = g->dst_Element[ei];
            // The mask has 32 bits and the submaterial number wraps: 33 shares bit 1 with 1.
            if (!(w->ul_ElementMask & (1u << (uint32_t(e.l_SubMaterial) & 31))))
                continue;
            if ((g->ul_ElementFlags & GEO_C_Strips) && e.pst_Strips)
            {
                const GEO_tdst_StripRecord& r = *e.pst_Strips;
                for (int32_t k = 0; k < r.l_NbStrips && r.dst_Strips; k++)
                {
                    const GEO_tdst_Strip& strip = r.dst_Strips[k];
                    for (int32_t f = 0; f + 2 < strip.l_NbPoints; f++)
                        Triangle(strip.dst_Points[f].uw_Index, strip.dst_Points[f + 1].uw_Index,
                                 strip.dst_Points[f + 2].uw_Index, offset);
                }
            }
            else
                for (int32_t t = 0; t < e.l_NbTriangles && e.dst_Triangles; t++)
                {
                    const uint16_t* i = e.dst_Triangles[t].auw_Index;
                    Triangle(i[0], i[1], i[2], offset);
                }
        }
        // What is left after the full batches. Points go to the layers in turn, so the first
        // layers get the remainder: 10 points split into 3, 3, 2 and 2.
        const uint32_t n = s.ul_Count;
        uint32_t counts[4];
        for (uint32_t j = 0; j < 4; j++)
            counts[j] = n / 4 + (j < n % 4 ? 1 : 0);
        MDF_Water_FlushSprites(counts, w->ul_RiverMode != 0);
        g_ul_LastPoints = s.ul_Emitted;
    }
    // Advances once per call, even when nothing was emitted, and is not scaled by the frame time.
    w->f_WavePhase += w->f_WavePhaseStep;
}

namespace
{
// The layer's 5-bit transparency sits in the top bits of its second word.
void SetLayersTransparency(MTL_tdst_Material* m, uint32_t level)
{
    // Keeps the lower 11 bits of the word; level 31 fills the upper five, 0xF800. A null material
    // has no layers to visit.
    for (MTL_tdst_Layer* l = m ? m->pst_FirstLayer.Get() : nullptr; l; l = l->pst_Next.Get())
        l->uw_GenParams = uint16_t((l->uw_GenParams & 0x07FFu) | (level & 0x1Fu) << 11);
}

// A river is seen through more where its surface is seen edge-on: the
// transparency goes from the grazing to the steep value with the view.
void SetRiverTransparency(const MDF_tdst_Water* w, GOBJ_tdst_Object* material, const DISP_tdst_DisplayData* d)
{
    if (!material || !d->pst_CurrentMatrix)
        return;
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    MATH_tdst_Vector seen;
    // The z of the world's up axis in view space is near 0 for a level view and near 1 looking
    // straight down; the absolute value treats a view from below the same way.
    MATH_TransformVectorNoScale(&seen, d->pst_CurrentMatrix.Get(), &up);
    const float z = std::fabs(seen.z);
    float t = w->f_GrazingTransparency + z * (w->f_SteepTransparency - w->f_GrazingTransparency);
    // Clamped into 0 ... 1; a value that is not a number counts as 0.
    t = t > 0.0f ? std::fmin(t, 1.0f) : 0.0f;
    // Scales to the five bits of the layer field: 1.0 gives 31, 0.5 gives 15. The level is written
    // into the material itself and stays there after the draw.
    const auto level = uint32_t(t * 31.0f);
    if (GOBJ_ul_GetType(material) == GOBJ_C_Type_MultiMaterial)
    {
        const auto* mm = reinterpret_cast<const MTL_tdst_MultiMaterial*>(material);
        for (int32_t i = 0; mm->dpst_Material && i < mm->l_NbMaterials; i++)
            SetLayersTransparency(mm->dpst_Material[i].Get(), level);
    }
    else if (GOBJ_ul_GetType(material) == GOBJ_C_Type_Material)
        SetLayersTransparency(reinterpret_cast<MTL_tdst_Material*>(material), level);
}
} // namespace

// Decides whether this pass draws the water, prepares the shared draw state and then emits the
// sprites. The matrices, the material and the river path have to be ready before
// MDF_Water_DrawSprites, which reads them.
void MDF_Water_Unapply(MDF_tdst_Modifier* modifier, void* target)
{
    MDF_tdst_Water* w = Data(modifier);
    OBJ_tdst_GameObject* o = modifier->pst_Owner;
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!w || !o || !d)
        return;
    // With f_FadeFactor at 1, display levels from 64 up give full strength. The value is then
    // squared and anything under 0.5 is not drawn: level 46 gives about 0.52 and draws, level 45
    // about 0.49 and does not.
    float f = std::clamp(float(o->uc_DisplayLevel) * w->f_FadeFactor * 4.0f / 256.0f, 0.0f, 1.0f);
    f *= f;
    if (f < 0.5f)
        return;
    const bool sortedPass = (d->ul_PassFlags & 0x4) != 0;
    // Transparent water is queued in the ordinary pass and drawn when the sorted pass reaches it.
    // Other water draws in the ordinary pass and leaves the sorted one, so neither kind is drawn
    // twice.
    if (w->ul_Flags & 0x1)
    {
        if (!sortedPass)
        {
            SORT_QueueObject(d, o);
            return;
        }
    }
    else if (sortedPass)
        return;
    if (w->ul_RiverMode && d->pst_CurrentMatrix)
    {
        MATH_MulMatrix(&g_st_Draw.st_ToWorld, d->pst_CurrentMatrix.Get(), &d->st_Camera.st_Matrix);
        MATH_InvertMatrix(&g_st_Draw.st_FromWorld, &g_st_Draw.st_ToWorld);
    }
    MATH_tdst_Vector offset{};
    const bool hasOffset = w->f_ViewOffset != 0.0f;
    if (hasOffset)
        offset = Mul(d->st_Camera.st_Matrix.st_Z, w->f_ViewOffset);
    // An all-ones pointer stands for no override; as null it lets the visual's material be chosen
    // below.
    if (w->pst_MaterialOverride == reinterpret_cast<GOBJ_tdst_Object*>(uintptr_t(0xFFFFFFFFu)))
        w->pst_MaterialOverride = nullptr;
    const VIS_tdst_Visual* visual = OBJ_pst_GetVisual(o);
    g_st_Draw.pst_Material =
        w->pst_MaterialOverride ? w->pst_MaterialOverride : (visual ? visual->pst_Material.Get() : nullptr);
    if (w->ul_RiverMode)
    {
        SetRiverTransparency(w, g_st_Draw.pst_Material, d);
        if (w->l_PathCount < 0)
            MDF_Water_BuildPath(w);
    }
    auto* geometry = static_cast<GOBJ_tdst_Object*>(target);
    if (!geometry || GOBJ_ul_GetType(geometry) != GOBJ_C_Type_Geometry)
        return;
    // The key bit is set around the sprites alone and cleared again, so that later draws do not
    // inherit it.
    PCVertexShaderState::SetKeyBit27(true);
    MDF_Water_DrawSprites(modifier, reinterpret_cast<GEO_tdst_Object*>(geometry), f, hasOffset ? &offset : nullptr);
    PCVertexShaderState::SetKeyBit27(false);
}
