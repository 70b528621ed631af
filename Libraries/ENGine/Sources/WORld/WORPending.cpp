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

// The initial state, sectors and portals are built by later issues.
#include "WORloading.h"

uint32_t WOR_gul_TextKey = 0xFFFFFFFF;

void SECT_FreeObjectList(WOR_tdst_World*) {}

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

// Network link lengths, texts and sound emitters come with their own
// parts: no network, text or emitter exists yet.
void NET_InitVisited() {}
void NET_CloseVisited() {}
void NET_ComputeLinkLengths(WOR_tdst_World*) {}
void TEXT_InitLanguage() {}
void TEXT_Unload(int32_t) {}
void OBJ_ResetSoundEmitterSlots() {}

// Without sectors nothing is hidden; without skeleton display no bone is drawn.
#include "WORskeleton.h"
void SECT_DisplayPass(WOR_tdst_World*) {}
void OBJ_UpdateSkeletonDisplay(OBJ_tdst_GameObject*) {}
