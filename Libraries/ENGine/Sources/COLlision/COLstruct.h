// Collision records that the game object owns: collision maps, cobs, game
// materials, detection zones, and the dynamics record beside them.
#pragma once

#include <cstdint>

#include "DYNstruct.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct COL_tdst_BroadPhase;
struct COL_tdst_LineEvtList;

// Objects the broad phase found overlapping this one.
struct COL_tdst_OverlapList
{
    Ptr32<Ptr32<OBJ_tdst_GameObject>> ppst_Objects; // 100 entries
    uint32_t ul_Count;
};
inline constexpr uint32_t COL_C_OverlapCapacity = 100;

// Shape kinds of cobs and zones.
enum : uint8_t
{
    COL_C_Box = 1,
    COL_C_Sphere = 2,
    COL_C_Cylinder = 3,
    COL_C_TriangleMesh = 5,
};

// Shapes as stored: the box keeps its maximum corner first.
struct COL_tdst_Box
{
    MATH_tdst_Vector st_Max;
    MATH_tdst_Vector st_Min;
};
static_assert(sizeof(COL_tdst_Box) == 24);
struct COL_tdst_Sphere
{
    MATH_tdst_Vector st_Center;
    float f_Radius;
};
static_assert(sizeof(COL_tdst_Sphere) == 16);
struct COL_tdst_Cylinder
{
    MATH_tdst_Vector st_Center;
    float f_Radius;
    float f_HalfHeight;
};
static_assert(sizeof(COL_tdst_Cylinder) == 20);
// Bytes of a shape of the kind; 0 for a kind without shape.
uint32_t COL_ShapeSize(uint8_t kind);

// COL_tdst_DetectionZone uc_Flags.
enum : uint8_t
{
    COL_C_Zone_CollidesMaps = 0x01,
    COL_C_Zone_Detection = 0x04,
    COL_C_Zone_NoScale = 0x08,
};

struct COL_tdst_DetectionZone
{
    uint8_t uc_Flags;
    uint8_t uc_Kind;
    uint8_t uc_Byte2;
    uint8_t uc_Value;
    Ptr32<uint8_t> p_Shape; // COL_tdst_Box, _Sphere or _Cylinder; null when the kind has none
};
static_assert(sizeof(COL_tdst_DetectionZone) == 8);

// The shared zone descriptor.
struct COL_tdst_ZoneSet
{
    uint8_t uc_NbZones;
    uint8_t uc_Byte1;
    uint16_t uw_UseCount; // prepared sets using it
    Ptr32<COL_tdst_DetectionZone> pst_Zones;
    Ptr32<uint8_t> puc_IdTable; // 16 entries: the slot of zone id i, 0xFF for none
    uint32_t ul_Reserved;
};
static_assert(sizeof(COL_tdst_ZoneSet) == 16);

// An object's detection zones. From loading until COL_ColMap_Init each slot
// holds a zone index instead of an address.
struct COL_tdst_DetectionZoneSet
{
    Ptr32<COL_tdst_ZoneSet> pst_Descriptor;
    uint8_t uc_NbZones;
    uint8_t uc_NbShared;
    uint8_t uc_NbOwn;
    uint8_t uc_Priority;
    Ptr32<Ptr32<COL_tdst_DetectionZone>> ppst_Slots;
    Ptr32<COL_tdst_DetectionZone> pst_OwnZones;
    uint16_t uw_ActiveMask;
    uint16_t uw_OwnMask;
    uint16_t uw_MaterialMask;
    uint16_t uw_ContactWord;
    uint8_t uc_Byte1;
    uint8_t uc_Byte2;
    uint8_t uc_Switch; // set by the scripts; nothing reads it
    uint8_t uc_Pad;
    int32_t l_Loaded; // 1 when read in the long form
    Ptr32<MATH_tdst_Matrix> pst_PreviousMatrix;
};
static_assert(sizeof(COL_tdst_DetectionZoneSet) == 36);

