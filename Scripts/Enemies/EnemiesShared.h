// Small procedures of game-flow objects that the combat code shares.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// 1 when the mask shares a bit with the Global object's mode bits.
int32_t fn_bTestGlobalModeBits(OBJ_tdst_GameObject* global, int32_t mask);
// 1 when the rewind manager's hold value is above 0.2, or while the hero's
// power runs.
int32_t fn_bIsRewindBlocked(OBJ_tdst_GameObject* rewindManager);
