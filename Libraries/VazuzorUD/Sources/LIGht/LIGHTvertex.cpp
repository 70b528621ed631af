// Per-vertex lighting kernels. Factors go through the weight table; colours
// are added with saturation, or subtracted for negative lights.
#include "LIGHTvertex.h"

#include <cmath>

#include "CLRops.h"
#include "Math/MATHfloat.h"
#include "Math/MATHvector.h"

// Adds one light's contribution to an array of vertex colours, with separate kernels for point,
// parallel and cone lights. The kernels read their points, flags, colour and light matrix from
// this shared context, so it has to be filled before a call. They work out a factor per vertex
// from distance, angle or both, and LIGHT_Apply turns it into a colour change. Colours accumulate
// in place, so several lights can be run over the same array.
LIGHT_tdst_Context LIGHT_gst_Context;

namespace
{
void LIGHT_Apply(uint32_t* colour, float factor, uint32_t flags, uint32_t lightColour)
{
    const uint32_t c = CLR_ScaleByTable(lightColour, factor);
    if (flags & LIGHT_C_Flag_Negative)
        CLR_SubSaturated(colour, c);
    else
        CLR_AddSaturated(colour, c);
}

// Reciprocal from the fast table, left at 0 when the difference is 0.
float LIGHT_InvOrZero(float x)
{
    return x != 0.0f ? MTH_FastInv(x) : 0.0f;
}

// One direction and one falloff, both taken at the object's origin, serve the whole object, so the
// loop needs no square root or distance test per vertex.
void LIGHT_OmniAtOrigin(uint32_t* colours, const MATH_tdst_Vector* normals, float nearR, float farR, float invSq)
{
    const LIGHT_tdst_Context& c = LIGHT_gst_Context;
    MATH_tdst_Vector d = {-c.st_Light.st_T.x, -c.st_Light.st_T.y, -c.st_Light.st_T.z};
    const float len = VEC_Length(&d);
    if (len > farR || len == 0.0f)
        return;
    VEC_MulInPlace(&d, 1.0f / len);
    // The falloff is linear in the squared distance: near 1, far 3 and distance 2 give (9 - 4) / 8
    // = 0.625.
    const float a = len <= nearR ? 1.0f : (farR * farR - len * len) * invSq;
    for (uint32_t i = 0; i < c.ul_NbPoints; i++)
    {
        const float f = -a * VEC_Dot(&d, &normals[i]);
        if (f > 0.0f)
            LIGHT_Apply(&colours[i], f, c.ul_Flags, c.ul_Color);
    }
}
} // namespace

void LIGHT_DirectVertices(uint32_t* colours, const MATH_tdst_Vector* normals)
{
    const LIGHT_tdst_Context& c = LIGHT_gst_Context;
    const MATH_tdst_Vector& axis = c.st_Light.st_Y;
    for (uint32_t i = 0; i < c.ul_NbPoints; i++)
    {
        float f = 1.0f;
        if (!(c.ul_Flags & LIGHT_C_Flag_NoShading))
        {
            // The light's Y axis points back towards the light, so a normal along it gets the full
            // factor and one turned away is clamped to 0.
            f = VEC_Dot(&normals[i], &axis);
            if (f < 0.0f)
                f = 0.0f;
        }
        LIGHT_Apply(&colours[i], f, c.ul_Flags, c.ul_Color);
    }
}

