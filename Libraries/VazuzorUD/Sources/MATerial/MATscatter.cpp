// The surface scatter renderer. Sprites sit on a grid laid over the texture
// coordinates (32 cells a unit), one at most per whole grid point inside a
// triangle, so the cover stays put on the surface while the camera moves.
// Sprites far away shrink and stop; every value a sprite needs is carried
// across the triangle as a linear function of the grid column.
#include "MATscatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DISdata.h"
#include "DISwork.h"
#include "GEOstruct.h"
#include "MATstruct.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"
#include "TEXture/TEXdesc.h"
#include "TEXture/TEXlist.h"
#include "Win32.h"

namespace
{
// The values a vertex carries: position, size factor, the four colour bytes
// (as floats, in the order of the packed word), grid row and column, and the
// distance to the current clipping plane.
enum : int32_t
{
    // Clipping and edge interpolation loop over the whole array up to V_Count, so a value added
    // here is carried along without further code. V_C0 to V_C2 must stay consecutive, since loops
    // run across them.
    V_X,
    V_Y,
    V_Z,
    V_Size,
    V_C0,
    V_C1,
    V_C2,
    V_Alpha,
    V_Row,
    V_Col,
    V_Work,
    V_Count
};

struct Vertex
{
    float af[V_Count];
};

// A convex polygon: a triangle clipped by at most six planes.
constexpr int32_t MaxPolygon = 12;
// The corners run round the outline in order. A cut adds at most one corner to a convex polygon,
// so a triangle cut by four sides and three depth limits has at most 10, which fits.
struct Polygon
{
    int32_t l_Count;
    Vertex ast_V[MaxPolygon];
};

// The normal points out of the view: a point is inside while its dot with the normal, less the
// offset, is at most the margin.
struct Plane
{
    MATH_tdst_Vector st_Normal;
    float f_Offset;
};

constexpr float MinDepth = 0.01f;
// Grid coordinates past this are refused: the scan steps by whole numbers,
// which floats stop holding exactly further out.
constexpr float MaxGrid = 4194304.0f;
constexpr uint32_t BlendColourModes = 4;

// One layer's set-up and the current triangle's gradients.
struct Work
{
    const TEX_tdst_Descriptor* pst_Desc;
    uint32_t ul_LayerFlags;
    bool b_ColourBlend; // blending mode 4 or more
    // The camera's axes in object space. X and Y keep the length the inverse matrix gives them, so
    // camera-facing sprites follow the object's scale; the sight is made unit length so that Depth
    // is a distance.
    MATH_tdst_Vector st_CamX, st_CamY, st_Sight;
    // The sight's dot with the eye position, which makes Depth measure from the eye.
    float f_SightBase;
    float f_K; // cos(f/2) / sin(f/2)
    Plane ast_Side[4];
    // Change of every value per grid column; of the position per grid row.
    float af_PerCol[V_Count];
    MATH_tdst_Vector st_PerRow;
    // The normal at the triangle's first point, used to raise the sprites of the whole triangle.
    MATH_tdst_Vector st_Normal0;
    float f_Base; // sprite size before its factors
};

float s_aaf_Jitter[3][256];
bool s_b_JitterBuilt = false;

void BuildJitter()
{
    if (s_b_JitterBuilt)
        return;
    s_b_JitterBuilt = true;
    float* j1 = s_aaf_Jitter[0];
    float* j2 = s_aaf_Jitter[1];
    float* j3 = s_aaf_Jitter[2];
    // Maps a byte to -0.5 to 0.5: 0 gives -0.5 and 255 gives 0.5. The two position tables are cut
    // to a tenth of that.
    auto next = [] { return static_cast<float>(host::Rand() & 0xFF) / 255.0f - 0.5f; };
    for (int32_t i = 0; i < 128; ++i)
    {
        j3[i] = next() * 0.1f;
        j2[i] = next() * 0.1f;
        j1[i] = next();
    }
    // The second half mirrors the first.
    for (float* t : {j1, j2, j3})
        for (int32_t k = 0; k < 128; ++k)
            t[128 + k] = t[127 - k];
}

MATH_tdst_Vector Pos(const Vertex& v)
{
    return {v.af[V_X], v.af[V_Y], v.af[V_Z]};
}

MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float f)
{
    return {a.x + b.x * f, a.y + b.y * f, a.z + b.z * f};
}

