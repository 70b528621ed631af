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

// Until world attachment exists, an attached object only joins the tables.
void WOR_AttachObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object)
{
    object->pst_World = world;
    WOR_AddObjectToTables(world, object, object->ul_IdentityFlags);
}

void CVCRManager::AddObjectTrack(OBJ_tdst_GameObject*) {}
void CVCRManager::RemoveObjectTrack(OBJ_tdst_GameObject*) {}
