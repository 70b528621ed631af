// The modifier states the rewind recorder samples and plays back: the rope
// (kind 5), the nodes of the vertex springs (kind 6) and the placements of
// the instancer (kind 16).
#include "MDFmodifier.h"

#include "MDFinstancer.h"
#include "MDFrope.h"
#include "MDFvsprings.h"
#include "Math/MATHquat.h"
#include "OBJstruct.h"

#include <algorithm>
#include <cstring>

namespace
{
// Packs the state of a rope, a spring set or an instancer into a flat byte block and writes such a
// block back into the live modifier. A recorder asks MDF_ul_RecordedExtraBytes how much room an
// object needs beyond the fixed block, then has MDF_CaptureRecorded fill the block.
// MDF_RestoreRecorded gets that block together with the following sample: springs and placements
// are blended between the two, while the rope takes this sample as it is. The captures store an
// element count in the block, and the restores bound their loops by it.
enum : uint16_t
{
    KindRope = 5,
    KindSprings = 6,
    KindInstancer = 16,
};

// The rope's block after its header: its state words, then the point
// positions. The fixed block has room for six points; the recorder asks
// for 12 more bytes for each further point.
struct RopeSample
{
    uint32_t ul_Flags;
    float f_TurnSpeed;
    float f_TurnAngle;
    float f_TurnFactor;
    float f_SwingPosition;
    float f_SwingPrevPosition;
    float f_SwingFactor;
    float f_SwingPhase;
    uint32_t ul_NumPoints;
    uint32_t ul_Spare;
};
static_assert(sizeof(RopeSample) == 40);
constexpr uint32_t RopeRoom = 112;
// (112 - 40) / 12 gives six points, so both this capacity and the extra bytes asked for depend on
// the header staying at 40 bytes.
constexpr uint32_t RopeFixedPoints = (RopeRoom - sizeof(RopeSample)) / sizeof(MATH_tdst_Vector);

// The springs' block: the node count, then the node positions.
constexpr uint32_t SpringsHeader = 4;

// The instancer's block: the placement count and at most ten placements.
constexpr uint32_t InstancerRecords = 10;
static_assert(sizeof(MDF_tdst_Placement) == 76);
constexpr uint32_t InstancerRoom = 768;
static_assert(4 + InstancerRecords * sizeof(MDF_tdst_Placement) <= InstancerRoom);

MDF_tdst_Rope* RopeOf(OBJ_tdst_GameObject* o)
{
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !o->pst_Extended)
        return nullptr;
    MDF_tdst_Modifier* m = MDF_FindModifier(o, 20, MDF_C_Find_ByOrdinal, 0);
    return m ? static_cast<MDF_tdst_Rope*>(m->p_Data) : nullptr;
}

MDF_tdst_Instancer* InstancerOf(MDF_tdst_Modifier* m)
{
    return m ? static_cast<MDF_tdst_Instancer*>(m->p_Data) : nullptr;
}

