// What the game tells the front end: the outcome of a save or a load, and
// the play of a save sound the scripts started themselves.
#pragma once

#include <cstdint>

// 1 once the front end has answered its own save request, else 0.
int32_t PCMenuGlue_OnSaveGameResult(bool success);
// Called after a load: 1 once the front end has taken over, else 0.
int32_t PCMenuGlue_OnLoadGameResult();
// The front end starts no save sound of its own while this play sounds.
void PCMenuGlue_SetSaveSoundPlay(int32_t play);
