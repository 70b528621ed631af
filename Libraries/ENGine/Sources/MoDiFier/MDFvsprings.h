// Vertex springs (modifier type 29): a row of spring nodes along one axis of
// the owner sags under its load and the wind, and the mesh, the collision
// mesh and its edges follow the nodes while objects standing on it ride
// along.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct LOA_tdst_Cursor;

inline constexpr uint32_t MDF_C_VertexSprings_MaxContacts = 5;
inline constexpr uint32_t MDF_C_VertexSprings_StepSound = 0x00060068;

enum : uint32_t
{
    MDF_C_VertexSprings_AlongY = 0x2, // else along X
    MDF_C_VertexSprings_Rewound = 0x4,
};

struct MDF_tdst_SpringBinding
{
    uint8_t uc_Node;
    float f_T;
};

struct MDF_tdst_VertexSprings
{
    uint32_t ul_Flags;
    uint32_t ul_NumNodes; // node 0 and the last node are fixed
    float f_RestLength;
    MATH_tdst_Vector* dst_RestPos;
    MATH_tdst_Vector* dst_Pos;
    MATH_tdst_Vector* dst_OldPos;
    MATH_tdst_Vector* dst_Disp;
    MATH_tdst_Vector* dst_Force;
    MATH_tdst_Vector st_BaseForce;
    float f_ContactForce;
    float f_WindFactor;
    float f_DtSmoothing;
    float f_Dt;
    uint32_t ul_NumContacts;
    OBJ_tdst_GameObject* apst_Contacts[MDF_C_VertexSprings_MaxContacts];
    uint32_t ul_NumOldContacts;
    OBJ_tdst_GameObject* apst_OldContacts[MDF_C_VertexSprings_MaxContacts];
    uint32_t ul_NumVertexBindings;
    MDF_tdst_SpringBinding* dst_VertexBinding;
    uint32_t ul_NumCobBindings;
    MDF_tdst_SpringBinding* dst_CobBinding;
};

void MDF_VertexSprings_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_VertexSprings_Destroy(MDF_tdst_Modifier* modifier);
void MDF_VertexSprings_Apply(MDF_tdst_Modifier* modifier, void* geometry);
uint32_t MDF_VertexSprings_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_VertexSprings_Reinit(MDF_tdst_Modifier* modifier);
MDF_tdst_VertexSprings* MDF_GetVertexSpringsData(OBJ_tdst_GameObject* object);
void MDF_VertexSprings_AddContact(MDF_tdst_VertexSprings* springs, OBJ_tdst_GameObject* object);
// The node k and weight t of the point along the node axis; k is the node
// count when the point lies outside the row.
void MDF_VertexSprings_FindSegment(const MDF_tdst_VertexSprings* springs, const MATH_tdst_Vector* point, uint32_t* k,
                                   float* t);
