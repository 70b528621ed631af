// Ribbon trails, ring waves and light shafts.
#include <cstring>

#include "GFXprivate.h"
#include "LIGht/CLRops.h"
#include "OBJstruct.h"

namespace
{
// ---------------------------------------------------------------------------
// Ribbon trail (type 12).

struct GFX_tdst_RibbonEdge
{
    // Two point indices within a section. The same pair in the preceding section completes the
    // quad for this edge. The range is checked in GFX_DrawRibbon, not when the indices are set.
    uint16_t auw_Point[2];
    uint32_t ul_Stored;
    // V coordinates of the two ends, in the order of auw_Point. U comes from the section's place
    // along the trail.
    float af_V[2];
};

// Recipe for one point of each new section. The range vectors are scaled by random numbers and
// added, so sections made from the same template can differ in place and speed.
struct GFX_tdst_RibbonTemplate
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_PositionRange;
    MATH_tdst_Vector st_Velocity;
    MATH_tdst_Vector st_VelocityRange;
    uint32_t ul_Colour;
    uint32_t ul_Stored;
    float f_Floor;
};

struct GFX_tdst_RibbonPoint
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Velocity;
    MATH_tdst_Vector st_Normal;
    uint32_t ul_Colour;
    float f_Floor;
};
// Three vectors of 12 bytes and two fields of 4 bytes, without padding.
static_assert(sizeof(GFX_tdst_RibbonPoint) == 44);

// A ring buffer of l_Sections cross sections, each with l_Points points stored side by side in
// dst_Point. The four arrays are allocated together once the three counts are known, and the
// counts are frozen from then on because the indexing depends on them.
struct GFX_tdst_Ribbon
{
    int32_t l_Points;
    int32_t l_Edges;
    int32_t l_Sections;
    int32_t l_Present;
    // l_Template and l_Edge select the entry that the following per-point and per-edge parameters
    // write to, so they must be set first.
    int32_t l_Template;
    int32_t l_Edge;
    // Number of joins between sections over which the texture runs once before it starts again.
    int32_t l_Repeat;
    float f_Fall;
    float f_MinDistance;
    // Share of the velocity lost per simulation step on each axis, not per second.
    MATH_tdst_Vector st_Damping;
    MATH_tdst_Vector ast_Axis[3];
    MATH_tdst_Vector st_Origin;
    // Slot of the newest section. The slot after it is kept absent, which separates the newest
    // section from the oldest.
    int32_t l_Current;
    // Set when the newest section lies too close to the one before; the next frame then rewrites
    // it instead of moving on.
    int32_t l_Reuse;
    Ptr32<GFX_tdst_RibbonEdge> dst_Edge;
    Ptr32<GFX_tdst_RibbonTemplate> dst_Template;
    // Zero for an absent section. For a present one GFX_DrawRibbon stores twice its first vertex
    // index plus one, which is nonzero even for vertex 0.
    Ptr32<int32_t> dl_Present;
    Ptr32<GFX_tdst_RibbonPoint> dst_Point;
};

void* GFX_CreateRibbon(OBJ_tdst_GameObject*)
{
    auto* r = GFX_New<GFX_tdst_Ribbon>();
    // With unit axes the template offsets are plain world offsets until the axes are set.
    r->ast_Axis[0] = {1.0f, 0.0f, 0.0f};
    r->ast_Axis[1] = {0.0f, 1.0f, 0.0f};
    r->ast_Axis[2] = {0.0f, 0.0f, 1.0f};
    return r;
}

void GFX_ReleaseRibbon(GFX_tdst_Effect* e)
{
    auto* r = static_cast<GFX_tdst_Ribbon*>(e->p_Data.Get());
    GFX_Free(r->dst_Edge.Get());
    GFX_Free(r->dst_Template.Get());
    GFX_Free(r->dl_Present.Get());
    GFX_Free(r->dst_Point.Get());
}

GFX_tdst_RibbonEdge* GFX_SelectedEdge(GFX_tdst_Ribbon* r)
{
    // Null before the arrays exist or when the index is out of range. The setters then drop the
    // value, so edge parameters sent before the three counts are lost.
    return r->dst_Edge && r->l_Edge >= 0 && r->l_Edge < r->l_Edges ? &r->dst_Edge[r->l_Edge] : nullptr;
}

