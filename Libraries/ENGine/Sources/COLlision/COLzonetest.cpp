// One sphere zone of a moving object against one cob of another object's
// collision map, in the cob owner's local axes.
#include <cmath>

#include "AIobject.h"
#include "AItime.h"
#include "COLcontext.h"
#include "COLinter.h"
#include "COLload.h"
#include "COLpass.h"
#include "COLreport.h"
#include "COLvec.h"
#include "DYNmain.h"
#include "Math/MATHmatrix.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"

using namespace colv;

namespace
{
// This serves as the limit below which Snap clears a component, and as the small excess added to
// each correction.
constexpr float kTiny = 0.00001f;

// Clears the residue of earlier arithmetic from each component on its own, so that later sign and
// zero tests are not decided by noise: (0.000004, 0, 1) becomes (0, 0, 1).
void Snap(MATH_tdst_Vector* v)
{
    if (std::fabs(v->x) < kTiny)
        v->x = 0.0f;
    if (std::fabs(v->y) < kTiny)
        v->y = 0.0f;
    if (std::fabs(v->z) < kTiny)
        v->z = 0.0f;
}

// Directions cross between the two sets of axes without the cob owner's scale, here and in
// ToLocalDir, so a distance measured along a local direction is still the same distance in the
// world.
MATH_tdst_Vector ToWorldDir(const COL_tdst_Context* k, const MATH_tdst_Vector& v)
{
    MATH_tdst_Vector out;
    MATH_TransformVectorNoScale(&out, k->pst_BMatrix, &v);
    return out;
}

MATH_tdst_Vector ToLocalDir(const COL_tdst_Context* k, const MATH_tdst_Vector& v)
{
    MATH_tdst_Vector out;
    MATH_TransformVectorNoScale(&out, &k->st_BInverse, &v);
    return out;
}

// True while the z axis leans less than about 2.5 degrees from vertical; turning about z makes no
// difference. Local and world heights then agree closely enough to flatten directions without
// leaving the local axes.
bool Upright(const MATH_tdst_Matrix* m)
{
    return std::fabs(m->st_Z.z - 1.0f) < 0.001f;
}

// A missing and a disabled record both come back as null, so the callers need only one test.
DYN_tdst_Dyna* EnabledDyna(const OBJ_tdst_GameObject* o)
{
    DYN_tdst_Dyna* d = COL_pst_GetDyna(o);
    return d && (d->ul_Flags & DYN_C_Active) ? d : nullptr;
}

const COL_tdst_TriangleMesh* Mesh(const COL_tdst_Context* k)
{
    return COL_pst_GetMesh(k->pst_Cob);
}

// Global index of a triangle of the context's element.
int32_t GlobalTriangle(const COL_tdst_Context* k, uint32_t local)
{
    const COL_tdst_TriangleMesh* mesh = Mesh(k);
    int32_t base = 0;
    // Face normals lie in one array for the whole mesh, so the counts of the elements before this
    // one are added up. With elements of 10 and 4 triangles ahead, local triangle 3 is number 17.
    // The element pointer must point into this mesh's own element array for the loop to stop
    // correctly.
    for (const COL_tdst_MeshElement* e = mesh->pst_Elements; e < k->pst_Element; e++)
        base += e->uw_NbTriangles;
    return base + static_cast<int32_t>(local);
}

// The face normal of the neighbour across the edge the bit names; null when none.
const MATH_tdst_Vector* NeighbourNormal(const COL_tdst_Context* k, uint32_t edgeBit)
{
    const COL_tdst_TriangleMesh* mesh = Mesh(k);
    if (!mesh || !k->pst_Triangle || !k->pst_Element)
        return nullptr;
    // Exactly one edge bit is expected. Anything other than 0x2 or 0x4 selects the third edge, so
    // callers make sure that some edge bit is set before they ask.
    const int32_t edge = edgeBit == 0x2 ? 0 : edgeBit == 0x4 ? 1 : 2;
    // Neighbours are global triangle indices, in whichever element they lie.
    const uint16_t nb = k->pst_Triangle->auw_Neighbour[edge];
    // The neighbour's index is used on the face normals, so it is checked against their number as
    // well as against the marker for no neighbour.
    if (nb == COL_C_NoNeighbour || nb >= mesh->ul_NbFaceNormals)
        return nullptr;
    return &mesh->pst_FaceNormals.Get()[nb];
}

// This and LastEdgeBit differ only when a contact carries several edge bits: 0xA gives 0x2 here
// and 0x8 there. The response uses one to discard contacts and the other to note them.
uint32_t FirstEdgeBit(uint32_t flags)
{
    return (flags & 0x2) ? 0x2 : (flags & 0x4) ? 0x4 : (flags & 0x8) ? 0x8 : 0;
}
uint32_t LastEdgeBit(uint32_t flags)
{
    return (flags & 0x8) ? 0x8 : (flags & 0x4) ? 0x4 : (flags & 0x2) ? 0x2 : 0;
}

// One shared bit among the low 16 is enough. A missing material or zone set never matches.
bool MaterialMatches(const COL_tdst_GameMaterial* m, const COL_tdst_Context* k)
{
    return m && k->pst_ZoneSet && (m->ul_Flags & k->pst_ZoneSet->uw_MaterialMask & 0xFFFF);
}

// Distance along N that puts the contact point on the sphere; false when
// the sphere already just touches.
bool OnSphere(const MATH_tdst_Vector& N, const MATH_tdst_Vector& E, float r, float* t)
{
    // Solves |E + t*N| = r for t, with E running from the contact point to the centre and N of
    // unit length. With E = (0, 0, 0.5), N = (0, 0, 1) and r = 1, S is 0.25 and Vn is 0.5, so t =
    // 1 - 0.5 = 0.5, which puts the centre 1 away from the point.
    const float S = Sq(E), Vn = Dot(N, E);
    if (std::fabs(r * r - S) < 0.0001f)
        return false;
    // The value is negative when no move along N can reach that distance; using zero then gives
    // the nearest approach instead of the root of a negative number.
    const float under = Vn * Vn + r * r - S;
    *t = std::sqrt(under > 0.0f ? under : 0.0f) - Vn;
    return true;
}

void Report(COL_tdst_Context* k, const MATH_tdst_Vector& p, const MATH_tdst_Vector& m, uint32_t flags, int32_t triangle,
            int32_t element, const MATH_tdst_Vector* faceNormal)
{
    MATH_tdst_Vector wp, wn, wc;
    // The response both decides whether the contact is kept and rewrites flags through the
    // pointer, so it has to run before the report is added.
    if (COL_ComputeContactResponse(&p, &m, &wp, &wn, &wc, &flags, triangle, k, faceNormal))
        COL_AddReport(&wp, &wn, &wc, 0, flags, triangle, element, k);
}

// Sphere against one triangle; 1 when tested, 0 when dropped.
int32_t CollideZoneWithTriangle(COL_tdst_Context* k, const MATH_tdst_Vector* t[3], const MATH_tdst_Vector& n,
                                int32_t triangle, int32_t element, bool swept)
{
    const MATH_tdst_Vector c = k->st_CenterNow, c0 = k->st_CenterBefore, u = k->st_MotionDir;
    const float r = k->f_Radius;
    MATH_tdst_Vector H{}, normal = n;
    int32_t code = 0;
    uint32_t flags = 0;
    bool found = false;
    // The sweep looks along the whole path. If it hits, the sphere is tried again where it is now:
    // a contact there replaces point and code and is marked 0x20, while a hit found only on the
    // path keeps the sweep's values and is marked 0x10.
    if (swept && COL_SphereTriangleSweep(&k->st_Midpoint, k->f_SweptRadius, &c, r, &u, t[0], t[1], t[2], &n, &H, &code))
    {
        MATH_tdst_Vector P;
        int32_t code2 = 0;
        if (COL_SphereTriangleContact(&c, r, t[0], t[1], t[2], &n, &P, &code2))
        {
            flags = 0x20;
            H = P;
            code = code2;
        }
        else
            flags = 0x10;
        found = true;
        // Code 0 or any code with bit 0x1 counts as the face; edge bits alone, such as 0x2 or 0x6,
        // count as an edge.
        const bool face = !(code & 0xE) || (code & 0x1);
        // For an edge hit while moving along the face normal, the direction from the edge to the
        // centre replaces that normal. If this direction does not point to the front of the face,
        // the contact is dropped.
        if (!face && Dot(u, n) > 0.0f)
        {
            const MATH_tdst_Vector cH = Sub(c, H);
            if (!IsZero(cH))
            {
                const MATH_tdst_Vector d = Unit(cH);
                if (Dot(d, n) <= 0.0f)
                    return 0;
                normal = d;
            }
        }
    }
    if (!found)
    {
        if (!COL_SphereTriangleContact(&c, r, t[0], t[1], t[2], &n, &H, &code))
            return 0;
        flags = 0x20;
        const bool face = !(code & 0xE) || (code & 0x1);
        const MATH_tdst_Vector cH = Sub(c, H);
        // For the first main actor with a radius below 0.4, an edge pushes only sideways: a face
        // normal of (0.6, 0, 0.8) becomes (1, 0, 0). A normal that comes out as zero drops the
        // contact.
        if (!face && k->pst_A == AI_gapst_MainActors[0] && r < 0.4f)
        {
            normal = Unit(V(n.x, n.y, 0.0f));
            if (IsZero(normal))
                return 0;
        }
        else if (face || (swept && Dot(u, n) <= 0.0f) || IsZero(cH))
            normal = n;
        else
        {
            // The centre must have been in front of the face before the move, or the edge is
            // ignored. Only then does the normal point from the edge to the centre, which turns
            // the push gradually as the sphere rounds the edge.
            if (Dot(Sub(c0, H), n) <= 0.0f)
                return 0;
            normal = Unit(cH);
        }
    }
    // The low four bits keep the face and edge information beside the 0x10 or 0x20 mark, so code
    // 0x3 on a present contact gives 0x23. The response branches on both groups.
    flags |= static_cast<uint32_t>(code) & 0xF;
    Report(k, H, normal, flags, triangle, element, &n);
    return 1;
}

void TestZoneAgainstTriangle(COL_tdst_Context* k, const COL_tdst_MeshTriangle* tri, MATH_tdst_Vector n, int32_t element,
                             int32_t triangle, const MATH_tdst_Vector& bmin, const MATH_tdst_Vector& bmax, bool swept)
{
    // n is a copy, so the mesh keeps its stored normal. A triangle whose normal is zero has no
    // front side and is dropped.
    Snap(&n);
    if (IsZero(n))
        return;
    // Faces the object is moving away from are skipped, which lets it leave a surface from either
    // side without being caught. An object without an active dynamics record, or a cob marked as
    // never culled, goes on to the full test.
    if (EnabledDyna(k->pst_A) && !(k->pst_Cob->uc_Flags & COL_C_Cob_NeverCulled))
    {
        const bool child = k->pst_A->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy;
        const MATH_tdst_Vector M = child && !k->l_IterationRange ? k->st_LocalSpeed : k->st_Motion;
        const float full = Dot(M, n);
        // On a steep face of an upright cob the horizontal part must also point away. With a slope
        // limit of 0.7, normal (0.8, 0, 0.6) and motion (-0.1, 0, 1), the full product is 0.52 but
        // the horizontal one is -0.08, so the face is still tested: the object is rising while
        // pressing into it.
        if (Upright(k->pst_BMatrix) && std::fabs(Dot(*k->pst_Up, n)) < k->f_GroundSlope)
        {
            const float horizontal = M.x * n.x + M.y * n.y;
            if (horizontal > 0.0f && full > 0.0f)
                return;
        }
        else if (full > 0.0f)
            return;
    }
    const COL_tdst_TriangleMesh* mesh = Mesh(k);
    const MATH_tdst_Vector* points = mesh->pst_Points;
    const MATH_tdst_Vector* t[3];
    for (int i = 0; i < 3; i++)
    {
        // A vertex index outside the mesh drops the triangle before any point is read through it.
        if (tri->auw_Index[i] >= mesh->ul_NbPoints)
            return;
        t[i] = &points[tri->auw_Index[i]];
    }
    const float minX = std::fmin(t[0]->x, std::fmin(t[1]->x, t[2]->x)),
                maxX = std::fmax(t[0]->x, std::fmax(t[1]->x, t[2]->x));
    const float minY = std::fmin(t[0]->y, std::fmin(t[1]->y, t[2]->y)),
                maxY = std::fmax(t[0]->y, std::fmax(t[1]->y, t[2]->y));
    const float minZ = std::fmin(t[0]->z, std::fmin(t[1]->z, t[2]->z)),
                maxZ = std::fmax(t[0]->z, std::fmax(t[1]->z, t[2]->z));
    // A cheap comparison of the two boxes spares the exact test. Boxes that merely touch are let
    // through.
    if (maxX < bmin.x || bmax.x < minX || maxY < bmin.y || bmax.y < minY || maxZ < bmin.z || bmax.z < minZ)
        return;
    CollideZoneWithTriangle(k, t, n, triangle, element, swept);
}

void TestTriangleOf(COL_tdst_Context* k, uint32_t element, uint32_t local, const MATH_tdst_Vector& bmin,
                    const MATH_tdst_Vector& bmax, bool swept)
{
    const COL_tdst_TriangleMesh* mesh = Mesh(k);
    COL_tdst_MeshElement* e = &mesh->pst_Elements.Get()[element];
    if (local >= e->uw_NbTriangles)
        return;
    // Element and triangle must be in the context before GlobalTriangle runs, since it counts from
    // the element; the contact response later reads both to find neighbours, vertices and
    // material.
    k->pst_Element = e;
    k->pst_Triangle = &e->pst_Triangles.Get()[local];
    const int32_t g = GlobalTriangle(k, local);
    if (g >= static_cast<int32_t>(mesh->ul_NbFaceNormals))
        return;
    TestZoneAgainstTriangle(k, k->pst_Triangle, mesh->pst_FaceNormals.Get()[g], static_cast<int32_t>(element),
                            static_cast<int32_t>(local), bmin, bmax, swept);
}

void TestMesh(COL_tdst_Context* k, bool forceSwept)
{
    const COL_tdst_TriangleMesh* mesh = Mesh(k);
    if (!mesh)
        return;
    if ((k->pst_Cob->uc_Flags & COL_C_Cob_NeverCulled) && k->pst_ZoneSet)
        k->pst_ZoneSet->uw_ContactWord &= static_cast<uint16_t>(~0x8000u);
    const DYN_tdst_Dyna* d = EnabledDyna(k->pst_A);
    bool swept = false;
    if (d)
    {
        // For a record in unscaled time the global factor is divided out: 0.01 seconds at a factor
        // of 0.5 counts as 0.02. A factor of zero is left alone, as it cannot be divided by.
        float dt = g_PCClock.m_f_FrameSeconds;
        if ((d->ul_Flags & DYN_C_UnscaledTime) && AI_TIMEGetGlobalFactor() != 0.0f)
            dt /= AI_TIMEGetGlobalFactor();
        const MATH_tdst_Vector moved =
            k->pst_PrevMatrix ? Sub(k->pst_CurMatrix->st_T, k->pst_PrevMatrix->st_T) : V(0, 0, 0);
        // A sphere that travels further than its radius in one frame could pass a triangle without
        // touching it at either end, so the whole path is tested. At radius 0.5 and 30 frames a
        // second, a speed of 20 covers 0.67 and is swept; a speed of 10 covers 0.33 and is not.
        // Displacement between the matrices counts too, as movement need not show in the speed.
        swept = std::sqrt(Sq(k->st_LocalSpeed)) * dt > k->f_Radius || forceSwept || std::sqrt(Sq(moved)) > k->f_Radius;
    }
    const MATH_tdst_Vector centre = swept ? k->st_Midpoint : k->st_CenterNow;
    const float radius = swept ? k->f_SweptRadius : k->f_Radius;
    const MATH_tdst_Vector bmin = Sub(centre, V(radius, radius, radius)), bmax = Add(centre, V(radius, radius, radius));

    const COL_tdst_MeshPartition* part = mesh->pst_Partition;
    // Without a partition, or with saved points, the triangles of each element that is not
    // excluded are tried one by one; the boxes below are used only otherwise.
    if (!part || mesh->pst_SavedPoints)
    {
        for (uint32_t e = 0; e < mesh->ul_NbElements; e++)
        {
            const COL_tdst_MeshElement* el = &mesh->pst_Elements.Get()[e];
            if (COL_IsElementExcluded(COL_GetGameMaterial(k->pst_Cob, el), k))
                continue;
            for (uint32_t t = 0; t < el->uw_NbTriangles; t++)
                TestTriangleOf(k, e, t, bmin, bmax, swept);
        }
        return;
    }
    for (int32_t b = 0; b < part->l_NbBoxes; b++)
    {
        const COL_tdst_PartitionBox* box = &part->pst_Boxes.Get()[b];
        // This coarse filter uses the midpoint and swept radius even when the sphere is not swept;
        // the tighter bmin and bmax are applied to each triangle later. A triangle listed in two
        // boxes is tested once for each.
        if (!COL_IsPointInBoxWithMargin(&k->st_Midpoint, k->f_SweptRadius, &box->st_Min, &box->st_Max))
            continue;
        for (int32_t l = 0; l < box->l_NbLists; l++)
        {
            const COL_tdst_PartitionList* list = &box->pst_Lists.Get()[l];
            // The element number has to be checked first, because the second half of the condition
            // uses it as an index.
            if (list->uw_Element >= mesh->ul_NbElements ||
                COL_IsElementExcluded(COL_GetGameMaterial(k->pst_Cob, &mesh->pst_Elements.Get()[list->uw_Element]), k))
                continue;
            for (uint32_t t = 0; t < list->uw_NbTriangles; t++)
                TestTriangleOf(k, list->uw_Element, list->puw_Triangles.Get()[t], bmin, bmax, swept);
        }
    }
}

void TestPrimitive(COL_tdst_Context* k)
{
    const COL_tdst_CobPrimitive* prim = COL_pst_GetPrimitive(k->pst_Cob);
    if (!prim || !prim->p_Shape)
        return;
    // The response carries points back to the world without scale, so local lengths here are world
    // lengths and the shape itself has to take on the scale.
    MATH_tdst_Vector scale = V(1, 1, 1);
    if (MATH_b_HasScale(k->pst_BMatrix))
        MATH_GetScale(&scale, k->pst_BMatrix);
    const auto Scaled = [&](const MATH_tdst_Vector& v) { return V(v.x * scale.x, v.y * scale.y, v.z * scale.z); };
    const MATH_tdst_Vector c = k->st_CenterNow, c0 = k->st_CenterBefore, u = k->st_MotionDir;
    MATH_tdst_Vector normal, point;
    uint32_t flags = 0;
    int32_t hit = 0;
    switch (k->pst_Cob->uc_Kind)
    {
    case COL_C_Sphere:
    {
        const auto* s = reinterpret_cast<const COL_tdst_Sphere*>(prim->p_Shape.Get());
        const MATH_tdst_Vector centre = Scaled(s->st_Center);
        const float radius = s->f_Radius * std::fmax(scale.x, std::fmax(scale.y, scale.z));
        hit = COL_SphereSphereContact(&c, k->f_Radius, &centre, radius, &normal, &point);
        // The 0x100 bit sends the response to the direct depth formula, as a face bit would. The
        // box and cylinder tests fill in flags themselves.
        flags = 0x120;
        break;
    }
    case COL_C_Box:
    {
        const auto* b = reinterpret_cast<const COL_tdst_Box*>(prim->p_Shape.Get());
        const MATH_tdst_Vector min = Scaled(b->st_Min), max = Scaled(b->st_Max);
        hit = COL_MovingSphereBoxContact(&c, k->f_Radius, &min, &max, &c0, &u, &normal, &point, &flags);
        break;
    }
    case COL_C_Cylinder:
    {
        const auto* y = reinterpret_cast<const COL_tdst_Cylinder*>(prim->p_Shape.Get());
        const MATH_tdst_Vector centre = Scaled(y->st_Center);
        // The round section keeps one radius, so it takes the larger of the x and y scales, and
        // the height takes z: scale (2, 3, 4) turns radius 1 and half height 1 into 3 and 4.
        hit = COL_MovingSphereCylinderContact(&c, k->f_Radius, &centre, y->f_Radius * std::fmax(scale.x, scale.y),
                                              y->f_HalfHeight * scale.z, &c0, &u, &normal, &point, &flags);
        break;
    }
    default:
        return;
    }
    // A primitive has no triangle, element or face normal; the null normal makes the response skip
    // its neighbour checks.
    if (hit)
        Report(k, point, normal, flags, -1, -1, nullptr);
}
} // namespace