// A game material: the same 16 bytes in memory and in the file.
struct COL_tdst_GameMaterial
{
    uint32_t ul_Flags;
    float f_Factor1;
    float f_Factor2;
    uint8_t uc_SoundMaterial;
    uint8_t uc_Byte;
    uint16_t uw_Id; // low 16 bits of the id last looked up
};
static_assert(sizeof(COL_tdst_GameMaterial) == 16);

struct COL_tdst_GameMaterialTable
{
    uint32_t ul_NbMaterials;
    Ptr32<uint32_t> pul_Ids; // ascending
    Ptr32<COL_tdst_GameMaterial> pst_Materials;
    uint32_t ul_UserCount;
};

// Kinds 1-3: the shape and its material.
struct COL_tdst_CobPrimitive
{
    Ptr32<uint8_t> p_Shape;
    uint32_t ul_MaterialId;
};

struct COL_tdst_MeshTriangle
{
    uint16_t auw_Index[3];     // a, b, c
    uint16_t auw_Neighbour[3]; // across a-b, a-c, b-c; 0xFFFF for none
};
static_assert(sizeof(COL_tdst_MeshTriangle) == 12);
inline constexpr uint16_t COL_C_NoNeighbour = 0xFFFF;

struct COL_tdst_MeshElement
{
    uint16_t uw_NbTriangles;
    uint16_t uw_Word;
    uint32_t ul_MaterialId;
    Ptr32<COL_tdst_MeshTriangle> pst_Triangles;
};
static_assert(sizeof(COL_tdst_MeshElement) == 12);

struct COL_tdst_PartitionList
{
    uint16_t uw_Element;
    uint16_t uw_NbTriangles;
    Ptr32<uint16_t> puw_Triangles; // indices within the element
};
struct COL_tdst_PartitionBox
{
    MATH_tdst_Vector st_Min;
    MATH_tdst_Vector st_Max;
    int32_t l_NbLists;
    Ptr32<COL_tdst_PartitionList> pst_Lists;
};
struct COL_tdst_MeshPartition
{
    int32_t l_NbBoxes;
    Ptr32<COL_tdst_PartitionBox> pst_Boxes;
    int32_t l_Capacity; // boxes the array has room for
};

struct COL_tdst_TriangleMesh
{
    uint32_t ul_NbPoints;
    uint32_t ul_NbFaceNormals; // triangles of all elements
    uint32_t ul_NbElements;
    Ptr32<MATH_tdst_Vector> pst_Points;
    Ptr32<MATH_tdst_Vector> pst_FaceNormals; // by global triangle index
    Ptr32<COL_tdst_MeshElement> pst_Elements;
    Ptr32<COL_tdst_MeshPartition> pst_Partition;
    Ptr32<MATH_tdst_Vector> pst_SavedPoints;
};

// COL_tdst_Cob uc_Flags.
enum : uint8_t
{
    COL_C_Cob_HasMaterials = 0x01,
    COL_C_Cob_NeverCulled = 0x04,
    COL_C_Cob_Partition = 0x08,
};

struct COL_tdst_Cob
{
    uint8_t uc_Kind;
    uint8_t uc_Flags;
    uint16_t uw_UseCount; // prepared maps holding the cob
    Ptr32<COL_tdst_GameMaterialTable> pst_MaterialTable;
    Ptr32<uint8_t> p_KindData; // COL_tdst_CobPrimitive (kinds 1-3) or COL_tdst_TriangleMesh (5)
    Ptr32<COL_tdst_LineEvtList> pst_LineEvts;
};
static_assert(sizeof(COL_tdst_Cob) == 16);

inline COL_tdst_CobPrimitive* COL_pst_GetPrimitive(const COL_tdst_Cob* cob)
{
    return cob->uc_Kind == COL_C_TriangleMesh ? nullptr
                                              : reinterpret_cast<COL_tdst_CobPrimitive*>(cob->p_KindData.Get());
}
inline COL_tdst_TriangleMesh* COL_pst_GetMesh(const COL_tdst_Cob* cob)
{
    return cob->uc_Kind == COL_C_TriangleMesh ? reinterpret_cast<COL_tdst_TriangleMesh*>(cob->p_KindData.Get())
                                              : nullptr;
}

inline constexpr uint32_t COL_C_MaxCobs = 8;

