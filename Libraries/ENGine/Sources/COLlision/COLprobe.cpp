// The probe pass: sphere zones swept along the dynamics probe vector
// against the triangle meshes of the objects around, to keep objects on a
// surface (the ground beneath them, most often) whatever their own motion.
#include "COLprobe.h"

#include <cmath>
#include <cstring>

#include "ANImain.h"
#include "COLcontext.h"
#include "COLinter.h"
#include "COLload.h"
#include "COLmeshwalk.h"
#include "COLpass.h"
#include "COLreport.h"
#include "COLvec.h"
#include "Math/MATHmatrix.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// How far behind the object the probe starts, in probe vectors.
constexpr float kProbeBack = 0.075f;
// Face normal components smaller than this are set to zero before the facing test.
constexpr float kTiny = 0.00001f;
// Elements of these material ids are never hit by a probe.
constexpr uint32_t kNoProbeId1 = 11, kNoProbeId2 = 12;
// This zone flag lifts the kMaterialNoProbe exclusion; it has no effect on the two material ids
// above.
constexpr uint8_t kZoneHitsNoProbeMaterials = 0x10;
// Works together with kCobFlaggedForZones: elements are left out only when the zone and the cob
// both carry their flag.
constexpr uint8_t kZoneSkipsFlaggedCobs = 0x80;
constexpr uint8_t kCobFlaggedForZones = 0x10;
constexpr uint32_t kMaterialNoProbe = 0x200000;
// Added to the code of each hit a probe reports: a face hit (1) becomes 0x11, an edge or corner
// hit (0xE) becomes 0x1E.
constexpr uint32_t kCodeSwept = 0x10;
constexpr uint32_t kCodeEdge = 0xE;
constexpr uint32_t kKinds = COL_C_Report_Ground | COL_C_Report_Wall | COL_C_Report_Ceiling;

uint32_t KindOf(float z, float limit)
{
    if (z >= limit)
        return COL_C_Report_Ground;
    return z >= -limit ? COL_C_Report_Wall : COL_C_Report_Ceiling;
}

// Reads back the sweep fraction whose bits COL_ProbeTriangle stored in the integer field. It makes
// sense only for reports added by the probe, hence the range starting at first in
// COL_KeepNearestProbeHit.
float FractionOf(const COL_tdst_Report& r)
{
    float f;
    std::memcpy(&f, &r.l_Extra, sizeof f);
    return f;
}

// Looks one level up only: a grandchild does not count.
bool IsChildOf(const OBJ_tdst_GameObject* o, const OBJ_tdst_GameObject* father)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h && h->pst_Father.Get() == father;
}

bool HasFather(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h && h->pst_Father;
}

// An element the zone does not probe.
bool ElementLeftOut(const COL_tdst_Context* k, const COL_tdst_MeshElement* el)
{
    const COL_tdst_GameMaterial* m = COL_GetGameMaterial(k->pst_Cob, el);
    const uint8_t zoneFlags = k->pst_Zone->uc_Flags;
    if (m && (m->ul_Flags & kMaterialNoProbe) && !(zoneFlags & kZoneHitsNoProbeMaterials))
        return true;
    // This depends on the zone and the cob alone, so when it holds, every element of the mesh is
    // skipped.
    return (zoneFlags & kZoneSkipsFlaggedCobs) && (k->pst_Cob->uc_Flags & kCobFlaggedForZones);
}

// The first active zone of the set that collides with maps; null when none.
const COL_tdst_DetectionZone* FirstCollidingZone(const COL_tdst_DetectionZoneSet* set)
{
    for (uint32_t slot = 0; set->ppst_Slots && slot < set->uc_NbZones; slot++)
    {
        const COL_tdst_DetectionZone* z = set->ppst_Slots.Get()[slot];
        if (z && (z->uc_Flags & COL_C_Zone_CollidesMaps) && COL_ZoneSet_IsZoneActive(set, slot))
            return z;
    }
    return nullptr;
}

// The object must be active, under AI and not deactivated, and its dynamics must ask for the
// probe. A yes also guarantees that COL_pst_GetDyna gave a block, which the pass relies on.
bool Probes(const OBJ_tdst_GameObject* o)
{
    const uint32_t s = o->ul_StatusFlags;
    if (!(s & OBJ_C_StatusFlag_Active) || !(s & OBJ_C_StatusFlag_AI) || (s & OBJ_C_StatusFlag_Deactivated))
        return false;
    const DYN_tdst_Dyna* dyna = COL_pst_GetDyna(o);
    return dyna && (dyna->ul_Flags & DYN_C_Probe);
}
} // namespace