float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const MATH_tdst_Vector& a)
{
    return MTH_FastSqrt(Dot(a, a));
}

float Depth(const Work& w, const Vertex& v)
{
    return Dot(w.st_Sight, Pos(v)) - w.f_SightBase;
}

// Keeps the part where the work value is at most 0.
void Clip(const Polygon& in, Polygon* out)
{
    // Walks the edges in order: a corner inside is copied, then a crossing is added where the edge
    // changes side, which keeps the outline in sequence.
    out->l_Count = 0;
    for (int32_t i = 0; i < in.l_Count; ++i)
    {
        const Vertex& a = in.ast_V[i];
        const Vertex& b = in.ast_V[(i + 1) % in.l_Count];
        const float da = a.af[V_Work], db = b.af[V_Work];
        if (da <= 0.0f && out->l_Count < MaxPolygon)
            out->ast_V[out->l_Count++] = a;
        if ((da <= 0.0f) != (db <= 0.0f) && out->l_Count < MaxPolygon)
        {
            // The ends lie on different sides, so the divisor is not 0. With da -1 and db 3, t is
            // 0.25.
            const float t = da / (da - db);
            Vertex& c = out->ast_V[out->l_Count++];
            for (int32_t k = 0; k < V_Count; ++k)
                c.af[k] = a.af[k] + (b.af[k] - a.af[k]) * t;
            // Sizes are 1 until FadeBand sets them after the last cut, so a new corner takes 1
            // exactly and no rounding creeps in.
            c.af[V_Size] = 1.0f;
        }
    }
}

// Orders the three vertices along one value.
void SortBy(const Vertex* v[3], int32_t key)
{
    if (v[0]->af[key] > v[1]->af[key])
        std::swap(v[0], v[1]);
    if (v[1]->af[key] > v[2]->af[key])
        std::swap(v[1], v[2]);
    if (v[0]->af[key] > v[1]->af[key])
        std::swap(v[0], v[1]);
}

// The point of the long edge (v[0], v[2]) level with v[1] along `key`.
bool LevelPoint(const Vertex* const v[3], int32_t key, Vertex* q)
{
    const float span = v[2]->af[key] - v[0]->af[key];
    if (span == 0.0f)
        return false;
    const float t = (v[1]->af[key] - v[0]->af[key]) * MTH_FastInv(span);
    for (int32_t k = 0; k < V_Count; ++k)
        q->af[k] = v[0]->af[k] + (v[2]->af[k] - v[0]->af[k]) * t;
    return true;
}

// Per-column changes of every value and per-row change of the position;
// false for a triangle that covers no grid row or column, or is flat in
// the grid.
bool Gradients(Work& w, const Vertex tri[3])
{
    const Vertex* v[3] = {&tri[0], &tri[1], &tri[2]};
    SortBy(v, V_Row);
    // A triangle whose outermost rows round to the same number is dropped before any division by
    // its small extent.
    if (MATH_i_Round(v[0]->af[V_Row]) == MATH_i_Round(v[2]->af[V_Row]))
        return false;
    Vertex q;
    if (!LevelPoint(v, V_Row, &q))
        return false;
    // q and the middle vertex share a row, so whatever differs between them is due to columns
    // alone. Four columns apart with x differing by 2 gives 0.5 per column.
    const float dc = q.af[V_Col] - v[1]->af[V_Col];
    if (dc == 0.0f)
        return false;
    const float ic = MTH_FastInv(dc);
    for (int32_t k = 0; k < V_Count; ++k)
        w.af_PerCol[k] = (q.af[k] - v[1]->af[k]) * ic;

    // The same construction with rows and columns exchanged; here the position alone is needed.
    SortBy(v, V_Col);
    if (MATH_i_Round(v[0]->af[V_Col]) == MATH_i_Round(v[2]->af[V_Col]))
        return false;
    if (!LevelPoint(v, V_Col, &q))
        return false;
    const float dr = q.af[V_Row] - v[1]->af[V_Row];
    if (dr == 0.0f)
        return false;
    const float ir = MTH_FastInv(dr);
    w.st_PerRow = {(q.af[V_X] - v[1]->af[V_X]) * ir, (q.af[V_Y] - v[1]->af[V_Y]) * ir,
                   (q.af[V_Z] - v[1]->af[V_Z]) * ir};
    return true;
}

