// Per-point normals rebuilt from the triangles after the points moved.
#include "DISdata.h"
#include "GEOskin.h"
#include "GEOstruct.h"
#include "Math/MATHvector.h"

#include <cmath>

// Sums the cross products of the triangles at each of their points, then scales the sums to unit
// length. The given points may be a moved copy, but must cover the geometry's point count, as the
// indices are checked only against that. Elements without triangles, such as those turned into
// strips, add nothing.
void GEOM_ComputePointNormals(GEO_tdst_Object* g, const MATH_tdst_Vector* points)
{
    if (GOBJ_ul_GetType(&g->st_Header) == GOBJ_C_Type_Override || !g->dst_PointNormal || !points)
        return;
    MATH_tdst_Vector* n = g->dst_PointNormal;
    const int32_t count = g->l_NbPoints;
    for (int32_t i = 0; i < count; i++)
        n[i] = {0.0f, 0.0f, 0.0f};
    const bool mirror = DISP_gpst_Current && (DISP_gpst_Current->ul_CurrentDrawMask & GEO_C_DrawMask_Mirror);
    for (int32_t e = 0; e < g->l_NbElements; e++)
    {
        const GEO_tdst_Element* el = &g->dst_Element[e];
        if (!el->dst_Triangles)
            continue;
        for (int32_t t = 0; t < el->l_NbTriangles; t++)
        {
            const uint16_t* i = el->dst_Triangles[t].auw_Index;
            if (i[0] >= count || i[1] >= count || i[2] >= count)
                continue;
            MATH_tdst_Vector a, b;
            VEC_Sub(&a, &points[i[0]], &points[i[1]]);
            VEC_Sub(&b, &points[i[0]], &points[i[2]]);
            // Negating x in both edges keeps the x of the cross product and flips y and z: (0, 0,
            // 1) becomes (0, 0, -1).
            if (mirror)
                a.x = -a.x, b.x = -b.x;
            // Not normalised: larger triangles weigh more.
            const MATH_tdst_Vector c = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
            for (int k = 0; k < 3; k++)
                VEC_AddTo(&n[i[k]], &c);
        }
    }
    for (int32_t i = 0; i < count; i++)
    {
        const float sq = VEC_SqrLength(&n[i]);
        // Points that no triangle uses keep a zero normal, avoiding a division by zero.
        if (sq > 0.0f)
            VEC_MulInPlace(&n[i], 1.0f / std::sqrt(sq));
    }
}
