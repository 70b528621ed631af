// The Spawner model: its variables and its compiled routines by the keys
// of their function files. Two descriptions of the model name some
// variables differently: each row has one name and the other as its alias.
// Entry arrays hold one element per entry (40) after one dimension word.
#pragma once

#include "SCRkeys.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Describes the memory layout of one spawner's variables and binds its routines to their keys, all
// at compile time. SpawnerVar turns a variable name into its table row, and the SPW_ macros of
// SpawnerPrivate.h turn that row into a typed reference inside the variable block. The routines
// therefore share state through that block, at the offsets given here. SPAWNER_KEYS is the single
// list of routines, expanded into declarations, key constants and the key table that
// Spawner_KeyList hands out.
inline constexpr int32_t Spawner_C_MaxEntries = 40;
// Sizes mo_AltSpots and mf_AltSpotUsed alike, so one index serves both.
inline constexpr int32_t Spawner_C_MaxAltSpots = 10;
// Smaller than the entry limit: an entry index of 6 or more has no element in the arrays sized by
// this.
inline constexpr int32_t Spawner_C_CinematicEntries = 6;
inline constexpr int32_t Spawner_C_Listeners = 2;

// Offsets are written by hand and do not follow the counts. An array takes 4 bytes for its
// dimension word plus 4 per element: mf_EntryDelay at 44 takes 4 + 40 * 4 = 164 bytes, so
// mo_AltSpots starts at 208. Changing a count means working out the later offsets again.
inline constexpr SCR_tdst_Var Spawner_Vars[] = {
    {"mb_SwitchedOn", 0, SCR_C_Int, 1, 0, 0, "mi_CinematicActive"},
    {"mi_AliveCount", 4, SCR_C_Int, 1, 0, 0, "mi_NbAlive"},
    {"mi_SavedHeroAttackMark", 8, SCR_C_Int, 1, 0, 0, "mi_SavedResume"},
    {"mb_Running", 12, SCR_C_Int, 1, 0, 0, "mi_Generating"},
    {"mi_RestartRequested", 16, SCR_C_Int},
    {"mi_SpawnerMode", 20, SCR_C_Int, 1, 0, 0, "mi_CinematicState"},
    {"mf_EntryDelayStart", 24, SCR_C_Float},
    {"mi_KilledCount", 28, SCR_C_Int, 1, 0, 0, "mi_NbKilled"},
    {"mi_NextEntry", 32, SCR_C_Int},
    {"mi_HeroAttackMark", 36, SCR_C_Int, 1, 0, 0, "mi_Resume"},
    {"mi_SpawnValue", 40, SCR_C_Int},
    {"mf_EntryDelay", 44, SCR_C_Float, Spawner_C_MaxEntries, 1},
    {"mo_AltSpots", 208, SCR_C_Object, Spawner_C_MaxAltSpots, 1},
    {"mo_Listener", 252, SCR_C_Object, Spawner_C_Listeners, 1},
    {"mi_KillAllOnEvent10", 264, SCR_C_Int},
    {"mi_EntryCount", 268, SCR_C_Int, 1, 0, 0, "mi_NbEntries"},
    {"mf_CineParamB", 272, SCR_C_Float, Spawner_C_CinematicEntries, 1},
    {"mf_AltSpotUsed", 300, SCR_C_Float, Spawner_C_MaxAltSpots, 1},
    {"mi_EventAllKilled", 344, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_EventMostKilled", 348, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mo_EntryActor", 352, SCR_C_Object, Spawner_C_MaxEntries, 1, 0, "mo_Actor"},
    {"mi_StartAtInit", 516, SCR_C_Int},
    {"mi_MaxAlive", 520, SCR_C_Int},
    {"mo_EntryGroup", 524, SCR_C_Object, Spawner_C_MaxEntries, 1},
    {"mo_CompletionObject", 688, SCR_C_Object, 1, 0, 0, "mo_Cinematic"},
    {"mi_EntryRules", 692, SCR_C_Int, Spawner_C_MaxEntries, 1, 0, "mi_Rules"},
    {"mi_SpotCount", 856, SCR_C_Int},
    // One description gives an int for the SornMan's set-up, the other the
    // lowest height of its fighting band: it is that height.
    {"mf_ZoneHeightMin", 860, SCR_C_Float, 1, 0, 0, "mi_ActorParamA"},
    {"mi_CineParamC", 864, SCR_C_Int, Spawner_C_CinematicEntries, 1},
    {"mi_AltSpotCount", 892, SCR_C_Int},
    {"mf_EntryMessageValue", 896, SCR_C_Float, Spawner_C_MaxEntries, 1, 0, "mf_EntryValue"},
    {"mo_EntrySpot", 1060, SCR_C_Object, Spawner_C_MaxEntries, 1},
    {"mk_SpawnerKey", 1228, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "mk_SpawnerId"},
    {"mf_ZoneHeightMax", 1232, SCR_C_Float, 1, 0, 0, "mi_ActorParamB"},
    {"mo_EntryTemplate", 1236, SCR_C_Object, Spawner_C_MaxEntries, 1},
    {"mb_StartShot", 1400, SCR_C_Int, 1, 0, 0, "mi_EndCamera"},
    {"mb_ExtraRules", 1404, SCR_C_Int, 1, 0, 0, "mi_WasStopped"},
    {"mf_StartTime", 1408, SCR_C_Float, 1, 0, 0, "mt_StartTime"},
    {"mf_CineParamE", 1412, SCR_C_Float, Spawner_C_CinematicEntries, 1},
    // Two elements at 1440 with no count word: the word before them is the
    // last cinematic value.
    {"mf_ListenerDelay", 1440, SCR_C_Float, Spawner_C_Listeners},
    {"mi_CineParamD", 1452, SCR_C_Int, Spawner_C_CinematicEntries, 1},
    {"mo_ParentSpawner", 1480, SCR_C_Object, 1, 0, 0, "mo_ProgressListener"},
    {"mi_ListenerKind", 1484, SCR_C_Int, Spawner_C_Listeners, 1},
    {"mb_FirstBatchMarked", 1496, SCR_C_Int},
    {"mi_EntryCinematic", 1500, SCR_C_Int, Spawner_C_CinematicEntries, 1},
};
// With 41 entries, for instance, mf_EntryDelay would run to byte 212, into mo_AltSpots at 208.
// Gaps are allowed: no row covers bytes 1224 to 1227 or 1448 to 1451.
static_assert(!SCR_b_VarsOverlap(Spawner_Vars), "two spawner variables share bytes");