uint8_t Byte(float f)
{
    // Written as a negated test so that a NaN also gives 0 and does not reach the cast, which is
    // undefined for it.
    if (!(f > 0.0f))
        return 0;
    return f >= 255.0f ? 255 : static_cast<uint8_t>(f);
}

void Emit(DISP_tdst_DisplayData* d, const Work& w, const float* v, int32_t j)
{
    const TEX_tdst_Descriptor* desc = w.pst_Desc;
    const float j1 = s_aaf_Jitter[0][j], j2 = s_aaf_Jitter[1][j], j3 = s_aaf_Jitter[2][j];
    const MATH_tdst_Vector perCol = {w.af_PerCol[V_X], w.af_PerCol[V_Y], w.af_PerCol[V_Z]};
    MATH_tdst_Vector p = {v[V_X], v[V_Y], v[V_Z]};
    // The offsets are fractions of a grid step, so sprites stay in the triangle's plane. Table
    // values reach 0.05, so a jitter of 10 moves a sprite by up to half a cell each way.
    p = Add(p, w.st_PerRow, j3 * desc->f_Jitter);
    p = Add(p, perCol, j2 * desc->f_Jitter);
    // The absolute value keeps the lift on one side of the surface, the side the sign of the
    // height factor picks.
    p = Add(p, w.st_Normal0, std::fabs(j2) * desc->f_HeightFactor);

    float m = w.f_Base;
    if (desc->uw_Flags & MTL_C_Scatter_FadeSize)
        m *= v[V_Size];
    if (desc->uw_Flags & MTL_C_Scatter_SizeByAlpha)
        m *= v[V_Alpha] * (1.0f / 255.0f);
    // j1 spans -0.5 to 0.5, so a variation of 0.4 gives sizes from 0.8 to 1.2 times the base.
    m *= 1.0f + j1 * desc->f_SizeVariation;
    if (m == 0.0f)
        return;

    MTL_tdst_ScatterSprite s;
    s.ul_Color = static_cast<uint32_t>(Byte(v[V_C0])) | static_cast<uint32_t>(Byte(v[V_C1])) << 8 |
                 static_cast<uint32_t>(Byte(v[V_C2])) << 16 | static_cast<uint32_t>(Byte(v[V_Alpha])) << 24;
    MATH_tdst_Vector a, b;
    if (desc->uw_Flags & MTL_C_Scatter_AlongSurface)
    {
        // a = g + r, b = g - r with g the column step and r the row step.
        a = Add(perCol, w.st_PerRow, 1.0f);
        b = Add(perCol, w.st_PerRow, -1.0f);
        s.ast_Corner[0] = Add(p, a, m);
        s.ast_Corner[1] = Add(p, b, m);
        s.ast_Corner[2] = Add(p, a, -m);
        s.ast_Corner[3] = Add(p, b, -m);
    }
    else
    {
        a = Add(w.st_CamX, w.st_CamY, 1.0f);
        b = Add(w.st_CamX, w.st_CamY, -1.0f);
        // The corners go round the square. With X and Y of unit length and m 1 they are (-1,-1),
        // (1,-1), (1,1) and (-1,1) about the centre, so the side is 2m.
        s.ast_Corner[0] = Add(p, a, -m);
        s.ast_Corner[1] = Add(p, b, m);
        s.ast_Corner[2] = Add(p, a, m);
        s.ast_Corner[3] = Add(p, b, -m);
    }
    // The sprite lives on the stack, so its address is good only for the duration of this request.
    d->st_Driver.pfnl_Request(MTL_C_Request_Sprite, reinterpret_cast<uintptr_t>(&s));
}

