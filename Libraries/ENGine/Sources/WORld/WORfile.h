// World files (".wow"): the reader that builds a world record from its file,
// and the close and free of a world.
#pragma once

#include <cstdint>

struct WOR_tdst_World;

inline constexpr uint32_t WOR_C_WowVersion = 3;
inline constexpr uint32_t WOR_C_WowDirectSize = 228;
inline constexpr uint32_t WOR_C_WowStreamSize = 176;

// Set while a world closes: its objects are removed because their world goes.
extern int32_t WOR_gi_WorldClosing;
// The world the display shows; cleared when that world closes.
extern WOR_tdst_World* WOR_gpst_DisplayedWorld;

// Loader callback of world files: the new world's address, 0 for a file with
// a wrong tag or version or shorter than its fields.
uint32_t WOR_ReadWow(uint32_t position);
// The same on one whole file in memory, into a record from WOR_AllocWorld
// (freed when the file is rejected).
WOR_tdst_World* WOR_ReadWowData(WOR_tdst_World* world, void* data, uint32_t length);

// Frees what the world holds (its objects, tables, networks, grids, broad
// phase, views); the record stays. Returns 0, also for a null world.
int32_t WOR_World_Close(WOR_tdst_World* world);
// Closes the world, forgets its loaded address, frees its portals, its
// silence list and the record. Returns 0, also for a null world.
int32_t WOR_FreeWorld(WOR_tdst_World* world);
// Effects of type 16 of the world's three effect lists get palette index -1.
void WOR_InvalidateEffectPalettes(WOR_tdst_World* world);
