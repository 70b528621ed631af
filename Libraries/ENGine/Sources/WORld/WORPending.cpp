// Placeholders of the engine loop and world module, which a later issue
// builds; they keep their load values meanwhile.
#include "CVCRManager.h"
#include "ENGloop.h"
#include "WORload.h"
#include "WORobjects.h"
#include "WORstruct.h"

#include "OBJstruct.h"

int32_t ENG_gi_QuitRequest = 0;
int32_t ENG_gi_AfterLoad = 0;

// Without its index, world lists are expanded from their files, as with a
// bigfile that has no index.
void WOR_LoadWorldListIndex() {}

// Without the ring every visual is released at once by the removal.
int32_t ENG_gi_DeferredReleaseOn = 0;
int32_t ENG_DeferVisualRelease(VIS_tdst_Visual*)
{
    return 0;
}

// Until the display order exists, the display list keeps insertion order.
int32_t WOR_CompareDisplayOrder(const LST_tdst_Node*, const LST_tdst_Node*)
{
    return 1;
}

COL_tdst_BroadPhase* WOR_AllocBroadPhase(WOR_tdst_World*)
{
    return nullptr;
}

DISP_tdst_DisplayData* WOR_GetMainDisplayData()
{
    return nullptr;
}

void CVCRManager::AddObjectTrack(OBJ_tdst_GameObject*) {}
void CVCRManager::RemoveObjectTrack(OBJ_tdst_GameObject*) {}

// The list files, skeletons, networks and sectors are read and used by later
// issues: until then a world names no silence list, network, link table or
// group, and loading leaves skeletons, networks and sectors alone.
#include "WORloading.h"

uint32_t WOR_gul_TextKey = 0xFFFFFFFF;

uint32_t WOR_ul_CallbackLoadKeyList(uint32_t)
{
    return 0;
}
uint32_t WOR_ul_CallbackLoadNetworkList(uint32_t)
{
    return 0;
}
uint32_t OBJ_ul_CallbackLoadLinkTable(uint32_t)
{
    return 0;
}
uint32_t GRP_ul_CallbackLoadGroup(uint32_t)
{
    return 0;
}
void WOR_PrepareAfterLoad(WOR_tdst_World*) {}
void OBJ_RestoreInitialState(OBJ_tdst_GameObject*) {}
void OBJ_SetupBoneLinks(OBJ_tdst_GameObject*) {}
void OBJ_LoadSkeletonGroup(OBJ_tdst_GameObject*) {}
void OBJ_UpdateBoneVisuals(OBJ_tdst_GameObject*) {}
void NET_FreeWorldNetworks(WOR_tdst_World*) {}
void SECT_FreeObjectList(WOR_tdst_World*) {}
void WOR_FreePortal(WOR_tdst_Portal*) {}
void WOR_FreeKeyList(uint32_t*) {}
