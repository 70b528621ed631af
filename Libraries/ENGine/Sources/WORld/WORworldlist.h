// The table of loaded worlds, the super world that holds the merged worlds
// of the current world list, the boot of the universe and the loading of
// world lists (".wol").
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "LOAkeytable.h"
#include "Math/TABles.h"

struct WOR_tdst_World;
struct AI_tdst_Instance;

inline constexpr uint32_t WOR_C_WorldListIndexKey = 0x0D0A899F;
inline constexpr uint32_t WOR_C_WolTagList = 0x6C6F772E;  // ".wol"
inline constexpr uint32_t WOR_C_WolTagWorld = 0x776F772E; // ".wow"

// Pairs {world, flags}; flag bit 0: the game update runs the world.
extern TAB_tdst_Table WOR_WorldTable;
extern AI_tdst_Instance* AI_gpst_UniverseInstance;
// Keys of the worlds merged into the super world, ascending after each load.
extern std::vector<uint32_t> WOR_gst_LoadedWorldKeys;
extern uint32_t WOR_gul_MainWorldKey;
extern int32_t WOR_gi_FirstListPending;
// The world list whose sound bank set is loaded (-1: none).
extern uint32_t WOR_gul_BankSetKey;
// The world request read by the engine loop: 255 none, 254 boot the
// universe, any other value resets the displayed world with it as code.
extern uint8_t WOR_guc_WorldRequest;
// Set by every world-list load: the loaded objects' callbacks are due.
extern int32_t WOR_gi_LoadCallbacksPending;

// One record of the world-list index: the worlds of a list, main world last.
struct WOR_tdst_ListIndexRecord
{
    uint32_t ul_Count;
    uint32_t* pul_Keys;
};

typedef std::set<uint32_t> WOR_tdst_KeySet;

// List key -> WOR_tdst_ListIndexRecord, read when the bigfile opens.
extern LOA_tdst_KeyTable WOR_gst_WorldListIndex;

void WOR_InitWorldTable();
void WOR_CloseWorldTable();
// What the engine's start-up and close call for the world table.
void WOR_InitWorldTableModule();
void WOR_CloseWorldTableModule();
void WOR_LoadUniverse(uint32_t key);
WOR_tdst_World* WOR_CreateSuperWorld();
void WOR_CloseSuperWorld();
void WOR_SetSuperWorld(WOR_tdst_World* world);
WOR_tdst_World* WOR_GetSuperWorld();

// The list that the first load takes in place of the one asked for (the
// host's start setting); 0: none.
extern uint32_t WOR_gul_StartList;
// The world list whose main world (its last) has the name; 0 when the index
// names none.
uint32_t WOR_ul_FindWorldListByName(const char* name);
// The index file's first record, as the file holds it: the list of the
// universe's own worlds (the table above is sorted by key). 0 when the file
// holds none or the index does not name it.
uint32_t WOR_ul_UniverseWorldList();

// The synchronous load of a world list; returns the super world.
WOR_tdst_World* WOR_LoadWOL(uint32_t key, int32_t streamRunning);
// The main world of the list (null when its key has no file).
WOR_tdst_World* WOR_RequestWOL(uint32_t key);
// Adds the world keys of the list (and of its sub-lists) to the set; returns
// the main world key (-1: none), 0 after an invalid key.
uint32_t WOR_ExpandWorldList(uint32_t listKey, WOR_tdst_KeySet* keys);
// The index record of a list, null when the index does not name it.
const WOR_tdst_ListIndexRecord* WOR_FindWorldListIndex(uint32_t listKey);
void WOR_FreeWorldListIndex();

WOR_tdst_World* WOR_LoadWorldByKey(uint32_t key, int32_t initObjects);
int32_t WOR_GetWorldIndex(const WOR_tdst_World* world);
WOR_tdst_World* WOR_GetActiveWorldFrom(uint32_t index);
// Every loaded world once: those of the world table, the merged worlds and
// the current world.
void WOR_ForEachLoadedWorld(const std::function<void(WOR_tdst_World*)>& fn);

// Set when all worlds are to be reset at the next game update.
extern int32_t WOR_gi_ResetAllPending;
void WOR_ResetAllWorlds();
// Sends the load callbacks of the objects of the loaded worlds.
void WOR_SendLoadCallbacks();
