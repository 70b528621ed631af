// The small list files that worlds and objects name by key: key lists,
// network lists and network records, and groups with their object tables.
#pragma once

#include <cstdint>

#include "Math/TABles.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;

// A sorted key list (a world's silence list).
struct WOR_tdst_KeyList
{
    uint32_t ul_Count;
    Ptr32<uint32_t> pul_Keys;
};
static_assert(sizeof(WOR_tdst_KeyList) == 8);

// Bit of a network's flags: already in the super world before the latest merge.
inline constexpr uint32_t WOR_C_Network_Old = 4;

struct WOR_tdst_Network
{
    Ptr32<OBJ_tdst_GameObject> pst_FirstNode;
    uint32_t ul_Flags;
};
static_assert(sizeof(WOR_tdst_Network) == 8);

// A group of objects; shared by every object that names it, which each hold
// a reference.
struct GRP_tdst_Group
{
    Ptr32<TAB_tdst_Table> pst_AllObjects; // pairs {object, 0}
    uint32_t ul_Value;
    int32_t l_NbRefs;
};

// One link of an object's link table; flags and value keep their initial
// copies, the length is computed once the targets are loaded.
struct OBJ_tdst_Link
{
    uint16_t uw_Flags;
    uint16_t uw_InitFlags;
    float f_Length;
    Ptr32<OBJ_tdst_GameObject> pst_Target;
    uint8_t uc_Value;
    uint8_t uc_InitValue;
    uint16_t uw_Extra;
};
static_assert(sizeof(OBJ_tdst_Link) == 16);

struct OBJ_tdst_LinkEntry
{
    Ptr32<WOR_tdst_Network> pst_Network;
    Ptr32<OBJ_tdst_Link> pst_Links;
    uint32_t ul_NbLinks;
};
static_assert(sizeof(OBJ_tdst_LinkEntry) == 12);

uint32_t WOR_ul_CallbackLoadNetwork(uint32_t position);
uint32_t GRP_ul_CallbackLoadObjectTable(uint32_t position);

// Frees the group's object table and the record, and forgets its address.
void GRP_Free(GRP_tdst_Group* group);
// Releases one reference; the last one removes the members kept out of the
// world lists (from the front of the table) and frees the group.
void GRP_Release(GRP_tdst_Group* group, int32_t mayYield);