// The polygon's edge point at a grid row with the least and the greatest
// column; false when no edge reaches the row.
bool EdgesAt(const Polygon& p, float row, Vertex* left, Vertex* right)
{
    bool found = false;
    for (int32_t i = 0; i < p.l_Count; ++i)
    {
        const Vertex& a = p.ast_V[i];
        const Vertex& b = p.ast_V[(i + 1) % p.l_Count];
        const float ra = a.af[V_Row], rb = b.af[V_Row];
        // An edge lying along a row is skipped, as it would divide by zero; its neighbours supply
        // the same end points.
        if (ra == rb || row < std::min(ra, rb) || row > std::max(ra, rb))
            continue;
        const float t = (row - ra) / (rb - ra);
        Vertex e;
        for (int32_t k = 0; k < V_Count; ++k)
            e.af[k] = a.af[k] + (b.af[k] - a.af[k]) * t;
        if (!found || e.af[V_Col] < left->af[V_Col])
            *left = e;
        if (!found || e.af[V_Col] > right->af[V_Col])
            *right = e;
        found = true;
    }
    return found;
}

// Every whole grid point of the polygon becomes a sample.
void Scan(DISP_tdst_DisplayData* d, const Work& w, const Polygon& p)
{
    if (p.l_Count < 3)
        return;
    float lo = p.ast_V[0].af[V_Row], hi = lo;
    for (int32_t i = 1; i < p.l_Count; ++i)
    {
        lo = std::min(lo, p.ast_V[i].af[V_Row]);
        hi = std::max(hi, p.ast_V[i].af[V_Row]);
    }
    // Without these bits the cover is confined to the first unit of the texture coordinate; with
    // them it repeats over the whole polygon.
    const bool allRows = (w.ul_LayerFlags & 1) != 0, allCols = (w.ul_LayerFlags & 2) != 0;
    // Rows start at the first whole number and stop short of hi: 2.3 to 5.0 gives 3 and 4. Leaving
    // out the upper end keeps polygons that meet along a row from both placing sprites on it.
    float first = std::ceil(lo);
    if (!allRows)
    {
        first = std::max(first, 0.0f);
        hi = std::min(hi, MTL_C_ScatterGrid);
    }
    const bool fadeColour = (w.pst_Desc->uw_Flags & MTL_C_Scatter_FadeColour) != 0;
    for (float row = first; row < hi; row += 1.0f)
    {
        Vertex l{}, r{};
        if (!EdgesAt(p, row, &l, &r))
            continue;
        float end = r.af[V_Col];
        float col = std::ceil(l.af[V_Col]);
        if (!allCols)
        {
            col = std::max(col, 0.0f);
            end = std::min(end, MTL_C_ScatterGrid);
        }
        if (!(col < end))
            continue;
        float step[V_Count];
        // The triangle's gradients hold for values that are linear over it. Size, and the colours
        // when they fade, were rewritten at the band's corners, so their steps are taken from this
        // row's two ends instead.
        std::memcpy(step, w.af_PerCol, sizeof(step));
        const float span = r.af[V_Col] - l.af[V_Col];
        const float inv = span > 0.0f ? MTH_FastInv(span) : 0.0f;
        step[V_Size] = (r.af[V_Size] - l.af[V_Size]) * inv;
        if (fadeColour)
        {
            if (w.b_ColourBlend)
                for (int32_t k = V_C0; k <= V_C2; ++k)
                    step[k] = (r.af[k] - l.af[k]) * inv;
            else
                step[V_Alpha] = (r.af[V_Alpha] - l.af[V_Alpha]) * inv;
        }
        float v[V_Count];
        // Carries the values from the edge to the first whole column: an edge at 4.3 starts at
        // column 5 with 0.7 of a step added.
        const float into = col - l.af[V_Col];
        for (int32_t k = 0; k < V_Count; ++k)
            v[k] = l.af[k] + into * step[k];
        const auto ir = static_cast<int32_t>(row);
        const auto ic = static_cast<int32_t>(col);
        // The table index depends on the grid row and column alone, so a grid point keeps its
        // jitter wherever the clipped row begins. Row 5, column 2 gives 32 + 2 + 1 + 2 = 37, and
        // the exclusive-or with 5 makes it 32.
        uint32_t i = ((1u << (ir & 15)) + ((ir >> 1) & 15) + ((ir >> 2) & 7) + static_cast<uint32_t>(ic)) & 255;
        const uint32_t rowBits = static_cast<uint32_t>(ir) & 255;
        for (; col < end; col += 1.0f)
        {
            Emit(d, w, v, static_cast<int32_t>(i ^ rowBits));
            // Emit does not read the row or the column, so they are left unstepped.
            for (int32_t k = 0; k < V_Count; ++k)
                if (k != V_Row && k != V_Col)
                    v[k] += step[k];
            i = (i + 1) & 255;
        }
    }
}