// Copies through memcpy because the block is plain bytes and a T in it need not lie at an aligned
// address; T must be trivially copyable.
template <class T> T Read(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

MATH_tdst_Vector Lerp(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

// Where playback stands between this sample and the next one.
float Fraction(float t, float d)
{
    // With t = 0.02 and d = 0.05 this is 0.4. A gap of zero or less gives 0, which keeps playback
    // on the earlier sample and avoids the division.
    return d > 0.0f ? std::clamp(t / d, 0.0f, 1.0f) : 0.0f;
}

void CaptureRope(OBJ_tdst_GameObject* o, uint8_t* values, uint32_t size)
{
    MDF_tdst_Rope* r = RopeOf(o);
    if (!r || size < sizeof(RopeSample))
        return;
    // The stored count is cut to what the block holds: 112 bytes give room for 6 points, 136 bytes
    // for 8.
    const uint32_t room = (size - sizeof(RopeSample)) / sizeof(MATH_tdst_Vector);
    const RopeSample s{r->ul_Flags,
                       r->f_TurnSpeed,
                       r->f_TurnAngle,
                       r->f_TurnFactor,
                       r->o_Swing.m_fPosition,
                       r->o_Swing.m_fPrevPosition,
                       r->o_Swing.m_fAmplitudeFactor,
                       r->o_Swing.m_fPhase,
                       std::min(r->ul_NumPoints, room),
                       0};
    std::memcpy(values, &s, sizeof s);
    for (uint32_t i = 0; i < s.ul_NumPoints; i++)
    {
        const MATH_tdst_Vector* p = MDF_Rope_PointPos(&r->dst_Points[i]);
        // A point whose object is missing still takes its slot, as zeros, so that later points
        // keep their offsets.
        const MATH_tdst_Vector v = p ? *p : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
        std::memcpy(values + sizeof s + i * sizeof v, &v, sizeof v);
    }
}

// Writes the positions only, not the points' old positions; MDF_Rope_Apply copies those from the
// positions while the rewind runs.
void RestoreRope(OBJ_tdst_GameObject* o, const uint8_t* values)
{
    MDF_tdst_Rope* r = RopeOf(o);
    if (!r)
        return;
    const RopeSample s = Read<RopeSample>(values);
    r->ul_Flags = s.ul_Flags;
    r->f_TurnSpeed = s.f_TurnSpeed;
    r->f_TurnAngle = s.f_TurnAngle;
    r->f_TurnFactor = s.f_TurnFactor;
    r->o_Swing.m_fPosition = s.f_SwingPosition;
    r->o_Swing.m_fPrevPosition = s.f_SwingPrevPosition;
    r->o_Swing.m_fAmplitudeFactor = s.f_SwingFactor;
    r->o_Swing.m_fPhase = s.f_SwingPhase;
    // The rope may have another number of points now than when it was sampled; the smaller count
    // keeps both the block and the array in range.
    const uint32_t n = std::min(s.ul_NumPoints, r->ul_NumPoints);
    for (uint32_t i = 0; i < n; i++)
        if (MATH_tdst_Vector* p = MDF_Rope_PointPos(&r->dst_Points[i]))
            *p = Read<MATH_tdst_Vector>(values + sizeof s + i * sizeof(MATH_tdst_Vector));
}

void CaptureSprings(OBJ_tdst_GameObject* o, uint8_t* values, uint32_t size)
{
    const MDF_tdst_VertexSprings* s = MDF_GetVertexSpringsData(o);
    if (size < SpringsHeader)
        return;
    const uint32_t room = (size - SpringsHeader) / sizeof(MATH_tdst_Vector);
    // Missing springs are stored as a count of 0, so that RestoreSprings reads a valid count and
    // moves nothing.
    const uint32_t n = s && s->dst_Pos ? std::min(s->ul_NumNodes, room) : 0;
    std::memcpy(values, &n, 4);
    if (n)
        std::memcpy(values + SpringsHeader, s->dst_Pos, n * sizeof(MATH_tdst_Vector));
}

void RestoreSprings(OBJ_tdst_GameObject* o, const uint8_t* values, const uint8_t* next, float f)
{
    MDF_tdst_VertexSprings* s = MDF_GetVertexSpringsData(o);
    if (!s || !s->dst_Pos)
        return;
    const uint32_t here = Read<uint32_t>(values);
    const uint32_t there = Read<uint32_t>(next);
    const uint32_t n = std::min(here, s->ul_NumNodes);
    for (uint32_t i = 0; i < n; i++)
    {
        const uint32_t at = SpringsHeader + i * sizeof(MATH_tdst_Vector);
        const MATH_tdst_Vector a = Read<MATH_tdst_Vector>(values + at);
        // A next sample without this node leaves it where this one put it.
        s->dst_Pos[i] = i < there ? Lerp(a, Read<MATH_tdst_Vector>(next + at), f) : a;
    }
}

void CaptureInstancer(OBJ_tdst_GameObject* o, uint8_t* values, uint32_t size)
{
    const MDF_tdst_Instancer* d = InstancerOf(MDF_FindInstancer(o));
    if (!d || size < InstancerRoom)
        return;
    const int32_t count = d->l_NumPlacements;
    std::memcpy(values, &count, 4);
    // The header keeps the full count while at most ten placements follow: with 14 placements the
    // block says 14 and holds the first ten. A negative count copies none.
    const uint32_t n = d->dst_Placements ? std::min(static_cast<uint32_t>(std::max(count, 0)), InstancerRecords) : 0;
    if (n)
        std::memcpy(values + 4, d->dst_Placements, n * sizeof(MDF_tdst_Placement));
}

void RestoreInstancer(OBJ_tdst_GameObject* o, const uint8_t* values, const uint8_t* next, float f)
{
    MDF_tdst_Modifier* m = MDF_FindInstancer(o);
    MDF_tdst_Instancer* d = InstancerOf(m);
    if (!d)
        return;
    const int32_t count = Read<int32_t>(values);
    if (count != d->l_NumPlacements)
        MDF_Instancer_SetCount(m, count);
    const int32_t there = Read<int32_t>(next);
    // The array pointer is read after MDF_Instancer_SetCount, since a change of count may replace
    // the array.
    const uint32_t n = d->dst_Placements ? std::min(static_cast<uint32_t>(std::max(count, 0)), InstancerRecords) : 0;
    for (uint32_t i = 0; i < n; i++)
    {
        const uint32_t at = 4 + i * sizeof(MDF_tdst_Placement);
        MDF_tdst_Placement p = Read<MDF_tdst_Placement>(values + at);
        if (static_cast<int32_t>(i) < there)
        {
            const MDF_tdst_Placement q = Read<MDF_tdst_Placement>(next + at);
            // Only the matrix is blended; the rest of the placement comes from this sample. The
            // rotation goes through the slerp, and the translation is set afterwards on a straight
            // line.
            MATH_tdst_Matrix m = p.st_Matrix;
            MATH_MatrixSlerp(&m, &p.st_Matrix, &q.st_Matrix, f, true);
            m.st_T = Lerp(p.st_Matrix.st_T, q.st_Matrix.st_T, f);
            p.st_Matrix = m;
        }
        d->dst_Placements[i] = p;
    }
}
} // namespace

uint32_t MDF_ul_RecordedExtraBytes(const OBJ_tdst_GameObject* object, uint16_t kind)
{
    // The finders take a non-const object; nothing is written through it here.
    auto* o = const_cast<OBJ_tdst_GameObject*>(object);
    switch (kind)
    {
    case KindRope:
    {
        const MDF_tdst_Rope* r = RopeOf(o);
        // A rope of 8 points asks for (8 - 6) * 12 = 24 bytes; six or fewer fit in the fixed
        // block.
        return r && r->ul_NumPoints > RopeFixedPoints ? (r->ul_NumPoints - RopeFixedPoints) * 12u : 0u;
    }
    case KindSprings:
    {
        const MDF_tdst_VertexSprings* s = MDF_GetVertexSpringsData(o);
        return s ? s->ul_NumNodes * 12u : 0u;
    }
    default:
        return 0;
    }
}

void MDF_CaptureRecorded(OBJ_tdst_GameObject* object, uint16_t kind, uint8_t* values, uint32_t size)
{
    switch (kind)
    {
    case KindRope:
        CaptureRope(object, values, size);
        break;
    case KindSprings:
        CaptureSprings(object, values, size);
        break;
    case KindInstancer:
        CaptureInstancer(object, values, size);
        break;
    default:
        break;
    }
}

void MDF_RestoreRecorded(OBJ_tdst_GameObject* object, uint16_t kind, const uint8_t* values, const uint8_t* next,
                         float t, float d)
{
    switch (kind)
    {
    case KindRope:
        RestoreRope(object, values);
        break;
    case KindSprings:
        RestoreSprings(object, values, next, Fraction(t, d));
        break;
    case KindInstancer:
        RestoreInstancer(object, values, next, Fraction(t, d));
        break;
    default:
        break;
    }
}
