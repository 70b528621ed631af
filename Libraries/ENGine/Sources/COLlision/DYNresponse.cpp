// Collision response of dynamics: the reports of the collision passes turned
// into new momenta.
#include "DYNresponse.h"

#include <utility>

#include "COLcontext.h"
#include "COLreport.h"
#include "COLvec.h"
#include "DYNmain.h"
#include "DYNrotation.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "WORstruct.h"

using namespace colv;

namespace
{
// Reports the sort leaves where they are.
constexpr uint32_t kUnsorted =
    COL_C_Report_Ignored | COL_C_Report_ColMapPass | COL_C_Report_MaterialMatch | COL_C_Report_Redundant;
// Reports not answered; and the later reports that do not hide an earlier one.
constexpr uint32_t kUnanswered = COL_C_Report_Ignored | COL_C_Report_ColMapPass | COL_C_Report_Touching |
                                 COL_C_Report_MaterialMatch | COL_C_Report_Redundant | 0x800;
// The ignored flag is taken out, so a later ignored report still hides an earlier one of its pair
// and kind, although it gets no answer itself.
constexpr uint32_t kNotHiding = kUnanswered & ~COL_C_Report_Ignored;
// Ties the masks to fixed bits: renumbering a report flag stops the build here instead of quietly
// changing which contacts are answered. Touching and 0x800 are in the second mask but not in the
// first, so reports with them are sorted and yet not answered.
static_assert(kUnsorted == 0x80403000 && kUnanswered == 0x80443800 && kNotHiding == 0x443800);
constexpr uint32_t kKinds = COL_C_Report_Ground | COL_C_Report_Wall | COL_C_Report_Ceiling;
// Below this on every axis a speed counts as none.
constexpr float kStill = 1e-7f;
// A bounce this short is dropped.
constexpr float kSmallestBounce = 0.01f;

MATH_tdst_Vector Speed(const DYN_tdst_Dyna* dyna)
{
    MATH_tdst_Vector v;
    DYN_GetSpeed(dyna, &v);
    return v;
}

// An object of no inverse mass keeps its momentum: its speed is zero
// whatever the momentum, and dividing by it would make it infinite.
void SetSpeedAndLimit(DYN_tdst_Dyna* dyna, const MATH_tdst_Vector& v)
{
    if (dyna->f_InvMass != 0.0f)
        dyna->st_Momentum = Mul(v, 1.0f / dyna->f_InvMass);
    // The limits read and scale the stored momentum, so they come after it is written; a response
    // can then not leave the object faster than its limits.
    DYN_ApplySpeedLimits(dyna);
}

// The order of the two objects does not matter: a report (P, Q) and a report (Q, P) are the same
// pair.
bool SamePair(const COL_tdst_Report& r, const COL_tdst_Report& q)
{
    return (q.pst_A.Get() == r.pst_A.Get() && q.pst_B.Get() == r.pst_B.Get()) ||
           (q.pst_A.Get() == r.pst_B.Get() && q.pst_B.Get() == r.pst_A.Get());
}

// Accepts a null record and answers false, so a looked-up record can be passed without a test.
bool Rigid(const DYN_tdst_Dyna* dyna)
{
    return dyna && (dyna->ul_Flags & DYN_C_RigidContacts);
}

// The vertical part is dropped and the rest stretched back to length 1: (0.6, 0, 0.8) gives (1, 0,
// 0).
MATH_tdst_Vector Horizontal(const MATH_tdst_Vector& n)
{
    return Unit(V(n.x, n.y, 0.0f));
}
} // namespace

