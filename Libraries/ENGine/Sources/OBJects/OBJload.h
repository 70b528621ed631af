// Game object files (".gao"): the loader callback that builds an object from
// its file, and the start of an object once its world list is loaded.
#pragma once

#include <cstdint>

#include "OBJstruct.h"

struct LOA_tdst_Cursor;
struct VIS_tdst_Visual;

inline constexpr uint32_t OBJ_C_GaoMaxVersion = 10;

// Loader callback of ".gao" resources: the new object's address, 0 for a
// file that is not a game object or that ends before its blocks do.
uint32_t OBJ_ReadGao(uint32_t position);
// The same on data already in memory (one whole file).
OBJ_tdst_GameObject* OBJ_ReadGaoData(void* data, uint32_t length);

// Queues a key of an object named by the file being read (a modifier's
// reference): once the file is read the slot gets the loaded object; 0 and
// -1 leave it as it is.
void OBJ_ReferObjectKey(uint32_t key, uint32_t* slot);
// u32 n, then n bytes skipped.
void OBJ_ReadGaoExtraBlock(LOA_tdst_Cursor* cursor, OBJ_tdst_GameObject* object);
// One visual block of the given file version; references are queued into
// the visual's slots.
void OBJ_ReadVisualBlock(LOA_tdst_Cursor* cursor, VIS_tdst_Visual* visual, uint32_t version);
// Allocates the SoundParam record with its defaults and fills it from the
// block; returns the bytes used (16 or 24).
uint32_t OBJ_ReadSoundParam(Ptr32<OBJ_tdst_SoundParam>* slot, LOA_tdst_Cursor* cursor);
// An 8-byte item whose second word is an object key: unless the key is none
// it is queued with the object reader into out[1]. Returns 8.
uint32_t OBJ_ReadObjectRefItem(uint32_t* out, LOA_tdst_Cursor* cursor);

// Starts an object once after its world list is loaded.
void OBJ_InitAfterLoad(OBJ_tdst_GameObject* object);
