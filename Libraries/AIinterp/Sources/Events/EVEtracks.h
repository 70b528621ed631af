// What the object code asks of the event tracks.
#pragma once

struct OBJ_tdst_GameObject;
struct MATH_tdst_Matrix;

void EVE_CreateObjectListTracks(OBJ_tdst_GameObject* object);
void EVE_FreeObjectListTracks(OBJ_tdst_GameObject* object);
void EVE_CopyObjectListTracks(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
void EVE_SetObjectExtraMatrix(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
