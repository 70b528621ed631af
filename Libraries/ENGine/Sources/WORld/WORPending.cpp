// Placeholders of the engine loop and world module, which a later issue
// builds; they keep their load values meanwhile.
#include "CVCRManager.h"
#include "ENGloop.h"
#include "WORload.h"
#include "WORobjects.h"
#include "WORstruct.h"

#include "OBJstruct.h"

// Until the display order exists, the display list keeps insertion order.
int32_t WOR_CompareDisplayOrder(const LST_tdst_Node*, const LST_tdst_Node*)
{
    return 1;
}

void CVCRManager::AddObjectTrack(OBJ_tdst_GameObject*) {}
void CVCRManager::RemoveObjectTrack(OBJ_tdst_GameObject*) {}
// Nothing records until the rewind recorder exists, so nothing rewinds.
bool CVCRManager::IsRewinding()
{
    return false;
}

// The initial state, sectors and portals are built by later issues.
#include "WORloading.h"

uint32_t WOR_gul_TextKey = 0xFFFFFFFF;

void OBJ_RestoreInitialState(OBJ_tdst_GameObject*) {}
void SECT_FreeObjectList(WOR_tdst_World*) {}

void CVCRManager::RewindFrame() {}

// World resets and load callbacks come with the world operations.
int32_t WOR_gi_ResetAllPending = 0;
void WOR_ResetAllWorlds() {}
void WOR_SendLoadCallbacks() {}
