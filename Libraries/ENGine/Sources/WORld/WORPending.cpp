// Placeholders of the engine loop and world module, which a later issue
// builds; they keep their load values meanwhile.
#include "ENGloop.h"
#include "WORload.h"
#include "WORobjects.h"
#include "WORstruct.h"

#include "OBJstruct.h"

// The initial state, sectors and portals are built by later issues.
#include "WORloading.h"

uint32_t WOR_gul_TextKey = 0xFFFFFFFF;

void SECT_FreeObjectList(WOR_tdst_World*) {}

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