int32_t COL_IsElementExcluded(const COL_tdst_GameMaterial* m, const COL_tdst_Context* k)
{
    // An element without a material is never excluded, and zone flag 0x10 overrides the exclusion.
    return m && (m->ul_Flags & 0x200000) && !(k->pst_Zone->uc_Flags & 0x10) ? 1 : 0;
}

int32_t COL_TestZoneAgainstCob(COL_tdst_Context* k)
{
    if ((k->pst_Zone->uc_Flags & 0x80) && (k->pst_Cob->uc_Flags & 0x10))
        return 0;
    OBJ_tdst_GameObject* a = k->pst_A;
    MATH_tdst_Vector speed = V(0, 0, 0);
    bool forceSwept = false;
    // The up direction is set afresh on every call, because an earlier test may have left it
    // pointing at the object's own.
    k->pst_Up = &COL_gst_WorldUp;
    if (const DYN_tdst_Dyna* d = EnabledDyna(a))
    {
        DYN_GetSpeed(d, &speed);
        const DYN_tdst_Forces* f = (d->ul_Flags & DYN_C_ForcesRecord) ? d->pst_Forces.Get() : nullptr;
        if (f && !IsZero(f->st_Gravity))
        {
            if (a->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)
            {
                // A hierarchy object under gravity gets a fresh global matrix, and its own speed
                // is put aside. The sweep is forced, since the speed test in TestMesh could no
                // longer ask for it.
                OBJ_ComputeGlobalMatrix(a);
                speed = V(0, 0, 0);
                forceSwept = true;
            }
            if (!(d->ul_Flags & DYN_C_NoGravity))
            {
                // Up becomes the opposite of gravity and is stored in the context, so that the
                // pointer stays valid in the functions called later.
                k->st_ObjectUp = Mul(f->st_Gravity, -1.0f);
                k->pst_Up = &k->st_ObjectUp;
            }
        }
    }
    // This has to come before the tests, which read the local speed to choose the sweep and to
    // skip faces.
    k->st_LocalSpeed = ToLocalDir(k, speed);
    Snap(&k->st_LocalSpeed);
    if (k->pst_Cob->uc_Kind == COL_C_TriangleMesh)
        TestMesh(k, forceSwept);
    else
        TestPrimitive(k);
    // The result is always 0; contacts leave only through COL_AddReport.
    return 0;
}

