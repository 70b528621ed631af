// Procedures of the Sector model that the manager, the save points and
// the sector routines call on a sector.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The state integer in the owner key's factory record: switched on 0x04,
// registered 0x1000, disabled 0x2000, has fired 0x08. Nothing without an
// owner key.
void fn_SaveSectorState(OBJ_tdst_GameObject* sector);
void fn_LoadSectorState(OBJ_tdst_GameObject* sector);
// The event number told to the manager's listeners (-1 none).
void fn_iGetSectorEvent(OBJ_tdst_GameObject* sector, int32_t* out);
// Bit 1 ignores the hero, bit 2 the companion; values outside 1-3 read 0.
void fn_iGetSectorActorFilter(OBJ_tdst_GameObject* sector, int32_t* out);
void fn_bIsSectorActive(OBJ_tdst_GameObject* sector, int32_t* out);
// Clears the disabled and fired marks and runs the enter action again.
void fn_ReplaySectorAction(OBJ_tdst_GameObject* sector);
// The first object met by the sector's zone 2 whose zone-2 value is
// neither 4 nor 8; none when there is none.
void fn_FindSectorOccupant(OBJ_tdst_GameObject* sector, OBJ_tdst_GameObject** out);
// Puts the main actors back at this checkpoint after a load.
void fn_RestoreAtCheckpoint(OBJ_tdst_GameObject* sector);
