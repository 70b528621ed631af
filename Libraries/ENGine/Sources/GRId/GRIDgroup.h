// A world's set of navigation grids, as the world code handles it.
#pragma once

#include <cstdint>

struct GRID_tdst_GroupGrid;

// Loader callback of a world's grid set.
uint32_t GRID_LoadGroupGrid(uint32_t position);
// Registers every grid of the set in the global grid list and resets each.
void GRID_AddGroupGrid(GRID_tdst_GroupGrid* set);
// Removes every grid of the set from the global grid list and frees them,
// then the set.
void GRID_FreeGroupGrid(GRID_tdst_GroupGrid* set);
// Empties the set's grid list without registering or freeing any grid.
void GRID_EmptyGroupGrid(GRID_tdst_GroupGrid* set);
