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
int32_t ENG_gi_LoopRunning = 0;

// Without the ring every visual is released at once by the removal.
int32_t ENG_gi_DeferredReleaseOn = 0;
int32_t ENG_DeferVisualRelease(VIS_tdst_Visual*)
{
    return 0;
}

DISP_tdst_DisplayData* WOR_GetMainDisplayData()
{
    return nullptr;
}

void CVCRManager::AddObjectTrack(OBJ_tdst_GameObject*) {}
void CVCRManager::RemoveObjectTrack(OBJ_tdst_GameObject*) {}
// Nothing records until the rewind recorder exists, so nothing rewinds.
bool CVCRManager::IsRewinding()
{
    return false;
}
float CVCRManager::GetRewindSpeed()
{
    return 1.0f;
}

// The initial state, sectors and portals are built by later issues.
#include "WORloading.h"

uint32_t WOR_gul_TextKey = 0xFFFFFFFF;

void OBJ_RestoreInitialState(OBJ_tdst_GameObject*) {}
void SECT_FreeObjectList(WOR_tdst_World*) {}

// The dynamic loader is built by a later issue: until then every world list
// loads synchronously.
#include "WORwolprivate.h"
bool WOR_b_HasLoader()
{
    return false;
}

void CVCRManager::RewindFrame() {}

// World resets and load callbacks come with the world operations.
int32_t WOR_gi_ResetAllPending = 0;
void WOR_ResetAllWorlds() {}
void WOR_SendLoadCallbacks() {}

// Without sectors nothing is hidden; without skeleton display no bone is drawn.
#include "WORskeleton.h"
void SECT_DisplayPass(WOR_tdst_World*) {}
void OBJ_UpdateSkeletonDisplay(OBJ_tdst_GameObject*) {}
