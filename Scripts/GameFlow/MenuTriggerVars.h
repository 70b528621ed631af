// The in-game menu trigger (model InGameMenuTrigger): a volume that asks
// the player a two-answer question, or plays its vision, and sends the hero
// to the chosen target.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr SCR_tdst_Var MenuTrigger_Vars[] = {
    {"mo_Answer1Target", 4, SCR_C_Object},
    {"mo_Vision", 8, SCR_C_Object},
    {"mo_Relays", 12, SCR_C_Object, 3},
    {"mf_Timer", 24, SCR_C_Float},
    {"mi_ComboCount", 28, SCR_C_Int},
    {"mo_DirectionSender", 32, SCR_C_Object},
    {"mo_OtherTarget", 36, SCR_C_Object},
    {"mo_TimedBoxSource", 40, SCR_C_Object},
    {"mi_Box", 44, SCR_C_Int},
    {"mo_BoxReceiver", 48, SCR_C_Object},
    {"mf_TimerStart", 52, SCR_C_Float},
    {"mb_VisionFinished", 60, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(MenuTrigger_Vars), "two menu trigger variables share bytes");

// Messages the trigger sends and relays.
enum : int32_t
{
    MenuTrigger_C_MsgEvent = 2,
    MenuTrigger_C_IdOn = 206,
    MenuTrigger_C_IdOff = 207,
    MenuTrigger_C_IdHeroCommand = 241,
    MenuTrigger_C_FlagTimedBoxDone = 0x1000,
};