void COL_ProbeMatrices(const MATH_tdst_Vector* probeVector, float probeLength, const MATH_tdst_Matrix* m,
                       MATH_tdst_Matrix* startM, MATH_tdst_Matrix* endM, MATH_tdst_Matrix* startInv,
                       MATH_tdst_Matrix* endInv)
{
    *startM = *m;
    *endM = *m;
    // With a translation z of 10, a probe vector of (0, 0, -2) and a length of 1, the start is at
    // 10.15 and the end at 8. The step back lets a surface the object already rests on lie ahead
    // of the sweep.
    startM->st_T = Sub(m->st_T, Mul(*probeVector, kProbeBack));
    endM->st_T = Add(m->st_T, Mul(*probeVector, probeLength));
    MATH_InvertMatrix(startInv, startM);
    MATH_InvertMatrix(endInv, endM);
}

void COL_PrepareProbeZone(COL_tdst_Context* k, const MATH_tdst_Matrix* startM, const MATH_tdst_Matrix* endM)
{
    // The context keeps pointers, not copies, so both matrices must outlive the probing of this
    // object; the pass clears the pointers afterwards.
    k->pst_PrevMatrix = const_cast<MATH_tdst_Matrix*>(startM);
    k->pst_CurMatrix = const_cast<MATH_tdst_Matrix*>(endM);
    COL_PrepareZone(k);
}

void COL_ProbeColMap(COL_tdst_Context* k, const MATH_tdst_Matrix* startM, const MATH_tdst_Matrix* endM)
{
    COL_tdst_DetectionZoneSet* set = k->pst_ZoneSet;
    COL_tdst_ColMap* map = k->pst_ColMap;
    if (!set || !map || !map->ppst_Cobs)
        return;
    // The inverse of the other object's matrix is worked out once, at the first usable zone, and
    // not at all when the set has none.
    bool inverted = false;
    uint32_t slot = 0;
    while (COL_tdst_DetectionZone* z = COL_NextMapZone(set, &slot))
    {
        if (!inverted)
        {
            MATH_InvertMatrix(&k->st_BInverse, k->pst_BMatrix);
            inverted = true;
        }
        k->pst_Zone = z;
        if (z->uc_Kind != COL_C_Sphere)
            continue;
        // Done again for each zone, since the centres and radii that the mesh tests read from the
        // context belong to the zone.
        COL_PrepareProbeZone(k, startM, endM);
        for (uint32_t c = 0; c < map->uc_NbCobs && c < COL_C_MaxCobs; c++)
        {
            COL_tdst_Cob* cob = map->ppst_Cobs.Get()[c];
            // Bit c of the mask switches cob c on, so a mask of 5 leaves cobs 0 and 2 to be
            // probed.
            if (!cob || !((map->uc_ActiveMask >> c) & 1u) || cob->uc_Kind != COL_C_TriangleMesh)
                continue;
            k->pst_Cob = cob;
            // Cleared so that nothing from the previous cob's mesh stays in the context.
            k->pst_Element = nullptr;
            k->pst_Triangle = nullptr;
            COL_ProbeMesh(k);
        }
    }
}

