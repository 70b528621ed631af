// Sector portal (36): declares its owner once to the sector system, as a
// sector or as a portal between two sectors, until it is destroyed.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"

enum : uint32_t
{
    MDF_C_SectorPortal_Sector = 0,
    MDF_C_SectorPortal_Portal = 1,
    MDF_C_SectorPortal_Registered = 0x1,
    // In memory only: this instance made the registration (a copy carries
    // the registered flag of its source without this one).
    MDF_C_SectorPortal_Ours = 0x80000000,
};

struct MDF_tdst_SectorPortal
{
    uint32_t ul_Mode;
    uint32_t ul_SectorA; // world key of the sector
    uint32_t ul_SectorB; // the other side of a portal
    uint32_t ul_Flags;
};

void MDF_SectorPortal_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_SectorPortal_Destroy(MDF_tdst_Modifier* modifier);
void MDF_SectorPortal_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_SectorPortal_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