struct COL_tdst_ColMap
{
    uint8_t uc_NbCobs;
    uint8_t uc_ActiveMask; // 255 when made, loaded and on reset
    uint8_t uc_Byte2;
    uint8_t uc_Byte3;
    Ptr32<Ptr32<COL_tdst_Cob>> ppst_Cobs;
};
static_assert(sizeof(COL_tdst_ColMap) == 8);

struct COL_tdst_ObjectCollision
{
    Ptr32<COL_tdst_OverlapList> pst_Overlap;
    Ptr32<COL_tdst_DetectionZoneSet> pst_Zones;
    Ptr32<COL_tdst_ColMap> pst_ColMap;
};
static_assert(sizeof(COL_tdst_ObjectCollision) == 12);

// What the collision and dynamics code does for the object code.
// Nonzero when inserted; 0 when the object has a slot or the broad phase is full.
int32_t COL_BroadPhase_Add(COL_tdst_BroadPhase* broadPhase, OBJ_tdst_GameObject* object);
// What it inserts, by the kind of the object's volume.
int32_t COL_BroadPhase_InsertBox(COL_tdst_BroadPhase* broadPhase, OBJ_tdst_GameObject* object);
int32_t COL_BroadPhase_InsertSphere(COL_tdst_BroadPhase* broadPhase, OBJ_tdst_GameObject* object);
void COL_BroadPhase_Remove(COL_tdst_BroadPhase* broadPhase, OBJ_tdst_GameObject* object);
// Selector 0 all axes, 1 X and Y, 2 Z; the last axis sorted, 0 when empty.
int32_t COL_BroadPhase_SortAxes(COL_tdst_BroadPhase* broadPhase, int32_t selector = 0);
void COL_RemoveObjectReports(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
// The object's position at the end of the previous frame.
void COL_GetPreviousPosition(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// Frees a cob whose last use went: its line events, materials and shape.
void COL_FreeCob(COL_tdst_Cob* cob);
// Parts of that: the shared material table given back (freed by its last
// user) with the cob's materials flag cleared, and the triangle-mesh data of
// kind 5 or the primitive of kinds 1-3. Each accepts null.
void COL_ReleaseCobMaterials(COL_tdst_Cob* cob);
void COL_FreeCobMesh(COL_tdst_Cob* cob);
void COL_FreeCobShape(COL_tdst_Cob* cob);
// Applies dynamics flags, creating and freeing the sub-records they name.
void DYN_SetFlags(DYN_tdst_Dyna* dyna, uint32_t newFlags, uint32_t oldFlags);
// The points of a triangle-mesh cob (kind 5); null for other kinds.
const MATH_tdst_Vector* COL_GetCobMeshPoints(const COL_tdst_Cob* cob, uint32_t* count);

// Loader callbacks of collision maps and detection-zone sets.
uint32_t COL_LoadColMap(uint32_t position);
uint32_t COL_LoadDetectionZoneSet(uint32_t position);
// Prepares an object's loaded collision map and zones; drops the map when a
// part of it failed to load.
void COL_ColMap_Init(OBJ_tdst_GameObject* object);
// The object reader queued a map key into the part's map field: the loaded
// map it is given counts the part among its users until it lets go.
void COL_CountGivenMap(const COL_tdst_ObjectCollision* col);
// Before the object code frees the map of a collision part (null: the part
// has none left, and only stops counting for the map it was given): false
// when the map is another object's, prepared for it, which this part only
// shares (it then frees nothing and counts no cob down), or a loaded map that
// other objects given it still share (a map held by no prepared object and
// let go of by an uncounted part is emptied and kept, and they see none);
// true when it may be freed.
bool COL_LetGoOfMap(const COL_tdst_ObjectCollision* col, COL_tdst_ColMap* map);
// Before a copy's own map names the cobs of this map: a loaded map given to
// objects not prepared yet and held by none has its cobs counted for no one,
// so the copy letting go of them would free cobs the map still names. Such a
// map is kept with its cobs counted, and goes with the last object given it.
void COL_KeepSharedMap(const COL_tdst_ColMap* map);
// Frees the world's broad phase.
void COL_BroadPhase_Free(WOR_tdst_World* world);