void COL_ProbeMesh(COL_tdst_Context* k)
{
    const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(k->pst_Cob);
    if (!mesh || !mesh->pst_Points || !mesh->pst_Elements || !mesh->pst_FaceNormals)
        return;
    // The same ball around the sweep's midpoint culls twice: against the partition's boxes first,
    // then, as the cube min to max, against each triangle's own box.
    const float r = k->f_SweptRadius;
    const MATH_tdst_Vector min = Sub(k->st_Midpoint, V(r, r, r)), max = Add(k->st_Midpoint, V(r, r, r));
    COL_WalkMesh(
        mesh,
        [&](const COL_tdst_PartitionBox* box)
        { return COL_IsPointInBoxWithMargin(&k->st_Midpoint, r, &box->st_Min, &box->st_Max) != 0; },
        [&](const COL_tdst_MeshElement* el)
        {
            // The context's element gives the report its material.
            k->pst_Element = const_cast<COL_tdst_MeshElement*>(el);
            // The walk asks this before it tests an element's triangles, so the element set above
            // is the right one for the reports that follow.
            return ElementLeftOut(k, el);
        },
        [&](const COL_tdst_MeshElement* el, uint32_t e, uint32_t t, uint32_t face)
        {
            // A triangle without a face normal is passed over, as the cull and the sweep both need
            // one.
            if (face < mesh->ul_NbFaceNormals)
                COL_ProbeTriangleCull(k, &el->pst_Triangles.Get()[t], &mesh->pst_FaceNormals.Get()[face],
                                      static_cast<int32_t>(e), static_cast<int32_t>(t), &min, &max);
            // The walk goes on after a hit: all contacts are reported, and COL_KeepNearestProbeHit
            // chooses among them once every neighbour is done.
            return true;
        });
}

void COL_ProbeTriangleCull(COL_tdst_Context* k, const COL_tdst_MeshTriangle* triangle,
                           const MATH_tdst_Vector* faceNormal, int32_t element, int32_t triangleIndex,
                           const MATH_tdst_Vector* sweptMin, const MATH_tdst_Vector* sweptMax)
{
    // The snapped normal is this test's own: the mesh is shared by every
    // object that carries the cob, and stays as it was loaded.
    MATH_tdst_Vector n = *faceNormal;
    // Without this, rounding noise in a normal at right angles to the motion could give a slightly
    // negative dot product and let the face through.
    for (int a = 0; a < 3; a++)
        if (std::fabs(At(n, a)) < kTiny)
            At(n, a) = 0.0f;
    // Only faces met from the front are kept. A motion of (0, 0, -1) against a normal of (0, 0, 1)
    // gives -1 and goes on; a motion along the face gives 0 and is dropped.
    if (IsZero(n) || Dot(k->st_MotionDir, n) >= 0.0f)
        return;
    const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(k->pst_Cob);
    const MATH_tdst_Vector* t[3];
    COL_MeshCorners(mesh, *triangle, t);
    // One axis on which the two boxes are apart is enough to reject the triangle; boxes that just
    // touch are kept.
    for (int a = 0; a < 3; a++)
    {
        const float lo = std::fmin(At(*t[0], a), std::fmin(At(*t[1], a), At(*t[2], a)));
        const float hi = std::fmax(At(*t[0], a), std::fmax(At(*t[1], a), At(*t[2], a)));
        if (hi < At(*sweptMin, a) || lo > At(*sweptMax, a))
            return;
    }
    k->pst_Triangle = const_cast<COL_tdst_MeshTriangle*>(triangle);
    COL_ProbeTriangle(k, t, &n, element, triangleIndex);
}

void COL_ProbeTriangle(COL_tdst_Context* k, const MATH_tdst_Vector* const t[3], const MATH_tdst_Vector* faceNormal,
                       int32_t element, int32_t triangleIndex)
{
    // The sweep runs in the other object's axes. The fraction is a ratio along the path, so it can
    // later be applied to the world matrices unchanged.
    float fraction = 0.0f;
    MATH_tdst_Vector point, normal, worldPoint, worldNormal;
    int32_t code = 0;
    if (!COL_SweepSphereTriangle(&k->st_CenterBefore, &k->st_CenterNow, k->f_Radius, t[0], t[1], t[2], faceNormal,
                                 &fraction, &point, &normal, &code))
        return;
    uint32_t flags = static_cast<uint32_t>(code) | kCodeSwept;
    if (!COL_ClassifyProbeHit(k, k->pst_Element, &point, &normal, &worldPoint, &worldNormal, &flags))
        return;
    const MATH_tdst_Vector zero = V(0.0f, 0.0f, 0.0f);
    // The report's extra field is an integer, so the fraction's bits are copied as they are, with
    // no rounding; FractionOf undoes this.
    int32_t extra;
    std::memcpy(&extra, &fraction, sizeof extra);
    // The correction is zero because the probe places the object itself, from the fraction.
    COL_AddReport(&worldPoint, &worldNormal, &zero, extra, flags, triangleIndex, element, k);
}

