// Light choice and vertex lighting of whole objects are built by a later
// issue. Until then no light is chosen and the colours stay as prepared.
#include "LIGHTobject.h"

void LIGHT_GatherObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** owner)
{
    *owner = object;
}
void LIGHT_LightVertices(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
