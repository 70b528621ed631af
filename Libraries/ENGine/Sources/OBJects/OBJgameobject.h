// Game objects: create, duplicate, remove, and the component records they own.
#pragma once

#include <cstdint>

#include "OBJstruct.h"

struct MATH_tdst_Vector;
struct COL_tdst_OverlapList;
struct COL_tdst_DetectionZoneSet;
struct COL_tdst_ZoneSet;
struct COL_tdst_ColMap;

OBJ_tdst_GameObject* OBJ_GameObject_Create(uint32_t identityFlags);
OBJ_tdst_GameObject* OBJ_GameObject_Duplicate(WOR_tdst_World* world, OBJ_tdst_GameObject* source, int32_t attach,
                                              int32_t keepInitialState, const MATH_tdst_Vector* position);
void OBJ_GameObject_Remove(OBJ_tdst_GameObject* object, int32_t onLoaderThread);
GOBJ_tdst_Object* OBJ_GetGraphicObject(const OBJ_tdst_GameObject* object);
int32_t OBJ_HasFather(const OBJ_tdst_GameObject* object);
void OBJ_AllocExtended(OBJ_tdst_GameObject* object);
void OBJ_EnsureExtended(OBJ_tdst_GameObject* object);
void OBJ_SetAdditionalMatrices(OBJ_tdst_GameObject* object, uint32_t count, int32_t positions);
// The names the skeleton and group code use for these two.
inline void OBJ_EnsureExtendedRecord(OBJ_tdst_GameObject* object)
{
    OBJ_EnsureExtended(object);
}
inline void OBJ_AllocAdditionalMatrices(OBJ_tdst_GameObject* object, uint32_t count, int32_t positions)
{
    OBJ_SetAdditionalMatrices(object, count, positions);
}
// Releases a visual: its graphic object and material, its word array, the record.
void OBJ_FreeVisual(VIS_tdst_Visual* visual);

// The one way to add or remove components of a live object. oldFlags -1: the current ones.
int32_t OBJ_ChangeIdentityFlags(OBJ_tdst_GameObject* object, uint32_t newFlags, uint32_t oldFlags);

// Replaces status bits 16-31 and carries out hiding and deactivation in the current world.
int32_t OBJ_SetStatusFlags(OBJ_tdst_GameObject* object, uint32_t flags);

// SoundParam record.
void OBJ_AllocSoundParam(Ptr32<OBJ_tdst_SoundParam>* slot);
void OBJ_CopySoundParam(const OBJ_tdst_SoundParam* source, Ptr32<OBJ_tdst_SoundParam>* slot);

// The collision part and its members.
COL_tdst_OverlapList* COL_AllocOverlapList(OBJ_tdst_GameObject* object);
COL_tdst_DetectionZoneSet* COL_AllocZoneSet(OBJ_tdst_GameObject* object);
COL_tdst_ZoneSet* COL_AllocZoneDescriptor();
COL_tdst_ColMap* COL_AllocColMap(OBJ_tdst_GameObject* object);
void COL_CopyZoneSet(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
void COL_CopyColMap(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
void COL_FreeOverlapList(COL_tdst_ObjectCollision* col);
void COL_FreeZoneDescriptor(COL_tdst_ZoneSet* descriptor);
void COL_FreeZoneSet(COL_tdst_ObjectCollision* col);
void COL_FreeColMap(COL_tdst_ObjectCollision* col);
// Frees a map that holds its cobs: each cob's use goes, the last frees it.
void COL_FreeHeldMap(COL_tdst_ColMap* map);
void COL_FreeObjectCollision(OBJ_tdst_Extended* extended);
// A world reset: out of the broad phase, overlaps, zone masks and the
// previous matrix cleared, deformed meshes and line events put back. Flags
// of zones or a map the object lacks are dropped.
void COL_ResetObjectCollision(OBJ_tdst_GameObject* object);

// The dynamics record.
DYN_tdst_Dyna* DYN_AllocDyna();
void DYN_InitDyna(DYN_tdst_Dyna* dyna, uint32_t flags, float mass, float maxSpeed, float secondLimit,
                  const MATH_tdst_Vector* speed, MATH_tdst_Vector* position);
void DYN_FreeDyna(DYN_tdst_Dyna* dyna);

// The link table's release (built with the link tables).
void OBJ_FreeLinkTable(OBJ_tdst_LinkTable* table);