int32_t COL_SweepPointTriangle(const MATH_tdst_Vector* p, const MATH_tdst_Vector* motion, const MATH_tdst_Vector* t1,
                               const MATH_tdst_Vector* t2, const MATH_tdst_Vector* t3, const MATH_tdst_Vector* n,
                               float* fraction)
{
    const float d = Dot(*motion, *n);
    // Rejects motion that leaves the face or runs nearly along it, which also keeps the division
    // by d below away from zero.
    if (d > -0.0001f)
        return 0;
    // Both d and e are measured along the normal. For a plane at z = 0, a point at z = 1 and a
    // motion of -4, d is -4 and e is -1, so the fraction is 0.25. An e below d means the motion
    // stops short of the plane; an e above 0 means the point starts behind it.
    const float e = Dot(*n, *t1) - Dot(*n, *p);
    if (e < d || e > 0.0f)
        return 0;
    const float t = e / d;
    // The plane of the two axes other than the normal's largest.
    int a, b;
    // Dropping the normal's largest axis gives the projection in which the triangle keeps the most
    // area, so the divisions below are better conditioned.
    const float nx = std::fabs(n->x), ny = std::fabs(n->y), nz = std::fabs(n->z);
    if (nx > ny && nx > nz)
        a = 1, b = 2;
    else if (ny > nz)
        a = 2, b = 0;
    else
        a = 0, b = 1;
    const MATH_tdst_Vector q = Add(*p, Mul(*motion, t));
    // Solves w = alpha * e1 + beta * e2 in the two kept axes. With e1 = (4, 0), e2 = (0, 4) and w
    // = (1, 2), den is 16, beta 0.5 and alpha 0.25; their sum of 0.75 is inside.
    const MATH_tdst_Vector e1 = Sub(*t2, *t1), e2 = Sub(*t3, *t1), w = Sub(q, *t1);
    float alpha, beta;
    if (std::fabs(At(e1, a)) > 0.0001f)
    {
        const float den = At(e1, a) * At(e2, b) - At(e1, b) * At(e2, a);
        if (den == 0.0f)
            return 0;
        beta = (At(e1, a) * At(w, b) - At(e1, b) * At(w, a)) / den;
        if (beta < 0.0f || beta > 1.0f)
            return 0;
        alpha = (At(w, a) - At(e2, a) * beta) / At(e1, a);
    }
    else
    {
        // Here e1 has almost no extent along a, so that axis gives beta alone and axis b then
        // gives alpha. A zero divisor means the triangle is flat in this projection.
        if (At(e2, a) == 0.0f || At(e1, b) == 0.0f)
            return 0;
        beta = At(w, a) / At(e2, a);
        if (beta < 0.0f || beta > 1.0f)
            return 0;
        alpha = (At(w, b) - At(e2, b) * beta) / At(e1, b);
    }
    // Points exactly on an edge or a corner count as inside.
    if (alpha < 0.0f || alpha + beta > 1.0f)
        return 0;
    *fraction = t;
    return 1;
}

