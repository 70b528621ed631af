// The engine's main loop and one frame.
#include "ENGloop.h"

int32_t ENG_gi_QuitRequest = 0;
int32_t ENG_gi_AppInactive = 0;
uint8_t ENG_guc_PausedByDeactivation = 0;
int32_t ENG_gi_RecorderPausedByDeactivation = 0;
int64_t ENG_gll_NextCompaction = 60000000;
void* ENG_gh_Window = nullptr;
DISP_tdst_DisplayData* ENG_gpst_DisplayData = nullptr;
int32_t ENG_gi_AfterLoad = 0;
int32_t ENG_gi_LoopRunning = 0;
ENG_tdst_FrameCallbacks ENG_FrameCallbacks = {};

#include "WORstruct.h"

DISP_tdst_DisplayData* WOR_GetMainDisplayData()
{
    return ENG_gpst_DisplayData;
}
