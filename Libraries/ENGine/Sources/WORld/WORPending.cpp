// Placeholders of the engine loop and world module, which a later issue
// builds; they keep their load values meanwhile.
#include "CVCRManager.h"
#include "ENGloop.h"
#include "WORload.h"
#include "WORobjects.h"
#include "WORstruct.h"

#include "OBJstruct.h"

void CVCRManager::AddObjectTrack(OBJ_tdst_GameObject*) {}
void CVCRManager::RemoveObjectTrack(OBJ_tdst_GameObject*) {}
// Nothing records until the rewind recorder exists, so nothing rewinds.
bool CVCRManager::IsRewinding()
{
    return false;
}

// The initial state is built by a later issue.
#include "WORloading.h"

uint32_t WOR_gul_TextKey = 0xFFFFFFFF;

void CVCRManager::RewindFrame() {}
// Nothing records yet: no recording to pause, resume, restart or sample.
bool CVCRManager::IsRecording()
{
    return false;
}
bool CVCRManager::IsPaused()
{
    return false;
}
void CVCRManager::Pause() {}
void CVCRManager::ResumeRecording() {}
void CVCRManager::RecordFrame() {}
void CVCRManager::Restart() {}
void CVCRManager::StartRecording() {}
void CVCRManager::Create() {}
void CVCRManager::Destroy() {}

// Without skeleton display no bone is drawn.
#include "WORskeleton.h"
void OBJ_UpdateSkeletonDisplay(OBJ_tdst_GameObject*) {}
