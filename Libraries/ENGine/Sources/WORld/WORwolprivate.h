// What the world-list load and the super world share (private).
#pragma once

#include <cstdint>

struct WOR_tdst_World;

// Whether the super world has a dynamic loader: lists after the first go to
// its loading thread.
bool WOR_b_HasLoader();

// Removes the merged world of the key from the super world, frees it and
// drops the key from the loaded keys; nothing when it is not loaded.
void WOR_UnloadMergedWorld(WOR_tdst_World* superWorld, uint32_t key);
