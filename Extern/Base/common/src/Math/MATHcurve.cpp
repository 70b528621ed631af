// Third-degree solver and closest-point helpers.
#include "Math/MATHcurve.h"

#include <cmath>
#include <initializer_list>

#include "Math/MATHmatrix.h"
#include "Math/MATHprivate.h"

using namespace mathpriv;

// Finds closest points on parabolas and segments, with a cubic solver underneath. The
// corner-rounding parabola is handled in a local frame: the query is moved into that frame, the
// flat XY problem is solved through the cubic, and the point and tangent are moved back. The
// segment helpers project onto the line and then clamp to the ends.
float MATH_Cbrt(float x)
{
    if (x == 0.0f)
        return 0.0f;
    const float r = std::pow(std::fabs(x), 0.33333334f);
    return x < 0.0f ? -r : r;
}

int32_t MATH_SolveThirdDegree(float a, float b, float c, MATH_tdst_Vector* out)
{
    const float third = 0.33333334f;
    // Substituting x = t - a/3 leaves t^3 + 3pt + 2q = 0, and the sign of D = q^2 + p^3 picks the
    // case. For x^3 - x = 0, p = -1/3, q = 0 and D = -1/27, so three roots follow: 1, 0 and -1.
    const float q = (0.074074075f * a * a * a - a * b * third + c) * 0.5f;
    const float p = (b - a * a * third) * third;
    const float D = q * q + p * p * p;

    int32_t n;
    if (std::fabs(D) < 1e-5f)
    {
        if (std::fabs(q) < 1e-5f)
        {
            *out = Vec(0.0f, 0.0f, 0.0f);
            n = 1;
        }
        else
        {
            // The roots are 2u and a double -u. For x^3 - 3x + 2, q = 1 gives u = -1, hence -2, 1,
            // 1.
            const float u = MATH_Cbrt(-q);
            *out = Vec(2.0f * u, -u, -u);
            n = 2;
        }
    }
    else if (D < 0.0f)
    {
        // Rounding may push the quotient a hair outside [-1, 1]; acos would give NaN.
        float cosine = -q / std::sqrt(-(p * p * p));
        cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
        const float phi = std::acos(cosine) * third;
        const float r = 2.0f * std::sqrt(-p);
        const float piThird = 1.0471976f;
        *out = Vec(r * std::cos(phi), -r * std::cos(phi + piThird), -r * std::cos(phi - piThird));
        n = 3;
    }
    else
    {
        const float s = std::sqrt(D);
        // The single real root fills the three components, so a caller may read whichever it
        // likes.
        const float root = MATH_Cbrt(s - q) - MATH_Cbrt(q + s);
        *out = Vec(root, root, root);
        n = 1;
    }

    // Undoes the substitution x = t - a/3 made for the reduced cubic.
    const float shift = a * third;
    out->x -= shift;
    out->y -= shift;
    out->z -= shift;
    return n;
}

void MATH_ClosestPointOnParabolaXY(MATH_tdst_Vector* out, const MATH_tdst_Vector* point, float k, float c)
{
    const float px = point->x, py = point->y;
    // A nearly flat curve is taken as the line y = c, which also keeps 1/k below from blowing up.
    if (std::fabs(k) < 1e-9f)
    {
        *out = Vec(px, c, 0.0f);
        return;
    }
    const float ik = 1.0f / k;
    // The squared distance has zero slope where x^3 + hx + g = 0. With k = 1, c = 0 and the point
    // (0, 2), h = -1.5 and g = 0, giving roots 0 and about +-1.22.
    const float h = ik * (1.0f / (2.0f * k) + c - py);
    const float g = -ik * (px / (2.0f * k));
    MATH_tdst_Vector roots;
    const int32_t n = MATH_SolveThirdDegree(0.0f, h, g, &roots);

    float x = roots.x;
    if (n >= 2)
    {
        // A negative best means no candidate yet. Roots can be maxima too, so the distances
        // decide: in the example above 0 gives 4, the outer roots 1.75.
        float best = -1.0f;
        for (const float r : {roots.x, roots.y, roots.z})
        {
            const float dx = r - px, dy = c + k * r * r - py;
            const float d2 = dx * dx + dy * dy;
            if (best < 0.0f || d2 <= best)
            {
                best = d2;
                x = r;
            }
        }
    }
    *out = Vec(x, c + k * x * x, 0.0f);
}

