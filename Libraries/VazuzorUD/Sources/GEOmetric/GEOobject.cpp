// Geometry records: creation, arrays, freeing and the type's row.
#include "GEOstruct.h"
#include "LOAdefs.h"
#include "MATerial/MATstruct.h"
#include "TEXture/TEXprivate.h"
#include "VISstruct.h"

// Creates, sizes, counts and frees geometry records, and fills the type table row through which
// they are created, loaded, drawn and released. The counts in a record drive both allocation and
// freeing, so they must be set before GEO_AllocArrays and stay unchanged until GEO_FreeData has
// walked the arrays. Empty arrays are left null, which the users test for.
template <class T> static T* GEO_Alloc(int64_t count)
{
    return count > 0 ? static_cast<T*>(TEX_p_AllocZero(static_cast<uint32_t>(count * sizeof(T)))) : nullptr;
}

void GEO_AllocArrays(GEO_tdst_Object* g, int32_t colors, bool normals)
{
    g->dst_Point = GEO_Alloc<MATH_tdst_Vector>(g->l_NbPoints);
    if (normals)
        g->dst_PointNormal = GEO_Alloc<MATH_tdst_Vector>(g->l_NbPoints);
    if (colors > 0)
    {
        // One extra word in front holds the count that drawing checks before it uses the colours.
        g->dul_Colors = GEO_Alloc<uint32_t>(int64_t{colors} + 1);
        g->dul_Colors[0] = static_cast<uint32_t>(colors);
    }
    g->dst_UV = GEO_Alloc<GEO_tdst_UV>(g->l_NbUVs);
    g->dst_Element = GEO_Alloc<GEO_tdst_Element>(g->l_NbElements);
}

GEO_tdst_Object* GEO_Create(int32_t points, int32_t uvs, int32_t elements, int32_t colors)
{
    auto* g = static_cast<GEO_tdst_Object*>(TEX_p_AllocZero(sizeof(GEO_tdst_Object)));
    GOBJ_Init(&g->st_Header, GOBJ_C_Type_Geometry);
    g->l_NbPoints = points;
    g->l_NbUVs = uvs;
    g->l_NbElements = elements;
    g->ul_ColorMode = 1;
    GEO_AllocArrays(g, colors, true);
    return g;
}

// Allocates one triangle more than the count and marks it with all flag bits set, so even an
// element without triangles gets an array. Older strips are dropped without being freed; the
// element must not own them any more.
void GEO_AllocTriangles(GEO_tdst_Element* e)
{
    // Widened before adding 1, so that the largest count does not overflow.
    e->dst_Triangles = GEO_Alloc<GEO_tdst_Triangle>(int64_t{e->l_NbTriangles} + 1);
    e->dst_Triangles[e->l_NbTriangles].ul_Flags = 0xFFFFFFFFu;
    e->pst_Strips = nullptr;
    e->p_DriverBuffer = nullptr;
}

static void GEO_FreeStrips(GEO_tdst_Element* e)
{
    if (GEO_tdst_StripRecord* s = e->pst_Strips)
    {
        // The single strips point into dst_AllPoints, so these two arrays and the record cover
        // everything.
        nok::Free(s->dst_Strips.Get());
        nok::Free(s->dst_AllPoints.Get());
        nok::Free(s);
        e->pst_Strips = nullptr;
    }
}

void GEO_FreeElement(GEO_tdst_Element* e)
{
    nok::Free(e->dst_Triangles.Get());
    e->dst_Triangles = nullptr;
    GEO_FreeStrips(e);
    // Driver buffers are made by the driver once it exists; none is made here.
    e->p_DriverBuffer = nullptr;
}

// Counts only triangles held in arrays; an element turned into strips adds 0.
uint32_t GEO_GetTriangleCount(const GEO_tdst_Object* geo)
{
    if (!geo || !geo->dst_Element)
        return 0;
    uint32_t count = 0;
    for (int32_t e = 0; e < geo->l_NbElements; e++)
    {
        const GEO_tdst_Element& element = geo->dst_Element[e];
        if (element.l_NbTriangles > 0 && element.dst_Triangles)
            count += static_cast<uint32_t>(element.l_NbTriangles);
    }
    return count;
}

