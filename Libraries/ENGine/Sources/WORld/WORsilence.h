// World sound silencing: the world the hero stands in names worlds that must
// not be heard.
#pragma once

#include <cstdint>

struct WOR_tdst_KeyList;

// The silence list of the world under the hero, found through the hero's
// ground contact; the last one found while there is none.
const WOR_tdst_KeyList* WOR_GetSilenceList();
// 0 when the world key is in the current silence list, else 1.
int32_t WOR_IsSoundAudible(uint32_t worldKey);
// Drops the cached list when it is being freed.
void WOR_ForgetSilenceList(const WOR_tdst_KeyList* list);