// Size factor 1 at the near distance, 0 at the far one; with colour fading
// the colour goes with it.
void FadeBand(const Work& w, Polygon* p, float nearD, float farD)
{
    const bool fadeColour = (w.pst_Desc->uw_Flags & MTL_C_Scatter_FadeColour) != 0;
    for (int32_t i = 0; i < p->l_Count; ++i)
    {
        float* v = p->ast_V[i].af;
        // Divided exactly: a point at the far distance gets exactly 0.
        float f = 1.0f - (Depth(w, p->ast_V[i]) - nearD) / (farD - nearD);
        if (fadeColour)
        {
            // Rounding in the cut can leave a corner slightly past the far distance; the clamp
            // keeps the colour from going below its floor.
            f = std::max(f, 0.0f);
            if (w.b_ColourBlend)
                for (int32_t k = V_C0; k <= V_C2; ++k)
                    v[k] = (v[k] - 0.05f) * f + 0.05f;
            else
                v[V_Alpha] = (v[V_Alpha] - 0.05f) * f + 0.05f;
        }
        v[V_Size] = f;
    }
}

// Prepares a cut by depth. As Clip keeps values up to 0, a sign of -1 keeps what lies beyond the
// limit and a sign of 1 what lies before it.
void SetDepthWork(const Work& w, Polygon* p, float sign, float limit)
{
    for (int32_t i = 0; i < p->l_Count; ++i)
        p->ast_V[i].af[V_Work] = sign * (Depth(w, p->ast_V[i]) - limit);
}

