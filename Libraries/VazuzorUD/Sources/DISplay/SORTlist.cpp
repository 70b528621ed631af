// The depth-sorted draw list. Insertion is a push into the bucket the key's
// float bits choose; drawing walks only the used bucket range of each table.
#include "SORTlist.h"

#include <bit>
#include <cmath>
#include <limits>

#include "AIobject.h"
#include "DISdata.h"
#include "DISpending.h"
#include "DISwork.h"
#include "DRVservices.h"
#include "MATerial/MATdraw.h"
#include "VISkeyed.h"
#include "GEOmetric/GEOstruct.h"
#include "GOBJtypes.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "VISstruct.h"

namespace
{
// Pass flags: the object is already queued in this pass; drawing the list.
constexpr uint32_t SORT_C_Pass_Queued = 0x1000;
// Two bits, 0x10000 and 0x4, both within DISP_C_Pass_KeptPerObject.
constexpr uint32_t SORT_C_Pass_Drawing = 0x10004;
constexpr uint32_t SORT_C_Pass_Skinned = 0x400;

// The pools are handed out front to back through the cursors in SORT_gst. No entry is freed by
// itself; SORT_Reset rewinds all three pools at once.
SORT_tdst_Table SORT_gast_Tables[SORT_C_NbTables];
SORT_tdst_Node SORT_gast_Nodes[SORT_C_NbNodes];
SORT_tdst_Vertex SORT_gast_Vertices[SORT_C_NbVertices];
SORT_tdst_ObjectRecord SORT_gast_Objects[SORT_C_NbObjects];

struct SORT_tdst_State
{
    SORT_tdst_Node* pst_NextNode;
    SORT_tdst_Vertex* pst_NextVertex;
    SORT_tdst_ObjectRecord* pst_NextObject;
    int32_t l_Current;
    bool b_Disabled;
};
SORT_tdst_State SORT_gst;

// The run of triangles being batched, drawn as one element.
struct SORT_tdst_Batch
{
    int32_t l_NbVertices;
    uint32_t ul_Key;
    uint32_t ul_DrawMask;
    bool b_Open;
    bool b_AfterObject; // the driver's world matrix is an object's
    MATH_tdst_Vector ast_Points[SORT_C_BatchVertices];
    GEO_tdst_UV ast_UV[SORT_C_BatchVertices];
    // 256 triangles use exactly the 768 vertices. The extra slot leaves room for the end marker
    // after a full batch.
    GEO_tdst_Triangle ast_Triangles[SORT_C_BatchTriangles + 1];
    GEO_tdst_Element st_Element;
    GEO_tdst_Object st_Geometry;
};
SORT_tdst_Batch SORT_gst_Batch;

// The one-triangle geometry for callers that draw a single triangle.
struct SORT_tdst_OneTriangle
{
    MATH_tdst_Vector ast_Points[3];
    GEO_tdst_UV ast_UV[3];
    GEO_tdst_Triangle ast_Triangles[2];
    GEO_tdst_Element st_Element;
    GEO_tdst_Object st_Geometry;
};
SORT_tdst_OneTriangle SORT_gst_One;

// Nodes don't store their kind. An address inside the vertex pool means triangles, and any other
// non-null record is an object.
bool SORT_b_IsTriangleRecord(const void* record)
{
    const auto* v = static_cast<const SORT_tdst_Vertex*>(record);
    return v >= SORT_gast_Vertices && v < SORT_gast_Vertices + SORT_C_NbVertices;
}

// The geometry borrows the arrays and doesn't copy them, so they must live as long as it does.
// Points and UVs share one count because each vertex has its own UV.
void SORT_BuildGeometry(GEO_tdst_Object* g, GEO_tdst_Element* e, MATH_tdst_Vector* points, GEO_tdst_UV* uvs,
                        GEO_tdst_Triangle* triangles, int32_t nbPoints)
{
    *g = {};
    GOBJ_Init(&g->st_Header, GOBJ_C_Type_Geometry);
    g->l_NbPoints = nbPoints;
    g->dst_Point = points;
    g->l_NbUVs = nbPoints;
    g->dst_UV = uvs;
    g->l_NbElements = 1;
    g->dst_Element = e;
    *e = {};
    e->dst_Triangles = triangles;
}

void SORT_DrawBatch()
{
    SORT_tdst_Batch& b = SORT_gst_Batch;
    const int32_t triangles = b.l_NbVertices / 3;
    if (triangles > 0)
    {
        DISP_tdst_DisplayData* d = DISP_gpst_Current;
        b.st_Element.l_NbTriangles = triangles;
        // The marker goes into the slot just past the last triangle, overwriting what an earlier,
        // longer batch left there.
        b.ast_Triangles[triangles].ul_Flags = 0xFFFFFFFFu;
        b.st_Geometry.l_NbPoints = b.st_Geometry.l_NbUVs = b.l_NbVertices;
        const uint32_t mask = d->ul_CurrentDrawMask;
        d->ul_CurrentDrawMask = b.ul_DrawMask;
        d->pst_CurrentPoints = b.ast_Points;
        // The batch key is the address of the material the triangles share.
        MTL_DrawElement(&b.st_Geometry, reinterpret_cast<GOBJ_tdst_Object*>(uintptr_t{b.ul_Key}), &b.st_Element);
        d->ul_CurrentDrawMask = mask;
    }
    // Runs for an empty batch too, so the next triangle node always opens a new one with its own
    // mask and key.
    b.l_NbVertices = 0;
    b.b_Open = false;
}

void SORT_DrawTriangleNode(DISP_tdst_DisplayData* d, const SORT_tdst_Node* n)
{
    SORT_tdst_Batch& b = SORT_gst_Batch;
    // Vertices arrive in threes: at 765 one more triangle still fits, and at 768 the batch is
    // drawn first. A change of mask or material also ends it, since one element is drawn with a
    // single mask and material.
    if (!b.b_Open || n->ul_DrawMask != b.ul_DrawMask || n->ul_BatchKey != b.ul_Key ||
        b.l_NbVertices > SORT_C_BatchVertices - 1)
    {
        SORT_DrawBatch();
        b.b_Open = true;
        b.ul_DrawMask = n->ul_DrawMask;
        b.ul_Key = n->ul_BatchKey;
    }
    // The batch is empty whenever this flag is set, because SORT_DrawObjectNode draws it before
    // changing the world matrix. Switching to identity here therefore can't move triangles already
    // collected.
    if (b.b_AfterObject)
    {
        // Triangles are already in view space.
        MATH_tdst_Matrix identity = {};
        MTX_SetIdentity(&identity);
        identity.ul_Type = 0;
        d->st_Driver.pfnl_SetWorldMatrix(&identity);
        d->pst_SecondMaterial = nullptr;
        DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
        d->pul_SpriteColours = w->aul_Colors;
        w->pul_DriverColors = w->aul_Colors;
        b.b_AfterObject = false;
    }
    const auto* v = static_cast<const SORT_tdst_Vertex*>(n->p_Record.Get());
    GEO_tdst_Triangle& t = b.ast_Triangles[b.l_NbVertices / 3];
    for (uint32_t k = 0; k < SORT_C_TriangleVertices; k++)
    {
        const int32_t i = b.l_NbVertices++;
        b.ast_Points[i] = v[k].st_Pos;
        b.ast_UV[i] = {v[k].fU, v[k].fV};
        // Colours go to the display's work buffer, not the batch, under the same index as the
        // point. The batch must be drawn before anything else fills that buffer.
        DISP_pst_Work(d)->aul_Colors[i] = v[k].ul_Color;
        t.auw_Index[k] = t.auw_UV[k] = static_cast<uint16_t>(i);
    }
    t.ul_Flags = 0;
}

void SORT_DrawObjectNode(DISP_tdst_DisplayData* d, const SORT_tdst_Node* n)
{
    // Flushing first keeps the far-to-near order and draws the waiting triangles while the world
    // matrix is still theirs.
    SORT_DrawBatch();
    const auto* r = static_cast<const SORT_tdst_ObjectRecord*>(n->p_Record.Get());
    // SORT_RemoveObject clears the pointer but leaves the node in its bucket, so a removed object
    // is skipped here.
    OBJ_tdst_GameObject* o = r->pst_Object;
    if (!o)
        return;
    AI_RunCallback(o, 0);
    d->ul_CurrentDrawMask = n->ul_DrawMask;
    const bool pushed = MSTK_PushMultiply(&d->st_MatrixStack, &r->st_Matrix) != 0;
    d->pst_CurrentMatrix = d->st_MatrixStack.pst_Top;
    d->st_Driver.pfnl_SetWorldMatrix(d->pst_CurrentMatrix);
    // The first byte is the low byte of ul_Flags on a little-endian machine, so this clears flag
    // bit 0 and keeps the others.
    if (d->puc_WorkBuffer)
        d->puc_WorkBuffer[0] &= static_cast<uint8_t>(~1u);
    d->pst_CurrentGameObject = o;
    SORT_gst_Batch.b_AfterObject = true;
    if (const VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
    {
        // A visual carries no second material of its own.
        d->pst_SecondMaterial = nullptr;
        if (GOBJ_tdst_Object* g = v->pst_Object)
        {
            const uint32_t type = GOBJ_ul_GetType(g);
            const bool drawn = type == GOBJ_C_Type_Geometry || type == GOBJ_C_Type_Lod ||
                               type == GOBJ_C_Type_ParticleGenerator || type == GOBJ_C_Type_Override;
            if (drawn && g->pst_Type && g->pst_Type->pfn_Draw)
                g->pst_Type->pfn_Draw(o);
        }
    }
    // Drawing may leave the skinned bit set; clearing it keeps it from reaching the next node.
    d->ul_PassFlags &= ~SORT_C_Pass_Skinned;
    if (pushed)
        MSTK_Drop(&d->st_MatrixStack);
}
} // namespace

// 1.0f is 0x3F800000 and gives bucket 4064; 0.5f gives 4032, so each doubling of depth lies 32
// buckets lower. Infinity gives 8160. A set sign bit gives 8192 or more, outside the table.
int32_t SORT_l_Bucket(float key)
{
    return static_cast<int32_t>(std::bit_cast<uint32_t>(key) >> 18);
}

void SORT_Init()
{
    // SORT_Reset doesn't touch the bucket heads, so they are cleared here once; after that
    // SORT_DrawTable empties the buckets it walks.
    for (SORT_tdst_Table& t : SORT_gast_Tables)
        for (Ptr32<SORT_tdst_Node>& head : t.apst_Bucket)
            head = nullptr;
    SORT_tdst_OneTriangle& one = SORT_gst_One;
    SORT_BuildGeometry(&one.st_Geometry, &one.st_Element, one.ast_Points, one.ast_UV, one.ast_Triangles, 3);
    one.st_Element.l_NbTriangles = 1;
    one.ast_Triangles[0] = {{0, 1, 2}, {0, 1, 2}, 0};
    one.ast_Triangles[1].ul_Flags = 0xFFFFFFFFu;
    one.st_Element.l_SubMaterial = 0;
    SORT_tdst_Batch& b = SORT_gst_Batch;
    SORT_BuildGeometry(&b.st_Geometry, &b.st_Element, b.ast_Points, b.ast_UV, b.ast_Triangles, 0);
    SORT_gst.b_Disabled = false;
    SORT_Reset();
}

void SOFT_InitSortedList()
{
    SORT_Init();
}

void SORT_Reset()
{
    for (SORT_tdst_Table& t : SORT_gast_Tables)
    {
        // Lowest above highest means an empty table: the draw loop doesn't run, and the first
        // insertion lowers one bound and sets the other.
        t.l_Lowest = SORT_C_NbBuckets;
        t.l_Highest = 0;
    }
    SORT_gst.pst_NextNode = SORT_gast_Nodes;
    SORT_gst.pst_NextVertex = SORT_gast_Vertices;
    SORT_gst.pst_NextObject = SORT_gast_Objects;
    SORT_gst.l_Current = 0;
}

void SORT_Disable()
{
    SORT_gst.b_Disabled = true;
}

void SORT_Enable()
{
    SORT_gst.b_Disabled = false;
}

void SORT_SetCurrentTable(int32_t table)
{
    if (table >= 0 && table < SORT_C_NbTables)
        SORT_gst.l_Current = table;
}

int32_t SORT_l_CurrentTable()
{
    return SORT_gst.l_Current;
}

SORT_tdst_Node* SORT_Insert(float key, uint32_t count, uint32_t kind)
{
    if (SORT_gst.b_Disabled || SORT_gst.pst_NextNode >= SORT_gast_Nodes + SORT_C_NbNodes - 1)
        return nullptr;
    // signbit also catches -0.0. Objects with a negative key move to bucket 0 and are drawn first
    // in their table; other kinds are refused.
    if (std::signbit(key))
    {
        if (kind != SORT_C_Kind_Object)
            return nullptr;
        key = 0.0f;
    }
    const int32_t bucket = SORT_l_Bucket(key);
    if (bucket >= SORT_C_NbBuckets)
        return nullptr;
    SORT_tdst_Node* n = SORT_gst.pst_NextNode;
    if (kind == SORT_C_Kind_Object)
    {
        // The count is ignored for objects: one node takes one record. A refusal here leaves the
        // node cursor where it was, so no node is lost.
        if (SORT_gst.pst_NextObject >= SORT_gast_Objects + SORT_C_NbObjects)
            return nullptr;
        n->p_Record = SORT_gst.pst_NextObject++;
    }
    else if (kind == SORT_C_Kind_Triangles)
    {
        // The count is in vertices, not triangles, and the sum is made in 64 bits so a large count
        // can't wrap past the check.
        if (SORT_gst.pst_NextVertex - SORT_gast_Vertices + int64_t{count} > SORT_C_NbVertices)
            return nullptr;
        n->p_Record = SORT_gst.pst_NextVertex;
        SORT_gst.pst_NextVertex += count;
    }
    else
    {
        // Any other kind only takes a node from the pool. It is not linked into a bucket, and its
        // mask and key keep their old contents.
        n->p_Record = nullptr;
        SORT_gst.pst_NextNode++;
        return n;
    }
    SORT_gst.pst_NextNode++;
    SORT_tdst_Table& t = SORT_gast_Tables[SORT_gst.l_Current];
    if (bucket < t.l_Lowest)
        t.l_Lowest = bucket;
    if (bucket > t.l_Highest)
        t.l_Highest = bucket;
    // Pushed at the head, so within one bucket the node inserted last is drawn first.
    n->pst_Next = t.apst_Bucket[bucket];
    t.apst_Bucket[bucket] = n;
    n->ul_DrawMask = 0;
    n->ul_BatchKey = 0;
    return n;
}

// Queues the object with a copy of the current matrix, once per pass.
static SORT_tdst_Node* SORT_Queue(DISP_tdst_DisplayData* d, OBJ_tdst_GameObject* o, float key)
{
    if (d->ul_PassFlags & SORT_C_Pass_Queued)
        return nullptr;
    SORT_tdst_Node* n = SORT_Insert(key, 1, SORT_C_Kind_Object);
    if (n)
    {
        auto* r = static_cast<SORT_tdst_ObjectRecord*>(n->p_Record.Get());
        r->pst_Object = o;
        // Copied because the current matrix will have changed by the time the list is drawn.
        if (d->pst_CurrentMatrix)
            r->st_Matrix = *d->pst_CurrentMatrix;
        else
            MTX_SetIdentity(&r->st_Matrix);
        n->ul_DrawMask = d->ul_CurrentDrawMask;
    }
    // Set even when the insertion failed, so a full pool isn't tried again for this object in the
    // same pass.
    d->ul_PassFlags |= SORT_C_Pass_Queued;
    return n;
}

SORT_tdst_Node* SORT_QueueObject(DISP_tdst_DisplayData* d, OBJ_tdst_GameObject* o)
{
    // A depth of 4 gives key 0.25. A negative z gives a negative key, which SORT_Insert turns into
    // 0 for objects.
    const float z = d->pst_CurrentMatrix ? d->pst_CurrentMatrix->st_T.z : 0.0f;
    // At the eye the key is the largest: drawn last.
    return SORT_Queue(d, o, z == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / z);
}

SORT_tdst_Node* SORT_QueueObjectAtDepth(DISP_tdst_DisplayData* d, OBJ_tdst_GameObject* o, float depth)
{
    // Zero depth gives key 0 here, so the object is drawn first, whereas SORT_QueueObject draws it
    // last.
    return SORT_Queue(d, o, depth == 0.0f ? 0.0f : 1.0f / depth);
}

void SORT_RemoveObject(void*, OBJ_tdst_GameObject* o)
{
    for (SORT_tdst_ObjectRecord* r = SORT_gast_Objects; r < SORT_gst.pst_NextObject; r++)
        if (r->pst_Object.Get() == o)
            r->pst_Object = nullptr;
}

void SORT_DrawTable()
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!d)
        return;
    SORT_tdst_Table& t = SORT_gast_Tables[SORT_gst.l_Current];
    const uint32_t mask = d->ul_CurrentDrawMask, pass = d->ul_PassFlags;
    d->ul_PassFlags |= SORT_C_Pass_Drawing;
    // Rising buckets mean rising 1/depth, hence far to near.
    for (int32_t b = t.l_Lowest; b <= t.l_Highest && b < SORT_C_NbBuckets; b++)
    {
        for (SORT_tdst_Node* n = t.apst_Bucket[b]; n;)
        {
            SORT_tdst_Node* next = n->pst_Next;
            if (SORT_b_IsTriangleRecord(n->p_Record))
                SORT_DrawTriangleNode(d, n);
            else if (n->p_Record)
                SORT_DrawObjectNode(d, n);
            // A node linked to itself ends the walk instead of looping forever.
            if (next == n)
                break;
            n = next;
        }
        t.apst_Bucket[b] = nullptr;
    }
    t.l_Lowest = SORT_C_NbBuckets;
    t.l_Highest = 0;
    // The last batch has no following node to flush it, so it is drawn here, before the mask and
    // pass flags are put back.
    SORT_DrawBatch();
    d->ul_CurrentDrawMask = mask;
    d->ul_PassFlags = pass;
}

