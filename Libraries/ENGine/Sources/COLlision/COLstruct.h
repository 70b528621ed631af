// Collision and dynamics records that the game object owns.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct COL_tdst_BroadPhase;

// Objects the broad phase found overlapping this one.
struct COL_tdst_OverlapList
{
    Ptr32<Ptr32<OBJ_tdst_GameObject>> ppst_Objects; // 100 entries
    uint32_t ul_Count;
};
inline constexpr uint32_t COL_C_OverlapCapacity = 100;

// A zone: its kind (1 box, 2 sphere) and its shape.
struct COL_tdst_Zone
{
    uint8_t uc_Kind;
    uint8_t auc_Pad[3];
    Ptr32<uint8_t> p_Shape;
};
struct COL_tdst_ZoneBox
{
    MATH_tdst_Vector st_Min, st_Max;
};
struct COL_tdst_ZoneSphere
{
    MATH_tdst_Vector st_Center;
    float f_Radius;
};

// The shared zone descriptor.
struct COL_tdst_ZoneSet
{
    uint8_t uc_NbZones;
    uint8_t uc_Byte;
    uint16_t uw_UseCount;
    Ptr32<COL_tdst_Zone> pst_Zones;
    Ptr32<uint8_t> puc_Index; // 16 bytes
    Ptr32<uint8_t> p_Names;
};

// An object's detection zones.
struct COL_tdst_DetectionZoneSet
{
    Ptr32<COL_tdst_ZoneSet> pst_Descriptor;
    uint8_t uc_NbZones;
    uint8_t uc_Byte1;
    uint8_t uc_NbOwned;
    uint8_t uc_Pad;
    Ptr32<Ptr32<COL_tdst_Zone>> ppst_Zones;
    uint16_t uw_ActiveMask;
    uint16_t uw_OwnedMask;
    uint32_t ul_Cleared;
    uint8_t uc_Byte2;
    uint8_t uc_Byte3;
    uint8_t auc_Pad[2];
    Ptr32<COL_tdst_Zone> pst_Owned;
    MATH_tdst_Matrix st_PreviousMatrix;
};

// A collision object; its shape belongs to the collision code.
struct COL_tdst_Cob
{
    uint8_t uc_Kind;
    uint8_t uc_Flags;
    uint16_t uw_UseCount;
};

struct COL_tdst_ColMap
{
    uint8_t uc_NbCobs;
    uint8_t uc_Byte; // 255 when made and on reset
    uint8_t uc_Byte2;
    uint8_t uc_Byte3;
    Ptr32<Ptr32<COL_tdst_Cob>> ppst_Cobs;
};

struct COL_tdst_ObjectCollision
{
    Ptr32<COL_tdst_OverlapList> pst_Overlap;
    Ptr32<COL_tdst_DetectionZoneSet> pst_Zones;
    Ptr32<COL_tdst_ColMap> pst_ColMap;
};
static_assert(sizeof(COL_tdst_ObjectCollision) == 12);

// The dynamics record; its sub-records belong to the dynamics code.
struct DYN_tdst_Dyna
{
    uint32_t ul_DynFlags;
    Ptr32<MATH_tdst_Vector> pst_Position;
    MATH_tdst_Vector st_Momentum;
    float f_InvMass;
    float f_MaxSpeed;
    float f_SecondLimit;
    Ptr32<uint8_t> p_Forces;   // flag 0x4
    Ptr32<uint8_t> p_Solid;    // flag 0x10000
    Ptr32<uint8_t> p_Constant; // flag 0x20000
    Ptr32<uint8_t> p_Columns;  // flag 0x200000
};

// What the collision and dynamics code does for the object code.
void COL_BroadPhase_Add(COL_tdst_BroadPhase* broadPhase, OBJ_tdst_GameObject* object);
void COL_BroadPhase_Remove(COL_tdst_BroadPhase* broadPhase, OBJ_tdst_GameObject* object);
void COL_BroadPhase_SortAxes(COL_tdst_BroadPhase* broadPhase);
void COL_RemoveObjectReports(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
// Frees a cob whose last use went: its edge data, materials and shape.
void COL_FreeCob(COL_tdst_Cob* cob);
// Applies dynamics flags with their side effects.
void DYN_SetFlags(DYN_tdst_Dyna* dyna, uint32_t flags);
// The points of a triangle-mesh cob (kind 5); null for other kinds.
const MATH_tdst_Vector* COL_GetCobMeshPoints(const COL_tdst_Cob* cob, uint32_t* count);

// Loader callbacks of collision maps and detection-zone sets.
uint32_t COL_ul_CallbackLoadColMap(uint32_t position);
uint32_t COL_ul_CallbackLoadZoneSet(uint32_t position);
// Prepares an object's collision map after loading; drops the map when a
// part of it failed to load.
void COL_ColMap_Init(OBJ_tdst_GameObject* object);
// Frees the world's broad phase.
void COL_BroadPhase_Free(WOR_tdst_World* world);