// Takes the triangle from gradients through clipping to scanning. The gradients come from the
// whole triangle before any cut, so its pieces share one grid and one cell size.
void Triangle(DISP_tdst_DisplayData* d, Work& w, const Vertex tri[3])
{
    const TEX_tdst_Descriptor* desc = w.pst_Desc;
    if (!Gradients(w, tri))
        return;
    const MATH_tdst_Vector perCol = {w.af_PerCol[V_X], w.af_PerCol[V_Y], w.af_PerCol[V_Z]};
    const MATH_tdst_Vector& perRow = w.st_PerRow;
    const MATH_tdst_Vector area = {perRow.y * perCol.z - perRow.z * perCol.y, perRow.z * perCol.x - perRow.x * perCol.z,
                                   perRow.x * perCol.y - perRow.y * perCol.x};
    // The cross product's length is the area of a grid cell, and c is the side of a square of that
    // area: steps of 2 and 8 at right angles give 4.
    const float c = MTH_FastSqrt(Length(area));
    // Refuses cells stretched too far. In that example a limit of 1.5 allows 6, and the step of 8
    // is over it.
    if (c * desc->f_CellShapeLimit < std::max(Length(perRow), Length(perCol)))
        return;
    const float size = desc->f_Size * 0.01f;
    const bool absolute = (desc->uw_Flags & MTL_C_Scatter_AbsoluteSize) != 0;
    // A relative size follows the cell: f_Size 0.5 with c 4 gives 0.005 * 200 * 4 = 4.
    w.f_Base = absolute ? size : size * 200.0f * c;

    // The sides of the view, with a margin for the sprites' size.
    const float margin = absolute ? 0.03f * c + 0.1f * size : 0.03f * c * size;
    Polygon a, b;
    a.l_Count = 3;
    std::copy(tri, tri + 3, a.ast_V);
    Polygon* in = &a;
    Polygon* out = &b;
    for (const Plane& s : w.ast_Side)
    {
        // The work value belongs to a single plane, so it is refilled before each cut. After the
        // swap, in points at the result again.
        for (int32_t i = 0; i < in->l_Count; ++i)
            in->ast_V[i].af[V_Work] = Dot(s.st_Normal, Pos(in->ast_V[i])) - s.f_Offset - margin;
        Clip(*in, out);
        std::swap(in, out);
        if (in->l_Count < 3)
            return;
    }

    float nearest = Depth(w, in->ast_V[0]), farthest = nearest;
    for (int32_t i = 1; i < in->l_Count; ++i)
    {
        nearest = std::min(nearest, Depth(w, in->ast_V[i]));
        farthest = std::max(farthest, Depth(w, in->ast_V[i]));
    }
    // The reach grows with the cell size and with a narrower field of view, since f_K rises as the
    // angle shrinks. A D of 80 fades from 10 to 64.
    const float D = desc->f_ViewDistance * 200.0f * c * w.f_K;
    const float farD = 0.8f * D, nearD = 0.125f * D;
    // Drops a triangle wholly behind the eye or wholly too far before paying for the depth cuts.
    if (farthest < MinDepth || nearest > farD)
        return;
    SetDepthWork(w, in, -1.0f, MinDepth);
    Clip(*in, out);
    std::swap(in, out);
    SetDepthWork(w, in, 1.0f, farD);
    Clip(*in, out);
    std::swap(in, out);
    if (in->l_Count < 3)
        return;

    // The part past the near distance is copied out, faded and scanned on its own before in is cut
    // down to the rest. If nothing is left in front, Scan returns on too few corners.
    if (farthest > nearD)
    {
        Polygon band;
        SetDepthWork(w, in, -1.0f, nearD);
        Clip(*in, &band);
        FadeBand(w, &band, nearD, farD);
        Scan(d, w, band);
        SetDepthWork(w, in, 1.0f, nearD);
        Clip(*in, out);
        std::swap(in, out);
    }
    Scan(d, w, *in);
}

// The descriptor a procedural texture record holds in its two size words.
const TEX_tdst_Descriptor* DescriptorOf(const MTL_tdst_Layer* l)
{
    return TEX_pst_DescriptorOfTexture(l->w_Texture);
}

// Camera, view sides and sight carried into object space.
bool SetUp(DISP_tdst_DisplayData* d, Work& w)
{
    const float half = d->st_Camera.f_FieldOfView * 0.5f;
    const float s = std::sin(half), c = std::cos(half);
    // A zero field of view would make f_K infinite, and without a matrix there is no object space
    // to work in; the layer is then not drawn.
    if (!(s > 0.0f) || !d->st_MatrixStack.pst_Top)
        return false;
    w.f_K = c / s;
    MATH_tdst_Matrix inv{};
    MATH_InvertMatrix(&inv, d->st_MatrixStack.pst_Top.Get());
    const MATH_tdst_Vector origin = {0.0f, 0.0f, 0.0f};
    MATH_tdst_Vector eye;
    // The top matrix leads from object to camera space, so the camera's origin through its inverse
    // is the eye in object space.
    MATH_TransformPoint(&eye, &inv, &origin);
    auto direction = [&](float x, float y, float z)
    {
        const MATH_tdst_Vector v = {x, y, z};
        MATH_tdst_Vector out;
        MATH_TransformVector(&out, &inv, &v);
        return out;
    };
    w.st_CamX = direction(1.0f, 0.0f, 0.0f);
    w.st_CamY = direction(0.0f, 1.0f, 0.0f);
    auto unit = [](MATH_tdst_Vector v)
    {
        const float l2 = Dot(v, v);
        // A zero vector has no direction and is returned unchanged.
        return l2 > 0.0f ? Add({0.0f, 0.0f, 0.0f}, v, MTH_FastInvSqrt(l2)) : v;
    };
    w.st_Sight = unit(direction(0.0f, 0.0f, 1.0f));
    w.f_SightBase = Dot(w.st_Sight, eye);
    // The outward normals of the four sides, with z along the sight. For a half angle of 45
    // degrees the second keeps y up to z. All four pass through the eye, hence the offsets below.
    const MATH_tdst_Vector sides[4] = {{0.0f, -c, -s}, {0.0f, c, -s}, {-c, 0.0f, -s}, {c, 0.0f, -s}};
    for (int32_t i = 0; i < 4; ++i)
    {
        w.ast_Side[i].st_Normal = unit(direction(sides[i].x, sides[i].y, sides[i].z));
        w.ast_Side[i].f_Offset = Dot(w.ast_Side[i].st_Normal, eye);
    }
    return true;
}

