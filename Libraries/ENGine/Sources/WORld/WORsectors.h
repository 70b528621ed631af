// Sectors and portals: interiors cut into sectors, each a loaded world, joined
// by portals. While the camera stands in exactly one sector, the objects of
// its neighbours are hidden (status 0x20000) except those seen through a
// visible portal.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"
#include "VIEWcamera.h"

struct LOA_tdst_Handle;
struct OBJ_tdst_BV;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

inline constexpr uint32_t SECT_C_MaxSectors = 16;
inline constexpr uint32_t SECT_C_MaxPortals = 64;
inline constexpr uint32_t SECT_C_MaxPortalsPerSector = 11;
inline constexpr uint32_t SECT_C_MaxNeighbours = 8;
inline constexpr uint32_t SECT_C_MaxPortalsPerNeighbour = 8;
inline constexpr uint32_t SECT_C_MaxObjects = 1024;
// A portal whose corners lie further than this from the view axis (dot of
// unit directions) does not narrow the frustum.
inline constexpr float SECT_C_PortalMinDot = 0.3f;

struct SECT_tdst_Sector
{
    Ptr32<LOA_tdst_Handle> pst_World;
    Ptr32<OBJ_tdst_BV> pst_BV;
    Ptr32<MATH_tdst_Vector> pst_Position;
    uint8_t uc_NbPortals;
    uint8_t auc_Portals[SECT_C_MaxPortalsPerSector];
};

struct SECT_tdst_Portal
{
    Ptr32<LOA_tdst_Handle> pst_WorldA;
    Ptr32<LOA_tdst_Handle> pst_WorldB;
    Ptr32<OBJ_tdst_BV> pst_BV;
    Ptr32<MATH_tdst_Vector> pst_Position;
};

struct SECT_tdst_Sectors
{
    SECT_tdst_Sector ast_Sectors[SECT_C_MaxSectors];
    uint32_t ul_NbSectors;
    SECT_tdst_Portal ast_Portals[SECT_C_MaxPortals];
    uint32_t ul_NbPortals;
    Ptr32<LOA_tdst_Handle> pst_Current;
    VIEW_tdst_Camera st_CameraBackup;
};

// The objects of a sector world that sectors hide and show.
struct SECT_tdst_ObjectList
{
    Ptr32<Ptr32<OBJ_tdst_GameObject>> ppst_Objects;
    uint32_t ul_Count;
};

extern SECT_tdst_Sectors SECT_gst_Sectors;

// Each refuses with a log line when its table is full.
void SECT_AddSector(uint32_t worldKey, OBJ_tdst_GameObject* marker);
void SECT_AddPortal(uint32_t worldKeyA, uint32_t worldKeyB, OBJ_tdst_GameObject* marker);
void SECT_RemoveSector(uint32_t worldKey);
void SECT_RemovePortal(uint32_t worldKeyA, uint32_t worldKeyB);
void SECT_RebuildPortalLists();
// Releases every handle and empties the registry.
void SECT_Reset();

// The sector object list of the world of the handle, built once.
SECT_tdst_ObjectList* SECT_BuildSectorObjects(LOA_tdst_Handle* world);
void SECT_NewObjectList(SECT_tdst_ObjectList* list, OBJ_tdst_GameObject* const* source, uint32_t count);
// Frees the sector object list of a world.
void SECT_FreeObjectList(WOR_tdst_World* world);
void SECT_ShowVisibleObjects(const SECT_tdst_ObjectList* list);
// A removed object leaves the sector list of its world.
void SECT_ForgetObject(OBJ_tdst_GameObject* object);

// Narrows the global frustum to the portal's box as seen from the camera.
void SECT_NarrowFrustumToPortal(const SECT_tdst_Portal* portal, const VIEW_tdst_Camera* camera);
// The per-view pass, after the fog zones.
void SECT_DisplayPass(const VIEW_tdst_Camera* camera, WOR_tdst_World* world);
