// Loading of collision maps, cobs, game-material tables, zone descriptors and
// detection-zone sets from the data bigfile, and the material lookup.
#pragma once

#include <cstdint>

#include "COLstruct.h"
#include "LOAdefs.h"

// Keys met while a file is read; they go to the loader only once the whole
// file was accepted, so a rejected file leaves nothing pointing into it.
struct COL_tdst_Refs
{
    struct Ref
    {
        uint32_t ul_Key;
        uint32_t* pul_Slot;
        LOA_tdpfnul_CallbackLoad pfn_Callback;
        uint32_t ul_Flags;
    };
    Ref ast_Refs[COL_C_MaxCobs];
    uint32_t ul_Count = 0;

    void Add(uint32_t key, uint32_t* slot, LOA_tdpfnul_CallbackLoad callback, uint32_t flags);
    void Submit() const;
};

// Readers of one file's bytes; null (with a logged error) for a file cut
// short or holding counts and indices beyond what it carries.
COL_tdst_ColMap* COL_ReadColMap(const void* data, uint32_t length, COL_tdst_Refs* refs);
COL_tdst_Cob* COL_ReadCob(const void* data, uint32_t length, COL_tdst_Refs* refs);
COL_tdst_GameMaterialTable* COL_ReadGameMaterialTable(const void* data, uint32_t length);
COL_tdst_ZoneSet* COL_ReadZoneSet(const void* data, uint32_t length);
COL_tdst_DetectionZoneSet* COL_ReadDetectionZoneSet(const void* data, uint32_t length, COL_tdst_Refs* refs);

// Loader callbacks: the file at a bigfile position, read and its keys queued.
// COL_LoadColMap and COL_LoadDetectionZoneSet are in COLstruct.h.
uint32_t COL_LoadCob(uint32_t position);
uint32_t COL_LoadGameMaterialTable(uint32_t position);
uint32_t COL_LoadZoneSet(uint32_t position);

// Release of records the loaders made (the object code frees prepared ones).
void COL_FreeMaterialTable(COL_tdst_GameMaterialTable* table);
void COL_FreeMesh(COL_tdst_TriangleMesh* mesh);
void COL_FreePartition(COL_tdst_MeshPartition* partition);
void COL_FreeLoadedColMap(COL_tdst_ColMap* map);
void COL_FreeLoadedZoneSet(COL_tdst_ZoneSet* descriptor);
void COL_FreeLoadedDetectionZoneSet(COL_tdst_DetectionZoneSet* set);

// The material of a mesh element, or of a box, sphere or cylinder cob when
// the element is null; null when none.
COL_tdst_GameMaterial* COL_GetGameMaterial(const COL_tdst_Cob* cob, const COL_tdst_MeshElement* element);
// Keeps the mesh points as they are before a modifier first deforms them.
void COL_Mesh_SaveOriginalPoints(COL_tdst_Cob* cob);