// What a triangle's vertices are built from.
struct Source
{
    const MATH_tdst_Vector* pst_Points;
    const MATH_tdst_Vector* pst_Normals;
    const uint32_t* pul_Colours; // null: the constant colour
    uint32_t ul_Constant;
    uint32_t ul_Extra;
    const DISP_tdst_UV* pst_UV;
    int32_t l_NbPoints;
    // Equals the point count when the UVs are taken per point, so the index test in DrawTriangle
    // holds in both cases.
    int32_t l_NbUVs;
    bool b_UVPerPoint;
    float f_Offset; // along the normals
    bool b_Premultiply;
};

void DrawTriangle(DISP_tdst_DisplayData* d, Work& w, const Source& s, const uint16_t point[3], const uint16_t uv[3])
{
    Vertex tri[3];
    uint32_t any = 0;
    for (int32_t k = 0; k < 3; ++k)
    {
        const int32_t p = point[k], u = s.b_UVPerPoint ? point[k] : uv[k];
        // One index out of range drops the whole triangle before anything is read through it.
        if (p >= s.l_NbPoints || u >= s.l_NbUVs)
            return;
        float* v = tri[k].af;
        const MATH_tdst_Vector pos = Add(s.pst_Points[p], s.pst_Normals[p], s.f_Offset);
        v[V_X] = pos.x;
        v[V_Y] = pos.y;
        v[V_Z] = pos.z;
        v[V_Size] = 1.0f;
        uint32_t colour = s.pul_Colours ? s.pul_Colours[p] : s.ul_Constant;
        if (s.ul_Extra)
            colour = (colour | 0xFF000000u) ^ s.ul_Extra;
        any |= colour;
        const float alpha = static_cast<float>(colour >> 24) * 0.9f + 0.05f;
        v[V_Alpha] = alpha;
        // Premultiplying scales the channels by alpha as well, so they darken as the point clears.
        const float scale = s.b_Premultiply ? alpha * (1.0f / 255.0f) * 0.9f : 0.9f;
        for (int32_t c = 0; c < 3; ++c)
            v[V_C0 + c] = static_cast<float>((colour >> (8 * c)) & 0xFF) * scale + 0.05f;
        // U runs along the rows and V along the columns. The negated comparisons below also refuse
        // NaN.
        v[V_Row] = s.pst_UV[u].fU * MTL_C_ScatterGrid;
        v[V_Col] = s.pst_UV[u].fV * MTL_C_ScatterGrid;
        if (!(std::fabs(v[V_Row]) < MaxGrid) || !(std::fabs(v[V_Col]) < MaxGrid))
            return;
        v[V_Work] = 0.0f;
    }
    // Nearly black under a colour blend, nearly clear where alpha counts.
    if (w.b_ColourBlend && (any & 0xFF) < 4 && ((any >> 8) & 0xFF) < 4 && ((any >> 16) & 0xFF) < 4)
        return;
    if ((any >> 24) < 4 && (w.pst_Desc->uw_Flags & MTL_C_Scatter_SkipClear))
        return;
    w.st_Normal0 = s.pst_Normals[point[0]];
    Triangle(d, w, tri);
}
} // namespace

const float* MTL_pf_ScatterJitter(int32_t table)
{
    // Builds the tables first, so they can be read before any layer has been drawn. A number
    // outside 0 to 2 gives null.
    BuildJitter();
    return table >= 0 && table < 3 ? s_aaf_Jitter[table] : nullptr;
}