GFX_tdst_RibbonTemplate* GFX_SelectedTemplate(GFX_tdst_Ribbon* r)
{
    return r->dst_Template && r->l_Template >= 0 && r->l_Template < r->l_Points ? &r->dst_Template[r->l_Template]
                                                                                : nullptr;
}

void GFX_SetRibbonFloat(void* data, int32_t param, float value)
{
    auto* r = static_cast<GFX_tdst_Ribbon*>(data);
    // The value is added to the z velocity over time, so a trail that sinks needs a negative one.
    if (param == 12000)
        r->f_Fall = value;
    else if (param == 12003)
    {
        if (GFX_tdst_RibbonTemplate* t = GFX_SelectedTemplate(r))
            t->f_Floor = value;
    }
    else if (GFX_tdst_RibbonEdge* e = GFX_SelectedEdge(r))
        e->af_V[param - 12001] = value;
}

void GFX_SetRibbonInt(void* data, int32_t param, int32_t value)
{
    auto* r = static_cast<GFX_tdst_Ribbon*>(data);
    const bool allocated = r->dst_Point;
    switch (param)
    {
    case 12100:
    case 12101:
    case 12102:
        // The counts hold once the arrays exist.
        if (!allocated)
            (param == 12100 ? r->l_Points : param == 12101 ? r->l_Edges : r->l_Sections) = value > 0 ? value : 0;
        // The counts may come in any order: the one that makes all three nonzero triggers the
        // allocation.
        if (!allocated && r->l_Points && r->l_Edges && r->l_Sections)
        {
            r->dst_Edge = static_cast<GFX_tdst_RibbonEdge*>(
                GFX_p_AllocZero(sizeof(GFX_tdst_RibbonEdge) * static_cast<uint32_t>(r->l_Edges)));
            r->dst_Template = static_cast<GFX_tdst_RibbonTemplate*>(
                GFX_p_AllocZero(sizeof(GFX_tdst_RibbonTemplate) * static_cast<uint32_t>(r->l_Points)));
            r->dl_Present = static_cast<int32_t*>(GFX_p_AllocZero(uint64_t{4} * static_cast<uint32_t>(r->l_Sections)));
            r->dst_Point = static_cast<GFX_tdst_RibbonPoint*>(
                GFX_p_AllocZero(sizeof(GFX_tdst_RibbonPoint) * static_cast<uint32_t>(r->l_Sections) *
                                static_cast<uint32_t>(r->l_Points)));
            // Written at allocation, so a repeat count sent through 12111 before this moment is
            // replaced by 4.
            r->l_Repeat = 4;
        }
        break;
    case 12103:
        r->l_Present = value;
        // Switches the newest section on or off. GFX_NewSection hands the flag on to each slot it
        // moves to, so one nonzero value keeps the trail growing. With zero, the head stays in its
        // slot and is rewritten each frame.
        if (r->dl_Present)
            r->dl_Present[r->l_Current] = value;
        break;
    case 12106:
    case 12107:
        if (GFX_tdst_RibbonEdge* e = GFX_SelectedEdge(r))
            e->auw_Point[param - 12106] = static_cast<uint16_t>(value);
        break;
    case 12108:
        if (GFX_tdst_RibbonEdge* e = GFX_SelectedEdge(r))
            e->ul_Stored = static_cast<uint32_t>(value);
        break;
    case 12109:
    case 12110:
        if (GFX_tdst_RibbonTemplate* t = GFX_SelectedTemplate(r))
            (param == 12109 ? t->ul_Colour : t->ul_Stored) = static_cast<uint32_t>(value);
        break;
    default:
        break;
    }
}

void GFX_SetRibbonVector(void* data, int32_t param, const MATH_tdst_Vector* v)
{
    GFX_tdst_RibbonTemplate* t = GFX_SelectedTemplate(static_cast<GFX_tdst_Ribbon*>(data));
    if (!t)
        return;
    // 12202 to 12206 are plain fields in kRibbonVector, so the default case stands for 12208.
    switch (param)
    {
    case 12200:
        t->st_Position = *v;
        break;
    case 12201:
        t->st_Velocity = *v;
        break;
    case 12207:
        t->st_PositionRange = *v;
        break;
    default:
        t->st_VelocityRange = *v;
        break;
    }
}

