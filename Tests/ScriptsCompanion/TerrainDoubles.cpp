// The doubles of TerrainDoubles.h. This program links with multiple
// definitions allowed and its own objects first, so these win.
#include "TerrainDoubles.h"

#include "AIfunctions_col.h"
#include "AIfunctions_vecops.h"
#include "AIfunctions_view.h"

#include <algorithm>

namespace twTerrain
{
// Shared by the tests, which write the answers into it, and the doubles, which read them and count
// their calls.
World g_World;

// Meets a level plane with a ray that comes from above. From z 1 with a ray of -2 and height 0, t
// is 0.5, so the hit lies halfway along the ray.
Hit FloorRay(const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray, float height, const MATH_tdst_Vector& normal)
{
    const float to = from.z + ray.z;
    // The ray must start at or above the plane and end at or below it. A level ray lying in the
    // plane passes both tests, so the zero check keeps it from the division below.
    if (from.z < height || to > height || ray.z == 0.0f)
        return {};
    const float t = (from.z - height) / -ray.z;
    return {true, {from.x + ray.x * t, from.y + ray.y * t, height}, normal};
}

void Reset()
{
    // A new World has no ray function, which Cast takes as a miss, so the default floor has to be
    // assigned after this line.
    g_World = World{};
    g_World.Ray = [](const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray) { return FloorRay(from, ray, 0.0f); };
}
} // namespace twTerrain

using twTerrain::g_World;
using namespace AI_VecOps;

namespace
{
// Copies of the lines for each slot, so AI_COLLineEvtOrient can turn a line round without changing
// g_World.Segments.
std::vector<twTerrain::Segment> g_Slots[2];
// A cast returns just an object. The point and normal are asked for afterwards and come from here,
// so they belong to the latest cast.
twTerrain::Hit g_LastHit;

bool Valid(int32_t slot, int32_t i)
{
    return slot >= 0 && slot < 2 && i >= 0 && i < static_cast<int32_t>(g_Slots[slot].size());
}

// The searches' sphere and box arguments never get here: a test chooses what is found by filling
// Segments. A slot out of range finds nothing and is not counted as a query.
int32_t Fill(int32_t slot)
{
    if (slot < 0 || slot >= 2)
        return 0;
    g_World.Queries++;
    g_Slots[slot] = g_World.Segments;
    // As the engine's searches: whether any line was found, not how many.
    return g_Slots[slot].empty() ? 0 : 1;
}

MATH_tdst_Vector Nearest(const twTerrain::Segment& s, const MATH_tdst_Vector& p)
{
    const MATH_tdst_Vector ab = Sub(s.B, s.A);
    const float l = Dot(ab, ab);
    // The clamp keeps the point between the ends, and a line of length 0 gives its end A. For y 4
    // to 7 and a point at y 5.5, t is 4.5 / 9 = 0.5.
    const float t = l > 0.0f ? std::clamp(Dot(Sub(p, s.A), ab) / l, 0.0f, 1.0f) : 0.0f;
    return Add(s.A, Scaled(ab, t));
}

OBJ_tdst_GameObject* Cast(OBJ_tdst_GameObject* caster, const MATH_tdst_Vector* from, const MATH_tdst_Vector* ray)
{
    g_World.Rays++;
    g_LastHit = g_World.Ray ? g_World.Ray(*from, *ray) : twTerrain::Hit{};
    // The caster itself serves as the object hit, so the result tells a hit from a miss but not
    // what was hit.
    return g_LastHit.Hits ? caster : nullptr;
}
} // namespace

int32_t AI_COLLineEvtFindInSphere(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, float)
{
    return Fill(slot);
}
int32_t AI_COLLineEvtFindInSphereWorld(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, float)
{
    return Fill(slot);
}
int32_t AI_COLLineEvtFindInBox(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, MATH_tdst_Vector*)
{
    return Fill(slot);
}
int32_t AI_COLLineEvtFindInFrontBox(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, float, float)
{
    return Fill(slot);
}
int32_t AI_COLLineEvtGetCount(OBJ_tdst_GameObject*, int32_t slot)
{
    return slot >= 0 && slot < 2 ? static_cast<int32_t>(g_Slots[slot].size()) : 0;
}
int32_t AI_COLLineEvtGetKind(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? g_Slots[slot][i].Kind : 0;
}
int32_t AI_COLLineEvtGetFlags(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? g_Slots[slot][i].Flags : 0;
}
int32_t AI_COLLineEvtGetEnd(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t end, MATH_tdst_Vector* out)
{
    // For a slot or index out of range the output is left as it was and 0 is returned.
    if (!Valid(slot, i))
        return 0;
    *out = end ? g_Slots[slot][i].B : g_Slots[slot][i].A;
    return 1;
}
int32_t AI_COLLineEvtGetDirection(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* out)
{
    if (!Valid(slot, i))
        return 0;
    *out = g_Slots[slot][i].Direction;
    return 1;
}
OBJ_tdst_GameObject* AI_COLLineEvtGetObject(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? g_Slots[slot][i].Owner : nullptr;
}
int32_t AI_COLLineEvtGetNearestPointTo(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* point,
                                       MATH_tdst_Vector* out)
{
    if (!Valid(slot, i))
        return 0;
    *out = Nearest(g_Slots[slot][i], *point);
    return 1;
}
// Returns the index of the nearest matching line, or -1 when none matches.
int32_t AI_COLLineEvtFindNearest(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector* point, int32_t kind,
                                 int32_t mask)
{
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; Valid(slot, i); i++)
    {
        const twTerrain::Segment& s = g_Slots[slot][i];
        // Kind 0 accepts any kind. The flags need one bit in common with the mask, so a mask of 0
        // matches no line.
        if ((kind && s.Kind != kind) || !(s.Flags & mask))
            continue;
        const float d = Length(Sub(Nearest(s, *point), *point));
        // The strict comparison keeps the earlier of two lines at equal distance.
        if (best < 0 || d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}
// Makes the line run from A to B along the direction. A ladder given from z 6 to 0 is swapped for
// an upward direction; a line at right angles to it stays as it is.
void AI_COLLineEvtOrient(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* direction)
{
    if (Valid(slot, i) && Dot(Sub(g_Slots[slot][i].B, g_Slots[slot][i].A), *direction) < 0.0f)
        std::swap(g_Slots[slot][i].A, g_Slots[slot][i].B);
}

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray,
                                         int32_t, int32_t, int32_t, int32_t)
{
    return Cast(caster, origin, ray);
}
MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_LastHit.Point;
    return out;
}
MATH_tdst_Vector* AI_COLGetRayHitNormal(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_LastHit.Normal;
    return out;
}
int32_t AI_COLHasReport(OBJ_tdst_GameObject*, int32_t selector)
{
    // One common bit is enough, so a selector of several bits reports when any of them is set.
    return (g_World.Reports & selector) ? 1 : 0;
}
OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject*, int32_t selector)
{
    return (g_World.Reports & selector) ? g_World.ReportObject : nullptr;
}
void AI_COLGetReportPoint(OBJ_tdst_GameObject*, int32_t, MATH_tdst_Vector* out)
{
    *out = g_World.ReportPoint;
}
MATH_tdst_Vector* AI_VIEWWorldToScreen(int32_t, const MATH_tdst_Vector*, MATH_tdst_Vector* out)
{
    *out = g_World.Screen;
    return out;
}
