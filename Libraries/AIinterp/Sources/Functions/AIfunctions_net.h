// The direct forms of the node-network built-ins. A network is a loaded
// resource whose first word is its first node; a node keeps, for each network
// it belongs to, a list of links to other nodes.
#pragma once

#include "AIfunctions_eval.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct WOR_tdst_Network;

// A network argument or result: a resource value.
using AI_Network = AI_AddressOf<WOR_tdst_Network, 9>;

// The node after the node by the rule, seen from the object; null for none.
OBJ_tdst_GameObject* AI_NETChooseNextNode(OBJ_tdst_GameObject* object, WOR_tdst_Network* network,
                                          OBJ_tdst_GameObject* node, int32_t rule, int32_t value);
// Every node reachable from the start (null: the first node), once each.
int32_t AI_NETCollectNodes(WOR_tdst_Network* network, OBJ_tdst_GameObject* start, uint32_t* nodes);
OBJ_tdst_GameObject* AI_NETFindNearestNode(OBJ_tdst_GameObject* object, WOR_tdst_Network* network, int32_t mask,
                                           int32_t exclusion, int32_t kind);
// The cheapest path for the object, goal first; 0 when the goal is out of reach.
int32_t AI_NETShortestPath(OBJ_tdst_GameObject* object, WOR_tdst_Network* network, uint32_t* path,
                           OBJ_tdst_GameObject* start, OBJ_tdst_GameObject* goal);
void AI_NETChangeLinkFlags(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to,
                           int32_t set, int32_t clear);
int32_t AI_NETGetLinkFlags(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to);
WOR_tdst_Network* AI_NETGetObjectNetwork(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* AI_NETGetFirstNode(WOR_tdst_Network* network);
int32_t AI_NETGetLinkCount(WOR_tdst_Network* network, OBJ_tdst_GameObject* node);
// The link from a to b when a has it, else the link from b to a.
void AI_NETSetLinkValue(WOR_tdst_Network* network, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, float value);
float AI_NETGetLinkValue(WOR_tdst_Network* network, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
OBJ_tdst_GameObject* AI_NETGetPreviousNode(WOR_tdst_Network* network, OBJ_tdst_GameObject* node);
int32_t AI_NETHasLink(WOR_tdst_Network* network, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to);
// a + r x (b - a) / 32767 for a random r, kept below b.
int32_t AI_NETRandomIndex(int32_t a, int32_t b);