GFX_tdst_RibbonPoint* GFX_Section(const GFX_tdst_Ribbon* r, int32_t s)
{
    // No wrap and no range check: callers pass a slot from 0 to l_Sections - 1.
    return r->dst_Point.Get() + s * r->l_Points;
}

// Advances the points of the present sections by x seconds. The velocity changes before the
// position, so the fall of this step already counts in the move.
void GFX_StepRibbon(GFX_tdst_Ribbon* r, float x)
{
    for (int32_t s = 0; s < r->l_Sections; s++)
    {
        if (!r->dl_Present[s])
            continue;
        for (int32_t k = 0; k < r->l_Points; k++)
        {
            GFX_tdst_RibbonPoint& p = GFX_Section(r, s)[k];
            p.st_Velocity.z += x * r->f_Fall;
            VEC_AddScaled(&p.st_Position, &p.st_Position, &p.st_Velocity, x);
            // Only the position is held at the floor. The z velocity stays, so a point with
            // downward speed is pressed against the floor again in the next step.
            if (p.st_Position.z < p.f_Floor)
                p.st_Position.z = p.f_Floor;
            // The loss does not depend on x: a damping of 0.1 leaves 0.9 of the velocity after a
            // full step and after a short one alike.
            p.st_Velocity.x *= 1.0f - r->st_Damping.x;
            p.st_Velocity.y *= 1.0f - r->st_Damping.y;
            p.st_Velocity.z *= 1.0f - r->st_Damping.z;
        }
    }
}

// origin (when given) + X*p.x + Y*p.y + Z*p.z with p = base + rand per axis times range.
void GFX_RibbonFrame(const GFX_tdst_Ribbon* r, MATH_tdst_Vector* out, const MATH_tdst_Vector* base,
                     const MATH_tdst_Vector* range, const MATH_tdst_Vector* origin)
{
    // Each axis draws its own random number. A base of 2 with a range of 4 and a draw of 0.5 gives
    // 4.
    const float p[3] = {base->x + GFX_Rand01() * range->x, base->y + GFX_Rand01() * range->y,
                        base->z + GFX_Rand01() * range->z};
    *out = origin ? *origin : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 3; i++)
        VEC_AddScaled(out, out, &r->ast_Axis[i], p[i]);
}

MATH_tdst_Vector GFX_SectionMid(const GFX_tdst_Ribbon* r, int32_t s)
{
    // Halfway between the first and the last point; the points between them do not count.
    const GFX_tdst_RibbonPoint* p = GFX_Section(r, s);
    MATH_tdst_Vector m;
    VEC_Add(&m, &p[0].st_Position, &p[r->l_Points - 1].st_Position);
    VEC_MulInPlace(&m, 0.5f);
    return m;
}

// Runs once per drawn frame, after the simulation, and fills the newest slot from the templates.
// It moves to the next slot only if the current one is present and was far enough from its
// predecessor; otherwise the current slot is overwritten.
void GFX_NewSection(GFX_tdst_Ribbon* r)
{
    const int32_t n = r->l_Sections;
    if (r->dl_Present[r->l_Current] && !r->l_Reuse)
    {
        const int32_t flag = r->dl_Present[r->l_Current];
        // The flag is read before the move because the next slot was marked absent when the
        // current one was filled.
        r->l_Current = (r->l_Current + 1) % n;
        r->dl_Present[r->l_Current] = flag;
    }
    r->l_Reuse = 0;
    const int32_t cur = r->l_Current;
    for (int32_t k = 0; k < r->l_Points; k++)
    {
        const GFX_tdst_RibbonTemplate& t = r->dst_Template[k];
        GFX_tdst_RibbonPoint& p = GFX_Section(r, cur)[k];
        GFX_RibbonFrame(r, &p.st_Position, &t.st_Position, &t.st_PositionRange, &r->st_Origin);
        // A velocity is a direction, so it takes the axes but not the origin.
        GFX_RibbonFrame(r, &p.st_Velocity, &t.st_Velocity, &t.st_VelocityRange, nullptr);
        p.st_Normal = {0.0f, 0.0f, 1.0f};
        // Clears the low five bits of the top byte, which leaves eight levels 0x20 apart: 0xFF
        // becomes 0xE0. The fade below can then count down to exactly zero in that byte.
        p.ul_Colour = t.ul_Colour & ~0x1F000000u;
        p.f_Floor = t.f_Floor;
    }
    // Slot 0 skips the test because its predecessor would be the last slot of the ring. The
    // distance rule and the fade therefore rest for that section.
    if (cur > 0 && r->dl_Present[cur - 1])
    {
        const MATH_tdst_Vector a = GFX_SectionMid(r, cur), b = GFX_SectionMid(r, cur - 1);
        // A slow origin would otherwise use up the ring with sections almost on top of each other.
        if (VEC_Distance(&a, &b) < r->f_MinDistance)
            r->l_Reuse = 1;
        else
            for (int32_t i = 1; i <= 9; i++)
                for (int32_t k = 0; k < r->l_Points; k++)
                {
                    // The slots after the current one are the oldest. Each section that is far
                    // enough away takes one level from nine of them: a top byte of 0xE0 reaches 0
                    // after seven rounds, before the slot is used again. With nine sections or
                    // fewer the wrap reaches the newest section too.
                    uint32_t& c = GFX_Section(r, (cur + i) % n)[k].ul_Colour;
                    // Subtracts only while one of the top three bits is set, so the value cannot
                    // wrap around to a bright colour.
                    if (c > 0x1FFFFFFFu)
                        c -= 0x20000000u;
                }
    }
    // Keeps the gap in the ring. Without it GFX_DrawRibbon would join the newest section to the
    // oldest with a band across the trail.
    r->dl_Present[(cur + 1) % n] = 0;
}

