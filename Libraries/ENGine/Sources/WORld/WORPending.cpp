// Placeholders of the engine loop and world module, which a later issue
// builds; they keep their load values meanwhile.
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

// The initial state, sectors and portals are built by later issues.
#include "WORloading.h"

uint32_t WOR_gul_TextKey = 0xFFFFFFFF;

void SECT_FreeObjectList(WOR_tdst_World*) {}

// Network link lengths, texts, sound emitters and the display of views come
// with their own parts: no network, text, emitter or drawn view exists yet.
void NET_InitVisited() {}
void NET_CloseVisited() {}
void NET_ComputeLinkLengths(WOR_tdst_World*) {}
void TEXT_InitLanguage() {}
void TEXT_Unload(int32_t) {}
void OBJ_ResetSoundEmitterSlots() {}
void OBJ_InitScriptFactor() {}
void WOR_DisplayWorld(WOR_tdst_World*) {}