void SORT_DrawAll()
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!d)
        return;
    PCVertexShaderState::SetUnlit();
    // Copied by value, since the reset on the next line reuses the stack; the root is put back
    // after drawing.
    const MATH_tdst_Matrix base = d->st_MatrixStack.ast_Stack[0];
    MSTK_Reset(&d->st_MatrixStack, nullptr);
    SORT_gst_Batch.l_NbVertices = 0;
    SORT_gst_Batch.b_Open = false;
    // No object has been drawn yet, but this makes the first triangle set the identity matrix and
    // the colour pointers.
    SORT_gst_Batch.b_AfterObject = true;
    // Tables go from 7 down to 0, so table 0 is drawn over the others whatever the depths.
    for (int32_t t = SORT_C_NbTables - 1; t >= 0; t--)
    {
        SORT_gst.l_Current = t;
        SORT_DrawTable();
    }
    MSTK_Reset(&d->st_MatrixStack, &base);
    d->pst_CurrentMatrix = d->st_MatrixStack.pst_Top;
    // Also makes table 0 current again for the next insertions.
    SORT_Reset();
}

void SOFT_SetCurrentTable(int32_t table)
{
    SORT_SetCurrentTable(table);
}

// The list takes every object handed to it: queued, or dropped for this frame
// when the pool is full or the list disabled.
int32_t SOFT_AddObject(OBJ_tdst_GameObject* object)
{
    SORT_QueueObject(DISP_gpst_Current, object);
    return 1;
}

// After the display list of a view: the sorted list, then the objects of the
// deferred pass over it.
void SOFT_DrawQueued()
{
    SORT_DrawAll();
    DISP_DrawDeferredList();
}

// All callers share this one geometry, so its contents last only until the next caller writes to
// it. SORT_Init must have run to connect its arrays.
GEO_tdst_Object* SORT_pst_OneTriangle()
{
    return &SORT_gst_One.st_Geometry;
}