// Simulates, adds a section, then builds the mesh in two passes: the first counts and gives each
// present section its vertices, the second fills the arrays. The simulation also runs while the
// owner is not displayed, so the trail is up to date when it shows again.
int32_t GFX_DrawRibbon(GFX_tdst_Effect* e)
{
    auto* r = static_cast<GFX_tdst_Ribbon*>(e->p_Data.Get());
    if (!r->dst_Point)
        return 1;
    float dt = GFX_FrameTime();
    // Long frames are cut into steps of at most 0.02 s, which bounds the damping error. A frame of
    // 0.05 s runs as 0.02, 0.02 and 0.01, and is damped three times.
    while (dt > 0.02f)
    {
        GFX_StepRibbon(r, 0.02f);
        dt -= 0.02f;
    }
    if (dt > 0.0f)
        GFX_StepRibbon(r, dt);
    GFX_NewSection(r);

    const int32_t n = r->l_Sections, pts = r->l_Points, edges = r->l_Edges;
    // An edge naming a point the sections do not have is left out.
    int32_t validEdges = 0;
    for (int32_t k = 0; k < edges; k++)
        validEdges += r->dst_Edge[k].auw_Point[0] < pts && r->dst_Edge[k].auw_Point[1] < pts;
    int64_t vertices = 0, triangles = 0;
    for (int32_t s = 0; s < n; s++)
    {
        if (!r->dl_Present[s])
            continue;
        // With three points per section the first three present sections store 1, 7 and 13;
        // halving gives the vertices 0, 3 and 6.
        r->dl_Present[s] = static_cast<int32_t>(vertices * 2 + 1);
        vertices += pts;
        // For slot 0 this reads the last slot before its value is renewed. That does no harm, as
        // only zero or nonzero matters here.
        if (r->dl_Present[(s + n - 1) % n])
            triangles += 2 * validEdges;
    }
    const int32_t repeat = r->l_Repeat > 0 ? r->l_Repeat : 1;
    // One more row than repeats, because each join needs a row at both of its ends.
    const int64_t uvs = int64_t{2} * edges * (repeat + 1);
    // Vertices and UVs are indexed by 16 bits: a larger trail cannot be drawn.
    if (!vertices || !GFX_OwnerDisplayed(e) || vertices > 0x10000 || uvs > 0x10000)
        return 1;
    GFX_ReserveSharedGeometry(static_cast<int32_t>(vertices), static_cast<int32_t>(uvs), 1,
                              static_cast<int32_t>(triangles), 1);
    GEO_tdst_Object* g = GFX_Geo();
    for (int32_t s = 0; s < n; s++)
    {
        if (!r->dl_Present[s])
            continue;
        const int32_t v0 = r->dl_Present[s] / 2;
        for (int32_t k = 0; k < pts; k++)
        {
            const GFX_tdst_RibbonPoint& p = GFX_Section(r, s)[k];
            // The points are already in world space: position and origin were combined when the
            // section was made.
            g->dst_Point[v0 + k] = p.st_Position;
            g->dst_PointNormal[v0 + k] = p.st_Normal;
            GFX_Colours()[v0 + k] = p.ul_Colour;
        }
    }
    for (int32_t i = 0; i <= repeat; i++)
        for (int32_t k = 0; k < edges; k++)
        {
            // With a repeat of 4 the rows have u = 1, 0.75, 0.5, 0.25 and 0.
            const float u = 1.0f - static_cast<float>(i) / static_cast<float>(repeat);
            g->dst_UV[2 * (i * edges + k)] = {u, r->dst_Edge[k].af_V[0]};
            g->dst_UV[2 * (i * edges + k) + 1] = {u, r->dst_Edge[k].af_V[1]};
        }
    int32_t t = 0, uv = 0;
    // Leaves out the last row, so that un, one row further on, stays inside the array. With one
    // edge and a repeat of 4, uv runs 0, 2, 4, 6 and back to 0, while un reaches 8 of 10 entries.
    const int32_t wrap = repeat * edges * 2;
    for (int32_t s = 0; s < n; s++)
    {
        // The predecessor of slot 0 is the last slot, so the band continues across the end of the
        // ring.
        const int32_t ps = (s + n - 1) % n;
        if (!r->dl_Present[s] || !r->dl_Present[ps])
            continue;
        const int32_t cur = r->dl_Present[s] / 2, prev = r->dl_Present[ps] / 2;
        for (int32_t k = 0; k < edges; k++)
        {
            const int32_t a = r->dst_Edge[k].auw_Point[0], b = r->dst_Edge[k].auw_Point[1];
            const int32_t un = uv + 2 * edges;
            // A left-out edge still moves uv on; otherwise the edges after it would read the wrong
            // V pair.
            if (a < pts && b < pts)
            {
                // The older section takes row uv and the newer one row un. Both triangles share
                // the diagonal from cur + a to prev + b.
                GFX_SetTriangle(0, t, cur + a, cur + b, prev + b, un, un + 1, uv + 1);
                GFX_SetTriangle(0, t + 1, prev + b, prev + a, cur + a, uv + 1, uv, un);
                t += 2;
            }
            uv = (uv + 2) % wrap;
        }
    }
    g->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(0x100, GFX_C_MaskSet);
    return 1;
}

