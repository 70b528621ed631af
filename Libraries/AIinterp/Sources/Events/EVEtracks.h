// What the object code asks of the event tracks.
#pragma once

struct OBJ_tdst_GameObject;
struct MATH_tdst_Matrix;

void EVE_CreateObjectListTracks(OBJ_tdst_GameObject* object);
void EVE_FreeObjectListTracks(OBJ_tdst_GameObject* object);
void EVE_CopyObjectListTracks(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
void EVE_SetObjectExtraMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);

#include <cstdint>

// Gives the object a new track list whose play states start null; returns
// the address of its data slot, which the resource loader fills (null when
// no list was made).
uint32_t* EVE_NewObjectListTracks(OBJ_tdst_GameObject* object);
// Loader callback of event-track data.
uint32_t EVE_ul_CallbackLoadListTracks(uint32_t position);
// After load: play states, keys, reset, and a data reference when asked.
void EVE_InitObjectListTracks(OBJ_tdst_GameObject* object, int32_t addReference);

struct WOR_tdst_World;
// Plays the event tracks of the world's objects for one frame.
void EVE_MainCall(WOR_tdst_World* world);

// A world reset: every track of the object's list back to its start.
void EVE_ResetListTracks(OBJ_tdst_GameObject* object);