// A selection sort within each object: slot i takes, from the later reports with the same pst_A,
// the one with the lowest v.n. Swaps stay among slots of one object, so the reports of the others
// keep their places. The speed can be read once per slot because nothing here changes a momentum.
void DYN_SortReportsBySpeed(WOR_tdst_World* world)
{
    COL_tdst_Report* reports = COL_pst_Reports(world);
    const uint32_t count = world->st_Collision.ul_NbReports;
    for (uint32_t i = 0; reports && i < count; i++)
    {
        COL_tdst_Report& r = reports[i];
        const DYN_tdst_Dyna* dyna = r.pst_A ? COL_pst_GetDyna(r.pst_A) : nullptr;
        if ((r.ul_Flags & kUnsorted) || !dyna)
            continue;
        const MATH_tdst_Vector v = Speed(dyna);
        // A later report must be lower by more than 0.001 to take the place, so near ties do not
        // swap: against -1.0, a value of -1.0005 stays behind and -1.2 moves ahead.
        float f = Dot(v, r.st_Normal) - 0.001f;
        int64_t best = -1;
        for (uint32_t j = i + 1; j < count; j++)
        {
            const COL_tdst_Report& q = reports[j];
            if ((q.ul_Flags & kUnsorted) || q.pst_A.Get() != r.pst_A.Get())
                continue;
            const float d = Dot(v, q.st_Normal);
            if (d < f)
            {
                best = j;
                f = d - 0.001f;
            }
        }
        if (best >= 0)
            std::swap(r, reports[best]);
    }
}

void DYN_ApplyCollisionReports(WOR_tdst_World* world, int32_t first)
{
    // Must come before the loop: the sort decides which report of a pair is the last, and so which
    // one is answered. It uses the speeds from before any response and is not repeated as the
    // momenta change.
    DYN_SortReportsBySpeed(world);
    COL_tdst_Report* reports = COL_pst_Reports(world);
    const uint32_t count = world->st_Collision.ul_NbReports;
    for (uint32_t i = first > 0 ? static_cast<uint32_t>(first) : 0; reports && i < count; i++)
    {
        const COL_tdst_Report& r = reports[i];
        if (r.ul_Flags & kUnanswered)
            continue;
        // Per pair and kind only the last report is answered.
        bool hidden = false;
        for (uint32_t j = i + 1; j < count && !hidden; j++)
        {
            const COL_tdst_Report& q = reports[j];
            // One shared kind bit is enough to hide. A ground and a wall report of the same pair
            // are both answered, and a report with none of the three kinds is never hidden.
            hidden = !(q.ul_Flags & kNotHiding) && (q.ul_Flags & r.ul_Flags & kKinds) && SamePair(r, q);
        }
        if (hidden)
            continue;
        OBJ_tdst_GameObject* a = r.pst_A;
        OBJ_tdst_GameObject* b = r.pst_B;
        DYN_tdst_Dyna* dynaA = a ? COL_pst_GetDyna(a) : nullptr;
        if (!dynaA)
            continue;
        const bool wall = (r.ul_Flags & COL_C_Report_Wall) != 0;
        DYN_tdst_Dyna* dynaB = b ? COL_pst_GetDyna(b) : nullptr;
        if (wall && Rigid(dynaB))
        {
            // DYN_UpdateObject skips a record that is not active, so without this the struck body
            // would hold its new momentum and not move.
            dynaB->ul_Flags |= DYN_C_Active;
            DYN_RespondPair(a, b, &r.st_Normal, &r.st_Point);
            // With two rigid bodies the exchanged impulse is the whole answer. Otherwise a goes on
            // to DYN_RespondToContact, which starts from the speed DYN_RespondPair has just
            // stored.
            if (Rigid(dynaA))
            {
                dynaA->ul_Flags |= DYN_C_Active;
                continue;
            }
        }
        DYN_RespondToContact(a, b, &r.st_Normal, wall ? 1 : 0);
    }
}

void DYN_RespondToContact(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject*, const MATH_tdst_Vector* normal, int32_t isWall)
{
    DYN_tdst_Dyna* dyna = COL_pst_GetDyna(a);
    if (!dyna)
        return;
    MATH_tdst_Vector n = *normal;
    if (isWall)
    {
        // Flattened before the response, so that falling past a leaning wall does not count as
        // moving into it: with normal (0.6, 0, 0.8) a speed of (0, 0, -5) gives v.n = -4, with the
        // flattened (1, 0, 0) it gives 0.
        n.z = 0.0f;
        n = Unit(n);
    }
    MATH_tdst_Vector v;
    DYN_ContactResponse(dyna, &v, &n, 2);
    SetSpeedAndLimit(dyna, v);
}