int32_t COL_SweepSphereTriangle(const MATH_tdst_Vector* s, const MATH_tdst_Vector* e, float r,
                                const MATH_tdst_Vector* t1, const MATH_tdst_Vector* t2, const MATH_tdst_Vector* t3,
                                const MATH_tdst_Vector* n, float* fraction, MATH_tdst_Vector* point,
                                MATH_tdst_Vector* normal, int32_t* code)
{
    const MATH_tdst_Vector d = Sub(*e, *s);
    const float length = Len(d);
    // No sweep, no contact along it.
    if (length == 0.0f)
        return 0;
    // The point of the sphere that meets the face first, one radius from the centre against the
    // unit normal. With a radius of 0.5, a centre at z = 1 and a motion of -2 towards z = 0, it
    // starts at 0.5 and hits at fraction 0.25, when the centre is at 0.5.
    const MATH_tdst_Vector p0 = Sub(*s, Mul(*n, r));
    float t = 0.0f;
    if (COL_SweepPointTriangle(&p0, &d, t1, t2, t3, n, &t))
    {
        *fraction = t;
        *point = Add(p0, Mul(d, t));
        *normal = *n;
        *code = COL_C_Tri_Face;
        // A face hit ends the test, so edges and corners are tried only when that leading point
        // misses the triangle.
        return 1;
    }
    const MATH_tdst_Vector u = Mul(d, 1.0f / length);
    const MATH_tdst_Vector* corners[3] = {t1, t2, t3};
    bool edgeHit = false;
    for (int i = 0; i < 3; i++)
    {
        const MATH_tdst_Vector& a = *corners[i];
        const MATH_tdst_Vector edge = Sub(*corners[(i + 1) % 3], a);
        const float edgeLength = Len(edge);
        // An edge of no length has no axis to divide out; its ends are still tried as corners.
        if (edgeLength == 0.0f)
            continue;
        const MATH_tdst_Vector axis = Mul(edge, 1.0f / edgeLength);
        float distance = 0.0f, along = 0.0f;
        MATH_tdst_Vector hit;
        // The moving sphere against an edge is the same as its centre, as a ray, against a
        // cylinder of the sphere's radius around that edge.
        if (!COL_RayIntersectCylinderFromBase(s, &u, &a, &axis, r, edgeLength, length, &distance, &hit, &along))
            continue;
        const float f = distance / length;
        // The nearest of the three edges wins, and the earlier one on a tie.
        if (edgeHit && !(f < *fraction))
            continue;
        edgeHit = true;
        *fraction = f;
        *point = Add(*s, Mul(u, distance));
        *normal = Unit(Sub(*point, Add(a, Mul(axis, along))));
        *code = static_cast<int32_t>(kCodeEdge);
    }
    if (edgeHit)
        return 1;
    for (const MATH_tdst_Vector* v : corners)
    {
        float near = 0.0f, far = 0.0f;
        const int32_t crossings = COL_SegmentIntersectSphere(s, e, v, r, &far, &near, nullptr, nullptr);
        if (!crossings)
            continue;
        // With two crossings the first one met is the second root.
        *fraction = crossings == 2 ? near : far;
        *point = *v;
        *normal = Mul(u, -1.0f);
        *code = static_cast<int32_t>(kCodeEdge);
        return 1;
    }
    return 0;
}

int32_t COL_ClassifyProbeHit(const COL_tdst_Context* k, const COL_tdst_MeshElement* element,
                             const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                             MATH_tdst_Vector* worldPoint, MATH_tdst_Vector* worldNormal, uint32_t* flags)
{
    if (element && (element->ul_MaterialId == kNoProbeId1 || element->ul_MaterialId == kNoProbeId2))
        return 0;
    // Checked again because an edge's normal differs from the face normal that passed the cull.
    // Written as a negated less-than, it also rejects a NaN.
    if (!(Dot(k->st_MotionDir, *normal) < 0.0f))
        return 0;
    // The normal goes to world axes first, since ground, wall and ceiling are told apart by the
    // world's z, however the other object is turned.
    MATH_TransformVectorNoScale(worldNormal, k->pst_BMatrix, normal);
    MATH_TransformPointNoScale(worldPoint, k->pst_BMatrix, point);
    *flags |= COL_C_Report_ColMapPass | KindOf(worldNormal->z, k->f_GroundSlope);
    return 1;
}

void COL_KeepNearestProbeHit(OBJ_tdst_GameObject* o, int32_t first, const MATH_tdst_Matrix* startM,
                             const MATH_tdst_Matrix* endM, COL_tdst_Context* k)
{
    const DYN_tdst_Dyna* dyna = COL_pst_GetDyna(o);
    WOR_tdst_World* w = k->pst_World;
    if (!dyna || !w || first < 0)
        return;
    // The expected surface faces against the probe: a probe vector of (0, 0, -1) gives z = 1,
    // which is ground. Its z is compared as it stands, without normalising.
    const uint32_t kind = KindOf(-dyna->st_ProbeVector.z, k->f_GroundSlope);
    COL_tdst_Report* reports = COL_pst_Reports(w);
    const int32_t count = static_cast<int32_t>(w->st_Collision.ul_NbReports);
    int32_t best = -1;
    for (int32_t i = first; i < count; i++)
    {
        const COL_tdst_Report& r = reports[i];
        if ((r.ul_Flags & kKinds & kind) && !(r.ul_Flags & COL_C_Report_MaterialMatch) &&
            (best < 0 || FractionOf(r) < FractionOf(reports[best])))
            best = i;
    }
    // With no report of the expected kind the object stays where it is, and the reports gathered
    // for it remain.
    if (best < 0)
        return;
    const float t = FractionOf(reports[best]);
    if (!(t > 0.0f))
        return;
    // The best report moves to the front of this object's range and the rest are cut off by the
    // count. With first = 4 and the best at 6, report 6 goes to slot 4 and the count becomes 5.
    // The context's count and the world's must stay equal.
    reports[first] = reports[best];
    k->l_NbReports = first + 1;
    w->st_Collision.ul_NbReports = static_cast<uint32_t>(first + 1);

    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    const MATH_tdst_Vector before = m->st_T;
    // Interpolates along the probe from its set-back start, not from the object's own place:
    // between 10.15 and 8, a fraction of 0.5 puts z at 9.075.
    m->st_T = Add(Mul(endM->st_T, t), Mul(startM->st_T, 1.0f - t));
    MATH_tdst_Vector d = Sub(m->st_T, before);
    // Only the global matrix was moved, so the local one has to be brought back in line with it.
    OBJ_ComputeLocalMatrix(o);
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && OBJ_pst_GetAnim(o))
    {
        // As in the dynamics step: the references keep the father's axes.
        if (const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o); h && h->pst_Father)
            MATH_InverseTransformVector(&d, OBJ_pst_GetGlobalMatrix(h->pst_Father), &d);
        ANI_ShiftReferences(o, &d, 3);
    }
}