// Entry i describes parameter 12000 + i. Entries marked GFX_C_ParamSetter go through
// GFX_SetRibbonFloat; the last is a plain field.
constexpr uint16_t kRibbonFloat[5] = {GFX_C_ParamSetter, GFX_C_ParamSetter, GFX_C_ParamSetter, GFX_C_ParamSetter,
                                      GFX_FIELD(GFX_tdst_Ribbon, f_MinDistance)};
constexpr uint16_t kRibbonInt[12] = {GFX_C_ParamSetter,
                                     GFX_C_ParamSetter,
                                     GFX_C_ParamSetter,
                                     GFX_C_ParamSetter,
                                     GFX_FIELD(GFX_tdst_Ribbon, l_Template),
                                     GFX_FIELD(GFX_tdst_Ribbon, l_Edge),
                                     GFX_C_ParamSetter,
                                     GFX_C_ParamSetter,
                                     GFX_C_ParamSetter,
                                     GFX_C_ParamSetter,
                                     GFX_C_ParamSetter,
                                     GFX_FIELD(GFX_tdst_Ribbon, l_Repeat)};
constexpr uint16_t kRibbonVector[9] = {GFX_C_ParamSetter,
                                       GFX_C_ParamSetter,
                                       GFX_FIELD(GFX_tdst_Ribbon, st_Damping),
                                       GFX_FIELD(GFX_tdst_Ribbon, ast_Axis[0]),
                                       GFX_FIELD(GFX_tdst_Ribbon, ast_Axis[1]),
                                       GFX_FIELD(GFX_tdst_Ribbon, ast_Axis[2]),
                                       GFX_FIELD(GFX_tdst_Ribbon, st_Origin),
                                       GFX_C_ParamSetter,
                                       GFX_C_ParamSetter};

// ---------------------------------------------------------------------------
// Ring waves (type 20).

struct GFX_tdst_Ring
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Direction;
    MATH_tdst_Vector st_Up;
    float f_Remaining;
};