void DYN_ContactResponse(const DYN_tdst_Dyna* dyna, MATH_tdst_Vector* out, const MATH_tdst_Vector* normal, int32_t)
{
    MATH_tdst_Vector n = *normal;
    // Without a response record both factors stay zero, so an object moving into the contact loses
    // its whole speed: no slide and no bounce.
    float t = 0.0f, r = 0.0f;
    if ((dyna->ul_Flags & DYN_C_Response) && dyna->pst_Response)
    {
        // Without a forces record (no gravity to take it from) down is -Z.
        MATH_tdst_Vector down = V(0.0f, 0.0f, -1.0f);
        // Zero gravity has no direction to make a unit vector from; the default stays.
        if (dyna->pst_Forces && !IsZero(dyna->pst_Forces->st_Gravity))
            down = Unit(dyna->pst_Forces->st_Gravity);
        DYN_AdjustContactNormal(dyna, &n, normal, &down, 1);
        t = dyna->pst_Response->f_TangentFactor;
        r = dyna->pst_Response->f_Restitution;
    }
    const MATH_tdst_Vector v = Speed(dyna);
    if (IsSmall(v, kStill))
    {
        *out = V(0.0f, 0.0f, 0.0f);
        return;
    }
    // Leaving the surface or moving exactly along it: the speed is kept whole, and the tangent
    // factor does not slow it either.
    if (Dot(v, n) >= 0.0f)
    {
        *out = v;
        return;
    }
    MATH_tdst_Vector tangent, bounce;
    // With v = (3, 0, -4), n = (0, 0, 1), tangent factor 0.5 and restitution 0.25 the tangent part
    // is (1.5, 0, 0), the bounce (0, 0, 1) and the new speed (1.5, 0, 1).
    DYN_TangentPart(&tangent, &n, &v, t);
    DYN_BouncePart(&bounce, &n, &v, r);
    *out = Len(bounce) > kSmallestBounce ? Add(tangent, bounce) : tangent;
}

void DYN_AdjustContactNormal(const DYN_tdst_Dyna* dyna, MATH_tdst_Vector* out, const MATH_tdst_Vector* normal,
                             const MATH_tdst_Vector* down, int32_t useFirstLimit)
{
    const MATH_tdst_Vector up = Mul(*down, -1.0f);
    const DYN_tdst_Response* response = (dyna->ul_Flags & DYN_C_Response) ? dyna->pst_Response.Get() : nullptr;
    const float c = response ? (useFirstLimit ? response->f_SlopeLimit : response->f_SlopeLimit2) : 0.0f;
    // For unit vectors this is the cosine of the slope: 1 on flat ground, 0 at a vertical wall.
    // The limits are therefore cosines too, and a larger limit accepts less slope.
    const float b = Dot(*normal, up);
    if (b >= c)
    {
        *out = up;
        return;
    }
    // The blend covers a width of (1 - c) / 2. For c = 0.8 it starts at f = 0.7, and b = 0.75
    // gives a normal halfway to up. For c of 1 or more, each b below c is also below f and returns
    // here, so the division by c - f is not reached with zero.
    const float f = (3.0f * c - 1.0f) / 2.0f;
    if (b < f)
    {
        *out = *normal;
        return;
    }
    // Between the two limits, a straight blend (not made unit again).
    *out = Add(*normal, Mul(Sub(up, *normal), (b - f) / (c - f)));
}

void DYN_TangentPart(MATH_tdst_Vector* out, const MATH_tdst_Vector* n, const MATH_tdst_Vector* v, float f)
{
    *out = Mul(Sub(*v, Mul(*n, Dot(*v, *n))), f);
}

void DYN_BouncePart(MATH_tdst_Vector* out, const MATH_tdst_Vector* n, const MATH_tdst_Vector* v, float f)
{
    *out = Mul(*n, -f * Dot(*v, *n));
}

void DYN_RespondPair(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, const MATH_tdst_Vector* normal,
                     const MATH_tdst_Vector* point)
{
    DYN_tdst_Dyna* dynaA = COL_pst_GetDyna(a);
    DYN_tdst_Dyna* dynaB = COL_pst_GetDyna(b);
    MATH_tdst_Vector vA, vB;
    // Both speeds follow from one impulse and are worked out before either is stored. The angular
    // momenta are already changed inside this call.
    DYN_PairImpulse(&vA, &vB, dynaA, dynaB, OBJ_pst_GetGlobalMatrix(a), OBJ_pst_GetGlobalMatrix(b), normal, point, 1);
    if (dynaA)
        SetSpeedAndLimit(dynaA, vA);
    if (Rigid(dynaB))
        SetSpeedAndLimit(dynaB, vB);
}