void GEO_FreeData(GEO_tdst_Object* g)
{
    nok::Free(g->dst_Point.Get());
    nok::Free(g->dst_PointNormal.Get());
    nok::Free(g->dul_Colors.Get());
    GEO_FreeSkin(g);
    nok::Free(g->dst_UV.Get());
    GEO_FreePackedBuffers(g);
    // Elements and sprites own further memory, so their contents go before the arrays that hold
    // them.
    if (g->dst_Element)
        for (int32_t i = 0; i < g->l_NbElements; i++)
            GEO_FreeElement(&g->dst_Element[i]);
    nok::Free(g->dst_Element.Get());
    if (g->dst_SpritesElements)
        for (int32_t i = 0; i < g->l_NbSpritesElements; i++)
            nok::Free(g->dst_SpritesElements[i].dst_Points.Get());
    nok::Free(g->dst_SpritesElements.Get());
    g->dst_Point = g->dst_PointNormal = nullptr;
    g->dul_Colors = nullptr;
    g->dst_UV = nullptr;
    g->dst_Element = nullptr;
    g->dst_SpritesElements = nullptr;
    // Cleared last because the loops above depend on the counts. With null pointers and zero
    // counts the record can be filled again or released.
    g->l_NbPoints = g->l_NbUVs = g->l_NbElements = g->l_NbSpritesElements = 0;
}

static GOBJ_tdst_Object* GEO_CreateSlot(uint32_t)
{
    return &GEO_Create(0, 0, 0, 0)->st_Header;
}

static void GEO_Release(GOBJ_tdst_Object* o)
{
    // Compares the value before the decrement: 2 becomes 1 and the record stays, 1 becomes 0 and
    // it is freed.
    if (o->l_RefCount-- > 1)
        return;
    GEO_FreeData(reinterpret_cast<GEO_tdst_Object*>(o));
    // The loader forgets the address before the memory goes, so it cannot hand out a freed record.
    LOA_DeleteAddress(host::Addr32(o));
    nok::Free(o);
}

static void GEO_MarkMaterial(GOBJ_tdst_Object* m, uint8_t* marks)
{
    MTL_MarkUsedTextures(m, marks);
}

// Marks the textures that the geometry's materials use. A plain material is marked once; of a
// multi-material, only the entries that elements or sprites refer to.
static void GEO_MarkTextures(GOBJ_tdst_Object* o, uint8_t* marks, GOBJ_tdst_Object* material)
{
    if (!material)
        return;
    if (GOBJ_ul_GetType(material) != GOBJ_C_Type_MultiMaterial)
    {
        GEO_MarkMaterial(material, marks);
        return;
    }
    auto* g = reinterpret_cast<GEO_tdst_Object*>(o);
    auto* mm = reinterpret_cast<MTL_tdst_MultiMaterial*>(material);
    if (mm->l_NbMaterials <= 0)
        return;
    for (int32_t i = 0; i < g->l_NbElements; i++)
    {
        int32_t k = g->dst_Element[i].l_SubMaterial;
        // An element with an index out of range falls back to material 0, so that one is marked.
        // With three materials, index 5 marks entry 0, while a sprite with index 5 marks nothing.
        if (k < 0 || k >= mm->l_NbMaterials)
            k = 0;
        if (MTL_tdst_Material* s = mm->dpst_Material[k])
            GEO_MarkMaterial(&s->st_Header, marks);
    }
    for (int32_t i = 0; i < g->l_NbSpritesElements; i++)
    {
        const int32_t k = static_cast<int32_t>(g->dst_SpritesElements[i].ul_Value1);
        if (k >= 0 && k < mm->l_NbMaterials)
            if (MTL_tdst_Material* s = mm->dpst_Material[k])
                GEO_MarkMaterial(&s->st_Header, marks);
    }
}

// A geometry stands in for itself: the visual's own object is returned through the pointer, or
// null without a visual.
static uint32_t GEO_PreDraw(VIS_tdst_Visual* visual, GOBJ_tdst_Object** standIn)
{
    *standIn = visual ? visual->pst_Object.Get() : nullptr;
    return 1;
}

GOBJ_tdst_Object* GEO_Load(GOBJ_tdst_Object* header, LOA_tdst_Cursor* c, WOR_tdst_World* world, uint32_t version);

void GEO_RegisterType()
{
    GOBJ_tdst_TypeRow* r = &GOBJ_TypeTable[GOBJ_C_Type_Geometry];
    r->pfn_Create = GEO_CreateSlot;
    r->pfn_Load = GEO_Load;
    r->pfn_Release = GEO_Release;
    r->pfn_MarkTextures = GEO_MarkTextures;
    r->pfn_PreDraw = GEO_PreDraw;
    r->pfn_Draw = GEO_Draw;
}

void GOBJ_RegisterGeometry()
{
    GEO_RegisterType();
}

// The points still belong to the geometry, so the pointer is good only until its data is freed.
// Another type, or a geometry without points, gives null and a count of 0.
const MATH_tdst_Vector* GEO_GetPoints(const GOBJ_tdst_Object* o, uint32_t* count)
{
    if (GOBJ_ul_GetType(o) != GOBJ_C_Type_Geometry)
    {
        *count = 0;
        return nullptr;
    }
    auto* g = reinterpret_cast<const GEO_tdst_Object*>(o);
    *count = g->dst_Point ? static_cast<uint32_t>(g->l_NbPoints) : 0;
    return g->dst_Point;
}
