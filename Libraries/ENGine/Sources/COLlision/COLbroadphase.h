// The sweep-and-prune broad phase of a world: three sorted lists of interval
// ends, one overlap bit per pair of slots and axis, and the overlap lists of
// the objects.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct TAB_tdst_Table;

inline constexpr uint32_t COL_C_BroadPhaseSlots = 1024;
inline constexpr uint32_t COL_C_BroadPhaseMaxEntries = 1024; // two per object: 512 objects
inline constexpr uint32_t COL_C_BroadPhaseEntryRoom = 2048;
inline constexpr uint32_t COL_C_PairBitWords = 16368;

// COL_tdst_BroadPhaseEntry uc_Flags.
enum : uint8_t
{
    COL_C_BPEntry_Min = 0x01,
    COL_C_BPEntry_Max = 0x02,
    COL_C_BPEntry_Round = 0x08, // sphere or cylinder volume
    COL_C_BPEntry_Box = 0x10,
};

struct COL_tdst_BroadPhaseEntry
{
    Ptr32<OBJ_tdst_GameObject> pst_Object;
    int16_t w_Slot;
    uint8_t uc_Flags;
    uint8_t uc_Spare;
    float f_Coord;
};

struct COL_tdst_BroadPhaseAxis
{
    Ptr32<COL_tdst_BroadPhaseEntry> pst_Entries;
    uint32_t aul_PairBits[COL_C_PairBitWords];
};

struct COL_tdst_BroadPhaseRemoval
{
    uint16_t uw_Kept;
    uint16_t uw_NbObjects;
    Ptr32<OBJ_tdst_GameObject> apst_Objects[COL_C_BroadPhaseSlots];
    uint16_t uw_NbRemoved;
    uint16_t auw_Removed[COL_C_BroadPhaseSlots + 1];
};

struct COL_tdst_BroadPhase
{
    uint16_t uw_NbEntries;
    Ptr32<COL_tdst_BroadPhaseRemoval> pst_Removal;
    Ptr32<COL_tdst_BroadPhaseAxis> apst_Axes[3];
    Ptr32<OBJ_tdst_GameObject> apst_Slots[COL_C_BroadPhaseSlots];
};

COL_tdst_BroadPhase* COL_BroadPhase_Create(WOR_tdst_World* world);
void COL_BroadPhase_AddToWorld(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void COL_BroadPhase_AddTable(COL_tdst_BroadPhase* broadPhase, const TAB_tdst_Table* table);
void COL_BroadPhase_Clear(WOR_tdst_World* world);

void COL_AddOverlap(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);
void COL_RemoveOverlap(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);

// Pair bits of slots i and j (either order, i != j) in one axis matrix.
int32_t COL_PairBits_Get(const uint32_t* words, int32_t i, int32_t j, int32_t slots, uint32_t* bit, uint32_t* word);
int32_t COL_PairBits_Change(uint32_t* words, int32_t i, int32_t j, int32_t slots, uint32_t* bit, uint32_t* word,
                            int32_t set);
int32_t COL_PairBits_Test(const uint32_t* words, uint32_t bit, uint32_t word);
void COL_PairBits_Set(uint32_t* words, uint32_t bit, uint32_t word, int32_t set);

// 1 when the two objects' intervals overlap on all three axes at the last sort.
int32_t COL_BroadPhase_PairOverlaps(const COL_tdst_BroadPhase* broadPhase, const OBJ_tdst_GameObject* a,
                                    const OBJ_tdst_GameObject* b);
