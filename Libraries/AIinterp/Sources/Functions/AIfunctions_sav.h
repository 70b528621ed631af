// The direct forms of the save game built-ins: the save buffer filled from
// the running game, written and read through the platform layer's save
// files, and put back into the game.
#pragma once

#include <cstdint>

void AI_SAVStoreUniverseVars();
// Slot -1 writes a new file. Status slot 0 takes the outcome.
void AI_SAVSaveGame(int32_t slot, int32_t levelCode, int32_t value);
// Status slot 3 takes the outcome.
void AI_SAVLoadGame(int32_t slot);
void AI_SAVRestoreUniverseVars();
int32_t AI_SAVIsCode6Or8(int32_t slot, int32_t field);
const char* AI_SAVGetSaveName();
// Saves of the current profile (slots 0 to the count - 1; slot -1 writes a new one).
int32_t AI_SAVGetSaveCount();
// 0 none yet, 1 success, 2 failure.
int32_t AI_SAVGetStatus(int32_t slot);
void AI_SAVSetSavePoint(int32_t levelCode);
int32_t AI_SAVNotifySaveResult(int32_t success);
int32_t AI_SAVNotifyLoadResult();

// Position of the level of the code's low 12 bits in the level table; -1
// when none.
int32_t AI_SAVLevelIndex(uint32_t levelCode);
// The value the save page shows for a level code: 0 for an unknown level.
int32_t AI_SAVSavePointValue(uint32_t levelCode);
// The completion percent of an entry of the level table; 0 outside it.
int32_t AI_SAVLevelPercent(int32_t entry);