void LIGHT_OmniVertices(uint32_t* colours, const MATH_tdst_Vector* normals)
{
    const LIGHT_tdst_Context& c = LIGHT_gst_Context;
    const float nearR = c.f_RadiusScale * c.f_Near;
    const float farR = c.f_RadiusScale * c.f_Far;
    const float near2 = nearR * nearR;
    const float far2 = farR * farR;
    // With equal radii these stay 0 without harm: a vertex past the near radius is then past the
    // far one too and is skipped before either is used.
    const float invLin = LIGHT_InvOrZero(farR - nearR);
    const float invSq = LIGHT_InvOrZero(far2 - near2);
    const uint32_t flags = c.ul_Flags;
    const bool noShading = (flags & LIGHT_C_Flag_NoShading) != 0;
    const bool negative = (flags & LIGHT_C_Flag_Negative) != 0;
    if (!noShading && !negative && (flags & LIGHT_C_Flag_OmniAtOrigin))
    {
        LIGHT_OmniAtOrigin(colours, normals, nearR, farR, invSq);
        return;
    }
    const MATH_tdst_Vector& L = c.st_Light.st_T;
    for (uint32_t i = 0; i < c.ul_NbPoints; i++)
    {
        MATH_tdst_Vector d;
        VEC_Sub(&d, &c.dst_Points[i], &L);
        // Axis by axis first: most vertices of a far light go here.
        const float dx2 = d.x * d.x;
        if (dx2 > far2)
            continue;
        const float dxy2 = dx2 + d.y * d.y;
        if (dxy2 > far2)
            continue;
        const float d2 = dxy2 + d.z * d.z;
        if (d2 > far2)
            continue;
        float f;
        // Unshaded and negative lights fall off linearly with distance, the shaded positive ones
        // with its square. Near 1, far 3, distance 2 gives 0.5 here against 0.625 there.
        if (noShading)
            f = d2 <= near2 ? 1.0f : (farR - MTH_Sqrt(d2)) * invLin;
        else
        {
            const float dn = -VEC_Dot(&d, &normals[i]);
            if (negative)
            {
                // A vertex exactly at the light has dn 0 and passes the first test, so the second
                // one prevents the division by a zero length.
                if (dn < 0.0f || d2 == 0.0f)
                    continue;
                const float len = MTH_Sqrt(d2);
                f = dn / len;
                if (d2 > near2)
                    f *= (farR - len) * invLin;
            }
            else
            {
                if (dn <= 0.0f)
                    continue;
                f = dn * MTH_FastInvSqrt(d2);
                if (d2 > near2)
                    f *= (far2 - d2) * invSq;
            }
        }
        LIGHT_Apply(&colours[i], f, flags, c.ul_Color);
    }
}

void LIGHT_SpotVertices(uint32_t* colours, const MATH_tdst_Vector* normals)
{
    const LIGHT_tdst_Context& c = LIGHT_gst_Context;
    const float near2 = c.f_Near * c.f_Near;
    const float far2 = c.f_Far * c.f_Far;
    const float si = MTH_FastSin(c.f_InnerAngle);
    const float so = MTH_FastSin(c.f_OuterAngle);
    const float invSq = LIGHT_InvOrZero(far2 - near2);
    const float invAngle = LIGHT_InvOrZero(so - si);
    const bool shaded = normals && !(c.ul_Flags & LIGHT_C_Flag_NoShading);
    const MATH_tdst_Vector& L = c.st_Light.st_T;
    const MATH_tdst_Vector& A = c.st_Light.st_Y;
    for (uint32_t i = 0; i < c.ul_NbPoints; i++)
    {
        MATH_tdst_Vector d;
        VEC_Sub(&d, &c.dst_Points[i], &L);
        // d runs from the light to the vertex and the cone opens along -Y, so a positive dot is
        // behind the light. The sine test below needs this, as a sine cannot tell an angle from
        // its supplement.
        if (VEC_Dot(&d, &A) > 0.0f)
            continue;
        const float d2 = VEC_SqrLength(&d);
        if (d2 > far2)
            continue;
        float a = d2 > near2 ? 1.0f - (d2 - near2) * invSq : 1.0f;
        const float len = MTH_Sqrt(d2);
        if (shaded)
        {
            const float dn = -VEC_Dot(&d, &normals[i]);
            if (dn <= 0.0f)
                continue;
            a *= dn / len;
        }
        float t = 0.0f;
        if (len > 0.0f)
        {
            const MATH_tdst_Vector x = {d.y * A.z - d.z * A.y, d.z * A.x - d.x * A.z, d.x * A.y - d.y * A.x};
            // The cross product's length over len is the sine of the angle off the axis, for an
            // axis of unit length, and compares directly with si and so.
            t = VEC_Length(&x) / len;
        }
        if (t > so)
            continue;
        // Between the two cones the factor drops linearly in the sine: si 0.5, so 0.7 and t 0.6
        // give 0.5.
        if (t > si)
            a *= (so - t) * invAngle;
        LIGHT_Apply(&colours[i], a, c.ul_Flags, c.ul_Color);
    }
}
