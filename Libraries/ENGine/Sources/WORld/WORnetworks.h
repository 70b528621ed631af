// Networks of objects joined by links: the search and reset of an object's
// link table and the pass that measures every link's length.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct OBJ_tdst_Link;
struct OBJ_tdst_LinkEntry;
struct OBJ_tdst_LinkTable;
struct WOR_tdst_Network;
struct WOR_tdst_World;

// The object's entry for that network; null without one.
OBJ_tdst_LinkEntry* OBJ_Links_FindList(const OBJ_tdst_GameObject* object, const WOR_tdst_Network* network);
// The entry's link to that object; null without one.
OBJ_tdst_Link* OBJ_Links_FindTarget(const OBJ_tdst_LinkEntry* entry, const OBJ_tdst_GameObject* target);
// Every link's flags and byte back to their initial values.
void OBJ_Links_ResetValues(OBJ_tdst_LinkTable* table);

// The set of objects visited by the length pass, made at engine start-up.
void NET_InitVisited();
void NET_CloseVisited();
// Measures the links of every network of the world.
void NET_ComputeLinkLengths(WOR_tdst_World* world);
// Measures the links reachable from the object; the walk of an object's
// links ends at a link to the stop object.
void NET_PropagateLengths(const WOR_tdst_Network* network, OBJ_tdst_GameObject* object,
                          const OBJ_tdst_GameObject* stop);
