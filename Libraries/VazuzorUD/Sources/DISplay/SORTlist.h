// The depth-sorted draw list: transparent objects and triangles queued during
// the views into eight tables of buckets on the bits of 1/depth, drawn from
// far to near once the views are done.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct DISP_tdst_DisplayData;
struct GEO_tdst_Object;
struct OBJ_tdst_GameObject;

inline constexpr int32_t SORT_C_NbTables = 8;
inline constexpr int32_t SORT_C_NbBuckets = 8192;
inline constexpr int32_t SORT_C_NbNodes = 2048; // the last one is never handed out
inline constexpr int32_t SORT_C_NbVertices = 8192;
inline constexpr int32_t SORT_C_NbObjects = 512;
inline constexpr uint32_t SORT_C_Kind_Triangles = 0;
inline constexpr uint32_t SORT_C_Kind_Object = 1;
// A triangle node holds three vertex records.
inline constexpr uint32_t SORT_C_TriangleVertices = 3;
inline constexpr int32_t SORT_C_BatchVertices = 768;
inline constexpr int32_t SORT_C_BatchTriangles = 256;

struct SORT_tdst_Node
{
    Ptr32<SORT_tdst_Node> pst_Next;
    Ptr32<void> p_Record;
    uint32_t ul_DrawMask;
    uint32_t ul_BatchKey; // material identity: triangles batch while it stays the same
};

struct SORT_tdst_Vertex
{
    MATH_tdst_Vector st_Pos; // in view space
    uint32_t ul_Color;
    float fU, fV;
};
static_assert(sizeof(SORT_tdst_Vertex) == 24);

struct SORT_tdst_ObjectRecord
{
    Ptr32<OBJ_tdst_GameObject> pst_Object; // null once the object was removed
    MATH_tdst_Matrix st_Matrix;
};
static_assert(sizeof(SORT_tdst_ObjectRecord) == 72);

struct SORT_tdst_Table
{
    int32_t l_Lowest;
    int32_t l_Highest;
    Ptr32<SORT_tdst_Node> apst_Bucket[SORT_C_NbBuckets];
};

// The bucket of a key: its sign, exponent and top 5 mantissa bits.
int32_t SORT_l_Bucket(float key);

void SORT_Init();
void SORT_Reset();
void SORT_Disable();
void SORT_Enable();
void SORT_SetCurrentTable(int32_t table);
int32_t SORT_l_CurrentTable();
SORT_tdst_Node* SORT_Insert(float key, uint32_t count, uint32_t kind);
SORT_tdst_Node* SORT_QueueObject(DISP_tdst_DisplayData* display, OBJ_tdst_GameObject* object);
SORT_tdst_Node* SORT_QueueObjectAtDepth(DISP_tdst_DisplayData* display, OBJ_tdst_GameObject* object, float depth);
void SORT_RemoveObject(void* unused, OBJ_tdst_GameObject* object);
void SORT_DrawTable();
void SORT_DrawAll();
// The one-triangle geometry kept for callers that draw a single triangle.
GEO_tdst_Object* SORT_pst_OneTriangle();