// The emitter with its living rings, which fill the first l_Count of l_Capacity entries. Speed,
// growth, life and colours are shared: changing them also affects rings already on their way.
struct GFX_tdst_Rings
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Direction;
    MATH_tdst_Vector st_Up;
    float f_Life;
    float f_Growth;
    // Seconds between rings. Zero emits a single ring, a negative value none.
    float f_Interval;
    float f_Speed;
    int32_t l_Capacity;
    uint32_t ul_Colour;
    uint32_t ul_EndColour;
    int32_t l_Stopped;
    int32_t l_Count;
    // Time not yet spent on rings; what is left after an emission carries over to the next frame.
    float f_Time;
    Ptr32<GFX_tdst_Ring> dst_Ring;
};

// The owner's translation, sight (-Y) and up (Z).
void GFX_OwnerFrame(OBJ_tdst_GameObject* o, MATH_tdst_Vector* position, MATH_tdst_Vector* sight, MATH_tdst_Vector* up)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    *position = m->st_T;
    VEC_Scale(sight, &m->st_Y, -1.0f);
    if (up)
        *up = m->st_Z;
}

void* GFX_CreateRings(OBJ_tdst_GameObject* owner)
{
    // GFX_OwnerFrame reads the owner's matrix, so an owner without one cannot have rings.
    if (!owner || !owner->pst_Matrices)
        return nullptr;
    auto* r = GFX_New<GFX_tdst_Rings>();
    GFX_OwnerFrame(owner, &r->st_Position, &r->st_Direction, &r->st_Up);
    r->f_Life = 5.0f;
    r->f_Growth = 1.0f;
    r->f_Interval = 0.2f;
    r->f_Speed = 1.0f;
    r->ul_Colour = 0xFFFFFFFFu;
    return r;
}

void GFX_ReleaseRings(GFX_tdst_Effect* e)
{
    GFX_Free(static_cast<GFX_tdst_Rings*>(e->p_Data.Get())->dst_Ring.Get());
}

void GFX_SetRingsInt(void* data, int32_t param, int32_t value)
{
    auto* r = static_cast<GFX_tdst_Rings*>(data);
    if (param != 20100)
        return;
    // Stops the emission only. Living rings run out first, then GFX_DrawRings returns 0.
    if (value == -1)
    {
        r->l_Stopped = 1;
        return;
    }
    const int32_t n = value > 0 ? value : 0;
    auto* a =
        n ? static_cast<GFX_tdst_Ring*>(GFX_p_AllocZero(sizeof(GFX_tdst_Ring) * static_cast<uint32_t>(n))) : nullptr;
    // A smaller array keeps the rings at the front: 5 living rings and a new size of 3 leave 3.
    // Other negative values count as 0 and drop them all.
    r->l_Count = r->l_Count < n ? r->l_Count : n;
    // With no rings to keep, either array may be null, so the copy is skipped.
    if (r->l_Count)
        std::memcpy(a, r->dst_Ring.Get(), sizeof(GFX_tdst_Ring) * static_cast<size_t>(r->l_Count));
    GFX_Free(r->dst_Ring.Get());
    r->dst_Ring = a;
    r->l_Capacity = n;
}

