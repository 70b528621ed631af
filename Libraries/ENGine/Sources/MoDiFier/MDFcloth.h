// Cloth (modifier type 18): points joined by distance links, moved by
// gravity and a noisy wind with Verlet steps in the owner's local space, and
// kept out of planes and of the collision maps of overlapping objects.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct LOA_tdst_Cursor;
struct MATH_tdst_NoiseTables;

enum : uint32_t
{
    MDF_C_Cloth_ResetSpeeds = 0x1, // set when bound, cleared by the next integration
    MDF_C_Cloth_NoFatherFollow = 0x2,
    MDF_C_Cloth_NoCollisions = 0x4,
    MDF_C_ClothPoint_Fixed = 0x1,
};

// Most relaxation cycles, and link passes a cycle, a block may ask for.
inline constexpr uint32_t MDF_C_Cloth_MaxIterations = 64;

struct MDF_tdst_ClothPoint
{
    uint32_t ul_Flags;
    uint32_t ul_Index;         // additional matrix, or member of the group
    MATH_tdst_Vector* pst_Pos; // null while the point is not bound
    MATH_tdst_Vector st_Prev;
    MATH_tdst_Vector st_Accel;
    MATH_tdst_Vector st_Wind;
    MATH_tdst_Vector st_Force;
    float f_U, f_V;
};

struct MDF_tdst_ClothLink
{
    uint32_t ul_A, ul_B;
    float f_Rest;
};

// The plane n.p = d; points where n.p < d are pushed out.
struct MDF_tdst_ClothPlane
{
    MATH_tdst_Vector st_Normal;
    float f_D;
};

struct MDF_tdst_Cloth
{
    uint32_t ul_Flags;
    OBJ_tdst_GameObject* pst_Owner;
    uint32_t ul_OuterIterations;
    uint32_t ul_LinkIterations;
    uint32_t ul_NumPoints, ul_NumLinks, ul_NumPlanes;
    MDF_tdst_ClothPoint* dst_Points;
    MDF_tdst_ClothLink* dst_Links;
    MDF_tdst_ClothPlane* dst_Planes;
    MATH_tdst_Vector st_Gravity;
    float f_DtSmoothing;
    MATH_tdst_Vector st_WindMin; // with a wind source: per-axis factor of its wind
    MATH_tdst_Vector st_WindMax;
    float f_NoiseScaleU, f_NoiseScaleV;
    float f_NoiseSpeedU, f_NoiseSpeedV;
    float f_FrictionSlow;
    float f_FrictionSlide;
    float f_SmoothedDt;
    float f_NoiseOffsetU, f_NoiseOffsetV;
    OBJ_tdst_GameObject* pst_LastContact;
    MATH_tdst_Matrix st_InvOwner;
};

// Two-dimensional gradient noise over the shared noise tables, about [-1, 1].
float MDF_Noise2D(const MATH_tdst_NoiseTables* tables, const float point[2]);

void MDF_Cloth_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Cloth_Destroy(MDF_tdst_Modifier* modifier);
void MDF_Cloth_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_Cloth_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_Cloth_Reinit(MDF_tdst_Modifier* modifier);
// 1 when the points are bound to the group's members or the owner's
// additional matrices; an index past them leaves that point unbound.
int32_t MDF_Cloth_BindPoints(MDF_tdst_Modifier* modifier);
// Moves the free points out of the object's cobs; 1 on a contact.
int32_t MDF_Cloth_CollideObject(MDF_tdst_Cloth* cloth, OBJ_tdst_GameObject* object);
// Friction at a contact: the point's speed is kept by the slide or the slow
// factor.
void MDF_Cloth_Friction(const MDF_tdst_Cloth* cloth, MDF_tdst_ClothPoint* point, const MATH_tdst_Vector& normal);

// For the scripts, on the object's first cloth.
float MDF_Cloth_GetAgitation(OBJ_tdst_GameObject* object);
void MDF_Cloth_SetWind(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* min, const MATH_tdst_Vector* max);
OBJ_tdst_GameObject* MDF_Cloth_GetLastContact(OBJ_tdst_GameObject* object);
void MDF_Cloth_ReinitFirst(OBJ_tdst_GameObject* object);
