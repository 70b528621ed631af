// What level scripts write into the companion's own variables: her
// countdown mark and the voice list of her own lines.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    LEV_C_CompanionVoiceListOffset = 40,
    LEV_C_CompanionCountdownOffset = 308,
};

// Status 0 stops the countdown (-1.0); any other status starts a stopped
// one at the current script time and leaves a running one as it is.
void fn_SetCompanionCountdown(OBJ_tdst_GameObject* companion, int32_t status);
void fn_SetCompanionVoiceList(OBJ_tdst_GameObject* companion, int32_t key);
