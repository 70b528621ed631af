// The companion's countdown mark and voice list, written by level scripts.
#include "CompanionSettings.h"

#include "AItime.h"
#include "ObjectVars.h"
#include "SCRguard.h"

#include <cstring>

namespace
{
// Serves as a mark, not a time. The exact float comparison below works because this same constant
// is what gets stored.
constexpr float Stopped = -1.0f;
} // namespace

void fn_SetCompanionCountdown(OBJ_tdst_GameObject* companion, int32_t status)
{
    SCR_tdst_ProcGuard guard(companion);
    char* p = GameFlow_pc_ObjectVar(guard.pst_Object, LEV_C_CompanionCountdownOffset, sizeof(float));
    if (!p)
        return;
    float mark = 0.0f;
    std::memcpy(&mark, p, sizeof mark);
    // A running mark falls through both branches: with 12.5 stored and status 1, 12.5 is written
    // back, so repeated starts don't restart the countdown.
    if (status == 0)
        mark = Stopped;
    else if (mark == Stopped)
        mark = AI_TIMEGetTime();
    std::memcpy(p, &mark, sizeof mark);
}

void fn_SetCompanionVoiceList(OBJ_tdst_GameObject* companion, int32_t key)
{
    if (char* p = GameFlow_pc_ObjectVar(companion, LEV_C_CompanionVoiceListOffset, sizeof key))
        std::memcpy(p, &key, sizeof key);
}