void DYN_PairImpulse(MATH_tdst_Vector* outA, MATH_tdst_Vector* outB, DYN_tdst_Dyna* dynaA, DYN_tdst_Dyna* dynaB,
                     const MATH_tdst_Matrix* matrixA, const MATH_tdst_Matrix* matrixB, const MATH_tdst_Vector* normal,
                     const MATH_tdst_Vector* point, int32_t horizontal)
{
    const MATH_tdst_Vector zero = V(0.0f, 0.0f, 0.0f);
    const MATH_tdst_Vector vA = dynaA ? Speed(dynaA) : zero, vB = dynaB ? Speed(dynaB) : zero;
    const MATH_tdst_Vector n = horizontal ? Horizontal(*normal) : *normal;
    // Negative means approaching, which takes the normal as pointing from b towards a.
    float vrel = Dot(vA, n) - Dot(vB, n);
    DYN_tdst_Rotation* rotA = dynaA ? dynaA->pst_Rotation.Get() : nullptr;
    DYN_tdst_Rotation* rotB = dynaB ? dynaB->pst_Rotation.Get() : nullptr;
    MATH_tdst_Matrix wA{}, wB{};
    MATH_tdst_Vector rA = zero, rB = zero;
    if (rotA)
    {
        DYN_GetWorldInvInertia(&wA, rotA, matrixA);
        MATH_tdst_Vector c;
        MATH_TransformPoint(&c, matrixA, &rotA->st_CenterOfMass);
        rA = Sub(*point, c);
        vrel += Dot(Cross(rotA->st_AngularMomentum, rA), n);
    }
    if (rotB)
    {
        DYN_GetWorldInvInertia(&wB, rotB, matrixB);
        MATH_tdst_Vector c;
        MATH_TransformPoint(&c, matrixB, &rotB->st_CenterOfMass);
        // The lever of the second body has no vertical part.
        rB = V(point->x - c.x, point->y - c.y, 0.0f);
        vrel -= Dot(Cross(rotB->st_AngularMomentum, rB), n);
    }
    // Already separating or at rest against each other: the speeds go out unchanged and the
    // angular momenta are not touched, so the caller may store the results in either case.
    if (vrel >= 0.0f)
    {
        *outA = vA;
        *outB = vB;
        return;
    }
    // How much the contact point gives along n through turning alone, for a unit impulse. It is
    // zero when the lever r is parallel to n, as such a push turns nothing.
    const auto Term = [&](const MATH_tdst_Matrix& w, const MATH_tdst_Vector& r)
    {
        MATH_tdst_Vector turned;
        const MATH_tdst_Vector rn = Cross(r, n);
        MATH_TransformVector(&turned, &w, &rn);
        return Dot(Cross(turned, r), n);
    };
    float k = 0.0f;
    if (rotA)
        k += dynaA->f_InvMass + Term(wA, rA);
    if (rotB)
        k += dynaB->f_InvMass + Term(wB, rB);
    // The impulse that cancels the approach, with no rebound. With n = (1, 0, 0), vA = (-2, 0, 0),
    // b still, both inverse masses 1 and levers along n, vrel is -2, k is 2 and j is 1: both
    // bodies leave at (-1, 0, 0). The test keeps a zero k out of the division.
    const float j = k != 0.0f ? -vrel / k : -vrel;
    const float invA = dynaA ? dynaA->f_InvMass : 0.0f, invB = dynaB ? dynaB->f_InvMass : 0.0f;
    *outA = Add(vA, Mul(n, invA * j));
    *outB = Sub(vB, Mul(n, invB * j));
    // a takes the impulse and b its opposite, in turning as in the speeds above.
    const MATH_tdst_Vector impulse = Mul(n, j);
    if (rotA)
        rotA->st_AngularMomentum = Add(rotA->st_AngularMomentum, Cross(rA, impulse));
    if (rotB)
        rotB->st_AngularMomentum = Sub(rotB->st_AngularMomentum, Cross(rB, impulse));
}
