// Skinning and packed buffers are built by a later issue. Until then a file
// with a skin block or packed buffers is refused by the loader.
#include "GEOstruct.h"

bool GEO_ReadSkin(GEO_tdst_Object*, LOA_tdst_Cursor*)
{
    return false;
}
bool GEO_ReadPackedBuffers(GEO_tdst_Object*, LOA_tdst_Cursor*, uint32_t)
{
    return false;
}
void GEO_FreeSkin(GEO_tdst_Object* geo)
{
    geo->p_Skin = nullptr;
}
void GEO_FreePackedBuffers(GEO_tdst_Object* geo)
{
    geo->p_PackedBuffers = nullptr;
}