// Being consteval, it accepts only names known at compile time and leaves no search by name at run
// time.
consteval const SCR_tdst_Var& SpawnerVar(std::string_view name)
{
    return SCR_Var(Spawner_Vars, name);
}

// Elements start after the dimension word, where both descriptions agree.
static_assert(SpawnerVar("mo_EntryActor").ul_Offset + 4 == 356);
static_assert(SpawnerVar("mo_EntryTemplate").ul_Offset + 4 == 1240);
// Looked up by its alias, so this also proves that either name finds the row: 692 + 4 = 696.
static_assert(SpawnerVar("mi_Rules").ul_Offset + 4 == 696);
static_assert(SpawnerVar("mo_EntrySpot").ul_Offset + 4 == 1064);
// The last row: six elements from 1504 end the block at byte 1528.
static_assert(SpawnerVar("mi_EntryCinematic").ul_Offset + 4 == 1504);

// Add a routine here and its declaration, constant and table row follow; its body must still be
// written.
#define SPAWNER_KEYS(K)                                                                                                \
    K(0x32000850, Spawner_Init, Callback)                                                                              \
    K(0x32000851, Spawner_Start, Callback)                                                                                \
    K(0x01000034, Spawner_OnRemoval, Callback)                                                                         \
    K(0x32000853, Spawner_ProcessMessages, State)                                                                      \
    K(0x32000859, Spawner_Generate, State)                                                                             \
    K(0x320389f5, Spawner_SaveOnCallback, Callback)                                                                    \
    K(0x0800287f, fn_SetExtFlag4000, Callback)

// Routines take no arguments, so each has to find its object and variables through shared state.
#define SPAWNER_DECLARE_ROUTINE(key, routine, role) int32_t routine();
SPAWNER_KEYS(SPAWNER_DECLARE_ROUTINE)
#undef SPAWNER_DECLARE_ROUTINE

#define SPAWNER_KEY_ENUM(key, routine, role) Spawner_C_Key_##routine = key,
enum : uint32_t
{
    // The routine's full name is pasted on, giving for example Spawner_C_Key_Spawner_Init.
    SPAWNER_KEYS(SPAWNER_KEY_ENUM)
};
#undef SPAWNER_KEY_ENUM

// The only expansion here that passes the role on; the other two drop it.
inline constexpr SCR_tdst_Key Spawner_Keys[] = {SPAWNER_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Spawner_KeyList()
{
    return SCR_KeyList("Spawner", Spawner_Keys);
}