int32_t GFX_DrawRings(GFX_tdst_Effect* e)
{
    auto* r = static_cast<GFX_tdst_Rings*>(e->p_Data.Get());
    const float dt = GFX_FrameTime();
    if (!r->l_Stopped && r->f_Interval >= 0.0f)
    {
        r->f_Time += dt;
        // A long frame can emit several: with an interval of 0.2 and 0.5 s on the clock, two rings
        // start and 0.1 s remains. While the array is full the time keeps adding up, so freed
        // entries are filled again at once.
        while (r->f_Time > r->f_Interval && r->l_Count < r->l_Capacity)
        {
            GFX_tdst_Ring& k = r->dst_Ring[r->l_Count++];
            GFX_OwnerFrame(e->pst_Owner, &k.st_Position, &k.st_Direction, &k.st_Up);
            k.f_Remaining = r->f_Life;
            // The single ring is out. The negative interval blocks the outer test from the next
            // frame on, until a new interval is set.
            if (r->f_Interval == 0.0f)
            {
                r->f_Interval = -1.0f;
                break;
            }
            r->f_Time -= r->f_Interval;
        }
    }
    for (int32_t i = 0; i < r->l_Count;)
    {
        GFX_tdst_Ring& k = r->dst_Ring[i];
        k.f_Remaining -= dt;
        if (k.f_Remaining <= 0.0f)
        {
            // The last ring fills the hole and i stays, because the moved ring has not been aged
            // yet. The order of the rings is not kept.
            k = r->dst_Ring[--r->l_Count];
            continue;
        }
        VEC_AddScaled(&k.st_Position, &k.st_Position, &k.st_Direction, dt * r->f_Speed);
        i++;
    }
    // Without rings the effect waits for the next one, unless it was stopped.
    if (!r->l_Count)
        return r->l_Stopped ? 0 : 1;
    if (!GFX_OwnerDisplayed(e))
        return 1;
    // Four UVs are enough: the quads share the one set written at index 0.
    GFX_ReserveMesh(4 * r->l_Count, 4, 2 * r->l_Count, 1);
    GFX_SetQuadUVs(0);
    const float inv = MTH_FastInv(r->f_Life);
    for (int32_t i = 0; i < r->l_Count; i++)
    {
        const GFX_tdst_Ring& k = r->dst_Ring[i];
        MATH_tdst_Vector u, side;
        // Edge length is age times growth: a life of 5 with 3 s remaining and a growth of 2 gives
        // 4 for a unit up vector.
        VEC_Scale(&u, &k.st_Up, (r->f_Life - k.f_Remaining) * r->f_Growth);
        VEC_Cross(&side, &k.st_Direction, &u);
        MATH_tdst_Vector* p = GFX_Geo()->dst_Point.Get() + 4 * i;
        // Starts half an edge away along both directions, so the square stays centred on
        // st_Position as it grows.
        VEC_AddScaled(&p[0], &k.st_Position, &u, -0.5f);
        VEC_AddScaled(&p[0], &p[0], &side, 0.5f);
        VEC_Add(&p[1], &p[0], &u);
        VEC_Sub(&p[2], &p[1], &side);
        VEC_Sub(&p[3], &p[2], &u);
        // The weight runs from near 1 at birth to 0 at the end, from ul_Colour to ul_EndColour.
        const uint32_t c = CLR_Blend(r->ul_EndColour, r->ul_Colour, k.f_Remaining * inv);
        for (int32_t j = 0; j < 4; j++)
            GFX_Colours()[4 * i + j] = c;
        GFX_SetQuadTriangles(0, 2 * i, 4 * i, 0);
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

constexpr uint16_t kRingsFloat[4] = {GFX_FIELD(GFX_tdst_Rings, f_Life), GFX_FIELD(GFX_tdst_Rings, f_Growth),
                                     GFX_FIELD(GFX_tdst_Rings, f_Interval), GFX_FIELD(GFX_tdst_Rings, f_Speed)};
constexpr uint16_t kRingsInt[3] = {GFX_C_ParamSetter, GFX_FIELD(GFX_tdst_Rings, ul_Colour),
                                   GFX_FIELD(GFX_tdst_Rings, ul_EndColour)};
constexpr uint16_t kRingsVector[3] = {GFX_FIELD(GFX_tdst_Rings, st_Position), GFX_FIELD(GFX_tdst_Rings, st_Direction),
                                      GFX_FIELD(GFX_tdst_Rings, st_Up)};

// ---------------------------------------------------------------------------
// Light shaft (type 21).

struct GFX_tdst_Shaft
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Direction;
    float f_Width;
    float f_MaxStretch;
    float f_Length;
    int32_t l_Stored0;
    uint32_t ul_Colour;
    int32_t l_Stored2;
};

void* GFX_CreateShaft(OBJ_tdst_GameObject* owner)
{
    if (!owner || !owner->pst_Matrices)
        return nullptr;
    auto* s = GFX_New<GFX_tdst_Shaft>();
    GFX_OwnerFrame(owner, &s->st_Position, &s->st_Direction, nullptr);
    s->f_Width = 1.0f;
    s->f_MaxStretch = 0.8f;
    s->ul_Colour = 0xFFFFFFFFu;
    return s;
}

int32_t GFX_DrawShaft(GFX_tdst_Effect* e)
{
    if (!GFX_OwnerDisplayed(e))
        return 1;
    auto* s = static_cast<GFX_tdst_Shaft*>(e->p_Data.Get());
    const MATH_tdst_Vector& dir = s->st_Direction;
    MATH_tdst_Vector n, side, t, a, b, base;
    VEC_Sub(&n, &s->st_Position, GFX_Eye());
    VEC_Normalize(&n, &n);
    // At right angles to both the shaft and the line of sight, so the width is seen in full.
    VEC_Cross(&side, &dir, &n);
    VEC_SetLength(&side, &side, s->f_Width);
    VEC_Cross(&t, &dir, &side);
    // For a unit direction this is 0 when the shaft points straight at the eye, 1 when seen from
    // the side and 2 when it points away. With the default limit of 0.8 a side view already has
    // its full stretch.
    float g = VEC_Dot(&n, &dir) + 1.0f;
    g = g > s->f_MaxStretch ? s->f_MaxStretch : g;
    VEC_Scale(&a, &dir, g * s->f_Length);
    VEC_Scale(&b, &dir, g * s->f_Width);
    VEC_Add(&base, &s->st_Position, &a);
    GFX_ReserveMesh(4, 4, 2, 1);
    MATH_tdst_Vector* p = GFX_Geo()->dst_Point.Get();
    // The far corner reaches back along the shaft on the side that faces the eye.
    const bool front = VEC_Dot(&n, &t) > 0.0f;
    // base minus a is st_Position, so the corner that receives a is level with the start of the
    // shaft. The opposite corner is pushed forward by b.
    const MATH_tdst_Vector* plus = front ? &b : &a;
    const MATH_tdst_Vector* minus = front ? &a : &b;
    const float k = front ? 1.0f : -1.0f;
    VEC_Add(&p[0], &base, &side);
    VEC_Add(&p[1], &base, &t);
    VEC_AddScaled(&p[1], &p[1], plus, k);
    VEC_Sub(&p[2], &base, &side);
    VEC_Sub(&p[3], &base, &t);
    VEC_AddScaled(&p[3], &p[3], minus, -k);
    for (int32_t i = 0; i < 4; i++)
        GFX_Colours()[i] = s->ul_Colour;
    GFX_SetQuadUVs(0);
    // The corners go round as side, t, minus side, minus t, and the quad is split between the two
    // side corners.
    GFX_SetTriangle(0, 0, 0, 1, 2, 0, 1, 2);
    GFX_SetTriangle(0, 1, 2, 3, 0, 2, 3, 0);
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

constexpr uint16_t kShaftFloat[3] = {GFX_FIELD(GFX_tdst_Shaft, f_Width), GFX_FIELD(GFX_tdst_Shaft, f_MaxStretch),
                                     GFX_FIELD(GFX_tdst_Shaft, f_Length)};
constexpr uint16_t kShaftInt[3] = {GFX_FIELD(GFX_tdst_Shaft, l_Stored0), GFX_FIELD(GFX_tdst_Shaft, ul_Colour),
                                   GFX_FIELD(GFX_tdst_Shaft, l_Stored2)};
constexpr uint16_t kShaftVector[2] = {GFX_FIELD(GFX_tdst_Shaft, st_Position), GFX_FIELD(GFX_tdst_Shaft, st_Direction)};
} // namespace

const GFX_tdst_Type GFX_gst_RibbonType = {
    GFX_CreateRibbon,
    GFX_DrawRibbon,
    GFX_ReleaseRibbon,
    GFX_SetRibbonFloat,
    GFX_SetRibbonInt,
    GFX_SetRibbonVector,
    {{12000, 5, kRibbonFloat}, {12100, 12, kRibbonInt}, {12200, 9, kRibbonVector}, {}},
};

const GFX_tdst_Type GFX_gst_RingsType = {
    GFX_CreateRings,
    GFX_DrawRings,
    GFX_ReleaseRings,
    nullptr,
    GFX_SetRingsInt,
    nullptr,
    {{20000, 4, kRingsFloat}, {20100, 3, kRingsInt}, {20200, 3, kRingsVector}, {}},
};

// The parameters are plain fields, so no setter is needed, and there is no release function
// because the shaft has no arrays to free.
const GFX_tdst_Type GFX_gst_ShaftType = {
    GFX_CreateShaft,
    GFX_DrawShaft,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{21000, 3, kShaftFloat}, {21100, 3, kShaftInt}, {21200, 2, kShaftVector}, {}},
};
