// The direct forms of the object-group and sector built-ins, and the sector
// registry the engine keeps up to date.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

inline constexpr uint32_t AI_C_MaxSectors = 50;
inline constexpr uint32_t AI_C_MaxSectorMembers = 100;
inline constexpr uint16_t AI_C_NoSector = 0xFFFF;

struct AI_tdst_Sectors
{
    uint32_t ul_NbOwners;
    OBJ_tdst_GameObject* apst_Owners[AI_C_MaxSectors];
    uint32_t aul_NbMembers[AI_C_MaxSectors];
    OBJ_tdst_GameObject* apst_Members[AI_C_MaxSectors][AI_C_MaxSectorMembers];
};
extern AI_tdst_Sectors AI_gst_Sectors;

void AI_GRPSetHidden(OBJ_tdst_GameObject* object, int32_t hidden);
void AI_GRPSetCulled(OBJ_tdst_GameObject* object, int32_t sector, int32_t culled);
void AI_GRPExcludeFromSectors(OBJ_tdst_GameObject* object);
int32_t AI_GRPAddSector(OBJ_tdst_GameObject* object, int32_t enable);
void AI_GRPRemoveSector(OBJ_tdst_GameObject* object);
void AI_GRPSetBoneGroup(OBJ_tdst_GameObject* object, int32_t bone, OBJ_tdst_GameObject* source);
void AI_GRPCullThroughWindows(OBJ_tdst_GameObject* object, char* windows, int32_t view, int32_t sector);

// Sorts a shown scripted object into the first sector whose volume holds its
// position.
void AI_SortIntoSector(OBJ_tdst_GameObject* object);
// Takes a removed object out of its sector's list.
void AI_RemoveFromSector(OBJ_tdst_GameObject* object);