void MATH_ClosestPointOnParabola(MATH_tdst_Vector* outPoint, MATH_tdst_Vector* outTangent,
                                 const MATH_tdst_Vector* query, const MATH_tdst_Vector* A, const MATH_tdst_Vector* B,
                                 const MATH_tdst_Vector* corner, float distance)
{
    const MATH_tdst_Vector u1 = Normalized(Sub(*A, *corner));
    const MATH_tdst_Vector u2 = Normalized(Sub(*B, *corner));

    MATH_tdst_Matrix frame;
    // X runs from the first leg to the second and Y along their bisector. The legs must be neither
    // parallel nor opposite, or one of these vectors is zero.
    frame.st_X = Normalized(Sub(u2, u1));
    frame.st_Y = Normalized(Add(u2, u1));
    frame.st_Z = Cross(frame.st_X, frame.st_Y);
    frame.st_T = *corner;
    frame.f_ScaleX = frame.f_ScaleY = frame.f_ScaleZ = 0.0f;
    frame.f_W = 1.0f;
    frame.ul_Type = MATH_Cul_Rotation | MATH_Cul_Translation;

    const MATH_tdst_Vector p1 = Add(*corner, Scaled(u1, distance));
    MATH_tdst_Vector l1, lq;
    MATH_InverseTransformPoint(&l1, &frame, &p1);
    MATH_InverseTransformPoint(&lq, &frame, query);

    // y = c + k x^2 through (x1, y1) and its mirror (-x1, y1), the second leg's point.
    const float k = l1.y / (2.0f * l1.x * l1.x);
    // This c and k also make the curve tangent to the legs: for l1 = (-2, 2), k = 0.25 and c = 1,
    // so y(-2) = 2 with slope -1, the leg's own slope.
    const float c = l1.y * 0.5f;

    MATH_tdst_Vector local;
    MATH_ClosestPointOnParabolaXY(&local, &lq, k, c);
    MATH_TransformPoint(outPoint, &frame, &local);
    const MATH_tdst_Vector tangent = Vec(1.0f, 2.0f * k * local.x, 0.0f);
    // The tangent points from A's leg towards B's and is not normalized.
    MATH_TransformDirection(outTangent, &frame, &tangent);
}

void MATH_ClosestPointOnSegment(MATH_tdst_Vector* out, const MATH_tdst_Vector* p, const MATH_tdst_Vector* A,
                                const MATH_tdst_Vector* B)
{
    // Copies let out be the same vector as A or B.
    const MATH_tdst_Vector a = *A, b = *B;
    const MATH_tdst_Vector ab = Sub(b, a);
    const MATH_tdst_Vector proj = ClosestPointOnLine(*p, a, b);
    // Position of the projection along AB, compared with the ends.
    const float along = Dot(Sub(proj, a), ab);
    if (along <= 0.0f)
        *out = a;
    else if (along >= Dot(ab, ab))
        *out = b;
    else
        *out = proj;
}

void MATH_ClosestPointOnSegmentInset(MATH_tdst_Vector* out, const MATH_tdst_Vector* p, const MATH_tdst_Vector* A,
                                     const MATH_tdst_Vector* B, float r)
{
    const MATH_tdst_Vector a = *A, b = *B;
    const MATH_tdst_Vector mid = Scaled(Add(a, b), 0.5f);
    const MATH_tdst_Vector toA = Sub(mid, a);
    if (2.0f * r > VEC_Length(&toA))
    {
        *out = mid;
        return;
    }
    MATH_tdst_Vector q;
    MATH_ClosestPointOnSegment(&q, p, &a, &b);
    // A result nearer than r to an end moves to r from it, towards the middle: on (0,0,0)-(10,0,0)
    // with r = 1, a query at (-3,2,0) first clamps to A and then becomes (1,0,0).
    const MATH_tdst_Vector qa = Sub(q, a), qb = Sub(q, b);
    if (VEC_Length(&qa) < r)
        q = Add(a, Scaled(toA, r * InvLength(toA)));
    else if (VEC_Length(&qb) < r)
    {
        const MATH_tdst_Vector toB = Sub(mid, b);
        q = Add(b, Scaled(toB, r * InvLength(toB)));
    }
    *out = q;
}
