// What a geometry gives the collision code to build a triangle-mesh cob from.
#include "GEOcollision.h"

#include <vector>

#include "GEOstruct.h"

namespace
{
// The element views of the last call: the collision code reads them at once,
// on the main thread.
std::vector<GEO_tdst_CollisionElement> g_Elements;
} // namespace

int32_t GEO_GetCollisionSource(const GOBJ_tdst_Object* o, GEO_tdst_CollisionSource* out)
{
    if (!o || !out || GOBJ_ul_GetType(o) != GOBJ_C_Type_Geometry)
        return 0;
    const auto* g = reinterpret_cast<const GEO_tdst_Object*>(o);
    if (!g->dst_Point || g->l_NbPoints <= 0 || !g->dst_Element || g->l_NbElements <= 0)
        return 0;
    g_Elements.assign(static_cast<size_t>(g->l_NbElements), GEO_tdst_CollisionElement{});
    for (int32_t i = 0; i < g->l_NbElements; i++)
    {
        const GEO_tdst_Element& e = g->dst_Element[i];
        GEO_tdst_CollisionElement& to = g_Elements[static_cast<size_t>(i)];
        to.ul_MaterialIndex = static_cast<uint32_t>(e.l_SubMaterial);
        to.ul_TriangleStride = sizeof(GEO_tdst_Triangle) / sizeof(uint16_t);
        // Elements drawn from strips have no triangles left to collide with.
        if (e.dst_Triangles && e.l_NbTriangles > 0)
        {
            to.ul_NbTriangles = static_cast<uint16_t>(e.l_NbTriangles);
            to.puw_Triangles = e.dst_Triangles.Get()->auw_Index;
        }
    }
    out->ul_NbPoints = static_cast<uint32_t>(g->l_NbPoints);
    out->pst_Points = g->dst_Point;
    out->ul_NbElements = static_cast<uint32_t>(g->l_NbElements);
    out->pst_Elements = g_Elements.data();
    return 1;
}
