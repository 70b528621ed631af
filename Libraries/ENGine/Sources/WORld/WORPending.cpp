// Placeholders of the engine loop and world module, which a later issue
// builds; they keep their load values meanwhile.
#include "ANImain.h"
#include "ENGloop.h"
#include "WORload.h"
#include "WORobjects.h"
#include "WORstruct.h"

#include "OBJstruct.h"

#include "WORloading.h"

uint32_t WOR_gul_TextKey = 0xFFFFFFFF;
