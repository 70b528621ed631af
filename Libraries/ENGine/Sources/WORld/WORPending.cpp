// Placeholders of the engine loop and world module, which a later issue
// builds; they keep their load values meanwhile.
#include "ENGloop.h"
#include "WORload.h"

int32_t ENG_gi_QuitRequest = 0;

// Without its index, world lists are expanded from their files, as with a
// bigfile that has no index.
void WOR_LoadWorldListIndex() {}