// Draws one layer's sprites for an element. SetUp prepares the camera in object space once, Source
// gathers the vertex arrays, and the triangles pass one by one through DrawTriangle, Triangle and
// Scan to Emit, which sends the sprites to the driver.
void MTL_DrawScatterLayer(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, MTL_tdst_Layer* l, GEO_tdst_Element* e)
{
    const TEX_tdst_Descriptor* desc = DescriptorOf(l);
    DISP_tdst_WorkBuffer* buffer = DISP_pst_Work(d);
    // Normals are needed for the offset and the lift, and UVs for the grid, so the layer's UVs
    // must have been generated before this call.
    if (!desc || desc->w_BaseIndex < 0 || !g->dst_PointNormal || !buffer->pst_DriverUVs)
        return;
    const MATH_tdst_Vector* points = d->pst_CurrentPoints ? d->pst_CurrentPoints.Get() : g->dst_Point.Get();
    if (!points)
        return;
    Work w{};
    w.pst_Desc = desc;
    w.ul_LayerFlags = l->ul_Flags;
    w.b_ColourBlend = MTL_ul_BlendMode(l->ul_Flags) >= BlendColourModes;
    if (!SetUp(d, w))
        return;

    Source s{};
    s.pst_Points = points;
    s.pst_Normals = g->dst_PointNormal;
    s.pul_Colours = d->pul_CurrentColours;
    // Colour and alpha come from the work buffer as the layer loop left them, so they must be set
    // before this call too.
    s.ul_Constant = buffer->ul_ConstantColor;
    s.ul_Extra = buffer->ul_ExtraColor;
    s.pst_UV = buffer->pst_DriverUVs;
    s.b_UVPerPoint = (d->ul_PassFlags & DISP_C_Pass_UVPerPoint) != 0;
    s.l_NbPoints = g->l_NbPoints;
    s.l_NbUVs = s.b_UVPerPoint ? g->l_NbPoints : g->l_NbUVs;
    s.f_Offset = desc->f_Offset * 0.1f;
    s.b_Premultiply = (desc->uw_Flags & MTL_C_Scatter_PremultiplyAlpha) && w.b_ColourBlend;

    // Replaces the layer's own render state with one for the descriptor's sprite texture. Nothing
    // returns between the begin and end requests below, so they stay paired.
    d->st_Driver.pfnv_SetRenderState(static_cast<uint32_t>(static_cast<int32_t>(desc->w_BaseIndex)), l->ul_Flags,
                                     l->ul_Anim);
    d->st_Driver.pfnl_Request(MTL_C_Request_SpriteBegin, 0);
    BuildJitter();
    if ((g->ul_ElementFlags & GEO_C_Strips) && e->pst_Strips)
    {
        const GEO_tdst_StripRecord& r = *e->pst_Strips;
        for (int32_t k = 0; k < r.l_NbStrips && r.dst_Strips; ++k)
        {
            const GEO_tdst_Strip& strip = r.dst_Strips.Get()[k];
            const GEO_tdst_StripPoint* sp = strip.dst_Points;
            // Three neighbouring points make a triangle, so a strip of 5 gives 3 and one shorter
            // than 3 gives none. The alternating winding needs no correction, since nothing in the
            // scan depends on it.
            for (int32_t i = 0; sp && i + 2 < strip.l_NbPoints; ++i)
            {
                const uint16_t point[3] = {sp[i].uw_Index, sp[i + 1].uw_Index, sp[i + 2].uw_Index};
                const uint16_t uv[3] = {sp[i].uw_UV, sp[i + 1].uw_UV, sp[i + 2].uw_UV};
                DrawTriangle(d, w, s, point, uv);
            }
        }
    }
    else if (const GEO_tdst_Triangle* t = e->dst_Triangles)
        for (int32_t i = 0; i < e->l_NbTriangles; ++i)
            DrawTriangle(d, w, s, t[i].auw_Index, t[i].auw_UV);
    d->st_Driver.pfnl_Request(MTL_C_Request_SpriteEnd, 0);
}
