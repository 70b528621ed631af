// A world's set of navigation grids, as the world code handles it.
#pragma once

#include <cstdint>

struct GRID_tdst_GroupGrid;

// Loader callback of a world's grid set.
uint32_t GRID_LoadGroupGrid(uint32_t position);
// Registers every grid of the set in the global grid list and resets each.
void GRID_AddGroupGrid(GRID_tdst_GroupGrid* set);
// A world that loaded the set holds it, and the set its grids, until the
// world lets it go with GRID_FreeGroupGrid.
void GRID_HoldGroupGrid(GRID_tdst_GroupGrid* set);
// Lets one holder of the set go. The last one frees the set; a grid that no
// set holds any more leaves the global grid list and is freed.
void GRID_FreeGroupGrid(GRID_tdst_GroupGrid* set);