int32_t COL_ComputeContactResponse(const MATH_tdst_Vector* p, const MATH_tdst_Vector* m, MATH_tdst_Vector* outPoint,
                                   MATH_tdst_Vector* outNormal, MATH_tdst_Vector* outCorrection, uint32_t* flags,
                                   int32_t, COL_tdst_Context* k, const MATH_tdst_Vector* faceNormal)
{
    uint32_t F = *flags;
    const float s = k->f_GroundSlope;
    COL_tdst_DetectionZoneSet* set = k->pst_ZoneSet;
    const uint32_t edge = F & 0xE;
    if (edge && faceNormal)
    {
        // On a steep face, an edge shared with a neighbour within about 8 degrees of it is only a
        // seam in a flat wall. Dropping the contact keeps the sphere from catching on it.
        const MATH_tdst_Vector* nb = NeighbourNormal(k, FirstEdgeBit(F));
        if (nb && Dot(*nb, *faceNormal) > 0.99f && faceNormal->z < s)
            return 0;
    }
    MATH_tdst_Vector wn, wp;
    MATH_TransformVectorNoScale(&wn, k->pst_BMatrix, m);
    MATH_TransformPointNoScale(&wp, k->pst_BMatrix, p);
    *outPoint = wp;
    *outNormal = wn;
    *outCorrection = V(0, 0, 0);
    const float d = wn.z;
    const COL_tdst_GameMaterial* material =
        k->pst_Cob ? COL_GetGameMaterial(k->pst_Cob, (F & 0xF) ? k->pst_Element : nullptr) : nullptr;
    bool ground = false;
    MATH_tdst_Vector push = *k->pst_Up;
    // With s = 0.7, a world normal z of -0.9 gets 0x100000, 0.2 gets 0x80 as a wall, and 0.8 is
    // ground. Bit 0x400 keeps a contact out of the ground branch whatever its slope.
    if (d < s || (F & 0x400))
    {
        F |= d < -s ? 0x100000u : 0x80u;
        // Once a ground contact has set bit 0x4, a wall or ceiling whose material does not match
        // is still reported, but with a zero correction. The result therefore depends on the order
        // in which contacts arrive.
        if (set && (set->uw_ContactWord & 0x4) && !MaterialMatches(material, k))
        {
            COL_Context_AddTouchedObject(k, k->pst_A, 0x10);
            *flags = F | 0x80001000u;
            return 1;
        }
    }
    else
    {
        ground = true;
        F |= 0x40;
        // This can be reached only when the slope limit is negative, as with s = -0.5 and d =
        // -0.2; the push then goes the other way.
        if (d < 0.0f)
        {
            push = Mul(push, -1.0f);
            if (set)
                set->uw_ContactWord |= 0x4000;
        }
    }
    const MATH_tdst_Vector c = k->st_CenterNow;
    const float r = k->f_Radius;
    // If the centre was not in front of the contact before the move, pushing along the normal has
    // no sound basis, so the contact is reported with the zero correction set above.
    if (Dot(Sub(k->st_CenterBefore, *p), *m) <= 0.0f)
    {
        *flags = F | 0x80001000u;
        return 1;
    }
    const MATH_tdst_Vector E = Sub(c, *p);
    const bool behind = Dot(E, *m) < 0.0f;
    const bool faceOrCob = !edge || (F & 0x1) || IsZero(E);
    MATH_tdst_Vector N;
    // Ground pushes along the up direction and not along the normal, so a sphere resting on a
    // slope is lifted without being shoved downhill.
    if (ground)
        N = Unit(ToLocalDir(k, push));
    else if (Upright(k->pst_BMatrix))
    {
        N = faceOrCob ? *m : Unit(E);
        // A wall must not lift or lower the sphere, so its push is flattened: (0.8, 0, 0.6)
        // becomes (1, 0, 0). Contacts marked 0x100000 keep their vertical part.
        if ((F & 0x80) && std::fabs(N.z) >= 0.001f)
            N = Unit(V(N.x, N.y, 0.0f));
    }
    else
    {
        // On a tilted cob the local z axis is not vertical, so the flattening is done in world
        // axes and the result is brought back.
        MATH_tdst_Vector w = ToWorldDir(k, *m);
        if (F & 0x80)
            w = Unit(V(w.x, w.y, 0.0f));
        N = ToLocalDir(k, w);
    }
    // t is the distance to move along N. Present face and primitive contacts derive it from the
    // depth, present edge contacts solve for the sphere touching the point, and contacts found
    // only on the path bring the centre level with the contact point.
    float t = 0.0f;
    bool touching = false;
    const float Nm = Dot(N, *m);
    if ((F & 0x20) && ((F & 0x1) || (F & 0x700)))
    {
        const float R = std::sqrt(Sq(E));
        if (behind && edge && (F & 0x1) && !ground)
            return 0;
        // Dividing by Nm turns a depth along the normal into a distance along N. With r = 1, R =
        // 0.4 and Nm = 0.8 this is 0.6 / 0.8 = 0.75; with the centre behind the face it is 1.4 /
        // 0.8 = 1.75. If N is at right angles to the normal, t stays 0 and no correction follows.
        t = Nm != 0.0f ? (behind ? (r + R) / Nm : (r - R) / Nm) : 0.0f;
        if (ground && (F & 0x1) && wn.z < 0.95f && k->pst_Triangle && Mesh(k))
        {
            const MATH_tdst_Vector* pts = Mesh(k)->pst_Points;
            // q is where the sphere would touch the plane after the lift. On a slope it can slide
            // off the triangle, and the depth formula would then lift too far, so the distance is
            // solved from the original contact point instead.
            const MATH_tdst_Vector q = Add(Sub(c, Mul(*m, r)), Mul(N, t));
            if (!COL_IsPointInTriangle(&q, &pts[k->pst_Triangle->auw_Index[0]], &pts[k->pst_Triangle->auw_Index[1]],
                                       &pts[k->pst_Triangle->auw_Index[2]], faceNormal, nullptr))
                touching = !OnSphere(N, E, r, &t);
        }
    }
    else if (F & 0x20)
        touching = !OnSphere(N, E, r, &t);
    else
        t = -Dot(N, E);
    // A move below 0.001 is not worth making; the contact is still reported, marked 0x40000, with
    // the correction left at zero.
    if (touching || t < 0.001f)
    {
        *flags = F | 0x40000u;
        return 1;
    }
    *outCorrection = ToWorldDir(k, Mul(N, t + kTiny));
    // Setting bit 0x4 here is what makes later non-matching walls go without correction. If the
    // ground contact lies on an edge whose neighbour turns away by more than about 18 degrees, the
    // object is also noted with 0x20.
    if (ground && !MaterialMatches(material, k))
    {
        if (set)
            set->uw_ContactWord |= 0x4;
        if (edge && faceNormal)
        {
            const MATH_tdst_Vector* nb = NeighbourNormal(k, LastEdgeBit(F));
            if (nb && Dot(*nb, *m) < 0.95f)
                COL_Context_AddTouchedObject(k, k->pst_A, 0x20);
        }
    }
    *flags = F;
    return 1;
}