void COL_ColMapVsColMapPass(WOR_tdst_World* w)
{
    COL_tdst_Context* k = &COL_gst_Context;
    k->pst_World = w;
    // Numbering goes on from the reports already in the world, which are kept.
    k->l_NbReports = static_cast<int32_t>(w->st_Collision.ul_NbReports);
    const TAB_tdst_Table& table = w->st_ZDMTable;
    if (!table.p_Table)
        return;
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(&table); p < TAB_PairTable_End(&table); p++)
    {
        if (TAB_IsFreeOrEmpty(p->ul_Ptr))
            continue;
        OBJ_tdst_GameObject* a = Ptr32<OBJ_tdst_GameObject>::FromRaw(p->ul_Ptr).Get();
        // Marks where this object's reports begin, so that choosing the nearest cannot touch those
        // of earlier objects.
        const int32_t first = static_cast<int32_t>(w->st_Collision.ul_NbReports);
        COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(a);
        if (!Probes(a) || !set || !FirstCollidingZone(set))
            continue;
        const COL_tdst_ObjectCollision* col = a->pst_Extended->pst_Col;
        const COL_tdst_OverlapList* list = col->pst_Overlap;
        if (!list || !list->ppst_Objects || list->ul_Count == 0)
            continue;
        set->uw_ContactWord = 0;
        // The father may have been moved since, even earlier in this loop, so the child's global
        // matrix is refreshed before the probe is built on it.
        if (HasFather(a))
            OBJ_ComputeGlobalMatrix(a);
        const DYN_tdst_Dyna* dyna = COL_pst_GetDyna(a);
        MATH_tdst_Matrix startM, endM, startInv, endInv;
        // Built once per object: all neighbours are tested against the same sweep, and the object
        // moves only after the last of them.
        COL_ProbeMatrices(&dyna->st_ProbeVector, dyna->f_ProbeLength, OBJ_pst_GetGlobalMatrix(a), &startM, &endM,
                          &startInv, &endInv);
        const uint32_t n = list->ul_Count < COL_C_OverlapCapacity ? list->ul_Count : COL_C_OverlapCapacity;
        for (uint32_t i = 0; i < n; i++)
        {
            OBJ_tdst_GameObject* b = list->ppst_Objects.Get()[i];
            // An object does not probe its own direct children, which move with it.
            if (!b || !(b->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) ||
                !(b->ul_StatusFlags & OBJ_C_StatusFlag_Active) || IsChildOf(b, a))
                continue;
            // Must come before COL_ProbeColMap, which takes the zone set, the collision map and
            // the other object's matrix from the context.
            COL_Context_SetPair(k, a, b);
            COL_ProbeColMap(k, &startM, &endM);
        }
        // Called after the loop so that the nearest hit is chosen across all neighbours, not for
        // each one.
        COL_KeepNearestProbeHit(a, first, &startM, &endM, k);
        // The probe matrices end here.
        k->pst_PrevMatrix = k->pst_CurMatrix = nullptr;
    }
}
