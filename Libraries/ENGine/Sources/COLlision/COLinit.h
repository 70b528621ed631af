// Preparation of loaded collision data, cobs added while the game runs, and
// the operations on triangle meshes: neighbours, box partition, border walk.
#pragma once

#include <cstdint>

#include "COLstruct.h"

struct GEO_tdst_CollisionSource;
struct GOBJ_tdst_Object;

// COL_ColMap_Init (COLstruct.h) counts users, drops what failed to load,
// turns zone slots into zones and prepares triangle meshes; an object flagged
// for a map without one gets a mesh cob from its visual geometry.

// Appends a cob to the object's map: kind 2 a sphere (source: a sphere cob to
// copy, or null; centre: or null), kind 5 a triangle mesh (source: a
// geometry graphic object, or null for the object's visual). The ninth cob
// of a map is fatal.
void COL_AddCob(OBJ_tdst_GameObject* object, uint8_t kind, const void* source, const MATH_tdst_Vector* centre);
void COL_SetSphereCob(COL_tdst_Cob* cob, const COL_tdst_Cob* source, const MATH_tdst_Vector* centre);
// Fills a cob as a triangle mesh of the source's points (scaled by the
// matrix's scale when it has one); 0, and nothing made, for an empty source.
int32_t COL_SetMeshCobFromSource(COL_tdst_Cob* cob, const GEO_tdst_CollisionSource* source,
                                 const MATH_tdst_Matrix* matrix);
// The same from a geometry graphic object: the given one, else the object's
// visual's; 0, and nothing made, without one or for an empty geometry.
int32_t COL_SetMeshCobFromGeometry(const OBJ_tdst_GameObject* object, COL_tdst_Cob* cob,
                                   const GOBJ_tdst_Object* geometry);

void COL_Mesh_ComputeNeighbours(COL_tdst_Cob* cob);
void COL_Mesh_GetTriangleVertices(const COL_tdst_TriangleMesh* mesh, uint32_t element, uint32_t triangle,
                                  const MATH_tdst_Vector* vertices[3]);

// Builds the partition of the first cob of the object's map; nothing when
// enable is 0.
void COL_MeshPartition_Build(OBJ_tdst_GameObject* object, int32_t enable, int32_t rebuild);
// Builds the partition of a mesh cob by the same rules.
void COL_MeshPartition_BuildCob(COL_tdst_Cob* cob, int32_t rebuild);
// Splits one box (axis mask 0x1 z, 0x2 y, 0x4 x; 0 chooses); 1 when split.
int32_t COL_MeshPartition_SplitBox(COL_tdst_TriangleMesh* mesh, int32_t box, uint32_t axisMask);
void COL_MeshPartition_Finish(COL_tdst_MeshPartition* partition, const COL_tdst_TriangleMesh* mesh);
void COL_MeshPartition_ShrinkBox(COL_tdst_PartitionBox* box, const COL_tdst_TriangleMesh* mesh);

// The first triangle of the element, other than the excluded one, that has
// both points; null when none.
const COL_tdst_MeshTriangle* COL_Mesh_FindTriangleOnEdge(uint16_t a, uint16_t b, const COL_tdst_MeshElement* element,
                                                         const COL_tdst_MeshTriangle* excluded);
// The edge by which a walk straight up (downward 0) or down leaves the
// triangle: the first two vertices come back as that edge, in the order
// (w0, w1), (w0, w2) or (w2, w1). index[] follows the vertices.
void COL_Mesh_ChooseExitEdge(const MATH_tdst_Vector* point, MATH_tdst_Vector w[3], uint16_t index[3],
                             const MATH_tdst_Vector* side, int32_t downward);
// Walks over the mesh of the object's first cob, from a point on a triangle
// of an element, to the element's border; the border point goes to out and
// the border triangle's normal (world axes; zero after 15 steps) to normal.
void COL_Mesh_WalkToBorder(OBJ_tdst_GameObject* object, uint32_t element, uint32_t triangle,
                           const MATH_tdst_Vector* start, float margin, int32_t downward, MATH_tdst_Vector* out,
                           MATH_tdst_Vector* normal);

// Where a border walk starts: the first wall or ceiling report of the object
// on a mesh triangle (source 0), or the world's last ray hit.
struct COL_tdst_BorderStart
{
    OBJ_tdst_GameObject* pst_Object;
    MATH_tdst_Vector st_Point;
    uint32_t ul_Element;
    uint32_t ul_Triangle;
};
// 0 when there is no such contact.
int32_t COL_GetBorderWalkStart(WOR_tdst_World* world, OBJ_tdst_GameObject* object, int32_t source,
                               COL_tdst_BorderStart* start);
// The walk from the object's contact; the normal goes to the world's ray-hit
// record (a walk from a contact report keeps none).
void COL_Mesh_FindBorderPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, float margin, int32_t downward,
                              int32_t source);
