// What the dynamic loader uses of the world module beyond its public
// headers: keys and their loaded worlds, run-time copies and bank sets.
#pragma once

#include <cstdint>

struct WOR_tdst_World;

// Whether the key names a file of the data bigfile (during a streamed read
// a key that stands for itself names none).
bool WOR_b_KeyHasPosition(uint32_t key);
// The loaded world of the key; null when it has no file or is not loaded.
WOR_tdst_World* WOR_pst_LoadedWorldOfKey(uint32_t key);
// Removes every run-time copy (identity 0x20000) of the world.
void WOR_RemoveRunTimeCopies(WOR_tdst_World* world);
// Unloads the bank set of WOR_gul_BankSetKey (when one is loaded), loads the
// one of the list and, when asked, waits for the requests (a bounded wait);
// WOR_gul_BankSetKey becomes the list key. Nothing while sound is off.
void WOR_SwitchBankSet(uint32_t listKey, bool wait);
