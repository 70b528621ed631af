// Operations of the world and object modules that world loading calls and
// that other parts of the modules provide: the loader callbacks of the list
// files, the after-load preparation of a world, skeletons and bone links,
// the restore of an object's initial state, networks and sectors.
#pragma once

#include <cstdint>

struct WOR_tdst_World;
struct WOR_tdst_Networks;
struct OBJ_tdst_GameObject;

// The world whose files are being read: its object list fills its
// all-objects table.
extern WOR_tdst_World* WOR_gpst_WorldBeingRead;
// The text key of the current main world (-1: none).
extern uint32_t WOR_gul_TextKey;

// Loader callbacks of the list files a world file names.
uint32_t OBJ_ReadObjectList(uint32_t position);
uint32_t WOR_ul_CallbackLoadKeyList(uint32_t position);
uint32_t WOR_ul_CallbackLoadNetworkList(uint32_t position);
uint32_t OBJ_ul_CallbackLoadLinkTable(uint32_t position);
uint32_t GRP_ul_CallbackLoadGroup(uint32_t position);

// Re-sorts the broad phase on the next update, clears the report counts,
// recomputes network link lengths and resets the grids of a loaded world.
void WOR_PrepareAfterLoad(WOR_tdst_World* world);
// Matrices, visual and modifiers back to their initial state.
void OBJ_RestoreInitialState(OBJ_tdst_GameObject* object);
// Fills the matrix pointers of the object's bone links.
void OBJ_SetupBoneLinks(OBJ_tdst_GameObject* object);
// Loads the skeleton named by the object's animation record into the
// current world (once per object).
void OBJ_LoadSkeletonGroup(OBJ_tdst_GameObject* object);
// Re-applies every bone's visual choice and the skeleton's display bit.
void OBJ_UpdateBoneVisuals(OBJ_tdst_GameObject* object);
// Frees a world's network list and its networks.
void NET_FreeWorldNetworks(WOR_tdst_World* world);
// Frees the sector object list of a world.
void SECT_FreeObjectList(WOR_tdst_World* world);

struct WOR_tdst_Portal;
// Frees a load portal with its message-target array.
void WOR_FreePortal(WOR_tdst_Portal* portal);
// Frees a key list (a world's silence list).
void WOR_FreeKeyList(uint32_t* list);

// Networks: the visit table that marks objects while link lengths are
// computed (made at start-up, freed at close), and the lengths of a world's
// links recomputed from their targets.
void NET_InitVisited();
void NET_CloseVisited();
void NET_ComputeLinkLengths(WOR_tdst_World* world);
// Texts: the language chosen at start-up; the world texts (and with all
// set the global ones) unloaded.
void TEXT_InitLanguage();
void TEXT_Unload(int32_t all);
// Object sound emitters: every slot freed (a world reset).
void OBJ_ResetSoundEmitterSlots();
