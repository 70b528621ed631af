// Navigation grids are built by a later issue: no grid set loads until then.
#include "GRIDgroup.h"

uint32_t GRID_LoadGroupGrid(uint32_t)
{
    return 0;
}
void GRID_AddGroupGrid(GRID_tdst_Grid*) {}
void GRID_FreeGroupGrid(GRID_tdst_Grid*) {}
void GRID_EmptyGroupGrid(GRID_tdst_Grid*) {}
