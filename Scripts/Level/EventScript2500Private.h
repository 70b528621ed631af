// What the two files of the area event script 2500 share: its variables'
// offsets, the readers of its word pairs (bit n of the low word for n below
// 32, bit n - 32 of the high word above), its run table and run 19's body,
// which the resume replays.
#pragma once

#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "EventBits.h"
#include "EventScript.h"

namespace ev2500
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript2500_Vars, name);
}
inline constexpr uint32_t TimerS1 = Off("mf_StepTime3"), TimerS2 = Off("mf_StepTime4"), TimerA = Off("mf_StepTime"),
                          TimerB = Off("mf_StepTime2"), Spot0 = Off("mo_Spot");
// The type of the messages sent to the two message targets.
inline constexpr int32_t Notice = 206;

inline OBJ_tdst_GameObject* CompanionOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Off("mo_Companion"));
}
inline OBJ_tdst_GameObject* HeroOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Off("mo_Hero"));
}
inline OBJ_tdst_GameObject* Spot(OBJ_tdst_GameObject* self, uint32_t k)
{
    return LEV_pst_VarObject(self, Spot0 + 4 * k);
}
inline bool Ran(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_Test(fn_bGetEventBit20_16, self, n);
}
inline bool IsOn(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_Test(fn_bGetEventBit28_24, self, n);
}
inline bool Step(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_Test(fn_bGetEventBit48_44, self, n);
}
inline bool Done(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_Test(fn_bGetEventBit56_40, self, n);
}
inline void SetStep(OBJ_tdst_GameObject* self, int32_t n, bool set)
{
    fn_SetEventBit48_44(self, n, set ? 1 : 0);
}
// Run-update bits go up to 24: all in the low word.
inline void SetRunWait(OBJ_tdst_GameObject* self, int32_t n, bool set)
{
    fn_SetEventBit32(self, n, set ? 1 : 0);
}
inline void SetOnWait(OBJ_tdst_GameObject* self, int32_t n, bool set)
{
    fn_SetEventBit36_12(self, n, set ? 1 : 0);
}

void fn_Ev2500Run19(OBJ_tdst_GameObject* self);
extern const LEV_tdst_RunBodies Runs[25];
} // namespace ev2500
